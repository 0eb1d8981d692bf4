#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "frame/mainarray.h"
#include "grid/model_fixture.h"
#include "grid/prop.h"
#include "grid/random.h"
#include "grid/recaddr.h"
#include "models/modelif.h"

namespace {

constexpr double kRel = kDoubleBuild ? 1e-12 : 1e-6;

class Property : public ModelTest {
 protected:
  void SetUp() override { RANDRESET(); }
  static void Near(double got, double want) {
    EXPECT_NEAR(got, want, kRel * std::max(1.0, std::fabs(want)));
  }
};

TEST_F(Property, RandomDeviationFromAFreshStart) {
  s.Run(std::vector<std::string>{"grid 2 1", "model elastic", "property density 1000 rdev 100"});
  const double tol = kDoubleBuild ? 1e-5 : 1e-3;
  EXPECT_NEAR(RWord(1, 1, gw::DENS), 1188.42255, tol);
  EXPECT_NEAR(RWord(2, 1, gw::DENS), 1118.09317, tol);
  // The sequence goes on from one command to the next; the same seeds repeat it.
  s.Run("property density 1000 rdev 100");
  EXPECT_GT(std::fabs(RWord(1, 1, gw::DENS) - 1188.42255), 1e-2);
  RANDRESET();
  s.Run("property density 1000 rdev 100");
  EXPECT_NEAR(RWord(1, 1, gw::DENS), 1188.42255, tol);
  EXPECT_NEAR(RWord(2, 1, gw::DENS), 1118.09317, tol);
}

TEST_F(Property, LinearVariationOverTheRange) {
  s.Run(std::vector<std::string>{"grid 4 2", "model elastic", "prop shear 1e8 var 1e7 0"});
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 2; ++j) Near(Prop(i, j, 0), 1e8 + 1e7 * (i - 0.5) / 4);
  // One column of zones: its own width is the extent.
  s.Run("prop shear 2e8 var 1e7 0 i 2");
  Near(Prop(2, 1, 0), 2.05e8);
  Near(Prop(1, 1, 0), 1e8 + 1e7 * 0.125);
  s.Run("prop bulk 1e8 var 0 -1e6 rdev 0");
  Near(Prop(3, 1, 1), 1e8 - 1e6 * 0.25);
  Near(Prop(3, 2, 1), 1e8 - 1e6 * 0.75);
  // The corners of null zones do not count.
  s.Run(std::vector<std::string>{"model null i 4", "prop density 10 var 3 0"});
  Near(RWord(1, 1, gw::DENS), 10 + 3 * 0.5 / 3);
  Near(RWord(4, 1, gw::DENS), 10 + 3 * 3.5 / 3);
  // Only null zones in the range: the extents are -2e20 from minima of 1e20, so the
  // value moves by half the variation.
  s.Run("prop density 10 var 3 0 i 4");
  Near(RWord(4, 1, gw::DENS), 11.5);
}

TEST_F(Property, ZonesWithoutThePropertyRefuseIt) {
  s.Run(std::vector<std::string>{"grid 3 1", "model elastic", "model mohr i 2", "model null i 3"});
  const std::string out = s.Run("prop coh 1e6 dens 2000");
  EXPECT_NE(out.find("\n\n Warning ! cohesion     not accepted by     2 zone(s)\n"
                     "           that contain inappropriate or null models\n\n"),
            std::string::npos);
  EXPECT_EQ(out.find("density"), std::string::npos);
  EXPECT_EQ(Prop(2, 1, 2), 1e6);
  EXPECT_EQ(Prop(1, 1, 2), 0.0);  // elastic word 2 is a derived constant
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(RWord(i, 1, gw::DENS), 2000.0);
  // "tension" sits in different words for different models.
  s.Run("prop tens 5");
  EXPECT_EQ(Prop(2, 1, 6), 5.0);
}

TEST_F(Property, Errors) {
  EXPECT_EQ(Code("prop dens 1"), 12);
  s.Run(std::vector<std::string>{"grid 2 1", "model elastic"});
  struct Case {
    const char* line;
    int code;
  } cases[] = {
      {"prop xyz 1", 4},       {"prop coh", 8},          {"prop coh x", 3},
      {"prop coh 1 rdev", 8},  {"prop coh 1 var 1", 8},  {"prop coh 1 var 1 0 rdev 2", 4},
      {"prop perm 1", 78},     {"prop poro 1", 78},      {"prop k11 1", 78},
      {"prop spec_heat 1", 86}, {"prop dens 1 i 1 j", 8},
  };
  for (const auto& c : cases) EXPECT_EQ(Code(c.line), c.code) << c.line;
  // The names before the failing one keep their effect.
  EXPECT_EQ(Code("prop shear 5 xyz 1 bulk 3"), 4);
  EXPECT_EQ(Prop(1, 1, 0), 5.0);
  EXPECT_EQ(Prop(1, 1, 1), 0.0);
}

