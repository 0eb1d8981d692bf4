// Flow at the boundaries: the boundary conductances of leakage, convection, radiation and
// temperature conditions in the flow and heat step sums; pore fluid in the free-field
// columns (flow-step check, Darcy flow with gravity and unsaturated weighting, pressure
// updates, the undrained response behind a load front, the column discharge); two-phase
// fluids in the columns (their fields, masses and stiffness, the undrained response, a
// layered column under a base motion that the grid's edges follow).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "boundary/boundary.h"
#include "boundary/dynstep.h"
#include "boundary/ffield.h"
#include "flow/gwflow.h"
#include "app/commands.h"
#include "flow/flow.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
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
const double kRel = kSp ? 2e-6 : 1e-12;

std::string Num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.9g", v);
  return b;
}

class Session : public ::testing::Test {
 protected:
  MuraSession s{400000};
  Real* A() { return s.A(); }
  int32_t* IA() { return s.IA(); }
  std::string Run(const std::string& lines) {
    errs.ierlst = 0;
    return s.Run(SplitLines(lines));
  }
  Real& F(int32_t rs, int32_t of) { return A()[rs + OPTW(of)]; }
  Real& G(int i, int j, int32_t of) { return F(GPREC(i, j), of); }
  Real& C(int side, int j, int32_t of) { return F(FFROW(side, j), of); }
  // The sums of row j = 1 after APPCONDS alone.
  std::vector<double> Sums(int mode, int n) {
    const int32_t of = mode == 2 ? cfg.offlow : cfg.ofth2;
    for (int j = 1; j <= grd.jzones + 1; ++j)
      for (int i = 1; i <= grd.izones + 1; ++i) G(i, j, of) = 0;
    APPCONDS(A(), IA(), mode);
    std::vector<double> v;
    for (int i = 1; i <= n; ++i) v.push_back(G(i, 1, of));
    return v;
  }
};

using Conductances = Session;

// Each segment gives h L to both of its ends: 2, 4, 2 along two unit segments.
TEST_F(Conductances, LeakageFullSegmentLength) {
  Run("config gwflow;grid 2 1;model elastic;apply leakage 0 2 from 1 1 to 3 1");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  EXPECT_EQ(Sums(2, 3), (std::vector<double>{2, 4, 2}));
  // Longer segments add in proportion: (2, 0), (4, 0), (6, 0).
  Run("new;config gwflow;grid 2 1;model elastic;gen 0 0 0 1 6 1 6 0;apply leakage 0 0.5 from 1 1 to 3 1");
  EXPECT_EQ(Sums(2, 3), (std::vector<double>{1.5, 3, 1.5}));
}

// Axisymmetric end weights 3 xa + xb and 3 xb + xa, undivided: nodes at x = 1, 2, 3.
TEST_F(Conductances, AxisymmetricWeights) {
  Run("config gwflow axi;grid 2 1;model elastic;gen 1 0 1 1 3 1 3 0;apply leakage 0 2 from 1 1 to 3 1");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  // (3*1+2, 3*2+1) then (3*2+3, 3*3+2), times h L = 2.
  EXPECT_EQ(Sums(2, 3), (std::vector<double>{10, 14 + 18, 22}));
}

// Radiation about the item's largest outside temperature: 2 (T + Tm)(T^2 + Tm^2) h L w;
// convection and temperature items h L w; flux and source nothing.
TEST_F(Conductances, ThermalItems) {
  struct Case {
    const char* item;
    double want;
  } cases[] = {
      {"apply radiation 50 0.5 from 1 1 to 2 1", 3.75e6 * 0.5},
      {"apply convection 20 3 from 1 1 to 2 1", 3},
      {"apply temperature 20 1.5 from 1 1 to 2 1", 1.5},
      {"apply flux 4 from 1 1 to 2 1", 0},
      {"apply interior temperature 20 1.5 i 2 j 2", 0},
      {"apply interior source 20 i 2 j 2", 0},
      {"apply convection 20 3 i 1 j 1", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    Run(std::string("new;config thermal;grid 2 2;model elastic;model th_iso;ini temp 100;") + c.item);
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
    const std::vector<double> v = Sums(3, 2);
    EXPECT_NEAR(v[0], c.want, c.want * kRel);
    EXPECT_NEAR(v[1], c.want, c.want * kRel);
    double total = 0;
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 3; ++i) total += G(i, j, cfg.ofth2);
    EXPECT_NEAR(total, 2 * c.want, 2 * c.want * kRel);
  }
  // Radiation with T = Tmax = 0 adds nothing.
  Run("new;config thermal;grid 1 1;model elastic;model th_iso;apply radiation 0 0.5 from 1 1 to 2 1");
  EXPECT_EQ(Sums(3, 2), (std::vector<double>{0, 0}));
}

