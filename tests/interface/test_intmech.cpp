// Contact mechanics against closed-form answers: two blocks pressed together, Coulomb
// sliding under a shear load, the shear stress of a sheared joint, and a block sliding
// down a slope in dynamic stepping.
#include <algorithm>
#include <cmath>
#include <ostream>
#include <sstream>
#include <string>

#include "interface/iface_fixture.h"
#include "cycle/solvecommand.h"

namespace {

const double kTan30 = std::tan(std::acos(-1.0) / 6);

// sigma_n = 1e6 on the top of the upper block: the seam closes by sigma_n / kn, in small
// strain and in large strain (where every step locates the nodes afresh).
class NormalJump : public Iface, public ::testing::WithParamInterface<const char*> {};

TEST_P(NormalJump, IsStressOverStiffness) {
  TwoBlocks();
  Run(GetParam());
  Run("int 1 aside from 1 3 to 5 3 bside from 1 4 to 5 4 kn 1e10 ks 1e10 fric 30;"
      "fix x i 1;fix x i 5;fix y j 1;apply pressure 1e6 from 1 6 to 5 6;solve");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  for (int i = 1; i <= 5; ++i) {
    const double jump = GpWord(i, 4, gw::YDISP) - GpWord(i, 3, gw::YDISP);
    EXPECT_NEAR(jump, -1e-4, 1e-6) << "column " << i;
  }
  // Every node of a side carries the stress over its share of the seam.
  const int32_t ir = Record(1);
  double force = 0, length = 0;
  for (int side = 0; side < 2; ++side)
    for (int32_t n = IA()[ir + irw::HEADA + side]; n != 0; n = IA()[n + inw::NEXT]) {
      force += A()[n + inw::FN];
      length += A()[n + inw::LEN];
      EXPECT_EQ(IA()[n + inw::SLIP], 0);
    }
  EXPECT_NEAR(length, 4.0, 1e-6);
  EXPECT_NEAR(force / length, 1e6, 1e4);
}

INSTANTIATE_TEST_SUITE_P(Iface, NormalJump, ::testing::Values("set small", "set large"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.index == 0 ? "Small" : "Large");
                         });

// A thin layer (10 x 0.1) on a fixed block: normal stress 1e6, friction 30, no cohesion.
class Shear : public Iface {
 protected:
  void Layer(const std::string& props) {
    Run("grid 10 3;gen 0,0 0,3 10,3 10,0;model elastic;prop shear 1e9 bulk 2e9 dens 2000;"
        "model null j 2;ini y add -1 j 3;ini y add -1.9 j 4;"
        "int 1 aside from 1 2 to 11 2 bside from 1 3 to 11 3;int 1 kn 1e10 ks 1e10;"
        "int 1 " + props + ";fix x y j 1;apply pressure 1e6 from 1 4 to 11 4");
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
    ir = Record(1);
  }
  // Slip flags and mean shear stress of the nodes of the upper side in contact.
  int Slipping() const {
    int k = 0;
    for (int32_t n = IA()[ir + irw::HEADB]; n != 0; n = IA()[n + inw::NEXT])
      k += IA()[n + inw::SLIP];
    return k;
  }
  double ShearStress() const {
    double f = 0, l = 0;
    for (int side = 0; side < 2; ++side)
      for (int32_t n = IA()[ir + irw::HEADA + side]; n != 0; n = IA()[n + inw::NEXT]) {
        f += std::fabs(A()[n + inw::FS]);
        l += A()[n + inw::LEN];
      }
    return f / l;
  }
  int32_t ir = 0;
};

TEST_F(Shear, BelowTheFrictionLimitNoSlip) {
  Layer("fric 30");
  Run("apply sstress " + std::to_string(0.9 * 1e6 * kTan30) + " from 1 4 to 11 4;solve");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  EXPECT_LT(sc.ratmax, sc.sratlim);  // solved
  EXPECT_EQ(Slipping(), 0);
  EXPECT_NEAR(ShearStress(), 0.9 * 1e6 * kTan30, 0.02 * 1e6 * kTan30);
  EXPECT_LT(std::fabs(GpWord(6, 4, gw::XDISP)), 1e-3);
}

