// A glued joint takes the trial forces in every stepping: it holds a block hanging from it
// in tension, and one on a slope steeper than its friction in shear, with the forces that
// hold the block, and stretches by those forces over its stiffness.
#include <algorithm>
#include <cmath>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>

#include "interface/iface_fixture.h"

namespace {

const double kPi = std::acos(-1.0);

struct GlueCase {
  const char* name;
  bool hanging;   // under a fixed ceiling; else resting on a fixed base
  double tilt;    // of gravity from the vertical, degrees
  const char* stepping;
};
void PrintTo(const GlueCase& c, std::ostream* os) { *os << c.name; }

class GluedJoint : public Iface, public ::testing::WithParamInterface<GlueCase> {};

// A 4 x 1 m block (density 2000, zone rows 1 or 3) and a fixed 4 x 1 m block across a null
// row, glued; kn = ks = 1e9, friction 30 (a slope of 40 degrees would slide and any
// tension open an unglued joint).
TEST_P(GluedJoint, HoldsTheBlockWithItsWeight) {
  const GlueCase c = GetParam();
  Run(std::string("config dynamic;grid 4 3;model elastic;model null j 2;"
                  "gen 0 0 0 1 4 1 4 0 i 1 5 j 1 2;gen 0 1 0 2 4 2 4 1 i 1 5 j 3 4;"
                  "prop dens 2000 bulk 2e8 shear 1e8;") +
      (c.hanging ? "fix x y j 3 4" : "fix x y j 1 2") +
      ";int 1 aside from 1 2 to 5 2 bside from 1 3 to 5 3;int 1 kn 1e9 ks 1e9 fric 30;"
      "int 1 glue;set grav 10 " + std::to_string(c.tilt) + ";" + c.stepping);
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  const double th = c.tilt * kPi / 180, weight = 2000 * 10 * 4;
  const double normal = (c.hanging ? -1 : 1) * weight * std::cos(th), shear = weight * std::sin(th);
  // Each side's nodes carry half the joint.
  double fn = 0, fs = 0;
  for (int side = 0; side < 2; ++side)
    for (int32_t n = IA()[Record(1) + irw::HEADA + side]; n != 0; n = IA()[n + inw::NEXT]) {
      fn += A()[n + inw::FN];
      fs += A()[n + inw::FS];
      if (c.hanging) {
        EXPECT_LT(A()[n + inw::FN], 0) << "node " << IA()[n + inw::I] << " side " << side;
      }
    }
  EXPECT_NEAR(fn / normal, 1.0, 0.01) << "normal force " << fn;
  if (shear > 0) {
    EXPECT_NEAR(std::fabs(fs) / shear, 1.0, 0.01) << "shear force " << fs;
  }
  // The free block's side of the joint moves by the joint's stress over its stiffness.
  const int j = c.hanging ? 2 : 3;
  double ux = 0, uy = 0;
  for (int i = 1; i <= 5; ++i) {
    ux += GpWord(i, j, gw::XDISP) / 5;
    uy += GpWord(i, j, gw::YDISP) / 5;
  }
  const double stress = weight / 4 / 1e9;
  EXPECT_NEAR(uy / (-stress * std::cos(th)), 1.0, 0.15) << "ydisp " << uy;
  if (shear > 0) {
    EXPECT_NEAR(ux / (stress * std::sin(th)), 1.0, 0.15) << "xdisp " << ux;
  }
}

const char* kStaticSmall = "set dyn off;set small;solve";
const char* kStaticLarge = "set dyn off;set large;solve";
const char* kDynamicSmall = "set dyn on;set small;set dy_damp rayleigh 0.5 100 mass;solve dytime 0.3";
const char* kDynamicLarge = "set dyn on;set large;set dy_damp rayleigh 0.5 100 mass;solve dytime 0.3";

INSTANTIATE_TEST_SUITE_P(
    Iface, GluedJoint,
    ::testing::Values(GlueCase{"HangingStaticSmall", true, 0, kStaticSmall},
                      GlueCase{"HangingStaticLarge", true, 0, kStaticLarge},
                      GlueCase{"HangingDynamicSmall", true, 0, kDynamicSmall},
                      GlueCase{"HangingDynamicLarge", true, 0, kDynamicLarge},
                      GlueCase{"HangingSlopeStaticSmall", true, 40, kStaticSmall},
                      GlueCase{"HangingSlopeStaticLarge", true, 40, kStaticLarge},
                      GlueCase{"HangingSlopeDynamicSmall", true, 40, kDynamicSmall},
                      GlueCase{"HangingSlopeDynamicLarge", true, 40, kDynamicLarge},
                      GlueCase{"RestingSlopeStaticSmall", false, 40, kStaticSmall},
                      GlueCase{"RestingSlopeStaticLarge", false, 40, kStaticLarge},
                      GlueCase{"RestingSlopeDynamicSmall", false, 40, kDynamicSmall},
                      GlueCase{"RestingSlopeDynamicLarge", false, 40, kDynamicLarge},
                      // Settled in small strain, its springs hold the stretch its coordinates
                      // never took; stepped on in large-strain dynamic stepping.
                      GlueCase{"HangingSettledSmallThenDynamicLarge", true, 40,
                               "set dyn off;set small;solve;set dyn on;set large;"
                               "set dy_damp rayleigh 0.5 100 mass;solve dytime 0.3"}),
    [](const ::testing::TestParamInfo<GlueCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A 4 x 1 m block of 4 zones hanging from a fixed 4 x 1 m ceiling of 4 zones by a glued or
// bonded joint, the block's top over [b0, b1] and the ceiling's bottom over [c0, c1].
struct JointEnds {
  const char* name;
  double b0, b1, c0, c1;
};
void PrintTo(const JointEnds& c, std::ostream* os) { *os << c.name; }

using EndsRow = std::tuple<JointEnds, const char*, bool, bool>;  // bond, settled first, large

class HangingJointEnds : public Iface, public ::testing::WithParamInterface<EndsRow> {
 protected:
  // Every node of both sides: those inside the overlap [lo, hi] touch, the lengths sum to
  // the overlap within 1 %, and (at rest) every node in contact bears the mean stress within
  // 15 %: a node short of its length bears its share over less.
  void CheckJoint(double lo, double hi, const std::string& what) {
    const int32_t ir = Record(1);
    double sum = 0, mean = 0;
    int count = 0;
    for (int side = 0; side < 2; ++side)
      for (int32_t n = IA()[ir + irw::HEADA + side]; n != 0; n = IA()[n + inw::NEXT]) {
        const double len = A()[n + inw::LEN], x = A()[n + inw::X];
        sum += len;
        if (x > lo + 1e-3 && x < hi - 1e-3) {
          EXPECT_GT(len, 0) << what << ": node at x " << x << " inside the overlap";
        }
        // A node's share is a piece of the overlap, never the rounding of one.
        if (len > 0) {
          EXPECT_GT(len, 1e-3) << what << ": node at x " << x;
          mean += A()[n + inw::FN] / len;
          ++count;
        }
      }
    ASSERT_GT(count, 0) << what;
    mean /= count;
    EXPECT_NEAR(sum / (hi - lo), 1.0, 0.01) << what << ": lengths sum to " << sum;
    EXPECT_LT(mean, 0) << what;
    for (int side = 0; side < 2; ++side)
      for (int32_t n = IA()[ir + irw::HEADA + side]; n != 0; n = IA()[n + inw::NEXT]) {
        const double len = A()[n + inw::LEN];
        if (len > 0) {
          EXPECT_NEAR(A()[n + inw::FN] / len / mean, 1.0, 0.15)
              << what << ": node at x " << A()[n + inw::X] << ", length " << len;
        }
      }
  }
  // The largest speed of a grid point of zone rows jlo..jhi (grid points jlo..jhi+1).
  double Speed(int jlo, int jhi) const {
    double v = 0;
    for (int j = jlo; j <= jhi + 1; ++j)
      for (int i = 1; i <= 5; ++i)
        v = std::max(v, std::hypot(GpWord(i, j, gw::XVEL), GpWord(i, j, gw::YVEL)));
    return v;
  }
};

std::string Num(double v) {
  std::ostringstream s;
  s.precision(10);
  s << v;
  return s.str();
}

// The grid, the ceiling fixed, and the interface of a JointEnds case, its properties to come.
std::string Hanging(const JointEnds& g) {
  const auto rect = [](double x0, double y0, double x1) {
    return Num(x0) + " " + Num(y0) + " " + Num(x0) + " " + Num(y0 + 1) + " " + Num(x1) + " " +
           Num(y0 + 1) + " " + Num(x1) + " " + Num(y0);
  };
  return "config dynamic;grid 4 3;model elastic;model null j 2;gen " + rect(g.b0, 0, g.b1) +
         " i 1 5 j 1 2;gen " + rect(g.c0, 1, g.c1) +
         " i 1 5 j 3 4;prop dens 2000 bulk 2e8 shear 1e8;fix x y j 3 4;"
         "int 1 aside from 1 2 to 5 2 bside from 1 3 to 5 3;";
}

TEST_P(HangingJointEnds, LengthsSumToTheOverlapAndBearTheMeanStress) {
  const auto& [g, bond, settled, large] = GetParam();
  Run(Hanging(g) + "int 1 kn 1e8 ks 1e8 fric 30;int 1 " +
      bond + ";set grav 10;" + (large ? "set large;" : "set small;") +
      (settled ? "set dyn off;solve;" : "") +
      "set dyn on;set dy_damp rayleigh 0.5 10 mass;solve dytime 1.5");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  ASSERT_LT(Speed(1, 1), 1e-4);
  CheckJoint(std::max(g.b0, g.c0), std::min(g.b1, g.c1), std::string(g.name) + " " + bond);
}

INSTANTIATE_TEST_SUITE_P(
    Iface, HangingJointEnds,
    ::testing::Combine(::testing::Values(JointEnds{"EachEndBeyondTheOther", 0, 4, 0.04, 4.04},
                                         JointEnds{"BlockWithinTheCeiling", 0.1, 3.9, 0, 4},
                                         JointEnds{"Flush", 0, 4, 0, 4}),
                       ::testing::Values("glue", "tbond 1e6"), ::testing::Bool(),
                       ::testing::Bool()),
    [](const ::testing::TestParamInfo<EndsRow>& info) {
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param)[0] == 'g' ? "Glued" : "Bonded") +
             (std::get<2>(info.param) ? "SettledFirst" : "FromTheStart") +
             (std::get<3>(info.param) ? "Large" : "Small");
    });

}  // namespace

