/*
 * Checks the TALO symbol table and the lookup of model properties directly on the session's main
 * arrays. TSYMFIND finds or creates symbols, which form one linked list headed by mp.isypnt, and
 * the tests read the resulting records by word offset. A second fixture writes model, property and
 * friend records by hand, so that TLPROPFD and TISFRND run without compiling any TALO source. The
 * function being compiled reaches them through the global tls.run.idefsy, which must be set before
 * each call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/mainarray.h"
#include "app/session.h"
#include "frame/tokens.h"
#include "records/gpb.h"
#include "talo/symtab.h"
#include "talo/talorec.h"
#include "talo/talostate.h"

namespace {

class Symbols : public ::testing::Test {
 protected:
  // Must stay declared before A and IA: members are initialised in declaration order, and both
  // pointers come from this session.
  MuraSession s{20000};
  Real* A = s.A();
  int32_t* IA = s.IA();

  // Returns 0 for an absent name when create is 0. Any error fails the test here, so a case that
  // expects one calls TSYMFIND itself.
  int32_t Find(const std::string& name, int create = 0) {
    int32_t sym = 0;
    int error = 0;
    TSYMFIND(A, IA, name, create, sym, error);
    EXPECT_EQ(error, 0) << name;
    return sym;
  }
  // Gives the names in list order, not creation order; a link of 0 ends the walk.
  std::vector<std::string> Listed() const {
    std::vector<std::string> names;
    for (int32_t r = mp.isypnt; r != 0; r = IA[r + tsym::LINK]) names.push_back(TaloName(IA, r));
    return names;
  }
};

TEST_F(Symbols, ListStaysSortedWhateverTheCreationOrder) {
  // The names cover the ordering edge cases: '_' sorts before the letters, a digit before a letter
  // ("a1" before "ab"), and a prefix before its extensions ("ab" before "abc").
  for (const char* n : {"b", "abd", "a", "ab", "abc", "b_2", "zz", "_x", "a1"}) Find(n, 1);
  const std::vector<std::string> want = {"_x", "a", "a1", "ab", "abc", "abd", "b", "b_2", "zz"};
  EXPECT_EQ(Listed(), want);
}

TEST_F(Symbols, NewSymbolsAndFoundAgain) {
  EXPECT_EQ(Find("abc"), 0);  // absent and not made
  EXPECT_EQ(mp.isypnt, 0);
  const int32_t abc = Find("abc", 1);
  ASSERT_NE(abc, 0);
  EXPECT_EQ(IA[abc + tsym::TYPE], tvt::INTEGER);
  EXPECT_EQ(IA[abc + tsym::VALUE], 0);
  EXPECT_EQ(IA[abc + tsym::FUNC], 0);
  EXPECT_EQ(IA[abc + tsym::NLEN], 3);
  // Has to be read before the next lookup, since finding the symbol again clears the mark.
  EXPECT_EQ(IA[abc + tsym::NEWSYM], 1);
  // Found again, in any letter case: the same record, no longer new, no second record.
  EXPECT_EQ(Find("Abc"), abc);
  EXPECT_EQ(IA[abc + tsym::NEWSYM], 0);
  EXPECT_EQ(Find("ABC", 1), abc);
  EXPECT_EQ(Listed(), std::vector<std::string>{"abc"});
  // Prefixes and extensions are other names.
  EXPECT_EQ(Find("ab"), 0);
  EXPECT_EQ(Find("abcd"), 0);
  EXPECT_EQ(Find(""), 0);
  // A name counts by its first 30 characters.
  const std::string n30(30, 'q');
  const int32_t q = Find(n30, 1);
  EXPECT_EQ(Find(n30 + "zzzzz"), q);
  EXPECT_EQ(IA[q + tsym::NLEN], 30);
}

TEST_F(Symbols, FullArrayMakesNoSymbol) {
  Find("keep", 1);
  // Puts the free mark at the end of the array, so the next allocation cannot fit. "keep" is made
  // first to show that the failed creation leaves the list intact.
  mp.mfree = marr.mainsz;
  // Starts nonzero so that the 0 expected below must have been written by the call.
  int32_t sym = -1;
  int error = 0;
  TSYMFIND(A, IA, "more", 1, sym, error);
  EXPECT_EQ(sym, 0);
  EXPECT_EQ(error, 1);
  EXPECT_EQ(errs.iercod, 9);
  EXPECT_EQ(errs.ierflg, 1);
  EXPECT_EQ(Listed(), std::vector<std::string>{"keep"});
  CLRERR();
}

TEST_F(Symbols, NameRecordsCompare) {
  // "alphb" differs from "alpha" in its last character only, "alph" in length only.
  const int32_t a = Find("alpha", 1), b = Find("alphb", 1), c = Find("alph", 1);
  terr::Code code{};
  EXPECT_TRUE(TNAMEEQ(IA, a, a, code));
  EXPECT_EQ(code, terr::kDuplicateProperty);
  EXPECT_FALSE(TNAMEEQ(IA, a, b, code));
  EXPECT_FALSE(TNAMEEQ(IA, a, c, code));
}

// Two TALO-written models, laid out as the compiler leaves them: model "udm" owns
// properties "kappa" (slot 2) and "zeta" (slot 1) and names "helper" as its FRIEND;
// model "other" owns "mu".
class LocalProperties : public Symbols {
 protected:
  int32_t udm = 0, other = 0, helper = 0, plain = 0;
  int32_t kappa = 0, mu = 0;

  // Each character of the name takes one integer word, so the record is HEAD plus the name length
  // long.
  int32_t Property(int32_t model, const std::string& name, int32_t slot) {
    int32_t p = 0;
    GETMEM(A, IA, tlprop::HEAD + static_cast<int32_t>(name.size()), p);
    IA[p + tlprop::ONE] = 1;
    IA[p + tlprop::MODEL] = model;
    IA[p + tlprop::SLOT] = slot;
    IA[p + tlprop::NLEN] = static_cast<int32_t>(name.size());
    for (size_t c = 0; c < name.size(); ++c) IA[p + tlprop::NAME + static_cast<int32_t>(c)] = name[c];
    // Declaration order: appended to the model's list.
    int32_t* link = &IA[model + tmodel::PROPS];
    while (*link != 0) link = &IA[*link + tlprop::LINK];
    *link = p;
    IA[model + tmodel::NPROPS] += 1;
    return p;
  }
  // New models go to the head of the mp.iumpnt list, unlike properties, which are appended.
  int32_t Model(int32_t symbol) {
    int32_t m = 0;
    GETMEM(A, IA, tmodel::SIZE, m);
    IA[m + tmodel::SYMBOL] = symbol;
    IA[m + tmodel::LINK] = mp.iumpnt;
    mp.iumpnt = m;
    return m;
  }
  // The symbols come first because the model and friend records store their indices.
  void SetUp() override {
    const int32_t udmSym = Find("udm", 1);
    const int32_t otherSym = Find("other", 1);
    helper = Find("helper", 1);
    plain = Find("plain", 1);
    udm = Model(udmSym);
    other = Model(otherSym);
    Property(udm, "zeta", 1);
    kappa = Property(udm, "kappa", 2);
    mu = Property(other, "mu", 1);
    int32_t f = 0;
    GETMEM(A, IA, tfriend::SIZE, f);
    IA[f + tfriend::SYMBOL] = helper;
    IA[udm + tmodel::FRIENDS] = f;
  }
};

// A found property with slot 0 means that the name is known but the function being compiled has no
// direct access to it.
TEST_F(LocalProperties, SlotOnlyInsideTheModelOrItsFriend) {
  struct Case {
    const char* compiling;  // function being compiled ("" outside DEFINE)
    const char* name;
    int found;
    int32_t slot;
    int friendAccess;
  } cases[] = {
      {"udm", "kappa", 1, 2, 0},
      {"udm", "zeta", 1, 1, 0},
      {"plain", "kappa", 1, 0, 0},
      {"", "kappa", 1, 0, 0},
      {"helper", "kappa", 1, 2, 1},
      {"helper", "mu", 1, 0, 0},  // friend of udm only
      {"other", "mu", 1, 1, 0},
      {"udm", "kap", 0, 0, 0},
      {"udm", "KAPPA", 0, 0, 0},  // property names compare exactly
      {"udm", "kappas", 0, 0, 0},
  };
  for (const Case& c : cases) {
    tls.run.idefsy = *c.compiling ? Find(c.compiling) : 0;
    // A value the call never leaves behind: the 0 or 1 expected below proves that it is set every
    // time, even for a name that is not found.
    tls.run.ifrnda = 7;
    int32_t slot = -1, record = -1;
    int found = -1;
    TLPROPFD(A, IA, c.name, slot, record, found);
    EXPECT_EQ(found, c.found) << c.compiling << " " << c.name;
    EXPECT_EQ(slot, c.slot) << c.compiling << " " << c.name;
    EXPECT_EQ(tls.run.ifrnda, c.friendAccess) << c.compiling << " " << c.name;
    if (c.found) {
      EXPECT_EQ(TaloName(IA, record), c.name);
    }
  }
  int32_t slot = 0, record = 0;
  int found = 0;
  TLPROPFD(A, IA, "mu", slot, record, found);
  EXPECT_EQ(record, mu);
  TLPROPFD(A, IA, "kappa", slot, record, found);
  EXPECT_EQ(record, kappa);
  tls.run.idefsy = Find("udm");
  // A model is not its own friend; it reaches its slots as their owner.
  EXPECT_FALSE(TISFRND(A, IA, udm));
  tls.run.idefsy = helper;
  EXPECT_TRUE(TISFRND(A, IA, udm));
  EXPECT_FALSE(TISFRND(A, IA, other));
}

// Slots count from 1, so slot 3 lies two Reals in: 2 * 8 = 16 bytes in a double build, 2 * 4 = 8
// otherwise.
TEST(TaloRecords, LocalPropertyOffsetIsTheRealWidth) {
  EXPECT_EQ(LocalPropOffset(1), 0);
  EXPECT_EQ(LocalPropOffset(3), kDoubleBuild ? 16 : 8);
}

}  // namespace
