// The double-yield model (model 10): a Mohr-Coulomb shear surface, a tension cut-off and
// a volumetric cap on the mean compressive stress. Cohesion, friction and dilation may
// follow tables of the shear plastic strain, the tensile strength a table of the tensile
// plastic strain, and the cap pressure a table of the volumetric plastic strain. With a
// cap table the elastic moduli follow its tangent times a multiplier, so a zone unloading
// from the cap is stiffer than one yielding on it. Hardening runs once per zone from the
// means of the triangles' plastic strain increments.
#include <cmath>

#include "frame/errors.h"
#include "grid/table.h"
#include "models/blockwords.h"
#include "models/elastic.h"
#include "models/modelif.h"
#include "models/mohrcore.h"
#include "models/softening.h"
#include "records/gpb.h"

namespace {

namespace w = mw::dy;
using mohrcore::kDegToRad;
using mohrcore::NFactor;

// Plastic strain increments of the latest call of each sub-zone (slots 1..5).
struct DyWork {
  double shear[6] = {};
  double tension[6] = {};
  double volume[6] = {};
};
thread_local DyWork work;

using mohrcore::BadStrengths;

// Words 18 to 20 from the current strengths, and the tension cut-off c / tan(phi).
void Derive(Real* b) {
  mohrcore::StoreStrengths(b, {w::COHESION, w::FRICTION, w::DILATION, w::NPHI, w::NPSI,
                               w::CSQNPHI, w::TENSION});
}

void Initialise(Real* A, int32_t* IA, Real* b) {
  if (b[w::E_PLASTIC] == 0.0 && b[w::EV_PLASTIC] == 0.0 && b[w::ET_PLASTIC] == 0.0) {
    const int tw[5] = {w::CTABLE, w::FTABLE, w::DTABLE, w::TTABLE, w::CPTABLE};
    const int pw[5] = {w::COHESION, w::FRICTION, w::DILATION, w::TENSION, w::CAP_PRESSURE};
    if (!soften::StartTables(A, IA, b, tw, pw, 5)) return;
  }
  if (BadStrengths(b[w::COHESION], b[w::FRICTION], b[w::DILATION]) || b[w::TENSION] < 0.0) {
    RAISE(err::kBadPlasticProps);
    return;
  }
  Derive(b);
}

// Bulk modulus of the update with a cap table: the multiplier times the slope of the
// first segment that holds the volumetric plastic strain, at most K.
double CapBulk(Real* A, int32_t* IA, const Real* b, double k, double mult) {
  int32_t header = 0;
  int32_t pt = TABFIND(A, IA, soften::TableNo(b, w::CPTABLE), header);
  const double ev = b[w::EV_PLASTIC];
  double kc = 0;
  while (pt != 0) {
    const int32_t next = IA[pt + tbp::LINK];
    if (next == 0) break;
    const double x0 = A[pt + tbp::X], x1 = A[next + tbp::X];
    if (x0 <= ev && ev <= x1) {
      kc = x1 > x0 ? mult * (A[next + tbp::Y] - A[pt + tbp::Y]) / (x1 - x0) : k;
      break;
    }
    pt = next;
  }
  if (kc <= 0.0) kc = k;
  return std::fmin(kc, k);
}

// A denominator of a return that vanishes (a zero shear or bulk modulus): the caller
// stops with error 126 rather than divide by zero.
bool Degenerate(double d) { return d == 0.0; }

// Hardening and softening at the last active call from the zone's mean increments.
void Harden(Real* A, int32_t* IA, Real* b, double ds, double dv, double dt) {
  if (ds > 0.0) {
    const double x = static_cast<double>(b[w::E_PLASTIC]) + ds;
    const int tw[3] = {w::CTABLE, w::FTABLE, w::DTABLE};
    const int pw[3] = {w::COHESION, w::FRICTION, w::DILATION};
    soften::FollowTables(A, IA, b, tw, pw, 3, x);
    if (BadStrengths(b[w::COHESION], b[w::FRICTION], b[w::DILATION])) {
      RAISE(err::kBadPlasticProps);
      return;
    }
    b[w::E_PLASTIC] = static_cast<Real>(x);
    Derive(b);
  }
  if (dv > 0.0) {
    b[w::EV_PLASTIC] = static_cast<Real>(b[w::EV_PLASTIC] + dv);
    const int32_t n = soften::TableNo(b, w::CPTABLE);
    if (n != 0) {
      double y = 0;
      TABLOOK(A, IA, b[w::EV_PLASTIC], n, y);
      b[w::CAP_PRESSURE] = static_cast<Real>(y);
    }
  }
  if (dt > 0.0) {
    b[w::ET_PLASTIC] = static_cast<Real>(b[w::ET_PLASTIC] + dt);
    const int32_t n = soften::TableNo(b, w::TTABLE);
    if (n != 0) {
      double y = 0;
      TABLOOK(A, IA, b[w::ET_PLASTIC], n, y);
      if (y < b[w::TENSION]) b[w::TENSION] = static_cast<Real>(y);
    }
  }
  if (b[w::TENSION] < 0.0) RAISE(err::kBadPlasticProps);
}

void Update(Real* A, int32_t* IA, Real* b, ZoneModelState& st) {
  const int ns = soften::SubZone(st);
  const double g = static_cast<double>(b[w::SHEAR_MOD]) * st.zhfac;
  work.shear[ns] = work.tension[ns] = work.volume[ns] = 0;
  st.zvisc = 1.0;
  if (b[w::STATE] != 0.0) b[w::STATE] = 2;
  b[w::DY_STATE] = 0;
  const double mult = b[w::MULTIPLIER] > 0.0 ? static_cast<double>(b[w::MULTIPLIER]) : 5.0;

  // Elastic moduli: with a cap table they follow its tangent.
  const double k = b[w::BULK_MOD];
  double kc = k, gc = g;
  if (soften::TableNo(b, w::CPTABLE) != 0) {
    kc = CapBulk(A, IA, b, k, mult);
    gc = k != 0.0 ? g * kc / k : 0.5 * kc;
  }
  mohrcore::Moduli m;
  m.a1 = kc + 4.0 * gc / 3.0;
  m.a2 = kc - 2.0 * gc / 3.0;
  m.g2 = 2.0 * gc;
  const double a1 = m.a1, a2 = m.a2;

  mohrcore::Trial(m, st);
  mohrcore::Principal p = mohrcore::Decompose(st);
  int dys = p.zz == mohrcore::ZzRank::kSig2 ? 0 : 4;

  const double nphi = b[w::NPHI], npsi = b[w::NPSI], csn = b[w::CSQNPHI];
  const double pc = b[w::CAP_PRESSURE], ten = b[w::TENSION];
  const double fs = p.sig1 - nphi * p.sig3 + csn;
  const double fv = (p.sig1 + p.sig2 + p.sig3) / 3.0 + pc;
  const double ft = ten - p.sig3;
  const bool onS = fs < 0.0, onV = fv < 0.0, onT = ft < 0.0;
  if (!onS && !onV && !onT) {
    b[w::DY_STATE] = static_cast<Real>(dys);
  } else {
    double ls = 0, lv = 0, lt = 0;
    const double e = mohrcore::Denominator(a1, a2, nphi, npsi);
    bool tensionRow = false;
    if (onT && !onV && onS) {
      tensionRow = mohrcore::TensionSelector(p, nphi, csn, ten) >= 0.0;
    }
    if (onT && onV && onS) {  // corner of the three surfaces
      const double d = a2 - a1;
      if (Degenerate(d) || Degenerate(kc)) {
        RAISE(err::kBadPlasticProps);
        return;
      }
      ls = ((2.0 * nphi + 1.0) * ft + 3.0 * fv - 2.0 * fs) / d;
      lv = fv / kc + 3.0 * (fs - 2.0 * fv - (nphi + 1.0) * ft) / d;
      lt = (-(nphi + 2.0 + (2.0 * nphi + 1.0) * npsi) * ft - 3.0 * (npsi + 1.0) * fv +
            (2.0 * npsi + 1.0) * fs) /
           d;
      p.sig3 = ten;
      p.sig1 = nphi * ten - csn;
      p.sig2 = -3.0 * pc - p.sig1 - p.sig3;
      b[w::STATE] = 3;
      dys += 11;
    } else if (onT && onV) {  // tension and cap
      const double d = a1 - kc;
      if (Degenerate(d) || Degenerate(kc)) {
        RAISE(err::kBadPlasticProps);
        return;
      }
      lv = (fv * a1 + ft * kc) / (d * kc);
      lt = (fv + ft) / d;
      const double shift = (3.0 * fv + ft) / 2.0;
      p.sig1 -= shift;
      p.sig2 -= shift;
      p.sig3 = ten;
      b[w::STATE] = 3;
      dys += 10;
    } else if (onT && !(onS && !tensionRow)) {  // tension cut-off
      if (Degenerate(a1)) {
        RAISE(err::kBadPlasticProps);
        return;
      }
      lt = -ft / a1;
      mohrcore::TensionReturn(p, m, ft, ten);
      b[w::STATE] = 3;
      dys += 8;
    } else if (onS && onV) {  // shear and cap
      const double d = e - kc * (1.0 - nphi) * (1.0 - npsi);
      if (std::fabs(d) < 1e-6 * (std::fabs(e) + std::fabs(kc)) || Degenerate(kc)) {
        RAISE(err::kBadPlasticProps);
        return;
      }
      ls = (fs - fv * (1.0 - nphi)) / d;
      lv = fv / kc - ls * (1.0 - npsi);
      p.sig1 -= ls * (a1 - a2 * npsi) + lv * kc;
      p.sig2 -= ls * a2 * (1.0 - npsi) + lv * kc;
      p.sig3 -= ls * (a2 - a1 * npsi) + lv * kc;
      b[w::STATE] = 1;
      dys += 3;
    } else if (onS) {  // shear alone (also shear with tension when h < 0)
      if (mohrcore::NearSingular(e, a1, a2)) {
        RAISE(err::kBadPlasticProps);
        return;
      }
      ls = fs / e;
      mohrcore::ShearReturn(p, m, ls, npsi);
      b[w::STATE] = 1;
      dys += 1;
    } else {  // cap alone
      if (Degenerate(kc)) {
        RAISE(err::kBadPlasticProps);
        return;
      }
      lv = fv / kc;
      p.sig1 -= fv;
      p.sig2 -= fv;
      p.sig3 -= fv;
      b[w::STATE] = 1;
      dys += 2;
    }
    b[w::DY_STATE] = static_cast<Real>(dys);
    mohrcore::BackToAxes(p, st);
    st.zvisc = 0.0;
    if (ls != 0.0) work.shear[ns] = soften::ShearMeasure(ls, npsi);
    work.volume[ns] = std::fabs(lv);
    work.tension[ns] = std::fabs(lt);
  }

  int from = 0, to = 0;
  if (!soften::LastCall(ns, from, to)) return;
  Harden(A, IA, b, soften::Mean(work.shear, from, to), soften::Mean(work.volume, from, to),
         soften::Mean(work.tension, from, to));
}

}  // namespace

void CMDY(Real* A, int32_t* IA, int32_t blk, ModelService service, ZoneModelState& st) {
  Real* b = A + blk;
  const double g = b[w::SHEAR_MOD];
  const double k = b[w::BULK_MOD];
  switch (service) {
    case ModelService::kStressUpdate:
      Update(A, IA, b, st);
      return;
    case ModelService::kModuli:
      mmod.cmod = k + 4.0 * g / 3.0;
      mmod.gmod = g;
      return;
    case ModelService::kIsotropicStress:
      ElasticIsotropicStress(st, k, g, false);
      return;
    case ModelService::kHysteresis:
      mmod.ihysok = 1;
      return;
    default:  // initialise, also for any other service
      Initialise(A, IA, b);
      return;
  }
}
