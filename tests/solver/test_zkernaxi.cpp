// The axisymmetric zone kernel (x is the radius, szz the hoop stress): strains of a
// uniform radial expansion, forces of equilibrium states, the axis, the mixed mean stress
// of a pair, and a thick-walled cylinder against Lame's solution.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "frame/errors.h"
#include "frame/program.h"
#include "app/session.h"
#include "solver/testgrid.h"
#include "testutil.h"

namespace {


constexpr double kRel = kDoubleBuild ? 1e-10 : 2e-6;

class AxiKernel : public ::testing::Test {
 protected:
  MuraSession s{400000};
  Real* A = nullptr;
  int32_t* IA = nullptr;
  ZoneModelState st;
  const double G = 1e7, K = 2e7, rho = 2000;
  double a1() const { return K + 4.0 * G / 3.0; }
  double a2() const { return K - 2.0 * G / 3.0; }

  void SetUp() override {
    prg.ibeep = 0;
    s.Run("config axisymmetry");
    A = s.A();
    IA = s.IA();
  }
  // An nx by ny elastic grid from radius r0, masses done (axtol, pair bits).
  void Build(int nx, int ny, double r0, double dx, double dy) {
    ASSERT_TRUE(testgrid::Make(A, IA, nx, ny, dx, dy));
    for (int i = 1; i <= nx + 1; ++i)
      for (int j = 1; j <= ny + 1; ++j) A[GPREC(i, j) + gw::X] = static_cast<Real>(A[GPREC(i, j) + gw::X] + r0);
    ASSERT_TRUE(testgrid::MakeElastic(A, IA, G, K, rho));
    ASSERT_TRUE(testgrid::InitModels(A, IA));
  }
  void Move(int i, int j, double dx, double dy) {
    A[GPREC(i, j) + gw::X] = static_cast<Real>(A[GPREC(i, j) + gw::X] + dx);
    A[GPREC(i, j) + gw::Y] = static_cast<Real>(A[GPREC(i, j) + gw::Y] + dy);
  }
  double W(int i, int j, int word) const { return A[GPREC(i, j) + word]; }
  void Masses() {
    GPMASS(A, IA);
    ASSERT_FALSE(ERRFLG());
  }
};

// What the model routine is handed for each triangle.
struct Seen {
  double sub, de11, de22, de33, de12, area, vol, rbar, zarea;
};
std::vector<Seen> seen;
void RecordingModel(Real* A, int32_t* IA, int32_t blk, ModelService service, ZoneModelState& st) {
  EXPECT_EQ(service, ModelService::kStressUpdate);
  seen.push_back({st.zsubno, st.zde11, st.zde22, st.zde33, st.zde12, st.zart, st.zartc, st.zxbar,
                  st.zzarea});
  CMELAS(A, IA, blk, service, st);
}

// Uniform radial expansion u = k r of a distorted zone away from the axis: every
// triangle gets de11 = k, de22 = 0, de33 = k, de12 = 0 (exact for a linear field), with its
// volume per radian, mean radius and the zone volume of triangles A and B.
TEST_F(AxiKernel, UniformRadialExpansionStrains) {
  Build(1, 1, 2.0, 1.0, 1.5);
  Move(2, 2, 0.3, 0.2);
  Move(1, 2, -0.1, 0.1);
  Masses();
  const double k = 1e-4;
  const int32_t zs = GPREC(1, 1);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) A[GPREC(i, j) + gw::XVEL] = static_cast<Real>(k * W(i, j, gw::X));
  seen.clear();
  ZKERNAXI(A, IA, zs, IA[zs + gw::PROPS], RecordingModel, st);
  ASSERT_EQ(seen.size(), 4u);
  // Corners c, d, a, b and the triangles A (c,d,a), B (c,a,b), C (c,d,b), D (d,a,b).
  const int ci[4][2] = {{2, 2}, {1, 2}, {1, 1}, {2, 1}};
  const int tri[4][3] = {{0, 1, 2}, {0, 2, 3}, {0, 1, 3}, {1, 2, 3}};
  double vol[4];
  for (int t = 0; t < 4; ++t) {
    double x[3], y[3];
    for (int q = 0; q < 3; ++q) {
      x[q] = W(ci[tri[t][q]][0], ci[tri[t][q]][1], gw::X);
      y[q] = W(ci[tri[t][q]][0], ci[tri[t][q]][1], gw::Y);
    }
    const double area = 0.5 * ((x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]));
    const double rbar = (x[0] + x[1] + x[2]) / 3.0;
    vol[t] = area * rbar;
    SCOPED_TRACE("triangle " + std::to_string(t));
    EXPECT_EQ(seen[t].sub, t + 1.0);
    EXPECT_NEAR(seen[t].de11, k, kRel * k * 10);
    EXPECT_NEAR(seen[t].de22, 0, kRel * k * 10);
    EXPECT_NEAR(seen[t].de33, k, kRel * k * 10);
    EXPECT_NEAR(seen[t].de12, 0, kRel * k * 10);
    EXPECT_NEAR(seen[t].area, area, kRel * area);
    EXPECT_NEAR(seen[t].rbar, rbar, kRel * rbar);
    EXPECT_NEAR(seen[t].vol, vol[t], kRel * vol[t]);
  }
  for (const Seen& v : seen) EXPECT_NEAR(v.zarea, vol[0] + vol[1], kRel * vol[0]);
  // Stresses of Hooke's law for (k, 0, k): the hoop stress equals the radial one.
  for (int t = 0; t < 4; ++t) {
    EXPECT_NEAR(W(1, 1, gw::TRI_SXX(t)), (a1() + a2()) * k, kRel * 1e4 * a1() * k);
    EXPECT_NEAR(W(1, 1, gw::TRI_SZZ(t)), (a1() + a2()) * k, kRel * 1e4 * a1() * k);
    EXPECT_NEAR(W(1, 1, gw::TRI_SYY(t)), 2 * a2() * k, kRel * 1e4 * a1() * k);
  }
}

