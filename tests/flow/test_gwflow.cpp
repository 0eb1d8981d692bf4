// The groundwater flow sub-step, the pore-pressure coupling and the zone discharge against
// closed-form solutions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "boundary/apstate.h"
#include "flow/flow.h"
#include "flow/gwflow.h"
#include "frame/alloc.h"
#include "app/commands.h"
#include "frame/errors.h"
#include "app/session.h"
#include "grid/recaddr.h"
#include "interface/attach.h"
#include "interface/interface.h"
#include "models/modelif.h"
#include "records/gridrec.h"
#include "records/mechstate.h"
#include "records/gpb.h"
#include "testutil.h"

namespace {

using testutil::SplitLines;

constexpr bool kSp = !kDoubleBuild;

std::string Num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.9g", v);
  return b;
}

class GwFlow : public ::testing::Test {
 protected:
  MuraSession s{400000};
  Real* A() { return s.A(); }
  int32_t* IA() { return s.IA(); }
  std::string Run(const std::string& lines) { return s.Run(SplitLines(lines)); }
  Real& F(int i, int j, int32_t of) { return A()[GPREC(i, j) + OPTW(of)]; }
  double Pp(int i, int j) { return F(i, j, cfg.ofgpp); }
  // Steps until the flow time has grown by t (the flow step is known after one step).
  void StepFlowTime(double t) {
    Run("step 1");
    ASSERT_EQ(errs.ierflg, 0);
    const double t0 = sc.gwtime;
    const int n = static_cast<int>(std::lround((t - sc.flowdt) / sc.flowdt));
    if (n > 0) Run("step " + std::to_string(n));
    ASSERT_EQ(errs.ierflg, 0);
    ASSERT_NEAR(sc.gwtime - t0 + sc.flowdt, t, 1.01 * sc.flowdt + (kSp ? 1e-2 * t : 0.0));
  }
};

// Steady flow along a row between two fixed pressures: a linear profile, and what the
// fixed ends let in equals what they let out.
TEST_F(GwFlow, SteadyRowAndHydrostaticColumn) {
  Run("new;config gwflow;grid 4 1;model elastic;prop dens 1 shear 1 bulk 1 perm 1 poros 0.5"
      ";water bulk 1;ini pp 1 i 1;fix pp i 1;fix pp i 5;set mech off;step 1000");
  ASSERT_EQ(errs.ierflg, 0);
  for (int j = 1; j <= 2; ++j)
    for (int i = 2; i <= 4; ++i) EXPECT_NEAR(Pp(i, j), 1.0 - 0.25 * (i - 1), 1e-4) << i << " " << j;
  EXPECT_NEAR(aps.apqin, 0.25, 1e-4);
  EXPECT_NEAR(aps.apqout, 0.25, 1e-4);
  EXPECT_LT(flowrat, 1e-3);
  EXPECT_NEAR(sc.gwtime, 1000 * sc.flowdt, (kSp ? 1e-4 : 1e-9) * sc.gwtime);
  // Zone pore pressure: the corner mean.
  EXPECT_NEAR(A()[GPREC(2, 1) + gw::PP], 0.625, 1e-4);

  // A column under gravity drained at the top: pp = rho_w g depth.
  Run("new;config gwflow;grid 1 4;model elastic;prop dens 1 shear 1 bulk 1 perm 1e-3 poros 0.5"
      ";water bulk 1e4 dens 1000;set grav 10;ini pp 40000;ini pp 0 j 5;fix pp j 5;set mech off;step 2000");
  ASSERT_EQ(errs.ierflg, 0);
  for (int j = 1; j <= 4; ++j)
    for (int i = 1; i <= 2; ++i) EXPECT_NEAR(Pp(i, j), 1e4 * (5 - j), 1e4 * 1e-4) << i << " " << j;
}

