// Boundary-value cases of the plasticity models with closed-form answers: a sample
// compressed between smooth platens (plane strain, uniform stress, free sides) reaches
// the strength that the theory gives for its model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "frame/errors.h"
#include "frame/program.h"
#include "app/session.h"
#include "grid/recaddr.h"
#include "records/gridrec.h"
#include "testutil.h"

namespace {

const double kPi = std::acos(-1.0);

// A 1 x 1 sample of one zone on smooth platens: the bottom is held in y (and one corner
// in x), the top moves down at a constant, slow velocity. Returns the platen pressure
// after each of `chunks` runs of `steps` steps.
std::vector<double> Compress(const std::string& model, const std::string& props, double vel,
                             int chunks, int steps) {
  MuraSession s(200000);
  prg.ibeep = 0;
  s.Run(testutil::SplitLines("grid 1 1;gen 0,0 0,1 1,1 1,0;model " + model + ";prop " + props +
                             ";fix y j=1;fix x i=1 j=1;fix y j=2"));
  EXPECT_EQ(errs.ierlst, 0) << s.Output();
  Real* A = s.A();
  for (int i = 1; i <= 2; ++i) A[GPREC(i, 2) + gw::YVEL] = static_cast<Real>(-vel);
  std::vector<double> p;
  for (int c = 0; c < chunks; ++c) {
    s.Run("step " + std::to_string(steps));
    EXPECT_EQ(errs.ierlst, 0) << s.Output();
    double f = 0;
    for (int i = 1; i <= 2; ++i) f += A[GPREC(i, 2) + gw::YUNBAL];
    p.push_back(std::fabs(f));
  }
  return p;
}

// Slip on joints at 60 degrees from the loading plane's x axis under uniaxial stress q:
// the joint carries sn = -q cos^2, tau = -q sin cos, so slip starts at
// q = cj / (sin cos - cos^2 tan(phij)) and the load stays there (no dilation). The
// ubiquitous-joint model and the bilinear model with single-segment joints agree.
TEST(ModelBvp, JointedSampleSlipsAtTheJointStrength) {
  const double cj = 1e5, phij = 30, theta = 60;
  const double c = std::cos(theta * kPi / 180), s = std::sin(theta * kPi / 180);
  const double q = cj / (s * c - c * c * std::tan(phij * kPi / 180));
  for (const char* model : {"ubiquitous", "subiquitous"}) {
    SCOPED_TRACE(model);
    const std::vector<double> p = Compress(
        model,
        "shear 1e8 bulk 2e8 dens 2000 coh 1e9 fric 30 ten 1e9;"
        "prop jangle 60 jcohesion 1e5 jfriction 30 jtension 1e9",
        1e-6, 8, 500);
    EXPECT_LT(p[1], 0.95 * q);  // still elastic after 1 mm
    EXPECT_NEAR(p[6], q, 0.01 * q);
    EXPECT_NEAR(p[7], q, 0.01 * q);
  }
}

// Strain softening without friction: the unconfined plane-strain strength is 2c, first
// with the peak cohesion, at large strain with the residual one of the cohesion table.
TEST(ModelBvp, SofteningSampleFallsToTheResidualStrength) {
  const double c0 = 1e5, cr = 2e4;
  const std::vector<double> p = Compress(
      "ss",
      "shear 1e8 bulk 2e8 dens 2000 coh 1 fric 0 dil 0 ten 1e10 ctable 1;"
      "table 1 0 1e5 0.02 2e4",
      5e-6, 200, 40);
  const double peak = *std::max_element(p.begin(), p.end());
  EXPECT_GT(peak, 0.98 * 2 * c0);
  EXPECT_LT(peak, 1.02 * 2 * c0);
  EXPECT_NEAR(p[180], 2 * cr, 0.01 * 2 * cr);
  EXPECT_NEAR(p.back(), 2 * cr, 0.01 * 2 * cr);
}

// Drucker-Prager without dilation: plastic flow is deviatoric and the out-of-plane strain
// is zero, so the out-of-plane stress tends to the mean of the in-plane ones and the
// unconfined plane-strain strength is 2 kphi / (1 - qphi).
TEST(ModelBvp, DruckerSampleReachesItsPlaneStrainStrength) {
  const double qphi = 0.3, kphi = 1e5;
  const double q = 2 * kphi / (1 - qphi);
  const std::vector<double> p =
      Compress("drucker", "shear 1e8 bulk 2e8 dens 2000 qvol 0.3 kshear 1e5 qdil 0 ten 1e10",
               1e-5, 8, 250);
  EXPECT_NEAR(p[6], q, 0.01 * q);
  EXPECT_NEAR(p[7], q, 0.01 * q);
}

// Anisotropic elastic sample, material axes at 30 degrees, compressed between smooth
// platens: sxx = sxy = 0 and ezz = 0, so the platen pressure is eyy / (S22 - S23^2 / S33)
// with the compliances of the turned transversely isotropic material. Each step moves the
// platen by vel. Moduli in pascals (a compliance determinant near 1e-33) in both programs.
TEST(ModelBvp, AnisotropicSampleFollowsItsCompliance) {
  const double e1 = 4e8, e2 = 1.5e8, g = 0.8e8, nu = 0.2, nuz = 0.25, th = 30 * kPi / 180;
  const double c = std::cos(th), s = std::sin(th);
  const double s22 =
      std::pow(s, 4) / e1 + std::pow(c, 4) / e2 + (1 / g - 2 * nu / e2) * s * s * c * c;
  const double s23 = -(nu * c * c / e2 + nuz * s * s / e1), s33 = 1 / e1;
  const double vel = 1e-6;
  const int steps = 1000;
  const std::vector<double> p =
      Compress("anisotropic",
               "shear 0.8e8 xmod 4e8 ymod 1.5e8 nuyx 0.2 nuzx 0.25 angle 30 dens 2000", vel, 2,
               steps);
  for (int k = 0; k < 2; ++k) {
    const double want = vel * steps * (k + 1) / (s22 - s23 * s23 / s33);
    EXPECT_NEAR(p[k], want, 0.01 * want) << k;
  }
}

// Double-yield sample without friction and with its cap far away: the unconfined
// plane-strain strength is 2c, as for Mohr-Coulomb.
TEST(ModelBvp, DoubleYieldSampleReachesItsShearStrength) {
  const double c = 1e5;
  const std::vector<double> p = Compress(
      "dy", "shear 1e8 bulk 2e8 dens 2000 coh 1e5 fric 0 dil 0 ten 1e10 cap_pressure 1e9", 1e-5,
      8, 250);
  EXPECT_NEAR(p[6], 2 * c, 0.01 * 2 * c);
  EXPECT_NEAR(p[7], 2 * c, 0.01 * 2 * c);
}

}  // namespace
