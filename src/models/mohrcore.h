// The Mohr-Coulomb return in principal stresses, shared by the Mohr-Coulomb model and the
// models built on it (ubiquitous joints, strain softening, bilinear softening joints):
// elastic trial, the three ordered principal stresses, the shear return along the
// dilation flow rule, the tension cut-off, and the rotation back to the axes.
#pragma once
#include <cmath>
#include <numbers>

#include "frame/constants.h"
#include "models/modelif.h"
#include "principal.h"

namespace mohrcore {

inline constexpr double kDegToRad = std::numbers::pi / 180.0;

// (1 + sin x) / (1 - sin x) of an angle in degrees.
inline double NFactor(double angleDeg) {
  const double s = std::sin(angleDeg * kDegToRad);
  return (1.0 + s) / (1.0 - s);
}

// Plastic denominator of the shear correction.
inline double Denominator(double a1, double a2, double nphi, double npsi) {
  return a1 - npsi * a2 - nphi * (a2 - npsi * a1);
}

inline bool NearSingular(double e, double a1, double a2) {
  return std::fabs(e) < 1e-6 * (std::fabs(a1) + std::fabs(a2));
}

// Elastic moduli of one update: a1, a2 and the shear term 2G. Under plane stress the
// out-of-plane stress is left out of the trial.
struct Moduli {
  double a1 = 0, a2 = 0, g2 = 0;
  bool pstress = false;
};

// Block words of the Mohr-Coulomb matrix constants of a model.
struct MatrixWords {
  int nphi, npsi, csqnphi, a1, a2, e, tension;
};
// Stores the matrix constants: N-factors, 2c sqrt(N_phi), a1, a2 and the return
// denominator; then lowers the tension to the apex c / tan(phi). False, with the apex left
// alone, when the denominator is near singular (error 126 for the caller).
inline bool StoreMatrix(Real* b, const MatrixWords& w, double k, double g, double c, double phi,
                        double psi) {
  const double nphi = NFactor(phi), npsi = NFactor(psi);
  b[w.nphi] = static_cast<Real>(nphi);
  b[w.npsi] = static_cast<Real>(npsi);
  b[w.csqnphi] = static_cast<Real>(2.0 * c * std::sqrt(nphi));
  const double a1 = k + static_cast<double>(c4by3) * g;
  const double a2 = k - static_cast<double>(c2by3) * g;
  const double e = Denominator(a1, a2, nphi, npsi);
  b[w.a1] = static_cast<Real>(a1);
  b[w.a2] = static_cast<Real>(a2);
  b[w.e] = static_cast<Real>(e);
  if (NearSingular(e, a1, a2)) return false;
  if (phi != 0.0) {
    const double cut = c / std::tan(phi * kDegToRad);
    if (cut < b[w.tension]) b[w.tension] = static_cast<Real>(cut);
  }
  return true;
}

// Strengths that the Mohr-Coulomb return cannot take: friction outside 0 to 89 degrees,
// dilation beyond 89 degrees either way, negative cohesion.
inline bool BadStrengths(double c, double phi, double psi) {
  return phi > 89.0 || phi < 0.0 || std::fabs(psi) > 89.0 || c < 0.0;
}

// Block words of the strengths and of their derived constants.
struct StrengthWords {
  int cohesion, friction, dilation, nphi, npsi, csqnphi, tension;
};
// N-factors and 2c sqrt(N_phi) from the current strengths; the tension lowered to the
// apex c / tan(phi).
inline void StoreStrengths(Real* b, const StrengthWords& w) {
  const double nphi = NFactor(b[w.friction]);
  b[w.nphi] = static_cast<Real>(nphi);
  b[w.npsi] = static_cast<Real>(NFactor(b[w.dilation]));
  b[w.csqnphi] = static_cast<Real>(2.0 * b[w.cohesion] * std::sqrt(nphi));
  const double phi = b[w.friction];
  if (phi != 0.0) {
    const double cut = b[w.cohesion] / std::tan(phi * kDegToRad);
    if (cut < b[w.tension]) b[w.tension] = static_cast<Real>(cut);
  }
}

// Plane strain: with sin(psi) > 1 - 2 nu (Npsi a2 > a1) the shear return makes szz, when
// it is the major stress, more compressive still; nothing but the return carries szz, so
// next to a free face it can grow without bound.
inline bool DilationOutrunsPoisson(double k, double g, double psiDeg) {
  const double d = 3.0 * k + g;
  if (!(d > 0.0)) return false;
  const double nu = (3.0 * k - 2.0 * g) / (2.0 * d);
  return std::sin(psiDeg * kDegToRad) > 1.0 - 2.0 * nu;
}

// Elastic trial, written into the call state.
inline void Trial(const Moduli& m, ZoneModelState& st) {
  const double s33 = st.zs33 + m.a1 * st.zde33 + m.a2 * (st.zde11 + st.zde22);
  st.zs11 += m.a1 * st.zde11 + m.a2 * (st.zde22 + st.zde33);
  st.zs22 += m.a1 * st.zde22 + m.a2 * (st.zde11 + st.zde33);
  if (!m.pstress) st.zs33 = s33;
  st.zs12 += m.g2 * st.zde12;
}

// The principal stresses of a state, ordered sig1 <= sig2 <= sig3 (compression negative:
// sig1 is the major compressive stress), which of them is the out-of-plane one, and the
// direction of the in-plane pair.
using Principal = principal::Stresses;
using principal::ZzRank;

inline Principal Decompose(const ZoneModelState& st) {
  Principal p;
  const double m = 0.5 * (st.zs11 + st.zs22);
  const double dxy = st.zs11 - st.zs22;
  const double r = 0.5 * std::sqrt(dxy * dxy + 4.0 * st.zs12 * st.zs12);
  const double s1 = m - r, s2 = m + r;
  principal::Order(s1, s2, st.zs33, p);
  const double d = s1 - s2;
  if (d != 0.0) {
    p.cs = dxy / d;
    p.sn = 2.0 * st.zs12 / d;
  }
  return p;
}

// The tension-region test: h >= 0 (with ft = tension - sig3 < 0) is a tensile failure,
// h < 0 a shear failure.
inline double TensionSelector(const Principal& p, double nphi, double csn, double tension) {
  const double alpha = std::sqrt(1.0 + nphi * nphi) + nphi;
  return alpha * (p.sig1 - nphi * tension + csn) + p.sig3 - tension;
}

// Plane-strain shear return with multiplier lam = fs / e.
inline void ShearReturn(Principal& p, const Moduli& m, double lam, double npsi) {
  p.sig1 -= lam * (m.a1 - m.a2 * npsi);
  p.sig2 -= lam * m.a2 * (1.0 - npsi);
  p.sig3 -= lam * (m.a2 - m.a1 * npsi);
}

// Tension cut-off: sig3 to the tensile strength, the other two by a2 ft / a1.
inline void TensionReturn(Principal& p, const Moduli& m, double ft, double tension) {
  const double d = m.a2 * ft / m.a1;
  p.sig1 += d;
  p.sig2 += d;
  p.sig3 = tension;
}

// The principal stresses back to the axes: the in-plane pair keeps the trial directions.
inline void BackToAxes(const Principal& p, ZoneModelState& st) {
  const auto [lo, hi, out] = principal::Unorder(p);
  st.zs11 = 0.5 * ((lo + hi) + p.cs * (lo - hi));
  st.zs22 = 0.5 * ((lo + hi) - p.cs * (lo - hi));
  st.zs12 = 0.5 * p.sn * (lo - hi);
  st.zs33 = out;
}

enum class Failure { kNone, kShear, kTension };

// One plane-strain Mohr-Coulomb update of the call state: trial, then the return to the
// shear surface (fs = sig1 - Nphi sig3 + csn, multiplier fs/e) or to the tension cut-off.
// The caller keeps the state word and the tensile strength; lam is the shear multiplier.
inline Failure Step(const Moduli& m, double nphi, double npsi, double csn, double e,
                    double tension, ZoneModelState& st, double& lam) {
  Trial(m, st);
  Principal p = Decompose(st);
  const double fs = p.sig1 - nphi * p.sig3 + csn;
  const double ft = tension - p.sig3;
  bool shear;
  if (ft >= 0.0) {
    if (fs >= 0.0) return Failure::kNone;
    shear = true;
  } else {
    shear = TensionSelector(p, nphi, csn, tension) < 0.0;
  }
  if (shear) {
    lam = fs / e;
    ShearReturn(p, m, lam, npsi);
  } else {
    TensionReturn(p, m, ft, tension);
  }
  BackToAxes(p, st);
  return shear ? Failure::kShear : Failure::kTension;
}

}  // namespace mohrcore
