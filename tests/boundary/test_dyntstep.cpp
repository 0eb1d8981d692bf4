// The dynamic time step, multi-step ratios, zone impedances, quiet-boundary dashpots, and
// wave propagation in an elastic column against the closed-form wave speeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "boundary/applied.h"
#include "boundary/boundary.h"
#include "boundary/dynstep.h"
#include "frame/alloc.h"
#include "frame/errors.h"
#include "flow/gwflow.h"
#include "app/session.h"
#include "frame/tokens.h"
#include "interface/attach.h"
#include "grid/recaddr.h"
#include "records/gridrec.h"
#include "records/structrec.h"
#include "solver/mechsolve.h"
#include "records/mechstate.h"
#include "records/gpb.h"
#include "testutil.h"
#include "../solver/testgrid.h"

namespace {

using testutil::Count;
using testutil::SplitLines;

constexpr bool kSp = !kDoubleBuild;
const double kRel = kSp ? 2e-5 : 1e-9;

class DynStep : public ::testing::Test {
 protected:
  MuraSession s{400000};
  Real* A() { return s.A(); }
  int32_t* IA() { return s.IA(); }
  std::string Run(const std::string& lines) {
    errs.ierlst = 0;
    return s.Run(SplitLines(lines));
  }
  double Opt(int i, int j, int32_t of) { return A()[GPREC(i, j) + OPTW(of)]; }
  int32_t Flags(int i, int j) { return IA()[GPREC(i, j) + gw::FLAGS]; }
  void Near(double got, double want, const std::string& what) {
    EXPECT_NEAR(got, want, std::fabs(want) * kRel + 1e-30) << what;
  }
};

// Impedances rho*sqrt(M/rho) and rho*sqrt(G/rho), with the pore fluid's stiffness and mass.
TEST_F(DynStep, ZoneImpedances) {
  Run("config dynamic;grid 1 1;model elastic;prop dens 2000 bulk 1e8 shear 6e7");
  const int32_t z = GPREC(1, 1);
  ZMODULI(A(), IA(), z, 1);
  Near(zimpp, 6.0e5, "p");
  Near(zimps, std::sqrt(1.2e11), "s");
  Near(zrho, 2000, "rho");

  Run("new;config gwflow dynamic;grid 1 1;model elastic;"
      "prop dens 2000 bulk 1e8 shear 6e7 poros 0.3 perm 1;water bulk 2e9 density 1000");
  ASSERT_NE(IA()[z + OPTW(cfg.ofgwmod)], gm::NULLMODEL);
  ZMODULI(A(), IA(), z, 1);
  Near(zimpp, std::sqrt((1.8e8 + 2e9 / double(Real(0.3))) * 2300), "p with fluid");
  EXPECT_NEAR(zimpp, 3.96829e6, 1e1);
  EXPECT_NEAR(zimps, 3.71484e5, 1.0);
  Near(zrho, 2300, "rho with water");
  ZMODULI(A(), IA(), z, 0);  // without the fluid
  Near(zimpp, 6.0e5, "p dry");
  Run("set fastflow on");
  ZMODULI(A(), IA(), z, 1);
  EXPECT_NEAR(zimpp, 6.43428e5, 1.0);
  Run("set fastflow off;set biot on");
  A()[IA()[z + OPTW(cfg.ofgwblk)] + gfb::BIOT_C] = static_cast<Real>(0.5);
  ZMODULI(A(), IA(), z, 1);
  Near(zimpp, std::sqrt((1.8e8 + 0.25 * 2e9 / double(Real(0.3))) * 2300), "p with biot 0.5");
  // The null fluid model: neither stiffness nor water.
  IA()[z + OPTW(cfg.ofgwmod)] = gm::NULLMODEL;
  ZMODULI(A(), IA(), z, 1);
  Near(zimpp, 6.0e5, "p null fluid");
  Near(zrho, 2000, "rho null fluid");
  // Density 0 or a null zone: no impedances.
  A()[z + gw::DENS] = 0;
  ZMODULI(A(), IA(), z, 1);
  EXPECT_EQ(zimpp, 0.0);
  EXPECT_EQ(zimps, 0.0);
  IA()[z + gw::MODEL] = gm::NULLMODEL;
  ZMODULI(A(), IA(), z, 1);
  EXPECT_EQ(zimpp, 0.0);
}

TEST_F(DynStep, MultiStepRatios) {
  const struct {
    double ratio;
    int32_t limit, want;
  } cases[] = {
      {3.99, 0, 2},  {4.0, 0, 4},  {100, 0, 32}, {100, 8, 8},      {0.4, 0, 0},
      {1.0, 0, 1},   {0.6, 0, 1},  {2.0, 0, 2},  {1e30, 1 << 30, 1 << 30},
      // 2^40 and 2^63: formed in 64 bits, clamped to the limit, never wrapped.
      {1099511627776.0, 1 << 20, 1 << 20},       {9.3e18, 1 << 30, 1 << 30},
      {40, 1 << 30, 32},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MSTPRAT(c.ratio * 1e-4, 1e-4, c.limit), c.want) << c.ratio << " " << c.limit;
  EXPECT_EQ(MSTPRAT(5, 0, 0), 1);
}

// xquiet yquiet along the base of a 2 x 2 grid of 1 m zones: per segment end
// cs*L/2 = 5e5 in x and cp*L/2 = 9.129e5 in y, doubled where two segments meet.
TEST_F(DynStep, QuietDashpots) {
  Run("config dynamic;grid 2 2;model elastic;prop dens 1000 bulk 2e9 shear 1e9;"
      "apply xquiet yquiet from 1 1 to 3 1;step 1");
  ASSERT_EQ(errs.ierlst, 0);
  const double cs = 0.5 * std::sqrt(1e9 * 1000), cp = 0.5 * std::sqrt((2e9 + 4e9 / 3) * 1000);
  for (int i = 1; i <= 3; ++i) {
    const double f = i == 2 ? 2.0 : 1.0;
    Near(Opt(i, 1, cfg.ofquietx), f * cs, "D7");
    Near(Opt(i, 1, cfg.ofquiety), f * cp, "D8");
    EXPECT_EQ(Flags(i, 1) & (gf::QUIETX | gf::QUIETY), gf::QUIETX | gf::QUIETY);
    EXPECT_EQ(Opt(i, 1, cfg.ofdy9), 0.0);
    EXPECT_EQ(Opt(i, 2, cfg.ofquietx), 0.0);
    EXPECT_EQ(Flags(i, 2) & (gf::QUIETX | gf::QUIETY), 0);
  }
  EXPECT_NEAR(cs, 5.0e5, 1);
  EXPECT_NEAR(cp, 9.129e5, 1e2);

  // nquiet on the left side (local axes, n only): the normal is x there.
  Run("apply nquiet from 1 3 to 1 1;step 1");
  ASSERT_EQ(errs.ierlst, 0);
  Near(Opt(1, 2, cfg.ofquietx), 2 * cp, "left side x");
  EXPECT_EQ(Opt(1, 2, cfg.ofquiety), 0.0);
}

// A grid point turned to local axes by another item takes that item's cosines for the
// dashpots of a quiet item in x-y: along the left side s is -y and n is x.
TEST_F(DynStep, QuietAtPointWithLocalAxesOfAnotherItem) {
  Run("config dynamic;grid 2 2;model elastic;prop dens 1000 bulk 2e9 shear 1e9;"
      "apply saccel 0 from 1 2 to 1 3;apply xquiet yquiet from 1 1 to 1 2;step 1");
  ASSERT_EQ(errs.ierlst, 0);
  ASSERT_NE(Flags(1, 2) & gf::LOCALAX, 0);
  ASSERT_EQ(Flags(1, 1) & gf::LOCALAX, 0);
  const double cs = 0.5 * std::sqrt(1e9 * 1000), cp = 0.5 * std::sqrt((2e9 + 4e9 / 3) * 1000);
  // Global axes: the normal x gets cp, the tangent y gets cs.
  Near(Opt(1, 1, cfg.ofquietx), cp, "x dashpot");
  Near(Opt(1, 1, cfg.ofquiety), cs, "y dashpot");
  // Local axes of the saccel item: s along the side gets cs, n across it cp.
  const int32_t n = IA()[GPREC(1, 2) + gw::APPREC];
  const double c = A()[n + an::COS], sn = A()[n + an::SIN];
  ASSERT_NEAR(std::fabs(sn), 1.0, 1e-6);
  Near(Opt(1, 2, cfg.ofquietx), cp * c * c + cs * sn * sn, "s dashpot");
  Near(Opt(1, 2, cfg.ofquiety), cp * sn * sn + cs * c * c, "n dashpot");
  Near(Opt(1, 2, cfg.ofquietx), cs, "s dashpot is the shear one");
  EXPECT_EQ(Flags(1, 2) & (gf::QUIETX | gf::QUIETY), gf::QUIETX | gf::QUIETY);
}

// A quiet segment that is not a grid side stops the step with an error, and says so in
// the pager (and log), instead of leaving the rest of the boundary undamped.
TEST_F(DynStep, BadQuietSegmentStopsWithError) {
  Run("config dynamic;grid 2 2;model elastic;prop dens 1000 bulk 2e9 shear 1e9;"
      "apply xquiet yquiet from 1 1 to 3 1;step 1");
  ASSERT_EQ(errs.ierlst, 0);
  const int32_t item = mp.iappnt;
  const int32_t second = IA()[IA()[item + ai::HEAD] + an::LINK];
  IA()[second + an::J] = 3;  // (1,1) to (2,3): not neighbours
  const size_t before = s.Output().size();
  CLRERR();
  APPQET(A(), IA());
  EXPECT_TRUE(ERRFLG());
  EXPECT_EQ(errs.iercod, 176);
  const std::string out = s.Output().substr(before);
  EXPECT_NE(out.find(" error in APPQET: i1,j1,i2,j2 "), std::string::npos) << out;
  CLRERR();
}

TEST_F(DynStep, StepAndItsBounds) {
  // One zone of 1 m, free: the critical step from the static mass terms, with rho 1000.
  const std::string base = "config dynamic;grid 2 2;model elastic;prop dens 1000 bulk 2e9 shear 1e9;";
  Run(base + "step 1");
  ASSERT_EQ(errs.ierlst, 0);
  const double dt0 = sc.dyndt;
  EXPECT_GT(dt0, 0.0);
  EXPECT_LT(dt0, 1.0 / std::sqrt((2e9 + 4e9 / 3) / 1000));
  EXPECT_EQ(IA()[GPREC(2, 2) + gw::FLAGS] & gf::NULLGP, 0);
  // Inverse real masses: an inner point of four zones of 1000 kg carries 1000 kg.
  Near(A()[GPREC(2, 2) + gw::RMASS], 1e-3, "inner inverse mass");
  Near(A()[GPREC(1, 1) + gw::RMASS], 4e-3, "corner inverse mass");

  // Stiffness-proportional damping with beta = dt0/4 (lambda 0.1) shortens the step.
  const double f = 10.0, xi = 0.25 * dt0 * 2 * M_PI * f;
  char num[32];
  std::snprintf(num, sizeof num, "%.12g", xi);
  Run(std::string("set dy_damping rayleigh ") + num + " 10 stiffness;step 1");
  ASSERT_EQ(errs.ierlst, 0);
  EXPECT_NEAR(sc.dyndt / dt0, std::sqrt(1.01) - 0.1, kSp ? 2e-4 : 1e-6);
  EXPECT_NEAR(std::sqrt(1.01) - 0.1, 0.904988, 1e-6);

  // A requested step larger than the stable one: three warning lines, used anyway.
  std::string out = Run("set dy_damping rayleigh 0 10;set dydt 1.0;step 1");
  EXPECT_EQ(Count(out, " **** Warning! Requested time-step is larger than"), 1) << out;
  EXPECT_EQ(Count(out, "          time-step calculated for stability:"), 1) << out;
  EXPECT_EQ(sc.dyndt, Real(1.0));
  out = Run("set dydt 1e-6;step 1");
  EXPECT_EQ(Count(out, "Warning"), 0) << out;
  EXPECT_EQ(sc.dyndt, Real(1e-6));

  // Mass damping beyond one per half step: error 112.
  out = Run("set dydt 0;set dy_damping rayleigh 0.5 1e5;step 1");
  EXPECT_EQ(errs.ierlst, 112);
  EXPECT_NE(out.find(" *** Mass damping too high"), std::string::npos);
}

// Stiffness damping of a very low frequency (beta = xi / (2 pi f) = 8e6 s) asks for a step
// of about dt^2 / (0.8 beta): it is given, and the model takes no NaN. A damping beyond what
// the stored reals can step is refused before the model is touched (error 115).
TEST_F(DynStep, StiffDampingOfAVeryLowFrequency) {
  const std::string base = "config dynamic;grid 2 2;model elastic;prop dens 2000 bulk 1e8 "
                           "shear 5e7;fix x y j 1;set grav 10;";
  Run(base + "step 1");
  ASSERT_EQ(errs.ierlst, 0);
  const double dt0 = sc.dyndt;
  const double beta = 0.05 / (2 * M_PI * 1e-9);
  Run("ini xdisp 0 ydisp 0 xvel 0 yvel 0;set dy_damping rayleigh 0.05 1e-9;step 10");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  Near(sc.dyndt, dt0 * dt0 / (0.8 * beta), "step");
  auto finite = [&] {
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 3; ++i)
        for (int w : {gw::XDISP, gw::YDISP, gw::XVEL, gw::YVEL})
          if (!std::isfinite(A()[GPREC(i, j) + w])) return false;
    return true;
  };
  EXPECT_TRUE(finite());
  // The damping per step beta / dt, about 0.8 (beta / dt0)^2, beyond the largest real.
  const std::string out =
      Run(std::string("set dy_damping rayleigh 0.05 ") + (kSp ? "1e-20" : "1e-300") + ";step 10");
  EXPECT_EQ(errs.ierlst, 115);
  EXPECT_NE(out.find(" *** Bad damping frequency"), std::string::npos) << out;
  EXPECT_TRUE(finite());
}

