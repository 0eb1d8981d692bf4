// The modified Cam-clay model: the derived starting state, triaxial compression of a
// normally consolidated sample to the critical state, drained (stress path of slope 3)
// and undrained (constant specific volume), against their closed forms, and the zone
// update's limits.
#include <algorithm>
#include <vector>

#include "models/blockwords.h"
#include "modeltest.h"

namespace {

namespace w = mw::camclay;

constexpr double kTol = kDoubleBuild ? 1e-10 : 2e-6;

class CamClay : public modeltest::Harness {
 protected:
  void SetUp() override { Use(CMCAMCL, w::SIZE); }
  // M 1.2, kappa 0.02, lambda 0.2, v 3 on the normal consolidation line at p1 = 1.
  static constexpr double kM = 1.2, kKappa = 0.02, kLambda = 0.2, kVl = 3.0;
  void Mat(double pc, double poiss = 0.3) {
    Props({{w::BULK_MOD, 1e9}, {w::MM, kM}, {w::KAPPA, kKappa}, {w::LAMBDA, kLambda},
           {w::MV_L, kVl}, {w::MPC, pc}, {w::POISS, poiss}});
  }
  int InitAt(double p) {
    st = ZoneModelState{};
    st.zs11 = st.zs22 = st.zs33 = -p;
    return Init();
  }
  double sig[4] = {0, 0, 0, 0};
  // One whole-zone step from sig; sig follows.
  int Step(double de11, double de22, double de33) {
    const double de[4] = {de11, de22, de33, 0};
    const int e = Update(sig, de);
    sig[0] = st.zs11, sig[1] = st.zs22, sig[2] = st.zs33, sig[3] = st.zs12;
    return e;
  }
};

// Initialise: mp1 0 is 1; the specific volume on the swelling line through pc at the
// initial pressure; the tangent bulk modulus p v / kappa and G from Poisson's ratio; the
// property checks.
TEST_F(CamClay, StartingState) {
  Mat(200);
  ASSERT_EQ(InitAt(100), 0);
  EXPECT_EQ(b[w::MP1], 1);
  const double vi = kVl - kLambda * std::log(200.0) + kKappa * std::log(2.0);
  EXPECT_NEAR(b[w::MV0], vi, kTol * 3);
  const double kt = 100 * vi / kKappa;
  EXPECT_NEAR(b[w::BULK_CURRENT], kt, kTol * kt);
  EXPECT_NEAR(b[w::SHEAR_MOD], 3 * kt * 0.4 / 2.6, kTol * kt);
  Mat(100);
  ASSERT_EQ(InitAt(100), 0);  // p = pc: on the normal consolidation line
  EXPECT_NEAR(b[w::MV0], kVl - kLambda * std::log(100.0), kTol * 3);
  // Derived values stay once set: a second initialise at another stress keeps them.
  const Real v0 = b[w::MV0], k0 = b[w::BULK_CURRENT];
  ASSERT_EQ(InitAt(50), 0);
  EXPECT_EQ(b[w::MV0], v0);
  EXPECT_EQ(b[w::BULK_CURRENT], k0);

  struct Case {
    int word;
    double value;
    double p;
    int code;
  };
  const Case cases[] = {{w::KAPPA, kLambda, 100, 126}, {w::MPC, 0, 100, 126},
                        {w::MV_L, 0.9, 100, 126},      {w::KAPPA, 0, 100, 126},
                        {w::MP1, -1, 100, 126},        {w::MPC, 100, 0, 170},
                        {w::MV_L, 1.5, 100, 167}};
  for (const Case& c : cases) {
    Mat(100);
    b[c.word] = static_cast<Real>(c.value);
    EXPECT_EQ(InitAt(c.p), c.code) << c.word;
  }
  // Given a specific volume, a non-compressive stress still needs a tangent modulus.
  Mat(100);
  b[w::MV0] = 2;
  EXPECT_EQ(InitAt(-1), 170);
  b[w::BULK_CURRENT] = 1e4;
  EXPECT_EQ(InitAt(-1), 0);
}

// Undrained triaxial compression (no volume change) of a normally consolidated sample at
// p0 = pc = 100: the specific volume stays vi, and at the critical state q = M p with
// p = p1 exp((v_lambda - vi - (lambda - kappa) ln 2) / lambda).
TEST_F(CamClay, UndrainedTriaxialReachesTheCriticalState) {
  Mat(100);
  ASSERT_EQ(InitAt(100), 0);
  sig[0] = sig[1] = sig[2] = -100;
  const double vi = b[w::MV0];
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(Step(0.5e-4, -1e-4, 0.5e-4), 0) << i;
  const double pf = std::exp((kVl - vi - (kLambda - kKappa) * std::log(2.0)) / kLambda);
  EXPECT_NEAR(b[w::CAM_P], pf, 0.005 * pf);
  EXPECT_NEAR(b[w::CAM_Q], kM * pf, 0.005 * kM * pf);
  EXPECT_NEAR(b[w::SV], vi, 1e-5);
  EXPECT_NEAR(b[w::MPC], 2 * pf, 0.01 * pf);
  // On the way: on the yield surface through pc of the constant specific volume.
  const double p = b[w::CAM_P];
  const double pc = std::exp((kVl - vi - kKappa * std::log(p)) / (kLambda - kKappa));
  EXPECT_NEAR(b[w::MPC], pc, 1e-4 * pc);
  EXPECT_NEAR(b[w::CAM_Q], kM * std::sqrt(p * (pc - p)), 0.002 * pf);
  EXPECT_EQ(b[w::STATE], 1);
  EXPECT_EQ(st.zvisc, 0);
  // The radial stresses stay equal.
  EXPECT_NEAR(sig[0], sig[2], 1e-3 * pf);
}

// Drained triaxial compression at a constant radial stress of 100 from p0 = pc = 100:
// the stress path is q = 3 (p - p0); the state stays on the yield surface, pc = p + q^2 /
// (M^2 p), and on the swelling line through pc, v = v_lambda - (lambda - kappa) ln(pc /
// p1) - kappa ln(p / p1); it tends to the critical state q = M p, p = 3 p0 / (3 - M).
TEST_F(CamClay, DrainedTriaxialFollowsItsClosedForm) {
  Mat(100);
  ASSERT_EQ(InitAt(100), 0);
  sig[0] = sig[1] = sig[2] = -100;
  std::vector<Real> keep(b, b + w::SIZE);
  const double dAx = -1e-4;
  for (int i = 0; i < 4000; ++i) {
    // The radial strain that holds the radial stress: secant iteration on copies.
    std::copy(b, b + w::SIZE, keep.begin());
    const double s0[4] = {sig[0], sig[1], sig[2], sig[3]};
    auto radial = [&](double x) {
      std::copy(keep.begin(), keep.end(), b);
      for (int k = 0; k < 4; ++k) sig[k] = s0[k];
      EXPECT_EQ(Step(x, dAx, x), 0);
      return sig[0] + 100;
    };
    double x0 = 0, r0 = radial(x0);
    double x1 = -0.5 * dAx, r1 = radial(x1);
    for (int it = 0; it < 6 && r1 != r0 && std::fabs(r1) > 1e-9; ++it) {
      const double x2 = x1 - r1 * (x1 - x0) / (r1 - r0);
      x0 = x1, r0 = r1;
      x1 = x2, r1 = radial(x1);
    }
    ASSERT_FALSE(HasFailure()) << i;
  }
  const double p = b[w::CAM_P], q = b[w::CAM_Q];
  EXPECT_NEAR(sig[0], -100, 1e-3);
  EXPECT_NEAR(q, 3 * (p - 100), 0.002 * q);
  const double pc = p + q * q / (kM * kM * p);
  EXPECT_NEAR(b[w::MPC], pc, 0.002 * pc);
  const double v = kVl - (kLambda - kKappa) * std::log(pc) - kKappa * std::log(p);
  EXPECT_NEAR(b[w::SV], v, 0.001 * v);
  EXPECT_NEAR(b[w::EV_TOT], v / b[w::MV0] - 1, 0.002);
  EXPECT_GT(b[w::EV_PLASTIC], 0);
  // Near the critical state at the end.
  const double pf = 300 / (3 - kM);
  EXPECT_NEAR(p, pf, 0.02 * pf);
  EXPECT_NEAR(q / p, kM, 0.03 * kM);
}

// Sub-zone bookkeeping: the zone state follows the mean over the triangles at the last
// active call only, and hardening needs a triangle that yielded in this step.
TEST_F(CamClay, ZoneUpdateAtTheLastCall) {
  Mat(100);
  ASSERT_EQ(InitAt(50), 0);
  const double iso[4] = {-50, -50, -50, 0}, none[4] = {0, 0, 0, 0};
  const double squeeze[4] = {-1e-3, -1e-3, -1e-3, 0};
  for (int t = 1; t <= 4; ++t) {
    ASSERT_EQ(Update(iso, t == 2 ? squeeze : none, t), 0);
    if (t < 4) {
      EXPECT_EQ(b[w::CAM_P], 0);
    }
  }
  EXPECT_NEAR(b[w::EV_TOT], -0.75e-3, kTol);
  const double kt0 = 50 * b[w::MV0] / kKappa;
  const double p2 = 50 + kt0 * 3e-3 / 3 * 3;  // triangle 2: elastic, dp = Kt dev
  EXPECT_NEAR(b[w::CAM_P], (3 * 50 + p2) / 4, 1e-5 * p2);
  EXPECT_EQ(b[w::MPC], 100);  // elastic: no hardening
}

// Limits of the zone update: a bulk_mod below the tangent modulus is error 169; with
// poiss 0 the shear modulus is held at 1.5 Kt; hardening never lowers pc below 2.01 p1.
TEST_F(CamClay, ZoneLimits) {
  const double none[4] = {0, 0, 0, 0};
  Mat(100);
  ASSERT_EQ(InitAt(50), 0);
  b[w::BULK_MOD] = 10;
  const double iso[4] = {-50, -50, -50, 0};
  EXPECT_EQ(Update(iso, none), 169);

  Props({{w::SHEAR_MOD, 3e8}, {w::BULK_MOD, 1e12}, {w::MM, 1}, {w::KAPPA, 0.01},
         {w::LAMBDA, 0.1}, {w::MV_L, 3}, {w::MPC, 1e6}, {w::MV0, 2}});
  ASSERT_EQ(InitAt(5e5), 0);
  const double half[4] = {-5e5, -5e5, -5e5, 0};
  ASSERT_EQ(Update(half, none), 0);
  EXPECT_NEAR(b[w::BULK_CURRENT], 1e8, kTol * 1e8);
  EXPECT_NEAR(b[w::SHEAR_MOD], 1.5e8, kTol * 1e8);

  // A loose sample (v 2.5 above the line v_lambda 2) sheared to yield at p = 1: the
  // hardening law gives pc < 1, held at 2.01.
  Props({{w::BULK_MOD, 1e12}, {w::MM, 1}, {w::KAPPA, 0.02}, {w::LAMBDA, 0.1}, {w::MV_L, 2},
         {w::MPC, 1.5}, {w::MV0, 2.5}, {w::POISS, 0.3}});
  ASSERT_EQ(InitAt(1), 0);
  const double one[4] = {-1, -1, -1, 0}, shear[4] = {0, 0, 0, 1e-2};
  ASSERT_EQ(Update(one, shear), 0);
  EXPECT_EQ(b[w::STATE], 1);
  EXPECT_NEAR(b[w::MPC], 2.01, kTol * 2);
}

// The tensile-pressure return brings the mean pressure to 0.001 p1.
TEST_F(CamClay, TensilePressureReturn) {
  Mat(100);
  ASSERT_EQ(InitAt(1), 0);
  const double small[4] = {-1, -1, -1, 0}, stretch[4] = {1e-2, 1e-2, 1e-2, 0};
  ASSERT_EQ(Update(small, stretch), 0);
  EXPECT_NEAR(-(st.zs11 + st.zs22 + st.zs33) / 3, 0.001, 1e-6);
  EXPECT_NEAR(b[w::CAM_P], 0.001, 1e-6);
  EXPECT_EQ(b[w::STATE], 1);
}

}  // namespace
