// The double-yield model: the returns to the shear, tension and cap surfaces and their
// corners, the moduli from the cap table, cap hardening along its table in hydrostatic
// compression, the sub-zone bookkeeping, and a zero shear modulus.
#include <array>

#include "grid/table.h"
#include "models/blockwords.h"
#include "modeltest.h"

namespace {

namespace w = mw::dy;
using modeltest::NFac;

constexpr double kTol = kDoubleBuild ? 1e-9 : 3e-6;

class DoubleYield : public modeltest::Harness {
 protected:
  void SetUp() override { Use(CMDY, w::SIZE); }
  void Table(int n, std::initializer_list<std::pair<double, double>> pts) {
    for (const auto& [x, y] : pts) TABADDPT(s.A(), s.IA(), n, x, y, 0);
  }
  void Mat(double g, double k, double c, double phi, double psi, double ten, double pc) {
    Props({{w::SHEAR_MOD, g}, {w::BULK_MOD, k}, {w::COHESION, c}, {w::FRICTION, phi},
           {w::DILATION, psi}, {w::TENSION, ten}, {w::CAP_PRESSURE, pc}});
  }
  // The principal stresses of the call state in the places the trial sig gave them:
  // sig1 <= sig2 <= sig3 of the trial, the in-plane pair kept in the trial's directions
  // (the surfaces are judged in these places, as the returns work in them).
  std::array<double, 3> Places(const double (&sig)[4]) const {
    const double m = 0.5 * (sig[0] + sig[1]);
    const double r = 0.5 * std::hypot(sig[0] - sig[1], 2 * sig[3]);
    const double cs = r > 0 ? (sig[0] - sig[1]) / (-2 * r) : 1.0;
    const double sn = r > 0 ? 2 * sig[3] / (-2 * r) : 0.0;
    const double sum = st.zs11 + st.zs22;
    const double dif = cs * (st.zs11 - st.zs22) + 2 * sn * st.zs12;  // lo - hi
    const double lo = 0.5 * (sum + dif), hi = 0.5 * (sum - dif);
    if (sig[2] < m - r) return {st.zs33, lo, hi};
    if (sig[2] > m + r) return {lo, hi, st.zs33};
    return {lo, st.zs33, hi};
  }
};

// Each mechanism and corner from a trial state (no strain increment): the mechanisms
// added to dy_state, the state, and the surfaces the stresses end on.
TEST_F(DoubleYield, Returns) {
  struct Case {
    const char* what;
    double phi;
    double c;
    double sig[4];
    int dyState;
    int state;
    bool onS, onV, onT;  // on the shear surface, the cap, the tension cut-off after
  };
  const double T = 1e5, pc = 1e6;
  const Case cases[] = {
      {"elastic", 30, 1e5, {-2e5, -1e5, -1.5e5, 0}, 0, 0, false, false, false},
      {"elastic, szz least compressive", 30, 1e5, {-1e5, -1e5, 0, 0}, 4, 0, false, false, false},
      {"shear", 30, 1e5, {-2e6, -2e5, -5e5, 0}, 1, 1, true, false, false},
      {"shear, szz most compressive", 30, 1e5, {-2e5, -1e5, -2e6, 1e5}, 5, 1, true, false, false},
      {"cap", 30, 1e5, {-2e6, -2e6, -2e6, 0}, 2, 1, false, true, false},
      {"shear and cap", 30, 1e5, {-3e6, -5e5, -8e5, 0}, 3, 1, true, true, false},
      {"tension", 30, 1e5, {2e5, 0, 0, 0}, 8, 3, false, false, true},
      {"tension, szz least compressive", 30, 1e5, {0, 0, 2e5, 0}, 12, 3, false, false, true},
      {"tension and cap", 0, 1e7, {-4e6, 2e5, -4e6, 0}, 10, 3, false, true, true},
      {"corner", 30, 1e5, {-5e6, 2e5, -5e6, 0}, 11, 3, false, true, true},
  };
  const double zero[4] = {0, 0, 0, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Mat(1e8, 2e8, c.c, c.phi, 10, T, pc);
    ASSERT_EQ(Init(), 0);
    ASSERT_EQ(Update(c.sig, zero), 0);
    EXPECT_EQ(b[w::DY_STATE], c.dyState);
    EXPECT_EQ(b[w::STATE], c.state);
    EXPECT_EQ(st.zvisc, c.state == 0 ? 1.0 : 0.0);
    const auto p = Places(c.sig);
    const double nphi = NFac(c.phi), csn = 2 * c.c * std::sqrt(nphi);
    const double fs = p[0] - nphi * p[2] + csn, fv = (p[0] + p[1] + p[2]) / 3 + pc;
    const double ft = T - p[2];
    const double scale = kTol * 1e7;
    if (c.dyState == 11) {  // the corner sets the three principal stresses
      const double s1 = nphi * T - csn;
      EXPECT_NEAR(p[0], s1, scale);
      EXPECT_NEAR(p[1], -3 * pc - s1 - T, scale);
    } else if (c.onS) {
      EXPECT_NEAR(fs, 0, scale);
    } else {
      EXPECT_GT(fs, -scale);
    }
    if (c.onV) {
      EXPECT_NEAR(fv, 0, scale);
    }
    if (c.onT) {
      EXPECT_NEAR(ft, 0, scale);
    } else {
      EXPECT_GT(ft, -scale);
    }
  }
}

// The moduli with a cap table: the multiplier (0 acts as 5) times the slope of the segment
// holding ev_plastic, at most K, and G scaled with it; below the first point K and G.
TEST_F(DoubleYield, ModuliFromTheCapTable) {
  Table(1, {{0.01, 0}, {0.02, 1}, {0.03, 1}});  // slope 100, then flat
  struct Case {
    double k, mult, evp, kc;
  };
  const Case cases[] = {{1000, 5, 0.015, 500}, {1000, 0, 0.015, 500}, {300, 5, 0.015, 300},
                        {1000, 2, 0.015, 200}, {1000, 5, 0.005, 1000}, {1000, 5, 0.025, 1000}};
  const double g = 600, zero[4] = {0, 0, 0, 0}, de[4] = {1e-6, -2e-6, 0, 1e-6};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.evp);
    Mat(g, c.k, 1e9, 0, 0, 1e9, 1e9);
    b[w::CPTABLE] = 1;
    b[w::MULTIPLIER] = static_cast<Real>(c.mult);
    b[w::EV_PLASTIC] = static_cast<Real>(c.evp);
    ASSERT_EQ(Init(), 0);
    EXPECT_EQ(b[w::CAP_PRESSURE], static_cast<Real>(1e9));  // kept: a plastic strain is set
    ASSERT_EQ(Update(zero, de), 0);
    const double gc = g * c.kc / c.k, a1 = c.kc + 4 * gc / 3, a2 = c.kc - 2 * gc / 3;
    EXPECT_NEAR(st.zs11, a1 * 1e-6 - a2 * 2e-6, kTol * 1e-3);
    EXPECT_NEAR(st.zs33, -a2 * 1e-6, kTol * 1e-3);
    EXPECT_NEAR(st.zs12, 2 * gc * 1e-6, kTol * 1e-3);
  }
}