// A uniform state with equal radial and hoop stress is in equilibrium: a distorted patch
// of zones under it gives no force at its interior grid points, and the outer radial face
// (straight, at radius R) carries the traction -sxx R H per radian. The same patch under
// unequal radial and hoop stress is out of balance at the interior points.
TEST_F(AxiKernel, EquilibriumOfUniformStress) {
  const int n = 3;
  Build(n, n, 2.0, 1.0, 1.0);
  Move(2, 2, 0.2, 0.1);
  Move(3, 2, -0.15, 0.12);
  Move(2, 3, 0.1, -0.2);
  Move(3, 3, 0.17, 0.05);
  Masses();
  const double sr = -3e5, sy = -1e5;
  for (double sz : {sr, 2 * sr}) {
    SCOPED_TRACE("hoop stress " + std::to_string(sz));
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j)
        for (int t = 0; t < 4; ++t) {
          A[GPREC(i, j) + gw::TRI_SXX(t)] = static_cast<Real>(sr);
          A[GPREC(i, j) + gw::TRI_SYY(t)] = static_cast<Real>(sy);
          A[GPREC(i, j) + gw::TRI_SXY(t)] = 0;
          A[GPREC(i, j) + gw::TRI_SZZ(t)] = static_cast<Real>(sz);
        }
    for (int i = 1; i <= n + 1; ++i)
      for (int j = 1; j <= n + 1; ++j) A[GPREC(i, j) + gw::XFORCE] = A[GPREC(i, j) + gw::YFORCE] = 0;
    ZONELOOP(A, IA);
    const double scale = std::fabs(sr);
    double worst = 0;
    for (int i = 2; i <= n; ++i)
      for (int j = 2; j <= n; ++j)
        worst = std::max({worst, std::fabs(W(i, j, gw::XFORCE)), std::fabs(W(i, j, gw::YFORCE))});
    if (sz == sr) {
      EXPECT_LT(worst, (kDoubleBuild ? 1e-10 : 1e-5) * scale);
      const double R = 2.0 + n;
      double fx = 0;
      for (int j = 1; j <= n + 1; ++j) fx += W(n + 1, j, gw::XFORCE) * R;
      EXPECT_NEAR(fx, -sr * R * n, kRel * 10 * scale * R * n);  // compression pushes it out
    } else {
      EXPECT_GT(worst, 0.01 * scale);
    }
  }
}