// Steady radial flow between r = 1 (pp 1) and r = 10 (pp 0): pp = 1 - ln r / ln 10.
TEST_F(GwFlow, SteadyRadialFlow) {
  const double ratio = std::pow(10.0, 1.0 / 20.0);
  Run("new;config axi gwflow;grid 20 1;gen 1 0 1 0.1 10 0.1 10 0 ratio " + Num(ratio) +
      " 1;model elastic;prop dens 1 shear 1 bulk 1 perm 1 poros 0.5;water bulk 1"
      ";ini pp 1 i 1;fix pp i 1;fix pp i 21;set mech off");
  ASSERT_EQ(errs.ierflg, 0);
  StepFlowTime(400.0);
  for (int i = 2; i <= 20; ++i) {
    const double r = A()[GPREC(i, 1) + gw::X];
    const double want = 1.0 - std::log(r) / std::log(10.0);
    EXPECT_NEAR(Pp(i, 1), want, 0.01 * want) << i;
    EXPECT_NEAR(Pp(i, 2), want, 0.01 * want) << i;
  }
}

// Undrained one-dimensional loading with flow off: the fluid takes its share of the load.
TEST_F(GwFlow, UndrainedOedometer) {
  const double kw = 1e8, n = 0.5, k = 2e8, g = 1e8, ds = 1e5;
  Run("new;config gwflow;grid 1 1;model elastic;prop dens 1000 shear " + Num(g) + " bulk " + Num(k) +
      " perm 1e-10 poros " + Num(n) + ";water bulk " + Num(kw) +
      ";fix x;fix y j 1;apply pressure " + Num(ds) + " from 1 2 to 2 2;set flow off;step 3000");
  ASSERT_EQ(errs.ierflg, 0);
  const double m = kw / n, want = ds * m / (m + k + 4.0 * g / 3.0);
  EXPECT_NEAR(A()[GPREC(1, 1) + gw::PP], want, 0.005 * want);
  EXPECT_NEAR(Pp(1, 1), want, 0.005 * want);
  EXPECT_NEAR(Pp(2, 2), want, 0.005 * want);
  EXPECT_EQ(sc.gwtime, 0);
}

// Consolidation of a column drained at the top: the base pressure follows the series
// solution of one-dimensional consolidation.
TEST_F(GwFlow, Terzaghi) {
  const double kw = 4.5e6, n = 0.5, k = 5e6, g = 3e6, perm = 1e-6, p0 = 1e4, h = 20;
  Run("new;config gwflow;grid 1 20;gen 0 0 0 20 1 20 1 0;model elastic;prop dens 1000 shear " + Num(g) +
      " bulk " + Num(k) + " perm " + Num(perm) + " poros " + Num(n) + ";water bulk " + Num(kw) +
      ";fix x;fix y j 1;apply pressure " + Num(p0) + " from 1 21 to 2 21" +
      ";ini sxx " + Num(-p0) + " syy " + Num(-p0) + " szz " + Num(-p0) + ";ini pp " + Num(p0) +
      ";ini pp 0 j 21;fix pp j 21;set nmech 40");
  ASSERT_EQ(errs.ierflg, 0);
  const double c = perm / (n / kw + 1.0 / (k + 4.0 * g / 3.0));
  auto series = [](double t) {
    double u = 0;
    for (int m = 0; m < 50; ++m) {
      const double a = (2 * m + 1) * M_PI;
      u += 4.0 / a * (m % 2 == 0 ? 1 : -1) * std::exp(-a * a * t / 4.0);
    }
    return u;
  };
  double done = 0;
  for (double t : {0.1, 0.5}) {
    StepFlowTime(t * h * h / c - done);
    done = sc.gwtime;
    const double tt = c * sc.gwtime / (h * h);
    EXPECT_NEAR(Pp(1, 1) / p0, series(tt), 0.03) << "T = " << tt;
    EXPECT_NEAR(Pp(2, 1) / p0, series(tt), 0.03) << "T = " << tt;
  }
}