TEST_F(Property, FluidProperties) {
  s.Run("config gwflow");
  s.Run(std::vector<std::string>{"grid 2 1", "model elastic i 1"});
  const int32_t b = Opt(1, 1, cfg.ofgwblk);
  A()[b + 3] = 9;  // k12
  A()[b + 4] = 7;  // por_table
  A()[b + 5] = 8;  // per_table
  const std::string out = s.Run("prop perm 1e-10 por 0.3");
  Near(Fluid(1, 1, 1), 1e-10);
  Near(Fluid(1, 1, 2), 1e-10);
  EXPECT_EQ(Fluid(1, 1, 3), 0.0);
  EXPECT_EQ(Fluid(1, 1, 5), 0.0);
  Near(Fluid(1, 1, 0), 0.3);
  EXPECT_EQ(Fluid(1, 1, 4), 0.0);
  EXPECT_NE(out.find(" Warning ! permeability not accepted by     1 zone(s)"), std::string::npos);
  EXPECT_NE(out.find(" Warning ! porosity     not accepted by     1 zone(s)"), std::string::npos);
  A()[b + 5] = 8;
  s.Run("prop k22 2 vol 0.1");
  EXPECT_EQ(Fluid(1, 1, 2), 2.0);
  EXPECT_EQ(Fluid(1, 1, 5), 0.0);
  Near(Fluid(1, 1, 6), 0.1);
  // Porosity must be positive even where every zone would refuse it.
  EXPECT_EQ(Code("prop poro 0 i 2"), 79);
  EXPECT_EQ(Code("prop poro 0.5 rdev 0 var -1 0"), 79);  // the right edge reaches 0
}

TEST_F(Property, ThermalProperties) {
  s.Run("config thermal");
  s.Run(std::vector<std::string>{"grid 2 1", "model elastic", "model th_iso i 1",
                                 "model th_general i 2"});
  const std::string out = s.Run("prop con1 3 cond 4");
  EXPECT_EQ(Thermal(2, 1, 2), 3.0);   // con1 is th_general's third property
  EXPECT_EQ(Thermal(1, 1, 2), 4.0);   // conductivity is th_isotropic's third
  EXPECT_NE(out.find(" Warning ! con1         not accepted by     1 zone(s)"), std::string::npos);
  EXPECT_NE(out.find(" Warning ! conductivity not accepted by     1 zone(s)"), std::string::npos);
}

TEST_F(Property, ElasticModelReachedThroughModelAndProperty) {
  s.Run(std::vector<std::string>{"grid 2 1", "model elastic", "prop shear 1e8 bulk 2e8"});
  EXPECT_EQ(Prop(1, 1, 0), 1e8);
  EXPECT_EQ(Prop(1, 1, 1), 2e8);
  EXPECT_EQ(ZPROPVAL(A(), IA(), 2, 1, 2), 2e8);
  ZoneModelState st;
  ZMODCALL(A(), IA(), GPREC(1, 1), ModelService::kInitialise, st);
  Near(Prop(1, 1, 2), 2e8 + 4.0 / 3.0 * 1e8);  // K + 4G/3
  Near(Prop(1, 1, 3), 2e8 - 2.0 / 3.0 * 1e8);  // K - 2G/3
  Near(Prop(1, 1, 4), 2e8);                    // 2G
  s.Run("model null i 1");
  EXPECT_EQ(ZPROPVAL(A(), IA(), 1, 1, 1), 0.0);
}

TEST_F(Property, HelpListsModelsWithTheirProperties) {
  s.Run(std::vector<std::string>{"grid 1 1", "model mohr"});
  const std::string out = s.Run("prop help dens 5");
  EXPECT_NE(out.find("\n                        (mohr-coulomb)\n"
                     "shear_mod      bulk_mod       cohesion       friction       dilation\n"
                     "state          tension\n"),
            std::string::npos);
  EXPECT_NE(out.find("\n                        (null)\n                        (elastic)\n"),
            std::string::npos);
  EXPECT_EQ(RWord(1, 1, gw::DENS), 5.0);
}

TEST_F(Property, NoRoomForTheCacheStopsTheCommand) {
  s.Run(std::vector<std::string>{"grid 2 1", "model elastic", "model mohr i 2"});
  // The cache records are given back after each name and used again.
  s.Run("prop shear 1 coh 2");
  const int32_t after = mp.mfree;
  s.Run("prop shear 1 coh 2");
  EXPECT_EQ(mp.mfree, after);
  s.Run("prop shear 0");
  mp.mfree = marr.mainsz + 1;
  // The 3-entry records are on the free list now: use them up.
  int32_t r = 0;
  do GETMEM(A(), IA(), 3, r);
  while (!ERRFLG());
  CLRERR();
  EXPECT_EQ(Code("prop dens 7 shear 1e8 bulk 2"), 9);
  EXPECT_EQ(RWord(1, 1, gw::DENS), 7.0);
  EXPECT_EQ(Prop(1, 1, 0), 0.0);
  EXPECT_EQ(Prop(2, 1, 0), 0.0);
  EXPECT_EQ(Prop(1, 1, 1), 0.0);
}

}  // namespace