// Items of the passed-over groundwater kinds, and one-point items, add nothing.
TEST_F(Conductances, GroundwaterItemsThatAddNothing) {
  for (const char* item : {"apply disch 3 from 1 1 to 3 1", "apply pp 1 from 1 1 to 3 1",
                           "apply leakage 0 2 i 1 j 1", "apply interior well 2 i 2 j 1"}) {
    SCOPED_TRACE(item);
    Run(std::string("new;config gwflow;grid 2 1;model elastic;") + item);
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
    EXPECT_EQ(Sums(2, 3), (std::vector<double>{0, 0, 0}));
  }
}

// The flow step with a leaking boundary: each corner of a unit zone (k = 1, n = 0.5,
// Kf = 1) has the local step (n/4)/(k + h L) = 0.125/(1 + 1) with h = 1.
TEST_F(Conductances, LeakageLowersTheFlowStep) {
  Run("config gwflow;grid 1 1;model elastic;prop dens 1 shear 1 bulk 1 perm 1 poros 0.5;"
      "water bulk 1;set mech off;step 1");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  EXPECT_NEAR(sc.flowdt, 0.8 * 0.125 / 1, 1e-6);
  Run("apply leakage 0 1 from 1 1 to 1 2;step 1");
  EXPECT_NEAR(sc.flowdt, 0.8 * 0.125 / 2, 1e-6);
}

// ---- Pore fluid in the free-field columns ----

class FfGw : public Session {
 protected:
  // A saturated layer of nx x ny unit zones with its free field.
  std::string Build(int nx, int ny, double perm, double por, double kf, const std::string& more = "") {
    return Run("config gwflow dynamic;grid " + std::to_string(nx) + " " + std::to_string(ny) +
               ";model elastic;prop dens 2000 bulk 1e8 shear 5e7 perm " + Num(perm) + " poros " +
               Num(por) + ";water bulk " + Num(kf) + ";fix x y j 1;" + more + "apply ffield");
  }
};

// The columns copy the grid points' fluid state and keep private fluid blocks.
TEST_F(FfGw, ColumnsCopyTheFluid) {
  Build(2, 3, 1e-8, 0.4, 2e9, "ini pp 5e3 sat 0.7;");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  for (int side = 1; side <= 2; ++side)
    for (int j = 1; j <= 4; ++j) {
      EXPECT_EQ(C(side, j, cfg.ofgpp), Real(5e3));
      EXPECT_EQ(C(side, j, cfg.ofsat), Real(0.7));
      EXPECT_EQ(C(side, j, cfg.offmod), Real(2e9));
    }
  const int32_t blk = IA()[FFROW(1, 1) + OPTW(cfg.ofgwblk)];
  ASSERT_NE(blk, 0);
  EXPECT_NE(blk, IA()[GPREC(1, 1) + OPTW(cfg.ofgwblk)]);
  EXPECT_EQ(A()[blk + gfb::K22], Real(1e-8));
  EXPECT_EQ(A()[blk + gfb::POROSITY], Real(0.4));
  EXPECT_EQ(FFROW(1, 2) - FFROW(1, 1), cfg.igrwid);
}

