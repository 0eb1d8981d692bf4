/*
 * Exercises the TALO string functions against a session's integer array, where a string is an
 * index to a length word followed by text packed four bytes to a word. Most tests build strings
 * with Make, pass the indexes to the function under test and read the outcome back with Text.
 * Several functions also read or write the shared input line in tok, so those tests set it first
 * and check what is left in it. The last test fills the array to see how a failed allocation is
 * reported.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/mainarray.h"
#include "app/session.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "records/gpb.h"
#include "talo/talo.h"
#include "talo/talostr.h"
#include "testutil.h"

namespace {

class Strings : public ::testing::Test {
 protected:
  // Must stay declared before A and IA: members are initialised in declaration order, and both
  // pointers are taken from the session.
  MuraSession s{20000};
  Real* A = s.A();
  int32_t* IA = s.IA();

  int32_t Make(const std::string& text) { return TaloStringMake(A, IA, text); }
  std::string Text(int32_t str) const { return TaloStringText(IA, str); }
};

TEST_F(Strings, RoundTripsKeepEveryByte) {
  std::string high;
  // The counter is an int because an unsigned char would wrap before 256 and the loop would not
  // end.
  for (int c = 128; c < 256; ++c) high += static_cast<char>(c);
  const std::vector<std::string> texts = {
      "", "x", "abc", "abcd", "abcde", "Ab;c", "  lead and trail  ",
      "caf\xC3\xA9",                 // UTF-8: the lead byte lands in the fourth byte of word 1
      "na\xC3\xAFve \xE2\x96\xB2!",  // a three-byte glyph across two words
      high,
  };
  for (const std::string& t : texts) {
    const int32_t str = Make(t);
    ASSERT_NE(str, 0) << t;
    // The first word counts bytes, not glyphs: "caf" plus the two-byte accented letter gives 5.
    EXPECT_EQ(IA[str], static_cast<int32_t>(t.size())) << t;
    EXPECT_EQ(Text(str), t) << t;
    const int32_t copy = TSTRCOPY(A, IA, str);
    EXPECT_NE(copy, str);
    EXPECT_EQ(Text(copy), t) << t;
  }
}

// The fourth byte of a word is kept as it is, 128 and above included (a capped 127 would
// turn UTF-8 into other text).
TEST_F(Strings, FourthByteAbove127IsKept) {
  for (unsigned char c4 : {0x7F, 0x80, 0xC3, 0xFF}) {
    const std::array<unsigned char, 4> in = {'a', 0xE9, 'c', c4};
    EXPECT_EQ(TSTRUNPK(TSTRCAP(in)), in) << int(c4);
  }
  // The first character goes in the lowest byte. 'd' is 100, so its term is 1677721600 and still
  // fits a signed 32-bit int; a fourth character of 128 would overflow this expression.
  EXPECT_EQ(TSTRCAP({'a', 'b', 'c', 'd'}), 'a' + 256 * 'b' + 65536 * 'c' + 16777216 * 'd');
}

TEST_F(Strings, ReleasedStringsAreReused) {
  const int32_t a = Make("seven c");  // 2 words of text + the length
  TSTRFREE(A, IA, a);
  int32_t again = 0;
  // The request is for exactly the 3 words just released, so the same index must come back.
  GETMEM(A, IA, 3, again);
  EXPECT_EQ(again, a);
  const int32_t empty = Make("");
  TSTRFREE(A, IA, empty);
  // An empty string still takes one word, its length, and that word must be reusable too.
  GETMEM(A, IA, 1, again);
  EXPECT_EQ(again, empty);
}

TEST_F(Strings, Join) {
  // The join falls inside a word: "abc" leaves one byte free, so word 1 becomes "abcd" and word 2
  // starts with "efg". Only three bytes of word 2 are compared because the length of 7 ends there.
  const int32_t j = TSTRCAT(A, IA, Make("abc"), Make("defg"));
  EXPECT_EQ(IA[j + tstr::LEN], 7);
  const auto w2 = TSTRUNPK(IA[j + tstr::TEXT + 1]);
  EXPECT_EQ(std::string(w2.begin(), w2.begin() + 3), "efg");
  struct Case {
    const char* a;
    const char* b;
  } cases[] = {{"", "x"}, {"x", ""}, {"", ""}, {"abcd", "efgh"}, {"caf\xC3", "\xA9!"}};
  for (const Case& c : cases) {
    const int32_t r = TSTRCAT(A, IA, Make(c.a), Make(c.b));
    EXPECT_EQ(Text(r), std::string(c.a) + c.b) << c.a << "+" << c.b;
  }
}

TEST_F(Strings, FromTheInputLine) {
  tok.inplin = txt::Pad("A = 'Ab;c'", 80);
  EXPECT_EQ(Text(TSTRNEW(A, IA, 6, 9)), "Ab;c");
  // A last column one below the first means empty text, not an error.
  EXPECT_EQ(Text(TSTRNEW(A, IA, 6, 5)), "");  // two quotes with nothing between
  // Columns past 80 repeat column 80.
  tok.inplin = std::string(78, ' ') + "yz";
  EXPECT_EQ(Text(TSTRNEW(A, IA, 79, 82)), "yzzz");
}

TEST_F(Strings, Compare) {
  struct Case {
    const char* a;
    const char* b;
    int32_t test;
    bool result;
  } cases[] = {
      {"ab", "abc", ttest::EQ, false}, {"ab", "ab", ttest::EQ, true},  {"ab", "ab", ttest::NE, false},
      {"ab", "abc", ttest::NE, true},  {"Ab", "ab", ttest::EQ, false}, {"", "", ttest::EQ, true},
      {"abcd", "abce", ttest::EQ, false},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of the expected answer, so a comparison that leaves result unset
    // fails the test.
    bool result = !c.result;
    EXPECT_EQ(TSTRCMP(A, IA, Make(c.a), Make(c.b), c.test, result), 0);
    EXPECT_EQ(result, c.result) << c.a << " " << c.b << " " << c.test;
  }
  // Strings have no order here: only EQ and NE are accepted, and each other test listed returns 1
  // with a message.
  for (int32_t test : {ttest::LT, ttest::GT, ttest::LE, ttest::GE, ttest::ALWAYS}) {
    // Output accumulates over the session, so its size is noted to compare just the text added by
    // this call.
    const size_t before = s.Output().size();
    bool result = false;
    EXPECT_EQ(TSTRCMP(A, IA, Make("a"), Make("b"), test, result), 1);
    EXPECT_EQ(s.Output().substr(before), " *** Invalid string comparison test\n");
  }
}

TEST_F(Strings, ValuesAsText) {
  struct Case {
    TaloValue v;
    int32_t precision;
    const char* text;
  } cases[] = {
      {{tvt::INTEGER, 12, 0.0}, 0, "12"},
      {{tvt::INTEGER, -3, 0.0}, 0, "-3"},
      {{tvt::INTEGER, 0, 0.0}, 0, "0"},
      {{tvt::REAL, 0, 1.5}, 0, "1.5000E+00"},
      {{tvt::REAL, 0, 1.5}, 2, "1.50E+00"},
      {{tvt::REAL, 0, 1.5}, 9, "1.5000000E+00"},
      {{tvt::REAL, 0, -0.000123}, 1, "-1.2E-04"},
      {{tvt::REAL, 0, -2.5e120}, 0, "-2.5000+120"},
  };
  // Precision 0 gives four decimals and 9 is held to seven. With a three-digit exponent the E is
  // dropped, so -2.5e120 reads -2.5000+120.
  for (const Case& c : cases) EXPECT_EQ(Text(TTOSTR(A, IA, c.v, c.precision)), c.text) << c.text;
  const int32_t str = Make("as is ");
  const int32_t copy = TTOSTR(A, IA, {tvt::STRING, str, 0.0}, 0);
  EXPECT_NE(copy, str);
  EXPECT_EQ(Text(copy), "as is ");
}

TEST_F(Strings, ParseKeepsTheCommandTokens) {
  testutil::Tok(s, "print a b c");
  const std::string line80 = tok.inplin;
  const int32_t str = Make("12 3.5 x");
  // Modes 0 and 1 pick token t; past the last token they give integer 0. Mode 2 ignores t and
  // reads columns c1 to c2, so 4 to 6 of "12 3.5 x" is 3.5. A reversed range gives integer 0, and
  // a start of -5 acts as column 1.
  struct Case {
    int t;
    int mode;
    int c1, c2;
    int32_t type;
    int32_t ival;
    double rval;
    const char* text;
  } cases[] = {
      {1, 0, 0, 0, tvt::INTEGER, 12, 0, ""},   {2, 0, 0, 0, tvt::REAL, 0, 3.5, ""},
      {3, 0, 0, 0, tvt::STRING, 0, 0, "x"},    {4, 0, 0, 0, tvt::INTEGER, 0, 0, ""},
      {1, 1, 0, 0, tvt::INTEGER, 1, 0, ""},    {2, 1, 0, 0, tvt::INTEGER, 2, 0, ""},
      {3, 1, 0, 0, tvt::INTEGER, 3, 0, ""},    {4, 1, 0, 0, tvt::INTEGER, 0, 0, ""},
      {9, 2, 4, 6, tvt::REAL, 0, 3.5, ""},     {0, 2, 1, 2, tvt::INTEGER, 12, 0, ""},
      {0, 2, 8, 8, tvt::STRING, 0, 0, "x"},    {0, 2, 6, 4, tvt::INTEGER, 0, 0, ""},
      {0, 2, -5, 1, tvt::INTEGER, 1, 0, ""},
  };
  for (const Case& c : cases) {
    const TaloValue v = TSTRPARS(A, IA, c.t, str, c.mode, c.c1, c.c2);
    EXPECT_EQ(v.type, c.type) << c.t << " " << c.mode;
    if (c.type == tvt::INTEGER) {
      EXPECT_EQ(v.ival, c.ival) << c.t << " " << c.mode;
    }
    if (c.type == tvt::REAL) {
      EXPECT_DOUBLE_EQ(v.rval, c.rval) << c.t << " " << c.mode;
    }
    if (c.type == tvt::STRING) {
      // For a string result, ival holds the index of the string rather than a number.
      EXPECT_EQ(Text(v.ival), c.text) << c.t << " " << c.mode;
    }
    EXPECT_FALSE(ERRFLG());
  }
  EXPECT_EQ(TSTRPARS(A, IA, 1, Make("ab 123"), 2, 4, 6).ival, 123);
  // Parsing a string must not disturb the tokens or the line of the command being run, which still
  // has "print" and three arguments.
  EXPECT_EQ(NTOKENS(), 4);
  EXPECT_EQ(TOKEN(2), "a");
  EXPECT_EQ(tok.inplin, line80);
}

TEST_F(Strings, FileNamesAndFields) {
  tok.lenarg = 5;
  // The 40-character name is cut to 32 and blank-padded to 80. lenarg was set to 5 beforehand to
  // show that it is left alone.
  EXPECT_EQ(TSTRFNAM(A, IA, Make(std::string(32, 'f') + "12345678")), 0);
  EXPECT_EQ(tok.strarg, std::string(32, 'f') + std::string(48, ' '));
  EXPECT_EQ(tok.lenarg, 5);
  EXPECT_EQ(TSTRFNAM(A, IA, Make("")), 1);

  std::string field;
  EXPECT_EQ(TSTRFLD(A, IA, Make("abcdefg"), field, 5), 0);
  EXPECT_EQ(field, "abcde");
  EXPECT_EQ(TSTRFLD(A, IA, Make("ab"), field, 5), 0);
  EXPECT_EQ(field, "ab   ");
  // An empty string returns 1, yet the field is still filled with blanks to the full width.
  EXPECT_EQ(TSTRFLD(A, IA, Make(""), field, 4), 1);
  EXPECT_EQ(field, "    ");

  // n limits how much of the field is read, so "abc def" with 3 gives "abc". Quotes are dropped
  // but blanks inside them stay, as in "name 2"; a field that is blank, even within quotes, gives
  // index 0.
  struct Case {
    const char* field;
    int n;
    const char* text;  // nullptr: no string
  } cases[] = {{"  'name 2'   ", 13, "name 2"}, {"   ", 3, nullptr}, {" ' ' ", 5, nullptr},
               {" x ", 3, "x"}, {"abc def", 3, "abc"}, {"''q", 3, "q"}};
  for (const Case& c : cases) {
    const int32_t str = TFLDSTR(A, IA, c.field, c.n);
    if (c.text == nullptr) {
      EXPECT_EQ(str, 0) << c.field;
    } else {
      EXPECT_EQ(Text(str), c.text) << c.field;
    }
  }
}

TEST_F(Strings, CommandSectionLinesUnpackIntoTheInputLine) {
  const std::string first = txt::Pad("print version", 80);
  const std::string second = txt::Pad("set title 'caf\xC3\xA9'", 80);
  int32_t r1 = 0, r2 = 0;
  GETMEM(A, IA, tcmdline::SIZE, r1);
  GETMEM(A, IA, tcmdline::SIZE, r2);
  // Chains the two records so that reading the first leads to the second. The link of r2 is not
  // set here, and the walk is expected to end at 0 after it.
  IA[r1 + tcmdline::LINK] = r2;
  tok.inplin = first;
  TSTRPACK(A, IA, r1 + tcmdline::TEXT, tcmdline::TEXTWORDS, 1);
  tok.inplin = second;
  TSTRPACK(A, IA, r2 + tcmdline::TEXT, tcmdline::TEXTWORDS, 1);
  // Overwrites the line so that text left from packing cannot pass for unpacked text.
  tok.inplin.assign(80, '#');
  int32_t line = r1;
  // Copies the record's text into tok.inplin and advances line to the linked record, which is why
  // the same variable is passed again below.
  TSTRLINE(A, IA, line);
  EXPECT_EQ(tok.inplin, first);
  EXPECT_EQ(line, r2);
  TSTRLINE(A, IA, line);
  EXPECT_EQ(tok.inplin, second);
  EXPECT_EQ(line, 0);
}

TEST_F(Strings, FullArrayGivesNoString) {
  // Moving the first free position to the array's size leaves no room, so even a short string must
  // yield 0 and error code 9.
  mp.mfree = marr.mainsz;
  EXPECT_EQ(Make("abc"), 0);
  EXPECT_EQ(errs.iercod, 9);
  CLRERR();
}

}  // namespace
