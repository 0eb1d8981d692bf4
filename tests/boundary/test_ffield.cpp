// Free-field columns: APPLY ffield and its refusals, the set-up before stepping, a model
// at rest that stays at rest, vertical shear waves in a layer against the 1-D solution,
// the damping stress of a yielding column zone, release of the columns, 3-D damping, the
// cyclic compaction of plug-in finn zones in the columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "boundary/applied.h"
#include "boundary/boundary.h"
#include "boundary/dynstep.h"
#include "boundary/ffield.h"
#include "frame/errors.h"
#include "app/session.h"
#include "grid/recaddr.h"
#include "models/hysttab.h"
#include "models/plugin.h"
#include "records/gridrec.h"
#include "records/mechstate.h"
#include "records/gpb.h"
#include "solver/mechsolve.h"
#include "testutil.h"
#include "../solver/testgrid.h"

namespace {

using testutil::SplitLines;

constexpr bool kSp = !kDoubleBuild;

class FreeField : public ::testing::Test {
 protected:
  MuraSession s{300000};
  Real* A() { return s.A(); }
  int32_t* IA() { return s.IA(); }
  std::string Run(const std::string& lines) {
    errs.ierlst = 0;
    return s.Run(SplitLines(lines));
  }
  double Gp(int i, int j, int word) { return A()[GPREC(i, j) + word]; }
  double Col(int side, int j, int word) { return A()[FFROW(side, j) + word]; }
};

// The refusals of APPLY ffield and of stepping, each with its message.
TEST_F(FreeField, Refusals) {
  struct Case {
    const char* lines;
    int code;
    const char* message;
  } cases[] = {
      {"grid 4 4;model elastic i 2 4;apply ffield", 211,
       " *** Column I=1 must be non-null for free field"},
      {"grid 4 4;model elastic j 2 4;apply ffield", 182,
       " *** Null zone at base of free-field boundary is not allowed"},
      // The left side leans by 0.2 % of its height; 0.05 % is accepted.
      {"grid 4 4;gen 0 0 0.008 4 4.008 4 4 0;model elastic;apply ffield", 110,
       " *** Free-field boundaries must be vertical"},
      {"grid 4 4;gen 0 0 0.002 4 4.002 4 4 0;model elastic;apply ffield", 0, ""},
      {"grid 4 4;model elastic;prop dens 1000 bulk 2e9 shear 1e9;apply ffield;apply ffield", 210,
       " *** Free field boundary already set"},
      {"grid 4 4;model elastic;prop dens 1000 bulk 2e9 shear 1e9;apply ffield;set dyn off;step 1",
       159, " *** Free-field can only be used with SET DYN ON"},
  };
  for (const Case& c : cases) {
    MuraSession t(100000);
    t.Run(std::vector<std::string>{"config dynamic"});
    errs.ierlst = 0;
    const std::string out = t.Run(SplitLines(c.lines));
    EXPECT_EQ(errs.ierlst, c.code) << c.lines << "\n" << out;
    if (c.code != 0) {
      EXPECT_NE(out.find(c.message), std::string::npos) << out;
    }
    if (c.code == 211 || c.code == 182 || c.code == 110) {
      EXPECT_EQ(mp.ifflpt, 0) << c.lines;
    }
  }
}

// A null zone in row 1 inside the grid: the warning, once; none with "ilimits", whose
// right column is the last one.
TEST_F(FreeField, NullZoneInBaseRow) {
  const std::string warning =
      " **** Warning! Null zones detected in j=1 row, <ilimits> may need to be used";
  const std::string out = Run("config dynamic;grid 4 4;model elastic;model null i 2 j 1;apply ffield");
  EXPECT_EQ(testutil::Count(out, warning), 1) << out;
  EXPECT_EQ(ffg.iffir, 1);
  MuraSession t(100000);
  errs.ierlst = 0;
  const std::string out2 = t.Run(SplitLines(
      "config dynamic;grid 4 4;model elastic;prop dens 1 bulk 1 shear 1;model null i 2 j 1;"
      "apply ffield ilimits"));
  EXPECT_EQ(errs.ierlst, 0) << out2;
  EXPECT_EQ(out2.find("Warning"), std::string::npos) << out2;
  EXPECT_EQ(ffg.iffir, 4);
  EXPECT_EQ(ffg.nffl, 5);
  EXPECT_EQ(ffg.nffr, 5);
}

// A column zone whose model refuses its properties at initialisation is named.
TEST_F(FreeField, ColumnZoneInitialisationError) {
  Run("config dynamic;grid 2 3;model elastic;prop dens 1000 bulk 2e7 shear 1e7;apply ffield");
  ASSERT_EQ(errs.ierlst, 0);
  const int32_t blk = IA()[FFROW(2, 2) + gw::PROPS];
  A()[blk + 0] = 0;  // shear and bulk modulus of the right column's zone 2
  A()[blk + 1] = 0;
  const std::string out = Run("step 1");
  EXPECT_EQ(errs.ierlst, 208) << out;
  EXPECT_NE(out.find("     FF Zone (Right   2) ...\n"), std::string::npos) << out;
}

// Columns stop at the first null zone of their zone column.
TEST_F(FreeField, ColumnEndsAtNullZone) {
  Run("config dynamic;grid 3 6;model elastic;prop dens 1000 bulk 2e9 shear 1e9;"
      "model null i 1 j 5 6;apply ffield");
  ASSERT_EQ(errs.ierlst, 0);
  EXPECT_EQ(ffg.nffl, 5);
  EXPECT_EQ(ffg.nffr, 7);
  EXPECT_EQ(IA()[FFROW(1, 4) + gw::MODEL], 2);
  EXPECT_EQ(IA()[FFROW(1, 5) + gw::MODEL], gm::NULLMODEL);
  EXPECT_NE(IA()[FFROW(1, 6) + gw::FLAGS] & gf::NULLGP, 0);
  EXPECT_EQ(IA()[FFROW(1, 5) + gw::FLAGS] & gf::NULLGP, 0);
  // The column has its own copy of the properties.
  EXPECT_NE(IA()[FFROW(1, 1) + gw::PROPS], IA()[GPREC(1, 1) + gw::PROPS]);
}

// A uniform column: critical step half the zone height over the P-wave speed, masses
// per unit width.
TEST_F(FreeField, CriticalStepAndMasses) {
  Run("config dynamic;grid 2 3;model elastic;prop dens 1000 bulk 2e9 shear 1e9;fix y j 1;"
      "apply ffield;step 1");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  const double cp = std::sqrt((2e9 + 4e9 / 3) / 1000);
  EXPECT_NEAR(cp, 1825.74, 0.01);
  EXPECT_NEAR(dyg.ffdt, 0.5 / cp, 1e-5 * 0.5 / cp);
  EXPECT_NEAR(dyg.ffdt, 2.7386e-4, 1e-8);
  EXPECT_LE(sc.dyndt, dyg.ffdt);
  for (int side = 1; side <= 2; ++side) {
    EXPECT_NEAR(Col(side, 1, gw::RMASS), 1.0 / 500, 1e-9);
    EXPECT_NEAR(Col(side, 2, gw::RMASS), 1.0 / 1000, 1e-9);
    EXPECT_NE(IA()[FFROW(side, 1) + gw::FLAGS] & gf::FIXY, 0);  // from the fixed base
  }
}

// Gravity equilibrium, then the free field: the model stays at rest.
TEST_F(FreeField, EquilibriumStaysAtRest) {
  Run(std::string("config dynamic;grid 4 6;model elastic;prop dens 2000 bulk 1e8 shear 6e7;"
                  "set grav 10;fix x i 1;fix x i 5;fix y j 1;set dyn off;") +
      (kSp ? "solve sratio 1e-6" : "solve sratio 1e-10"));
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  Run("set dyn on;apply ffield;step 100");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  // The scale: the free-fall velocity over the time stepped is about 1 m/s.
  const double g100 = 10 * 100 * sc.dyndt;
  double vmax = 0;
  for (int j = 1; j <= 7; ++j) {
    for (int i = 1; i <= 5; ++i)
      vmax = std::max({vmax, std::fabs(Gp(i, j, gw::XVEL)), std::fabs(Gp(i, j, gw::YVEL))});
    for (int side = 1; side <= 2; ++side)
      vmax = std::max({vmax, std::fabs(Col(side, j, gw::XVEL)), std::fabs(Col(side, j, gw::YVEL))});
  }
  EXPECT_LT(vmax, (kSp ? 1e-4 : 1e-9) * g100) << vmax;
}

// A model settled on a fixed base, then a quiet base and the free field in either order:
// the static reactions the quiet base keeps hold the base once, so the model stays at rest,
// also with a step between, with one direction quiet, over part of the base, and with the
// free field removed and given again.
TEST_F(FreeField, QuietBaseEitherOrderStaysAtRest) {
  const char* cases[] = {
      "apply xquiet yquiet j 1;apply ffield",
      "apply ffield;apply xquiet yquiet j 1",
      "apply xquiet yquiet j 1;step 1;ini xvel 0 yvel 0;apply ffield",
      "apply squiet nquiet j 1;apply ffield",
      "apply ffield;apply squiet nquiet j 1",
      "apply yquiet j 1;apply ffield",
      "apply xquiet j 1;apply ffield",
      "apply xquiet yquiet from 1 1 to 4 1;apply ffield",
      "apply ffield;apply xquiet yquiet from 4 1 to 7 1",
      "apply xquiet yquiet j 1;apply ffield;apply remove i 1;apply remove i 7;apply ffield",
      "apply ffield;apply xquiet yquiet j 1;apply remove i 1;apply remove i 7;apply ffield",
  };
  for (const char* c : cases) {
    MuraSession t(300000);
    errs.ierlst = 0;
    t.Run(SplitLines(std::string("config dynamic;grid 6 8;model elastic;gen 0 0 0 8 6 8 6 0;"
                                 "prop dens 2000 bulk 1e8 shear 5e7;fix x i 1;fix x i 7;"
                                 "fix y j 1;set grav 10;set dyn off;solve sratio 1e-6;"
                                 "ini xdisp 0 ydisp 0 xvel 0 yvel 0;set dyn on;") +
                     c + ";step 800"));
    ASSERT_EQ(errs.ierlst, 0) << c << t.Output();
    double umax = 0;
    for (int j : {1, 9})
      for (int i = 1; i <= 7; ++i)
        umax = std::max({umax, std::fabs(double(t.A()[GPREC(i, j) + gw::XDISP])),
                         std::fabs(double(t.A()[GPREC(i, j) + gw::YDISP]))});
    EXPECT_LT(umax, 1e-5) << c;
  }
}

// A layer of 10 x 20 zones of 1 m (Cs = 100 m/s).
class ShearLayer : public FreeField {
 protected:
  static constexpr int kNx = 10, kNy = 20;
  static constexpr double kRho = 1000, kG = 1e7, kCs = 100;
  void Build(const std::string& base) {
    Run("config dynamic;grid 10 20;model elastic;prop dens 1000 bulk 2e7 shear 1e7;"
        "apply ffield;" + base);
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
  }
};

// Base shear stress 2 rho Cs v(t) on a quiet base: every row moves with its column row,
// and the free surface doubles the incident velocity.
TEST_F(ShearLayer, QuietBaseInput) {
  Build("apply xquiet yquiet from 1 1 to 11 1;step 1");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  const double dt = sc.dyndt, td = 0.2;
  double peakCol = 0, peakTop = 0, diff = 0;
  for (double t = dt; t < 0.55; t += dt) {
    const double v = t < td ? std::sin(M_PI * t / td) : 0.0;
    for (int i = 1; i <= kNx + 1; ++i) {
      const double len = (i == 1 || i == kNx + 1) ? 0.5 : 1.0;
      A()[GPREC(i, 1) + gw::XLOAD] = static_cast<Real>(2 * kRho * kCs * v * len);
    }
    testgrid::Step(A(), IA());
    ASSERT_EQ(errs.ierflg, 0);
    for (int j = 1; j <= kNy + 1; ++j) {
      const double vc = Col(1, j, gw::XVEL);
      peakCol = std::max(peakCol, std::fabs(vc));
      EXPECT_EQ(Col(1, j, gw::XVEL), Col(2, j, gw::XVEL));
      for (int i = 1; i <= kNx + 1; ++i) diff = std::max(diff, std::fabs(Gp(i, j, gw::XVEL) - vc));
    }
    peakTop = std::max(peakTop, std::fabs(Gp(6, kNy + 1, gw::XVEL)));
  }
  EXPECT_LT(diff, 0.01 * peakCol);
  EXPECT_NEAR(peakTop, 2.0, 0.06);
}

// A rigid base: the first mode's period is 4H/Cs.
TEST_F(ShearLayer, RigidBasePeriod) {
  Build("fix x j 1;fix y j 1");
  const double h = kNy;
  auto mode = [&](double y) { return std::sin(M_PI * y / (2 * h)); };
  for (int j = 1; j <= kNy + 1; ++j) {
    for (int i = 1; i <= kNx + 1; ++i) A()[GPREC(i, j) + gw::XVEL] = static_cast<Real>(mode(j - 1));
    for (int side = 1; side <= 2; ++side) A()[FFROW(side, j) + gw::XVEL] = static_cast<Real>(mode(j - 1));
  }
  Run("step 1");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  const double dt = sc.dyndt;
  std::vector<double> crossings;
  double t = dt, prev = Gp(6, kNy + 1, gw::XVEL);
  while (t < 1.5 && crossings.size() < 3) {
    testgrid::Step(A(), IA());
    t += dt;
    const double v = Gp(6, kNy + 1, gw::XVEL);
    if ((v < 0) != (prev < 0)) crossings.push_back(t - dt * v / (v - prev));
    prev = v;
  }
  ASSERT_EQ(crossings.size(), 3u);
  EXPECT_NEAR(crossings[2] - crossings[0], 4 * h / kCs, 0.03 * 4 * h / kCs);
  // The grid moves with its columns.
  EXPECT_NEAR(Gp(1, kNy + 1, gw::XVEL), Col(1, kNy + 1, gw::XVEL), 1e-3);
}

// The stiffness-proportional damping stress goes only to column zones that stay elastic.
TEST_F(FreeField, YieldingZoneGetsNoDampingStress) {
  for (bool yielding : {false, true}) {
    MuraSession t(100000);
    errs.ierlst = 0;
    t.Run(SplitLines(std::string("config dynamic;grid 2 4;model mohr;"
                                 "prop dens 1000 bulk 2e7 shear 1e7 friction 0 cohesion ") +
                     (yielding ? "1e3 tension 1e3" : "1e12 tension 1e12") +
                     ";apply ffield;set dy_damping rayleigh 0.05 5 stiffness;step 1"));
    ASSERT_EQ(errs.ierlst, 0) << t.Output();
    Real* a = t.A();
    const double dt = sc.dyndt;
    const double d20 = a[FFROW(1, 2) + OPTW(cfg.ofrayk)];
    EXPECT_NEAR(d20, 0.05 / (2 * M_PI * 5) / dt, 1e-4 * d20);
    // Rows 3..5 move right: only zone 2 is sheared, 10 times beyond its strength.
    const double v = 10 * 1e3 / (1e7 * dt);
    for (int side = 1; side <= 2; ++side) {
      for (int j = 1; j <= 5; ++j) {
        const int32_t r = FFROW(side, j);
        for (int k : {4, 5, 6, 7, 8, 18, 10, 11, 13, 14, 15, 17}) a[r + k] = 0;
        a[r + gw::XVEL] = static_cast<Real>(j >= 3 ? v : 0.0);
      }
    }
    FFSTEP(a, t.IA(), GPMOTION);
    const double sxy = a[FFROW(1, 2) + gw::TRI_SXY(0)];
    const double unb = a[FFROW(1, 3) + gw::XUNBAL];
    if (yielding) {
      EXPECT_NEAR(sxy, 1e3, 1.0);
      EXPECT_NEAR(unb, -sxy, 1e-4 * std::fabs(sxy));
    } else {
      EXPECT_NEAR(sxy, 1e4, 10.0);
      EXPECT_NEAR(unb, -sxy * (1 + d20), 1e-4 * std::fabs(sxy) * (1 + d20));
    }
  }
}

// A REMOVE over one free-field side releases both columns with their hysteresis objects
// and plug-in instances; NEW releases them too.
TEST_F(FreeField, RemoveReleasesColumns) {
  Run("config dynamic;grid 3 4;model elastic i 1 2;model finn i 3;"
      "prop dens 1000 bulk 2e7 shear 1e7 friction 30;ini hyst");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  const int32_t hyst = hysttab.Live(), dll = DllInstancesLive(), mfree = mp.mfree;
  ASSERT_GT(hyst, 0);
  ASSERT_EQ(dll, 4);
  Run("apply ffield");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  EXPECT_EQ(hysttab.Live(), hyst + 8);
  EXPECT_EQ(DllInstancesLive(), dll + 4);
  Run("apply remove from 1 1 to 1 5");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  EXPECT_EQ(mp.ifflpt, 0);
  EXPECT_EQ(mp.iffrpt, 0);
  EXPECT_EQ(ffg.nffl, 0);
  EXPECT_EQ(ffg.iffir, 0);
  EXPECT_EQ(hysttab.Live(), hyst);
  EXPECT_EQ(DllInstancesLive(), dll);
  // Made again, the freed blocks serve again.
  Run("apply remove from 4 1 to 4 5;apply ffield");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  EXPECT_NE(mp.ifflpt, 0);
  const int32_t again = mp.mfree;
  Run("apply remove from 4 1 to 4 5;apply ffield");
  EXPECT_EQ(mp.mfree, again);
  EXPECT_GE(again, mfree);
  Run("new");
  EXPECT_EQ(mp.ifflpt, 0);
  EXPECT_EQ(DllInstancesLive(), 0);
  EXPECT_EQ(hysttab.Live(), 0);
}

// A layer of finn zones at rest (a step before the columns are made gives the boundary its
// balance), shaken at its base through three cycles: grid and columns move as one 1-D
// layer, so each column zone compacts at its shear reversals (ff_evd, ff_count) as the
// grid zone beside it does; saturated under groundwater flow (flow off, undrained), its
// pore pressure rises as theirs does.
TEST_F(FreeField, FinnColumnZonesCompactAsTheGridZonesBeside) {
  struct Case {
    const char* label;
    const char* config;
    const char* start;  // fluid and initial state; effective stresses -1e5
    bool undrained;     // its pore pressure rises
  } cases[] = {
      {"dry", "config dynamic", "ini sxx -1e5 syy -1e5 szz -1e5;apply pressure 1e5 j 5", false},
      {"gwflow", "config gwflow dynamic",
       "prop poros 0.4 perm 1e-12;water dens 1000 bulk 2e9;set flow off;"
       "ini sxx -1.5e5 syy -1.5e5 szz -1.5e5 pp 5e4;apply pressure 1.5e5 j 5", true},
      {"gwflow partly saturated", "config gwflow dynamic",
       "prop poros 0.4 perm 1e-12;water dens 1000 bulk 2e9;set flow off;ini sat 0.5;"
       "ini sxx -1e5 syy -1e5 szz -1e5;apply pressure 1e5 j 5", false},
      {"gwflow dry", "config gwflow dynamic",
       "prop poros 0.4 perm 1e-12;water dens 1000 bulk 2e9;set flow off;ini sat 0;"
       "ini sxx -1e5 syy -1e5 szz -1e5;apply pressure 1e5 j 5", false},
  };
  constexpr int kFinnEvd = 9, kFinnCount = 10;
  for (const Case& c : cases) {
    MuraSession t(300000);
    errs.ierlst = 0;
    t.Run(SplitLines(
        std::string(c.config) +
        ";grid 2 4;model finn;prop dens 2000 bulk 1e8 shear 5e7 friction 30 cohesion 0 tension 0"
        ";prop ff_c1 0.8 ff_c2 0.79;" + c.start +
        ";fix x y j 1;step 1;ini xvel 0 yvel 0"
        ";def wave;wave = 2e-3 * sin(2 * 3.14159 * 5 * dytime);end"
        ";apply xvel 1 hist wave j 1;apply ffield;set dyn on;solve dytime 0.6"));
    ASSERT_EQ(errs.ierlst, 0) << c.label << "\n" << t.Output();
    Real* a = t.A();
    int32_t* ia = t.IA();
    auto prop = [&](int32_t rec, int n) { return GetDllModelProperty(ia[ia[rec + gw::PROPS]], n); };
    const bool flow = std::string(c.config).find("gwflow") != std::string::npos;
    const double pp0 = c.undrained ? 5e4 : 0.0;
    for (int side = 1; side <= 2; ++side) {
      for (int j = 1; j <= 4; ++j) {
        const int32_t col = FFROW(side, j), zone = GPREC(side == 1 ? 1 : 2, j);
        const double evd = prop(zone, kFinnEvd), count = prop(zone, kFinnCount);
        ASSERT_GT(evd, 1e-3) << c.label << " j " << j;  // percent
        ASSERT_GE(count, 2.0) << c.label << " j " << j;
        EXPECT_NEAR(prop(col, kFinnEvd), evd, 0.02 * evd) << c.label << " side " << side << " j " << j;
        EXPECT_NEAR(prop(col, kFinnCount), count, 0.5) << c.label << " side " << side << " j " << j;
        if (!flow) continue;
        const double rise = a[zone + gw::PP] - pp0;
        if (!c.undrained) {
          // Drained: neither the grid zone nor its column copy builds pore pressure.
          EXPECT_LT(std::fabs(rise), 1.0) << c.label << " j " << j;
          EXPECT_LT(std::fabs(a[col + gw::PP] - pp0), 1.0) << c.label << " side " << side << " j " << j;
          continue;
        }
        ASSERT_GT(rise, 1e3) << c.label << " j " << j;
        EXPECT_NEAR(a[col + gw::PP] - 5e4, rise, 0.03 * rise) << "side " << side << " j " << j;
      }
    }
  }
}

// 3-D damping drives an inner grid point towards the column velocity at its present
// height (base plus large-strain movement).
TEST_F(FreeField, ThreeDDampingAtCurrentHeight) {
  Run("config dynamic;grid 3 4;model elastic;prop dens 1000 bulk 2e7 shear 1e7;apply ffield;"
      "set 3d_damping on;step 1");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  const int32_t g = GPREC(2, 2);
  ASSERT_EQ(IA()[g + OPTW(cfg.ofdy11)], 2);
  const double d9 = A()[g + OPTW(cfg.ofdy9)];
  ASSERT_GT(d9, 0);
  for (int side = 1; side <= 2; ++side) {
    for (int j = 1; j <= 5; ++j) {
      const int32_t r = FFROW(side, j);
      for (int k : {6, 7, 8, 18, 10, 11, 13, 14, 32, 33, 36, 37}) A()[r + k] = 0;
      A()[r + gw::XVEL] = static_cast<Real>(j - 1);  // v = y
      A()[r + gw::YVEL] = 0;
    }
  }
  A()[g + gw::YLS] = static_cast<Real>(0.5);  // now at y = 1.5
  A()[g + gw::XFORCE] = 0;
  A()[GPREC(1, 2) + gw::XFORCE] = 0;
  sc.dyndt = static_cast<Real>(1e-9);
  FFSTEP(A(), IA(), GPMOTION);
  EXPECT_NEAR(A()[g + gw::XFORCE], 1.5 * d9, 1e-5 * d9);
}

}  // namespace
