// The strain-softening model (model 6): the Mohr-Coulomb model whose cohesion, friction,
// dilation and tensile strength follow x-y tables of a shear and a tensile plastic strain
// measure. The measures grow from the plastic strain of the zone's triangles, averaged
// over the zone at its last active call. It has a plane-stress branch.
#include <cmath>

#include "frame/console.h"
#include "frame/errors.h"
#include "grid/table.h"
#include "models/blockwords.h"
#include "models/elastic.h"
#include "models/modelif.h"
#include "models/mohrcore.h"
#include "models/softening.h"
#include "records/gpb.h"

// Returns 0 when the table exists, else raises the error and returns 1, so callers need only stop.
// The test is on the header, not on the value TABFIND returns.
int32_t CMTABCHK(Real* A, int32_t* IA, int32_t n) {
  int32_t header = 0;
  TABFIND(A, IA, n, header);
  if (header != 0) return 0;
  RAISE(err::kTableRange);
  return 1;
}

namespace {

namespace w = mw::ss;
using mohrcore::Denominator;
using mohrcore::kDegToRad;
using mohrcore::NearSingular;
using mohrcore::NFactor;

// Plastic strain increments of the latest call of each sub-zone (slots 1..5).
struct SsWork {
  double shear[6] = {};
  double tension[6] = {};
};
// Carries the increments from one sub-zone call to the next; the last active call reads them, so a
// zone's calls must stay on one thread.
thread_local SsWork work;

// Zero moduli count as an error only while sc.imechon is non-zero.
bool ModuliZero(const Real* b) {
  return b[w::SHEAR_MOD] == 0.0 && b[w::BULK_MOD] == 0.0 && sc.imechon != 0;
}

using mohrcore::BadStrengths;

// The derived words from the current strengths, and the tension cut-off c / tan(phi).
void Derive(Real* b) {
  mohrcore::StoreStrengths(b, {w::COHESION, w::FRICTION, w::DILATION, w::NPHI, w::NPSI,
                               w::CSQNPHI, w::TENSION});
}

// Tables set the starting strengths first, then the range test runs, so values taken from a table
// are tested as well.
void Initialise(Real* A, int32_t* IA, Real* b) {
  if (ModuliZero(b)) {
    RAISE(err::kZeroModuli);
    return;
  }
  // A zone that has already strained plastically keeps its softened strengths when initialised
  // again.
  if (b[w::E_PLASTIC] == 0.0 && b[w::ET_PLASTIC] == 0.0) {
    const int tw[4] = {w::CTABLE, w::FTABLE, w::DTABLE, w::TTABLE};
    const int pw[4] = {w::COHESION, w::FRICTION, w::DILATION, w::TENSION};
    if (!soften::StartTables(A, IA, b, tw, pw, 4)) return;
  }
  if (BadStrengths(b[w::COHESION], b[w::FRICTION], b[w::DILATION]) || b[w::TENSION] < 0.0) {
    RAISE(err::kBadPlasticProps);
    return;
  }
  Derive(b);
}

// Moduli of the update: plane stress from G and K alone, else with the hysteresis factor.
mohrcore::Moduli UpdateModuli(const Real* b, double hfac) {
  const double k = b[w::BULK_MOD];
  mohrcore::Moduli m;
  if (cfg.ipstrs != 0) {
    const double g = b[w::SHEAR_MOD];
    const double c1 = k + static_cast<double>(c4by3) * g;
    const double c2 = k - static_cast<double>(c2by3) * g;
    // Condenses out the out-of-plane strain. K = 5 and G = 3 give c1 = 9, c2 = 3 and r = 1, hence
    // a1 = 8 and a2 = 2. A zero c1 leaves r at zero instead of dividing by it.
    const double r = c1 != 0.0 ? c2 * c2 / c1 : 0.0;
    m.a1 = c1 - r;
    m.a2 = c2 - r;
    m.g2 = 2.0 * g;
    m.pstress = true;
  } else {
    const double g = static_cast<double>(b[w::SHEAR_MOD]) * hfac;
    m.a1 = k + static_cast<double>(c4by3) * g;
    m.a2 = k - static_cast<double>(c2by3) * g;
    m.g2 = 2.0 * g;
  }
  return m;
}

// Softening at the last active call from the zone's mean increments.
void Soften(Real* A, int32_t* IA, Real* b, double ds, double dt) {
  if (ds > 0.0) {
    const double x = static_cast<double>(b[w::E_PLASTIC]) + ds;
    const int tw[3] = {w::CTABLE, w::FTABLE, w::DTABLE};
    const int pw[3] = {w::COHESION, w::FRICTION, w::DILATION};
    soften::FollowTables(A, IA, b, tw, pw, 3, x);
    // Tested before E_PLASTIC is advanced and the derived words rebuilt: on an error both stay as
    // they were, though the three strengths have already been replaced.
    if (BadStrengths(b[w::COHESION], b[w::FRICTION], b[w::DILATION])) {
      RAISE(err::kBadPlasticProps);
      return;
    }
    b[w::E_PLASTIC] = static_cast<Real>(x);
    Derive(b);
  }
  if (dt > 0.0) {
    const double x = static_cast<double>(b[w::ET_PLASTIC]) + dt;
    const int32_t n = soften::TableNo(b, w::TTABLE);
    if (n != 0) {
      double y = 0;
      TABLOOK(A, IA, x, n, y);
      b[w::TENSION] = static_cast<Real>(y);
    }
    // The strain grows even without a tension table.
    b[w::ET_PLASTIC] = static_cast<Real>(x);
    if (b[w::TENSION] < 0.0) RAISE(err::kBadPlasticProps);
  }
}

// Makes an elastic trial, returns it to the shear or tension surface in principal stresses, and
// stores this sub-zone's plastic increment. The strengths change after the last active sub-zone,
// so all sub-zones of a step see the same ones.
void Update(Real* A, int32_t* IA, Real* b, ZoneModelState& st) {
  if (ModuliZero(b)) {
    RAISE(err::kZeroModuli);
    return;
  }
  const int n = soften::SubZone(st);
  // Cleared first because an elastic call writes nothing later, and an old increment would enter
  // the mean.
  work.shear[n] = 0;
  work.tension[n] = 0;
  st.zvisc = 1.0;
  if (b[w::STATE] != 0) b[w::STATE] = 2;

  const mohrcore::Moduli m = UpdateModuli(b, st.zhfac);
  const double nphi = b[w::NPHI], npsi = b[w::NPSI], csn = b[w::CSQNPHI];
  const double e = Denominator(m.a1, m.a2, nphi, npsi);
  if (NearSingular(e, m.a1, m.a2)) {
    RAISE(err::kBadPlasticProps);
    return;
  }

  mohrcore::Trial(m, st);
  mohrcore::Principal p = mohrcore::Decompose(st);
  const double tension = b[w::TENSION];
  // Compression is negative and sig1 is the most compressive, so yield means fs below zero: sig1 =
  // -20, sig3 = -2, nphi = 3 and csn = 10 give -20 + 6 + 10 = -4.
  const double fs = p.sig1 - nphi * p.sig3 + csn;
  const double ft = tension - p.sig3;
  if (ft < 0.0 || fs < 0.0) {
    // Past the tension cut-off the selector decides between the two returns; otherwise the return
    // is shear.
    const bool shear = ft >= 0.0 || mohrcore::TensionSelector(p, nphi, csn, tension) < 0.0;
    if (shear) {
      double lam;
      if (!m.pstress) {
        lam = fs / e;
        mohrcore::ShearReturn(p, m, lam, npsi);
      } else if (p.zz == mohrcore::ZzRank::kSig2) {
        // The out-of-plane stress is the intermediate one and is left alone; the in-plane pair
        // returns with the reduced moduli.
        lam = fs / e;
        p.sig1 -= lam * (m.a1 - m.a2 * npsi);
        p.sig3 -= lam * (m.a2 - m.a1 * npsi);
      } else if (p.zz == mohrcore::ZzRank::kSig1) {
        // Here sig1 is out of plane and stays fixed, so sig3 alone must close the gap: it rises by
        // fs / nphi, which changes fs by exactly -fs.
        lam = fs / (m.a1 * nphi * npsi);
        p.sig2 += lam * npsi * m.a2;
        p.sig3 += lam * npsi * m.a1;
      } else {  // szz is sig3
        // Here sig3 is out of plane, so sig1 takes the whole correction: lam * a1 equals fs.
        lam = fs / m.a1;
        p.sig1 -= lam * m.a1;
        p.sig2 -= lam * m.a2;
      }
      b[w::STATE] = 1;
      work.shear[n] = soften::ShearMeasure(lam, npsi);
    } else {
      const double lt = ft / m.a1;
      if (!m.pstress) {
        mohrcore::TensionReturn(p, m, ft, tension);
      } else if (p.zz == mohrcore::ZzRank::kSig3) {
        // There is no in-plane return for this case. Leaving here skips BackToAxes and the
        // softening.
        RAISE(err::kPlaneStressTension);
        BUSYMSG(A, IA, 2);
        return;
      } else {
        (p.zz == mohrcore::ZzRank::kSig2 ? p.sig1 : p.sig2) += lt * m.a2;
        // The other in-plane stress moves by a2 / a1 of the excess: ft = -2, a1 = 8 and a2 = 2
        // lower it by 0.5.
        p.sig3 = tension;
      }
      b[w::STATE] = 3;
      // ft is negative here, so the sign is turned to store a positive increment.
      work.tension[n] = -lt;
    }
    mohrcore::BackToAxes(p, st);
    st.zvisc = 0.0;
  }

  int from = 0, to = 0;
  if (!soften::LastCall(n, from, to)) return;
  Soften(A, IA, b, soften::Mean(work.shear, from, to), soften::Mean(work.tension, from, to));
}

}  // namespace

void CMSS(Real* A, int32_t* IA, int32_t blk, ModelService service, ZoneModelState& st) {
  Real* b = A + blk;
  const double g = b[w::SHEAR_MOD];
  const double k = b[w::BULK_MOD];
  switch (service) {
    case ModelService::kStressUpdate:
      Update(A, IA, b, st);
      return;
    case ModelService::kModuli:
      // Reported without the plane-stress reduction that the update applies.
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
      Initialise(A, IA, b);
      return;
  }
}