// Column step phi dy^2/(2 k Kf) against the grid's phi dy^2/(4 k Kf): the columns lower
// the flow step only when the grid's permeability has fallen below half of theirs.
TEST_F(FfGw, FlowStepReducedForTheColumns) {
  const double por = 0.4, k = 1e-8, kf = 2e9;
  const double col = 0.8 * por / (2 * k * kf);
  const std::string line = " Explicit Flow Timestep (reduced for FF) = ";
  Build(4, 4, k, por, kf, "set flow on;");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  std::string out = Run("prop perm " + Num(k / 10) + ";step 1");
  ASSERT_EQ(errs.ierlst, 0) << out;
  EXPECT_NE(out.find("\n" + line + ff::E(col, 11, 3, 1) + "\n"), std::string::npos) << out;
  EXPECT_EQ(Count(out, line), 1) << out;
  out = Run("prop perm " + Num(k * 10) + ";step 1");
  ASSERT_EQ(errs.ierlst, 0) << out;
  EXPECT_EQ(Count(out, line), 0) << out;
  // The check lowers a larger step to the columns' own and leaves a smaller one.
  sc.flowdt = 1;
  FFGWCHK(A(), IA());
  EXPECT_NEAR(sc.flowdt, col, col * kRel);
  sc.flowdt = static_cast<Real>(col / 2);
  out = s.Run(std::vector<std::string>{});
  FFGWCHK(A(), IA());
  EXPECT_EQ(sc.flowdt, static_cast<Real>(col / 2));
  EXPECT_EQ(errs.ierflg, 0);
}

// The pore fluid stiffens and weighs the columns: half the zone height over
// sqrt((M + Kf/n)/(rho + n rho_w)) is their critical step.
TEST_F(FfGw, CriticalStepWithPoreFluid) {
  Build(2, 3, 1e-8, 0.4, 2e8, "water dens 1000;");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  Run("step 1");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  const double m = 1e8 + 4 * 5e7 / 3 + 2e8 / 0.4, rho = 2000 + 0.4 * 1000;
  const double want = 0.5 / std::sqrt(m / rho);
  EXPECT_NEAR(dyg.ffdt, want, want * (kSp ? 1e-6 : 1e-12));
  EXPECT_NEAR(A()[FFROW(1, 2) + gw::RMASS], 1 / rho, 1e-6 / rho);
}