TEST_F(Shear, AboveTheFrictionLimitKeepsSliding) {
  Layer("fric 30");
  Run("apply sstress " + std::to_string(1.1 * 1e6 * kTan30) + " from 1 4 to 11 4;step 2000");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  double last = GpWord(6, 4, gw::XDISP);
  for (int k = 0; k < 3; ++k) {
    Run("step 1");
    const double now = GpWord(6, 4, gw::XDISP);
    EXPECT_GT(now, last);
    last = now;
  }
  EXPECT_EQ(Slipping(), 11);
  EXPECT_NEAR(ShearStress(), 1e6 * kTan30, 0.01 * 1e6 * kTan30);
}

// A shear velocity on the top: the shear stress levels at c + sigma_n tan(phi).
TEST_F(Shear, StressLevelsAtTheCoulombLimit) {
  for (double c : {0.0, 1e5}) {
    Layer("fric 30 coh " + std::to_string(c));
    Run("fix x j 4;ini xvel 1e-6 j 4;step 3000");
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
    const double first = ShearStress();
    Run("step 1000");
    const double limit = c + 1e6 * kTan30;
    EXPECT_NEAR(first, limit, 0.01 * limit) << "c " << c;
    EXPECT_NEAR(ShearStress(), limit, 0.01 * limit) << "c " << c;
    Run("new");
  }
}

// A 4 x 2 elastic block on a stiff interface over a fixed base, gravity 10 at 30 degrees,
// friction 20, stepped dynamically from rest: the block slides whole, x = a t^2 / 2 with
// a = g (sin 30 - cos 30 tan 20), and the dynamic step never grows while contacts open and
// close under it.
class DynamicSlide : public Iface, public ::testing::WithParamInterface<const char*> {};

TEST_P(DynamicSlide, WholeBlockAtTheClosedFormWithASteadyStep) {
  Run("config dynamic;grid 10 5;model elastic;model null j 3;model null i 1 3 j 4 5;"
      "model null i 8 10 j 4 5;gen 0 0 0 2 10 2 10 0 j 1 3;gen 3 2 3 4 7 4 7 2 i 4 8 j 4 6;"
      "prop dens 2000 bulk 2e8 shear 1e8;fix x y j 1 3;"
      "int 1 aside from 1 3 to 11 3 bside from 4 4 to 8 4;int 1 kn 1e10 ks 1e10 fric 40;"
      "set grav 10 30;solve");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  Run("int 1 fric 20;ini xvel 0 yvel 0 xdisp 0 ydisp 0;set dyn on;" + std::string(GetParam()) +
      ";step 10");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  const double first = sc.dyndt;
  ASSERT_GT(first, 0.0);
  double largest = first;
  // The block rings a little on the stiff contact: its spread is taken as a mean over
  // the last tenth of a second.
  double spread = 0;
  int samples = 0;
  while (sc.dytime < 0.5 && errs.ierlst == 0) {
    Run("step 10");
    largest = std::max(largest, double(sc.dyndt));
    if (sc.dytime >= 0.4) {
      double lo = 1e30, hi = -1e30;
      for (int j = 4; j <= 6; ++j)
        for (int i = 4; i <= 8; ++i) {
          lo = std::min(lo, GpWord(i, j, gw::XDISP));
          hi = std::max(hi, GpWord(i, j, gw::XDISP));
        }
      spread += hi - lo;
      ++samples;
    }
  }
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  EXPECT_LE(largest, first * 1.01);  // the node spacing moves a little in large strain
  const double pi = std::acos(-1.0), t = sc.dytime;
  const double a = 10 * (std::sin(pi / 6) - std::cos(pi / 6) * std::tan(pi / 9));
  const double slide = 0.5 * a * t * t;
  for (int j = 4; j <= 6; ++j)
    for (int i = 4; i <= 8; ++i)
      EXPECT_NEAR(GpWord(i, j, gw::XDISP), slide, 0.02 * slide) << "(" << i << "," << j << ")";
  ASSERT_GT(samples, 0);
  EXPECT_LT(spread / samples, 0.01 * slide);
}

