/*
 * Drives the line editor, the type-ahead buffer and the ESC checks with a queue of key codes in
 * place of a keyboard. The Console fixture hands its queue to the console code, and Edit loads the
 * keys, calls LINEEDIT and returns the line from tok.inplin. ScreenLine replays the printed
 * characters, so the display is checked apart from the stored line. Recall and type-ahead live in
 * the records kin and kta, which tests set or clear themselves where an earlier step would disturb
 * the next. The last test needs no session: it only decodes terminal byte sequences.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "app/commands.h"
#include "frame/callfile.h"
#include "frame/console.h"
#include "frame/errors.h"
#include "app/session.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "platform/terminal.h"
#include "testutil.h"

namespace {

using Keys = std::vector<int32_t>;

// Going through unsigned char keeps bytes such as 0x80 and 0xff at 128 and 255; a signed char
// would give negative codes.
Keys T(std::string_view text) {
  Keys k;
  for (unsigned char c : text) k.push_back(c);
  return k;
}
// A special key is its scan code times 256, so its low byte is 0 and it can't be mistaken for a
// character.
Keys S(int32_t sc, int times = 1) { return Keys(times, sc * 256); }
Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The screen line the editor leaves (it ends with a line end), after backspaces,
// carriage returns and overwrites.
std::string ScreenLine(std::string raw) {
  // Only the final line end is dropped; one inside the text makes the replay start a new line.
  if (!raw.empty() && raw.back() == '\n') raw.pop_back();
  std::string line;
  size_t col = 0;
  for (char c : raw) {
    if (c == '\n') {
      line.clear();
      col = 0;
    } else if (c == '\r') {
      col = 0;
    } else if (c == '\b') {
      // A backspace only moves the cursor. An erased character disappears when a blank is written
      // over it, and TrimRight removes such blanks at the end.
      if (col > 0) --col;
    } else {
      if (col < line.size()) line[col] = c;
      else line.push_back(c);
      ++col;
    }
  }
  return txt::TrimRight(line);
}

class Console : public ::testing::Test {
 protected:
  MuraSession s{20000};
  std::deque<int32_t> keys;
  // The queue is passed by address, so keys loaded later reach the editor without another call.
  void SetUp() override { ConSetKeyQueue(&keys); }

  // Types the keys (Enter added) and returns the line read; screen holds what was shown.
  std::string Edit(const Keys& k, std::string* screen = nullptr) {
    // Replaces keys left over from an earlier edit.
    keys.assign(k.begin(), k.end());
    keys.push_back(13);
    // The session's output accumulates; the old length marks where this edit's text begins.
    size_t before = s.Output().size();
    LINEEDIT(s.A(), s.IA());
    if (screen) *screen = s.Output().substr(before);
    return txt::TrimRight(tok.inplin);
  }
};

TEST_F(Console, EditingKeys) {
  const std::string g = "grid 10 10";
  // Limits covered: a line holds 72 characters, so 75 typed leave 72; cursor moves stop at either
  // end; Backspace at the start and DEL at the end do nothing. Word moves go to the start of a
  // word, with commas separating too: in "grid 10 10" two WORDLEFT from the end reach column 5,
  // giving "grid x10 10". Control characters, UP and F2 leave no trace.
  struct Case {
    Keys keys;
    std::string line;
  } cases[] = {
      {T("abc") + S(scan::HOME) + T("x"), "xabc"},
      {T(std::string(75, 'a')), std::string(72, 'a')},
      {T(std::string(72, 'a')) + S(scan::HOME) + T("x"), "x" + std::string(71, 'a')},
      {T("abc") + T("\b"), "ab"},
      {T("abc") + S(scan::LEFT, 2) + T("\b"), "bc"},
      {T("\b\bab"), "ab"},
      {T("abc") + S(scan::HOME) + S(scan::DEL), "bc"},
      {T("abc") + S(scan::DEL), "abc"},
      {T("abc") + S(scan::HOME) + S(scan::RIGHT) + T("x"), "axbc"},
      {T("abc") + S(scan::HOME) + S(scan::RIGHT, 5) + T("d"), "abcd"},
      {T("abc") + S(scan::HOME) + S(scan::END) + T("d"), "abcd"},
      {T("ab") + S(scan::LEFT, 4) + T("x"), "xab"},
      {T(g) + S(scan::WORDLEFT) + T("x"), "grid 10 x10"},
      {T(g) + S(scan::WORDLEFT, 2) + T("x"), "grid x10 10"},
      {T(g) + S(scan::WORDLEFT, 5) + T("x"), "xgrid 10 10"},
      {T("a,,b") + S(scan::WORDLEFT) + T("x"), "a,,xb"},
      {T(g) + S(scan::HOME) + S(scan::WORDRIGHT) + T("x"), "grid x10 10"},
      {T(g) + S(scan::HOME) + S(scan::WORDRIGHT, 3) + T("x"), "grid 10 10x"},
      {T("a\x01\x1f") + S(scan::UP) + S(scan::F2) + T("b"), "ab"},
      {T("a\x80\xff"), "a\x80\xff"},
  };
  for (const auto& c : cases) {
    std::string screen;
    EXPECT_EQ(Edit(c.keys, &screen), c.line) << c.line;
    EXPECT_EQ(ScreenLine(screen), c.line) << "shown";
    EXPECT_EQ(kin.iesced, 0);
    // The finished line becomes the next recall, its length counted without the padding.
    EXPECT_EQ(txt::TrimRight(kin.lstfln), c.line);
    EXPECT_EQ(kin.lstfnc, static_cast<int>(c.line.size()));
  }
}

TEST_F(Console, InsertAtFullLineDropsTheLastCharacter) {
  std::string full;
  for (int i = 0; i < 72; ++i) full += static_cast<char>('a' + i % 26);
  std::string screen;
  std::string got = Edit(T(full) + S(scan::HOME) + S(scan::RIGHT, 3) + T("XY") + S(scan::END) + T("z"),
                         &screen);
  // 3 + 2 + 67 = 72: the two insertions push out the last two characters, and the z typed at the
  // end finds no room.
  EXPECT_EQ(got, full.substr(0, 3) + "XY" + full.substr(3, 67));
  EXPECT_EQ(ScreenLine(screen), got);
}

TEST_F(Console, EscapeClearsTheLine) {
  EXPECT_EQ(Edit(T("abc") + Keys{27}), "");
  EXPECT_EQ(kin.iesced, 1);
  EXPECT_EQ(Edit(T("d")), "d");
  EXPECT_EQ(kin.iesced, 0);
}

TEST_F(Console, RecallKeys) {
  // Recall works by column. With "grid 10 10" stored and "abc" typed, three F1 copy columns 3 to
  // 5, "d 1", giving "abcd 1". F3 copies the rest from the cursor on. Within existing text F1
  // doesn't insert: the last case gives "acb", not "aacb".
  struct Case {
    const char* recall;
    Keys keys;
    const char* line;
  } cases[] = {
      {"grid 10 10", S(scan::F3), "grid 10 10"},
      {"grid 10 10", S(scan::F1, 2) + T("x") + S(scan::F3), "grxd 10 10"},
      {"grid 10 10", T("abc") + S(scan::F1, 3), "abcd 1"},
      {"ab", S(scan::F1, 5) + T("c"), "abc"},  // F1 stops at the recall's end
      {"ab", T("xyz") + S(scan::F3), "xyz"},   // past the recall: nothing
      {"ab", S(scan::F3) + S(scan::HOME) + S(scan::F1) + T("c"), "acb"},
  };
  for (const auto& c : cases) {
    // Set afresh for each case, because every finished edit overwrites the recall.
    kin.lstfln = txt::Pad(c.recall, 80);
    kin.lstfnc = static_cast<int32_t>(std::string_view(c.recall).size());
    std::string screen;
    EXPECT_EQ(Edit(c.keys, &screen), c.line);
    EXPECT_EQ(ScreenLine(screen), c.line);
  }
}

TEST_F(Console, RecallOfALineReadFromAFile) {
  testutil::TempDir dir;
  dir.Write("f.dat", "grid 10 10\n");
  const std::string file = dir.Path() + "/f.dat";
  tok.inplin = txt::Pad("call " + file, 80);
  // CALLPUSH gets the file name by way of the tokens, so the line must be split first.
  TOKENIZE(s.A(), s.IA());
  CALLPUSH(s.A(), s.IA());
  ASSERT_FALSE(ERRFLG());
  NEXTLINE(s.A(), s.IA());
  EXPECT_EQ(txt::TrimRight(tok.inplin), "grid 10 10");
  CALLRSET();
  EXPECT_EQ(Edit(S(scan::F3)), "grid 10 10");
}

TEST_F(Console, TypeAheadIsKeptAndEscapeEmptiesIt) {
  keys = {'l', 's', 'x' * 1};
  EXPECT_EQ(ESCPOLL(1), 0);
  EXPECT_EQ(ESCPOLL(1), 0);
  EXPECT_EQ(ESCPOLL(0), 0);  // not kept
  EXPECT_EQ(kta.nkeybf, 2);
  EXPECT_EQ(ESCPOLL(1), 0);  // nothing pending
  EXPECT_EQ(Edit({}), "ls");  // buffered keys come first, oldest first
  EXPECT_EQ(kta.nkeybf, 0);

  keys = {'a', 'b', 27, 'c'};
  ESCPOLL(1);
  ESCPOLL(1);
  EXPECT_EQ(ESCPOLL(1), 1);
  EXPECT_EQ(kta.nkeybf, 0);
  // ESC discards the keys typed before it; the 'c' behind it is still unread in the queue.
  EXPECT_EQ(keys.size(), 1u);

  keys.clear();
  for (int i = 0; i < 85; ++i) keys.push_back('0' + i % 10);
  for (int i = 0; i < 85; ++i) ESCPOLL(1);
  EXPECT_EQ(kta.nkeybf, 80);  // a full buffer drops the newest
  int32_t code = 0, ch = 0, sc = 0;
  GETKEY(code, ch, sc);
  EXPECT_EQ(ch, '0');
  EXPECT_EQ(kta.nkeybf, 79);
  // The 79 buffered digits would otherwise be returned before the new key.
  kta.nkeybf = 0;
  keys = {scan::F3 * 256};
  GETKEY(code, ch, sc);
  EXPECT_EQ(code, scan::F3 * 256);
  EXPECT_EQ(ch, 0);
  EXPECT_EQ(sc, scan::F3);
}

TEST_F(Console, EscapeWhilePlotting) {
  kin.iplotg = 1;
  kin.iescpl = 0;
  keys = {27};
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(ESCPOLL(1), 0);
  EXPECT_EQ(keys.size(), 1u);  // not looked at until the plot ends
  kin.iescpl = 1;
  // Starts the count at a known value: 1000 calls then pass without a look, and the next one finds
  // the ESC.
  kin.nescct = 0;
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(ESCPOLL(1), 0);
  EXPECT_EQ(ESCPOLL(1), 1);  // one poll in every 1001 calls
  kin.iplotg = 0;
}

TEST_F(Console, EscCheckRaisesTerminated) {
  keys = {27};
  ESCCHK();
  EXPECT_EQ(errs.ierflg, 1);
  EXPECT_EQ(errs.iercod, 104);
  // With the queue empty, this call clears the flag the previous one raised.
  ESCCHK();
  EXPECT_EQ(errs.ierflg, 0);
}

TEST(KeyDecoding, TerminalSequences) {
  // Different terminals send different bytes for one key, so several rows share a code. Shift with
  // an arrow counts as the plain arrow, Ctrl gives its own code above 255 * 256, an unknown
  // sequence gives 0, and ESC before an ordinary letter counts as ESC alone.
  struct Case {
    const char* bytes;
    int32_t code;
  } cases[] = {
      {"a", 'a'},           {"\x7f", 8},          {"\b", 8},             {"\r", 13},
      {"\n", 13},           {"\x1b", 27},         {"\x1bOP", 59 * 256},  {"\x1b[11~", 59 * 256},
      {"\x1b[[A", 59 * 256}, {"\x1bOR", 61 * 256}, {"\x1b[13~", 61 * 256}, {"\x1b[[C", 61 * 256},
      {"\x1b[H", 71 * 256}, {"\x1bOH", 71 * 256},  {"\x1b[1~", 71 * 256}, {"\x1b[7~", 71 * 256},
      {"\x1b[D", 75 * 256}, {"\x1bOD", 75 * 256},  {"\x1b[C", 77 * 256},  {"\x1b[F", 79 * 256},
      {"\x1b[4~", 79 * 256}, {"\x1b[8~", 79 * 256}, {"\x1b[3~", 83 * 256}, {"\x1b[1;5D", 331 * 256},
      {"\x1b[5D", 331 * 256}, {"\x1bOd", 331 * 256}, {"\x1b[1;5C", 333 * 256}, {"\x1b[5C", 333 * 256},
      {"\x1bOc", 333 * 256}, {"\x1b[1;2C", 77 * 256}, {"\x1b[99~", 0},        {"\x1bx", 27},
  };
  // Skips the first byte, so a failure message doesn't send a raw escape to the terminal.
  for (const auto& c : cases) EXPECT_EQ(ConDecodeKey(c.bytes), c.code) << c.bytes + 1;
}

}  // namespace