namespace {

class JointLanding : public Iface, public ::testing::WithParamInterface<const char*> {};

// A 4 x 1 m block whose bottom slopes 2 degrees falls 1 mm onto a fixed base, ends flush,
// lands on its low corner, swings down onto the base's far end node and, glued or bonded
// there, is turned over to hang by the joint: every node of both sides holds, the lengths
// sum to the overlap and each node bears the mean stress within 15 %.
TEST_P(JointLanding, CornerOnTheEndNodeHoldsItsShare) {
  Run(std::string("config dynamic;grid 4 4;model elastic;model null j 2;"
                  "gen 0,-1 0,0 4,0 4,-1 i 1 5 j 1 2;"
                  "gen 0,0.001 0,1.001 4,1.141 4,0.141 i 1 5 j 3 5;"
                  "prop dens 2000 bulk 2e8 shear 1e8;fix x y j 1 2;"
                  "int 1 aside from 1 3 to 5 3 bside from 1 2 to 5 2;int 1 kn 1e8 ks 1e8 fric 30;"
                  "int 1 ") +
      GetParam() +
      ";set grav 10;set dyn on;set large;set dy_damp rayleigh 0.3 50 mass;solve dytime 1.5;"
      "set grav 10 180;solve dytime 3");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  const int32_t ir = Record(1);
  double sum = 0, mean = 0;
  int count = 0;
  for (int side = 0; side < 2; ++side)
    for (int32_t n = IA()[ir + irw::HEADA + side]; n != 0; n = IA()[n + inw::NEXT]) {
      const double len = A()[n + inw::LEN];
      EXPECT_GT(len, 0) << GetParam() << ": node " << IA()[n + inw::I] << " " << IA()[n + inw::J];
      sum += len;
      if (len > 0) {
        mean += A()[n + inw::FN] / len;
        ++count;
      }
    }
  ASSERT_GT(count, 0);
  mean /= count;
  const double overlap = std::min(GpWord(5, 2, gw::X), GpWord(5, 3, gw::X)) -
                         std::max(GpWord(1, 2, gw::X), GpWord(1, 3, gw::X));
  EXPECT_NEAR(sum / overlap, 1.0, 0.01) << GetParam() << ": lengths sum to " << sum;
  // The mean stress over the overlap carries the weight.
  EXPECT_NEAR(-mean * overlap / (2000 * 10 * 4), 1.0, 0.02) << GetParam();
  for (int side = 0; side < 2; ++side)
    for (int32_t n = IA()[ir + irw::HEADA + side]; n != 0; n = IA()[n + inw::NEXT]) {
      if (A()[n + inw::LEN] > 0) {
        EXPECT_NEAR(A()[n + inw::FN] / A()[n + inw::LEN] / mean, 1.0, 0.15)
            << GetParam() << ": node " << IA()[n + inw::I] << " " << IA()[n + inw::J];
      }
    }
}

INSTANTIATE_TEST_SUITE_P(Iface, JointLanding, ::testing::Values("glue", "tbond 1e6"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param[0] == 'g' ? "Glued" : "Bonded");
                         });

}  // namespace