// The same block on a frictionless interface, under vertical gravity, resting on the base
// or dropped through a 1 cm gap, stepped dynamically without damping: its centre of mass
// never rises above where it started, as no work is done on it.
class DynamicDrop : public Iface, public ::testing::WithParamInterface<double> {};

TEST_P(DynamicDrop, NeverRisesAboveItsStart) {
  const std::string y0 = std::to_string(2 + GetParam()), y1 = std::to_string(4 + GetParam());
  Run("config dynamic;grid 10 5;model elastic;model null j 3;model null i 1 3 j 4 5;"
      "model null i 8 10 j 4 5;gen 0 0 0 2 10 2 10 0 j 1 3;gen 3 " + y0 + " 3 " + y1 + " 7 " +
      y1 + " 7 " + y0 + " i 4 8 j 4 6;prop dens 2000 bulk 2e8 shear 1e8;fix x y j 1 3;"
      "int 1 aside from 1 3 to 11 3 bside from 4 4 to 8 4;int 1 kn 1e10 ks 1e10 fric 0;"
      "set grav 10;set dyn on;set large");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  double highest = -1e30, lowest = 1e30;
  while (sc.dytime < 1.0 && errs.ierlst == 0) {
    Run("step 10");
    // Every grid point of the block carries the same share of its mass but the edges.
    double sum = 0, mass = 0;
    for (int j = 4; j <= 6; ++j)
      for (int i = 4; i <= 8; ++i) {
        const double m = (i == 4 || i == 8 ? 0.5 : 1.0) * (j == 5 ? 1.0 : 0.5);
        sum += m * GpWord(i, j, gw::YDISP);
        mass += m;
      }
    highest = std::max(highest, sum / mass);
    lowest = std::min(lowest, sum / mass);
  }
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  EXPECT_LT(highest, 1e-5);
  EXPECT_LT(lowest, -GetParam());  // it did fall onto the base
}

INSTANTIATE_TEST_SUITE_P(Iface, DynamicDrop, ::testing::Values(0.0, 0.01),
                         [](const ::testing::TestParamInfo<double>& info) {
                           return std::string(info.index == 0 ? "Resting" : "ThroughAGap");
                         });

INSTANTIATE_TEST_SUITE_P(Iface, DynamicSlide, ::testing::Values("set small", "set large"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.index == 0 ? "Small" : "Large");
                         });

}  // namespace

