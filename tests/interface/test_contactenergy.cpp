// Blocks launched along slopes, stopped by friction, against the closed form and the energy
// books of the run.
#include <cmath>
#include <cstdio>
#include <string>

#include "interface/energy_books.h"
#include "interface/iface_fixture.h"

namespace {

const double kPi = std::acos(-1.0);

std::string Num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.6g", v);
  return b;
}

// A 2 x 1 m block of 8 x 4 zones (density 2000, K 2e9, G 1e9) on a base of 0.5 m zones
// across a null row, settled under gravity tilted by theta at friction 45, then launched
// at v0 along the slope with friction phi in large strain.
class SlopeBlock : public Iface {
 protected:
  void Build(double theta, double kn, double x0, bool largeSettle) {
    const std::string b = "24";
    const int nb = 24;
    Run("config dynamic;set beep off;grid " + b + " 7;model elastic;model null j 3;"
        "model null i 9 " + b + " j 4 7;gen 0 0 0 1 12 1 12 0 i 1 " + std::to_string(nb + 1) + " j 1 3;"
        "gen " + Num(x0) + " 1 " + Num(x0) + " 2 " + Num(x0 + 2) + " 2 " + Num(x0 + 2) +
        " 1 i 1 9 j 4 8;prop dens 2000 bulk 2e9 shear 1e9;fix x y j 1 3;"
        "int 1 aside from 1 3 to " + std::to_string(nb + 1) + " 3 bside from 1 4 to 9 4;"
        "int 1 kn " + Num(kn) + " ks " + Num(kn) + " fric 45;set grav 10 " + Num(theta) +
        ";set dyn off;" + (largeSettle ? "set large;" : "") + "solve sratio 1e-5");
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
  }
  double MeanX() const {
    double x = 0;
    for (int i = 1; i <= 9; ++i) x += GpWord(i, 4, gw::XDISP);
    return x / 9;
  }
};

// The mean displacement along the slope of the block's bottom, the closed-form stopping
// distance and its time.
struct StopCase {
  const char* name;
  double theta, phi, kn, v0, x0;  // v0 < 0: launched up the slope
  bool largeSettle = false;       // settled in large strain
  bool damped = true;             // SET dy_damp rayleigh 0.05 100 stiffness
  bool stays = true;              // false: the law's flutter moves it on after the stop
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class SlopeStop : public SlopeBlock, public ::testing::WithParamInterface<StopCase> {
 protected:
  double distance = 0, stopTime = 0;
  void Launch(const StopCase& c) {
    Build(c.theta, c.kn, c.x0, c.largeSettle);
    if (HasFatalFailure()) return;
    const double th = c.theta * kPi / 180, mu = std::tan(c.phi * kPi / 180);
    const double decel = 10 * (std::cos(th) * mu + (c.v0 < 0 ? 1 : -1) * std::sin(th));
    distance = std::copysign(c.v0 * c.v0 / (2 * decel), c.v0);
    stopTime = std::fabs(c.v0) / decel;
    Run("int 1 fric " + Num(c.phi) + ";ini xvel 0 yvel 0 xdisp 0 ydisp 0;ini xvel " + Num(c.v0) +
        " i 1 9 j 4 8;set dyn on;set large");
    if (c.damped) Run("set dy_damp rayleigh 0.05 100 stiffness");
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
  }
};

// Launched along a slope on which friction holds it, the block stops where a rigid block
// would, v0^2 / (2 g (cos tan(phi) -+ sin)), and stays there; the energy books of the run
// balance, and the contact's own steps make none of it.
TEST_P(SlopeStop, StopsWhereFrictionStopsItAndStays) {
  const StopCase c = GetParam();
  Launch(c);
  ASSERT_FALSE(HasFatalFailure());
  EnergyBooks books;
  books.Open(A(), IA(), 2e9, 1e9);
  Run("solve dytime " + Num(stopTime + 0.2));
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  const double stopped = MeanX();
  EXPECT_NEAR(stopped / distance, 1.0, 0.02);
  Run("solve dytime " + Num(stopTime + 2.0));
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  if (c.stays) {
    EXPECT_LT(std::fabs(MeanX() - stopped), 1e-3);
  }
  const EnergyBooks::Terms b = books.Now();
  EXPECT_LT(std::fabs(b.Sum()), 0.01 * b.Largest()) << b.Text();
  EXPECT_LT(b.made, 0.01 * b.Largest()) << b.Text();
  EXPECT_NEAR(b.ledgerWork / b.contactWork, 1.0, 0.01) << b.Text();
  EXPECT_LT(std::fabs(b.unexplained), 1e-6 * b.Largest()) << b.Text();
}

INSTANTIATE_TEST_SUITE_P(
    Iface, SlopeStop,
    ::testing::Values(StopCase{"DownTwentyFriction30", 20, 30, 1e8, 2, 1.0},
                      StopCase{"DownNodesOffTheBaseNodes", 20, 30, 1e8, 2, 1.1},
                      StopCase{"DownFriction25", 20, 25, 1e8, 2, 1.0},
                      // Its static lengths on the aligned nodes are far from even per unit
                      // length: the first dynamic pass must not throw it off the base.
                      StopCase{"DownSettledInLargeStrain", 20, 30, 1e8, 2, 1.0, true, true, false},
                      StopCase{"UpStiff", 20, 23.594, 1e9, -2, 1.0},
                      StopCase{"DownVeryStiff", 20, 28.6326, 1e10, 1.5, 1.1}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// On soft contacts at a high friction, without damping, the block's contact springs
// flutter as it slides and it creeps on after it stops: the friction law's own flutter,
// fed by gravity through friction. The books still balance, and the contact's own steps
// make none of the energy.
TEST_F(SlopeStop, UndampedFlutterIsFedByGravityNotByTheContact) {
  Launch(StopCase{"Undamped", 20, 36.0524, 1e7, 1.5, 1.0, false, false, false});
  ASSERT_FALSE(HasFatalFailure());
  EnergyBooks books;
  books.Open(A(), IA(), 2e9, 1e9);
  Run("solve dytime 2");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  const EnergyBooks::Terms b = books.Now();
  EXPECT_LT(std::fabs(b.Sum()), 0.01 * b.Largest()) << b.Text();
  EXPECT_LT(b.made, 0.01 * b.Largest()) << b.Text();
  EXPECT_LT(std::fabs(b.unexplained), 1e-6 * b.Largest()) << b.Text();
  EXPECT_GT(MeanX(), distance + 0.01) << b.Text();  // it does creep on
}

}  // namespace
