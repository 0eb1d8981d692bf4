// The bilinear strain-softening ubiquitous-joint model: the choice of segment of the
// matrix and joint envelopes, the returns to them, and softening of matrix and joints.
#include <algorithm>

#include "grid/table.h"
#include "models/blockwords.h"
#include "modeltest.h"

namespace {

namespace w = mw::subiq;
using modeltest::NFac;
using modeltest::Rad;

constexpr double kTol = kDoubleBuild ? 1e-10 : 2e-6;
void Near(double got, double want, const char* what = "") {
  EXPECT_NEAR(got, want, kTol * std::max(1.0, std::fabs(want))) << what;
}

class Subiq : public modeltest::Harness {
 protected:
  void SetUp() override { Use(CMSUBIQ, w::SIZE); }
  // G = 1, K = 2; matrix segments (c, phi) and (c2, phi2), no dilation; strong joints
  // along x unless changed.
  void Mat(double c, double phi, double c2, double phi2, double ten = 1e6) {
    Props({{w::SHEAR_MOD, 1}, {w::BULK_MOD, 2}, {w::COHESION, c}, {w::FRICTION, phi},
           {w::TENSION, ten}, {w::CO2, c2}, {w::FR2, phi2}, {w::BIMATRIX, 1},
           {w::JCOHESION, 1e6}, {w::JFRICTION, 10}, {w::JTENSION, 1e6}});
  }
  void Table(int n, std::initializer_list<std::pair<double, double>> pts) {
    for (const auto& [x, y] : pts) TABADDPT(s.A(), s.IA(), n, x, y, 0);
  }
  // Principal stresses sig1 (xx) <= sig2 (zz) <= sig3 (yy), no increment.
  int Principal(double s1, double s2, double s3) {
    const double sig[4] = {s1, s3, s2, 0}, none[4] = {0, 0, 0, 0};
    return Update(sig, none);
  }
};

// Without dilation a shear return keeps sig1 + sig3 and sig2 and ends on the line
// sig1 = Nphi sig3 - 2c sqrt(Nphi) of the segment used.
void ExpectOnSegment(const ZoneModelState& st, double s1, double s2, double s3, double c,
                     double phi) {
  const double n = NFac(phi), csn = 2 * c * std::sqrt(n);
  const double t3 = (s1 + s3 + csn) / (1 + n);
  Near(st.zs22, t3, "sig3");
  Near(st.zs11, s1 + s3 - t3, "sig1");
  Near(st.zs33, s2, "sig2");
}

// Segment 1 (c 3, phi 20) below the intersection at sig3* = -1.67, segment 2 (c 1, phi
// 40) beyond it: each region uses its own segment, and a point beyond the intersection
// that violates segment 1 but not segment 2 is elastic.
TEST_F(Subiq, BilinearMatrixRegions) {
  Mat(3, 20, 1, 40);
  ASSERT_EQ(Init(), 0);
  ASSERT_EQ(Principal(-20, -10, -5), 0);
  EXPECT_EQ(st.zvisc, 1.0);
  EXPECT_EQ(st.zs11, -20);
  EXPECT_EQ(b[w::STATE], 0);
  ASSERT_EQ(Principal(-30, -10, -5), 0);
  ExpectOnSegment(st, -30, -10, -5, 1, 40);
  EXPECT_EQ(b[w::STATE], 1);
  EXPECT_EQ(st.zvisc, 0.0);
  ASSERT_EQ(Principal(-10, -5, 0), 0);
  ExpectOnSegment(st, -10, -5, 0, 3, 20);
}

// The second segment is ignored when its friction equals the first one's, when both
// cohesions are zero, and when the segments meet at or above the tensile strength: the
// point that was elastic above then yields on segment 1.
TEST_F(Subiq, SingleSegmentCases) {
  struct Case {
    double c, phi, c2, phi2, ten;
  };
  const Case cases[] = {{3, 20, 1, 20, 1e6}, {0, 20, 0, 40, 1e6}, {1, 20, 2, 40, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.c2);
    Mat(c.c, c.phi, c.c2, c.phi2, c.ten);
    ASSERT_EQ(Init(), 0);
    ASSERT_EQ(Principal(-20, -10, -5), 0);
    ExpectOnSegment(st, -20, -10, -5, c.c, c.phi);
  }
}

// Joints along x (normal stress syy, shear sxy) with segment 1 (cj 0, phij 40) below the
// intersection at sn* = -4.21 and segment 2 (cj2 2, phij2 20) beyond: the joint shear
// falls to the strength of the segment of its region; the normal stress stays.
TEST_F(Subiq, BilinearJointRegions) {
  struct Case {
    double sn, tau, strength;
  };
  const Case cases[] = {{-10, 6, 2 + 10 * std::tan(Rad(20))},
                        {-10, -6, -(2 + 10 * std::tan(Rad(20)))},
                        {-2, 2, 2 * std::tan(Rad(40))}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sn);
    Mat(1e6, 30, 0, 0);
    b[w::BIMATRIX] = 0;
    b[w::JCOHESION] = 0;
    b[w::JFRICTION] = 40;
    b[w::JC2] = 2;
    b[w::JF2] = 20;
    b[w::BIJOINT] = 1;
    ASSERT_EQ(Init(), 0);
    const double sig[4] = {c.sn, c.sn, c.sn, c.tau}, none[4] = {0, 0, 0, 0};
    ASSERT_EQ(Update(sig, none), 0);
    Near(st.zs12, c.strength);
    Near(st.zs22, c.sn);
    EXPECT_EQ(b[w::STATE], 6);
  }
}

