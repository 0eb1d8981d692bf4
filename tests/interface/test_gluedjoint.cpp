// A glued joint takes the trial forces in every stepping: it holds a block hanging from it
// in tension, and one on a slope steeper than its friction in shear, with the forces that
// hold the block, and stretches by those forces over its stiffness.
#include <cmath>
#include <ostream>
#include <string>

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
