// The strain-softening model: strengths from tables at initialise, softening by the zone
// mean of the plastic strain increments, the sub-zone bookkeeping and the plane-stress
// returns.
#include <algorithm>

#include "grid/table.h"
#include "models/blockwords.h"
#include "modeltest.h"

namespace {

namespace w = mw::ss;
using modeltest::NFac;

constexpr double kTol = kDoubleBuild ? 1e-10 : 2e-6;
void Near(double got, double want, const char* what = "") {
  EXPECT_NEAR(got, want, kTol * std::max(1.0, std::fabs(want))) << what;
}

class Soft : public modeltest::Harness {
 protected:
  void SetUp() override { Use(CMSS, w::SIZE); }
  void Table(int n, std::initializer_list<std::pair<double, double>> pts) {
    for (const auto& [x, y] : pts) TABADDPT(s.A(), s.IA(), n, x, y, 0);
  }
  // G = 1, K = 2 (a1 = 10/3, a2 = 4/3).
  void Mat(double c, double phi, double psi, double ten) {
    Props({{w::SHEAR_MOD, 1}, {w::BULK_MOD, 2}, {w::COHESION, c}, {w::FRICTION, phi},
           {w::DILATION, psi}, {w::TENSION, ten}});
  }
};

// Strengths from the tables at zero strain (the tables are sorted first), whatever the
// properties say; not once the zone has softened. A missing table is error 25.
TEST_F(Soft, TablesAtInitialise) {
  Table(1, {{0.01, 0}, {0, 1e5}});
  Table(2, {{0, 35}, {1, 25}});
  Mat(7, 30, 0, 1e9);
  b[w::CTABLE] = 1;
  b[w::FTABLE] = 2;
  ASSERT_EQ(Init(), 0);
  EXPECT_EQ(b[w::COHESION], static_cast<Real>(1e5));
  EXPECT_EQ(b[w::FRICTION], static_cast<Real>(35));
  Near(b[w::NPHI], NFac(35));
  Near(b[w::TENSION], 1e5 / std::tan(modeltest::Rad(35)));
  Mat(7, 30, 0, 1e9);
  b[w::CTABLE] = 1;
  b[w::E_PLASTIC] = 0.005;
  ASSERT_EQ(Init(), 0);
  EXPECT_EQ(b[w::COHESION], 7);
  Mat(7, 30, 0, 1e9);
  b[w::TTABLE] = 9;
  EXPECT_EQ(Init(), 25);
  Mat(7, 30, 0, -1);
  EXPECT_EQ(Init(), 126);
}

// Softening in a whole-zone call: with no dilation the shear measure grows by |lambda|,
// lambda = fs / e of the return, and the cohesion follows its table at the new measure
// (the tension cut-off follows c / tan(phi)).
TEST_F(Soft, CohesionSoftensWithTheShearMeasure) {
  Table(1, {{0, 1}, {10, 0}});
  Mat(1, 30, 0, 1e9);
  b[w::CTABLE] = 1;
  ASSERT_EQ(Init(), 0);
  const double sig[4] = {-10, -10, -10, 0}, de[4] = {0, 0, 0, 4};
  // Trial principal stresses -18, -10, -2; fs = -18 - 3 (-2) + 2 sqrt 3.
  const double fs = -18 + 6 + 2 * std::sqrt(3.0);
  const double a1 = 10.0 / 3, a2 = 4.0 / 3, e = a1 - a2 - 3 * (a2 - a1);
  const double kappa = std::fabs(fs / e);
  ASSERT_EQ(Update(sig, de), 0);
  EXPECT_EQ(b[w::STATE], 1);
  Near(b[w::E_PLASTIC], kappa);
  Near(b[w::COHESION], 1 - kappa / 10);
  Near(b[w::CSQNPHI], 2 * (1 - kappa / 10) * std::sqrt(3.0));
  Near(b[w::TENSION], (1 - kappa / 10) / std::tan(modeltest::Rad(30)));
  // A friction table that gives 90 stops the step with 126 and keeps the measure.
  Table(2, {{0, 30}, {100, 90}});
  b[w::FTABLE] = 2;
  b[w::E_PLASTIC] = 99.5;
  EXPECT_EQ(Update(sig, de), 126);
  EXPECT_EQ(b[w::E_PLASTIC], static_cast<Real>(99.5));
}

// The tensile measure grows by -lambda_t = (sig3 - sigt) / a1 and the tension table sets
// the tensile strength; the tensile failure itself does not change it.
TEST_F(Soft, TensionSoftens) {
  Table(3, {{0, 0.5}, {1, 0.1}});
  Mat(1, 30, 0, 9);
  b[w::TTABLE] = 3;
  ASSERT_EQ(Init(), 0);
  Near(b[w::TENSION], 0.5);
  const double zero[4] = {0, 0, 0, 0}, stretch[4] = {1, 0, 0, 0};
  ASSERT_EQ(Update(zero, stretch), 0);
  EXPECT_EQ(b[w::STATE], 3);
  Near(st.zs11, 0.5);
  const double dk = (10.0 / 3 - 0.5) / (10.0 / 3);
  Near(b[w::ET_PLASTIC], dk);
  Near(b[w::TENSION], 0.5 - 0.4 * dk);
}

// The zone measure is combined at the last active call only: at sub-zone 4 the mean of
// slots 1 to 4 (3 and 4 with the pair A-B off); at sub-zone 2 the mean of slots 1 and 2
// when the pair C-D is off.
TEST_F(Soft, SubZoneBookkeeping) {
  Mat(1, 30, 0, 1e9);
  ASSERT_EQ(Init(), 0);
  const double sig[4] = {-10, -10, -10, 0}, yieldDe[4] = {0, 0, 0, 4}, none[4] = {0, 0, 0, 0};
  const double kappa = std::fabs((-12 + 2 * std::sqrt(3.0)) / (10.0 / 3 - 4.0 / 3 + 6));
  struct Case {
    int offab, offcd;
    bool plastic[4];  // which triangles yield (the others stay elastic)
    double want;      // measure after the zone, in units of kappa
  };
  const Case cases[] = {{0, 0, {true, false, true, true}, 0.75},
                        {1, 0, {true, true, false, true}, 0.5},
                        {0, 1, {true, false, false, false}, 0.5}};
  for (const Case& c : cases) {
    b[w::E_PLASTIC] = 0;
    zpf.ioffab = c.offab;
    zpf.ioffcd = c.offcd;
    for (int t = 1; t <= 4; ++t) {
      if ((c.offab && t <= 2) || (c.offcd && t >= 3)) continue;
      ASSERT_EQ(Update(sig, c.plastic[t - 1] ? yieldDe : none, t), 0);
      if (t == 1) {
        EXPECT_EQ(b[w::E_PLASTIC], 0);  // nothing before the last call
      }
    }
    Near(b[w::E_PLASTIC], c.want * kappa);
  }
}

// Plane stress, out-of-plane stress 0 as the largest principal stress (case 3): the
// return moves sig1 by -fs and sig2 by -fs a2/a1, so sig1 = -2c sqrt(Nphi). A tensile
// failure with the out-of-plane stress largest is error 165.
TEST_F(Soft, PlaneStress) {
  cfg.ipstrs = 1;
  Mat(1, 30, 0, 1e9);
  ASSERT_EQ(Init(), 0);
  const double k = 2, g = 1, c1 = k + 4 * g / 3.0, c2 = k - 2 * g / 3.0;
  const double a1 = c1 - c2 * c2 / c1, a2 = c2 - c2 * c2 / c1;
  const double sig[4] = {-10, -3, 0, 0}, none[4] = {0, 0, 0, 0};
  ASSERT_EQ(Update(sig, none), 0);
  const double fs = -10 + 2 * std::sqrt(3.0);
  Near(st.zs11, -2 * std::sqrt(3.0));
  Near(st.zs22, -3 - fs * a2 / a1);
  EXPECT_EQ(st.zs33, 0);
  EXPECT_EQ(b[w::STATE], 1);
  // The plane-stress moduli of the elastic trial.
  const double de[4] = {1e-3, -2e-3, 0, 1e-3}, small[4] = {-1, -1, 0, 0};
  ASSERT_EQ(Update(small, de), 0);
  Near(st.zs11, -1 + a1 * 1e-3 - a2 * 2e-3);
  Near(st.zs12, 2e-3);
  EXPECT_EQ(st.zs33, 0);

  Mat(1, 0, 0, 0.5);
  ASSERT_EQ(Init(), 0);
  const double biax[4] = {0.8, 0.9, 1, 0};
  EXPECT_EQ(Update(biax, none), 165);
}

}  // namespace
