// The Burgers creep model: the creep curve under constant stress against the closed form
// of a Burgers body, its Maxwell and elastic limits, the Mohr-Coulomb return, the
// property checks and the services.
#include <algorithm>
#include <cmath>

#include "models/blockwords.h"
#include "modeltest.h"

namespace {

namespace w = mw::cvisc;

constexpr double kTol = kDoubleBuild ? 1e-10 : 2e-6;
void Near(double got, double want, const char* what = "") {
  EXPECT_NEAR(got, want, kTol * std::max(1.0, std::fabs(want))) << what;
}

class Burgers : public modeltest::Harness {
 protected:
  void SetUp() override { Use(CMCVISC, w::SIZE); }
  // Strong enough never to yield unless c says otherwise.
  void Body(double g, double k, double gk, double etak, double eta, double c = 1e10,
            double phi = 0, double ten = 1e10) {
    Props({{w::SHEAR_MOD, g}, {w::BULK_MOD, k}, {w::K_SHEAR_MOD, gk}, {w::K_VISCOSITY, etak},
           {w::VISCOSITY, eta}, {w::COHESION, c}, {w::FRICTION, phi}, {w::TENSION, ten}});
    ASSERT_EQ(Init(), 0);
  }
};

// Under a constant shear stress tau a Burgers body strains as
//   e12(t) = tau/(2G) + tau t/(2 eta) + tau/(2 Gk) (1 - exp(-Gk t / eta_k)),
// its Kelvin strain being the last term. Each step finds (from two probing calls of one
// sub-zone, the response being linear) the shear strain increment that keeps the stress,
// then runs the zone's four sub-zones with it.
TEST_F(Burgers, CreepCurveAgainstClosedForm) {
  const double g = 1e9, gk = 5e8, etak = 1e12, eta = 1e13, tau = 1e6, dt = 10;
  Body(g, 2e9, gk, etak, eta);
  sc.crdt = static_cast<Real>(dt);
  const double sig[4] = {-1e6, -1e6, -1e6, tau};
  double strain = tau / (2 * g);
  for (int step = 1; step <= 1000; ++step) {
    const double d0[4] = {0, 0, 0, 0}, d1[4] = {0, 0, 0, 1e-6};
    ASSERT_EQ(Update(sig, d0, 1), 0);
    const double s0 = st.zs12;
    ASSERT_EQ(Update(sig, d1, 1), 0);
    const double de12 = (tau - s0) / ((st.zs12 - s0) / 1e-6);
    const double de[4] = {0, 0, 0, de12};
    for (int sub = 1; sub <= 4; ++sub) ASSERT_EQ(Update(sig, de, sub), 0);
    strain += de12;
    if (step % 250 == 0) {
      const double t = step * dt;
      const double kelvin = tau / (2 * gk) * (1 - std::exp(-gk * t / etak));
      SCOPED_TRACE(t);
      EXPECT_NEAR(b[w::K_EXY], kelvin, kelvin * 1e-4);
      const double want = tau / (2 * g) + tau * t / (2 * eta) + kelvin;
      EXPECT_NEAR(strain, want, want * 1e-4);
      EXPECT_NEAR(st.zs12, tau, tau * 1e-6);
      EXPECT_NEAR(st.zs11, -1e6, 0.01);
    }
  }
  EXPECT_NEAR(b[w::K_EXX], 0, 1e-9);
  EXPECT_EQ(b[w::STATE], 0);
}

// Without the Kelvin dashpot the model is a Maxwell body: relaxation by (1 - r)/(1 + r),
// r = G dt / (2 eta), per step. Without a creep step it is elastic and the Kelvin strains
// stay.
TEST_F(Burgers, MaxwellAndElasticLimits) {
  Body(1e8, 2e8, 3e8, 0, 1e9);
  EXPECT_EQ(b[w::K_SHEAR_MOD], 0);
  sc.crdt = 1;
  const double sig[4] = {-2e6, -1e6, -1.5e6, 3e5}, zero[4] = {0, 0, 0, 0};
  ASSERT_EQ(Update(sig, zero), 0);
  const double f = 0.95 / 1.05;
  // Means use 1/3 rounded to single precision: the mean is -1.5e6 within 1e-8.
  EXPECT_NEAR(st.zs12, 3e5 * f, 1e-9 * 3e5);
  EXPECT_NEAR(st.zs11, -1.5e6 - 0.5e6 * f, 0.02);
  EXPECT_NEAR(st.zs22, -1.5e6 + 0.5e6 * f, 0.02);

  Body(1e8, 2e8, 3e8, 1e9, 1e9);
  b[w::K_EXX] = 1e-4;
  b[w::K_EXY] = -2e-4;
  sc.crdt = 0;
  const double de[4] = {1e-4, -2e-4, 0, 3e-4};
  for (int sub = 1; sub <= 4; ++sub) ASSERT_EQ(Update(sig, de, sub), 0);
  const double a1 = 2e8 + 4e8 / 3, a2 = 2e8 - 2e8 / 3;
  EXPECT_NEAR(st.zs11, -2e6 + a1 * 1e-4 + a2 * -2e-4, 0.05);
  EXPECT_NEAR(st.zs33, -1.5e6 + a2 * -1e-4, 0.05);
  Near(st.zs12, 3e5 + 2e8 * 3e-4);
  EXPECT_EQ(b[w::K_EXX], static_cast<Real>(1e-4));
  EXPECT_EQ(b[w::K_EXY], static_cast<Real>(-2e-4));
  EXPECT_EQ(st.zvisc, 1.0);
}

// The Mohr-Coulomb surface bounds the stresses: a trial beyond it returns onto it (state
// 1, plastic shear strain at the whole-zone call, Kelvin words untouched there); a
// tensile trial goes to the tensile strength (state 3).
TEST_F(Burgers, PlasticReturn) {
  const double c = 1e5, phi = 30, npf = modeltest::NFac(phi);
  Body(1e8, 2e8, 3e8, 1e12, 1e13, c, phi, 1e5);
  sc.crdt = 1;
  const double sig[4] = {-1e6, -1e6, -1e6, 0}, de[4] = {0, 0, 0, 5e-3};
  ASSERT_EQ(Update(sig, de, 5), 0);
  const double m = 0.5 * (st.zs11 + st.zs22);
  const double r = std::sqrt(0.25 * (st.zs11 - st.zs22) * (st.zs11 - st.zs22) + st.zs12 * st.zs12);
  const double s1 = std::min(m - r, st.zs33), s3 = std::max(m + r, st.zs33);
  EXPECT_NEAR(s1 - npf * s3 + 2 * c * std::sqrt(npf), 0, 1e-6 * 1e6 + (kDoubleBuild ? 0 : 1));
  EXPECT_EQ(b[w::STATE], 1);
  EXPECT_EQ(st.zvisc, 0.0);
  EXPECT_GT(b[w::E_PLASTIC], 0);
  EXPECT_EQ(b[w::K_EXY], 0);

  Body(1e8, 2e8, 3e8, 1e12, 1e13, c, phi, 1e5);
  const double tsig[4] = {0, 0, 0, 0}, pull[4] = {1e-3, 0, 0, 0};
  ASSERT_EQ(Update(tsig, pull, 5), 0);
  EXPECT_NEAR(st.zs11, 1e5, 0.5);  // the largest principal stress
  EXPECT_LT(st.zs22, 1e5);
  EXPECT_LT(st.zs33, 1e5);
  EXPECT_EQ(b[w::STATE], 3);
  EXPECT_GT(b[w::ET_PLASTIC], 0);
}

// Initialise: error 126 for bad angles, negative cohesion or tension; a zero shear
// modulus becomes 1e-20; the tension is limited to c / tan(phi). Services: K + 4/3
// max(G, Gk), hysteretic damping accepted.
TEST_F(Burgers, PropertiesAndServices) {
  struct Bad {
    double c, phi, psi, ten;
  };
  for (const Bad& x : {Bad{1, 90, 0, 0}, Bad{1, -1, 0, 0}, Bad{1, 30, 90, 0}, Bad{1, 30, -90, 0},
                       Bad{-1, 30, 0, 0}, Bad{1, 30, 0, -1}}) {
    Props({{w::SHEAR_MOD, 1e8}, {w::COHESION, x.c}, {w::FRICTION, x.phi}, {w::DILATION, x.psi},
           {w::TENSION, x.ten}});
    EXPECT_EQ(Init(), 126);
  }
  Props({{w::BULK_MOD, 2e8}, {w::K_SHEAR_MOD, 3e8}, {w::K_VISCOSITY, 1e9}, {w::COHESION, 1e5},
         {w::FRICTION, 45}, {w::TENSION, 1e9}});
  ASSERT_EQ(Init(), 0);
  EXPECT_EQ(b[w::SHEAR_MOD], static_cast<Real>(1e-20));
  Near(b[w::TENSION], 1e5);
  Near(b[w::NPHI], modeltest::NFac(45));
  mmod = ModelModuli{0, -7, -7};
  ASSERT_EQ(Call(ModelService::kModuli), 0);
  Near(mmod.cmod, 2e8 + 4e8);
  EXPECT_EQ(mmod.gmod, -7);
  ASSERT_EQ(Call(ModelService::kHysteresis), 0);
  EXPECT_EQ(mmod.ihysok, 1);
}

}  // namespace