// Discharge of a unit square zone under a unit gradient; asking for it changes no qsum.
TEST_F(GwFlow, ZoneDischarge) {
  Run("new;config gwflow;grid 1 1;model elastic;prop dens 1 shear 1 bulk 1 perm 1 poros 0.5"
      ";water bulk 1");
  GWTSTEP(A(), IA(), 0);
  ASSERT_EQ(errs.ierflg, 0);
  const int32_t zs = GPREC(1, 1);
  struct Case {
    double p[4];  // (1,1) (2,1) (2,2) (1,2)
    double qx, qy;
  } cases[] = {
      {{0, 1, 1, 0}, -1, 0},
      {{0, 0, 1, 1}, 0, -1},
      {{2, 2, 2, 2}, 0, 0},
      {{1, 0, 0, 1}, 1, 0},
  };
  GWGRAVSET();
  for (const Case& c : cases) {
    F(1, 1, cfg.ofgpp) = static_cast<Real>(c.p[0]);
    F(2, 1, cfg.ofgpp) = static_cast<Real>(c.p[1]);
    F(2, 2, cfg.ofgpp) = static_cast<Real>(c.p[2]);
    F(1, 2, cfg.ofgpp) = static_cast<Real>(c.p[3]);
    // Mid-sub-step sums are left as they are.
    const double q0[4] = {0.5, -1.25, 3.0, 7.0};
    F(1, 1, cfg.offlow) = static_cast<Real>(q0[0]);
    F(2, 1, cfg.offlow) = static_cast<Real>(q0[1]);
    F(2, 2, cfg.offlow) = static_cast<Real>(q0[2]);
    F(1, 2, cfg.offlow) = static_cast<Real>(q0[3]);
    double qx = 9, qy = 9;
    ZQFLOW(A(), IA(), zs, qx, qy);
    EXPECT_NEAR(qx, c.qx, 1e-6);
    EXPECT_NEAR(qy, c.qy, 1e-6);
    EXPECT_EQ(F(1, 1, cfg.offlow), Real(q0[0]));
    EXPECT_EQ(F(2, 1, cfg.offlow), Real(q0[1]));
    EXPECT_EQ(F(2, 2, cfg.offlow), Real(q0[2]));
    EXPECT_EQ(F(1, 2, cfg.offlow), Real(q0[3]));
  }
  // The flow vectors of the plots and listings: the discharge into the scratch words, 0
  // with flow off.
  FLOWVEC(A(), IA());
  EXPECT_NEAR(A()[zs + gw::SCRATCH], 1, 1e-6);
  EXPECT_NEAR(A()[zs + gw::SCRATCH + 1], 0, 1e-6);
  cfg.iflowon = 0;
  FLOWVEC(A(), IA());
  EXPECT_EQ(A()[zs + gw::SCRATCH], 0);
  cfg.iflowon = 1;
  // A gw_null zone has no discharge.
  IA()[zs + OPTW(cfg.ofgwmod)] = 1;
  double qx = 9, qy = 9;
  ZQFLOW(A(), IA(), zs, qx, qy);
  EXPECT_EQ(qx, 0);
  EXPECT_EQ(qy, 0);
}

