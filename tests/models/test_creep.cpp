// The viscous (Maxwell) and power-law creep models: relaxation against the exponential
// of a Maxwell body, the creep rate of the power law under constant stress, the elastic
// limits, the time-step check, and a relaxing zone stepped by the program.
#include <algorithm>
#include <cmath>
#include <string>

#include "frame/program.h"
#include "grid/recaddr.h"
#include "models/blockwords.h"
#include "modeltest.h"
#include "records/gridrec.h"
#include "testutil.h"

namespace {

constexpr double kTol = kDoubleBuild ? 1e-10 : 2e-6;
void Near(double got, double want, const char* what = "") {
  EXPECT_NEAR(got, want, kTol * std::max(1.0, std::fabs(want))) << what;
}

class Creep : public modeltest::Harness {
 protected:
  // The elastic increment with shear modulus g and bulk modulus k.
  static void Elastic(double g, double k, const double (&sig)[4], const double (&de)[4],
                      double (&out)[4]) {
    const double a1 = k + 4 * g / 3, a2 = k - 2 * g / 3;
    out[0] = sig[0] + a1 * de[0] + a2 * (de[1] + de[2]);
    out[1] = sig[1] + a1 * de[1] + a2 * (de[0] + de[2]);
    out[2] = sig[2] + a1 * de[2] + a2 * (de[0] + de[1]);
    out[3] = sig[3] + 2 * g * de[3];
  }
  void ExpectStress(const double (&want)[4]) {
    Near(st.zs11, want[0], "xx");
    Near(st.zs22, want[1], "yy");
    Near(st.zs33, want[2], "zz");
    Near(st.zs12, want[3], "xy");
  }
};

// A Maxwell body held at constant strain relaxes its deviator as exp(-G t / eta). With
// G dt / (2 eta) = 0.05 the step factor is 0.95 / 1.05 = 0.90476, against exp(-0.1) =
// 0.90484; the mean stress stays.
TEST_F(Creep, MaxwellRelaxation) {
  namespace w = mw::viscous;
  Use(CMVISC, w::SIZE);
  Props({{w::SHEAR_MOD, 1e8}, {w::BULK_MOD, 2e8}, {w::VISCOSITY, 1e9}});
  ASSERT_EQ(Init(), 0);
  EXPECT_EQ(b[w::G2], 2e8);
  EXPECT_EQ(b[w::GBY2ETA], static_cast<Real>(0.05));
  sc.crdt = 1;
  double sig[4] = {-2e6, -1e6, -1.5e6, 3e5};
  const double zero[4] = {0, 0, 0, 0};
  const double f = 0.95 / 1.05;
  EXPECT_NEAR(f, 0.90476, 5e-6);
  EXPECT_NEAR(f, std::exp(-0.1), 1e-4);
  for (int step = 1; step <= 20; ++step) {
    ASSERT_EQ(Update(sig, zero), 0);
    const double decay = std::pow(f, step);
    const double want[4] = {-1.5e6 - 0.5e6 * decay, -1.5e6 + 0.5e6 * decay, -1.5e6, 3e5 * decay};
    ExpectStress(want);
    sig[0] = st.zs11, sig[1] = st.zs22, sig[2] = st.zs33, sig[3] = st.zs12;
  }
  EXPECT_NEAR(sig[3], 3e5 * std::exp(-2.0), 3e5 * std::exp(-2.0) * 2e-3);
}

// Without a creep step, and with no dashpot, the viscous model is elastic; r = 0.5 is
// the largest step accepted, above it error 81 leaves the stresses alone.
TEST_F(Creep, ViscousElasticLimitsAndStepCheck) {
  namespace w = mw::viscous;
  Use(CMVISC, w::SIZE);
  const double sig[4] = {-2e6, -1e6, -1.5e6, 3e5}, de[4] = {1e-4, -3e-4, 0, 2e-4};
  double want[4];
  Elastic(1e8, 2e8, sig, de, want);
  struct Case {
    double eta, dt;
  };
  for (const Case& c : {Case{1e9, 0}, Case{0, 5}, Case{-1, 5}}) {
    Props({{w::SHEAR_MOD, 1e8}, {w::BULK_MOD, 2e8}, {w::VISCOSITY, c.eta}});
    ASSERT_EQ(Init(), 0);
    sc.crdt = static_cast<Real>(c.dt);
    ASSERT_EQ(Update(sig, de), 0);
    ExpectStress(want);
  }
  // r = G dt / (2 eta) = 0.5 exactly, also where G / (2 eta) has no exact float.
  const double half[][3] = {{1, 1, 1}, {1e6, 1e9, 1000}};  // G, eta, dt
  for (const auto& h : half) {
    Props({{w::SHEAR_MOD, h[0]}, {w::BULK_MOD, 2}, {w::VISCOSITY, h[1]}});
    sc.crdt = static_cast<Real>(h[2]);
    EXPECT_EQ(Update(sig, de), 0) << h[1];
  }
  Props({{w::SHEAR_MOD, 1}, {w::BULK_MOD, 2}, {w::VISCOSITY, 1}});
  sc.crdt = 1.001f;
  EXPECT_EQ(Update(sig, de), 81);
  const double same[4] = {sig[0], sig[1], sig[2], sig[3]};
  ExpectStress(same);
}

// The power law under a constant stress: a strain increment equal to the creep increment
// of the law, D = rate sqrt(3)/2 dt in pure shear (the von Mises stress sqrt(3) tau, the
// equivalent creep rate rate), keeps the stress. Each term acts only in its stress range.
TEST_F(Creep, PowerLawRateUnderConstantStress) {
  namespace w = mw::power;
  Use(CMPOWER, w::SIZE);
  const double tau = 1e6, sv = std::sqrt(3.0) * tau, dt = 100;
  const double a1 = 1e-25, n1 = 3, a2 = 1e-14, n2 = 1;
  struct Case {
    double rs1, rs2, rate;
  };
  const Case cases[] = {
      {0, 0, a1 * std::pow(sv, n1)},                                // first term only
      {0, 2e6, a1 * std::pow(sv, n1) + a2 * std::pow(sv, n2)},      // both
      {2e6, 2e6, a2 * std::pow(sv, n2)},                            // second only
      {2e6, 1e6, 0},                                                // neither
  };
  sc.crdt = static_cast<Real>(dt);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rs1);
    Props({{w::SHEAR_MOD, 1e9}, {w::BULK_MOD, 2e9}, {w::A_1, a1}, {w::A_2, a2}, {w::N_1, n1},
           {w::N_2, n2}, {w::RS1, c.rs1}, {w::RS2, c.rs2}});
    ASSERT_EQ(Init(), 0);
    const double sig[4] = {-1e6, -1e6, -1e6, tau};
    const double de[4] = {0, 0, 0, c.rate * std::sqrt(3.0) / 2 * dt};
    ASSERT_EQ(Update(sig, de), 0);
    ExpectStress(sig);
    // Held at constant strain instead, the shear stress relaxes by up to 2G times that.
    const double zero[4] = {0, 0, 0, 0};
    ASSERT_EQ(Update(sig, zero), 0);
    EXPECT_LE(st.zs12, tau);
    EXPECT_GE(st.zs12, tau - 2e9 * de[3] - 1e-6 * tau);
  }
}

