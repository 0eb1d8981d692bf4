// The ubiquitous-joint model: the matrix as Mohr-Coulomb, the joint return at the joint
// angle (stresses projected on the plane independently of the model's formulas), the
// property checks and the turning of the joint under large strain.
#include <algorithm>

#include "models/blockwords.h"
#include "modeltest.h"

namespace {

namespace w = mw::ubiq;
using modeltest::OnPlane;

constexpr double kTol = kDoubleBuild ? 1e-10 : 2e-6;
void Near(double got, double want, const char* what = "") {
  EXPECT_NEAR(got, want, kTol * std::max(1.0, std::fabs(want))) << what;
}

class Ubiq : public modeltest::Harness {
 protected:
  void SetUp() override { Use(CMUBIQ, w::SIZE); }
  // G = 1, K = 2 (a1 = 10/3, a2 = 4/3); a strong matrix unless given.
  void Joint(double angle, double cj, double phij, double psij, double tj, double c = 1e6,
             double phi = 30) {
    Props({{w::SHEAR_MOD, 1}, {w::BULK_MOD, 2}, {w::COHESION, c}, {w::FRICTION, phi},
           {w::TENSION, 1e6}, {w::JANGLE, angle}, {w::JCOHESION, cj}, {w::JFRICTION, phij},
           {w::JDILATION, psij}, {w::JTENSION, tj}});
  }
};

// Slip on the joint: the shear stress along the plane falls to the joint strength
// cj - sn tan(phij) with its sign kept; the normal stress across the plane, the normal
// stress along it and the out-of-plane stress are kept (no dilation).
TEST_F(Ubiq, JointSlipAtTheJointAngle) {
  struct Case {
    double angle;
    double sig[4], de[4];
  };
  const Case cases[] = {
      {0, {-10, -10, -10, 0}, {0, 0, 0, 6}},        // the joint normal is the y axis
      {30, {-10, -10, -10, 0}, {0, 0, 0, 6}},
      {30, {-10, -10, -10, 0}, {0, 0, 0, -6}},      // negative shear
      {-55, {-4, -12, -9, 1}, {0.5, -0.5, 0, 2}},
      {120, {-2, -2, -2, 0}, {-3, 3, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    Joint(c.angle, 1, 10, 0, 1e6);
    ASSERT_EQ(Init(), 0);
    const double t11 = c.sig[0] + (10.0 / 3) * c.de[0] + (4.0 / 3) * (c.de[1] + c.de[2]);
    const double t22 = c.sig[1] + (10.0 / 3) * c.de[1] + (4.0 / 3) * (c.de[0] + c.de[2]);
    const double t33 = c.sig[2] + (4.0 / 3) * (c.de[0] + c.de[1]);
    const double t12 = c.sig[3] + 2 * c.de[3];
    const auto trial = OnPlane(c.angle, t11, t22, t12);
    const double strength = 1 - trial.nn * std::tan(modeltest::Rad(10));
    ASSERT_GT(std::fabs(trial.tn), strength);
    ASSERT_EQ(Update(c.sig, c.de), 0);
    const auto got = OnPlane(c.angle, st.zs11, st.zs22, st.zs12);
    Near(got.tn, trial.tn > 0 ? strength : -strength, "shear");
    Near(got.nn, trial.nn, "normal");
    Near(got.tt, trial.tt, "along");
    Near(st.zs33, t33, "zz");
    EXPECT_EQ(b[w::STATE], 6);
    EXPECT_EQ(st.zvisc, 0.0);
    if (c.angle == 0) {
      Near(st.zs22, t22);
      Near(st.zs12, strength);
    }
  }
}

// A dilatant joint opens after slip: with dl = (|tau| - f) / (a1 tan(phij) tan(psij) + 2G)
// the normal stress across the plane falls by a1 tan(psij) dl, the one along it and the
// out-of-plane stress by a2 tan(psij) dl.
TEST_F(Ubiq, DilatantJointSlip) {
  Joint(30, 1, 10, 20, 1e6);
  ASSERT_EQ(Init(), 0);
  const double sig[4] = {-10, -10, -10, 0}, de[4] = {0, 0, 0, 6};
  const auto trial = OnPlane(30, -10, -10, 12);
  const double tp = std::tan(modeltest::Rad(10)), td = std::tan(modeltest::Rad(20));
  const double f = 1 - trial.nn * tp;
  const double dl = (std::fabs(trial.tn) - f) / ((10.0 / 3) * tp * td + 2);
  ASSERT_EQ(Update(sig, de), 0);
  const auto got = OnPlane(30, st.zs11, st.zs22, st.zs12);
  Near(got.tn, f);
  Near(got.nn, trial.nn - (10.0 / 3) * td * dl);
  Near(got.tt, trial.tt - (4.0 / 3) * td * dl);
  Near(st.zs33, -10 - (4.0 / 3) * td * dl);
}

// Opening of the joint: the normal stress across the plane becomes the joint tensile
// strength, the stresses along it and out of plane change by a2/a1 of that, the shear on
// the plane is kept; no tensile strength remains.
TEST_F(Ubiq, JointOpensInTension) {
  Joint(60, 5, 30, 0, 0.5);
  ASSERT_EQ(Init(), 0);
  const double sig[4] = {0, 0, 0, 0}, de[4] = {0.1, 0.4, 0, 0.05};
  const double t11 = (10.0 / 3) * 0.1 + (4.0 / 3) * 0.4, t22 = (10.0 / 3) * 0.4 + (4.0 / 3) * 0.1;
  const double t33 = (4.0 / 3) * 0.5, t12 = 0.1;
  const auto trial = OnPlane(60, t11, t22, t12);
  ASSERT_GT(trial.nn, 0.5);
  ASSERT_EQ(Update(sig, de), 0);
  const auto got = OnPlane(60, st.zs11, st.zs22, st.zs12);
  const double ftj = 0.5 - trial.nn;
  Near(got.nn, 0.5);
  Near(got.tn, trial.tn);
  Near(got.tt, trial.tt + 0.4 * ftj);
  Near(st.zs33, t33 + 0.4 * ftj);
  EXPECT_EQ(b[w::STATE], 8);
  EXPECT_EQ(b[w::JTENSION], 0);
  EXPECT_EQ(st.zvisc, 0.0);
  // The next joint check finds the joint elastic again.
  const double held[4] = {-1, -1, -1, 0}, none[4] = {0, 0, 0, 0};
  ASSERT_EQ(Update(held, none), 0);
  EXPECT_EQ(b[w::STATE], 7);
  EXPECT_EQ(st.zvisc, 1.0);
}

// The matrix fails as the Mohr-Coulomb model: in-plane shear at confinement -10 returns
// to the radius c cos(phi) - sm sin(phi) (joints strong); a tensile failure of the matrix
// leaves no matrix tensile strength.
TEST_F(Ubiq, MatrixAsMohrCoulomb) {
  Joint(30, 1e6, 10, 0, 1e6, 1, 30);
  ASSERT_EQ(Init(), 0);
  const double sig[4] = {-10, -10, -10, 0}, de[4] = {0, 0, 0, 4};
  ASSERT_EQ(Update(sig, de), 0);
  Near(st.zs12, std::cos(modeltest::Rad(30)) + 10 * 0.5);
  Near(st.zs11, -10);
  EXPECT_EQ(b[w::STATE], 1);
  const double zero[4] = {0, 0, 0, 0}, stretch[4] = {1, 0, 0, 0};
  b[w::TENSION] = 0.5;
  ASSERT_EQ(Update(zero, stretch), 0);
  Near(st.zs11, 0.5);
  EXPECT_EQ(b[w::STATE], 3);
  EXPECT_EQ(b[w::TENSION], 0);
}

TEST_F(Ubiq, InitialiseChecks) {
  struct Case {
    double phij, cj, tj;
    int code;
  };
  const Case cases[] = {{89.8, 1, 0, 0}, {89.9, 1, 0, 126}, {-1, 1, 0, 126},
                        {30, -1, 0, 0},  {30, 1, -1, 0},    {0, 0, 0, 0}};
  for (const Case& c : cases) {
    Joint(0, c.cj, c.phij, 0, c.tj);
    EXPECT_EQ(Init(), c.code) << c.phij << " " << c.cj << " " << c.tj;
  }
  Joint(0, 0, 30, 0, 1e6);
  ASSERT_EQ(Init(), 0);
  EXPECT_EQ(b[w::JTENSION], 0);
  Joint(0, 1, 0, 0, 1e6);
  ASSERT_EQ(Init(), 0);
  EXPECT_EQ(b[w::JTENSION], static_cast<Real>(1e6));
  Joint(0, 1, 30, 0, 1e6);
  b[w::SHEAR_MOD] = 0;
  b[w::BULK_MOD] = 0;
  EXPECT_EQ(Init(), 208);
  b[w::FRICTION] = 90;
  b[w::SHEAR_MOD] = 1;
  EXPECT_EQ(Init(), 126);
}

// Large strain: the joint turns by the zone rotation, averaged over the four triangles at
// the last one (half of two with the pair C-D off); a whole-zone call discards it.
TEST_F(Ubiq, JointTurnsWithTheZone) {
  sc.ilarge = 1;
  Joint(20, 1e6, 30, 0, 1e6);
  ASSERT_EQ(Init(), 0);
  const double rot[4] = {0.01, 0.02, 0.03, 0.02};
  for (int t = 0; t < 4; ++t) {
    const double r = st.zrotac;
    st = ZoneModelState{};
    st.zrotac = r;
    st.zs11 = st.zs22 = st.zs33 = -1;
    st.zsubno = t + 1;
    st.zdrot = rot[t];
    ASSERT_EQ(Call(ModelService::kStressUpdate), 0);
  }
  Near(b[w::JANGLE], 20 + 0.02 * 180 / modeltest::kPi);
  EXPECT_EQ(st.zrotac, 0);
  // A shear strain increment turns the material line along the joint (angle 0) by zde12
  // per call.
  zpf.ioffcd = 1;
  b[w::JANGLE] = 0;
  const double sig[4] = {-1, -1, -1, 0}, de[4] = {0, 0, 0, 0.004};
  for (int t = 1; t <= 2; ++t) ASSERT_EQ(Update(sig, de, t), 0);
  Near(b[w::JANGLE], 0.5 * 0.008 * 180 / modeltest::kPi);
  // Whole-zone call: nothing turns, the accumulator is cleared.
  const double before = b[w::JANGLE];
  st.zrotac = 0.3;
  ASSERT_EQ(Update(sig, de, 5), 0);
  EXPECT_EQ(b[w::JANGLE], before);
  EXPECT_EQ(st.zrotac, 0);
}

}  // namespace
