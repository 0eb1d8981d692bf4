// The Drucker-Prager model (model 12): isotropic elasticity, a shear yield function
// tau + qphi sigma_m = kphi in the mean stress and the root of the second deviatoric
// invariant, non-associated flow (qpsi), and a tension cut-off on the mean stress. Under
// plane stress a von Mises return solves a quadratic for the plastic multiplier.
#include <cmath>
#include <string>

#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/pager.h"
#include "models/blockwords.h"
#include "models/elastic.h"
#include "models/modelif.h"
#include "records/gpb.h"

namespace {

namespace w = mw::drucker;

bool ModuliZero(const Real* b) {
  return b[w::SHEAR_MOD] == 0.0 && b[w::BULK_MOD] == 0.0 && sc.imechon != 0;
}

void Initialise(Real* b) {
  if (ModuliZero(b)) {
    RAISE(err::kZeroModuli);
    return;
  }
  const double ten = b[w::TENSION];
  if (ten < 0.0) {
    RAISE(err::kBadPlasticProps);
    return;
  }
  const double g = b[w::SHEAR_MOD], k = b[w::BULK_MOD];
  const double qphi = b[w::QVOL], kphi = b[w::KSHEAR], qpsi = b[w::QDIL];
  double a1 = k + static_cast<double>(c4by3) * g;
  double a2 = k - static_cast<double>(c2by3) * g;
  if (cfg.ipstrs != 0 && a1 != 0.0) {
    const double r = a2 * a2 / a1;
    a1 -= r;
    a2 -= r;
  }
  b[w::A1] = static_cast<Real>(a1);
  b[w::A2] = static_cast<Real>(a2);
  b[w::G2] = static_cast<Real>(2.0 * g);
  b[w::KQPSI] = static_cast<Real>(k * qpsi);
  b[w::DENOM] = static_cast<Real>(g + k * qpsi * qphi);
  const double alphap = std::sqrt(qphi * qphi + 1.0) - qphi;
  b[w::ALPHAP] = static_cast<Real>(alphap);
  b[w::TAUP] = static_cast<Real>(kphi - (qphi + alphap) * ten);
  if (qphi != 0.0) {
    const double cut = kphi / qphi;
    if (cut < ten) b[w::TENSION] = static_cast<Real>(cut);
  }
}

void UpdatePlaneStrain(Real* b, ZoneModelState& st) {
  if (ModuliZero(b)) {
    RAISE(err::kZeroModuli);
    return;
  }
  const double k = b[w::BULK_MOD];
  const double g = static_cast<double>(b[w::SHEAR_MOD]) * st.zhfac;
  const double qphi = b[w::QVOL], kphi = b[w::KSHEAR];
  const double a1 = k + static_cast<double>(c4by3) * g;
  const double a2 = k - static_cast<double>(c2by3) * g;
  const double denom = g + qphi * static_cast<double>(b[w::KQPSI]);
  b[w::A1] = static_cast<Real>(a1);
  b[w::A2] = static_cast<Real>(a2);
  b[w::G2] = static_cast<Real>(2.0 * g);
  b[w::DENOM] = static_cast<Real>(denom);

  st.zs11 += a1 * st.zde11 + a2 * (st.zde22 + st.zde33);
  st.zs22 += a1 * st.zde22 + a2 * (st.zde11 + st.zde33);
  st.zs33 += a1 * st.zde33 + a2 * (st.zde11 + st.zde22);
  st.zs12 += 2.0 * g * st.zde12;
  const double sm = (st.zs11 + st.zs22 + st.zs33) / 3.0;
  const double d11 = st.zs11 - sm, d22 = st.zs22 - sm, d33 = st.zs33 - sm;
  const double tau = std::sqrt(0.5 * (d11 * d11 + d22 * d22 + d33 * d33) + st.zs12 * st.zs12);
  const double fs = tau + qphi * sm - kphi;
  const double ft = sm - static_cast<double>(b[w::TENSION]);

  bool shear;
  if (ft < 0.0) {
    if (fs <= 0.0) return;  // elastic
    shear = true;
  } else {
    shear = tau - static_cast<double>(b[w::ALPHAP]) * sm - static_cast<double>(b[w::TAUP]) > 0.0;
  }
  if (shear) {
    const double lam = fs / denom;
    const double taun = tau - lam * g;
    const double smn = sm - lam * static_cast<double>(b[w::KQPSI]);
    // A state without deviator keeps none.
    const double ratio = tau > 0.0 ? taun / tau : 0.0;
    st.zs11 = smn + ratio * d11;
    st.zs22 = smn + ratio * d22;
    st.zs33 = smn + ratio * d33;
    st.zs12 = ratio * st.zs12;
    b[w::STATE] = 1;
  } else {
    st.zs11 -= ft;
    st.zs22 -= ft;
    st.zs33 -= ft;
    b[w::STATE] = 3;
  }
  st.zvisc = 0.0;
}

// Von Mises return under plane stress: the stresses move from the trial p along the
// direction (v, w, A) of the start-of-step stresses by the multiplier that brings them
// onto the surface, a root of B lam^2 + 2 C lam + D = 0.
void UpdatePlaneStress(Real* b, ZoneModelState& st) {
  const double w7 = b[w::A1], w8 = b[w::A2], w9 = b[w::G2];
  const double kphi = b[w::KSHEAR], g = b[w::SHEAR_MOD];
  const double p11 = st.zs11 + w7 * st.zde11 + w8 * st.zde22;
  const double p22 = st.zs22 + w8 * st.zde11 + w7 * st.zde22;
  const double p12 = st.zs12 + w9 * st.zde12;
  const double f = (p11 * p11 + p22 * p22 - p11 * p22 + 3.0 * p12 * p12) / 3.0 - kphi * kphi;
  if (f <= 0.0) {
    st.zs11 = p11;
    st.zs22 = p22;
    st.zs12 = p12;
    return;
  }
  const double v = (2.0 * w7 - w8) * st.zs11 + (2.0 * w8 - w7) * st.zs22;
  const double wv = (2.0 * w7 - w8) * st.zs22 + (2.0 * w8 - w7) * st.zs11;
  const double av = 12.0 * g * st.zs12;
  const double bq = v * v + wv * wv - v * wv + 3.0 * av * av;
  const double cq = (0.5 * wv - v) * p11 + (0.5 * v - wv) * p22 - 3.0 * av * p12;
  const double dq = 3.0 * f;
  // The multiplier stays 0 (the trial is kept) when the quadratic has no term in it. A
  // negative discriminant (the direction passes beside the surface) is taken as 0: the
  // multiplier of the closest approach.
  double lam = 0.0;
  if (bq != 0.0) {
    double disc = cq * cq - bq * dq;
    if (disc < 0.0) {
      PAGELINE(" Drucker plane stress error1:" + ff::E(disc, 13, 5, 1));
      disc = 0.0;
    }
    const double root = std::sqrt(disc);
    const double lam1 = (root - cq) / bq, lam2 = (-root - cq) / bq;
    if (lam1 < 0.0 || lam2 < 0.0)
      PAGELINE("lam1=" + ff::E(lam1, 13, 5, 1) + "lam2=" + ff::E(lam2, 13, 5, 1));
    if (bq > 0.0) {
      lam = std::fabs(lam1) >= std::fabs(lam2) ? lam2 : lam1;
    } else {
      lam = lam1 > lam2 ? lam1 : lam2;
    }
  } else if (cq != 0.0) {
    lam = -dq / (2.0 * cq);
  } else {
    PAGELINE(" Drucker plane stress error2");
  }
  st.zs11 = p11 - lam * v;
  st.zs22 = p22 - lam * wv;
  st.zs12 = p12 - lam * av;
  st.zvisc = 0.0;
  b[w::STATE] = 1;
}

}  // namespace

void CMDRUCK(Real* A, int32_t*, int32_t blk, ModelService service, ZoneModelState& st) {
  Real* b = A + blk;
  const double g = b[w::SHEAR_MOD];
  const double k = b[w::BULK_MOD];
  switch (service) {
    case ModelService::kStressUpdate:
      st.zvisc = 1.0;
      if (b[w::STATE] != 0) b[w::STATE] = 2;
      if (cfg.ipstrs != 0) {
        UpdatePlaneStress(b, st);
      } else {
        UpdatePlaneStrain(b, st);
      }
      return;
    case ModelService::kModuli:
      mmod.cmod = k + static_cast<double>(c4by3) * g;
      mmod.gmod = g;
      return;
    case ModelService::kIsotropicStress:
      ElasticIsotropicStress(st, k, g, cfg.ipstrs != 0);
      return;
    case ModelService::kHysteresis:
      mmod.ihysok = 1;
      return;
    default:  // initialise, also for any other service
      Initialise(b);
      return;
  }
}
