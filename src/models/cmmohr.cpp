// The Mohr-Coulomb model (model 3): linear elasticity, a shear yield surface with
// non-associated flow (dilation angle), and a tension cut-off with associated flow. The
// stress update works in principal stresses; the out-of-plane stress is one of them.
#include <cmath>
#include <numbers>

#include "frame/errors.h"
#include "models/blockwords.h"
#include "models/modelif.h"
#include "state/gpb.h"

namespace {

namespace w = mw::mohr;

constexpr double kDegToRad = std::numbers::pi / 180.0;

// Plastic denominator of the shear correction.
inline double Denominator(double a1, double a2, double nphi, double npsi) {
  return a1 - npsi * a2 - nphi * (a2 - npsi * a1);
}

inline bool NearSingular(double e, double a1, double a2) {
  return std::fabs(e) < 1e-6 * (std::fabs(a1) + std::fabs(a2));
}

inline double NFactor(double angleDeg) {
  const double s = std::sin(angleDeg * kDegToRad);
  return (1.0 + s) / (1.0 - s);
}

void Initialise(Real* b) {
  const double g = b[w::SHEAR_MOD], k = b[w::BULK_MOD];
  const double c = b[w::COHESION], phi = b[w::FRICTION], psi = b[w::DILATION];
  const double ten = b[w::TENSION];
  if (g == 0.0 && k == 0.0 && sc.imechon != 0) {
    RAISE(208);
    return;
  }
  if (phi > 89.0 || phi < 0.0 || std::fabs(psi) > 89.0 || c < 0.0 || ten < 0.0) {
    RAISE(126);
    return;
  }
  const double nphi = NFactor(phi), npsi = NFactor(psi);
  b[w::NPHI] = static_cast<Real>(nphi);
  b[w::NPSI] = static_cast<Real>(npsi);
  b[w::CSQNPHI] = static_cast<Real>(2.0 * c * std::sqrt(nphi));
  const double a1 = k + static_cast<double>(c4by3) * g;
  const double a2 = k - static_cast<double>(c2by3) * g;
  const double e = Denominator(a1, a2, nphi, npsi);
  b[w::A1] = static_cast<Real>(a1);
  b[w::A2] = static_cast<Real>(a2);
  b[w::E] = static_cast<Real>(e);
  if (NearSingular(e, a1, a2)) {
    RAISE(126);
    return;
  }
  if (phi != 0.0) {
    const double cut = c / std::tan(phi * kDegToRad);
    if (cut < ten) b[w::TENSION] = static_cast<Real>(cut);
  }
}

void Update(Real* b, ZoneModelState& st) {
  const double k = b[w::BULK_MOD];
  if (b[w::SHEAR_MOD] == 0.0 && k == 0.0 && sc.imechon != 0) {
    RAISE(208);
    return;
  }
  const double g = static_cast<double>(b[w::SHEAR_MOD]) * st.zhfac;
  const double nphi = b[w::NPHI], npsi = b[w::NPSI];
  const double a1 = k + static_cast<double>(c4by3) * g;
  const double a2 = k - static_cast<double>(c2by3) * g;
  const double e = Denominator(a1, a2, nphi, npsi);
  b[w::A1] = static_cast<Real>(a1);
  b[w::A2] = static_cast<Real>(a2);
  b[w::E] = static_cast<Real>(e);
  if (NearSingular(e, a1, a2)) {
    RAISE(126);
    return;
  }
  st.zvisc = 1.0;
  if (b[w::STATE] != 0) b[w::STATE] = 2;

  // Elastic trial.
  st.zs11 += a1 * st.zde11 + a2 * (st.zde22 + st.zde33);
  st.zs22 += a1 * st.zde22 + a2 * (st.zde11 + st.zde33);
  st.zs33 += a1 * st.zde33 + a2 * (st.zde11 + st.zde22);
  st.zs12 += 2.0 * g * st.zde12;

  // In-plane principal stresses s1 <= s2, then the three ordered s1 <= s2 <= s3
  // (compression negative: sig1 is the major compressive stress).
  const double m = 0.5 * (st.zs11 + st.zs22);
  const double dxy = st.zs11 - st.zs22;
  const double r = 0.5 * std::sqrt(dxy * dxy + 4.0 * st.zs12 * st.zs12);
  const double s1 = m - r, s2 = m + r;
  int where;  // which principal stress is the out-of-plane one: 1, 2 or 3
  double sig1, sig2, sig3;
  if (s2 < st.zs33) {
    where = 3;
    sig1 = s1, sig2 = s2, sig3 = st.zs33;
  } else if (st.zs33 < s1) {
    where = 1;
    sig1 = st.zs33, sig2 = s1, sig3 = s2;
  } else {
    where = 2;
    sig1 = s1, sig2 = st.zs33, sig3 = s2;
  }

  const double csn = b[w::CSQNPHI];
  const double tens = b[w::TENSION];
  const double fs = sig1 - nphi * sig3 + csn;
  const double ft = tens - sig3;
  bool shear;
  if (ft >= 0.0) {
    if (fs >= 0.0) return;  // elastic
    shear = true;
  } else {
    const double alpha = std::sqrt(1.0 + nphi * nphi) + nphi;
    const double h = alpha * (sig1 - nphi * tens + csn) + sig3 - tens;
    shear = h < 0.0;
  }
  if (shear) {
    const double lam = fs / e;
    sig1 -= lam * (a1 - a2 * npsi);
    sig2 -= lam * a2 * (1.0 - npsi);
    sig3 -= lam * (a2 - a1 * npsi);
    b[w::STATE] = 1;
  } else {
    const double d = a2 * ft / a1;
    sig1 += d;
    sig2 += d;
    sig3 = tens;
    b[w::STATE] = 3;
    b[w::TENSION] = 0;
  }

  // Back to the axes: the in-plane pair keeps the directions of the trial stresses.
  const double d = s1 - s2;
  const double cs = d != 0.0 ? dxy / d : 1.0;
  const double sn = d != 0.0 ? 2.0 * st.zs12 / d : 0.0;
  double p, q, out;
  if (where == 2) {
    p = sig1, q = sig3, out = sig2;
  } else if (where == 1) {
    p = sig2, q = sig3, out = sig1;
  } else {
    p = sig1, q = sig2, out = sig3;
  }
  st.zs11 = 0.5 * ((p + q) + cs * (p - q));
  st.zs22 = 0.5 * ((p + q) - cs * (p - q));
  st.zs12 = 0.5 * sn * (p - q);
  st.zs33 = out;
  st.zvisc = 0.0;
}

}  // namespace

void CMMOHR(Real* A, int32_t*, int32_t blk, ZoneModelState& st) {
  Real* b = A + blk;
  const double g = b[w::SHEAR_MOD];
  const double k = b[w::BULK_MOD];
  switch (mcmode) {
    case ModelService::kStressUpdate:
      Update(b, st);
      return;
    case ModelService::kModuli:
      mmod.cmod = k + static_cast<double>(c4by3) * g;
      mmod.gmod = g;
      return;
    case ModelService::kIsotropicStress:
      st.ztsa = k * st.ztea;
      st.ztsb = k * st.zteb;
      st.ztsc = k * st.ztec;
      st.ztsd = k * st.zted;
      return;
    case ModelService::kHysteresis:
      mmod.ihysok = 1;
      return;
    default:  // initialise, also for any other service
      Initialise(b);
      return;
  }
}
