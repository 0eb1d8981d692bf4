#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "frame/alloc.h"
#include "records/config.h"
#include "frame/errors.h"
#include "app/session.h"
#include "records/gridrec.h"
#include "models/blockwords.h"
#include "talo/udmcall.h"
#include "models/modelif.h"
#include "records/mechstate.h"
#include "records/gpb.h"

namespace {

constexpr double kTol = kDoubleBuild ? 1e-12 : 1e-6;

class Elastic : public ::testing::Test {
 protected:
  MuraSession s{20000};
  int32_t blk = 0;
  ZoneModelState st;
  void SetUp() override {
    GETMEM(s.A(), s.IA(), mw::elastic::SIZE, blk);
    ASSERT_FALSE(ERRFLG());
  }
  void Init(double g, double k) {
    s.A()[blk + mw::elastic::SHEAR_MOD] = static_cast<Real>(g);
    s.A()[blk + mw::elastic::BULK_MOD] = static_cast<Real>(k);
    CMELAS(s.A(), s.IA(), blk, ModelService::kInitialise, st);
  }
  void Update(double e11, double e22, double e33, double e12, double s0) {
    const double hfac = st.zhfac;
    st = ZoneModelState{};
    st.zhfac = hfac;
    st.zs11 = st.zs22 = st.zs33 = s0;
    st.zs12 = 0.5 * s0;
    st.zde11 = e11;
    st.zde22 = e22;
    st.zde33 = e33;
    st.zde12 = e12;
    CMELAS(s.A(), s.IA(), blk, ModelService::kStressUpdate, st);
  }
  static void Near(double got, double want) {
    EXPECT_NEAR(got, want, kTol * std::max(1.0, std::fabs(want)));
  }
};

// Plane strain: stress increments of Hooke's law with lambda = K - 2G/3.
TEST_F(Elastic, PlaneStrainHooke) {
  const double g = 3e7, k = 5e7, lam = k - 2.0 * g / 3.0;
  Init(g, k);
  ASSERT_FALSE(ERRFLG());
  const double e11 = 1e-4, e22 = -3e-5, e12 = 2e-5, s0 = -1e5;
  Update(e11, e22, 0.0, e12, s0);
  Near(st.zs11 - s0, lam * (e11 + e22) + 2 * g * e11);
  Near(st.zs22 - s0, lam * (e11 + e22) + 2 * g * e22);
  Near(st.zs33 - s0, lam * (e11 + e22));
  Near(st.zs12 - 0.5 * s0, 2 * g * e12);
  EXPECT_EQ(st.zvisc, 1.0);
}

// Plane stress: the in-plane law of a thin sheet with E and nu from K and G; szz is kept.
TEST_F(Elastic, PlaneStressHooke) {
  cfg.ipstrs = 1;
  const double g = 3e7, k = 5e7;
  const double e = 9 * k * g / (3 * k + g), nu = (3 * k - 2 * g) / (2 * (3 * k + g));
  Init(g, k);
  const double e11 = 1e-4, e22 = -3e-5, e12 = 2e-5, s0 = -1e5;
  st.zhfac = 0.5;  // ignored under plane stress
  Update(e11, e22, 0.0, e12, s0);
  const double tol = kDoubleBuild ? 1e-9 : 1e-5;
  EXPECT_NEAR(st.zs11 - s0, e / (1 - nu * nu) * (e11 + nu * e22), tol * 1e4);
  EXPECT_NEAR(st.zs22 - s0, e / (1 - nu * nu) * (e22 + nu * e11), tol * 1e4);
  EXPECT_EQ(st.zs33, s0);
  EXPECT_NEAR(st.zs12 - 0.5 * s0, 2 * g * e12, tol * 1e4);
}

TEST_F(Elastic, HysteresisFactorScalesShearModulus) {
  const double g = 3e7, k = 5e7;
  Init(g, k);
  st = ZoneModelState{};
  st.zhfac = 0.5;
  st.zde12 = 1e-4;
  st.zde11 = 1e-4;
  CMELAS(s.A(), s.IA(), blk, ModelService::kStressUpdate, st);
  Near(st.zs12, g * 1e-4);                          // G dε12 instead of 2G dε12
  Near(st.zs11, (k + 4.0 / 3.0 * 0.5 * g) * 1e-4);  // a1 with G' = G/2
  Near(st.zs33, (k - 2.0 / 3.0 * 0.5 * g) * 1e-4);
}

TEST_F(Elastic, IsotropicStressFromVolumetricStrain) {
  const double g = 3e7, k = 1e8;
  Init(g, k);
  st.ztea = 0.001;
  st.zteb = -0.002;
  st.ztec = 0;
  st.zted = 0.0005;
  CMELAS(s.A(), s.IA(), blk, ModelService::kIsotropicStress, st);
  Near(st.ztsa, 1e5);
  Near(st.ztsb, -2e5);
  Near(st.ztsc, 0);
  Near(st.ztsd, 5e4);
  cfg.ipstrs = 1;
  CMELAS(s.A(), s.IA(), blk, ModelService::kIsotropicStress, st);
  Near(st.ztsa, k * 0.001 * 2 * g / (k + 4 * g / 3));
}

TEST_F(Elastic, ModuliAndHysteresisAcceptance) {
  Init(3e7, 5e7);
  CMELAS(s.A(), s.IA(), blk, ModelService::kModuli, st);
  Near(mmod.cmod, 5e7 + 4e7);
  Near(mmod.gmod, 3e7);
  mmod.ihysok = 0;
  CMELAS(s.A(), s.IA(), blk, ModelService::kHysteresis, st);
  EXPECT_EQ(mmod.ihysok, 1);
}

// Zero moduli: error 208 while the mechanical calculation is on, accepted when it is
// off, in plane strain and in plane stress (no division by zero there).
TEST_F(Elastic, ZeroModuli) {
  for (int pstress : {0, 1}) {
    cfg.ipstrs = pstress;
    sc.imechon = 1;
    errs = ErrorState{};
    Init(0, 0);
    EXPECT_TRUE(ERRFLG());
    EXPECT_EQ(errs.iercod, 208);
    sc.imechon = 0;
    errs = ErrorState{};
    Init(0, 0);
    EXPECT_FALSE(ERRFLG());
    for (int w = mw::elastic::A1; w <= mw::elastic::G2; ++w)
      EXPECT_EQ(s.A()[blk + w], 0) << "word " << w;
    Update(1e-3, 1e-3, 0, 1e-3, 0);
    EXPECT_EQ(st.zs11, 0);
    EXPECT_EQ(st.zs12, 0);
    st.ztea = 1e-3;
    CMELAS(s.A(), s.IA(), blk, ModelService::kIsotropicStress, st);
    EXPECT_EQ(st.ztsa, 0);
  }
}

// Any mode other than 2 to 5 initialises.
TEST_F(Elastic, OtherModesInitialise) {
  cfg.ipstrs = 1;
  for (int mode : {0, 7}) {
    s.A()[blk + mw::elastic::G2] = 0;
    s.A()[blk + mw::elastic::SHEAR_MOD] = 2e6;
    s.A()[blk + mw::elastic::BULK_MOD] = 3e6;
    CMELAS(s.A(), s.IA(), blk, static_cast<ModelService>(mode), st);
    EXPECT_EQ(s.A()[blk + mw::elastic::G2], static_cast<Real>(4e6));
  }
}

// Dispatch by zone model number: the elastic routine for 2 and unknown positive numbers,
// nothing for a null zone.
TEST_F(Elastic, ZoneDispatch) {
  int32_t zs = 0;
  GETMEM(s.A(), s.IA(), kGridBaseWords, zs);
  s.IA()[zs + gw::PROPS] = blk;
  s.A()[blk + mw::elastic::SHEAR_MOD] = 1e6;
  s.A()[blk + mw::elastic::BULK_MOD] = 2e6;
  for (int32_t m : {2, 17, 99}) {
    mmod = ModelModuli{};
    s.IA()[zs + gw::MODEL] = m;
    ZMODCALL(s.A(), s.IA(), zs, ModelService::kModuli, st);
    Near(mmod.cmod, 2e6 + 4e6 / 3);
  }
  mmod = ModelModuli{};
  s.IA()[zs + gw::MODEL] = 1;
  ZMODCALL(s.A(), s.IA(), zs, ModelService::kModuli, st);
  EXPECT_EQ(mmod.cmod, 0);
  int32_t b = 0;
  EXPECT_EQ(ZMODSEL(s.A(), s.IA(), zs, b), nullptr);
  // A plug-in zone whose block holds no live instance does nothing and leaves the
  // block as it was.
  for (ModelService service : {ModelService::kInitialise, ModelService::kStressUpdate}) {
    s.IA()[zs + gw::MODEL] = -3;
    const std::vector<Real> before(s.A() + blk, s.A() + blk + mw::elastic::SIZE);
    ZMODCALL(s.A(), s.IA(), zs, service, st);
    EXPECT_FALSE(ERRFLG());
    EXPECT_EQ(std::vector<Real>(s.A() + blk, s.A() + blk + mw::elastic::SIZE), before);
    errs = ErrorState{};
  }
  s.IA()[zs + gw::MODEL] = -3;
  EXPECT_EQ(ZMODSEL(s.A(), s.IA(), zs, b), RunDllModel);
  s.IA()[zs + gw::MODEL] = -250;
  EXPECT_EQ(ZMODSEL(s.A(), s.IA(), zs, b), UDMCALL);
  EXPECT_EQ(iumodk, 250);
}

}  // namespace