TEST_F(DynStep, DynamicOffWithQuietBoundary) {
  std::string out = Run("config dynamic;grid 2 2;model elastic;prop dens 1000 bulk 2e9 shear 1e9;"
                        "set dynamic off;step 1");
  EXPECT_EQ(errs.ierlst, 0);
  EXPECT_EQ(sc.dyndt, Real(0));
  out = Run("apply yquiet from 1 1 to 3 1;step 1");
  EXPECT_EQ(errs.ierlst, 160);
  EXPECT_NE(out.find(" *** Quiet boundaries can only be used with SET DYN ON"), std::string::npos);
  Run("set dynamic on;step 1");
  EXPECT_EQ(errs.ierlst, 0);
  Run("set 3d_damping on;step 1");
  EXPECT_EQ(errs.ierlst, 140);
}

// Structural nodes built by hand: inverse masses of nodes with dynamic masses, the step
// they need (printed once), and the scaled stiffness terms of nodes without masses.
TEST_F(DynStep, StructuralNodes) {
  Run("config dynamic;grid 2 2;model elastic;prop dens 1000 bulk 2e9 shear 1e9;step 1");
  ASSERT_EQ(errs.ierlst, 0);
  const double tg = sc.dyndt;
  int32_t b = 0, n1 = 0, n2 = 0, n3 = 0;
  GETMEM(A(), IA(), stb::SIZE, b);
  GETMEM(A(), IA(), sn::SIZE, n1);
  GETMEM(A(), IA(), sn::SIZE, n2);
  GETMEM(A(), IA(), sn::SIZE, n3);
  ASSERT_NE(n3, 0);
  mp.istpnt = b;
  IA()[b + stb::NODES] = n1;
  IA()[n1 + sn::LINK] = n2;
  IA()[n2 + sn::LINK] = n3;
  auto set = [&](int32_t n, double w11, double w12, double w13, double m1, double m2, double m3) {
    A()[n + sn::XMASS] = static_cast<Real>(w11);
    A()[n + sn::YMASS] = static_cast<Real>(w12);
    A()[n + sn::RMASS] = static_cast<Real>(w13);
    A()[n + sn::XDMASS] = static_cast<Real>(m1);
    A()[n + sn::YDMASS] = static_cast<Real>(m2);
    A()[n + sn::RDMASS] = static_cast<Real>(m3);
  };
  auto fill = [&] {
    set(n1, 4e-6, 9e-6, 2e-6, 1e-6, 1e-6, 1e-6);  // step sqrt(min(4, 2) e-12) = 1.414e-6
    set(n2, 4, 0, 3, 0, 1, 1);                     // no x mass: second pass
    set(n3, 4, 0, 0, 1, 2, 1);                     // tied to grid point (1,1)
    IA()[n3 + sn::KIND] = 2;
    IA()[n3 + sn::HOST] = GPINDEX(1, 1);
  };
  fill();
  GPMASS(A(), IA());
  const size_t before = s.Output().size();
  DYNTSTEP(A(), IA());
  ASSERT_FALSE(ERRFLG());
  const double ts = std::sqrt(2e-12);
  EXPECT_NEAR(sc.dyndt, ts, ts * (kSp ? 1e-5 : 1e-9));
  Near(A()[n1 + sn::XMASS], 1e6, "n1 x");
  Near(A()[n1 + sn::YMASS], 1e6, "n1 y");
  Near(A()[n1 + sn::RMASS], 1e6, "n1 r");
  const double l = 1.0 / (ts * ts);
  EXPECT_NEAR(A()[n2 + sn::XMASS], 4 * l, 4 * l * 1e-5);
  EXPECT_NEAR(A()[n2 + sn::YMASS], 4 * l, 4 * l * 1e-5);
  EXPECT_NEAR(A()[n2 + sn::RMASS], 3 * l, 3 * l * 1e-5);
  const double mgp = 1.0 / A()[GPREC(1, 1) + gw::RMASS];
  Near(A()[n3 + sn::XMASS], 1.0 / (1.0 + mgp), "tied x");
  Near(A()[n3 + sn::YMASS], 1.0 / (2.0 + mgp), "tied y");
  EXPECT_EQ(A()[n3 + sn::RMASS], 0.0);
  std::string out = s.Output().substr(before);
  EXPECT_EQ(Count(out, " time step required by structural elements ="), 1) << out;
  // Printed once in a run.
  fill();
  GPMASS(A(), IA());
  DYNTSTEP(A(), IA());
  out = s.Output().substr(before);
  EXPECT_EQ(Count(out, " time step required by structural elements ="), 1) << out;
  EXPECT_GT(tg, ts);
  mp.istpnt = 0;
}