namespace {

// A glued block settled (in small strain, or by static large-strain steps), or not, then
// pushed along its base or dropped onto it in large-strain dynamic stepping: the grid and
// joint, the settle, and the push.
struct SliverCase {
  const char* name;
  const char* grid;
  const char* settle;
  const char* push;
};
void PrintTo(const SliverCase& c, std::ostream* os) { *os << c.name; }

class JointSliver : public Iface, public ::testing::WithParamInterface<SliverCase> {};

const char* kSmallSettle =
    "set dyn off;set small;solve sratio 1e-4;ini xvel 0 yvel 0 xdisp 0 ydisp 0";
const char* kDropGrid =
    "grid 8 4;model elastic;model null j 3;model null i 6 8 j 4 4;"
    "gen 0 0 0 2 6 2.52493 6 0.524932 i 1 9 j 1 3;"
    "gen 0.375 2.042808 0.375 2.542808 2.875 2.76153 2.875 2.26153 i 1 6 j 4 5;"
    "prop dens 2200 bulk 2e9 shear 1e9;fix x y j 1;"
    "int 1 aside from 1 3 to 9 3 bside from 1 4 to 6 4;int 1 kn 1e11 ks 1e10 fric 40;set grav 10";
const char* kDrop =
    "int 1 fric 10;ini yvel -5 i 1 6 j 4 5;set dyn on;set large;set dy_damp rayleigh 0.05 10;"
    "solve dytime 0.02";

// The base's node just beyond the block's end gets what the block's end node, fixed with
// its settled length, leaves of their stretch; where the grid's strain alone leaves a
// sliver, it gets none, and none where it lies at the far edge of its share's width.
TEST_P(JointSliver, NoShareFromTheStrainOfTheGrid) {
  const SliverCase& c = GetParam();
  Run(std::string("config dynamic;") + c.grid + ";int 1 glue;" + c.settle + ";" + c.push);
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  for (int side = 0; side < 2; ++side)
    for (int32_t n = IA()[Record(1) + irw::HEADA + side]; n != 0; n = IA()[n + inw::NEXT]) {
      const double len = A()[n + inw::LEN];
      EXPECT_TRUE(len == 0 || len > 1e-3)
          << c.name << ": node " << IA()[n + inw::I] << " " << IA()[n + inw::J] << ", length "
          << len;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Iface, JointSliver,
    ::testing::Values(
        SliverCase{"OnASlope",
                   "grid 6 4;model elastic;model null j 2;model null i 5 6 j 3 4;"
                   "gen 0 0 0 1 7.5 -0.322452 7.5 -1.32245 i 1 7 j 1 2;"
                   "gen 0.625 0.8897956 0.625 2.389796 3.625 1.860815 3.625 0.3608147 i 1 5 j 3 5;"
                   "prop dens 2000 bulk 3e9 shear 1.5e9;fix x y j 1;"
                   "int 1 aside from 1 2 to 7 2 bside from 1 3 to 5 3;int 1 kn 1e8 ks 1e7 fric 30;"
                   "set grav 10",
                   kSmallSettle,
                   "ini xvel 2 yvel -1 i 1 5 j 3 5;set dyn on;set large;"
                   "set dy_damp rayleigh 0.02 100 stiffness;solve dytime 0.02"},
        SliverCase{"BondedUnderATiltedLoad",
                   "grid 12 5;model elastic;model null j 3;model null i 5 12 j 4 5;"
                   "gen 0 0 0 1 9 1 9 0 i 1 13 j 1 3;gen 1.1 1 1.1 2 5.1 2 5.1 1 i 1 5 j 4 6;"
                   "prop dens 2000 bulk 2e9 shear 1e9;fix x y j 1 3;"
                   "int 1 aside from 1 3 to 13 3 bside from 1 4 to 5 4;"
                   "int 1 kn 1e8 ks 1e8 fric 45 tbond 1e5;set grav 10 20",
                   kSmallSettle,
                   "int 1 fric 40;ini xvel 0.5 i 1 5 j 4 6;set dyn on;set large;"
                   "set dy_damp rayleigh 0.05 10 mass;step 400"},
        // A 5-zone block 1 cm above a 5 degree base whose nodes are 0.75 m apart, dropped
        // onto it: the base's node beyond the block's end lies at the edge of its width.
        SliverCase{"DroppedOnASlopeAfterStaticLargeSteps", kDropGrid,
                   "set dyn off;set large;step 500;ini xvel 0 yvel 0 xdisp 0 ydisp 0", kDrop},
        SliverCase{"DroppedOnASlope", kDropGrid, "set large", kDrop}),
    [](const ::testing::TestParamInfo<SliverCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

using PullRow = std::tuple<JointEnds, bool, bool>;  // settled first, large

class BondedJointPull : public Iface, public ::testing::WithParamInterface<PullRow> {
 protected:
  int Broken() const {
    int broken = 0;
    for (int side = 0; side < 2; ++side)
      for (int32_t n = IA()[Record(1) + irw::HEADA + side]; n != 0; n = IA()[n + inw::NEXT])
        if (IA()[n + inw::BOND] != 1) ++broken;
    return broken;
  }
};

// The hanging block of HangingJointEnds on a soft bonded joint (kn 3e6: the block moves as
// a rigid body, every contact at the same stress), its tension bond tbond = W / overlap at
// g = 10, its contacts made under half that: loaded in dynamic stepping by steps that
// shrink towards the strength (damped at its frequency on the joint, 6 Hz, each overshoots
// by a fifth of the step at most), the joint holds at 2 % below its strength, tbond x the
// overlap, and breaks at 2 % above it.
TEST_P(BondedJointPull, BreaksAtTheBondTimesTheOverlap) {
  const auto& [g, settled, large] = GetParam();
  const double overlap = std::min(g.b1, g.c1) - std::max(g.b0, g.c0);
  const double tbond = 2000 * (g.b1 - g.b0) * 10 / overlap;
  Run(Hanging(g) + "int 1 kn 3e6 ks 3e6 fric 30 tbond " +
      Num(tbond) + ";set grav 5;" + (large ? "set large;" : "set small;") +
      (settled ? "set dyn off;solve;" : "") +
      "set dyn on;set dy_damp rayleigh 1 6 mass;solve dytime 0.5;set grav 8;solve dytime 1;"
      "set grav 9.2;solve dytime 1.5;set grav 9.6;solve dytime 2;set grav 9.8;solve dytime 2.5");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  EXPECT_EQ(Broken(), 0) << g.name << ": at 2 % below the strength";
  Run("set grav 10.2;solve dytime 3");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  EXPECT_GT(Broken(), 0) << g.name << ": at 2 % above the strength";
}

INSTANTIATE_TEST_SUITE_P(
    Iface, BondedJointPull,
    ::testing::Combine(::testing::Values(JointEnds{"EachEndBeyondTheOther", 0, 4, 0.02, 4.02},
                                         JointEnds{"BlockWithinTheCeiling", 0.1, 3.9, 0, 4},
                                         JointEnds{"Flush", 0, 4, 0, 4}),
                       ::testing::Bool(), ::testing::Bool()),
    [](const ::testing::TestParamInfo<PullRow>& info) {
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) ? "SettledFirst" : "FromTheStart") +
             (std::get<2>(info.param) ? "Large" : "Small");
    });

}  // namespace

namespace {

// A block of nb zones hanging from a fixed ceiling 1:k sloping, by a glued or bonded joint.
// The ceiling's bottom runs y = 1 + x/k over x in [0, 3] (4 zones); the block's top over
// [x0, x1]: within the ceiling, its nodes off the ceiling's (4 zones), or its nodes on
// the ceiling's interior ones (2 zones), typed at other corners, so that GEN's rounding
// puts them either side of the ceiling's line.
struct SlopeGeometry {
  const char* name;
  double x0, x1;
  int nb;
};
void PrintTo(const SlopeGeometry& c, std::ostream* os) { *os << c.name; }

// The corners typed to `digits` significant digits.
std::string Typed(double v, int digits) {
  std::ostringstream s;
  s.precision(digits);
  s << v;
  return s.str();
}

class SlopeHang : public Iface {
 protected:
  // Hangs the block of g under the 1:k ceiling by a glued joint, or a tension bond of twice
  // the joint's stress, its corners typed to `digits` digits (fewer where a GEN line would
  // pass 80 columns), and steps it by `stepping`.
  // The block then hangs by every node of the joint: each node within the overlap touches,
  // the lengths sum to the overlap, and every contact bears the joint's stress, rho g cos^2
  // of the slope in tension; the joint carries the weight's components across and along it.
  // A tension bond of twice that stress holds at every node (the static solve's first swing
  // under the weight, applied at once, takes the stress half as far again at 1:1).
  void HangsByEveryNode(int k, const SlopeGeometry& g, bool bonded, const std::string& stepping,
                        int digits) {
    const double cos2 = 1.0 / (1.0 + 1.0 / (k * k)), stress = 2000 * 10 * cos2;
    const auto y = [&](double x) { return 1 + x / k; };
    // A GEN line of four corners, with as many of the digits as fit its 80 columns.
    const auto gen = [&](double x0, double y0, double x1, double y1, const std::string& range) {
      for (int d = digits;; --d) {
        const auto pt = [&](double x, double yy) { return Typed(x, d) + "," + Typed(yy, d) + " "; };
        const std::string line =
            "gen " + pt(x0, y0 - 1) + pt(x0, y0) + pt(x1, y1) + pt(x1, y1 - 1) + range;
        if (line.size() <= 80) return line;
      }
    };
    Run("config dynamic;grid 4 3;model elastic;model null j 2;" +
        (g.nb < 4 ? "model null i " + std::to_string(g.nb + 1) + " 4 j 1;" : std::string()) +
        gen(g.x0, y(g.x0), g.x1, y(g.x1), "i 1 " + std::to_string(g.nb + 1) + " j 1 2") + ";" +
        gen(0, y(0) + 1, 3, y(3) + 1, "i 1 5 j 3 4") +
        ";prop dens 2000 bulk 2e8 shear 1e8;fix x y j 3 4;int 1 aside from 1 2 to " +
        std::to_string(g.nb + 1) + " 2 bside from 1 3 to 5 3;int 1 kn 1e8 ks 1e8 fric 30;int 1 " +
        (bonded ? "tbond " + Num(2 * stress) : std::string("glue")) + ";set grav 10;" + stepping);
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
    const double weight = 2000 * 10 * (g.x1 - g.x0), overlap = (g.x1 - g.x0) / std::sqrt(cos2);
    double sum = 0, fn = 0, fs = 0;
    for (int side = 0; side < 2; ++side)
      for (int32_t n = IA()[Record(1) + irw::HEADA + side]; n != 0; n = IA()[n + inw::NEXT]) {
        const double len = A()[n + inw::LEN], x = A()[n + inw::X];
        const std::string at = "node (" + std::to_string(IA()[n + inw::I]) + "," +
                               std::to_string(IA()[n + inw::J]) + ")";
        if (x > g.x0 + 1e-3 && x < g.x1 - 1e-3) {
          EXPECT_GT(len, 0) << at << " within the overlap";
          if (bonded) {
            EXPECT_EQ(IA()[n + inw::BOND], 1) << at;
          }
        }
        if (len > 0) {
          EXPECT_NEAR(A()[n + inw::FN] / len / -stress, 1.0, 0.05) << at;
        }
        sum += len;
        fn += A()[n + inw::FN];
        fs += A()[n + inw::FS];
      }
    EXPECT_NEAR(sum / overlap, 1.0, 0.01) << "lengths sum to " << sum;
    EXPECT_NEAR(fn / (-weight * std::sqrt(cos2)), 1.0, 0.01) << "normal force " << fn;
    EXPECT_NEAR(std::fabs(fs) / (weight * std::sqrt(1 - cos2)), 1.0, 0.02) << "shear force " << fs;
  }
};

using SlopeRow = std::tuple<int, SlopeGeometry, bool, bool>;  // k, geometry, bonded, large

class SlopingJointEnds : public SlopeHang, public ::testing::WithParamInterface<SlopeRow> {};

// Settled in static stepping, small or large strain, the corners exact to the last digits.
TEST_P(SlopingJointEnds, EveryNodeHoldsItsShare) {
  const auto& [k, g, bonded, large] = GetParam();
  HangsByEveryNode(k, g, bonded, large ? "set large;set dyn off;solve" : "set small;set dyn off;solve",
                   10);
}

INSTANTIATE_TEST_SUITE_P(
    Iface, SlopingJointEnds,
    ::testing::Combine(::testing::Values(1, 2, 3, 5, 10),
                       ::testing::Values(SlopeGeometry{"NodesOffTheCeilings", 0.3, 2.7, 4},
                                         SlopeGeometry{"NodesOnTheCeilings", 0.75, 2.25, 2}),
                       ::testing::Bool(), ::testing::Bool()),
    [](const ::testing::TestParamInfo<SlopeRow>& info) {
      return "Slope1To" + std::to_string(std::get<0>(info.param)) + std::get<1>(info.param).name +
             (std::get<2>(info.param) ? "Bonded" : "Glued") +
             (std::get<3>(info.param) ? "Large" : "Small");
    });

using TypedRow = std::tuple<int, SlopeGeometry, bool, int>;  // k, geometry, bonded, stepping

class TypedSlopingJoint : public SlopeHang, public ::testing::WithParamInterface<TypedRow> {};

const char* const kSlopeStepping[] = {
    "set small;set dyn off;solve", "set large;set dyn off;solve",
    "set large;set dyn on;set dy_damp rayleigh 0.5 10 mass;solve dytime 1.5"};
const char* const kSlopeSteppingName[] = {"StaticSmall", "StaticLarge", "DynamicLarge"};

// A 1:7 slope, rising or falling, typed with the 7 or 8 digits a GEN line of 80 columns
// allows: the block's nodes lie 4e-8 to 5e-8 m off the ceiling's line, either side. Small
// and large strain, static and dynamic, hold the block by every node of the joint, in both
// precisions.
TEST_P(TypedSlopingJoint, EveryNodeHoldsInEveryStepping) {
  const auto& [k, g, bonded, stepping] = GetParam();
  HangsByEveryNode(k, g, bonded, kSlopeStepping[stepping], 8);
}

INSTANTIATE_TEST_SUITE_P(
    Iface, TypedSlopingJoint,
    ::testing::Combine(::testing::Values(7, -7),
                       ::testing::Values(SlopeGeometry{"NodesOffTheCeilings", 0.3, 2.7, 4},
                                         SlopeGeometry{"NodesOnTheCeilings", 0.75, 2.25, 2}),
                       ::testing::Bool(), ::testing::Values(0, 1, 2)),
    [](const ::testing::TestParamInfo<TypedRow>& info) {
      return std::string(std::get<0>(info.param) > 0 ? "Rising" : "Falling") +
             std::get<1>(info.param).name + (std::get<2>(info.param) ? "Bonded" : "Glued") +
             kSlopeSteppingName[std::get<3>(info.param)];
    });

using GapRow = std::tuple<double, bool, int>;  // gap, bonded, stepping

class UniformGap : public Iface, public ::testing::WithParamInterface<GapRow> {};

// A 2.4 m block of 4 zones hung under a flat ceiling (y = 1, x from 0 to 3) by a glued joint
// or a tension bond of twice its stress, then lowered by a gap d. Within the interface's
// tolerance (tolint x the segment, 6e-5 m) every node touches, in every stepping and in both
// precisions, and the block hangs by all of them at its stress, rho g; beyond it (1 mm) none
// does, and the block falls.
TEST_P(UniformGap, EveryNodeOrNone) {
  const auto& [d, bonded, stepping] = GetParam();
  const char* const steps[] = {"set small;set dyn off;step 3000", "set large;set dyn off;step 3000",
                               "set large;set dyn on;set dy_damp rayleigh 0.5 10 mass;solve dytime 0.5"};
  Run("config dynamic;grid 4 3;model elastic;model null j 2;gen 0.3 0 0.3 1 2.7 1 2.7 0 i 1 5 j 1 2;"
      "gen 0 1 0 2 3 2 3 1 i 1 5 j 3 4;prop dens 2000 bulk 2e8 shear 1e8;fix x y j 3 4;ini y add -" +
      Num(d) + " j 1 2;int 1 aside from 1 2 to 5 2 bside from 1 3 to 5 3;int 1 kn 1e8 ks 1e8 fric 30;" +
      (bonded ? "int 1 tbond 4e4;" : "int 1 glue;") + "set grav 10;" + steps[stepping]);
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  const bool holds = d < 6e-5;
  double sum = 0;
  for (int side = 0; side < 2; ++side)
    for (int32_t n = IA()[Record(1) + irw::HEADA + side]; n != 0; n = IA()[n + inw::NEXT]) {
      const double len = A()[n + inw::LEN], x = A()[n + inw::X];
      const std::string at = "node (" + std::to_string(IA()[n + inw::I]) + "," +
                             std::to_string(IA()[n + inw::J]) + ")";
      if (!holds) {
        EXPECT_EQ(len, 0) << at;
        continue;
      }
      if (x > 0.301 && x < 2.699) {
        EXPECT_GT(len, 0) << at << " within the overlap";
      }
      if (len > 0) {
        EXPECT_NEAR(A()[n + inw::FN] / len / -2e4, 1.0, 0.05) << at;
      }
      sum += len;
    }
  const double uy = GpWord(3, 2, gw::YDISP);
  if (holds) {
    EXPECT_NEAR(sum / 2.4, 1.0, 0.01) << "lengths sum to " << sum;
    EXPECT_GT(uy, -1e-3) << "the block hangs";
  } else {
    EXPECT_LT(uy, -0.1) << "the block falls";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Iface, UniformGap,
    ::testing::Combine(::testing::Values(1e-6, 1e-3), ::testing::Bool(), ::testing::Values(0, 1, 2)),
    [](const ::testing::TestParamInfo<GapRow>& info) {
      return std::string(std::get<0>(info.param) < 1e-4 ? "Gap1um" : "Gap1mm") +
             (std::get<1>(info.param) ? "Bonded" : "Glued") +
             kSlopeSteppingName[std::get<2>(info.param)];
    });

}  // namespace

namespace {

// A 4 m block of nb zones hanging from a fixed 4 m ceiling of nc zones by a glued or bonded
// joint, their ends d apart: closer than the tolerance of the coarser side's segments
// (tolint x 4/min(nb, nc)) but not of the finer side's.
struct WindowMesh {
  int nb, nc;
  double d;
};
void PrintTo(const WindowMesh& c, std::ostream* os) { *os << c.nb << "/" << c.nc << " " << c.d; }

// Where the ends lie: each beyond the other, the finer side's within the coarser side's, or
// the coarser side's within the finer side's.
enum class Ends { kBeyond, kFinerWithin, kCoarserWithin };
const char* const kEndsName[] = {"EachEndBeyondTheOther", "FinerWithinCoarser", "CoarserWithinFiner"};
using WindowRow = std::tuple<WindowMesh, Ends, const char*>;

class JointEndsInTheWindow : public Iface, public ::testing::WithParamInterface<WindowRow> {
 protected:
  // The lengths sum to the overlap, no contact is a sliver, and each contact bears the
  // stress given, the block's weight over the overlap, within 5 % (0: not checked).
  void CheckSum(double overlap, double stress, const std::string& what) {
    double sum = 0;
    for (int side = 0; side < 2; ++side)
      for (int32_t k = IA()[Record(1) + irw::HEADA + side]; k != 0; k = IA()[k + inw::NEXT]) {
        const double len = A()[k + inw::LEN];
        EXPECT_TRUE(len == 0 || len > 1e-3)
            << what << ": node at x " << A()[k + inw::X] << ", length " << len;
        if (len > 0 && stress != 0) {
          EXPECT_NEAR(A()[k + inw::FN] / len / -stress, 1.0, 0.05)
              << what << ": node at x " << A()[k + inw::X] << ", length " << len;
        }
        sum += len;
      }
    EXPECT_NEAR(sum / overlap, 1.0, 1e-3) << what << ": lengths sum to " << sum;
  }
};

// Settled in static small or large strain, then stepped on in large-strain dynamic stepping:
// the lengths sum to the overlap after the settle and after the steps, and each contact of
// the settle bears the block's weight over the overlap. The settle takes two end nodes in
// vertex contact with each other, or neither: each takes a quarter of the end stretch where
// both do, and where neither does, the one within the overlap its half on the other's
// segment and the one beyond it none.
TEST_P(JointEndsInTheWindow, SettledThenDynamicCountTheOverlapOnce) {
  const auto& [m, ends, joint] = GetParam();
  double b0 = 0, b1 = 4, c0 = m.d, c1 = 4 + m.d;
  if (ends != Ends::kBeyond) {
    c0 = 0;
    c1 = 4;
    const bool blockIn = (m.nb > m.nc) == (ends == Ends::kFinerWithin);
    (blockIn ? b0 : c0) = m.d;
    (blockIn ? b1 : c1) = 4 - m.d;
  }
  const int n = std::max(m.nb, m.nc);
  const auto rect = [](double x0, double y0, double x1) {
    return Num(x0) + "," + Num(y0) + " " + Num(x0) + "," + Num(y0 + 1) + " " + Num(x1) + "," +
           Num(y0 + 1) + " " + Num(x1) + "," + Num(y0);
  };
  const auto nulls = [&](int zones, int j) {
    return zones < n ? "model null i " + std::to_string(zones + 1) + " " + std::to_string(n) +
                           " j " + std::to_string(j) + ";"
                     : std::string();
  };
  const double overlap = std::min(b1, c1) - std::max(b0, c0);
  for (const char* settle : {"set small", "set large"}) {
    Run("new;config dynamic;grid " + std::to_string(n) + " 3;model elastic;model null j 2;" +
        nulls(m.nb, 1) + nulls(m.nc, 3) + "gen " + rect(b0, 0, b1) + " i 1 " +
        std::to_string(m.nb + 1) + " j 1 2;gen " + rect(c0, 1, c1) + " i 1 " +
        std::to_string(m.nc + 1) +
        " j 3 4;prop dens 2000 bulk 2e8 shear 1e8;fix x y j 3 4;int 1 aside from 1 2 to " +
        std::to_string(m.nb + 1) + " 2 bside from 1 3 to " + std::to_string(m.nc + 1) +
        " 3;int 1 kn 1e8 ks 1e8 fric 30;int 1 " + joint + ";set grav 10;" + settle +
        ";set dyn off;solve");
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
    CheckSum(overlap, 2000 * 10 * (b1 - b0) / overlap, std::string(settle) + ", settled");
    Run("set large;set dyn on;set dy_damp rayleigh 0.5 10 mass;solve dytime 1.5");
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
    CheckSum(overlap, 0, std::string(settle) + ", then dynamic");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Iface, JointEndsInTheWindow,
    ::testing::Combine(::testing::Values(WindowMesh{1, 4, 1.5e-4}, WindowMesh{1, 4, 3.5e-4},
                                         WindowMesh{4, 1, 1.5e-4}, WindowMesh{4, 1, 3.5e-4},
                                         WindowMesh{2, 3, 1.4e-4}, WindowMesh{2, 3, 1.9e-4},
                                         WindowMesh{3, 2, 1.4e-4}, WindowMesh{3, 2, 1.9e-4}),
                       ::testing::Values(Ends::kBeyond, Ends::kFinerWithin, Ends::kCoarserWithin),
                       ::testing::Values("glue", "tbond 1e6")),
    [](const ::testing::TestParamInfo<WindowRow>& info) {
      const WindowMesh& m = std::get<0>(info.param);
      return "Block" + std::to_string(m.nb) + "Ceiling" + std::to_string(m.nc) + "Offset" +
             std::to_string(static_cast<int>(m.d * 1e6 + 0.5)) + "um" +
             kEndsName[static_cast<int>(std::get<1>(info.param))] +
             (std::get<2>(info.param)[0] == 'g' ? "Glued" : "Bonded");
    });

}  // namespace

namespace {

class JointShareUnderStrain : public Iface, public ::testing::WithParamInterface<double> {};

// The block of BlockWithinTheCeiling settled in static small strain on a glued joint: each
// end node of the block holds its half of the stretch to the ceiling's next node (0.45 m),
// the ceiling's node beyond it none. The grid is then stretched along the joint by a strain
// e and stepped in large-strain dynamic stepping: the node beyond each end takes what the
// end node leaves of their half, e/2 of the stretch as it was, where that passes a
// hundredth of the stretch (e above 2 %), else nothing; the two never hold more than half.
TEST_P(JointShareUnderStrain, NodeBeyondTheEndTakesWhatTheStrainAdds) {
  const double e = GetParam();
  Run(Hanging(JointEnds{"", 0.1, 3.9, 0, 4}) +
      "int 1 kn 1e8 ks 1e8 fric 30;int 1 glue;set grav 10;set small;set dyn off;solve;"
      "ini x mul " + Num(1 + e) + ";set large;set dyn on;set dy_damp rayleigh 0.5 10 mass;step 10");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  const int32_t ir = Record(1);
  // (end node of the block, the ceiling's node beyond it, the ceiling's next node inwards)
  const int32_t ends[2][3] = {{Node(ir, 0, 0), Node(ir, 1, 4), Node(ir, 1, 3)},
                              {Node(ir, 0, 4), Node(ir, 1, 0), Node(ir, 1, 1)}};
  const bool takes = 0.5 * e / (1 + e) > 1e-2;
  EXPECT_EQ(takes, e > 0.0205);
  for (const auto& [t, n, next] : ends) {
    const double lt = A()[t + inw::LEN], len = A()[n + inw::LEN];
    EXPECT_NEAR(lt, 0.45, 1e-6);
    EXPECT_NEAR(len, takes ? 0.5 * e * 0.9 : 0.0, 1e-6) << "strain " << e;
    EXPECT_LE(lt + len, 0.5 * INTNDIST(A(), IA(), t, next) * (1 + 1e-6)) << "strain " << e;
  }
}

INSTANTIATE_TEST_SUITE_P(Iface, JointShareUnderStrain, ::testing::Values(0.015, 0.03, 0.05),
                         [](const ::testing::TestParamInfo<double>& info) {
                           return "Strain" + std::to_string(static_cast<int>(info.param * 1000)) +
                                  "PerMille";
                         });

}  // namespace