// Hydrostatic compression along the cap table pc = 1e5 + s ev_p (slope s): unloading and
// loading stiffness K_c = R s, so once on the cap the plastic part of each volume
// increment is R / (R + 1) of it, ev_p = (ev - pc0 / (R s)) R / (R + 1); the cap pressure
// is the table's value at ev_p and the mean stress follows it.
TEST_F(DoubleYield, CapHardensAlongItsTable) {
  const double s = 9.9e6, pc0 = 1e5, r = 5;
  Table(3, {{1, pc0 + s}, {0, pc0}});  // sorted at initialise
  Mat(5e7, 1e8, 1e9, 30, 0, 0, 0);
  b[w::CPTABLE] = 3;
  ASSERT_EQ(Init(), 0);
  EXPECT_EQ(b[w::CAP_PRESSURE], static_cast<Real>(pc0));
  double sig[4] = {0, 0, 0, 0};
  const double d = -1e-5, de[4] = {d, d, d, 0};
  const int n = 1000;
  for (int i = 0; i < n; ++i) {
    ASSERT_EQ(Update(sig, de), 0) << i;
    sig[0] = st.zs11, sig[1] = st.zs22, sig[2] = st.zs33, sig[3] = st.zs12;
  }
  const double ev = -3 * d * n;
  const double evp = (ev - pc0 / (r * s)) * r / (r + 1);
  EXPECT_NEAR(b[w::EV_PLASTIC], evp, -3 * d);
  EXPECT_NEAR(b[w::CAP_PRESSURE], pc0 + s * b[w::EV_PLASTIC], kTol * 1e6);
  EXPECT_NEAR(-sig[0], b[w::CAP_PRESSURE], 2 * s * -3 * d);
  EXPECT_EQ(sig[0], sig[1]);
  EXPECT_EQ(sig[1], sig[2]);
  EXPECT_EQ(b[w::STATE], 1);
  EXPECT_EQ(b[w::DY_STATE], 2);
  EXPECT_EQ(b[w::E_PLASTIC], 0);
}

// Hardening runs once per zone from the means of the triangles' increments: one triangle
// of four yields on the cap, so ev_plastic grows by a quarter of its |lambda_v|; the last
// triangle stays elastic, so the zone shows state 2 and dy_state 0.
TEST_F(DoubleYield, HardeningFromTheZoneMean) {
  Mat(1e8, 2e8, 1e9, 30, 0, 0, 1e6);
  ASSERT_EQ(Init(), 0);
  const double beyond[4] = {-2e6, -2e6, -2e6, 0}, inside[4] = {-5e5, -5e5, -5e5, 0};
  const double zero[4] = {0, 0, 0, 0};
  for (int t = 1; t <= 4; ++t) {
    ASSERT_EQ(Update(t == 1 ? beyond : inside, zero, t), 0);
    if (t < 4) {
      EXPECT_EQ(b[w::EV_PLASTIC], 0);
    }
  }
  EXPECT_NEAR(b[w::EV_PLASTIC], 1e6 / 2e8 / 4, kTol * 1e-2);
  EXPECT_EQ(b[w::STATE], 2);
  EXPECT_EQ(b[w::DY_STATE], 0);
  EXPECT_EQ(b[w::CAP_PRESSURE], static_cast<Real>(1e6));  // no cap table: pc stays
}