// Axisymmetric masses per radian: over the corners, mass times radius adds up to
// rho times the integral of r over the zone (a zone from r = 1 to 2 and z = 0 to 1: 1.5).
TEST_F(DynStep, AxisymmetricMasses) {
  Run("config axisymmetry dynamic;grid 1 1;gen 1 0 1 1 2 1 2 0;model elastic;"
      "prop dens 1000 bulk 2e9 shear 1e9;step 1");
  ASSERT_EQ(errs.ierlst, 0);
  double sum = 0;
  for (int j = 1; j <= 2; ++j)
    for (int i = 1; i <= 2; ++i) {
      const int32_t g = GPREC(i, j);
      ASSERT_NE(A()[g + gw::RMASS], 0.0);
      sum += (double(A()[g + gw::X]) + A()[g + gw::XLS]) / A()[g + gw::RMASS];
    }
  Near(sum, 1500, "mass times radius");
}

// Attach groups: the inverse of the members' masses plus the tied points' weighted shares.
TEST_F(DynStep, AttachGroupMasses) {
  Run("config dynamic;grid 2 2;model elastic;prop dens 1000 bulk 2e9 shear 1e9;step 1");
  ASSERT_EQ(errs.ierlst, 0);
  int32_t g = 0, m1 = 0, m2 = 0, t = 0;
  GETMEM(A(), IA(), atw::SIZE, g);
  GETMEM(A(), IA(), amw::SIZE, m1);
  GETMEM(A(), IA(), amw::SIZE, m2);
  GETMEM(A(), IA(), atw::SIZE, t);
  ASSERT_NE(t, 0);
  mp.iatpnt = g;
  IA()[g + atw::LINK] = t;
  IA()[g + atw::MEMBERS] = m1;
  IA()[m1 + amw::LINK] = m2;
  IA()[m1 + amw::GP] = GPINDEX(1, 1);
  IA()[m2 + amw::GP] = GPINDEX(2, 2);
  IA()[t + atw::SLAVE] = GPINDEX(3, 1);
  IA()[t + atw::G1] = g;
  A()[t + atw::W1] = static_cast<Real>(0.25);
  GPMASS(A(), IA());
  DYNTSTEP(A(), IA());
  ASSERT_FALSE(ERRFLG());
  // Corner points carry 250 kg, the inner point 1000 kg.
  Near(A()[g + atw::RMASS], 1.0 / (250 + 1000 + 0.25 * 250), "group inverse mass");
  mp.iatpnt = 0;
}

