#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "flow/flow.h"
#include "flow/gwflow.h"
#include "flow/thermal.h"
#include "flow/tpflow.h"
#include "frame/errors.h"
#include "app/session.h"
#include "grid/recaddr.h"
#include "models/modelif.h"
#include "records/gridrec.h"
#include "records/gpb.h"
#include "testutil.h"

namespace {

using testutil::Count;
using testutil::SplitLines;

constexpr bool kSp = !kDoubleBuild;
const double kRel = kSp ? 1e-5 : 1e-10;

class Thermal : public ::testing::Test {
 protected:
  MuraSession s{400000};
  Real* A() { return s.A(); }
  int32_t* IA() { return s.IA(); }
  std::string Run(const std::string& lines) {
    std::string out = s.Run(SplitLines(lines));
    EXPECT_EQ(Count(out, "longer than 80"), 0);
    return out;
  }
  double Temp(int i, int j) { return A()[GPREC(i, j) + OPTW(cfg.oftemp)]; }
  int32_t Blk(int i, int j) { return IA()[GPREC(i, j) + OPTW(cfg.ofthblk)]; }
  double Zone(int i, int j, int w) { return A()[GPREC(i, j) + w]; }
};

// Unit square zones: a zone's conductance diagonal is k and its capacity share rho c / 4
// per corner, so each grid point's local step is rho c dx^2 / (4 k) and the thermal step
// 0.8 times that.
TEST_F(Thermal, TimeStepAndUserStep) {
  std::string out = Run(
      "config thermal;grid 4 4;model elastic;model th_iso;"
      "prop dens 1000 shear 1e8 bulk 2e8 spec_heat 1000 conduct 2;step 1");
  EXPECT_EQ(errs.ierflg, 0);
  EXPECT_NEAR(sc.thermdt, 1e5, 1e5 * kRel);
  EXPECT_EQ(Count(out, " Thermal time-step =   1.000E+05"), 1) << out;
  EXPECT_NEAR(sc.thtime, 1e5, 1e5 * kRel);
  out = Run("set thdt 1e6;step 1");
  EXPECT_EQ(Count(out, " *** Warning! Thermal Timestep has been set to  1.0000E+05 to ensure stability"), 1)
      << out;
  EXPECT_EQ(fset.ithdtu, 0);
  out = Run("set thdt 2e4;step 1");
  EXPECT_NEAR(sc.thermdt, 2e4, 2e4 * kRel);
  EXPECT_EQ(Count(out, " Thermal time-step =   2.000E+04"), 1) << out;
  // With the thermal calculation off nothing is printed and no heat step is taken.
  const double t = sc.thtime;
  out = Run("set thermal off;step 1");
  EXPECT_EQ(Count(out, "Thermal time-step"), 0);
  EXPECT_EQ(sc.thtime, t);
}

// A user step that would hold thermal time still (0, or one lost below the smallest real)
// or run it backwards is refused and leaves the step as it was; the model then steps at
// its stable step.
TEST_F(Thermal, UserStepOfZeroOrBelowRefused) {
  Run("config thermal;grid 4 4;model elastic;model th_iso;"
      "prop dens 1000 shear 1e8 bulk 2e8 spec_heat 1000 conduct 2;apply temp 100 i 1");
  for (const char* v : {"0", "-1e4", "-0", kSp ? "1e-50" : "-1e-300"}) {
    SCOPED_TRACE(v);
    errs.ierlst = 0;
    const std::string out = Run(std::string("set thdt ") + v);
    EXPECT_EQ(errs.ierlst, 195);
    EXPECT_EQ(Count(out, " *** Thermal timestep cannot be zero or negative"), 1) << out;
    EXPECT_EQ(sc.thermdt, 0);
    EXPECT_EQ(fset.ithdtu, 0);
  }
  errs.ierlst = 0;
  Run("step 2");
  EXPECT_EQ(errs.ierlst, 0);
  EXPECT_NEAR(sc.thtime, 2e5, 2e5 * kRel);
  // Heat runs down the gradient: every temperature between the boundary's and the start.
  for (int j = 1; j <= 5; ++j)
    for (int i = 2; i <= 5; ++i) {
      EXPECT_GE(Temp(i, j), 0) << i << "," << j;
      EXPECT_LE(Temp(i, j), 100) << i << "," << j;
    }
}

// A convection boundary adds h times the full segment length to the conductance sum of
// each end: on a single unit zone with k = 1 and rho c = 4 the corners' local steps are
// 1/(1 + h).
TEST_F(Thermal, ConvectionLowersTheStep) {
  Run("config thermal;grid 1 1;model elastic;model th_iso;"
      "prop dens 1 shear 1e8 bulk 2e8 spec_heat 4 conduct 1;set mech off;step 1");
  EXPECT_NEAR(sc.thermdt, 0.8, 0.8 * kRel);
  Run("apply conv 0 2 from 1 1 to 1 2;step 1");
  EXPECT_NEAR(sc.thermdt, 0.8 / 3, 0.8 / 3 * kRel);
}

// Steady conduction between fixed temperatures: a linear profile.
TEST_F(Thermal, SteadyConduction) {
  Run("config thermal;grid 4 1;model elastic;model th_iso;"
      "prop dens 1 shear 1e8 bulk 2e8 spec_heat 1 conduct 1;"
      "fix temp 100 i 1;fix temp 0 i 5;set mech off;step 400");
  ASSERT_EQ(errs.ierflg, 0);
  for (int j = 1; j <= 2; ++j) {
    EXPECT_NEAR(Temp(1, j), 100, 1e-4);
    EXPECT_NEAR(Temp(2, j), 75, 1e-4);
    EXPECT_NEAR(Temp(3, j), 50, 1e-4);
    EXPECT_NEAR(Temp(4, j), 25, 1e-4);
    EXPECT_NEAR(Temp(5, j), 0, 1e-4);
  }
  // The heat entering at the hot end leaves at the cold one.
  EXPECT_LT(thermrat, 1e-4);
}

// A half space at 0 whose surface is raised to 100: T = 100 erfc(x / (2 sqrt(t))).
TEST_F(Thermal, TransientConduction) {
  Run("config thermal;grid 50 1;gen 0 0 0 1 50 1 50 0;model elastic;model th_iso;"
      "prop dens 1 shear 1e8 bulk 2e8 spec_heat 1 conduct 1;"
      "fix temp 100 i 1;set thdt 0.1 mech off;step 250");
  ASSERT_EQ(errs.ierflg, 0);
  EXPECT_NEAR(sc.thtime, 25.0, 1e-3);
  for (int x : {5, 10}) {
    const double want = 100 * std::erfc(x / (2 * std::sqrt(25.0)));
    EXPECT_NEAR(Temp(x + 1, 1), want, 1.5) << x;
    EXPECT_NEAR(Temp(x + 1, 2), want, 1.5) << x;
  }
}

// th_aniso along a column: heat moves by yconduct alone (xconduct plays no part when the
// temperature varies only in y).
TEST_F(Thermal, AnisotropicColumn) {
  Run("config thermal;grid 1 50;gen 0 0 0 50 1 50 1 0;model elastic;model th_aniso;"
      "prop dens 1 shear 1e8 bulk 2e8 spec_heat 1 xconduct 0.5 yconduct 1;"
      "fix temp 100 j 1;set thdt 0.1 mech off;step 250");
  ASSERT_EQ(errs.ierflg, 0);
  for (int y : {5, 10}) {
    const double want = 100 * std::erfc(y / (2 * std::sqrt(25.0)));
    EXPECT_NEAR(Temp(1, y + 1), want, 1.5) << y;
    EXPECT_NEAR(Temp(2, y + 1), want, 1.5) << y;
  }
}

// Axisymmetric steady conduction between radii 1 and 11: T = 100 (1 - ln r / ln 11).
TEST_F(Thermal, AxisymmetricSteadyConduction) {
  Run("config thermal axisymmetry;grid 40 1;gen 1 0 1 1 11 1 11 0;model elastic;model th_iso;"
      "prop dens 1 shear 1e8 bulk 2e8 spec_heat 1 conduct 1;"
      "fix temp 100 i 1;fix temp 0 i 41;set mech off;step 40000");
  ASSERT_EQ(errs.ierflg, 0);
  for (int i : {3, 9, 21}) {
    const double r = 1 + (i - 1) * 0.25;
    const double want = 100 * (1 - std::log(r) / std::log(11.0));
    EXPECT_NEAR(Temp(i, 1), want, 0.1) << i;
    EXPECT_NEAR(Temp(i, 2), want, 0.1) << i;
  }
}

// SOLVE stops once a temperature change exceeds its temperature limit.
TEST_F(Thermal, SolveTemperatureLimit) {
  const std::string out = Run(
      "config thermal;grid 2 2;model elastic;model th_iso;"
      "prop dens 2000 shear 1e8 bulk 2e8 spec_heat 1000 conduct 1 thexp 1e-5;"
      "fix x y;interior source 50 i 1 2 j 1 2;set thdt 100;solve temperature 0.001");
  EXPECT_EQ(Count(out, "Temperature change is now above set limit"), 1) << out;
  EXPECT_EQ(sc.ncycle, 1);
  EXPECT_NEAR(sc.dtempmx, 100 * 50 / 2e6, 0.0025 * kRel);
}

// The flow of a th_ac zone feels the fluid density at its mean temperature: a column at
// the hydrostatic pressure of the reference temperature discharges (1 - ratio) k rho g
// once heated, ratio = 1 - f_thexp (T - f_t0).
TEST_F(Thermal, AdvectionDensityFactor) {
  Run("config gwflow thermal;grid 1 1;model elastic;model th_ac;"
      "prop dens 2000 shear 1e8 bulk 2e8 perm 1 poros 0.3 f_thexp 1e-3 f_t0 0;"
      "set grav 10;water dens 1000 bulk 1e4;init pp 10000 var 0 -10000;"
      "set mech off flow off thermal off;step 1");
  ASSERT_EQ(errs.ierflg, 0);
  double qx = 0, qy = 0;
  GWGRAVSET();
  ZQFLOW(A(), IA(), GPREC(1, 1), qx, qy);
  EXPECT_NEAR(qy, 0.0, 1e-6);
  Run("init temp 100");
  ZQFLOW(A(), IA(), GPREC(1, 1), qx, qy);
  EXPECT_NEAR(std::fabs(qy), 0.1 * 1000 * 10, 1000 * kRel);
  EXPECT_NEAR(qx, 0.0, 1e-6);
}

// A fully restrained block heated uniformly: every sub-triangle carries -3 K alpha dT in
// sxx, syy and szz (plane strain), -6 K G alpha dT / (K + 4G/3) in sxx and syy under
// plane stress; th_null zones stay free of stress.
TEST_F(Thermal, RestrainedBlockThermalStress) {
  const double k = 2e8, g = 1e8, alpha = 1e-5, q = 50, rhoc = 2e6;
  for (const bool pstress : {false, true}) {
    SCOPED_TRACE(pstress);
    Run(std::string("new;config thermal") + (pstress ? " p_stress" : "") +
        ";grid 4 2;model elastic;model th_iso i 1 2;model th_null i 3 4;"
        "prop dens 2000 shear 1e8 bulk 2e8 spec_heat 1000 conduct 1 thexp 1e-5;"
        "fix x y;interior source 50 i 1 2 j 1 2;set thdt 100;step 5;set thermal off;step 1");
    ASSERT_EQ(errs.ierflg, 0);
    const double dT = 5 * 100 * q / rhoc;
    EXPECT_NEAR(Temp(1, 1), dT, dT * 1e-6);
    EXPECT_NEAR(Temp(3, 3), dT, dT * 1e-6);
    const double inplane = pstress ? -6 * k * g * alpha * dT / (k + 4 * g / 3) : -3 * k * alpha * dT;
    for (int i = 1; i <= 4; ++i) {
      for (int j = 1; j <= 2; ++j) {
        for (int t = 0; t < 4; ++t) {
          const double want = i <= 2 ? inplane : 0.0;
          const double zz = i <= 2 && !pstress ? inplane : 0.0;
          EXPECT_NEAR(Zone(i, j, gw::TRI_SXX(t)), want, std::fabs(inplane) * 1e-4) << i << j << t;
          EXPECT_NEAR(Zone(i, j, gw::TRI_SYY(t)), want, std::fabs(inplane) * 1e-4) << i << j << t;
          EXPECT_NEAR(Zone(i, j, gw::TRI_SZZ(t)), zz, std::fabs(inplane) * 1e-4) << i << j << t;
          EXPECT_EQ(Zone(i, j, gw::TRI_SXY(t)), 0.0);
        }
      }
    }
  }
}

// th_general: k = con1 + con2 T^n_cond at the zone mean temperature; at a mean temperature
// of 0 or below the matrix is built with con1 (the time step is that of k = con1).
TEST_F(Thermal, GeneralConductivity) {
  Run("config thermal;grid 2 2;model elastic;model th_general;"
      "prop dens 1 shear 1e8 bulk 2e8 spec_heat 4 con1 1 con2 0.01 n_cond 2;"
      "init temp 10;set mech off;step 1");
  ASSERT_EQ(errs.ierflg, 0);
  EXPECT_NEAR(A()[Blk(1, 1) + thb::gen::KUSED], 2.0, 2 * kRel);
  EXPECT_NEAR(A()[Blk(1, 1) + thb::gen::TMEAN], 10.0, 10 * kRel);
  // Uniform temperature: no heat moves.
  EXPECT_NEAR(Temp(2, 2), 10.0, 10 * kRel);
  Run("init temp -5;step 1");
  ASSERT_EQ(errs.ierflg, 0);
  EXPECT_NEAR(A()[Blk(1, 1) + thb::gen::KUSED], 1.0, kRel);
  // Local steps rho c / (4 k) at the inner point (4 zones) with k = con1.
  EXPECT_NEAR(sc.thermdt, 0.8, 0.8 * kRel);
  // A gradient below 0 still conducts: the hot side cools.
  Run("init temp -1 i 1;step 1");
  EXPECT_LT(Temp(1, 2), -1.0);
  EXPECT_GT(Temp(2, 2), -5.0);
}

// th_ac under groundwater flow: econduct = n S lconduct + conductivity, espec_heat =
// lspec_heat n S rho_f / rho + spec_heat.
TEST_F(Thermal, AdvectionConductionWords) {
  Run("config gwflow thermal;grid 2 2;model elastic;model th_ac;"
      "prop dens 2000 shear 1e8 bulk 2e8 perm 1e-10 poros 0.3;"
      "prop spec_heat 800 conduct 2 lconduct 0.6 lspec_heat 4000;water dens 1000 bulk 1e4;set flow off thermal on;step 1");
  ASSERT_EQ(errs.ierflg, 0);
  const int32_t b = Blk(1, 1);
  EXPECT_NEAR(A()[b + thb::ac::ECOND], 2.18, 2.18 * kRel);
  EXPECT_NEAR(A()[b + thb::ac::ESPEC_HEAT], 4000 * 0.3 * 1000 / 2000.0 + 800, 1400 * kRel);
}

// th_ac under two-phase flow takes porosity and saturation from the two-phase fields.
TEST_F(Thermal, AdvectionConductionWordsTwoPhase) {
  Run("config tpflow thermal;grid 2 2;model elastic;model th_ac;"
      "prop dens 2000 shear 1e8 bulk 2e8;"
      "prop spec_heat 800 conduct 2 lconduct 0.6 lspec_heat 4000;water dens 1000;"
      "set flow off thermal on;step 1");
  ASSERT_EQ(errs.ierflg, 0);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      tpf::Sat(A(), GPREC(i, j)) = 1;
      if (i < 3 && j < 3) tpf::Poro(A(), GPREC(i, j)) = 0.3;
    }
  Run("step 1");
  ASSERT_EQ(errs.ierflg, 0);
  const int32_t b = Blk(1, 1);
  EXPECT_NEAR(A()[b + thb::ac::ECOND], 2.18, 2.18 * kRel);
  EXPECT_NEAR(A()[b + thb::ac::ESPEC_HEAT], 4000 * 0.3 * 1000 / 2000.0 + 800, 1400 * kRel);
}