// Matrix softening from the first softening step (the properties are the starting
// values): without dilation the shear measure grows by |fs / e|. A tensile failure keeps
// the tension property. A missing table is error 25 at the step that needs it.
TEST_F(Subiq, MatrixSoftening) {
  Table(1, {{0, 5}, {10, 0}});
  Mat(1, 30, 0, 0);
  b[w::BIMATRIX] = 0;
  b[w::CTABLE] = 1;
  ASSERT_EQ(Init(), 0);
  EXPECT_EQ(b[w::COHESION], 1);
  const double sig[4] = {-10, -10, -10, 0}, de[4] = {0, 0, 0, 4};
  const double kappa = std::fabs((-12 + 2 * std::sqrt(3.0)) / 8);
  ASSERT_EQ(Update(sig, de), 0);
  EXPECT_EQ(b[w::STATE], 1);
  Near(b[w::E_PLASTIC], kappa);
  Near(b[w::COHESION], 5 - kappa / 2);
  Near(b[w::TENSION], 1 / std::tan(Rad(30)));  // c / tan(phi) only ever lowers it

  Mat(1, 30, 0, 0);
  b[w::BIMATRIX] = 0;
  b[w::TENSION] = 0.5;
  ASSERT_EQ(Init(), 0);
  const double zero[4] = {0, 0, 0, 0}, stretch[4] = {1, 0, 0, 0};
  ASSERT_EQ(Update(zero, stretch), 0);
  EXPECT_EQ(b[w::STATE], 3);
  Near(st.zs11, 0.5);
  Near(b[w::ET_PLASTIC], (10.0 / 3 - 0.5) / (10.0 / 3));
  EXPECT_EQ(b[w::TENSION], static_cast<Real>(0.5));
  b[w::TTABLE] = 2;
  Table(2, {{0, 0.3}, {10, 0.3}});
  ASSERT_EQ(Update(zero, stretch), 0);
  EXPECT_EQ(b[w::TENSION], static_cast<Real>(0.3));
  b[w::TTABLE] = 7;
  EXPECT_EQ(Update(zero, stretch), 25);
}

// Joint softening: the joint shear measure grows by |dl| with dl = (|tau| - f) / 2G for a
// joint without dilation, and the joint cohesion follows its table.
TEST_F(Subiq, JointSoftening) {
  Table(4, {{0, 1}, {100, 0}});
  Mat(1e6, 30, 0, 0);
  b[w::BIMATRIX] = 0;
  b[w::JCOHESION] = 1;
  b[w::CJTABLE] = 4;
  ASSERT_EQ(Init(), 0);
  const double sig[4] = {-10, -10, -10, 0}, de[4] = {0, 0, 0, 6};
  const double dl = (12 - (1 + 10 * std::tan(Rad(10)))) / 2;
  ASSERT_EQ(Update(sig, de), 0);
  EXPECT_EQ(b[w::STATE], 6);
  Near(b[w::EJ_PLASTIC], dl);
  Near(b[w::JCOHESION], 1 - dl / 100);
  Near(b[w::JTENSION], (1 - dl / 100) / std::tan(Rad(10)));
}

TEST_F(Subiq, InitialiseChecks) {
  const std::pair<double, int> cases[] = {{88.9, 0}, {89, 126}, {-1, 126}};
  for (const auto& [phij, code] : cases) {
    Mat(1, 30, 0, 0);
    b[w::JFRICTION] = static_cast<Real>(phij);
    EXPECT_EQ(Init(), code) << phij;
  }
  Mat(1, 30, 0, 0);
  b[w::JCOHESION] = 0;
  b[w::JFRICTION] = 30;
  ASSERT_EQ(Init(), 0);
  EXPECT_EQ(b[w::JTENSION], 0);
}

}  // namespace
