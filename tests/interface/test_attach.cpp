// ATTACH: groups and tied points made by the command, their set-up before stepping and
// their law of motion, checked against hand-worked values and a gravity patch test.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "boundary/apstate.h"
#include "frame/alloc.h"
#include "frame/errors.h"
#include "grid/grid_fixture.h"
#include "grid/recaddr.h"
#include "interface/attach.h"
#include "interface/interface.h"
#include "records/gridrec.h"
#include "solver/mechsolve.h"
#include "records/gpb.h"
#include "testutil.h"

namespace {

constexpr double kRho = 2000, kG = 10, kShear = 1e8, kBulk = 2e8;

class Attach : public GridTest {
 protected:
  std::string Run(const std::string& lines) {
    std::string out;
    for (const std::string& l : testutil::SplitLines(lines)) out += s.Run(l);
    return out;
  }
  static std::string N(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
  }
  // A lower block of nA zones across and `rows` zones high, and an upper block of nB
  // zones across on top of it (both `width` wide, one unit per row), `gap` above it; null
  // zones between them in the grid. The seam is row rows+1 of the lower block and row
  // rows+2 of the upper one.
  void TwoBlocks(int nA, int nB, int rows, double width, double gap = 0) {
    const int nx = nA + 1 + nB, ny = 2 * rows + 1;
    nA_ = nA;
    nB_ = nB;
    rows_ = rows;
    const double h = rows, y0 = h + gap;
    Run("grid " + std::to_string(nx) + " " + std::to_string(ny) + ";model elastic i 1 " +
        std::to_string(nA) + " j 1 " + std::to_string(rows) + ";model elastic i " +
        std::to_string(nA + 2) + " " + std::to_string(nx) + " j " + std::to_string(rows + 2) +
        " " + std::to_string(ny));
    Run("gen 0 0 0 " + N(h) + " " + N(width) + " " + N(h) + " " + N(width) + " 0 i 1 " +
        std::to_string(nA + 1) + " j 1 " + std::to_string(rows + 1));
    Run("gen 0 " + N(y0) + " 0 " + N(y0 + h) + " " + N(width) + " " + N(y0 + h) + " " +
        N(width) + " " + N(y0) + " i " + std::to_string(nA + 2) + " " + std::to_string(nx + 1) +
        " j " + std::to_string(rows + 2) + " " + std::to_string(ny + 1));
    Run("prop shear " + N(kShear) + " bulk " + N(kBulk) + " dens " + N(kRho));
  }
  std::string SeamLine() const {
    const int r = rows_ + 1;
    return "attach aside from 1 " + std::to_string(r) + " to " + std::to_string(nA_ + 1) + " " +
           std::to_string(r) + " bside from " + std::to_string(nA_ + 2) + " " +
           std::to_string(r + 1) + " to " + std::to_string(nA_ + nB_ + 2) + " " +
           std::to_string(r + 1);
  }

  IJ At(int32_t gp) const {
    int32_t i = 0, j = 0;
    GPIJ(gp, i, j);
    return {i, j};
  }
  // Groups as sets of their members, and tied records as slave -> (master 1, master 2).
  std::set<IJSet> Groups() {
    std::set<IJSet> r;
    for (int32_t g = mp.iatpnt; g != 0; g = IA()[g + atw::LINK]) {
      if (IA()[g + atw::MEMBERS] == 0) continue;
      IJSet m;
      for (int32_t k = IA()[g + atw::MEMBERS]; k != 0; k = IA()[k + amw::LINK])
        m.insert(At(IA()[k + amw::GP]));
      r.insert(m);
    }
    return r;
  }
  std::map<IJ, std::pair<IJ, IJ>> Tied() {
    std::map<IJ, std::pair<IJ, IJ>> r;
    for (int32_t t = mp.iatpnt; t != 0; t = IA()[t + atw::LINK])
      if (IA()[t + atw::SLAVE] != 0)
        r[At(IA()[t + atw::SLAVE])] = {At(IA()[t + atw::M1]), At(IA()[t + atw::M2])};
    return r;
  }
  int32_t TiedRecord(IJ slave) {
    for (int32_t t = mp.iatpnt; t != 0; t = IA()[t + atw::LINK])
      if (IA()[t + atw::SLAVE] != 0 && At(IA()[t + atw::SLAVE]) == slave) return t;
    return 0;
  }
  // Allocator state: bump pointer and the number of free blocks of every size.
  std::map<int32_t, int> FreeStore() {
    std::map<int32_t, int> r;
    r[0] = mp.mfree;
    for (int32_t n = mp.junk; n != 0; n = IA()[n + fsz::NEXT]) {
      int c = 0;
      for (int32_t b = IA()[n + fsz::FIRST]; b != 0; b = IA()[b]) ++c;
      r[IA()[n + fsz::BLOCK]] = c;
    }
    return r;
  }

