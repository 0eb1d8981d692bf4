// The Drucker-Prager model: the return in the invariants with the cone matched to a
// Mohr-Coulomb envelope, the tension cut-off, the property checks, and the plane-stress
// branch with its numerical trouble handled.
#include <algorithm>
#include <string>

#include "models/blockwords.h"
#include "modeltest.h"

namespace {

namespace w = mw::drucker;

constexpr double kTol = kDoubleBuild ? 1e-10 : 2e-6;
void Near(double got, double want, const char* what = "") {
  EXPECT_NEAR(got, want, kTol * std::max(1.0, std::fabs(want))) << what;
}

// Mean stress and the root of the second deviatoric invariant.
void Invariants(const ZoneModelState& st, double& sm, double& tau) {
  sm = (st.zs11 + st.zs22 + st.zs33) / 3;
  const double d1 = st.zs11 - sm, d2 = st.zs22 - sm, d3 = st.zs33 - sm;
  tau = std::sqrt(0.5 * (d1 * d1 + d2 * d2 + d3 * d3) + st.zs12 * st.zs12);
}

class Druck : public modeltest::Harness {
 protected:
  void SetUp() override { Use(CMDRUCK, w::SIZE); }
  // G = 1, K = 2 (a1 = 10/3, a2 = 4/3).
  void Cone(double qphi, double kphi, double qpsi, double ten) {
    Props({{w::SHEAR_MOD, 1}, {w::BULK_MOD, 2}, {w::QVOL, qphi}, {w::KSHEAR, kphi},
           {w::QDIL, qpsi}, {w::TENSION, ten}});
  }
};

// With qphi = sin(phi) and kphi = c cos(phi) the cone meets the Mohr-Coulomb envelope
// where the out-of-plane stress is the mean of the in-plane ones; without dilation an
// in-plane shear then returns exactly as the Mohr-Coulomb model does: the Mohr circle
// keeps its centre and shrinks to the radius c cos(phi) - sm sin(phi). c = 1, phi = 30.
TEST_F(Druck, ConeMatchedToMohrCoulomb) {
  const double r1 = std::cos(modeltest::Rad(30)) + 10 * 0.5;
  struct Case {
    double de[4], want[4];
  };
  const Case cases[] = {
      {{0, 0, 0, 4}, {-10, -10, -10, r1}},
      {{2.7, -2.7, 0, 3.6}, {-10 + 0.6 * r1, -10 - 0.6 * r1, -10, 0.8 * r1}},
  };
  for (const Case& c : cases) {
    Cone(0.5, std::cos(modeltest::Rad(30)), 0, 1e6);
    ASSERT_EQ(Init(), 0);
    const double sig[4] = {-10, -10, -10, 0};
    ASSERT_EQ(Update(sig, c.de), 0);
    Near(st.zs11, c.want[0], "xx");
    Near(st.zs22, c.want[1], "yy");
    Near(st.zs33, c.want[2], "zz");
    Near(st.zs12, c.want[3], "xy");
    EXPECT_EQ(b[w::STATE], 1);
    EXPECT_EQ(st.zvisc, 0.0);
  }
}

// With dilation the mean stress falls by K qpsi lambda and the shear invariant by G lambda,
// lambda = fs / (G + K qpsi qphi); the result lies on the cone.
TEST_F(Druck, DilatantReturnEndsOnTheCone) {
  const double qphi = 0.4, kphi = 2, qpsi = 0.2;
  Cone(qphi, kphi, qpsi, 1e6);
  ASSERT_EQ(Init(), 0);
  const double sig[4] = {-5, -8, -6, 1}, de[4] = {-1, 0.5, 0, 3};
  ZoneModelState trial;
  trial.zs11 = -5 + (10.0 / 3) * -1 + (4.0 / 3) * 0.5;
  trial.zs22 = -8 + (10.0 / 3) * 0.5 + (4.0 / 3) * -1;
  trial.zs33 = -6 + (4.0 / 3) * -0.5;
  trial.zs12 = 1 + 2 * 3;
  double sm0, tau0;
  Invariants(trial, sm0, tau0);
  const double fs = tau0 + qphi * sm0 - kphi;
  ASSERT_GT(fs, 0);
  const double lam = fs / (1 + 2 * qpsi * qphi);
  ASSERT_EQ(Update(sig, de), 0);
  double sm, tau;
  Invariants(st, sm, tau);
  Near(sm, sm0 - 2 * qpsi * lam, "mean");
  Near(tau, tau0 - lam, "tau");
  Near(tau + qphi * sm, kphi, "on the cone");
  // Deviator directions kept.
  Near(st.zs12 / tau, trial.zs12 / tau0);
}

// Above the tension cut-off with little shear: the three normal stresses drop by the
// same amount to a mean of sigt, the shear stress stays; inside the cone the trial stands.
TEST_F(Druck, TensionAndElastic) {
  Cone(0.5, 10, 0, 1);
  ASSERT_EQ(Init(), 0);
  const double sig[4] = {3, 2.5, 3.5, 0.1}, none[4] = {0, 0, 0, 0};
  ASSERT_EQ(Update(sig, none), 0);
  Near(st.zs11, 1);
  Near(st.zs22, 0.5);
  Near(st.zs33, 1.5);
  Near(st.zs12, 0.1);
  EXPECT_EQ(b[w::STATE], 3);
  EXPECT_EQ(st.zvisc, 0.0);
  const double in[4] = {-1, -2, -1, 0.5};
  ASSERT_EQ(Update(in, none), 0);
  Near(st.zs11, -1);
  Near(st.zs12, 0.5);
  EXPECT_EQ(b[w::STATE], 2);
  EXPECT_EQ(st.zvisc, 1.0);
}

// A shear failure of a state without deviator (possible with a negative kshear, which is
// not checked) keeps no deviator instead of dividing by the zero shear invariant.
TEST_F(Druck, ShearFailureWithoutDeviatorStaysFinite) {
  Cone(0, -1, 0, 1e6);
  ASSERT_EQ(Init(), 0);
  const double iso[4] = {-1, -1, -1, 0}, none[4] = {0, 0, 0, 0};
  ASSERT_EQ(Update(iso, none), 0);
  EXPECT_EQ(st.zs11, -1);
  EXPECT_EQ(st.zs22, -1);
  EXPECT_EQ(st.zs33, -1);
  EXPECT_EQ(st.zs12, 0);
  EXPECT_EQ(b[w::STATE], 1);
}

TEST_F(Druck, InitialiseChecks) {
  Cone(0.3, 1e5, 0, 1e6);
  ASSERT_EQ(Init(), 0);
  Near(b[w::TENSION], 1e5 / 0.3);
  const double ap = std::sqrt(0.09 + 1) - 0.3;
  Near(b[w::ALPHAP], ap);
  Near(b[w::TAUP], 1e5 - (0.3 + ap) * 1e6);
  Near(b[w::DENOM], 1);
  Cone(0, 1e5, 0.1, 1e6);
  ASSERT_EQ(Init(), 0);
  EXPECT_EQ(b[w::TENSION], static_cast<Real>(1e6));
  Cone(0.3, 1e5, 0, -1);
  EXPECT_EQ(Init(), 126);
  Props({{w::TENSION, 1}});
  EXPECT_EQ(Init(), 208);
  sc.imechon = 0;
  EXPECT_EQ(Init(), 0);
}

// Plane stress: the von Mises return (kphi only). From a start-of-step uniaxial stress the
// stresses move from the trial along (v, w, A) to the surface; the multiplier is found
// here by bisection on the yield function along that line.
class DruckPlaneStress : public Druck {
 protected:
  double w7 = 0, w8 = 0;
  void SetUp() override {
    Druck::SetUp();
    cfg.ipstrs = 1;
    Cone(0.3, 1, 0.1, 1e6);
    ASSERT_EQ(Init(), 0);
    w7 = b[w::A1];
    w8 = b[w::A2];
    Near(w7, 10.0 / 3 - (16.0 / 9) / (10.0 / 3));
    Near(w8, 4.0 / 3 - (16.0 / 9) / (10.0 / 3));
  }
  static double Mises(double s11, double s22, double s12) {
    return (s11 * s11 + s22 * s22 - s11 * s22 + 3 * s12 * s12) / 3 - 1;
  }
};

TEST_F(DruckPlaneStress, ReturnToTheSurface) {
  const double s0 = 1.6, d = 0.2;
  const double sig[4] = {s0, 0, 0, 0}, de[4] = {d, -w8 / w7 * d, 0, 0};
  const double p11 = s0 + (w7 - w8 * w8 / w7) * d;
  const double v = (2 * w7 - w8) * s0, wv = (2 * w8 - w7) * s0;
  ASSERT_GT(Mises(p11, 0, 0), 0);
  double lo = 0, hi = p11 / v;
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    (Mises(p11 - mid * v, -mid * wv, 0) > 0 ? lo : hi) = mid;
  }
  ASSERT_EQ(Update(sig, de), 0);
  Near(st.zs11, p11 - lo * v);
  Near(st.zs22, -lo * wv);
  Near(st.zs12, 0);
  EXPECT_EQ(st.zs33, 0);
  EXPECT_EQ(b[w::STATE], 1);
  EXPECT_EQ(st.zvisc, 0.0);
}