// Power law: a hydrostatic stress and strain or a zero creep step gives the elastic increment, with
// s33 changed by the mean and deviatoric increments.
TEST_F(Creep, PowerLawElasticLimits) {
  namespace w = mw::power;
  Use(CMPOWER, w::SIZE);
  Props({{w::SHEAR_MOD, 1e9}, {w::BULK_MOD, 2e9}, {w::A_1, 1e-20}, {w::N_1, 3}});
  const double de[4] = {1e-4, -2e-4, 0, 1e-4};
  double want[4];
  const double hydro[4] = {-1e6, -1e6, -1e6, 0}, swell[4] = {1e-4, 1e-4, 1e-4, 0};
  Elastic(1e9, 2e9, hydro, swell, want);
  sc.crdt = 1e3;
  ASSERT_EQ(Update(hydro, swell), 0);
  ExpectStress(want);
  const double sheared[4] = {-2e6, -1e6, -1.5e6, 4e5};
  Elastic(1e9, 2e9, sheared, de, want);
  sc.crdt = 0;
  ASSERT_EQ(Update(sheared, de), 0);
  ExpectStress(want);
}

// Services: maximum modulus K + 4G/3 without the shear word; hysteretic damping accepted
// by the viscous model, refused by the power law; isotropic stress K times the strain.
TEST_F(Creep, Services) {
  struct Case {
    ModelRoutine r;
    int size, hyst;
  };
  for (const Case& c : {Case{CMVISC, mw::viscous::SIZE, 1}, Case{CMPOWER, mw::power::SIZE, 0}}) {
    Use(c.r, c.size);
    Props({{0, 3e8}, {1, 5e8}});
    mmod = ModelModuli{0, -7, -7};
    ASSERT_EQ(Call(ModelService::kModuli), 0);
    Near(mmod.cmod, 5e8 + 4e8);
    EXPECT_EQ(mmod.gmod, -7);
    ASSERT_EQ(Call(ModelService::kHysteresis), 0);
    EXPECT_EQ(mmod.ihysok, c.hyst);
    st.ztea = 1e-3;
    st.zted = -2e-3;
    ASSERT_EQ(Call(ModelService::kIsotropicStress), 0);
    Near(st.ztsa, 5e5);
    Near(st.ztsd, -1e6);
  }
}

// A zone of the viscous model with every grid point fixed, stepped by the program with a
// creep step of 1: its deviator relaxes by 0.95/1.05 per step, the creep time advances.
TEST(CreepGrid, MaxwellZoneRelaxes) {
  MuraSession s(100000);
  prg.ibeep = 0;
  s.Run(testutil::SplitLines(
      "config creep;grid 1 1;model viscous;prop shear 1e8 bulk 2e8 visc 1e9 dens 2000;"
      "fix x y;ini sxx -2e6 syy -1e6 szz -1.5e6 sxy 3e5;set crdt 1"));
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  s.Run("step 10");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  EXPECT_EQ(sc.crtime, 10);
  const double decay = std::pow(0.95 / 1.05, 10);
  const Real* A = s.A();
  const int32_t zs = GPREC(1, 1);
  for (int t = 0; t < 4; ++t) {
    SCOPED_TRACE(t);
    Near(A[zs + gw::TRI_SXX(t)], -1.5e6 - 0.5e6 * decay);
    Near(A[zs + gw::TRI_SYY(t)], -1.5e6 + 0.5e6 * decay);
    Near(A[zs + gw::TRI_SZZ(t)], -1.5e6);
    Near(A[zs + gw::TRI_SXY(t)], 3e5 * decay);
  }
}

}  // namespace