  int nA_ = 0, nB_ = 0, rows_ = 0;
};

// Equal segment counts pair the points "to" with "to"; a shared point merges the groups.
TEST_F(Attach, EqualCountsPairAndSharedPointsMerge) {
  TwoBlocks(4, 4, 1, 4);
  ASSERT_EQ(Code(SeamLine()), 0);
  const std::set<IJSet> expect = {{{1, 2}, {6, 3}}, {{2, 2}, {7, 3}}, {{3, 2}, {8, 3}},
                                  {{4, 2}, {9, 3}}, {{5, 2}, {10, 3}}};
  EXPECT_EQ(Groups(), expect);
  EXPECT_TRUE(Tied().empty());
  // (5,2) with (9,3) joins two groups into one; (4,2) with (10,3) is then in it already.
  ASSERT_EQ(Code("attach aside from 4 2 to 5 2 bside from 10 3 to 9 3"), 0);
  const std::set<IJSet> after = {{{1, 2}, {6, 3}}, {{2, 2}, {7, 3}}, {{3, 2}, {8, 3}},
                                 {{4, 2}, {9, 3}, {5, 2}, {10, 3}}};
  EXPECT_EQ(Groups(), after);
}

// 6 against 2 segments: fine points 0, 3, 6 are grouped, 1, 2, 4, 5 tied between them.
TEST_F(Attach, WholeRatioGroupsAndTies) {
  TwoBlocks(6, 2, 1, 6);
  ASSERT_EQ(Code(SeamLine()), 0);
  const std::set<IJSet> expect = {{{1, 2}, {8, 3}}, {{4, 2}, {9, 3}}, {{7, 2}, {10, 3}}};
  EXPECT_EQ(Groups(), expect);
  const std::map<IJ, std::pair<IJ, IJ>> tied = {{{6, 2}, {{7, 2}, {4, 2}}},
                                                {{5, 2}, {{7, 2}, {4, 2}}},
                                                {{3, 2}, {{4, 2}, {1, 2}}},
                                                {{2, 2}, {{4, 2}, {1, 2}}}};
  EXPECT_EQ(Tied(), tied);
  // The tied records name the groups of their masters.
  for (int32_t t = mp.iatpnt; t != 0; t = IA()[t + atw::LINK]) {
    if (IA()[t + atw::SLAVE] == 0) continue;
    EXPECT_EQ(IA()[t + atw::G1], ATTFIND(A(), IA(), IA()[t + atw::M1]));
    EXPECT_EQ(IA()[t + atw::G2], ATTFIND(A(), IA(), IA()[t + atw::M2]));
    EXPECT_NE(IA()[t + atw::G1], 0);
  }
  EXPECT_EQ(aps.istkpt, 0);
}

// 5 against 2: error 53, nothing attached, every path node back in the free store.
TEST_F(Attach, NoWholeRatioAttachesNothing) {
  TwoBlocks(5, 2, 1, 5);
  EXPECT_EQ(Code(SeamLine()), 53);
  EXPECT_EQ(mp.iatpnt, 0);
  const auto before = FreeStore();
  EXPECT_EQ(Code(SeamLine()), 53);
  EXPECT_EQ(FreeStore(), before);
  EXPECT_EQ(mp.iatpnt, 0);
  EXPECT_EQ(aps.istkpt, 0);
}

// Refusals of the command line, each leaving no attachment.
TEST_F(Attach, CommandErrors) {
  TwoBlocks(2, 2, 1, 2);
  const struct {
    const char* line;
    int code;
  } cases[] = {
      {"attach bside from 1 2 to 3 2 bside from 4 3 to 6 3", 4},
      {"attach aside from 1 2 to 3 2", 8},
      {"attach aside from 1 2 to 3 2 cside from 4 3 to 6 3", 4},
      {"attach aside 1 2 to 3 2 bside from 4 3 to 6 3", 197},
      {"attach aside from 1 2 bside from 4 3 to 6 3", 197},
      {"attach aside from 1 2 to 3 2 bside from 4 3", 197},
      {"attach aside from 1 2 to 1 2 bside from 4 3 to 6 3", 199},
      {"attach aside from 1 2 to 3 2 bside from 4 3 to 4 3", 199},
      {"attach aside from 5 1 to 3 2 bside from 4 3 to 6 3", 51},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Code(c.line), c.code) << c.line;
    EXPECT_EQ(mp.iatpnt, 0) << c.line;
  }
  EXPECT_EQ(Code("attach"), 0);
  const std::string help = s.Run("attach ?");
  EXPECT_EQ(errs.ierlst, 0);
  EXPECT_NE(help.find("aside"), std::string::npos);
  EXPECT_NE(help.find("bside"), std::string::npos);
  EXPECT_NE(help.find("long"), std::string::npos);
}

