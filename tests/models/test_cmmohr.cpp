// The Mohr-Coulomb model: elastic trial, return to the shear surface with the dilation
// flow rule, tension cut-off, and the checks of its properties.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "frame/alloc.h"
#include "frame/errors.h"
#include "app/session.h"
#include "models/blockwords.h"
#include "models/modelif.h"
#include "records/gpb.h"

namespace {

namespace w = mw::mohr;

constexpr double kTol = kDoubleBuild ? 1e-10 : 2e-6;
const double kSqrt3 = std::sqrt(3.0);
const double kPi = std::acos(-1.0);

void Near(double got, double want, const std::string& what = "") {
  EXPECT_NEAR(got, want, kTol * std::max(1.0, std::fabs(want))) << what;
}

// Principal stresses (sorted) of a state given by its four components.
std::vector<double> Principal(double s11, double s22, double s33, double s12) {
  const double m = 0.5 * (s11 + s22);
  const double r = std::sqrt(0.25 * (s11 - s22) * (s11 - s22) + s12 * s12);
  std::vector<double> p = {m - r, m + r, s33};
  std::sort(p.begin(), p.end());
  return p;
}

class Mohr : public ::testing::Test {
 protected:
  MuraSession s{20000};
  int32_t blk = 0;
  ZoneModelState st;
  Real* b = nullptr;
  void SetUp() override {
    GETMEM(s.A(), s.IA(), w::SIZE, blk);
    ASSERT_FALSE(ERRFLG());
    b = s.A() + blk;
    sc.imechon = 1;
  }
  // G = 1, K = 2 (a1 = 10/3, a2 = 4/3) unless given otherwise.
  void Props(double c, double phi, double psi, double ten, double g = 1, double k = 2) {
    for (int i = 0; i < w::SIZE; ++i) b[i] = 0;
    b[w::SHEAR_MOD] = static_cast<Real>(g);
    b[w::BULK_MOD] = static_cast<Real>(k);
    b[w::COHESION] = static_cast<Real>(c);
    b[w::FRICTION] = static_cast<Real>(phi);
    b[w::DILATION] = static_cast<Real>(psi);
    b[w::TENSION] = static_cast<Real>(ten);
  }
  int Init() {
    errs = ErrorState{};
    CMMOHR(s.A(), s.IA(), blk, ModelService::kInitialise, st);
    return ERRFLG() ? errs.iercod : 0;
  }
  // One triangle update from the stresses s (xx, yy, zz, xy) with increments e.
  void Update(const double (&sig)[4], const double (&e)[4]) {
    st = ZoneModelState{};
    st.zs11 = sig[0];
    st.zs22 = sig[1];
    st.zs33 = sig[2];
    st.zs12 = sig[3];
    st.zde11 = e[0];
    st.zde22 = e[1];
    st.zde33 = e[2];
    st.zde12 = e[3];
    CMMOHR(s.A(), s.IA(), blk, ModelService::kStressUpdate, st);
  }
};

// Return mapping against hand-computed states. With zero dilation the return keeps the
// centre of the major Mohr circle and shrinks it to touch the envelope: its radius
// becomes c cos(phi) - sm sin(phi) with sm the centre (tension positive). A tensile
// failure in uniaxial strain leaves the cut-off stress along the stretch and a2/a1 of it
// across. G = 1, K = 2, c = 1, phi = 30 throughout (tension cut-off c/tan(phi) = sqrt 3).
TEST_F(Mohr, ReturnMappingHandCases) {
  const double r30 = std::cos(kPi / 6), s30 = 0.5;
  struct Case {
    const char* what;
    double ten;             // tension property (lowered to sqrt 3 at initialise)
    double sig[4], de[4];   // start stresses and increments (xx, yy, zz, xy)
    double want[4];         // expected xx, yy, zz, xy
    double state;
  };
  const double r1 = r30 + 10 * s30;   // centre -10
  const double r2 = r30 + 25 * s30;   // centre -25
  const double r3 = r30;              // centre 0
  const Case cases[] = {
      {"in-plane shear at confinement -10", 10, {-10, -10, -10, 0}, {0, 0, 0, 4}, {-10, -10, -10, r1}, 1},
      {"in-plane shear, sxx != syy", 10, {-10, -10, -10, 0}, {2.7, -2.7, 0, 3.6},
       {-10 + 0.6 * r1, -10 - 0.6 * r1, -10, 0.8 * r1}, 1},
      // sxx = syy and sxy = 0: the in-plane axes are x and y (cs = 1, sn = 0); the
      // out-of-plane stress is the major one, so the return changes it and syy.
      {"out-of-plane major stress", 10, {-10, -10, -40, 0}, {0, 0, 0, 0},
       {-10, -25 + r2, -25 - r2, 0}, 1},
      {"above the cut-off but in the shear region", 10, {0, 0, 0, 0}, {0, 0, 0, 1},
       {0, 0, 0, r3}, 1},
      {"uniaxial stretch through the cut-off", 0.5, {0, 0, 0, 0}, {1, 0, 0, 0},
       {0.5, 0.4 * 0.5, 0.4 * 0.5, 0}, 3},
      {"stretch across, sxy rotated", 0.5, {0, 0, 0, 0}, {0.5, 0.5, 0, 0.5},
       {0.5 * (0.5 + 0.2), 0.5 * (0.5 + 0.2), 0.2, 0.5 * (0.5 - 0.2)}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Props(1, 30, 0, c.ten);
    ASSERT_EQ(Init(), 0);
    Update(c.sig, c.de);
    ASSERT_FALSE(ERRFLG());
    Near(st.zs11, c.want[0], "xx");
    Near(st.zs22, c.want[1], "yy");
    Near(st.zs33, c.want[2], "zz");
    Near(st.zs12, c.want[3], "xy");
    EXPECT_EQ(st.zvisc, 0.0);
    EXPECT_EQ(b[w::STATE], c.state);
    if (c.state == 3) {
      EXPECT_EQ(b[w::TENSION], 0);
    } else {
      Near(b[w::TENSION], std::min(c.ten, kSqrt3));
    }
  }
}

// With dilation the correction follows the plastic potential: trial minus returned
// principal stresses are lambda (a1 - a2 Npsi, a2 (1 - Npsi), a2 - a1 Npsi), and the
// returned state lies on the shear surface.
TEST_F(Mohr, DilatantReturnFollowsFlowRule) {
  const double g = 3e7, k = 5e7, c = 2e4, phi = 35, psi = 10;
  const double a1 = k + 4 * g / 3, a2 = k - 2 * g / 3;
  const double sp = std::sin(phi * kPi / 180), sd = std::sin(psi * kPi / 180);
  const double nphi = (1 + sp) / (1 - sp), npsi = (1 + sd) / (1 - sd);
  Props(c, phi, psi, 1e9, g, k);
  ASSERT_EQ(Init(), 0);
  const double sig[4] = {-2e5, -1e5, -1.5e5, 3e4}, de[4] = {-4e-3, 1e-3, 5e-4, 2e-3};
  // The trial by Hooke's law, done here independently.
  const double t11 = sig[0] + a1 * de[0] + a2 * (de[1] + de[2]);
  const double t22 = sig[1] + a1 * de[1] + a2 * (de[0] + de[2]);
  const double t33 = sig[2] + a1 * de[2] + a2 * (de[0] + de[1]);
  const double t12 = sig[3] + 2 * g * de[3];
  const std::vector<double> trial = Principal(t11, t22, t33, t12);
  Update(sig, de);
  const std::vector<double> got = Principal(st.zs11, st.zs22, st.zs33, st.zs12);
  const double scale = std::fabs(trial[0]);
  EXPECT_NEAR(got[0] - nphi * got[2] + 2 * c * std::sqrt(nphi), 0, 1e-9 * scale * (kDoubleBuild ? 1 : 1e3));
  const double lam = (trial[0] - got[0]) / (a1 - a2 * npsi);
  EXPECT_LT(lam, 0);
  const double rel = kDoubleBuild ? 1e-9 : 1e-5;
  EXPECT_NEAR(trial[1] - got[1], lam * a2 * (1 - npsi), rel * scale);
  EXPECT_NEAR(trial[2] - got[2], lam * (a2 - a1 * npsi), rel * scale);
  // Principal directions are kept: the in-plane axes turn by the trial angle.
  EXPECT_NEAR(std::atan2(2 * st.zs12, st.zs11 - st.zs22), std::atan2(2 * t12, t11 - t22), 1e-6);
  EXPECT_EQ(b[w::STATE], 1);
}

// Inside both surfaces the trial stands: zvisc 1, and a zone that yielded before is marked
// elastic now (2); one that never yielded stays 0. A tensile failure leaves no tensile
// strength for later steps.
TEST_F(Mohr, ElasticStepsAndLostTension) {
  Props(1e4, 30, 0, 5e3, 1e7, 2e7);
  ASSERT_EQ(Init(), 0);
  const double de[4] = {-1e-5, 2e-6, 0, 1e-6};
  const double sig[4] = {-1e5, -1e5, -1e5, 0};
  Update(sig, de);
  Near(st.zs11, -1e5 + (2e7 + 4e7 / 3) * -1e-5 + (2e7 - 2e7 / 3) * 2e-6);
  Near(st.zs12, 2e7 * 1e-6);
  EXPECT_EQ(st.zvisc, 1.0);
  EXPECT_EQ(b[w::STATE], 0);
  b[w::STATE] = 1;
  Update(sig, de);
  EXPECT_EQ(b[w::STATE], 2);

  const double zero[4] = {0, 0, 0, 0}, stretch[4] = {1e-3, 0, 0, 0};
  Update(zero, stretch);
  EXPECT_EQ(b[w::STATE], 3);
  Near(st.zs11, 5e3);
  EXPECT_EQ(b[w::TENSION], 0);
  const double held[4] = {st.zs11, st.zs22, st.zs33, st.zs12}, more[4] = {1e-6, 0, 0, 0};
  Update(held, more);  // no tensile strength is left: the stretch goes down to zero
  Near(st.zs11, 0);
  EXPECT_EQ(b[w::STATE], 3);
}

// The checks of the initialise service and the derived words.
TEST_F(Mohr, InitialiseChecksAndDerivedWords) {
  struct Case {
    double c, phi, psi, ten;
    int code;
  };
  const Case cases[] = {
      {1e4, 89, 0, 0, 0},     {1e4, 89.5, 0, 0, 126}, {1e4, 90, 0, 0, 126},
      {1e4, -1, 0, 0, 126},   {1e4, 30, -89, 0, 0},   {1e4, 30, 89.5, 0, 126},
      {1e4, 30, -89.5, 0, 126}, {-1, 30, 0, 0, 126},  {1e4, 30, 0, -1, 126},
  };
  for (const Case& c : cases) {
    Props(c.c, c.phi, c.psi, c.ten, 1e7, 2e7);
    EXPECT_EQ(Init(), c.code) << c.c << " " << c.phi << " " << c.psi << " " << c.ten;
  }
  // Derived words: N factors, 2c sqrt(Nphi), moduli, denominator; the tension lowered to
  // c / tan(phi).
  Props(1e4, 30, 10, 1e6, 1e7, 2e7);
  ASSERT_EQ(Init(), 0);
  const double sd = std::sin(10 * kPi / 180), npsi = (1 + sd) / (1 - sd);
  const double a1 = 2e7 + 4e7 / 3, a2 = 2e7 - 2e7 / 3;
  Near(b[w::NPHI], 3);
  Near(b[w::NPSI], npsi);
  Near(b[w::CSQNPHI], 2e4 * kSqrt3);
  Near(b[w::A1], a1);
  Near(b[w::A2], a2);
  Near(b[w::E], a1 - npsi * a2 - 3 * (a2 - npsi * a1));
  Near(b[w::TENSION], 1e4 * kSqrt3);
  // Cohesion 0: the cut-off becomes 0; friction 0 keeps the tension given.
  Props(0, 30, 0, 1e6, 1e7, 2e7);
  ASSERT_EQ(Init(), 0);
  EXPECT_EQ(b[w::TENSION], 0);
  Props(1e4, 0, 0, 1e6, 1e7, 2e7);
  ASSERT_EQ(Init(), 0);
  EXPECT_EQ(b[w::TENSION], static_cast<Real>(1e6));
  // Any service other than 2 to 5 initialises.
  for (int mode : {0, 7}) {
    b[w::NPHI] = 0;
    CMMOHR(s.A(), s.IA(), blk, static_cast<ModelService>(mode), st);
    EXPECT_EQ(b[w::NPHI], 1) << mode;
  }
}

// Zero moduli: error 208 in initialise and update while the mechanical calculation is
// on, and the call state is left as it was; accepted with it off. A near-singular plastic
// denominator (friction and dilation near 89 with a large bulk modulus) is error 126.
TEST_F(Mohr, ZeroModuliAndSingularDenominator) {
  Props(1e4, 30, 0, 0, 0, 0);
  EXPECT_EQ(Init(), 208);
  const double sig[4] = {-1, -2, -3, 4}, de[4] = {1e-3, 0, 0, 0};
  Update(sig, de);
  EXPECT_EQ(errs.iercod, 208);
  EXPECT_EQ(st.zs11, -1);
  EXPECT_EQ(st.zs12, 4);
  sc.imechon = 0;
  EXPECT_EQ(Init(), 0);
  sc.imechon = 1;
  // e = a1 (1 + Nphi Npsi) - a2 (Nphi + Npsi) vanishes for Nphi = 3, Npsi = 1/3 (friction
  // 30, dilation -30) when a1/a2 = 5/3, that is K = 11 G / 3.
  Props(1e4, 30, -30, 0, 3e7, 1.1e8);
  EXPECT_EQ(Init(), 126);
  // A hysteresis factor that brings the shear modulus there does the same in the update,
  // and leaves the call state untouched.
  Props(1e4, 30, -30, 0, 6e7, 1.1e8);
  ASSERT_EQ(Init(), 0);
  st = ZoneModelState{};
  st.zs11 = -7;
  st.zde11 = 1e-3;
  st.zhfac = 0.5;
  errs = ErrorState{};
  CMMOHR(s.A(), s.IA(), blk, ModelService::kStressUpdate, st);
  EXPECT_EQ(errs.iercod, 126);
  EXPECT_EQ(st.zs11, -7);
}

// The hysteresis factor reduces the shear modulus of the update and the stored constants;
// the next initialise restores them. Moduli, isotropic stress and hysteresis services.
TEST_F(Mohr, OtherServices) {
  const double g = 1e7, k = 2e7;
  Props(1e4, 30, 0, 1e3, g, k);
  ASSERT_EQ(Init(), 0);
  st = ZoneModelState{};
  st.zhfac = 0.5;
  st.zde12 = 1e-6;
  CMMOHR(s.A(), s.IA(), blk, ModelService::kStressUpdate, st);
  Near(st.zs12, g * 1e-6);
  Near(b[w::A1], k + 4 * 0.5 * g / 3);
  ASSERT_EQ(Init(), 0);
  Near(b[w::A1], k + 4 * g / 3);

  CMMOHR(s.A(), s.IA(), blk, ModelService::kModuli, st);
  Near(mmod.cmod, k + 4 * g / 3);
  Near(mmod.gmod, g);
  st.ztea = 1e-3;
  st.zteb = -2e-3;
  st.ztec = 0;
  st.zted = 5e-4;
  CMMOHR(s.A(), s.IA(), blk, ModelService::kIsotropicStress, st);
  Near(st.ztsa, k * 1e-3);
  Near(st.ztsb, -k * 2e-3);
  Near(st.ztsc, 0);
  Near(st.ztsd, k * 5e-4);
  mmod.ihysok = 0;
  CMMOHR(s.A(), s.IA(), blk, ModelService::kHysteresis, st);
  EXPECT_EQ(mmod.ihysok, 1);
}

}  // namespace