// A zone touching the axis (corners a and d at r = 0) under a uniform isotropic stress s:
// forces per radian at the axis corners are divided by an eighth of the sum of the corner
// radii (0.25 here), not by 0. By hand for the unit square: a gets y force 2s/3, b s/3, and
// no radial force at a.
TEST_F(AxiKernel, AxisCornersUseAnEighthOfTheRadii) {
  Build(1, 1, 0.0, 1.0, 1.0);
  Masses();
  EXPECT_NE(IA[GPREC(1, 1) + gw::FLAGS] & gf::FIXX, 0);  // on the axis: fixed in x
  const double sv = -6e4;
  const int32_t zs = GPREC(1, 1);
  for (int t = 0; t < 4; ++t) {
    A[zs + gw::TRI_SXX(t)] = A[zs + gw::TRI_SYY(t)] = A[zs + gw::TRI_SZZ(t)] = static_cast<Real>(sv);
  }
  ZKERNAXI(A, IA, zs, IA[zs + gw::PROPS], CMELAS, st);
  EXPECT_NEAR(W(1, 1, gw::YFORCE), 2 * sv / 3, kRel * 1e2 * std::fabs(sv));
  EXPECT_NEAR(W(1, 1, gw::XFORCE), 0, kRel * 1e2 * std::fabs(sv));
  EXPECT_NEAR(W(2, 1, gw::YFORCE), sv / 3, kRel * 1e2 * std::fabs(sv));
  EXPECT_NEAR(W(1, 2, gw::YFORCE), -2 * sv / 3, kRel * 1e2 * std::fabs(sv));
  EXPECT_TRUE(std::isfinite(W(1, 2, gw::XFORCE)));
}

// A pair whose triangles have different mean stresses (hoop included) shares the
// volume-weighted mean after an update with no strain; the deviators, hoop part included,
// and sxy stay each triangle's own. Pair C-D off: only A and B are called, np = 1.
TEST_F(AxiKernel, PairSharesItsMeanStress) {
  Build(1, 1, 1.0, 1.0, 1.0);
  Masses();
  const int32_t zs = GPREC(1, 1);
  const double sa[4] = {-1e5, -2e5, -3e5, 1e4}, sb[4] = {-4e5, -1e5, -2e5, -2e4};  // xx yy zz xy
  const double* s0[2] = {sa, sb};
  for (int t = 0; t < 2; ++t) {
    A[zs + gw::TRI_SXX(t)] = static_cast<Real>(s0[t][0]);
    A[zs + gw::TRI_SYY(t)] = static_cast<Real>(s0[t][1]);
    A[zs + gw::TRI_SZZ(t)] = static_cast<Real>(s0[t][2]);
    A[zs + gw::TRI_SXY(t)] = static_cast<Real>(s0[t][3]);
  }
  for (int t = 2; t < 4; ++t) A[zs + gw::TRI_SXX(t)] = 777;
  // Triangle A (c, d, a) has mean radius 4/3, B (c, a, b) 5/3; both areas 1/2.
  const double va = 0.5 * 4.0 / 3.0, vb = 0.5 * 5.0 / 3.0;
  const double ma = (sa[0] + sa[1] + sa[2]) / 3, mb = (sb[0] + sb[1] + sb[2]) / 3;
  const double mean = (va * ma + vb * mb) / (va + vb);
  seen.clear();
  zpf.ioffcd = 1;
  ZKERNAXI(A, IA, zs, IA[zs + gw::PROPS], RecordingModel, st);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(W(1, 1, gw::TRI_SXX(2)), 777);
  for (int t = 0; t < 2; ++t) {
    SCOPED_TRACE("triangle " + std::to_string(t));
    const double m0 = (s0[t][0] + s0[t][1] + s0[t][2]) / 3;
    const double tol = kRel * 1e3 * 4e5;
    EXPECT_NEAR(W(1, 1, gw::TRI_SXX(t)), s0[t][0] - m0 + mean, tol);
    EXPECT_NEAR(W(1, 1, gw::TRI_SYY(t)), s0[t][1] - m0 + mean, tol);
    EXPECT_NEAR(W(1, 1, gw::TRI_SZZ(t)), s0[t][2] - m0 + mean, tol);
    EXPECT_NEAR(W(1, 1, gw::TRI_SXY(t)), s0[t][3], tol);
  }
}