// Points 0.001 apart on paths of 4 unit segments (reference length 0.8): each pair is
// warned about and attached all the same.
TEST_F(Attach, NotTouchingWarning) {
  TwoBlocks(4, 4, 1, 4, 0.001);
  const std::string out = s.Run(SeamLine());
  EXPECT_EQ(errs.ierlst, 0);
  EXPECT_EQ(testutil::Count(out, "are not touching"), 5);
  EXPECT_NE(out.find(" Warning! grid-points (  5,  2) and ( 10,  3) are not touching\n\n"),
            std::string::npos);
  EXPECT_EQ(Groups().size(), 5u);
  // 0.0001 of the reference length is 8e-5: points 5e-5 apart are touching.
  s.Run("new");
  TwoBlocks(4, 4, 1, 4, 0.00005);
  EXPECT_EQ(testutil::Count(s.Run(SeamLine()), "not touching"), 0);
}

// Tied weights from the projection on the master line: behind master 1 (1, 0); beyond
// master 2 above 1 for master 2 and negative for master 1.
TEST_F(Attach, TiedWeights) {
  TwoBlocks(6, 2, 1, 6);
  ASSERT_EQ(Code(SeamLine()), 0);
  ATTCHECK(A(), IA());
  ASSERT_FALSE(ERRFLG());
  const int32_t t = TiedRecord({6, 2});  // at x 5, masters (7,2) at x 6 and (4,2) at x 3
  ASSERT_NE(t, 0);
  EXPECT_NEAR(A()[t + atw::W1], 2.0 / 3, 1e-6);
  EXPECT_NEAR(A()[t + atw::W2], 1.0 / 3, 1e-6);
  const int32_t rs = GPREC(6, 2);
  A()[rs + gw::X] = 6.5;
  ATTCHECK(A(), IA());
  EXPECT_EQ(A()[t + atw::W1], 1);
  EXPECT_EQ(A()[t + atw::W2], 0);
  A()[rs + gw::X] = 1.5;  // 1.5 master spacings from master 1
  A()[rs + gw::Y] = 1.2;  // off the line: only the projection counts
  ATTCHECK(A(), IA());
  EXPECT_NEAR(A()[t + atw::W1], -0.5, 1e-6);
  EXPECT_NEAR(A()[t + atw::W2], 1.5, 1e-6);
  EXPECT_NE(Flags(6, 2) & gf::ATTACHED, 0);
  EXPECT_NE(Flags(9, 3) & gf::ATTACHED, 0);
  EXPECT_EQ(Flags(8, 2) & gf::ATTACHED, 0);
}

