/*
 * Drives the TALO executor mostly through command lines: a test defines small functions, runs them
 * by name and then reads the results from the program's main array. The fixture owns the session
 * and looks symbols up in A and IA, which take the same indices, so a value has to be read through
 * the view that fits its type word. Define and Run clear errs.ierlst first, so a check after them
 * sees only codes reported since. Some tests go below the command line and call TOPLOAD, TOPSTORE,
 * ZMODCALL or the property lookups directly, on operands, zones or tokens they set up by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/mainarray.h"
#include "frame/program.h"
#include "app/session.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "grid/recaddr.h"
#include "models/modelif.h"
#include "records/gridrec.h"
#include "cycle/solvecommand.h"
#include "records/gpb.h"
#include "talo/symtab.h"
#include "talo/talo.h"
#include "talo/talorec.h"
#include "talo/talostate.h"
#include "talo/talostr.h"
#include "talo/texec.h"
#include "testutil.h"

namespace {

// Lines of a test program separated by '|'.
std::vector<std::string> Lines(const std::string& text) {
  // Empty pieces are kept: "a||b" gives three lines, and an empty text gives one empty line.
  std::vector<std::string> out;
  size_t b = 0;
  for (;;) {
    const size_t e = text.find('|', b);
    out.push_back(text.substr(b, e == std::string::npos ? std::string::npos : e - b));
    if (e == std::string::npos) break;
    b = e + 1;
  }
  return out;
}

// An empty part is found in any text; the rows without a message in TalocallOrderAndRegistration
// rely on this.
bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class TaloExec : public ::testing::Test {
 protected:
  // The session must stay declared before A and IA, because members are initialised in order of
  // declaration and both pointers are taken from it.
  MuraSession s{60000};
  Real* A = s.A();
  int32_t* IA = s.IA();

  void SetUp() override { prg.ibeep = 0; }

  // Gives the index of the symbol's record, or 0 if the lookup leaves sym untouched. Int, Realv
  // and Str use the result as an index without testing it, so the names given to them must already
  // exist.
  int32_t Sym(const std::string& name) const {
    int32_t sym = 0;
    int error = 0;
    TSYMFIND(A, IA, name, 0, sym, error);
    return sym;
  }
  // The guard keeps a missing symbol from being used as an index; 0 then stands for no function,
  // which Define tests for.
  int32_t Header(const std::string& name) const {
    const int32_t sym = Sym(name);
    return sym != 0 ? IA[sym + tsym::FUNC] : 0;
  }
  // Defines a function (names are chosen apart from the command words).
  void Define(const std::string& name, const std::string& body) {
    // For the name f, the body "a|b" becomes the four lines define f, a, b and end. Defining an
    // ordinary function again under the same name replaces it, which the table loops below depend
    // on.
    std::vector<std::string> lines = Lines(body);
    lines.insert(lines.begin(), "define " + name);
    lines.push_back("end");
    errs.ierlst = 0;
    s.Run(lines);
    // A fatal assertion inside a helper leaves only the helper: the test is marked failed but goes
    // on after its call of Define.
    ASSERT_EQ(errs.ierlst, 0) << name << ": " << body;
    ASSERT_NE(Header(name), 0) << name;
  }
  // Runs command lines; the output, with the code reported last in ierlst.
  std::string Run(const std::string& lines) {
    errs.ierlst = 0;
    return s.Run(testutil::SplitLines(lines));
  }
  // The type check does not stop the test, so after a mismatch the returned number is just the raw
  // word. Realv does the same through A, since reals are kept in that view.
  int32_t Int(const std::string& name) const {
    const int32_t sym = Sym(name);
    EXPECT_EQ(IA[sym + tsym::TYPE], tvt::INTEGER) << name;
    return IA[sym + tsym::VALUE];
  }
  double Realv(const std::string& name) const {
    const int32_t sym = Sym(name);
    EXPECT_EQ(IA[sym + tsym::TYPE], tvt::REAL) << name;
    return A[sym + tsym::VALUE];
  }
  std::string Str(const std::string& name) const {
    const int32_t sym = Sym(name);
    EXPECT_EQ(IA[sym + tsym::TYPE], tvt::STRING) << name;
    // For a string, the value word holds the index of the block with its text, not the text
    // itself.
    return TaloStringText(IA, IA[sym + tsym::VALUE]);
  }
  // No function is left active and no argument frame is left stacked.
  void ExpectIdle(const std::string& context) const {
    // Walks the linked list of program nodes from its head to the 0 link. The return word is
    // looked at in header nodes alone; a value other than 0 there means that the function still
    // counts as running, and a later call could be refused as recursive.
    for (int32_t n = mp.ipcpnt; n != 0; n = IA[n + tnode::LINK]) {
      if (IA[n + tnode::OPCODE] == topc::HEADER) {
        EXPECT_EQ(IA[n + tfun::RETNODE], 0) << context << ": header " << n;
      }
    }
    EXPECT_EQ(tls.run.iarstk, 0) << context;
  }
  // A relative tolerance that follows the precision Real was built with; the caller multiplies it
  // by the size of the expected value.
  double Tol() const { return sizeof(Real) == 4 ? 1e-6 : 1e-14; }
};

// Two integers give an integer cut towards zero, so (-7) / 2 is -3 and 2 ^ (-1) is 0, while one
// real operand makes the result real. The power binds tighter than the leading minus, so -2 ^ 2 is
// -4.
TEST_F(TaloExec, ArithmeticTypeRules) {
  struct Case {
    const char* expr;
    int32_t type;
    double value;
  } cases[] = {
      {"7 / 2", tvt::INTEGER, 3},
      {"(-7) / 2", tvt::INTEGER, -3},
      {"7 / 2.0", tvt::REAL, 3.5},
      {"2 ^ (-1)", tvt::INTEGER, 0},
      {"(-1) ^ (-3)", tvt::INTEGER, -1},
      {"(-1) ^ (-4)", tvt::INTEGER, 1},
      {"1 ^ (-5)", tvt::INTEGER, 1},
      {"3 ^ 5", tvt::INTEGER, 243},
      {"4 ^ 0", tvt::INTEGER, 1},
      {"2 ^ 0.5", tvt::REAL, std::sqrt(2.0)},
      {"2.0 ^ 3", tvt::REAL, 8},
      {"2.0 ^ (-2)", tvt::REAL, 0.25},
      {"2.5 ^ 0", tvt::REAL, 1},
      {"0.0 ^ (-1)", tvt::REAL, std::numeric_limits<double>::infinity()},
      {"9.0 ^ 0.5", tvt::REAL, 3},
      {"2147483647 + 1", tvt::INTEGER, -2147483648.0},  // 32-bit wrap-around
      {"65536 * 65536", tvt::INTEGER, 0},
      {"3 - 5.5", tvt::REAL, -2.5},
      {"1.5 * 4", tvt::REAL, 6},
      {"-(3)", tvt::INTEGER, -3},
      {"-2 ^ 2", tvt::INTEGER, -4},
  };
  for (const Case& c : cases) {
    Define("calcv", std::string("vres = ") + c.expr);
    Run("calcv");
    EXPECT_EQ(errs.ierlst, 0) << c.expr;
    const int32_t sym = Sym("vres");
    // The type is settled first because it decides whether the value word is read through IA or A.
    // Infinity needs a branch of its own, as the difference of two infinities is not a number and
    // a tolerance check would fail.
    ASSERT_EQ(IA[sym + tsym::TYPE], c.type) << c.expr;
    if (c.type == tvt::INTEGER)
      EXPECT_EQ(IA[sym + tsym::VALUE], static_cast<int32_t>(c.value)) << c.expr;
    else if (std::isinf(c.value))
      EXPECT_TRUE(std::isinf(A[sym + tsym::VALUE]) && A[sym + tsym::VALUE] > 0) << c.expr;
    else
      EXPECT_NEAR(A[sym + tsym::VALUE], c.value, Tol() * std::fabs(c.value)) << c.expr;
  }
  // The second statement reads and replaces the same string, so the old text must last until the
  // joined one is built.
  Define("calcv", "vres = 'ab' + 'cd'|vres = vres + 'e'");
  Run("calcv");
  EXPECT_EQ(Str("vres"), "abcde");
}

// Each body runs between vres = 7 and vres = 8. Finding 7 afterwards shows that the run got as far
// as the failing statement and stopped there. The specific message must be followed directly by
// the closing line of the abort, and the code left is 106.
TEST_F(TaloExec, RunTimeErrorsAbortTheRun) {
  struct Case {
    const char* body;
    const char* message;
  } cases[] = {
      {"vres = (-2) ^ 0.5", " *** exponent error - cannot raise negative number to real power"},
      {"vres = (-2.0) ^ 1.5", " *** exponent error - cannot raise negative number to real power"},
      {"vres = 1 / 0", " *** divide by zero"},
      {"vres = 1.5 / 0", " *** divide by zero"},
      {"vres = 1 / 0.0", " *** divide by zero"},
      {"vres = 'ab' + 1", " *** inappropriate use of string in arithmetic operation"},
      {"vres = 'ab' * 'cd'", " *** inappropriate use of string in arithmetic operation"},
      {"vres = -'ab'", " *** inappropriate use of string in arithmetic operation"},
      {"if 'a' < 'b' then|vres = 1|end_if", " *** Invalid string comparison test"},
      {"if 'a' = 1 then|vres = 1|end_if",
       " *** inappropriate use of string in arithmetic operation"},
  };
  for (const Case& c : cases) {
    Define("failing", std::string("vres = 7|") + c.body + "|vres = 8");
    const std::string out = Run("failing");
    EXPECT_TRUE(Has(out, std::string(c.message) + "\n *** TALO execution error")) << c.body << out;
    EXPECT_EQ(errs.ierlst, 106) << c.body;
    EXPECT_EQ(Int("vres"), 7) << c.body;  // nothing after the failing node ran
    ExpectIdle(c.body);
  }
}

// An integer and a real compare by value, so 2 = 2.0 holds. Strings accept = and #, and 'ab'
// differs from the longer 'abc' although it is its beginning.
TEST_F(TaloExec, BranchComparisons) {
  struct Case {
    const char* cond;
    int32_t taken;
  } cases[] = {
      {"2 = 2.0", 1},     {"3 > 2.5", 1},         {"2 <= 1", 0},       {"-1 >= -1", 1},
      {"1.5 < 1", 0},     {"4 # 4", 0},           {"'ab' = 'ab'", 1},  {"'ab' = 'abc'", 0},
      {"'ab' # 'abc'", 1}, {"1 + 0.5 = 1.5", 1},
  };
  for (const Case& c : cases) {
    // vres is set to 0 before the test, so a branch not taken cannot show the 1 of an earlier row.
    Define("testit", std::string("vres = 0|if ") + c.cond + " then|vres = 1|end_if");
    Run("testit");
    EXPECT_EQ(errs.ierlst, 0) << c.cond;
    EXPECT_EQ(Int("vres"), c.taken) << c.cond;
  }
}

TEST_F(TaloExec, CaseSelector) {
  Define("pick",
         "vres = 0|case_of sel|case 0|vres = 10|case 2|vres = 12|case 4|vres = 14|end_case");
  struct Case {
    const char* sel;
    // The selector is cut towards zero, so 2.9 picks case 2 and -0.5 picks case 0 instead of
    // failing as -1 does. The highest case is 4: selector 1 lies in range without a case and
    // leaves vres at 0, while 5 is out of bounds.
    int32_t value;  // -1: the run aborts
  } cases[] = {{"2.9", 12}, {"-0.5", 10}, {"4", 14}, {"0", 10}, {"1", 0}, {"5", -1}, {"-1", -1}};
  for (const Case& c : cases) {
    Run(std::string("set sel ") + c.sel);
    ASSERT_EQ(errs.ierlst, 0);
    const std::string out = Run("pick");
    if (c.value >= 0) {
      EXPECT_EQ(errs.ierlst, 0) << c.sel;
      EXPECT_EQ(Int("vres"), c.value) << c.sel;
    } else {
      EXPECT_EQ(errs.ierlst, 106) << c.sel;
      EXPECT_TRUE(Has(out, " *** jump index bad (e.g. CASE variable out of bounds)")) << out;
    }
  }
  Run("set sel 'x'");
  EXPECT_TRUE(Has(Run("pick"), " *** inappropriate use of string in arithmetic operation"));
}

// f calls g and g calls f: f runs once more as g's callee, and its call of g is refused.
TEST_F(TaloExec, RecursionGuard) {
  // nrec counts the entries into recf: one from the command line and one from recg. The second
  // entry then calls recg, which is still active, so the count stops at 2.
  Define("recf", "nrec = nrec + 1|recg");
  Define("recg", "recf");
  const std::string out = Run("recf");
  EXPECT_TRUE(Has(out, " *** the following function is being used recursively\n     ---> recg\n"
                       " *** TALO execution error"))
      << out;
  EXPECT_EQ(Int("nrec"), 2);
  ExpectIdle("after the abort");
  // After the abort every function can be called again.
  Define("inner", "ninner = ninner + 1");
  // Calling inner twice in a row is no recursion, since its first call has returned. Two runs of
  // outer with two calls each give 4.
  Define("outer", "inner|inner");
  Run("outer;outer");
  EXPECT_EQ(errs.ierlst, 0);
  EXPECT_EQ(Int("ninner"), 4);
  ExpectIdle("after normal runs");
}

// A user function run for a subscript keeps the subscripts its caller already passed.
TEST_F(TaloExec, ArgumentFramesAndArrayElements) {
  // The array statement takes effect while decl is being defined; decl itself is never run here.
  Define("decl", "array mat(3, 4)|decl = 1");
  // inner gives 9 / 3 = 3 and passes two subscripts of its own while the caller's 2 is waiting. If
  // they overwrote it, mat(2, inner) would no longer read mat(2, 3), which holds 7.
  Define("inner", "inner = mat(3, 3) / 3");
  Define("user",
         "mat(2, 3) = 7|mat(3, 3) = 9|pick = mat(2, inner)|mat(3, 4) = 'end'|last = mat(3, 4)");
  Run("user");
  EXPECT_EQ(errs.ierlst, 0);
  EXPECT_EQ(Int("pick"), 7);
  EXPECT_EQ(Str("last"), "end");
  // The first subscript varies fastest: (2,3) is element 1 + 3*2.
  const int32_t block = IA[IA[Sym("mat") + tsym::VALUE] + tarr::ELEMENTS];
  // Positions count from 0, each element taking ELWORDS words. In the same way (3,3) is element 2
  // + 3*2 = 8.
  EXPECT_EQ(IA[block + 7 * tarr::ELWORDS + tarr::ELVALUE], 7);
  EXPECT_EQ(IA[block + 8 * tarr::ELWORDS + tarr::ELVALUE], 9);
  ExpectIdle("user");
}

// A subscript outside its dimension is a run-time error and touches nothing.
TEST_F(TaloExec, ArraySubscriptsOutsideTheirBounds) {
  Define("decl", "array mat(3, 4)|neg = 0");
  // With the subscript held in a variable, its value is known only when the function runs.
  Run("set neg -1");
  // Each dimension has to be checked by itself. Taken as a plain offset, mat(4, 1) would be 3 +
  // 3*0 = 3, which is the place of mat(1, 2), and mat(neg, 2) would be -2 + 3 = 1, also inside the
  // block. mat(1, 5) gives 12, one past the twelve elements.
  const char* bodies[] = {"mat(0, 1) = 5", "mat(4, 1) = 5", "mat(1, 5) = 5", "mat(neg, 2) = 5",
                          "vres = mat(3, 0)", "vres = mat(1, 5)"};
  for (const char* body : bodies) {
    Define("outside", body);
    // Covers the indices 0 to mainsz. The copies are taken after Define, which changes memory
    // itself, so any difference found later comes from the run.
    const size_t n = static_cast<size_t>(marr.mainsz) + 1;
    const std::vector<Real> a(A, A + n);
    const std::vector<int32_t> ia(IA, IA + n);
    const std::string out = Run("outside");
    EXPECT_TRUE(Has(out, " *** array subscript out of range\n *** TALO execution error")) << out;
    EXPECT_EQ(errs.ierlst, 106) << body;
    EXPECT_EQ(std::memcmp(a.data(), A, n * sizeof(Real)), 0) << body;
    EXPECT_EQ(std::memcmp(ia.data(), IA, n * sizeof(int32_t)), 0) << body;
  }
}

TEST_F(TaloExec, StringsAreOwnedOnce) {
  // Assignment copies: s2 keeps 'abc' when s1 is replaced. The statement s2 = s2 must not release
  // the text before it has been copied.
  Define("strs", "s1 = 'abc'|s2 = s1|s1 = 'xyz'|s2 = s2|s3 = s1 + s2");
  Run("strs");
  EXPECT_EQ(Str("s1"), "xyz");
  EXPECT_EQ(Str("s2"), "abc");
  EXPECT_EQ(Str("s3"), "xyzabc");
  EXPECT_NE(IA[Sym("s1") + tsym::VALUE], IA[Sym("s3") + tsym::VALUE]);
  // Temporaries, element copies and replaced values give their strings back: running
  // again and again uses no more memory.
  Define("decl", "array sa(2)|decl = 1");
  Define("churn",
         "sa(1) = 'abc' + s1|tmp = sa(1) + 'd'|sa(2) = tmp|if sa(1) = tmp then|n = 1|end_if");
  // Two runs come first so that the symbols and elements already hold strings of their final size.
  // From then on each run must give back as much as it takes, or mfree would move during the
  // twenty runs below.
  Run("churn;churn");
  const int32_t used = mp.mfree;
  for (int i = 0; i < 20; ++i) Run("churn");
  EXPECT_EQ(errs.ierlst, 0);
  EXPECT_EQ(mp.mfree, used);
  EXPECT_EQ(Str("tmp"), "abcxyzd");

  // The operand load lends a symbol's own string and gives an element as a new copy.
  int32_t op = 0;
  // An operand is a pair of words, first its kind and then its value or the index of its symbol.
  GETMEM(A, IA, 2, op);
  IA[op] = tkind::SYMBOL;
  IA[op + 1] = Sym("s1");
  // Starts as true so that the false expected below must have been written by TOPLOAD.
  bool fresh = true;
  const TaloValue a = TOPLOAD(A, IA, op, fresh);
  EXPECT_FALSE(fresh);
  EXPECT_EQ(a.ival, IA[Sym("s1") + tsym::VALUE]);
  IA[op + 1] = Sym("sa");
  // Puts a subscript into the first argument slot by hand, as a running program would before an
  // array element is loaded.
  tls.run.iargt[1] = tvt::REAL;
  tls.run.iargr[1] = 2.7;  // truncated: element 2
  const TaloValue e1 = TOPLOAD(A, IA, op, fresh);
  EXPECT_TRUE(fresh);
  // Loading the same element twice must give two separate blocks; a shared one would be released
  // twice by two owners.
  const TaloValue e2 = TOPLOAD(A, IA, op, fresh);
  EXPECT_NE(e1.ival, e2.ival);
  EXPECT_EQ(TaloStringText(IA, e1.ival), "abcxyzd");
  // A temporary holding a string releases it when an integer is written into it.
  IA[op] = tkind::STRCONST;
  IA[op + 1] = e1.ival;
  // The operand changes kind as well as value: the string constant becomes the integer constant 5.
  TOPSTORE(A, IA, op, TaloValue{tvt::INTEGER, 5, 0.0});
  EXPECT_EQ(IA[op], tkind::INTCONST);
  EXPECT_EQ(IA[op + 1], 5);
  int32_t again = 0;
  // Asks for a block of the size used by the 7 characters of e1. Getting the same index back
  // proves that TOPSTORE released it.
  GETMEM(A, IA, TSTRWRDS(7) + 1, again);
  EXPECT_EQ(again, e1.ival);  // its block was on the free list
}

TEST_F(TaloExec, MemoryAndTcArg) {
  int32_t block = 0;
  GETMEM(A, IA, 4, block);
  // imem stores integers, so 2.9 goes in as 2; fmem stores reals, so 3 goes in as 3.0. A tc_arg
  // slot keeps the type of what was assigned, here a real.
  Define("memw",
         "imem(memi) = 2.9|fmem(memf) = 3|iv = imem(memi)|rv = fmem(memf)|tc_arg(3) = 2.5|"
         "tv = tc_arg(3)");
  Run("set memi " + std::to_string(block) + " memf " + std::to_string(block + 2));
  Run("memw");
  ASSERT_EQ(errs.ierlst, 0);
  EXPECT_EQ(IA[block], 2);
  EXPECT_EQ(A[block + 2], 3.0);
  EXPECT_EQ(Int("iv"), 2);
  EXPECT_EQ(Realv("rv"), 3.0);
  EXPECT_EQ(Realv("tv"), 2.5);
  EXPECT_EQ(tls.run.tcargt[3], tvt::REAL);
  // The indices are checked when the function runs, for reading and for writing; tc_arg refuses
  // both 0 and 21.
  for (const char* body : {"imem(0) = 1", "vres = fmem(memi + 99999999)", "tc_arg(21) = 1",
                           "vres = tc_arg(0)"}) {
    Define("memx", body);
    const std::string out = Run("memx");
    EXPECT_EQ(errs.ierlst, 106) << body;
    EXPECT_TRUE(Has(out, " *** memory index out of range")) << out;
  }
}

// A TALO-written model reads the service it is run for as the scalar "mode"; the mode
// is put back when the run ends.
TEST_F(TaloExec, ModelReadsItsServiceAsMode) {
  Run("grid 1 1;model elastic");
  Define("umode", "constitutive_model|f_prop kstiff|zs12 = mode");
  int32_t block = 0;
  GETMEM(A, IA, 2, block);
  const int32_t zs = GPREC(1, 1);
  // The negated header index in the zone's model word marks a model written in TALO. The zone also
  // needs a property block of its own, as the model declares a property.
  IA[zs + gw::MODEL] = -Header("umode");
  IA[zs + gw::PROPS] = block;
  for (ModelService service : {ModelService::kInitialise, ModelService::kStressUpdate,
                               ModelService::kModuli, ModelService::kHysteresis}) {
    ZoneModelState st;
    ZMODCALL(A, IA, zs, service, st);
    ASSERT_FALSE(ERRFLG());
    EXPECT_EQ(st.zs12, static_cast<int32_t>(service));
    // For the initialise service this holds even without a restore; the other three services show
    // that the mode really is put back.
    EXPECT_EQ(udmmode, ModelService::kInitialise);
  }
}

// Zone-model state words, and local properties of a TALO-written model inside and
// outside its function.
TEST_F(TaloExec, ZoneStateAndLocalProperties) {
  Run("grid 2 1;model elastic");
  zms = ZoneModelRecord{};
  zms.zporos = 0.25;
  Define("zst", "zs12 = 4|zdpp = zporos * 2|zv = zporos");
  Run("zst");
  EXPECT_EQ(zms.zs12, 4);
  EXPECT_EQ(zms.zdpp, 0.5);
  EXPECT_EQ(Realv("zv"), 0.25);

  // Properties are numbered in the order of f_prop: kstiff has slot 1 and kyield slot 2. Slot k
  // sits at block + k - 1, so kyield is found at block + 1.
  Define("umod", "constitutive_model|f_prop kstiff kyield|zs11 = kyield");
  const int32_t hdr = Header("umod");
  // The lookup takes the negated header index, just as the zone's model word holds it, and gives 0
  // when no model matches.
  const int32_t model = TMODFIND(IA, -hdr);
  ASSERT_NE(model, 0);
  EXPECT_EQ(TMODFIND(IA, -hdr - 1), 0);
  int32_t block = 0;
  GETMEM(A, IA, 2, block);
  const int32_t z1 = GPREC(1, 1), z2 = GPREC(2, 1);
  IA[z1 + gw::MODEL] = -hdr;
  IA[z1 + gw::PROPS] = block;
  const int32_t block2 = IA[z2 + gw::PROPS];
  // Keeps the words of the elastic zone's block, to show that assigning kyield there writes
  // nothing into them.
  const std::vector<Real> other(A + block2, A + block2 + 4);
  Define("outside", "kyield(1,1) = 5|kyield(2,1) = 6|r1 = kyield(1,1)|r2 = kyield(2,1)");
  Run("outside");
  ASSERT_EQ(errs.ierlst, 0);
  EXPECT_EQ(A[block + 1], 5);
  EXPECT_EQ(Realv("r1"), 5);
  EXPECT_EQ(Realv("r2"), 0.0);  // zone (2,1) carries another model and keeps its block
  EXPECT_TRUE(std::equal(other.begin(), other.end(), A + block2));
  // Inside the model's function the property is read from the running zone's block.
  tls.run.icpblk = block;
  Run("umod");
  EXPECT_EQ(zms.zs11, 5);
  // With no zone block set, the property reads as 0 instead of the 5 still stored in the block.
  tls.run.icpblk = 0;
  Run("umod");
  EXPECT_EQ(zms.zs11, 0);
  // The lookups of command-line tokens.
  testutil::Tok(s, "x KYIELD kstiff other");
  // Both start at -1 so that the zeros expected for the unknown word "other" must have been
  // written by the call. The upper-case KYIELD is found all the same.
  int32_t slot = -1, rec = -1;
  TMPROPFD(A, IA, 2, model, slot, rec);
  EXPECT_EQ(slot, 2);
  EXPECT_EQ(TMPROPV(A, IA, rec, z1), 5);
  EXPECT_EQ(TMPROPV(A, IA, rec, z2), 0.0);
  TMPROPFD(A, IA, 4, model, slot, rec);
  EXPECT_EQ(slot, 0);
  EXPECT_EQ(rec, 0);
  std::string field;
  // The result is 0 when the token names a property and 1 when it does not; the name comes back
  // filled with blanks to 12 characters.
  EXPECT_EQ(TPROPTOK(A, IA, 3, rec, field), 0);
  EXPECT_EQ(field, "kstiff      ");
  EXPECT_EQ(IA[rec + tlprop::SLOT], 1);
  EXPECT_EQ(TPROPTOK(A, IA, 4, rec, field), 1);
  EXPECT_EQ(TSYMNAME(IA, Sym("umod")), "umod          ");
  // A zone outside the grid: error 14 and the abort.
  Define("far", "r3 = kyield(3,1)");
  const std::string out = Run("far");
  EXPECT_TRUE(Has(out, " *** grid (i,j) out of range")) << out;
  EXPECT_EQ(errs.ierlst, 106);
}

// Functions at one TALOCALL point run newest registration first, once per step.
TEST_F(TaloExec, TalocallOrderAndRegistration) {
  Run("grid 1 1;model elastic;prop bulk 1e8 shear 3e7 dens 2000");
  Define("fone", "order = order * 10 + 1");
  Define("ftwo", "order = order * 10 + 2");
  // Registering fone again neither adds a second call nor moves it to the front. ftwo runs first,
  // giving 0 * 10 + 2 = 2, then fone gives 2 * 10 + 1 = 21.
  Run("set talocall 6 fone;set talocall 6 ftwo;set talocall 6 fone");
  ASSERT_EQ(errs.ierlst, 0);
  Run("step 1");
  EXPECT_EQ(Int("order"), 21);
  // Removing a function that is no longer registered is no error. One more step with ftwo alone
  // gives 21 * 10 + 2 = 212.
  Run("set talocall 6 remove fone;set talocall 6 remove fone;step 1");
  EXPECT_EQ(errs.ierlst, 0);
  EXPECT_EQ(Int("order"), 212);
  // Point 0: the WHILE_STEPPING kind comes and goes with the registration.
  Run("set talocall 0 ftwo");
  EXPECT_EQ(IA[Header("ftwo") + tfun::KIND], tfun::WHILESTEP);
  Run("set talocall 0 remove ftwo");
  EXPECT_EQ(IA[Header("ftwo") + tfun::KIND], tfun::ORDINARY);
  // A failing function stops the stepping.
  Define("fbad", "vres = 1 / 0");
  Run("set talocall 6 fbad");
  const int32_t before = sc.ncycle;
  Run("step 5");
  EXPECT_EQ(errs.ierlst, 106);
  // The step in which the function failed is counted; the other four of the five are not made.
  EXPECT_EQ(sc.ncycle, before + 1);
  Run("set talocall 6 remove fbad");
  // A constitutive-model function keeps its kind, so it still cannot be re-defined.
  Define("umod", "constitutive_model|f_prop kstiff|zs11 = kstiff");
  Run("set talocall 0 umod;set talocall 0 remove umod");
  EXPECT_EQ(IA[Header("umod") + tfun::KIND], tfun::CONSTMODEL);
  // Goes through Run because Define would insist on success; the refusal is TALO error 9.
  Run("define umod");
  EXPECT_EQ(tls.run.itaerr, 9);
  struct Case {
    const char* line;
    int code;
    const char* message;
  } cases[] = {
      {"set talocall 21 fone", 106, " *** TALOCALL number out of bounds"},
      {"set talocall -1 fone", 106, " *** TALOCALL number out of bounds"},
      {"set talocall 3 nosuch", 106, " *** cannot process ... not a DEFined function"},
      {"set talocall 3 order", 106, " *** cannot process ... not a DEFined function"},
      {"set talocall", 8, ""},
      {"set talocall 3", 0, ""},
      {"set talocall 3 remove", 0, ""},
      {"set talocall x fone", 2, ""},
  };
  for (const Case& c : cases) {
    const std::string out = Run(c.line);
    EXPECT_EQ(errs.ierlst, c.code) << c.line;
    EXPECT_TRUE(Has(out, c.message)) << out;
  }
}

TEST_F(TaloExec, CommandSections) {
  // The section's lines may use TALO variables, so grid ncol 2 makes 3 by 2 zones. After the
  // section the function goes on where it stopped, which gives built = 30.
  Define("build", "ncol = 3|command|grid ncol 2|model elastic|end_command|built = ncol * 10");
  Run("build");
  EXPECT_EQ(errs.ierlst, 0);
  EXPECT_EQ(grd.izones, 3);
  EXPECT_EQ(grd.jzones, 2);
  EXPECT_EQ(IA[GPREC(3, 2) + gw::MODEL], 2);
  EXPECT_EQ(Int("built"), 30);
  // The run goes on inside every function of the suspended chain, through two sections.
  Define("secg", "command|print built|end_command|ina = 1|command|print ina|end_command|inb = 2");
  // secf stays suspended while both sections of secg are carried out; outa = 1 + 2 = 3 shows that
  // it resumed only after secg had finished.
  Define("secf", "secg|outa = ina + inb");
  const std::string out = Run("secf");
  EXPECT_TRUE(Has(out, " built =  30\n")) << out;
  EXPECT_TRUE(Has(out, " ina =   1\n")) << out;
  EXPECT_EQ(Int("outa"), 3);
  ExpectIdle("secf");
  // A function of the suspended chain printed from the section's lines runs on its own:
  // its return ends that run, and the chain resumes where it stopped, once.
  Define("susg", "if skip = 1 then|susg = 5|exit|end_if|command|set skip 1|print susg|"
                 "print fafter|end_command|gafter = gafter + 1");
  // On the first pass skip is 0, so susg enters its section. There skip becomes 1 and print susg
  // starts a separate run that sets 5 and exits. Only then does the suspended susg add to gafter
  // and return to susf, which adds to fafter. Each counter ends at 1; 2 would mean that the chain
  // was resumed twice.
  Define("susf", "susg|fafter = fafter + 1");
  const std::string chain = Run("susf");
  EXPECT_EQ(errs.ierlst, 0);
  EXPECT_TRUE(Has(chain, " susg =   5\n")) << chain;
  EXPECT_TRUE(Has(chain, " fafter =   0\n")) << chain;  // susf had not gone on yet
  EXPECT_EQ(Int("gafter"), 1);
  EXPECT_EQ(Int("fafter"), 1);
  ExpectIdle("susf");
  // Where commands cannot run.
  Define("nested", "command|build|end_command");
  Define("dodef", "command|define other|end_command|after = 1");
  // A section is refused when the function is being evaluated as part of a print or set command,
  // and when another section is already open. define is refused inside a section.
  struct Case {
    const char* line;
    int code;
    const char* message;
  } cases[] = {
      {"print build", 106, " *** TALO function cannot execute MURA commands in this context"},
      {"set built build", 106, " *** TALO function cannot execute MURA commands in this context"},
      {"nested", 119, " *** Recursive use of COMMANDS within TALO"},
      {"dodef", 109, " *** This command cannot be used from TALO function"},
  };
  for (const Case& c : cases) {
    const std::string text = Run(c.line);
    EXPECT_EQ(errs.ierlst, c.code) << c.line;
    EXPECT_TRUE(Has(text, c.message)) << text;
    ExpectIdle(c.line);
    EXPECT_EQ(prg.itacmd, 0);
  }
  // The refused define also ended dodef, so the statement after its section never ran.
  EXPECT_EQ(Int("after"), 0);
  // A failing command abandons the section and marks its functions idle, so they can run
  // again (and be re-defined).
  Define("badg", "command|grid 0 0|end_command|after = 1");
  Define("badf", "badg");
  // The second pass matters: had the first left badf or badg marked as active, it would be refused
  // as recursive with code 106 instead of failing in grid 0 0.
  for (int i = 0; i < 2; ++i) {
    Run("badf");
    EXPECT_NE(errs.ierlst, 106);
    EXPECT_NE(errs.ierlst, 0);
    ExpectIdle("badf");
  }
  EXPECT_EQ(Int("after"), 0);
  Define("badg", "after = 2");
  // badf was not defined again, yet it reaches the new body of badg, so the call finds the
  // function as it stands when run.
  Run("badf");
  EXPECT_EQ(Int("after"), 2);
}

TEST_F(TaloExec, PrintOfOneSymbol) {
  Define("decl", "ival = 0|rval = 0.0|sval = 'x'|array arr(2, 1, 3)");
  // The integer field widens with the value: -99 and 99 take 4 columns, 150 and 9999 take 6, 10000
  // and -999999 take 8, and 1000000 takes more.
  struct Case {
    const char* set;
    const char* line;
  } cases[] = {
      {"ival 150", " ival =   150"},      {"ival -99", " ival = -99"},
      {"ival 99", " ival =  99"},         {"ival 9999", " ival =  9999"},
      {"ival 10000", " ival =   10000"},  {"ival -999999", " ival = -999999"},
      {"ival 1000000", " ival =           1000000"},
      {"rval 2.5", " rval =   2.500E+00"}, {"rval -1e-12", " rval =  -1.000E-12"},
      {"sval 'word'", " sval = 'word'"},
  };
  for (const Case& c : cases) {
    Run(std::string("set ") + c.set);
    ASSERT_EQ(errs.ierlst, 0) << c.set;
    // Cuts the name out of the set command, so a name in this table must have exactly four
    // letters.
    const std::string name = std::string(c.set).substr(0, 4);
    EXPECT_TRUE(Has(Run("print " + name), std::string(c.line) + "\n")) << c.set;
  }
  EXPECT_TRUE(Has(Run("print arr"), " arr\n   - array of dimensions:        2       1       3\n"));
  // A word without '*' is no pattern: it is printed as a symbol after the listing.
  const std::string out = Run("print talo ival");
  EXPECT_TRUE(Has(out, "    rval\n")) << out;
  EXPECT_TRUE(Has(out, " ival = " )) << out;
  const std::string narrowed = Run("print talo I*");
  // The upper-case pattern I* still selects ival, and it leaves rval out of the listing.
  EXPECT_TRUE(Has(narrowed, "    ival\n")) << narrowed;
  EXPECT_FALSE(Has(narrowed, "rval")) << narrowed;
}

}  // namespace