// Multi-stepping: a soft zone beside one 100 times stiffer steps its own points 10 times
// less often, rounded down to a power of two (8), or to the limit.
TEST_F(DynStep, MultiSteppingRatiosOfGrid) {
  for (int32_t limit : {0, 4}) {
    Run("new;config dynamic;grid 2 1;model elastic;prop dens 1000 bulk 2e9 shear 1e9;"
        "prop bulk 2e11 shear 1e11 i 1;set multistep on" +
        (limit ? " max " + std::to_string(limit) : std::string()) + ";step 1");
    ASSERT_EQ(errs.ierlst, 0);
    const int32_t want = limit ? limit : 8;
    for (int j = 1; j <= 2; ++j) {
      EXPECT_EQ(IA()[GPREC(1, j) + OPTW(cfg.ofgmstep)], 1);
      EXPECT_EQ(IA()[GPREC(3, j) + OPTW(cfg.ofgmstep)], want);
    }
    EXPECT_EQ(IA()[GPREC(1, 1) + OPTW(cfg.ofzmstep)], 1);
    EXPECT_EQ(IA()[GPREC(2, 1) + OPTW(cfg.ofzmstep)], IA()[GPREC(2, 1) + OPTW(cfg.ofgmstep)]);
  }
}

// A column of 100 zones of 1 m (rho 1000, K 2e9, G 1e9), one zone wide.
class Column : public DynStep {
 protected:
  static constexpr int kN = 100;
  const double cp = std::sqrt((2e9 + 4e9 / 3) / 1000), cs = std::sqrt(1e9 / 1000);
  void Build(const std::string& extra = "") {
    Run("config dynamic;grid 1 100;gen 0 0 0 100 1 100 1 0;model elastic;"
        "prop dens 1000 bulk 2e9 shear 1e9" + extra);
    ASSERT_EQ(errs.ierlst, 0);
  }
  void FixAll(int32_t bits) {
    for (int j = 1; j <= kN + 1; ++j)
      for (int i = 1; i <= 2; ++i) IA()[GPREC(i, j) + gw::FLAGS] |= bits;
  }
  void SetRow(int j, int word, double v) {
    for (int i = 1; i <= 2; ++i) A()[GPREC(i, j) + word] = static_cast<Real>(v);
  }
  double Vel(int j, int word) { return A()[GPREC(1, j) + word]; }
  // Steps until `until` (or the time limit), calling drive(t) before each step; returns
  // the time at which the watched velocity first reaches `level` (linear between steps).
  double Crossing(int j, int word, double level, double tmax) {
    Run("step 1");
    EXPECT_EQ(errs.ierlst, 0);
    const double dt = sc.dyndt;
    double t = dt, prev = Vel(j, word);
    while (t < tmax) {
      testgrid::Step(A(), IA());
      t += dt;
      const double v = Vel(j, word);
      if (v >= level) return t - dt * (v - level) / (v - prev);
      prev = v;
    }
    return -1;
  }
};

