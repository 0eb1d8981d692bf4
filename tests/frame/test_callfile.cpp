/*
 * Checks how command text is read from files and how CALL files nest. The first tests drive the
 * text reader directly, through both its long-line and its 80-column entry, and then the naming of
 * the scratch file. The fixture tests run whole sessions: they write small data files, CALL them
 * and compare the output with the call depth, the keyboard flag and the records on the scratch
 * file. The reader, the call stack and the program flags are global state, so a test that opens a
 * file closes it again, and most session tests end by checking that input is back at the keyboard.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame/callfile.h"
#include "app/commands.h"
#include "frame/errors.h"
#include "frame/program.h"
#include "app/session.h"
#include "frame/text.h"
#include "platform/plotwin.h"
#include "platform/textfile.h"
#include "records/gpb.h"
#include "testutil.h"

namespace fs = std::filesystem;

namespace {

using testutil::Tok;

// A fresh temporary working directory for the test's lifetime.
class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the six X characters in place, so it needs a writable string, and the
    // finished name is then in t.
    std::string t = (fs::temp_directory_path() / "mura_call_XXXXXX").string();
    path_ = mkdtemp(t.data());
    // The old folder must be noted before the change, since the destructor goes back to it. Tests
    // can then use bare file names.
    old_ = fs::current_path();
    fs::current_path(path_);
  }
  ~TempDir() {
    // Leave the folder before deleting it; otherwise the process would be left with a working
    // directory that no longer exists.
    fs::current_path(old_);
    fs::remove_all(path_);
  }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(fs::path(path_) / name, std::ios::binary) << bytes;
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  fs::path old_;
};

// Writes the bytes to a file and returns the lines the reader makes of them. Each field comes back
// padded to kTextLineLen, so trailing blanks are trimmed here and a case cannot tell them from
// padding.
std::vector<std::string> ReadLines(const TempDir& d, const std::string& bytes) {
  d.Write("t.txt", bytes);
  std::vector<std::string> lines;
  EXPECT_EQ(OpenTextFile("t.txt"), 1);
  std::string field;
  while (ReadTextLine(field) == 0) {
    EXPECT_EQ(field.size(), kTextLineLen);
    lines.push_back(txt::TrimRight(field));
  }
  CloseTextFile();
  return lines;
}

TEST(TextReader, LineEnds) {
  TempDir d;
  using V = std::vector<std::string>;
  // Together with one 'c' between them these make a line of 1500 characters: the first read
  // returns 1000, the 'c' is dropped, and the next read returns the remaining 499 as a line of its
  // own.
  std::string a1000(1000, 'a'), b499(499, 'b');
  struct Case {
    std::string bytes;
    V lines;
  } cases[] = {
      {"one\ntwo\n", {"one", "two"}},
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\ntwo", {"one", "two"}},
      {"a\rb\n", {"a b"}},
      {"", {}},
      {"\n\n", {"", ""}},
      {a1000 + "\nx\n", {a1000, "x"}},
      {a1000 + "c" + b499 + "\n", {a1000, b499}},  // the 1001st character is lost
      {std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadLines(d, c.bytes), c.lines) << c.bytes.substr(0, 20);
}

TEST(TextReader, NumericalPartEntries) {
  TempDir d;
  // Of the 120 characters only 80 are kept, and the other 40 do not turn up as a further line: the
  // second read already gives "short".
  d.Write("t.txt", std::string(120, 'x') + "\nshort\n");
  EXPECT_EQ(TXTOPEN(txt::Pad("t.txt", 80)), 1);
  std::string f;
  EXPECT_EQ(TXTREAD(f), 0);
  EXPECT_EQ(f, std::string(80, 'x'));
  EXPECT_EQ(TXTREAD(f), 0);
  EXPECT_EQ(f, txt::Pad("short", 80));
  EXPECT_EQ(TXTREAD(f), 1);
  TXTCLOSE();
  EXPECT_EQ(TXTREAD(f), 1);  // nothing open
  // A folder exists under its name but does not open as a text file; the result is 0, the same as
  // for a missing name.
  fs::create_directory("sub");
  EXPECT_EQ(OpenTextFile("sub"), 0);
  EXPECT_EQ(OpenTextFile("missing"), 0);
}

// A command line is read to its end however long it is, and the reader tells whether the
// command went on beyond the 80 columns kept, also beyond the 1000 characters read at once.
TEST(TextReader, LongCommandLines) {
  // The flag concerns only command text past column 80. Trailing blanks do not set it, nor does
  // text after a ';', and a line of exactly 80 characters is not cut.
  TempDir d;
  struct Case {
    std::string line;
    bool cut;
  } cases[] = {
      {std::string(120, 'x'), true},
      {"fix x" + std::string(1200, ' ') + "j 2", true},
      {"fix x" + std::string(1200, ' '), false},
      {"fix x ;" + std::string(1500, 'c'), false},
      {std::string(1000, 'a') + "c" + std::string(499, 'b'), true},
      {std::string(80, 'y'), false},
  };
  std::string bytes;
  for (const Case& c : cases) bytes += c.line + "\n";
  d.Write("t.txt", bytes + "short\n");
  ASSERT_EQ(TXTOPEN(txt::Pad("t.txt", 80)), 1);
  std::string f;
  for (const Case& c : cases) {
    // Starts as the opposite of the expected value, so a read that leaves the flag untouched fails
    // the check.
    bool cut = !c.cut;
    ASSERT_EQ(TXTREAD(f, &cut), 0);
    EXPECT_EQ(cut, c.cut) << c.line.substr(0, 20);
    EXPECT_EQ(f, txt::Pad(c.line.substr(0, 80), 80));
  }
  EXPECT_EQ(TXTREAD(f), 0);
  EXPECT_EQ(f, txt::Pad("short", 80));
  TXTCLOSE();
}

TEST(CallScratch, TakesTheNextFreeSecond) {
  TempDir d;
  std::string p1, p2, p3;
  // 34205 seconds after midnight, which is 09:30:05 and gives the digits 093005 in the name. The
  // second call finds that name taken and moves on to 093006.
  int t = 9 * 3600 + 30 * 60 + 5;
  int f1 = OpenCallScratch(d.Path(), t, p1);
  int f2 = OpenCallScratch(d.Path(), t, p2);
  ASSERT_GE(f1, 0);
  ASSERT_GE(f2, 0);
  EXPECT_EQ(p1, d.Path() + "/QC093005.tmp");
  EXPECT_EQ(p2, d.Path() + "/QC093006.tmp");
  // With seconds 0 and 1 occupied, the second request for 86399 (23:59:59) has to wrap past
  // midnight and also skip two names, ending at 000002.
  d.Write("QC000000.tmp", "");
  d.Write("QC000001.tmp", "");
  int f3 = OpenCallScratch(d.Path(), 86399, p3);
  EXPECT_EQ(p3, d.Path() + "/QC235959.tmp");
  int f4 = OpenCallScratch(d.Path(), 86399, p3);
  EXPECT_EQ(p3, d.Path() + "/QC000002.tmp");  // wraps at midnight
  for (int f : {f1, f2, f3, f4}) close(f);
  std::string p5;
  // The folder does not exist, so no name in it can be created and the search must give up with
  // -1.
  EXPECT_EQ(OpenCallScratch(d.Path() + "/none", t, p5), -1);
}

class CallFiles : public ::testing::Test {
 protected:
  // Declared before the session so that it is built first and destroyed last: the session then
  // creates its scratch file inside the temporary folder.
  TempDir dir;
  MuraSession s{20000};

  // The scratch record of a level: name and line count.
  std::pair<std::string, int32_t> Record(int level) {
    int fd = open(CallScratchPath().c_str(), O_RDONLY);
    char buf[kCallRecordLen] = {};
    // Levels count from 1, so level 2 starts at byte kCallRecordLen. A record holds the
    // 80-character padded name, then the line count as a 4-byte integer.
    EXPECT_EQ(pread(fd, buf, kCallRecordLen, (level - 1) * kCallRecordLen), kCallRecordLen);
    close(fd);
    int32_t n = 0;
    std::memcpy(&n, buf + 80, 4);
    return {std::string(buf, 80), n};
  }
};

TEST_F(CallFiles, NestingKeepsTheOuterFilesOnTheScratchStack) {
  dir.Write("a.dat", "; a1\n; a2\n; a3\n; a4\ncall b.dat\n; a6\n");
  dir.Write("b.dat", "; b1\nbad\n; b3\n");
  ASSERT_TRUE(fs::exists(CallScratchPath()));
  EXPECT_EQ(fs::path(CallScratchPath()).parent_path(), fs::path(dir.Path()));
  std::string out = s.Run("call a.dat");
  // b.dat paused at its error.
  EXPECT_EQ(prg.ipause, 1);
  EXPECT_EQ(cst.ncdep, 2);
  EXPECT_EQ(cst.nclin, 2);
  EXPECT_EQ(Record(1), std::make_pair(txt::Pad("a.dat", 80), 5));
  EXPECT_EQ(Record(2), std::make_pair(txt::Pad("b.dat", 80), 0));
  EXPECT_EQ(fs::file_size(CallScratchPath()), 2u * kCallRecordLen);
  out = s.Run("return");  // at the keyboard (paused): nothing
  EXPECT_EQ(cst.ncdep, 2);
  out = s.Run("continue");
  EXPECT_NE(out.find(" >; b3\n >; a6\n"), std::string::npos) << out;
  EXPECT_EQ(prg.ikbinp, 1);
  EXPECT_EQ(cst.ncdep, 0);
}

TEST_F(CallFiles, ErrorsDropEveryLevel) {
  dir.Write("a.dat", "call b.dat\n; a2\n");
  dir.Write("b.dat", "call missing.dat\n; b2\n");
  // The failed CALL is in b.dat at level 2. Unlike an ordinary bad command, it does not pause the
  // file: both levels are dropped, so neither "; b2" nor "; a2" is run.
  std::string out = s.Run("call a.dat");
  EXPECT_NE(out.find(" *** Cannot open file missing.dat\n\n\rmura:"), std::string::npos) << out;
  EXPECT_EQ(out.find("PAUSED"), std::string::npos);
  EXPECT_EQ(cst.ncdep, 0);
  EXPECT_EQ(prg.ikbinp, 1);
  out = s.Run("call");
  EXPECT_NE(out.find(" *** Missing filename\n"), std::string::npos) << out;
  Tok(s, "return");
  // Popping with no level on the stack must raise no error and leave input at the keyboard.
  CALLPOP(s.A(), s.IA());
  EXPECT_FALSE(ERRFLG());
  EXPECT_EQ(prg.ikbinp, 1);
}

// A chain of files that calls itself without end stops at the depth limit: error 190, the
// stack dropped, and the scratch file no larger than one record per allowed level.
TEST_F(CallFiles, EndlessNestingStopsAtTheDepthLimit) {
  dir.Write("a.dat", "call b.dat\n; a2\n");
  dir.Write("b.dat", "; b1\ncall a.dat\n");
  s.Run("set echo off");
  std::string out = s.Run("call a.dat");
  EXPECT_NE(out.find(" *** CALL files nested deeper than 1000 levels\n"), std::string::npos) << out;
  EXPECT_EQ(errs.ierlst, 190);
  EXPECT_EQ(cst.ncdep, 0);
  EXPECT_EQ(prg.ikbinp, 1);
  EXPECT_EQ(fs::file_size(CallScratchPath()), static_cast<uintmax_t>(kMaxCallDepth) * kCallRecordLen);
  // The files alternate, a.dat on odd levels and b.dat on even ones. Level 999 is therefore a.dat,
  // left after its first line, and level 1000 is b.dat, whose own CALL is refused, so its count
  // stays 0.
  EXPECT_EQ(Record(kMaxCallDepth - 1), std::make_pair(txt::Pad("a.dat", 80), 1));
  EXPECT_EQ(Record(kMaxCallDepth), std::make_pair(txt::Pad("b.dat", 80), 0));
}

TEST_F(CallFiles, AFileThatCannotBeOpenedAgainIsReported) {
  dir.Write("a.dat", "call b.dat\n; a2\n");
  dir.Write("b.dat", "pause\n");
  s.Run("call a.dat");
  ASSERT_EQ(cst.ncdep, 2);
  // The outer file is opened again by name when the inner one ends, so removing it during the
  // pause makes that return fail.
  fs::remove("a.dat");
  std::string out = s.Run("continue");
  EXPECT_NE(out.find(" *** Cannot open file a.dat\n"), std::string::npos) << out;
  EXPECT_EQ(cst.ncdep, 0);
  EXPECT_EQ(prg.ikbinp, 1);
}

// SET cd at any depth of a nesting: the file of every level stays held, by whatever name
// relative to the new folder an output reaches it, and each RETURN opens its outer file
// again where it was called, going on after its CALL line.
TEST_F(CallFiles, EveryLevelStaysHeldAndIsReturnedToAfterAChangeOfFolder) {
  s.Run(std::vector<std::string>{"grid 2 2", "model elastic"});
  constexpr int kDepth = 3;
  // Depth 0 is the run without any change of folder; 1 to 3 put the SET cd into that level's file.
  for (int cdAt = 0; cdAt <= kDepth; ++cdAt) {
    SCOPED_TRACE("set cd at depth " + std::to_string(cdAt));
    // A new folder for each pass. Its destructor also brings the process back to the fixture's
    // folder after the session has moved into sub.
    TempDir row;
    fs::create_directory("sub");
    // Level k's file is called from the folder of the level above it: the first folder
    // down to the level that changes it, sub below.
    auto file = [&](int k) { return (cdAt == 0 || k <= cdAt ? "" : "sub/") + std::string("l") + std::to_string(k) + ".dat"; };
    std::vector<std::string> texts(kDepth + 1);
    for (int k = 1; k <= kDepth; ++k) {
      std::string& t = texts[k];
      // Must come before the CALL line, so that the next level's name is looked up in sub. With
      // cdAt 1, l1.dat lies in the first folder and l2.dat and l3.dat lie in sub.
      if (k == cdAt) t += "set cd name sub\n";
      if (k < kDepth) t += "call l" + std::to_string(k + 1) + ".dat\n";
      // The deepest level writes onto every level by its name from the folder it is in.
      for (int j = 1; k == kDepth && j <= kDepth; ++j)
        t += "save " + std::string(cdAt > 0 && j <= cdAt ? "../" : "") + "l" + std::to_string(j) + ".dat\n";
      t += "; back in l" + std::to_string(k) + "\n";
      row.Write(file(k), t);
    }
    const std::string out = s.Run("call l1.dat");
    // One refusal for each of the three SAVE lines. The refusals do not stop the file, since the
    // "back in" lines below still run.
    EXPECT_EQ(testutil::Count(out, " *** Error, File Already Opened\n"), kDepth) << out;
    EXPECT_EQ(out.find("Cannot open"), std::string::npos) << out;
    EXPECT_NE(out.find(" >; back in l3\n >; back in l2\n >; back in l1\n"), std::string::npos) << out;
    for (int k = 1; k <= kDepth; ++k) {
      std::ifstream in(fs::path(row.Path()) / file(k), std::ios::binary);
      // A byte-for-byte comparison shows that no SAVE wrote over a file still held by the nesting.
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), texts[k]) << file(k);
    }
    EXPECT_EQ(cst.ncdep, 0);
    EXPECT_TRUE(cst.levelPaths.empty());
  }
}

TEST_F(CallFiles, AStartUpFileThatDoesNotOpenLeavesNoLevel) {
  // A folder with the start-up file's name is present but cannot be opened as text. The attempt
  // must pass silently, clear inicall and still run the typed line.
  fs::create_directory("mura.ini");
  prg.inicall = 1;
  std::string out = s.Run("; typed");
  EXPECT_EQ(out.find("***"), std::string::npos) << out;
  EXPECT_EQ(cst.ncdep, 0);
  EXPECT_EQ(prg.ikbinp, 1);
  EXPECT_EQ(prg.inicall, 0);
}

TEST_F(CallFiles, PauseForSecondsEndsOnTheSpaceBarOrDropsTheFilesOnEscape) {
  dir.Write("a.dat", "pause 30\n; after\n");
  // The key is posted before the run, so the 30-second pause finds it waiting and ends well inside
  // the 5-second limit.
  PostPlotKey(32);
  auto t0 = std::chrono::steady_clock::now();
  std::string out = s.Run("call a.dat");
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
  EXPECT_NE(out.find(" Reading of data file has been PAUSED for    30 seconds\n >; after\n"),
            std::string::npos)
      << out;
  PostPlotKey(27);
  out = s.Run("call a.dat");
  EXPECT_EQ(out.find(" >; after"), std::string::npos) << out;
  EXPECT_EQ(cst.ncdep, 0);
  PostPlotKey(0);
}

}  // namespace

namespace {

TEST_F(CallFiles, TitleFromTheNextLineOfTheFile) {
  const std::string title80(80, 't');
  dir.Write("a.dat", "title words here are ignored\nMy new title\ntitle\n" + title80 + "\n; after\n");
  std::string out = s.Run("call a.dat");
  EXPECT_NE(out.find(" >title words here are ignored\n >My new title\n"), std::string::npos) << out;
  // An 80-character line gives the title its first 79 characters.
  EXPECT_EQ(job.title, std::string(79, 't') + " ");
  EXPECT_NE(out.find(" >; after\n"), std::string::npos) << out;
  // The file first sets "My new title" again, so the final value shows that the long title line is
  // also read with echo off.
  s.Run(std::vector<std::string>{"set echo off", "call a.dat"});
  EXPECT_EQ(job.title, std::string(79, 't') + " ");
}

TEST_F(CallFiles, NewInsideAFileStartsANewModelAndTheFileGoesOn) {
  dir.Write("a.dat", "grid 3 3\nnew\ngrid 2 2\n");
  std::string out = s.Run("call a.dat");
  EXPECT_EQ(out.find("***"), std::string::npos) << out;
  // Two zones can only come from the line after NEW, so the file kept its place while the model
  // was reset.
  EXPECT_EQ(grd.izones, 2);
  EXPECT_EQ(prg.ikbinp, 1);
}

}  // namespace