// Two coincident points, one fixed in x: the group moves in x with the fixed point and
// its x force is left out of unbmax; in y it moves by the summed force over the summed
// mass.
TEST_F(Attach, GroupFixedInOneMember) {
  TwoBlocks(1, 1, 1, 1);
  ASSERT_EQ(Code(SeamLine()), 0);  // groups (1,2)+(3,3) and (2,2)+(4,3)
  Run("fix x i 1 j 2");
  GPMASS(A(), IA());
  ATTCHECK(A(), IA());
  ASSERT_FALSE(ERRFLG());
  const int32_t g = ATTFIND(A(), IA(), GPINDEX(1, 2));
  ASSERT_NE(g, 0);
  const double m1 = 1.0 / RWord(1, 2, gw::RMASS), m2 = 1.0 / RWord(3, 3, gw::RMASS);
  EXPECT_NEAR(A()[g + atw::RMASS], 1.0 / (m1 + m2), 1e-6 / (m1 + m2));
  EXPECT_EQ(IA()[g + atw::FIXX], 1);
  EXPECT_EQ(IA()[g + atw::FIXY], 0);
  for (int j = 1; j <= grd.jgpts; ++j)
    for (int i = 1; i <= grd.igpts; ++i)
      for (int w : {gw::XFORCE, gw::YFORCE, gw::XLOAD, gw::YLOAD, gw::XAPPF, gw::YAPPF})
        A()[GPREC(i, j) + w] = 0;
  A()[GPREC(1, 2) + gw::XFORCE] = 300;
  A()[GPREC(3, 3) + gw::XFORCE] = 200;
  A()[GPREC(1, 2) + gw::YFORCE] = 7;
  A()[GPREC(3, 3) + gw::YFORCE] = 3;
  sc.unbmax = 0;
  ATTFORCE(A(), IA());
  ASSERT_FALSE(ERRFLG());
  // From rest the damped value has no sign of v: the undamped velocity is kept.
  const double vy = 10.0 / (m1 + m2);
  for (IJ p : {IJ{1, 2}, IJ{3, 3}}) {
    EXPECT_EQ(RWord(p.first, p.second, gw::XVEL), 0);
    EXPECT_NEAR(RWord(p.first, p.second, gw::YVEL), vy, 1e-6 * vy);
    EXPECT_NEAR(RWord(p.first, p.second, gw::YDISP), vy, 1e-6 * vy);
    EXPECT_EQ(RWord(p.first, p.second, gw::XFORCE), 0);
  }
  EXPECT_NEAR(sc.unbmax, 10.0, 1e-4);
}

// A static applied acceleration on a group acts as on a single grid point: the velocity
// grows by the value every step.
TEST_F(Attach, StaticAccelerationOnGroup) {
  s.Run("config dynamic");
  TwoBlocks(1, 1, 1, 1);
  ASSERT_EQ(Code(SeamLine()), 0);
  ASSERT_EQ(Code("apply yaccel 0.5 i 1 j 2"), 0);
  ASSERT_EQ(Code("apply yaccel 0.5 i 1 j 1"), 0);
  ASSERT_EQ(Code("set dynamic off"), 0);
  ASSERT_EQ(Code("step 2"), 0);
  EXPECT_NEAR(RWord(1, 1, gw::YVEL), 1.0, 1e-6);
  EXPECT_NEAR(RWord(1, 2, gw::YVEL), 1.0, 1e-6);
  EXPECT_NEAR(RWord(3, 3, gw::YVEL), 1.0, 1e-6);
}

// Set-up refusals: a structural node (error 54) and a point both tied and grouped.
TEST_F(Attach, SetUpRefusals) {
  TwoBlocks(2, 1, 1, 2);
  ASSERT_EQ(Code(SeamLine()), 0);  // (2,2) tied between (3,2) and (1,2)
  Flags(3, 2) |= gf::STRUCT;
  const std::string out = s.Run("step 1");
  EXPECT_EQ(errs.ierlst, 54);
  EXPECT_NE(out.find(" *** ATTACHed point (  3,  2) cannot be connected to a structural node"),
            std::string::npos);
  EXPECT_EQ(sc.ncycle, 0);
  Flags(3, 2) &= ~gf::STRUCT;
  // The tied point is grouped by a second ATTACH with the upper block's left side.
  ASSERT_EQ(Code("attach aside from 1 2 to 2 2 bside from 4 4 to 5 4"), 0);
  const std::string out2 = s.Run("step 1");
  EXPECT_EQ(errs.ierlst, 201);
  EXPECT_NE(out2.find(" *** ATTACHed point (  2,  2) is both tied and in a group"),
            std::string::npos);
  EXPECT_EQ(sc.ncycle, 0);
}

// Applied velocities on a group: x-y conditions prescribe the group's velocity; members
// with conditions in different axes are refused (error 142) and the run stops.
TEST_F(Attach, AppliedVelocitiesOnGroup) {
  TwoBlocks(1, 1, 1, 1);
  ASSERT_EQ(Code(SeamLine()), 0);  // groups (1,2)+(3,3) and (2,2)+(4,3)
  // A y fixity kept under the x velocity still holds the group in y under gravity.
  Run("fix y i 1 j 2;set grav 10");
  ASSERT_EQ(Code("apply xvel 0.25 i 1 j 2"), 0);
  ASSERT_EQ(Code("step 1"), 0);
  EXPECT_NEAR(RWord(1, 2, gw::XVEL), 0.25, 1e-7);
  EXPECT_NEAR(RWord(3, 3, gw::XVEL), 0.25, 1e-7);
  EXPECT_NEAR(RWord(3, 3, gw::XDISP), 0.25, 1e-7);
  EXPECT_EQ(RWord(3, 3, gw::YVEL), 0);
  EXPECT_LT(RWord(4, 3, gw::YVEL), 0);  // the other group falls
  ASSERT_EQ(Code("apply nvel 0 from 3 3 to 4 3"), 0);
  const int ncycle = sc.ncycle;
  const std::string out = s.Run("step 5");
  EXPECT_EQ(errs.ierlst, 142);
  EXPECT_NE(out.find(" *** Cannot APPLY different local axes conditions to\n"),
            std::string::npos);
  EXPECT_EQ(sc.ncycle, ncycle + 1);
}