// A th_ac zone with neither triangle pair on stops the heat step with error 21 naming it.
TEST_F(Thermal, AdvectionZoneWithoutOverlays) {
  Run("config thermal;grid 2 2;model elastic;model th_ac;"
      "prop dens 1 shear 1e8 bulk 2e8 spec_heat 1 conduct 1 econduct 1 espec 1;set mech off;step 1");
  ASSERT_EQ(errs.ierflg, 0);
  IA()[GPREC(2, 1) + gw::FLAGS] |= gf::OFFAB | gf::OFFCD;
  CLRERR();
  THSTEP(A(), IA());
  EXPECT_EQ(errs.ierflg, 1);
  EXPECT_EQ(errs.iercod, 21);
  EXPECT_EQ(errs.ierri, 2);
  EXPECT_EQ(errs.ierrj, 1);
  CLRERR();
}

}  // namespace

namespace {

// A failed flow time step before stepping leaves its own error: the thermal time step does
// not run after it.
TEST_F(Thermal, FlowTimeStepErrorComesFirst) {
  Run("config gwflow thermal;grid 2 2;model elastic;model th_iso;"
      "prop dens 1 shear 1e8 bulk 2e8 perm 0 poros 0.5 spec_heat 1 conduct 1;"
      "water bulk 1;set flow on;step 1");
  EXPECT_EQ(errs.ierlst, 149);
  EXPECT_EQ(sc.ncycle, 0);
  EXPECT_EQ(sc.thermdt, 0);
}

}  // namespace