namespace {

struct ReversalCase {
  const char* name;
  const char* stepping;
  bool large;  // large-strain dynamic stepping
};
void PrintTo(const ReversalCase& c, std::ostream* os) { *os << c.name; }

class DilationReversal : public Iface, public ::testing::WithParamInterface<ReversalCase> {};

// A 4 x 1 m block settled on a cohesive, dilatant joint (dilation 10 degrees) slides one way
// and then back. The slip of the first way pushes the block up; the reversal takes that
// dilation back out of the normal force, and where it takes more than the joint bears the
// contact opens in tension (no shear, slip) as the law has it: in static stepping as in
// small-strain dynamic stepping, whose steps that do not part the sides are no case of the
// rounding of a tilted normal. The ledger of the contact steps books openings and no
// force set by the rounding rule. In large-strain dynamic stepping such a tension, where
// the sides still touch, is taken for the rounding of the geometry and set to 0 without
// opening the contact: the ledger books forces set by the rounding rule.
TEST_P(DilationReversal, OpensWhereTheReversalLeavesTension) {
  const ReversalCase& c = GetParam();
  Run(std::string("config dynamic;grid 4 3;model elastic;model null j 2;"
                  "gen 0 0 0 1 4 1 4 0 i 1 5 j 1 2;gen 0 1 0 2 4 2 4 1 i 1 5 j 3 4;"
                  "prop dens 2000 bulk 2e8 shear 1e8;fix x y j 1 2;"
                  "int 1 aside from 1 2 to 5 2 bside from 1 3 to 5 3;"
                  "int 1 kn 1e8 ks 1e8 fric 30 dil 10 cohesion 1e3;set grav 10;set dyn off;solve"));
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  contactLedger = ContactLedger{};
  contactLedger.on = true;
  Run(c.stepping);
  const ContactLedger books = contactLedger;
  contactLedger = ContactLedger{};
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  EXPECT_NE(books.dilation, 0) << c.name << ": the dilation taken back";
  if (c.large) {
    EXPECT_NE(books.rounding, 0) << c.name << ": tension where the sides touch set to 0";
  } else {
    EXPECT_NE(books.opened, 0) << c.name << ": contacts opened at the reversal";
    EXPECT_EQ(books.rounding, 0) << c.name << ": no force set by the rounding rule";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Iface, DilationReversal,
    ::testing::Values(ReversalCase{"SmallStrainDynamic",
                                   "set dyn on;ini xvel 0.2 j 3 4;solve dytime 0.2;"
                                   "ini xvel -0.2 j 3 4;solve dytime 0.4",
                                   false},
                      ReversalCase{"Static",
                                   "fix x j 4;ini xvel 1e-5 j 4;step 1000;"
                                   "ini xvel -1e-5 j 4;step 1000",
                                   false},
                      ReversalCase{"LargeStrainDynamic",
                                   "set dyn on;set large;ini xvel 0.2 j 3 4;solve dytime 0.2;"
                                   "ini xvel -0.2 j 3 4;solve dytime 0.4",
                                   true}),
    [](const ::testing::TestParamInfo<ReversalCase>& info) {
      return std::string(info.param.name);
    });

}  // namespace

namespace {

struct PartingCase {
  const char* name;
  const char* stepping;
  bool opens;
};
void PrintTo(const PartingCase& c, std::ostream* os) { *os << c.name; }

class HairParting : public Iface, public ::testing::WithParamInterface<PartingCase> {};

// A cohesive joint at no normal force slides (1e-5 a step) while its sides part by a hair
// (1e-15 of the slip, within what the rounding of a normal gives as it slips): the trial
// tension opens the contact (no shear, slip) in static stepping, where the law stands as it
// is; in small-strain dynamic stepping the joint is taken as closed and keeps its shear.
TEST_P(HairParting, OpensInStaticSteppingOnly) {
  const PartingCase c = GetParam();
  Run(std::string("config dynamic;grid 4 3;model elastic;model null j 2;"
                  "gen 0 0 0 1 4 1 4 0 i 1 5 j 1 2;gen 0 1 0 2 4 2 4 1 i 1 5 j 3 4;"
                  "prop dens 2000 bulk 2e8 shear 1e8;fix x y j 1 2;"
                  "int 1 aside from 1 2 to 5 2 bside from 1 3 to 5 3;"
                  "int 1 kn 1e8 ks 1e8 fric 30 cohesion 1e4;") +
      c.stepping);
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  const double dt = cfg.idynon != 0 ? double(sc.dyndt) : 1.0;
  std::ostringstream v;
  v.precision(6);
  v << "ini xvel " << 1e-5 / dt << " yvel " << 1e-20 / dt << " j 3 4;step 1";
  Run(v.str());
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  for (int32_t n = IA()[Record(1) + irw::HEADA + 1]; n != 0; n = IA()[n + inw::NEXT]) {
    const int i = IA()[n + inw::I];
    EXPECT_EQ(A()[n + inw::FN], 0) << c.name << " node " << i;
    if (c.opens) {
      EXPECT_EQ(A()[n + inw::FS], 0) << c.name << " node " << i;
      EXPECT_EQ(IA()[n + inw::SLIP], 1) << c.name << " node " << i;
    } else {
      EXPECT_NE(A()[n + inw::FS], 0) << c.name << " node " << i;
      EXPECT_EQ(IA()[n + inw::SLIP], 0) << c.name << " node " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Iface, HairParting,
    ::testing::Values(PartingCase{"Static", "set dyn off;step 1", true},
                      PartingCase{"SmallStrainDynamic", "set dyn on;step 1", false}),
    [](const ::testing::TestParamInfo<PartingCase>& info) { return std::string(info.param.name); });

}  // namespace
