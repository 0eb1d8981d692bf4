/*
 * Exercises the lookup of command words in dictionaries, which are strings of words ended by "%".
 * The fixture's Match and several tests first put a line into the shared tok state with Tok, then
 * check the word number or position found and the flags left in tok. The last test covers the
 * lookups that take their words and lists directly as arguments.
 */
#include <gtest/gtest.h>

#include "frame/errors.h"
#include "frame/keywords.h"
#include "app/session.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "testutil.h"

namespace {

using testutil::Tok;

class Keywords : public ::testing::Test {
 protected:
  MuraSession s{20000};
  // Word number, or 0 for no match, -1 for missing.
  int Match(const char* dict, const std::string& token) {
    // An empty token leaves nothing after "x", so asking for word 3 runs past the end of the line
    // and sets tok.nomore.
    Tok(s, "x " + token);
    int n = 0;
    KWMATCH(dict, token.empty() ? 3 : 2, n);
    if (tok.nomore) return -1;
    return tok.badtok ? 0 : n;
  }
};

TEST_F(Keywords, AbbreviationTable) {
  // The earliest word that fits wins: "st" gives 6 although "sto" shows that word 11 fits it as
  // well. One extra character after a full word is accepted ("steps", "keys"), two are not.
  struct Case {
    const char* dict;
    const char* token;
    int word;
  } cases[] = {
      {kCommandDictionary, "s", 6},      {kCommandDictionary, "st", 6},
      {kCommandDictionary, "S", 6},      {kCommandDictionary, "STEP", 6},
      {kCommandDictionary, "sto", 11},   {kCommandDictionary, "sa", 15},
      {kCommandDictionary, "se", 14},    {kCommandDictionary, "steps", 6},
      {kCommandDictionary, "stepss", 0}, {kCommandDictionary, "_", 13},
      {kCommandDictionary, "hi", 27},    {kCommandDictionary, "_d", 47},
      {"key %", "k", 1},                 {"key %", "ke", 1},
      {"key %", "key", 1},               {"key %", "keys", 1},
      {"key %", "keyss", 0},             {"? help %", "?x", 0},
      {"? help %", "?", 1},              {"? help %", "h", 2},
      {"off main slope record drav %", "drav", 5},
  };
  for (const auto& c : cases) EXPECT_EQ(Match(c.dict, c.token), c.word) << c.token;
  EXPECT_EQ(Match("key %", ""), -1);
}

TEST_F(Keywords, FindAnywhereOnTheLine) {
  Tok(s, "gui main nojit");
  int pos = 0;
  KWFIND("nojit %", pos);
  EXPECT_EQ(pos, 3);
  Tok(s, "gui no");
  KWFIND("nojit %", pos);
  EXPECT_EQ(pos, 2);
  // KWFINDX does not take the abbreviation "no" that KWFIND accepted, and it sets pos to 0 instead
  // of leaving the earlier 2.
  KWFINDX("nojit %", pos);
  EXPECT_EQ(pos, 0);
}

TEST_F(Keywords, HelpListsSortedWordsSixToALine) {
  std::string before = s.Output();
  Tok(s, "x h");
  int n = 0;
  // "h" is a keyword here and also short for help, and help wins. The listing leaves out "help"
  // and "?".
  KWGET("n m l k j i h g f e d c b a help ? %", 2, n);
  EXPECT_EQ(n, -1);
  EXPECT_EQ(tok.nomore, 1);
  EXPECT_EQ(tok.lstarg, 2);
  std::string out = s.Output().substr(before.size());
  EXPECT_EQ(out,
            "----------- additional keywords available under x\n"
            "a            b            c            d            e            f\n"
            "g            h            i            j            k            l\n"
            "m            n\n");
}

TEST_F(Keywords, WordLookups) {
  std::string f;
  int flag = 0;
  IDXWORD("alpha beta %", 2, f, flag);
  EXPECT_EQ(f, "beta        ");
  EXPECT_EQ(flag, 0);
  IDXWORD("alpha beta %", 3, f, flag);
  EXPECT_EQ(f, "****        ");
  EXPECT_EQ(flag, 1);
  int idx = 0, nf = 0;
  WORDIDX("step stop %", "STEP", idx, nf, 1);
  EXPECT_EQ(nf, 1);
  WORDIDX("step stop %", "sto", idx, nf, 1);
  EXPECT_EQ(idx, 2);
  // With the last argument 0 the word must match in full, so "sto" is not found; nf is 1 on
  // failure.
  WORDIDX("step stop %", "sto", idx, nf, 0);
  EXPECT_EQ(nf, 1);
  // Zeros end the sublists: the first is 3, 1 and the second is 2. Item 1 of list 2 is therefore
  // word 2, "bb", and list 1 has no item 3.
  int32_t list[] = {3, 1, 0, 2, 0};
  LISTWORD(2, 1, list, "aa bb cc %", f, flag);
  EXPECT_EQ(txt::TrimRight(f), "bb");
  LISTWORD(1, 3, list, "aa bb cc %", f, flag);
  EXPECT_EQ(flag, 1);
  int pos = 0;
  LISTFIND(list, 1, 1, pos);
  EXPECT_EQ(pos, 2);
  LISTFIND(list, 1, 2, pos);
  EXPECT_EQ(pos, 0);
}

}  // namespace