// A tied grid point's flow reaches its masters before their update: the fluid volume the
// tied point took in shows up as the masters' pressure rise. Also its mechanical volume
// change, and a fast-flow point without volume share is left alone.
TEST_F(GwFlow, TiedPointPassesFlowAndVolume) {
  Run("new;config gwflow;grid 2 1;model elastic;prop dens 1 shear 1 bulk 1 perm 1 poros 0.5"
      ";water bulk 1");
  GWTSTEP(A(), IA(), 0);
  ASSERT_EQ(errs.ierflg, 0);
  // Grid point (2,2) tied to (1,2) and (3,2) by halves.
  int32_t r = 0;
  GETMEM(A(), IA(), atw::SIZE, r);
  ASSERT_NE(r, 0);
  for (int w = 0; w < atw::SIZE; ++w) IA()[r + w] = 0;
  IA()[r + atw::SLAVE] = GPINDEX(2, 2);
  IA()[r + atw::M1] = GPINDEX(1, 2);
  IA()[r + atw::M2] = GPINDEX(3, 2);
  A()[r + atw::W1] = 0.5;
  A()[r + atw::W2] = 0.5;
  mp.iatpnt = r;
  IA()[GPREC(2, 2) + gw::FLAGS] |= gf::ATTACHED;
  sc.flowdt = 0.1;
  const double v1 = F(1, 2, cfg.ofgw3), v3 = F(3, 2, cfg.ofgw3), m = F(1, 2, cfg.offmod);
  ASSERT_GT(v1, 0);
  // Net inflow 2 at the tied point.
  F(2, 2, cfg.offlow) = -2;
  GWGSTEP(A(), IA());
  EXPECT_NEAR(Pp(1, 2), 0.5 * 2 * 0.1 * m / v1, 1e-6);
  EXPECT_NEAR(Pp(3, 2), 0.5 * 2 * 0.1 * m / v3, 1e-6);
  EXPECT_NEAR(Pp(2, 2), 0.5 * (Pp(1, 2) + Pp(3, 2)), 1e-6);

  // Mechanical compression 0.3 of pore volume at the tied point.
  for (int i : {1, 2, 3}) F(i, 2, cfg.ofgpp) = 0;
  F(2, 2, cfg.offlow) = -0.3;
  GWMECH(A(), IA());
  EXPECT_NEAR(Pp(1, 2), 0.5 * 0.3 * m / v1, 1e-6);
  EXPECT_NEAR(Pp(3, 2), 0.5 * 0.3 * m / v3, 1e-6);
  EXPECT_EQ(F(2, 2, cfg.offlow), 0);

  // Fast flow: a free point whose volume share is 0 keeps its pressure.
  mp.iatpnt = 0;
  sc.ifastfl = 1;
  F(2, 1, cfg.ofgwdv) = 0;
  F(2, 1, cfg.ofgpp) = 5;
  F(2, 1, cfg.offlow) = -1;
  GWMECH(A(), IA());
  EXPECT_EQ(Pp(2, 1), 5);
  EXPECT_FALSE(std::isnan(double(F(2, 1, cfg.ofgw16))));
  sc.ifastfl = 0;
}

// Grid-point update edge cases: desaturation below the tension limit, an unsaturated point
// that overfills, a fixed saturation.
TEST_F(GwFlow, GridPointUpdate) {
  Run("new;config gwflow;grid 1 1;model elastic;prop dens 1 shear 1 bulk 1 perm 1 poros 0.5"
      ";water bulk 10");
  GWTSTEP(A(), IA(), 0);
  ASSERT_EQ(errs.ierflg, 0);
  sc.flowdt = 0.1;
  const double v = F(1, 1, cfg.ofgw3), m = F(1, 1, cfg.offmod);
  ASSERT_NEAR(m, 10, 1e-6);
  // Saturated, outflow 1: pp falls by q dt M / V; below ftension 0 it desaturates.
  F(1, 1, cfg.ofgpp) = 100;
  F(1, 1, cfg.offlow) = 1;
  F(2, 2, cfg.ofgpp) = 0.5;
  F(2, 2, cfg.offlow) = 1;
  // Unsaturated (0.99995 counts as unsaturated here) gaining more than it lacks.
  F(2, 1, cfg.ofsat) = 0.5;
  F(2, 1, cfg.offlow) = -(0.5 * v + 0.01) / 0.1;
  // A fixed saturation stays.
  F(1, 2, cfg.ofsat) = 0.5;
  IA()[GPREC(1, 2) + gw::FLAGS] |= gf::FIXSAT;
  F(1, 2, cfg.offlow) = 1;
  GWGSTEP(A(), IA());
  EXPECT_NEAR(Pp(1, 1), 100 - 0.1 * m / v, 1e-4);
  EXPECT_EQ(Pp(2, 2), 0);
  EXPECT_NEAR(F(2, 2, cfg.ofsat), 1 + (0.5 - 0.1 * m / v) / m, 1e-5);
  EXPECT_NEAR(F(2, 1, cfg.ofsat), 1, 0);
  EXPECT_NEAR(Pp(2, 1), 0.01 * m / v, 1e-5);
  EXPECT_EQ(F(1, 2, cfg.ofsat), Real(0.5));
  for (int j : {1, 2})
    for (int i : {1, 2}) EXPECT_EQ(F(i, j, cfg.offlow), 0);
}