// Shear softening: the cohesion follows its table at the shear measure, here |lambda_s| =
// |fs / e| without dilation; with friction the tension stays below c / tan(phi).
TEST_F(DoubleYield, CohesionFollowsItsTable) {
  Table(2, {{0, 1e5}, {1, 0}});
  Mat(1e8, 2e8, 7, 30, 0, 1e9, 1e9);
  b[w::CTABLE] = 2;
  ASSERT_EQ(Init(), 0);
  EXPECT_EQ(b[w::COHESION], static_cast<Real>(1e5));
  EXPECT_NEAR(b[w::TENSION], 1e5 / std::tan(modeltest::Rad(30)), kTol * 2e5);
  const double sig[4] = {-2e6, -2e5, -5e5, 0}, zero[4] = {0, 0, 0, 0};
  const double k = 2e8, g = 1e8, a1 = k + 4 * g / 3, a2 = k - 2 * g / 3;
  const double e = a1 - a2 - 3 * (a2 - a1);
  const double fs = -2e6 - 3 * -2e5 + 2e5 * std::sqrt(3.0);
  ASSERT_EQ(Update(sig, zero), 0);
  const double ep = std::fabs(fs / e);
  EXPECT_NEAR(b[w::E_PLASTIC], ep, kTol * ep);
  EXPECT_NEAR(b[w::COHESION], 1e5 * (1 - ep), kTol * 1e5);
  EXPECT_NEAR(b[w::TENSION], 1e5 * (1 - ep) / std::tan(modeltest::Rad(30)), kTol * 2e5);
}

// Initialise: the tabled properties at zero plastic strain; a missing table is error 25;
// bad angles, cohesion or tension are error 126; with phi 0 the tension is not limited.
TEST_F(DoubleYield, Initialise) {
  Mat(1e8, 2e8, 1e5, 0, 0, 5e9, 1e6);
  ASSERT_EQ(Init(), 0);
  EXPECT_EQ(b[w::TENSION], static_cast<Real>(5e9));
  struct Case {
    int word;
    double value;
    int code;
  };
  const Case cases[] = {{w::FRICTION, 89.5, 126}, {w::FRICTION, -1, 126}, {w::DILATION, -90, 126},
                        {w::COHESION, -1, 126},   {w::TENSION, -1, 126},  {w::CPTABLE, 4, 25}};
  for (const Case& c : cases) {
    Mat(1e8, 2e8, 1e5, 30, 0, 1e5, 1e6);
    b[c.word] = static_cast<Real>(c.value);
    EXPECT_EQ(Init(), c.code) << c.word;
  }
}

// A zero shear modulus: the returns that divide by 2G (the corner of the three surfaces,
// tension with the cap) stop with error 126 and leave no non-finite number behind; the cap
// return alone, which needs only K, still works.
TEST_F(DoubleYield, ZeroShearModulus) {
  const double zero[4] = {0, 0, 0, 0};
  struct Case {
    double phi, c;
    double sig[4];
    int code;
  };
  const Case cases[] = {{30, 1e5, {-5e6, 2e5, -5e6, 0}, 126},
                        {0, 1e7, {-4e6, 2e5, -4e6, 0}, 126},
                        {30, 1e5, {-2e6, -2e6, -2e6, 0}, 0}};
  for (const Case& c : cases) {
    Mat(0, 2e8, c.c, c.phi, 10, 1e5, 1e6);
    ASSERT_EQ(Init(), 0);
    EXPECT_EQ(Update(c.sig, zero), c.code);
    for (double v : {st.zs11, st.zs22, st.zs33, st.zs12}) EXPECT_TRUE(std::isfinite(v));
    for (int i = 0; i < w::SIZE; ++i) EXPECT_TRUE(std::isfinite(b[i])) << i;
  }
  EXPECT_NEAR(st.zs11, -1e6, kTol * 1e6);
  EXPECT_EQ(b[w::DY_STATE], 2);
}

// The services: moduli K + 4G/3 and G; K times the volumetric strains; hysteresis accepted.
TEST_F(DoubleYield, Services) {
  Mat(3, 5, 0, 0, 0, 0, 0);
  Call(ModelService::kModuli);
  EXPECT_NEAR(mmod.cmod, 9, kTol * 9);
  EXPECT_EQ(mmod.gmod, 3);
  st.ztea = 2;
  st.ztec = -1;
  Call(ModelService::kIsotropicStress);
  EXPECT_EQ(st.ztsa, 10);
  EXPECT_EQ(st.ztsc, -5);
  mmod.ihysok = 0;
  Call(ModelService::kHysteresis);
  EXPECT_EQ(mmod.ihysok, 1);
}

}  // namespace
