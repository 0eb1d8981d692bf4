// Blocks launched along slopes, stopped by friction, against the closed form and the energy
// books of the run.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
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
    Run("config dynamic;set beep off;grid 24 7;model elastic;model null j 3;"
        "model null i 9 24 j 4 7;gen 0 0 0 1 12 1 12 0 i 1 25 j 1 3;"
        "gen " + Num(x0) + " 1 " + Num(x0) + " 2 " + Num(x0 + 2) + " 2 " + Num(x0 + 2) +
        " 1 i 1 9 j 4 8;prop dens 2000 bulk 2e9 shear 1e9;fix x y j 1 3;"
        "int 1 aside from 1 3 to 25 3 bside from 1 4 to 9 4;"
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
  EXPECT_LT(std::fabs(b.unexplained), kRounding * b.Largest()) << b.Text();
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
  EXPECT_LT(std::fabs(b.unexplained), kRounding * b.Largest()) << b.Text();
  EXPECT_GT(MeanX(), distance + 0.01) << b.Text();  // it does creep on
}

// Cases drawn at random: a block of 1-5 zones across and 1-2 rows on a base of 4-12 zones
// of its own spacing, its nodes anywhere against the base's, kn 1e7-1e10, friction 0-35,
// cohesion, a bond, gravity tilted up to 25 degrees, launched along the base or dropped a
// little, at SET update 1, 2 or the default, by SOLVE or repeated STEP 1, damped or not.
// In each, the contact's steps keep the ledger's identity, friction never gives energy
// back, the dashpots take and never give, and the contact makes no energy, neither by the
// ledger's terms nor by the energy the grid holds. The whole books balance within 5 % of
// their largest term in every case and within 1 % in most (about 87 % of 200): where they
// miss, the ledger's work and the contact work measured at the grid points part by 1 to 5 %
// (bonded joints, and blocks that start out of equilibrium). MURA_RANDOM_CONTACTS=n runs
// n of them (24 by default); MURA_RANDOM_SHOW lists their books.
class RandomContact : public Iface {};

TEST_F(RandomContact, MakesNoEnergyAndTheBooksBalance) {
  const char* env = std::getenv("MURA_RANDOM_CONTACTS");
  const int count = env != nullptr ? std::atoi(env) : 24;
  std::mt19937 rng(20261216);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  int balanced = 0;  // within 1 %
  for (int k = 0; k < count; ++k) {
    s.Run("new");
    const int nb = 4 + static_cast<int>(u(rng) * 9), nk = 1 + static_cast<int>(u(rng) * 5);
    const int rows = u(rng) < 0.5 ? 1 : 2;
    const double db = 0.4 + 0.8 * u(rng), dk = 0.3 + 0.7 * u(rng);
    // Four digits, so that a GENERATE line stays within 80 columns.
    const auto r4 = [](double v) { return std::stod(Num(std::round(v * 1e4) / 1e4)); };
    const double lb = r4(nb * db), lk = r4(std::min(nk * dk, 0.8 * lb));
    const double x0 = r4(u(rng) * (lb - lk)), gap = u(rng) < 0.3 ? r4(0.02 * u(rng)) : 0.0;
    const double kn = std::pow(10.0, 7 + 3 * u(rng)), fric = 35 * u(rng), theta = 25 * u(rng);
    const double v0 = u(rng) < 0.5 ? 0.0 : 4 * u(rng) - 2;
    const int nc = std::max(nb, nk), top = 3 + rows;
    std::string lines = "config dynamic;set beep off;grid " + std::to_string(nc) + " " +
                        std::to_string(2 + rows) + ";model elastic;model null j 2;";
    if (nb < nc) lines += "model null i " + std::to_string(nb + 1) + " " + std::to_string(nc) + " j 1;";
    if (nk < nc)
      lines += "model null i " + std::to_string(nk + 1) + " " + std::to_string(nc) + " j 3 " +
               std::to_string(2 + rows) + ";";
    lines += "gen 0 0 0 1 " + Num(lb) + " 1 " + Num(lb) + " 0 i 1 " + std::to_string(nb + 1) + " j 1 2;";
    lines += "gen " + Num(x0) + " " + Num(1 + gap) + " " + Num(x0) + " " + Num(1 + gap + rows) + " " +
             Num(x0 + lk) + " " + Num(1 + gap + rows) + " " + Num(x0 + lk) + " " + Num(1 + gap) +
             " i 1 " + std::to_string(nk + 1) + " j 3 " + std::to_string(top) + ";";
    lines += "prop dens 2000 bulk 2e9 shear 1e9;fix x y j 1 2;int 1 aside from 1 2 to " +
             std::to_string(nb + 1) + " 2 bside from 1 3 to " + std::to_string(nk + 1) +
             " 3;int 1 kn " + Num(kn) + " ks " + Num(kn) + " fric " + Num(fric);
    if (u(rng) < 0.3) lines += " cohesion 1e3";
    if (u(rng) < 0.2) lines += " tbond 1e6";
    lines += ";set grav 10 " + Num(theta) + ";set dyn on;set large";
    if (v0 != 0) lines += ";ini xvel " + Num(v0) + " j 3 " + std::to_string(top);
    const double pick = u(rng);
    if (pick < 0.25) lines += ";set update 1";
    else if (pick < 0.5) lines += ";set update 2";
    if (u(rng) < 0.5) lines += ";set dy_damp rayleigh 0.05 100 stiffness";
    Run(lines);
    ASSERT_EQ(errs.ierlst, 0) << "case " << k << ": " << s.Output();
    EnergyBooks books;
    books.Open(A(), IA(), 2e9, 1e9);
    if (u(rng) < 0.3) {
      for (int n = 0; n < 300 && errs.ierlst == 0; ++n) Run("step 1");
    } else {
      Run("solve dytime 0.3");
    }
    ASSERT_EQ(errs.ierlst, 0) << "case " << k << ": " << s.Output();
    const EnergyBooks::Terms b = books.Now();
    const double big = b.Largest();
    if (std::getenv("MURA_RANDOM_SHOW") != nullptr)
      std::printf("case %d t %.3f [%s] | %s\n", k, double(sc.dytime),
                  lines.substr(lines.find("int 1 kn")).c_str(), b.Text().c_str());
    EXPECT_LT(std::fabs(b.unexplained), kRounding * big + 1e-9) << "case " << k << ": " << b.Text();
    EXPECT_GE(b.friction, 0.0) << "case " << k << ": " << b.Text();
    EXPECT_LT(b.made, 0.01 * big) << "case " << k << ": " << b.Text();
    EXPECT_LT(std::fabs(b.Sum()), 0.05 * big) << "case " << k << ": " << b.Text();
    EXPECT_LT(std::fabs(b.ledgerWork - b.contactWork), 0.05 * big)
        << "case " << k << ": " << b.Text();
    EXPECT_GE(b.contactDamping, 0.0) << "case " << k << ": " << b.Text();
    // Measured at the grid: its energy never rises above its start, with what the springs
    // held then, by more than a small part of the case's, the launch's kinetic energy and
    // what gravity gave.
    const double scale = b.launch + std::max(0.0, -b.potential);
    EXPECT_LT(b.gridRise - b.initial, 0.01 * scale + 1e-9) << "case " << k << ": " << b.Text();
    if (std::fabs(b.Sum()) < 0.01 * big) ++balanced;
  }
  EXPECT_GE(balanced, count * 3 / 4);
}

}  // namespace