// Point-in-zone: corners and edges are inside, a point beyond an edge is not; a zone whose
// overlays are both degenerate holds no point; outside and null zones are bad.
TEST_F(GwFlow, PointInZone) {
  Run("new;config gwflow;grid 2 2;model elastic;prop dens 1 shear 1 bulk 1 perm 1 poros 0.5"
      ";ini sat 0.5 i 1 j 1");
  ASSERT_EQ(errs.ierflg, 0);
  struct Case {
    double x, y;
    int in;
  } cases[] = {{0.5, 0.5, 1}, {0, 0, 1}, {1, 1, 1}, {0.5, 0, 1}, {1, 0.5, 1},
               {0, 1, 1},     {1.01, 0.5, 0}, {-0.01, 0.5, 0}, {0.5, 1.01, 0}, {1.5, 1.5, 0}};
  for (const Case& c : cases) EXPECT_EQ(PTINZONE(A(), IA(), 1, 1, c.x, c.y), c.in) << c.x << " " << c.y;
  EXPECT_NEAR(zcd.d[2], std::hypot(1.5, 1.5), 1e-6);  // corner 3 = (1,1) at (0,0)
  ZCORNERS(A(), IA(), GPREC(1, 1));
  EXPECT_NEAR(zcd.xmid, 0.5, 1e-6);
  EXPECT_NEAR(zcd.sat, 0.875, 1e-6);  // grid point (1,1) at 0.5, the others at 1
  for (auto ij : {std::pair{0, 1}, std::pair{1, 0}, std::pair{3, 1}, std::pair{1, 3}})
    EXPECT_EQ(TRKZBAD(A(), IA(), ij.first, ij.second), 1);
  EXPECT_EQ(TRKZBAD(A(), IA(), 2, 2), 0);
  Run("model null i 2 j 2");
  EXPECT_EQ(TRKZBAD(A(), IA(), 2, 2), 1);
  EXPECT_EQ(PTINZONE(A(), IA(), 2, 2, 1.5, 1.5), 0);
  // Zone (2,1) collapsed onto a line: both overlays degenerate.
  for (int i : {2, 3})
    for (int j : {1, 2}) A()[GPREC(i, j) + gw::Y] = 0;
  EXPECT_EQ(PTINZONE(A(), IA(), 2, 1, 1.5, 0), 0);
}

}  // namespace