// Null fluid models in the columns with flow on: error 149 after the error line.
TEST_F(FfGw, NullColumnFluidModels) {
  Build(2, 2, 1e-8, 0.4, 2e9);
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  for (int side = 1; side <= 2; ++side)
    for (int j = 1; j <= 2; ++j) IA()[FFROW(side, j) + OPTW(cfg.ofgwmod)] = gm::NULLMODEL;
  std::string out = Run("step 1");
  EXPECT_EQ(errs.ierlst, 149);
  EXPECT_NE(out.find("\n FF : GW error\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" *** Fluid modulus or permeability is zero;"), std::string::npos) << out;
  errs.ierflg = 0;
  FFGWCHK(A(), IA());
  EXPECT_EQ(errs.ierflg, 1);
  EXPECT_EQ(errs.iercod, 149);
  errs.ierflg = 0;
}

// Columns with flow but no pore volume: error 150 after the error line.
TEST_F(FfGw, ZeroColumnPoreVolume) {
  Build(2, 2, 1e-8, 0.4, 2e9);
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  for (int side = 1; side <= 2; ++side)
    for (int j = 1; j <= 2; ++j) A()[IA()[FFROW(side, j) + OPTW(cfg.ofgwblk)] + gfb::POROSITY] = 0;
  const std::string out = Run("step 1");
  EXPECT_EQ(errs.ierlst, 150);
  EXPECT_NE(out.find("\n FF : GW error\n *** Zero pore volume in one or more zones"), std::string::npos) << out;
}

// Darcy flow of one column zone with gravity, and the unsaturated weight r^2 (3 - 2r) of
// the saturation r of the grid point that gives water: a dry one passes none.
TEST_F(FfGw, ColumnDarcyFlow) {
  Build(2, 2, 1e-3, 0.4, 2e9, "water dens 1000;set grav 10;");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  struct Case {
    double p1, p2, s1, s2, q1;  // q1: flow sum of the lower grid point
  } cases[] = {
      // Saturated: q = (p2 - p1 + dy rho g) k / dy; hydrostatic pressures, no flow.
      {1e4, 0, 1, 1, 0},
      {2e4, 0, 1, 1, 1e4 * 1e-3},
      {0, 0, 1, 1, -1e4 * 1e-3},
      // Unsaturated: the lower point gives water with r = s1.
      {3e4, 0, 0.5, 0.5, 0.5 * (3e4 - 0.5e4) * 1e-3},
      {3e4, 0, 0, 0.5, 0},
      // The upper point gives water (its head is higher) and is dry: no flow either.
      {0, 1e5, 0.5, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Num(c.p1) + " " + Num(c.p2) + " " + Num(c.s1) + " " + Num(c.s2));
    for (int side = 1; side <= 2; ++side)
      for (int j = 1; j <= 3; ++j) {
        C(side, j, cfg.offlow) = 0;
        C(side, j, cfg.ofgpp) = 0;
        C(side, j, cfg.ofsat) = 1;
      }
    // The lowest zone of the left column; the zone above it is kept at rest.
    C(1, 1, cfg.ofgpp) = Real(c.p1);
    C(1, 2, cfg.ofgpp) = Real(c.p2);
    C(1, 3, cfg.ofgpp) = Real(c.p2 - 1e4 * c.s2);
    C(1, 1, cfg.ofsat) = Real(c.s1);
    C(1, 2, cfg.ofsat) = Real(c.s2);
    C(1, 3, cfg.ofsat) = Real(c.s2);
    FFGWFLOW(A(), IA());
    const double tol = 1e-9 + std::fabs(c.q1) * (kSp ? 1e-5 : 1e-10);
    EXPECT_NEAR(C(1, 1, cfg.offlow), c.q1, tol);
    EXPECT_NEAR(C(1, 2, cfg.offlow), -c.q1, tol);
    // The discharge of the zone is the flow out of its upper face.
    double q = 0;
    FFZDISCH(A(), IA(), FFROW(1, 1), q);
    if (c.s1 == 1 && c.s2 == 1) {
      EXPECT_NEAR(q, c.q1, tol);
      // Flow vectors of the column zones: vertical only.
      FLOWVEC(A(), IA());
      EXPECT_EQ(A()[FFROW(1, 1) + gw::SCRATCH], 0);
      EXPECT_NEAR(A()[FFROW(1, 1) + gw::SCRATCH + 1], c.q1, tol);
    }
  }
}

// The pressure update of a flow sub-step: saturated points change by Kf dV / V;
// unsaturated ones fill their pore volume; the zone takes the mean and its total
// stresses fall by the mean increment.
TEST_F(FfGw, FlowSubStepPressures) {
  Build(2, 2, 1e-3, 0.5, 1e6);
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  FFGWCHK(A(), IA());  // pore volumes 0.25, 0.5, 0.25
  ASSERT_EQ(errs.ierflg, 0);
  EXPECT_NEAR(C(1, 2, cfg.ofgw3), 0.5, 1e-7);
  sc.flowdt = 1;
  const double syy = A()[FFROW(1, 1) + gw::TRI_SYY(0)];
  for (int j = 1; j <= 3; ++j) {
    C(1, j, cfg.ofgpp) = 100;
    C(1, j, cfg.ofsat) = 1;
  }
  C(1, 1, cfg.offlow) = Real(-1e-6);  // 1e-6 in: +4 at V = 0.25
  C(1, 2, cfg.offlow) = Real(2e-6);   // 2e-6 out: -4 at V = 0.5
  C(1, 3, cfg.ofsat) = 0.5;
  C(1, 3, cfg.offlow) = Real(-0.2);   // fills 0.125 + 0.2 of 0.25: p = 0.075 Kf / 0.25
  FFGWPP(A(), IA());
  EXPECT_NEAR(C(1, 1, cfg.ofgpp), 104, 1e-4);
  EXPECT_NEAR(C(1, 2, cfg.ofgpp), 96, 1e-4);
  EXPECT_NEAR(C(1, 3, cfg.ofgpp), 3e5, 3e5 * 1e-6);
  EXPECT_EQ(C(1, 3, cfg.ofsat), 1);
  EXPECT_NEAR(C(1, 1, cfg.ofgw8), -1e-6, 1e-12);
  EXPECT_NEAR(A()[FFROW(1, 1) + gw::PP], 100, 1e-4);
  EXPECT_NEAR(A()[FFROW(1, 1) + gw::TRI_SYY(0)], syy, 1e-4);
  EXPECT_NEAR(A()[FFROW(1, 2) + gw::PP], 0.5 * (96 + 3e5), 1);
  for (int j = 1; j <= 3; ++j) EXPECT_EQ(C(1, j, cfg.offlow), 0);
  // Suction below the lower bound: the point drains to p/Kf + 1 and its pressure to 0.
  C(1, 1, cfg.ofgpp) = 0;
  C(1, 1, cfg.offlow) = Real(0.05);  // dp = -0.2 Kf
  FFGWPP(A(), IA());
  EXPECT_EQ(C(1, 1, cfg.ofgpp), 0);
  EXPECT_NEAR(C(1, 1, cfg.ofsat), 0.8, 1e-6);
}

// Behind the front of a sudden surface load on a saturated layer of low permeability the
// pore pressure is Kw/(M + Kw) of the load, Kw = Kf/n, in the grid and the columns alike.
TEST_F(FfGw, UndrainedLoadFront) {
  const double load = 1e5, por = 0.4, kf = 2e8, m = 1e8 + 4 * 5e7 / 3;
  const double kw = kf / por, want = kw / (m + kw) * load;
  Build(4, 40, 1e-14, por, kf, "apply syy " + Num(-load) + " j 41;");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  Run("step 1");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  // Undrained P-wave speed sqrt((M + Kw)/rho) over 20 zones of 1 m.
  const double cp = std::sqrt((m + kw) / (2000 + 1000 * por));
  const std::string out = Run("step " + std::to_string(int(20 / cp / sc.dyndt)));
  ASSERT_EQ(errs.ierlst, 0) << out;
  // Column and grid agree row by row; the mean over the rows behind the front (the front
  // rings about it) is the undrained pressure.
  double mcol = 0, mgrid = 0;
  int n = 0;
  for (int j = 26; j <= 39; ++j, ++n) {
    SCOPED_TRACE(j);
    const double col = C(1, j, cfg.ofgpp);
    EXPECT_NEAR(G(3, j, cfg.ofgpp), col, 0.02 * want);
    EXPECT_NEAR(C(2, j, cfg.ofgpp), col, 0.02 * want);
    EXPECT_NEAR(G(1, j, cfg.ofgpp), col, 0.02 * want);
    mcol += col;
    mgrid += G(3, j, cfg.ofgpp);
  }
  EXPECT_NEAR(mcol / n, want, 0.02 * want);
  EXPECT_NEAR(mgrid / n, want, 0.02 * want);
  // Ahead of the front nothing has arrived yet.
  EXPECT_LT(std::fabs(C(1, 5, cfg.ofgpp)), 0.02 * want);
}

// A flow error of the grid's set-up is reported as it is without a free field: no column
// zone is named, and no step is taken.
TEST_F(FfGw, GridFlowErrorNamesNoColumnZone) {
  for (const char* config :
       {"config gwflow dynamic;grid 4 4;model elastic;prop dens 2000 shear 1e8 bulk 2e8 perm 0 "
        "poros 0.3;water bulk 0;set flow on",
        "config tpflow dynamic;grid 4 4;model elastic;prop dens 2000 shear 1e8 bulk 2e8"}) {
    SCOPED_TRACE(config);
    Run(std::string("new;") + config);
    const std::string plain = Run("step 1");
    EXPECT_EQ(errs.ierlst, 149) << plain;
    Run("apply ffield");
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
    const std::string with = Run("step 1");
    EXPECT_EQ(errs.ierlst, 149) << with;
    EXPECT_EQ(with, plain);
    EXPECT_EQ(with.find("FF Zone"), std::string::npos) << with;
    EXPECT_EQ(sc.ncycle, 0);
  }
}

// ---- Two-phase fluids in the free-field columns ----

class FfTp : public Session {
 protected:
  // A two-phase layer of nx x ny unit zones; `more` runs before APPLY ffield.
  std::string Build(int nx, int ny, const std::string& props, const std::string& more = "") {
    return Run("config tpflow dynamic;grid " + std::to_string(nx) + " " + std::to_string(ny) +
               ";model elastic;" + props + more + "apply ffield");
  }
  Real& W(int32_t rs, int32_t of) { return A()[rs + OPTW(of)]; }
};

// The columns take both fluids of the boundary grid points and the two-phase words of the
// zones; with two fluids the column's P-wave modulus gains the stiffer fluid's Kw/n and its
// density both fluids' weight: half the zone height over sqrt(M/rho) is the critical step.
// A column grid point without fluid stiffness stops the step (error 149).
TEST_F(FfTp, ColumnsCarryBothFluids) {
  const double por = 0.4, kw = 2e8, sat = 0.75;
  Build(3, 3,
        "prop dens 2000 bulk 1e8 shear 5e7;water dens 1000 nwdensity 50;"
        "ini poro 0.4 fmod 2e8 f2mod 1e6;ini wk22 3e-9 visrat 20 udcoe 0.8 vga 0.6 vgp0 1e3 rsat 0.1 sat 0.75;"
        "ini pp 1e4 var 3e3 2e3;ini pp 7 i 4 j 2;",
        "");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  EXPECT_NE(mp.ifflpt, 0);
  for (int side = 1; side <= 2; ++side)
    for (int j = 1; j <= 4; ++j) {
      SCOPED_TRACE(std::to_string(side) + " " + std::to_string(j));
      const int32_t c = FFROW(side, j), g = GPREC(side == 1 ? 1 : 4, j);
      for (int32_t of : {cfg.ofgpp, cfg.oftp2, cfg.ofsat, cfg.ofsres, cfg.offmod, cfg.offmod2,
                         cfg.ofvgn, cfg.ofvgp})
        EXPECT_EQ(W(c, of), W(g, of)) << of;
      if (j < 4) {
        const int32_t z = GPREC(side == 1 ? 1 : 3, j);
        for (int32_t of : {cfg.oftpor, cfg.oftp14, cfg.oftp16, cfg.oftpco}) EXPECT_EQ(W(c, of), W(z, of));
      }
    }
  EXPECT_EQ(W(FFROW(2, 2), cfg.ofgpp), Real(7));
  // The set-up gives the columns the capillary pressure of the grid: Pn = Pw + Pc.
  FFTPINIT(A(), IA());
  const double se = (sat - 0.1) / 0.9, pc = 1e3 * std::pow(std::pow(se, -1 / 0.6) - 1, 0.4);
  for (int j = 1; j <= 4; ++j)
    EXPECT_NEAR(W(FFROW(1, j), cfg.oftp2) - W(FFROW(1, j), cfg.ofgpp), pc, pc * (kSp ? 1e-4 : 1e-9));
  Run("step 1");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  const double m = 1e8 + 4 * 5e7 / 3 + kw / por, rho = 2000 + por * (sat * 1000 + (1 - sat) * 50);
  const double want = 0.5 / std::sqrt(m / rho);
  EXPECT_NEAR(dyg.ffdt, want, want * (kSp ? 1e-6 : 1e-12));
  EXPECT_NEAR(A()[FFROW(1, 2) + gw::RMASS], 1 / rho, 1e-6 / rho);
  W(FFROW(1, 3), cfg.offmod) = 0;
  const std::string out = Run("step 1");
  EXPECT_EQ(errs.ierlst, 149);
  EXPECT_NE(out.find("\n FF : GW error\n *** Fluid modulus or permeability is zero;"), std::string::npos)
      << out;
}

// Behind the front of a sudden surface load on a saturated two-phase layer of low mobility
// the wetting pressure is Kw/(M + Kw) of the load, Kw = Kf/n (coupling 1), in the grid and
// the columns alike.
TEST_F(FfTp, UndrainedLoadFront) {
  const double load = 1e5, por = 0.4, kf = 2e8, m = 1e8 + 4 * 5e7 / 3;
  const double kw = kf / por, want = kw / (m + kw) * load;
  Build(4, 40,
        "prop dens 2000 bulk 1e8 shear 5e7;water dens 1000;ini poro 0.4 fmod 2e8 wk22 1e-16 "
        "wk11 1e-16 sat 1 udcoe 1;",
        "fix x y j 1;apply syy " + Num(-load) + " j 41;");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  Run("step 1");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  const double cp = std::sqrt((m + kw) / (2000 + 1000 * por));
  const std::string out = Run("step " + std::to_string(int(20 / cp / sc.dyndt)));
  ASSERT_EQ(errs.ierlst, 0) << out;
  double mcol = 0, mgrid = 0;
  int n = 0;
  for (int j = 26; j <= 39; ++j, ++n) {
    SCOPED_TRACE(j);
    const double col = W(FFROW(1, j), cfg.ofgpp);
    EXPECT_NEAR(W(GPREC(3, j), cfg.ofgpp), col, 0.02 * want);
    EXPECT_NEAR(W(FFROW(2, j), cfg.ofgpp), col, 0.02 * want);
    EXPECT_NEAR(W(GPREC(1, j), cfg.ofgpp), col, 0.02 * want);
    mcol += col;
    mgrid += W(GPREC(3, j), cfg.ofgpp);
  }
  EXPECT_NEAR(mcol / n, want, 0.02 * want);
  EXPECT_NEAR(mgrid / n, want, 0.02 * want);
  EXPECT_LT(std::fabs(W(FFROW(1, 5), cfg.ofgpp)), 0.02 * want);
}

// A layered, partly saturated two-phase column with gravity, flow and capillary pressure,
// shaken at its base in x and y: the free field makes the grid's edges move, and its
// fluids change, as its centre does.
TEST_F(FfTp, LayeredColumnEdgesEqualCentre) {
  Build(6, 16,
        "prop dens 2000 bulk 2e8 shear 1e8 j 1 8;prop dens 1800 bulk 5e7 shear 2e7 j 9 16;"
        "water dens 1000 nwdensity 10;set grav 10;"
        "ini poro 0.3 fmod 2e7 f2mod 2e5 wpermeability 1e-6 visrat 30;"
        "ini udcoe 1 vga 0.5 vgp0 2e3 rsat 0.05;ini poro 0.45 j 9 16;"
        "ini sat 0.9 j 1 9;ini sat 0.6 j 10 17;ini pp 1.6e5 var 0 -1.6e5;"
        "table 1 0 0 0.02 1 0.04 -1 0.06 0 10 0;",
        "");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  Run("apply xvel 0.05 hist table 1 yvel 0.02 hist table 1 j 1;step 1");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  const int nx = 6, ny = 16, mid = 4;
  // The largest departure of the edges and columns from the centre, against the largest
  // change seen at the centre, per quantity.
  struct Q {
    int32_t word;
    bool option;
    double peak = 0, diff = 0, start[17] = {};
  } q[] = {{gw::XVEL, false}, {gw::YVEL, false}, {cfg.ofgpp, true}, {cfg.oftp2, true},
           {cfg.ofsat, true}};
  auto value = [&](int32_t rs, const Q& k) {
    return double(A()[rs + (k.option ? OPTW(k.word) : k.word)]);
  };
  for (Q& k : q)
    for (int j = 1; j <= ny + 1; ++j) k.start[j - 1] = value(GPREC(mid, j), k);
  for (int chunk = 0; chunk < 40; ++chunk) {
    Run("step 10");
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
    for (Q& k : q)
      for (int j = 1; j <= ny + 1; ++j) {
        const double c = value(GPREC(mid, j), k);
        k.peak = std::max(k.peak, std::fabs(c - k.start[j - 1]));
        for (int32_t rs : {GPREC(1, j), GPREC(nx + 1, j), FFROW(1, j), FFROW(2, j)})
          k.diff = std::max(k.diff, std::fabs(value(rs, k) - c));
      }
  }
  for (const Q& k : q) {
    SCOPED_TRACE(k.word);
    EXPECT_GT(k.peak, 0);
    EXPECT_LT(k.diff, (kSp ? 1e-4 : 1e-9) * k.peak) << k.diff << " " << k.peak;
  }
}

}  // namespace