// A step of base velocity reaches the free top after the column height over the wave
// speed; the free surface doubles it, so its half-height marks the arrival.
TEST_F(Column, PWaveArrival) {
  Build();
  FixAll(gf::FIXX);  // rollers on both sides
  for (int i = 1; i <= 2; ++i) IA()[GPREC(i, 1) + gw::FLAGS] |= gf::FIXY;
  SetRow(1, gw::YVEL, 1.0);
  const double t = Crossing(kN + 1, gw::YVEL, 1.0, 0.2);
  EXPECT_NEAR(t, kN / cp, 0.02 * kN / cp);
  EXPECT_NEAR(kN / cp, 0.05477, 1e-5);
}

TEST_F(Column, SWaveArrival) {
  Build();
  FixAll(gf::FIXY);
  for (int i = 1; i <= 2; ++i) IA()[GPREC(i, 1) + gw::FLAGS] |= gf::FIXX;
  SetRow(1, gw::XVEL, 1.0);
  const double t = Crossing(kN + 1, gw::XVEL, 1.0, 0.3);
  EXPECT_NEAR(t, kN / cs, 0.02 * kN / cs);
}

// A half-sine velocity pulse sent down from the top: the reflection from the base, seen at
// mid-height, against the incident pulse.
class QuietBase : public Column {
 protected:
  double Reflection(bool quiet) {
    Build(quiet ? ";apply yquiet from 1 1 to 2 1" : "");
    FixAll(gf::FIXX);
    for (int i = 1; i <= 2; ++i) {
      IA()[GPREC(i, kN + 1) + gw::FLAGS] |= gf::FIXY;
      if (!quiet) IA()[GPREC(i, 1) + gw::FLAGS] |= gf::FIXY;
    }
    Run("step 1");
    EXPECT_EQ(errs.ierlst, 0);
    const double dt = sc.dyndt, pulse = 20.0 / cp;
    double incident = 0, reflected = 0;
    for (double t = dt; t < 180.0 / cp; t += dt) {
      const double v = t < pulse ? -std::sin(M_PI * t / pulse) : 0.0;
      SetRow(kN + 1, gw::YVEL, v);
      testgrid::Step(A(), IA());
      const double m = std::fabs(Vel(kN / 2 + 1, gw::YVEL));
      if (t < 100.0 / cp)
        incident = std::max(incident, m);
      else
        reflected = std::max(reflected, m);
    }
    EXPECT_GT(incident, 0.9);
    return reflected / incident;
  }
};

TEST_F(QuietBase, AbsorbsNormalPWave) { EXPECT_LT(Reflection(true), 0.03); }
TEST_F(QuietBase, FixedBaseReflects) { EXPECT_NEAR(Reflection(false), 1.0, 0.1); }

}  // namespace