// Axisymmetric weights: master 1 on the axis counts at a quarter of master 2's radius,
// and the group of the axis master names it.
TEST_F(Attach, AxisymmetricWeights) {
  s.Run("config axi");
  TwoBlocks(2, 1, 1, 2);
  ASSERT_EQ(Code("attach aside from 3 2 to 1 2 bside from 5 3 to 4 3"), 0);
  GPMASS(A(), IA());
  ATTCHECK(A(), IA());
  ASSERT_FALSE(ERRFLG());
  const int32_t t = TiedRecord({2, 2});  // x 1, masters (1,2) at x 0 and (3,2) at x 2
  ASSERT_NE(t, 0);
  ASSERT_EQ(At(IA()[t + atw::M1]), IJ(1, 2));
  EXPECT_NEAR(A()[t + atw::W1], 0.5, 1e-7);
  EXPECT_NEAR(A()[t + atw::AXW1], 0.5 * 1.0 / (2.0 / 4), 1e-7);
  EXPECT_NEAR(A()[t + atw::AXW2], 0.5 * 1.0 / 2.0, 1e-7);
  const int32_t g1 = IA()[t + atw::G1], g2 = IA()[t + atw::G2];
  EXPECT_EQ(IA()[g1 + atw::AXMEM], GPINDEX(1, 2));
  EXPECT_EQ(IA()[g2 + atw::AXMEM], 0);
  for (int32_t g : {g1, g2}) EXPECT_NEAR(A()[g + atw::AXF], (1.0 / 4) / 2.0, 1e-7);
}

// Patch test: blocks zoned 2:1 attached along a horizontal seam under gravity come to
// the stresses and settlements of one elastic column.
TEST_F(Attach, GravityPatch) {
  TwoBlocks(4, 2, 2, 4);
  ASSERT_EQ(Code(SeamLine()), 0);
  Run("fix x y j 1;fix x i 1 j 1 3;fix x i 5 j 1 3;fix x i 6 j 4 6;fix x i 8 j 4 6;set grav 10");
  ASSERT_EQ(Code("solve sratio 1e-6"), 0);
  const double h = 4.0, m = kBulk + 4.0 / 3.0 * kShear;
  struct Zone {
    int i, j;
    double y;
  };
  std::vector<Zone> zones;
  for (int j = 1; j <= 2; ++j)
    for (int i = 1; i <= 4; ++i) zones.push_back({i, j, j - 0.5});
  for (int j = 4; j <= 5; ++j)
    for (int i = 6; i <= 7; ++i) zones.push_back({i, j, j - 1.5});
  for (const Zone& z : zones) {
    double syy = 0;
    for (int t = 0; t < 4; ++t) syy += 0.25 * RWord(z.i, z.j, gw::TRI_SYY(t));
    const double expect = -kRho * kG * (h - z.y);
    EXPECT_NEAR(syy, expect, 0.01 * std::fabs(expect)) << "zone " << z.i << "," << z.j;
  }
  // Settlement of the seam, u(y) = -rho g (H y - y^2 / 2) / M at y = 2, on both sides.
  const double settle = -kRho * kG * (h * 2 - 2) / m;
  for (int i = 1; i <= 5; ++i)
    EXPECT_NEAR(RWord(i, 3, gw::YDISP), settle, 0.01 * std::fabs(settle)) << i;
  for (int i = 6; i <= 8; ++i)
    EXPECT_NEAR(RWord(i, 4, gw::YDISP), settle, 0.01 * std::fabs(settle)) << i;
  EXPECT_NEAR(RWord(3, 3, gw::YDISP), RWord(7, 4, gw::YDISP), 1e-9 + 1e-5 * std::fabs(settle));
  // A tied point's force measure goes to its masters each step and is not kept.
  EXPECT_EQ(RWord(2, 3, gw::FMEAS), 0);
  EXPECT_EQ(RWord(4, 3, gw::FMEAS), 0);
}

}  // namespace