// The numerical trouble of the plane-stress return is reported and never turns into a
// non-finite stress: a direction that passes beside the surface (negative discriminant)
// takes the closest approach; a start of the step with no stress (no direction) keeps
// the trial; roots that are both negative are reported.
TEST_F(DruckPlaneStress, TroubleIsReportedAndStaysFinite) {
  const double de[4] = {1, 0, 0, 0};
  const double shear[4] = {0, 0, 0, 0.1};
  std::string out = s.Output();
  ASSERT_EQ(Update(shear, de), 0);
  std::string said = s.Output().substr(out.size());
  EXPECT_NE(said.find(" Drucker plane stress error1:"), std::string::npos) << said;
  EXPECT_EQ(said.find("lam1="), std::string::npos) << said;
  Near(st.zs11, w7);
  Near(st.zs22, w8);
  Near(st.zs12, 0);
  EXPECT_EQ(b[w::STATE], 1);

  out = s.Output();
  const double zero[4] = {0, 0, 0, 0};
  ASSERT_EQ(Update(zero, de), 0);
  said = s.Output().substr(out.size());
  EXPECT_NE(said.find(" Drucker plane stress error2"), std::string::npos) << said;
  Near(st.zs11, w7);
  Near(st.zs22, w8);
  EXPECT_EQ(st.zs12, 0);

  out = s.Output();
  const double back[4] = {-1.6, 0, 0, 0}, pull[4] = {1.5, -w8 / w7 * 1.5, 0, 0};
  ASSERT_EQ(Update(back, pull), 0);
  said = s.Output().substr(out.size());
  EXPECT_NE(said.find("lam1="), std::string::npos) << said;
  EXPECT_NE(said.find("lam2="), std::string::npos) << said;
  EXPECT_TRUE(std::isfinite(st.zs11) && std::isfinite(st.zs22));
}

}  // namespace