namespace {

// A leaking end: the row's flow k (1 - p) / 4 leaves through the leakage h p, so the end
// pressure is (k/4) / (k/4 + h).
TEST_F(GwFlow, LeakageBoundary) {
  Run("new;config gwflow;grid 4 1;model elastic;prop dens 1 shear 1 bulk 1 perm 1 poros 0.5"
      ";water bulk 1;ini pp 1 i 1;fix pp i 1;apply leak 0 0.25 from 5 1 to 5 2;set mech off"
      ";step 2000");
  ASSERT_EQ(errs.ierflg, 0);
  for (int j : {1, 2}) {
    EXPECT_NEAR(Pp(5, j), 0.5, 1e-4);
    EXPECT_NEAR(Pp(3, j), 0.75, 1e-4);
  }
  EXPECT_NEAR(aps.apqin, 0.125, 1e-4);
  EXPECT_NEAR(aps.apqout, 0.125, 1e-4);
}

// The volume change of a zone with a fixed-pressure corner: the plane kernel gives that
// corner its share (the next flow sub-step counts it), the axisymmetric kernel gives it
// to the free corners only.
TEST_F(GwFlow, FixedCornerShareOfVolumeChange) {
  for (const char* axi : {"", " axi"}) {
    SCOPED_TRACE(axi);
    Run(std::string("new;config gwflow") + axi +
        ";grid 1 1;gen 1 0 1 1 2 1 2 0;model elastic;prop dens 1000 shear 1e8 bulk 2e8 perm 1e-10"
        " poros 0.5;water bulk 1e8;fix pp i 1 j 1;fix x;fix y j 1;set flow off;ini yvel -1e-4 j 2"
        ";fix y j 2;step 1");
    ASSERT_EQ(errs.ierflg, 0);
    const double fixedShare = F(1, 1, cfg.offlow);
    if (*axi == 0) EXPECT_LT(fixedShare, 0);
    else EXPECT_EQ(fixedShare, 0);
    // The free corners took the undrained response.
    EXPECT_GT(Pp(2, 1), 0);
    EXPECT_GT(Pp(2, 2), 0);
  }
}

// Discharge of a zone whose corner is in contact across an interface: the contact grid
// points take their half of the flow in the sub-step, but asking for the discharge leaves
// every qsum as it was.
TEST_F(GwFlow, DischargeLeavesContactSums) {
  Run("new;config gwflow;grid 2 1;model elastic;prop dens 1 shear 1 bulk 1 perm 1 poros 0.5"
      ";water bulk 1");
  GWTSTEP(A(), IA(), 0);
  ASSERT_EQ(errs.ierflg, 0);
  // Corner (2,2) of zone (1,1) in contact half-way between grid points (3,1) and (3,2).
  auto node = [&](int i, int j) {
    int32_t n = 0;
    GETMEM(A(), IA(), inw::SIZE, n);
    for (int w = 0; w < inw::SIZE; ++w) IA()[n + w] = 0;
    IA()[n + inw::I] = i;
    IA()[n + inw::J] = j;
    IA()[n + inw::REC] = GPINDEX(i, j);
    return n;
  };
  const int32_t own = node(2, 2), t1 = node(3, 1), t2 = node(3, 2);
  IA()[t1 + inw::NEXT] = t2;
  IA()[own + inw::TARGET] = t1;
  A()[own + inw::Q] = 0.5;
  IA()[GPREC(2, 2) + OPTW(cfg.ofgw6)] = own;
  F(2, 1, cfg.ofgpp) = 1;
  F(3, 1, cfg.ofgpp) = 2;
  F(3, 2, cfg.ofgpp) = 3;
  GWGRAVSET();
  F(3, 1, cfg.offlow) = 0.25;
  F(3, 2, cfg.offlow) = -0.5;
  double qx = 0, qy = 0;
  ZQFLOW(A(), IA(), GPREC(1, 1), qx, qy);
  EXPECT_EQ(F(3, 1, cfg.offlow), Real(0.25));
  EXPECT_EQ(F(3, 2, cfg.offlow), Real(-0.5));
  EXPECT_LT(qx, 0);
  // The sub-step's zone flow does reach them.
  GWZFLOW(A(), IA(), GPREC(1, 1), IA()[GPREC(1, 1) + OPTW(cfg.ofgwblk)], GWMODEL);
  EXPECT_NE(F(3, 1, cfg.offlow), Real(0.25));
  EXPECT_NE(F(3, 2, cfg.offlow), Real(-0.5));
  EXPECT_NEAR(F(3, 1, cfg.offlow) - 0.25, F(3, 2, cfg.offlow) + 0.5, 1e-6);
  IA()[GPREC(2, 2) + OPTW(cfg.ofgw6)] = 0;
}

}  // namespace
