// The anisotropic elastic model (model 4): a transversely isotropic linear elastic
// material whose material axes x', y' are turned by an angle from the model axes. The
// block holds the compliance in model axes as its adjugate and determinant, so the
// stiffness is adjugate / determinant. Under large strain the material axes turn with the
// zone. It has a plane-stress branch and takes no hysteretic damping.
//
// The compliance is scaled by a power of two to entries near 1 before it is inverted, so
// the stored adjugate and determinant share one exact factor (their ratio, the stiffness,
// is unchanged) and stay inside the range of either program's reals whatever the units.
// The matrix is singular when its determinant is tiny against the product of its
// diagonal terms, a measure free of units.
#include <cmath>
#include <initializer_list>
#include <string>

#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/pager.h"
#include "models/blockwords.h"
#include "models/elastic.h"
#include "models/modelif.h"
#include "models/softening.h"
#include "records/gpb.h"

namespace {

namespace w = mw::aniso;

// Smallest determinant accepted, relative to the product of the diagonal terms (which
// bounds it for an admissible material); round-off leaves about 1e-16 on a singular one.
constexpr double kTinyRelative = 1e-12;

struct Compliance {
  double s11, s22, s33, s12, s13, s23, s16, s26, s36, s66;
};

Compliance Build(const Real* b) {
  const double g = b[w::SHEAR_MOD], e1 = b[w::XMOD], e2 = b[w::YMOD];
  const double nu = b[w::NUYX], nuz = b[w::NUZX];
  const double t = static_cast<double>(b[w::ANGLE]) * static_cast<double>(dgtord);
  const double c = std::cos(t), s = std::sin(t);
  const double c2 = c * c, s2 = s * s, sc2 = s2 * c2;
  const double h = 1.0 / g - 2.0 * nu / e2;
  const double ww = h * (c2 - s2);
  const double k = 1.0 / e1 + 1.0 / e2 + 2.0 * nu / e2 - 1.0 / g;
  Compliance x;
  x.s11 = c2 * c2 / e1 + s2 * s2 / e2 + h * sc2;
  x.s22 = s2 * s2 / e1 + c2 * c2 / e2 + h * sc2;
  x.s12 = k * sc2 - nu / e2;
  x.s66 = 1.0 / g + 4.0 * k * sc2;
  x.s16 = -(2.0 * (s2 / e2 - c2 / e1) + ww) * s * c;
  x.s26 = -(2.0 * (c2 / e2 - s2 / e1) - ww) * s * c;
  x.s13 = -(nu * s2 / e2 + nuz * c2 / e1);
  x.s23 = -(nu * c2 / e2 + nuz * s2 / e1);
  x.s33 = 1.0 / e1;
  x.s36 = -2.0 * (nuz / e1 - nu / e2) * s * c;
  return x;
}

double Det3(double a, double b, double c, double d, double e, double f, double g, double h,
            double i) {
  return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

// Cofactor (r, c) of a symmetric 4x4 matrix m (0-based).
double Cofactor4(const double (&m)[4][4], int r, int c) {
  double v[9];
  int k = 0;
  for (int i = 0; i < 4; ++i) {
    if (i == r) continue;
    for (int j = 0; j < 4; ++j) {
      if (j == c) continue;
      v[k++] = m[i][j];
    }
  }
  const double d = Det3(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
  return ((r + c) % 2 == 0) ? d : -d;
}

// The power of two that brings the diagonal terms to about 1 on average.
double Scale(std::initializer_list<double> diagonal) {
  int e = 0, n = 0;
  for (double d : diagonal) {
    if (!(std::isfinite(d) && d != 0.0)) continue;
    e += std::ilogb(d);
    ++n;
  }
  return n == 0 ? 1.0 : std::ldexp(1.0, -e / n);
}

// Stores the adjugate entries and the determinant of the compliance for the current angle,
// both times the same power of two. Returns false when the compliance is singular.
bool Store(Real* b, bool pstress) {
  Compliance x = Build(b);
  const double f = pstress ? Scale({x.s11, x.s22, x.s66}) : Scale({x.s11, x.s22, x.s33, x.s66});
  for (double* v : {&x.s11, &x.s22, &x.s33, &x.s12, &x.s13, &x.s23, &x.s16, &x.s26, &x.s36, &x.s66})
    *v *= f;
  // With the compliance scaled by f the adjugate of n rows scales by f^(n-1) and the
  // determinant by f^n: the adjugate is stored times f once more.
  if (pstress) {
    const double m[3][3] = {{x.s11, x.s12, x.s16}, {x.s12, x.s22, x.s26}, {x.s16, x.s26, x.s66}};
    const double a11 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const double a12 = -(m[0][1] * m[2][2] - m[0][2] * m[2][1]);
    const double a13 = m[0][1] * m[1][2] - m[0][2] * m[1][1];
    const double a22 = m[0][0] * m[2][2] - m[0][2] * m[2][0];
    const double a23 = -(m[0][0] * m[1][2] - m[0][2] * m[1][0]);
    const double a33 = m[0][0] * m[1][1] - m[0][1] * m[1][0];
    b[w::ADJ + 0] = static_cast<Real>(a11 * f);
    b[w::ADJ + 1] = static_cast<Real>(a12 * f);
    b[w::ADJ + 2] = static_cast<Real>(a13 * f);
    b[w::ADJ + 4] = static_cast<Real>(a22 * f);
    b[w::ADJ + 5] = static_cast<Real>(a23 * f);
    b[w::ADJ + 7] = static_cast<Real>(a33 * f);
    const double d = m[0][0] * a11 + m[0][1] * a12 + m[0][2] * a13;
    b[w::DET] = static_cast<Real>(d);
    return std::fabs(d) >= kTinyRelative * std::fabs(x.s11 * x.s22 * x.s66);
  }
  const double m[4][4] = {{x.s11, x.s12, x.s13, x.s16},
                          {x.s12, x.s22, x.s23, x.s26},
                          {x.s13, x.s23, x.s33, x.s36},
                          {x.s16, x.s26, x.s36, x.s66}};
  // Upper triangle of the (symmetric) adjugate, row by row.
  int k = w::ADJ;
  double adj[4][4];
  for (int r = 0; r < 4; ++r) {
    for (int c = r; c < 4; ++c) {
      adj[r][c] = Cofactor4(m, c, r);
      b[k++] = static_cast<Real>(adj[r][c] * f);
    }
  }
  const double d =
      m[0][0] * adj[0][0] + m[0][1] * adj[0][1] + m[0][2] * adj[0][2] + m[0][3] * adj[0][3];
  b[w::DET] = static_cast<Real>(d);
  return std::fabs(d) >= kTinyRelative * std::fabs(x.s11 * x.s22 * x.s33 * x.s66);
}

// The singular-compliance report: the four lines of diagonal compliances, each after a
// blank line at initialise, after one blank line after a turn; then error 27.
void Singular(const Real* b, bool eachBlank) {
  const Compliance x = Build(b);
  const std::string lead[4] = {" *** S11 = ", "     S22 = ", "     S33 = ", "     S66 = "};
  const double v[4] = {x.s11, x.s22, x.s33, x.s66};
  if (!eachBlank) PAGEBLNK();
  for (int i = 0; i < 4; ++i) {
    if (eachBlank) PAGEBLNK();
    PAGELINE(lead[i] + ff::E(v[i], 11, 3));
  }
  RAISE(err::kBadAnisoProps);
  PAGECLR();
}

void Initialise(Real* b, ZoneModelState& st) {
  const double g = b[w::SHEAR_MOD], e1 = b[w::XMOD], e2 = b[w::YMOD];
  const double nu = b[w::NUYX], nuz = b[w::NUZX];
  if (!(e1 > 0.0 && e2 > 0.0 && g > 0.0 && nu * nu < 1.0 && nuz * nuz < 1.0 &&
        1.0 - nuz - 2.0 * e1 * nu * nu / e2 >= 0.0)) {
    RAISE(err::kAnisoModuli);
    return;
  }
  st.zrotac = 0;
  if (!Store(b, cfg.ipstrs != 0)) Singular(b, true);
}

void Update(Real* b, ZoneModelState& st) {
  const double d = b[w::DET];
  const double e11 = st.zde11, e22 = st.zde22, e33 = st.zde33, gam = 2.0 * st.zde12;
  auto q = [&](int k) { return static_cast<double>(b[w::ADJ + k]); };
  if (cfg.ipstrs != 0) {
    st.zs11 += (q(0) * e11 + q(1) * e22 + q(2) * gam) / d;
    st.zs22 += (q(1) * e11 + q(4) * e22 + q(5) * gam) / d;
    st.zs12 += (q(2) * e11 + q(5) * e22 + q(7) * gam) / d;
  } else {
    st.zs11 += (q(0) * e11 + q(1) * e22 + q(2) * e33 + q(3) * gam) / d;
    st.zs22 += (q(1) * e11 + q(4) * e22 + q(5) * e33 + q(6) * gam) / d;
    st.zs33 += (q(2) * e11 + q(5) * e22 + q(7) * e33 + q(8) * gam) / d;
    st.zs12 += (q(3) * e11 + q(6) * e22 + q(8) * e33 + q(9) * gam) / d;
  }
  if (sc.ilarge == 0) return;
  // The material axes turn with the zone: the rotation of each call is gathered and the
  // mean over the zone's triangles applied at its last active call.
  const double t = static_cast<double>(b[w::ANGLE]) * static_cast<double>(dgtord);
  const double c = std::cos(t), s = std::sin(t);
  st.zrotac += (c * c - s * s) * st.zde12 + s * c * (st.zde22 - st.zde11) + st.zdrot;
  const int n = soften::SubZone(st);
  int from = 0, to = 0;
  if (n == 5 || !soften::LastCall(n, from, to)) return;
  const double f = (zpf.ioffab == 0 && zpf.ioffcd == 0) ? 0.25 : 0.5;
  b[w::ANGLE] = static_cast<Real>(b[w::ANGLE] + f * st.zrotac / static_cast<double>(dgtord));
  st.zrotac = 0;
  if (!Store(b, cfg.ipstrs != 0)) Singular(b, false);
}

}  // namespace

void CMANISO(Real* A, int32_t*, int32_t blk, ModelService service, ZoneModelState& st) {
  Real* b = A + blk;
  switch (service) {
    case ModelService::kStressUpdate:
      Update(b, st);
      return;
    case ModelService::kModuli: {
      const double e1 = b[w::XMOD], e2 = b[w::YMOD];
      const double nu = b[w::NUYX], nuz = b[w::NUZX];
      if (nu < 0.5 && nuz < 0.5) {
        const double m2 = (1.0 - nu) * e2 / ((1.0 - 2.0 * nu) * (1.0 + nu));
        const double m1 = (1.0 - nuz) * e1 / ((1.0 - 2.0 * nuz) * (1.0 + nuz));
        mmod.cmod = std::fmax(m2, m1);
      } else {
        mmod.cmod = std::fmax(e1, e2);
      }
      return;
    }
    case ModelService::kIsotropicStress: {
      const double e1 = b[w::XMOD], e2 = b[w::YMOD];
      const double nu = b[w::NUYX], nuz = b[w::NUZX];
      const double den = 2.0 * e2 * (1.0 - nuz) + (1.0 - 4.0 * nu) * e1;
      const double k = den != 0.0 ? e1 * e2 / den : 0.0;
      ElasticIsotropicStress(st, k, 0.0, false);
      return;
    }
    case ModelService::kHysteresis:
      mmod.ihysok = 0;
      return;
    default:  // initialise, also for any other service
      Initialise(b, st);
      return;
  }
}