// A long thick-walled cylinder (inner radius a, outer b, plane strain along its axis)
// whose inner face is pushed out by ua, the outer face free: made with GENERATE, stepped
// with the elastic and the Mohr-Coulomb model (strong enough to stay elastic), and
// compared with Lame's solution u = C1 r + C2/r: sr = 2(lam+G) C1 - 2G C2/r^2,
// st = 2(lam+G) C1 + 2G C2/r^2, sz = 2 lam C1. 24 graded zones across the wall give the
// zone stresses within 0.3 % of the inner radial stress, the displacements within 0.2 %.
TEST(AxiCylinder, LameSolution) {
  for (const char* model : {"elastic", "mohr"}) {
    SCOPED_TRACE(model);
    MuraSession s(400000);
    prg.ibeep = 0;
    const double a = 1.0, b = 4.0, ua = 1e-3, G = 1e8, K = 2e8;
    const int nx = 24;
    const std::string props = std::string("prop shear 1e8 bulk 2e8 dens 2000") +
                              (std::string(model) == "mohr" ? " coh 1e9 fric 30 ten 1e9" : "");
    s.Run(testutil::SplitLines("config axi;grid " + std::to_string(nx) +
                               " 1;gen 1,0 1,0.4 4,0.4 4,0 ratio 1.06 1;model " + model + ";" +
                               props + ";fix y;fix x i=1"));
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
    Real* A = s.A();
    for (int j = 1; j <= 2; ++j) A[GPREC(1, j) + gw::XVEL] = static_cast<Real>(ua);
    s.Run("step 1");
    for (int j = 1; j <= 2; ++j) A[GPREC(1, j) + gw::XVEL] = 0;
    s.Run(kDoubleBuild ? "solve sratio 1e-7" : "solve sratio 1e-5");
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
    const double lam = K - 2 * G / 3;
    const double c2 = ua / (G * a / ((lam + G) * b * b) + 1 / a);
    const double c1 = G * c2 / ((lam + G) * b * b);
    const double sra = 2 * (lam + G) * c1 - 2 * G * c2 / (a * a);  // radial stress at a
    for (int i = 1; i <= nx + 1; ++i) {
      const double r = A[GPREC(i, 1) + gw::X];
      EXPECT_NEAR(A[GPREC(i, 1) + gw::XDISP], c1 * r + c2 / r, 0.002 * ua) << "grid point " << i;
    }
    for (int i = 1; i <= nx; ++i) {
      double r = 0, sx = 0, sy = 0, sz = 0;
      for (int t = 0; t < 4; ++t) {
        sx += 0.25 * A[GPREC(i, 1) + gw::TRI_SXX(t)];
        sy += 0.25 * A[GPREC(i, 1) + gw::TRI_SYY(t)];
        sz += 0.25 * A[GPREC(i, 1) + gw::TRI_SZZ(t)];
      }
      for (int k = 0; k < 2; ++k) r += 0.5 * A[GPREC(i + k, 1) + gw::X];
      const double tol = 0.003 * std::fabs(sra);
      EXPECT_NEAR(sx, 2 * (lam + G) * c1 - 2 * G * c2 / (r * r), tol) << "zone " << i;
      EXPECT_NEAR(sz, 2 * (lam + G) * c1 + 2 * G * c2 / (r * r), tol) << "zone " << i;
      EXPECT_NEAR(sy, 2 * lam * c1, tol) << "zone " << i;
    }
  }
}

}  // namespace
