// Zone-derived quantities against closed-form mechanics.
#include <cmath>
#include <numbers>

#include "app/commands.h"
#include "grid/grid_fixture.h"
#include "grid/recaddr.h"
#include "listing/zonequant.h"
#include "models/modelif.h"
#include "plot/plot.h"
#include "records/mechstate.h"

namespace {

constexpr double kTol = kDoubleBuild ? 1e-9 : 2e-5;
// Relative tolerance of strain measures (stored positions and velocities are Real).
constexpr double kRel = kDoubleBuild ? 1e-10 : 1e-5;

class ZoneQuant : public GridTest {
 protected:
  void Stress(int i, int j, double sxx, double syy, double sxy, double szz, double pp = 0) {
    const int32_t zs = GPREC(i, j);
    for (int t = 0; t < 4; ++t) {
      A()[zs + gw::TRI_SXX(t)] = Real(sxx);
      A()[zs + gw::TRI_SYY(t)] = Real(syy);
      A()[zs + gw::TRI_SXY(t)] = Real(sxy);
      A()[zs + gw::TRI_SZZ(t)] = Real(szz);
    }
    A()[zs + gw::PP] = Real(pp);
  }
  // Every grid point moves with (u, v) = f(x, y), as velocity and as displacement.
  template <class F>
  void Field(F f) {
    for (int j = 1; j <= grd.jzones + 1; ++j)
      for (int i = 1; i <= grd.izones + 1; ++i) {
        const int32_t s = GPREC(i, j);
        const double x = double(A()[s + gw::X]) + A()[s + gw::XLS];
        const double y = double(A()[s + gw::Y]) + A()[s + gw::YLS];
        auto [u, v] = f(x, y);
        A()[s + gw::XVEL] = Real(u);
        A()[s + gw::YVEL] = Real(v);
        A()[s + gw::XDISP] = Real(u);
        A()[s + gw::YDISP] = Real(v);
      }
  }
  double Strain(int i, int j, int kind) {
    const int32_t flags = IA()[GPREC(i, j) + gw::FLAGS];
    zpf.ioffab = (flags & gf::OFFAB) ? 1 : 0;
    zpf.ioffcd = (flags & gf::OFFCD) ? 1 : 0;
    return ZSTRAIN(A(), IA(), GPREC(i, j), kind);
  }
  double Ratio(int q, int i, int j) {
    zqs.icntqty = q;
    const ZoneStress s = ZSTRAVG(A(), IA(), GPREC(i, j));
    double szz = s.szz, v = 0;
    ZSRATIO(A(), IA(), GPREC(i, j), s.sxx, s.syy, s.sxy, szz, v);
    return v;
  }
  double Slot(int i, int j, int w = gw::SCRATCH) { return A()[GPREC(i, j) + w]; }
};

TEST_F(ZoneQuant, PrincipalStressesOfAKnownTensor) {
  // sxx = -10, syy = -4, sxy = 4: C = -7, R = 5; the direction of -2 is (1, 2).
  const PrincipalStress p = ZPRINC(-10, -4, 4);
  EXPECT_NEAR(p.sig1, -12.0, 1e-12);
  EXPECT_NEAR(p.sig2, -2.0, 1e-12);
  EXPECT_NEAR(p.theta, std::atan(2.0) * 180.0 / std::numbers::pi, 1e-12);
  // Equal normal stresses and no shear: the difference floor separates them by 1e-5.
  const PrincipalStress q = ZPRINC(-3, -3, 0);
  EXPECT_DOUBLE_EQ(q.sig1, -3.0 - 5e-6);
  EXPECT_DOUBLE_EQ(q.sig2, -3.0 + 5e-6);
  EXPECT_EQ(q.theta, 0.0);
  EXPECT_EQ(ZPRINC(-5, -1, 0).theta, -90.0);
  EXPECT_NEAR(ZPRINC(-1, -5, 0).theta, 0.0, 1e-12);
}

TEST_F(ZoneQuant, ContourValuesOfEveryStressMember) {
  Build(2, 1);
  Stress(1, 1, -10, -4, 4, -6, 2);
  Stress(2, 1, 0, 0, 0, 0);
  const struct {
    int q;
    double want;
  } cases[] = {
      {zqSxx, -10}, {zqSyy, -4}, {zqSxy, 4}, {zqSzz, -6}, {zqEsxx, -8}, {zqEsyy, -2},
      {zqEsxy, 4}, {zqEszz, -4}, {zqSig1, -12}, {zqSig2, -2}, {zqSdif, 10},
      {zqTheta, std::atan(2.0) * 180.0 / std::numbers::pi},
  };
  for (const auto& c : cases) {
    zqs.icntqty = c.q;
    A()[GPREC(1, 1) + gw::SCRATCH + 1] = 7;
    ZCONVAL(A(), IA());
    EXPECT_NEAR(Slot(1, 1), c.want, kTol * 100) << c.q;
    EXPECT_EQ(Slot(1, 1, gw::SCRATCH + 1), 7.0) << "word 31 stays for scalar stresses";
  }
  // A zone with both triangle pairs off averages to 0.
  IA()[GPREC(1, 1) + gw::FLAGS] |= gf::OFFAB | gf::OFFCD;
  zqs.icntqty = zqSxx;
  ZCONVAL(A(), IA());
  EXPECT_EQ(Slot(1, 1), 0.0);
}

TEST_F(ZoneQuant, StrainRatesInSimpleShear) {
  Build(2, 2);
  const double rate = 0.002;
  Field([&](double, double y) { return std::pair{rate * y, 0.0}; });
  for (int kind : {1, 2, 7, 8}) EXPECT_NEAR(Strain(1, 1, kind), rate / 2, kRel * rate) << kind;
  EXPECT_NEAR(Strain(2, 2, 3), 0.0, kRel * rate);
  EXPECT_EQ(Strain(2, 2, 5), 0.0);
  EXPECT_NEAR(zstrten[3], rate / 2, kRel * rate);
  EXPECT_NEAR(zstrten[0], 0.0, kRel * rate);
  // A distorted zone: the linear field is still reproduced exactly.
  A()[GPREC(2, 2) + gw::X] = Real(1.3);
  A()[GPREC(2, 2) + gw::Y] = Real(0.8);
  Field([&](double, double y) { return std::pair{rate * y, 0.0}; });
  EXPECT_NEAR(Strain(1, 1, 1), rate / 2, kRel * rate);
  EXPECT_NEAR(Strain(2, 1, 2), rate / 2, kRel * rate);
  EXPECT_NEAR(Strain(1, 2, 4), 0.0, kRel * rate);
}

TEST_F(ZoneQuant, UniaxialAndVolumetricStrain) {
  Build(1, 1);
  const double e = 0.01;
  Field([&](double x, double) { return std::pair{e * x, 0.0}; });
  EXPECT_NEAR(Strain(1, 1, 1), e / 2, kRel * e);            // plane: (exx - eyy) / 2
  EXPECT_NEAR(Strain(1, 1, 7), e / std::sqrt(3.0), kRel * e); // three-dimensional measure
  EXPECT_NEAR(Strain(1, 1, 3), e, kRel * e);
  Field([&](double x, double y) { return std::pair{e * x, e * y}; });
  EXPECT_NEAR(Strain(1, 1, 4), 2 * e, kRel * e);
  EXPECT_NEAR(Strain(1, 1, 2), 0.0, kRel * e);
  // Only pair C-D left: the same uniform answer.
  IA()[GPREC(1, 1) + gw::FLAGS] |= gf::OFFAB;
  EXPECT_NEAR(Strain(1, 1, 3), 2 * e, kRel * e);
  IA()[GPREC(1, 1) + gw::FLAGS] |= gf::OFFCD;
  EXPECT_EQ(Strain(1, 1, 3), 0.0);
  // A null zone has none.
  IA()[GPREC(1, 1) + gw::FLAGS] &= ~(gf::OFFAB | gf::OFFCD);
  IA()[GPREC(1, 1) + gw::MODEL] = gm::NULLMODEL;
  EXPECT_EQ(Strain(1, 1, 3), 0.0);
}

TEST_F(ZoneQuant, AxisymmetricRadialExpansion) {
  cfg.iaxsym = 1;
  Build(2, 1);
  const double e = 0.003;
  // u = e r: err = ett = e, ezz (here the y strain) = 0.
  Field([&](double x, double) { return std::pair{e * x, 0.0}; });
  EXPECT_NEAR(Strain(2, 1, 3), 2 * e, kRel * e);
  EXPECT_EQ(Strain(2, 1, 6), 0.0);
  EXPECT_NEAR(zstrten[0], e, kRel * e);
  EXPECT_NEAR(zstrten[1], 0.0, kRel * e);
  EXPECT_NEAR(zstrten[2], e, kRel * e);
  // The shear measure is the three-dimensional one even without i3dstr.
  EXPECT_NEAR(Strain(2, 1, 1), e / std::sqrt(3.0), kRel * e);
}

TEST_F(ZoneQuant, DynamicRatesUseTheDynamicStep) {
  Build(1, 1);
  Field([](double, double y) { return std::pair{0.5 * y, 0.0}; });
  cfg.idynon = 1;
  sc.dyndt = Real(0.01);
  EXPECT_NEAR(Strain(1, 1, 1), 0.25 * 0.01, 1e-9);
  EXPECT_NEAR(Strain(1, 1, 2), 0.25, 1e-9);  // increments are not scaled
}

TEST_F(ZoneQuant, MohrCoulombRatioIsOneAtFailure) {
  Build(1, 1);
  plset.pltfri = 30;
  plset.pltcoh = 10;
  plset.pltten = 100;
  // N = 3: at failure smin = N smax - 2 c sqrt(N).
  const double smax = -10, nphi = 3.0, smin = nphi * smax - 2 * 10 * std::sqrt(nphi);
  Stress(1, 1, smax, smin, 0, -20);
  EXPECT_NEAR(Ratio(zqMohr, 1, 1), 1.0, kTol * 10);
  // Half the deviator at the same smax: twice the strength.
  Stress(1, 1, smax, smax + (smin - smax) / 2, 0, -20);
  EXPECT_NEAR(Ratio(zqMohr, 1, 1), 2.0, kTol * 10);
  // The same failure state rotated by 45 degrees in the plane.
  const double c = 0.5 * (smax + smin), r = 0.5 * (smax - smin);
  Stress(1, 1, c, c, r, -20);
  EXPECT_NEAR(Ratio(zqMohr, 1, 1), 1.0, kTol * 10);
  // Pore pressure enters as effective stress: the effective state is the failure state.
  Stress(1, 1, smax - 5, smin - 5, 0, -25, 5);
  EXPECT_NEAR(Ratio(zqMohr, 1, 1), 1.0, kTol * 10);
  // Beyond the tension cut-off c / tan(phi) = 17.32: 0; no shear below it: 10.
  Stress(1, 1, 20, 20, 0, 20);
  EXPECT_EQ(Ratio(zqMohr, 1, 1), 0.0);
  EXPECT_EQ(Ratio(zqSandia, 1, 1), 0.0);
  Stress(1, 1, -5, -5, 0, -5);
  EXPECT_EQ(Ratio(zqMohr, 1, 1), 10.0);
  EXPECT_EQ(Ratio(zqSandia, 1, 1), 10.0);
  // tcont: the largest principal stress, szz included.
  Stress(1, 1, -5, -8, 0, -1);
  EXPECT_NEAR(Ratio(zqTcont, 1, 1), -1.0, kTol);
  // Ratios are limited to 10.
  Stress(1, 1, -10, -10.5, 0, -10);
  EXPECT_EQ(Ratio(zqMohr, 1, 1), 10.0);
}

TEST_F(ZoneQuant, HoekBrownRatioIsOneAtFailure) {
  Build(1, 1);
  plset.ucs = 50;
  plset.hbm = 10;
  plset.hbs = 1;
  plset.pltten = 100;
  // Compression positive: s1 = s3 + sqrt(m ucs s3 + s ucs^2).
  const double s3 = 5, s1 = s3 + std::sqrt(10 * 50 * s3 + 50.0 * 50.0);
  Stress(1, 1, -s3, -s1, 0, -s3);
  EXPECT_NEAR(Ratio(zqHoek, 1, 1), 1.0, kTol * 10);
  // Tension beyond ucs (sqrt(m^2 + 4s) - m) / 2 = 4.90: 0.
  Stress(1, 1, 5, -1, 0, 0);
  EXPECT_EQ(Ratio(zqHoek, 1, 1), 0.0);
}

TEST_F(ZoneQuant, HeadWithDatumBoxes) {
  Build(2, 1);
  s.Run("set gravity 10");  // gravy = -10
  mset.rhow = 1000;
  A()[GPREC(1, 1) + gw::PP] = 1e4;  // 1 m of water
  A()[GPREC(2, 1) + gw::PP] = 1e4;
  EXPECT_NEAR(ZHEAD(A(), IA(), GPREC(1, 1)), 0.5 + 1.0, 1e-9);  // no box: datum 0
  // The newest box holding the zone centre gives the datum.
  s.Run("set datum 9 xrange 0 2 yrange 0 1");
  s.Run("set datum 0.25 xrange 1 2");
  EXPECT_NEAR(ZHEAD(A(), IA(), GPREC(2, 1)), 0.5 - 0.25 + 1.0, 1e-9);
  EXPECT_NEAR(ZHEAD(A(), IA(), GPREC(1, 1)), 0.5 - 9 + 1.0, 1e-9);
  s.Run("set gravity 0");
  EXPECT_EQ(ZHEAD(A(), IA(), GPREC(1, 1)), 0.0);
}

TEST_F(ZoneQuant, HeadValidityMarks) {
  Build(2, 1);
  zqs.icntqty = zqHead;
  ZCONVAL(A(), IA());
  EXPECT_EQ(zqs.ivalchk, 1);
  EXPECT_EQ(Slot(1, 1, gw::SCRATCH + 1), -1.0);  // no groundwater flow: no zone has a head
  EXPECT_EQ(Slot(2, 1, gw::SCRATCH + 1), -1.0);
}

TEST_F(ZoneQuant, PermeabilityIsTheMeanOfK11AndK22) {
  s.Run(std::vector<std::string>{"config gwflow", "grid 2 1", "model elastic",
                                 "prop k11 2e-10 k22 4e-10 i=1"});
  A()[GPREC(2, 1) + gw::SCRATCH + 1] = 5;
  zqs.icntqty = zqPermeability;
  ZCONVAL(A(), IA());
  EXPECT_EQ(zqs.ivalchk, 1);
  EXPECT_NEAR(Slot(1, 1), 3e-10, 1e-16);
  EXPECT_EQ(Slot(1, 1, gw::SCRATCH + 1), 0.0);
  EXPECT_EQ(Slot(2, 1), 0.0);
  EXPECT_EQ(Slot(2, 1, gw::SCRATCH + 1), 0.0);
}

TEST_F(ZoneQuant, NoPermeabilityWithoutFlow) {
  s.Run(std::vector<std::string>{"grid 1 1", "model elastic"});
  zqs.icntqty = zqPermeability;
  ZCONVAL(A(), IA());
  EXPECT_EQ(Slot(1, 1, gw::SCRATCH + 1), -1.0);
}

TEST_F(ZoneQuant, GridPointMembersAndScratchCopy) {
  Build(1, 1);
  A()[GPREC(2, 2) + gw::RMASS] = 0.25;
  A()[GPREC(1, 2) + gw::FRATIO] = 3e-4;
  zqs.icntqty = zqMass;
  ZCONVAL(A(), IA());
  EXPECT_EQ(Slot(2, 2), 4.0);
  EXPECT_EQ(Slot(1, 1), 0.0);
  zqs.icntqty = zqSratio;
  ZCONVAL(A(), IA());
  EXPECT_NEAR(Slot(1, 2), 3e-4, 1e-10);
  A()[GPREC(2, 1) + gw::XUNBAL] = 5;
  A()[GPREC(2, 1) + gw::YUNBAL] = -6;
  GPSLOTCP(A(), IA());
  EXPECT_EQ(Slot(2, 1), 5.0);
  EXPECT_EQ(Slot(2, 1, gw::SCRATCH + 1), -6.0);
  // ssr in 3-D form for the item ssr3d: ZCONVAL clears the flag at its end.
  zqs.icntqty = zqSsr;
  zqs.i3dstr = 1;
  ZCONVAL(A(), IA());
  EXPECT_EQ(zqs.i3dstr, 0);
}

}  // namespace
