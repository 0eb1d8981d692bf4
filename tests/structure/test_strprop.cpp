// STRUCTURE PROPERTY and CHPROP, supports and their force law, PRINT STRUCT listings.
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "frame/pager.h"
#include "frame/program.h"
#include "grid/grid_fixture.h"
#include "structure/structure.h"
#include "talo/symtab.h"
#include "testutil.h"

namespace {

using testutil::Count;

// Float tolerance for mura_sp.
constexpr double kRel = sizeof(Real) == 4 ? 1e-5 : 1e-12;

// Fixture for property sets, supports and listings. The helpers read records straight from the
// main array by offset, and offset 0 ends a list or means that no record was found.
class StructProps : public GridTest {
 protected:
  double R(int32_t rec, int w) { return A()[rec + w]; }
  int32_t I(int32_t rec, int w) { return IA()[rec + w]; }
  int32_t Set(int p) { return SELPFIND(A(), IA(), p); }
  // Returns 0 for an unknown number, and also while mp.istpnt is 0 because no structural record
  // exists yet. Reading a word from that result would read the start of the array, so ask only for
  // elements that were made.
  int32_t Elem(int n) {
    for (int32_t e = mp.istpnt ? I(mp.istpnt, stb::ELEMS) : 0; e != 0; e = I(e, se::LINK))
      if (I(e, se::NUMBER) == n) return e;
    return 0;
  }
  // Lists main supports only; sub-supports hang on their main record and are reached through
  // Group. The newest main support comes first, which is why the tests take Supports()[0] straight
  // after a command.
  std::vector<int32_t> Supports() {
    std::vector<int32_t> r;
    for (int32_t s = mp.istpnt ? I(mp.istpnt, stb::SUPPORTS) : 0; s != 0; s = I(s, sup::LINK))
      r.push_back(s);
    return r;
  }
  // The group of a main support, main record first.
  std::vector<int32_t> Group(int32_t m) {
    std::vector<int32_t> r;
    for (int32_t s = m; s != 0; s = I(s, sup::NEXTSUB)) r.push_back(s);
    return r;
  }
  // An 8 by 6 grid with a 4 by 2 opening: x from 2 to 6, y from 2 to 4.
  void Tunnel() {
    // Zone i covers x from i - 1 to i, so i = 3..6 and j = 3..4 cut out the opening. Its roof is
    // then grid point row j = 5 and its floor row j = 3, the rows used by the force tests.
    IJSet holes;
    for (int i = 3; i <= 6; ++i)
      for (int j = 3; j <= 4; ++j) holes.insert({i, j});
    Build(8, 6, holes);
  }
  // The whole row gets one velocity, so a support end lying between two grid points moves at that
  // velocity however it is weighted between them.
  void SetYVel(int j, double v) {
    for (int i = 1; i <= grd.igpts; ++i) A()[GPINDEX(i, j) + 1 + gw::YVEL] = static_cast<Real>(v);
  }
  // Run between force calls so that the row sums hold the forces of the latest call alone.
  void ClearForces() {
    for (int j = 1; j <= grd.jgpts; ++j)
      for (int i = 1; i <= grd.igpts; ++i)
        A()[GPINDEX(i, j) + 1 + gw::XFORCE] = A()[GPINDEX(i, j) + 1 + gw::YFORCE] = 0;
  }
  // Sums the row because an end force is split between neighbouring grid points; the total does
  // not depend on where the support stands.
  double RowYForce(int j) {
    double f = 0;
    for (int i = 1; i <= grd.igpts; ++i) f += RWord(i, j, gw::YFORCE);
    return f;
  }
};

// Most values lose their sign, so e -2e8 is stored as 2e8, and friction angles become tangents, 30
// degrees giving 0.577. A negative KN word means a table number, which keeps table 4 (-4) apart
// from a stiffness of 4. The tension limit -1e30 keeps its sign, while -5 becomes 5.
TEST_F(StructProps, KeywordsAreConvertedAsTheyAreStored) {
  struct Case {
    const char* values;
    int word;
    double expect;
  } cases[] = {
      {"e -2e8", spw::E, 2e8},
      {"sfriction 30", spw::SFRICTION, 0.5773502691896258},
      {"cs_sfriction -30", spw::SFRICTION, 0.5773502691896258},
      {"cs_nfriction 45", spw::NFRICTION, 1.0},
      {"kn table 4", spw::KN, -4},
      {"kn table -4", spw::KN, -4},
      {"kn 4", spw::KN, 4},
      {"cs_nstiffness -7", spw::KN, 7},
      {"cs_ntension -1e30", spw::NTENSION, -1e30},
      {"cs_ntension -5", spw::NTENSION, 5},
      {"spacing -2", spw::SPACING, 2},
      {"yprop 3 yield 9", spw::YIELD, 9},  // synonyms share one word: the last wins
      {"e 1 e 2", spw::E, 2},
      {"sigc0 -3", spw::SIGC0, 3},
      {"strkbond 8", spw::STRKBOND, 8},
  };
  // NEW before each case gives set 1 its defaults again, so no value can be left over from the
  // case before.
  for (const Case& c : cases) {
    s.Run("new");
    EXPECT_EQ(Code(std::string("structure property 1 ") + c.values), 0) << c.values;
    EXPECT_NEAR(R(Set(1), c.word), c.expect, std::fabs(c.expect) * kRel) << c.values;
  }
  // Integer words, szz and the defaults of a new set.
  s.Run("structure property 3");
  // The number alone creates the set with its defaults. The offset is kept to show at the end that
  // later commands change this same record.
  const int32_t p = Set(3);
  ASSERT_NE(p, 0);
  EXPECT_EQ(I(p, spw::NUMBER), 3);
  EXPECT_EQ(R(p, spw::SPACING), 1.0);
  EXPECT_NEAR(R(p, spw::SHAPE), 5.0 / 6.0, kRel);
  EXPECT_NEAR(R(p, spw::SYIELD), 1e30, 1e30 * kRel);
  EXPECT_NEAR(R(p, spw::SYCOMP), 1e30, 1e30 * kRel);
  EXPECT_NEAR(R(p, spw::NTENSION), -1e30, 1e30 * kRel);
  EXPECT_EQ(R(p, spw::E), 0.0);
  s.Run("structure property 3 szz off cs_sctable 7 strsftable 8 cs_cftable 9");
  // The word is inverted: 1 means that szz is off.
  EXPECT_EQ(I(p, spw::SZZOFF), 1);
  EXPECT_EQ(I(p, spw::SCTABLE), 7);
  EXPECT_EQ(I(p, spw::SFTABLE), 8);
  EXPECT_EQ(I(p, spw::CFTABLE), 9);
  s.Run("structure property 3 szz e 5");  // "e" is the next keyword: szz on
  EXPECT_EQ(I(p, spw::SZZOFF), 0);
  EXPECT_EQ(R(p, spw::E), 5.0);
  s.Run("structure property 3 szz off");
  s.Run("structure property 3 szz");
  // The set was switched off just before, so the 0 has to come from the bare keyword and not from
  // an earlier state.
  EXPECT_EQ(I(p, spw::SZZOFF), 0);
  EXPECT_EQ(Set(3), p);  // the set is changed, not made again
}

// Words are stored as they are read, so an error stops the line but does not undo the values in
// front of it.
TEST_F(StructProps, PropertyErrorsKeepWhatCameBefore) {
  struct Case {
    const char* line;
    int code;
  } cases[] = {
      {"structure property", 8},
      {"structure property q", 2},
      {"structure property 1 e", 8},
      {"structure property 1 e q", 3},
      {"structure property 1 girth 2", 4},
      {"structure property 1 kn table", 8},
      {"structure property 1 kn table q", 2},
      {"structure property 1 spacing table 2", 4},  // only kn reads a table
      {"structure property 1 cs_sctable 1.5", 2},
      {"structure property 1 szz maybe", 4},
      {"structure property 1 cs_nfunction nosuch", 4},
      {"structure property 1 cs_nfunction", 8},
  };
  for (const Case& c : cases) EXPECT_EQ(Code(c.line), c.code) << c.line;
  // The refused "spacing table 2" has left the default in place.
  EXPECT_EQ(R(Set(1), spw::SPACING), 1.0);
  EXPECT_EQ(Code("structure property 1 e 7 density 3 girth 1 pratio 2"), 4);
  EXPECT_EQ(R(Set(1), spw::E), 7.0);
  // The unknown word girth stops the line: e and density in front of it are stored, while pratio
  // behind it is not.
  EXPECT_EQ(R(Set(1), spw::DENSITY), 3.0);
  EXPECT_EQ(R(Set(1), spw::PRATIO), 0.0);
  // A TALO symbol names the normal coupling law.
  int32_t sym = 0;
  int error = 0;
  // The name must be in the symbol table before the command uses it; the unknown name nosuch gave
  // code 4 above.
  TSYMFIND(A(), IA(), "nlaw", 1, sym, error);
  ASSERT_NE(sym, 0);
  EXPECT_EQ(Code("structure property 1 cs_nfunction nlaw e 9"), 0);
  EXPECT_EQ(I(Set(1), spw::NFUNCTION), sym);
  EXPECT_EQ(R(Set(1), spw::E), 9.0);
}

// Elements are numbered across kinds, beams 1 to 5 and the cable 6, so valid ranges lie within 1
// to 6 in rising order. Set 2 exists and set 3 does not, hence code 161.
TEST_F(StructProps, ChpropGivesARangeOfElementsTheSet) {
  s.Run("structure beam begin 0 0 end 5 0 segment 5");
  s.Run("structure cable begin 0 1 end 1 1");  // element 6
  s.Run("structure property 2 e 1");
  struct Case {
    const char* line;
    int code;
  } cases[] = {
      {"structure chprop 2 range 5 3", 164}, {"structure chprop 2 range 0 3", 164},
      {"structure chprop 2 range 1 7", 164}, {"structure chprop 3 range 1 1", 161},
      {"structure chprop 2 ring 1 2", 4},    {"structure chprop 2 range 1", 8},
      {"structure chprop q", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(Code(c.line), c.code) << c.line;
  for (int e = 1; e <= 6; ++e) EXPECT_EQ(I(Elem(e), se::PROPNO), 1) << e;
  EXPECT_EQ(Code("structure chprop 2"), 0);
  EXPECT_EQ(Count(s.Run("structure chprop 2"), "***"), 0);
  s.Run("structure chprop 2 range 4 6");
  for (int e = 1; e <= 6; ++e) {
    EXPECT_EQ(I(Elem(e), se::PROPNO), e >= 4 ? 2 : 1) << e;
    // CHPROP stores the offset of the set along with its number; elements outside the range still
    // hold 0 there.
    EXPECT_EQ(I(Elem(e), se::PROPREC), e >= 4 ? Set(2) : 0) << e;
  }
}

TEST_F(StructProps, SupportSpansTheOpeningRoofToFloor) {
  Tunnel();
  ASSERT_EQ(Code("structure support 4.5 3"), 0);
  ASSERT_EQ(Supports().size(), 1u);
  const int32_t m = Supports()[0];
  double x1, y1, x2, y2;
  SUPPENDS(A(), IA(), m, x1, y1, x2, y2);
  EXPECT_NEAR(x1, 4.5, 1e-6);
  EXPECT_NEAR(y1, 4.0, 1e-6);  // end 1: the roof, on the positive side
  EXPECT_NEAR(x2, 4.5, 1e-6);
  EXPECT_NEAR(y2, 2.0, 1e-6);
  EXPECT_EQ(I(m, sup::COUNT), 1);
  EXPECT_EQ(I(m, sup::PROPNO), 1);
  // x = 4.5 lies halfway between the grid points at 4 and 5.
  EXPECT_NEAR(R(m, sup::WPOS), 0.5, 1e-6);
  // Across at 0 degrees: wall to wall, property 4.
  s.Run("structure support 3 3.5 angle 0 prop 4");
  const int32_t h = Supports()[0];
  SUPPENDS(A(), IA(), h, x1, y1, x2, y2);
  EXPECT_NEAR(x1, 6.0, 1e-6);
  EXPECT_NEAR(x2, 2.0, 1e-6);
  EXPECT_NEAR(y1, 3.5, 1e-6);
  EXPECT_EQ(I(h, sup::PROPNO), 4);
  // Rows of supports: the group counts what was made.
  struct Case {
    const char* opts;
    int count;
  } cases[] = {{"width 2 segment 4", 5}, {"width 2 segment 5", 5}, {"width 2 segment 1", 1},
               {"segment 4", 1},         {"width 40 segment 2", 1}, {"--- 7 width 1 seg 2", 3}};
  // The count includes the main support, so four sub-supports give 5. SEGMENT 5 gives the same
  // five as SEGMENT 4, and SEGMENT without WIDTH makes one. WIDTH 40 puts the sub-supports at 4 -
  // 20 and 4 + 20, outside the 8 wide grid, so only the main support remains.
  for (const Case& c : cases) {
    s.Run("structure support 4 3 " + std::string(c.opts));
    ASSERT_EQ(errs.ierlst, 0) << c.opts;
    const int32_t g = Supports()[0];
    EXPECT_EQ(I(g, sup::COUNT), c.count) << c.opts;
    EXPECT_EQ(Group(g).size(), size_t(c.count)) << c.opts;
  }
  // WIDTH 2 SEGMENT 4: sub-supports at -1, -0.5, +0.5 and +1 along t = (-1, 0).
  s.Run("structure support 4 3 width 2 segment 4");
  std::vector<double> xs;
  for (int32_t g : Group(Supports()[0])) {
    SUPPENDS(A(), IA(), g, x1, y1, x2, y2);
    xs.push_back(x1);
  }
  EXPECT_EQ(xs.size(), 5u);
  // The main support comes first, then the sub-supports in reverse order of offset: +1 along t
  // gives 4 - 1 = 3, and -1 gives 4 + 1 = 5 at the end.
  const std::vector<double> want = {4.0, 3.0, 3.5, 4.5, 5.0};
  for (size_t k = 0; k < want.size() && k < xs.size(); ++k) EXPECT_NEAR(xs[k], want[k], 1e-6);
  // Sub-supports are counted too: two single supports, 5 + 5 + 1 + 1 + 1 + 3 = 16 from the cases
  // and 5 from the last group make 23.
  EXPECT_NE(s.Run("print structure").find("  Support Elements Present :  23\n"), std::string::npos);
  s.Run("new");
  Tunnel();
  s.Run("structure support 4 3 width 2 segment 4");
  EXPECT_NE(s.Run("print structure").find("  Support Elements Present :   5\n"), std::string::npos);
}

TEST_F(StructProps, SupportErrorsAndRemoval) {
  Tunnel();
  s.Run("structure node 1 0 0");  // the root record and a node
  struct Case {
    const char* line;
    int code;
  } cases[] = {
      {"structure support 4", 8},          {"structure support 4 q", 3},
      {"structure support 4 3 angle", 8},  {"structure support 4 3 tilt 4", 4},
      {"structure support 4 3 seg 2.5", 2}, {"structure support 40 40", 158},
      {"structure support 4 3 remove", 157},
  };
  for (const Case& c : cases) EXPECT_EQ(Code(c.line), c.code) << c.line;
  EXPECT_TRUE(Supports().empty());
  EXPECT_NE(s.Run("structure support 40 40").find(" *** Structural support not created\n"
                                                "     Cannot find boundary\n"),
            std::string::npos);
  // Two groups; REMOVE takes the whole group nearest the point.
  s.Run("structure support 3 3 width 1 segment 2");
  s.Run("structure support 5 3");
  ASSERT_EQ(Supports().size(), 2u);
  // The support at x = 5 was made last, so it heads the list.
  const int32_t near5 = Supports()[0];
  s.Run("structure support 4.9 2 delete");
  EXPECT_EQ(Supports().size(), 1u);
  EXPECT_NE(Supports()[0], near5);
  // The point is far from the opening, yet the remaining group goes: the nearest one is taken at
  // this distance too.
  s.Run("structure support 0 0 remove");
  EXPECT_TRUE(Supports().empty());
  EXPECT_EQ(Code("structure support 0 0 remove"), 157);
  // The records were given back: a new group of three takes their space.
  const int32_t top = mp.mfree;
  s.Run("structure support 3 3 width 1 segment 2");
  EXPECT_EQ(I(Supports()[0], sup::COUNT), 3);
  EXPECT_EQ(mp.mfree, top);
}

// Support law, closed form: k x closure until the yield force, then the yield force;
// opening lowers the force to 0 and never below.
TEST_F(StructProps, SupportForceLaw) {
  Tunnel();
  s.Run("structure support 4.5 3 property 2");
  s.Run("structure property 2 kn 1e6 yield 100");
  const int32_t m = Supports()[0];
  // Turns property numbers into record offsets, so it must run before SUPPFORC. The support could
  // therefore name set 2 before that set was defined.
  SUPPROP(A(), IA());
  ASSERT_EQ(errs.ierflg, 0);
  EXPECT_EQ(I(m, sup::PROPREC), Set(2));
  const double d = 1e-5, k = 1e6;
  // One call is one step: the roof velocity is added to the closure as a displacement, and a
  // negative value closes the support. The ASSERT inside leaves only the lambda, not the test.
  const auto step = [&](double roofVel) {
    SetYVel(5, roofVel);  // the roof, y = 4
    SetYVel(3, 0);        // the floor, y = 2
    ClearForces();
    SUPPFORC(A(), IA());
    ASSERT_EQ(errs.ierflg, 0);
  };
  // Each step adds 1e6 x 1e-5 = 10, so nine steps reach 90, still below the yield force of 100.
  for (int n = 1; n <= 9; ++n) {
    step(-d);
    EXPECT_NEAR(R(m, sup::NFORCE), k * d * n, 1e-3) << n;
    EXPECT_NEAR(R(m, sup::NDISP), d * n, 1e-9) << n;
  }
  // The roof is pushed up and the floor down by the force.
  EXPECT_NEAR(RowYForce(5), 90, 1e-3);
  EXPECT_NEAR(RowYForce(3), -90, 1e-3);
  // The end at x = 4.5 shares its 90 equally between the grid points at x = 4 and x = 5.
  EXPECT_NEAR(RWord(5, 5, gw::YFORCE), 45, 1e-3);
  // Twelve steps would give 120 without yield; the force stays at 100.
  for (int n = 0; n < 3; ++n) step(-d);
  EXPECT_NEAR(R(m, sup::NFORCE), 100, 1e-3);
  // Unloading starts from the capped 100, not from 120, so the force reaches 0 after ten steps
  // although the support is still closed by 2d.
  for (int n = 1; n <= 10; ++n) {
    step(d);
    EXPECT_NEAR(R(m, sup::NFORCE), 100 - k * d * n, 1e-3) << n;
  }
  step(d);
  EXPECT_EQ(R(m, sup::NFORCE), 0.0);
  EXPECT_EQ(RowYForce(5), 0.0);
  // A support that closes back to no closure after opening carries k x its closing.
  s.Run("structure support 4.5 3 delete");
  s.Run("structure support 4.5 3 property 2");
  const int32_t m2 = Supports()[0];
  SUPPROP(A(), IA());
  step(d);
  EXPECT_EQ(R(m2, sup::NFORCE), 0.0);
  // Total closure is back to 0 here but the force is k x d = 10, because opening at zero force
  // left nothing to recover. A law dividing force by closure would not stay finite.
  step(-d);
  EXPECT_NEAR(R(m2, sup::NDISP), 0.0, 1e-12);
  EXPECT_TRUE(std::isfinite(R(m2, sup::NFORCE)));
  EXPECT_NEAR(R(m2, sup::NFORCE), k * d, 1e-3);
  // An undefined property number stops the set-up.
  s.Run("structure support 4.5 3 property 9");
  SUPPROP(A(), IA());
  EXPECT_EQ(errs.iercod, 37);
  // SUPPROP was called directly, outside a command, so the flag it raised is cleared by hand.
  errs.ierflg = 0;
}

TEST_F(StructProps, SupportForceFromATableIsSharedByTheGroup) {
  Tunnel();
  s.Run("table 3 -1 -3000 0 0 1 3000");
  s.Run("structure property 1 kn table 3 spacing 2");
  s.Run("structure support 4 3 width 1 segment 2");
  const int32_t m = Supports()[0];
  ASSERT_EQ(I(m, sup::COUNT), 3);
  SUPPROP(A(), IA());
  SetYVel(5, -1e-3);
  SUPPFORC(A(), IA());
  // The table gives the force of the whole group. The spacing of 2 does not enter this result.
  for (int32_t g : Group(m)) EXPECT_NEAR(R(g, sup::NFORCE), 1.0, 1e-4);  // 3000 x 1e-3 / 3
  // Opening by 2e-3 after closing by 1e-3 leaves a closure of -1e-3, where the table gives -3;
  // supports carry no tension, so the force is 0.
  SetYVel(5, 2e-3);
  SUPPFORC(A(), IA());
  for (int32_t g : Group(m)) EXPECT_EQ(R(g, sup::NFORCE), 0.0);  // the table is negative there
}

TEST_F(StructProps, SupportTraceGoesToTheLog) {
  Tunnel();
  testutil::TempDir dir;
  const std::string log = dir.Path() + "/strsup.log";
  s.Run("structure support 4.5 3");
  s.Run("structure property 1 kn 1e6");
  SUPPROP(A(), IA());
  ASSERT_TRUE(LogOpen(log, false));
  prg.ilogon = 1;
  SetYVel(5, -1e-5);
  sc.ncycle = 20;
  SUPPFORC(A(), IA());
  // Cycle 20 writes a trace line and cycle 21 does not. The closure of 1e-5 in the expected text,
  // with fn = 1e6 x 1e-5 = 10, belongs to the first call.
  sc.ncycle = 21;
  SUPPFORC(A(), IA());
  prg.ilogon = 0;
  // Closed before reading, so that buffered text has reached the file.
  LogClose();
  std::ifstream in(log);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  EXPECT_EQ(Count(text, " sup"), 1);
  EXPECT_NE(text.find(" t=  0.000E+00 un  1.000E-05 fn  1.000E+01 us"),
            std::string::npos)
      << text;
}

TEST_F(StructProps, FactorOfSafetyReducesTheCableFrictionTangent) {
  s.Run("structure cable begin 0 0 end 1 0 prop 1");
  s.Run("structure beam begin 0 1 end 1 1 prop 2");
  s.Run("structure cable begin 0 2 end 1 2 prop 3");
  s.Run("structure property 1 sfriction 30 sbond 1000");
  s.Run("structure property 2 sfriction 30 sbond 1000");
  s.Run("structure property 3 sfriction 8");
  int32_t fifteen = 0;
  // The factor multiplies the stored tangent, not the angle: 0.5 tan 30 = 0.289, about 16.1
  // degrees and not 15. The bond strength is scaled by the same factor.
  SELFOSRED(A(), IA(), 0.5, fifteen);
  EXPECT_NEAR(R(Set(1), spw::SFRICTION), 0.5 * std::tan(std::numbers::pi / 6), 1e-6);
  EXPECT_NEAR(R(Set(1), spw::SBOND), 500, 1e-3);
  EXPECT_NEAR(R(Set(2), spw::SFRICTION), std::tan(std::numbers::pi / 6), 1e-6);  // a beam's: untouched
  EXPECT_NEAR(R(Set(2), spw::SBOND), 1000, 1e-3);
  // Set 3: no cohesion and atan(0.5 tan 8) = 4.0 degrees.
  EXPECT_EQ(fifteen, 1);
  // Cleared first, so that the second call has to leave it at 0 by itself.
  fifteen = 0;
  s.Run("structure property 3 sfriction 12");
  SELFOSRED(A(), IA(), 0.5, fifteen);  // atan(0.5 tan 12) = 6.07 degrees
  EXPECT_EQ(fifteen, 0);
}

TEST_F(StructProps, PrintSummaryAndPropertyTables) {
  Tunnel();
  // With no structural record the summary is left out. The match is case sensitive, so the echoed
  // command does not count.
  EXPECT_EQ(Count(s.Run("print structure"), "Struct"), 0);
  EXPECT_EQ(Code("print structure property beam"), 0);  // no set: nothing, the word is taken
  EXPECT_EQ(Code("print structure node slave"), 0);
  s.Run("structure beam begin 0 7 end 2 7 segment 2");
  s.Run("structure liner begin 0 8 end 1 8 property 2");
  s.Run("structure support 4 3 width 1 segment 2");
  const std::string out = s.Run("print structure");
  // Five nodes are three of the beam and two of the liner; the supports add none.
  EXPECT_NE(out.find("Structural Information Summary:\n"
                     "  Nodes Present            :   5\n"
                     "  Beam Elements Present    :   2\n"
                     "  Liner Elements Present   :   1\n"
                     "  Cable Elements Present   :   0\n"
                     "  Rockbolt Elements Present:   0\n"
                     "  Strip Elements Present   :   0\n"
                     "  Pile Elements Present    :   0\n"
                     "  Support Elements Present :   3\n"
                     "  Available Keywords for PRINT STRUCT are :\n"
                     "    NODE, BEAM, LINER, CABLE, ROCKBOLT, PILE,\n"
                     "    STRIP, SUPPORT and PROPERTY\n"),
            std::string::npos)
      << out;
  s.Run("structure property 1 e 2e8 radius 0.1");
  const std::string beam = s.Run("print structure property beam");
  // Radius 0.1 gives the area pi r^2 = 3.142E-02 and the second moment pi r^4 / 4 = 7.854E-05.
  EXPECT_NE(beam.find("Numb   Area        E         I      Density   Moment     ThExp   Spacing\n"
                      "---- --------- --------- --------- --------- --------- --------- ---------\n"
                      "   1 3.142E-02 2.000E+08 7.854E-05 0.000E+00 0.000E+00 0.000E+00 1.000E+00\n"
                      "Prop    Tensile    Tens. Resid. Compressive\n"),
            std::string::npos)
      << beam;
  // The set has one row in each of the two tables.
  EXPECT_EQ(Count(beam, "   1 "), 2);
  // The newest element of a family decides: a liner with set 1 takes it from the beams.
  EXPECT_EQ(Count(s.Run("print structure property liner"), "   1 "), 0);
  s.Run("structure liner begin 0 9 end 1 9 property 1");
  EXPECT_EQ(Count(s.Run("print structure property liner"), "   1 "), 2);
  EXPECT_EQ(Count(s.Run("print structure property beam"), "   1 "), 0);
  s.Run("structure liner delete");
  EXPECT_NE(s.Run("print structure property support")
                .find("   1  0.00000E+00  0.00000E+00  1.00000E+00\n"),
            std::string::npos);
  EXPECT_EQ(Count(s.Run("print structure property cable"), "   1 "), 0);
  EXPECT_NE(s.Run("print structure property")
                .find("mura:print structure property\n"
                      " Possible Keywords are: BEAM, CABLE, PILE, SUPPORT,\n"
                      " ROCKBOLT , STRIP and LINER\n\n"),
            std::string::npos);
  // A height and a width give h w and h^3 w / 12.
  s.Run("structure property 1 radius 0 height 0.5 width 0.2");
  // Radius is put back to 0 because the set still held 0.1. Then 0.5 x 0.2 = 0.1 and 0.125 x 0.2 /
  // 12 = 2.083E-03.
  const std::string hw = s.Run("print structure property beam");
  EXPECT_NE(hw.find("   1 1.000E-01 2.000E+08 2.083E-03"), std::string::npos) << hw;
  // The element table of the kind follows "beam" and its "unit".
  EXPECT_EQ(Code("print structure beam unit"), 0);
}

}  // namespace
