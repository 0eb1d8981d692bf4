// The bilinear strain-softening ubiquitous-joint model (model 16): the ubiquitous-joint
// model in which the matrix and the joints each have a two-segment Mohr-Coulomb envelope,
// and every strength follows x-y tables of four plastic strain measures (matrix shear and
// tension, joint shear and tension). The constants are derived in every update from the
// current strengths; the block holds no derived words.
#include <cmath>

#include "frame/errors.h"
#include "grid/table.h"
#include "models/blockwords.h"
#include "models/elastic.h"
#include "models/jointcore.h"
#include "models/modelif.h"
#include "models/mohrcore.h"
#include "models/softening.h"
#include "records/gpb.h"

namespace {

namespace w = mw::subiq;
using mohrcore::Denominator;
using mohrcore::kDegToRad;
using mohrcore::NearSingular;
using mohrcore::NFactor;

// Plastic strain increments of the latest call of each sub-zone (slots 1..5).
struct SubiqWork {
  double shear[6] = {};
  double tension[6] = {};
  double jshear[6] = {};
  double jtension[6] = {};
};
// Filled by Matrix and Joint in each sub-zone call and averaged by both at the last active one, so
// the calls of a zone must share a thread.
thread_local SubiqWork work;

bool ModuliZero(const Real* b) {
  return b[w::SHEAR_MOD] == 0.0 && b[w::BULK_MOD] == 0.0 && sc.imechon != 0;
}

// Dilation may be negative, friction may not. Tensile strength is not covered and needs its own
// test.
bool BadAngles(double c, double phi, double psi) {
  return phi > 89.0 || phi < 0.0 || std::fabs(psi) > 89.0 || c < 0.0;
}

inline double Tan(double deg) { return std::tan(deg * kDegToRad); }

// Lowers the tensile strength in word tw to c / tan(phi).
void CutTension(Real* b, int tw, double c, double phi) {
  // Without friction the envelope has no apex, so the strength stays as it is and the division by
  // tan(0) is avoided.
  if (phi == 0.0) return;
  // With c = 1 and phi = 45 degrees the cut is 1: a strength of 3 falls to 1, one of 0.5 stays.
  const double cut = c / Tan(phi);
  if (cut < b[tw]) b[tw] = static_cast<Real>(cut);
}

// y at x of the table numbered in word tw (checked and sorted first); false on error.
bool Lookup(Real* A, int32_t* IA, const Real* b, int tw, double x, double& y) {
  const int32_t n = soften::TableNo(b, tw);
  // The table must be known to exist before it is sorted and read. On either error y is left
  // untouched, so callers must test the result before using it.
  if (CMTABCHK(A, IA, n) != 0) return false;
  TABSORT(A, IA, n);
  if (ERRFLG()) return false;
  TABLOOK(A, IA, x, n, y);
  return true;
}

// Each property word pw[i] whose table word tw[i] is non-zero follows its table at x.
bool Follow(Real* A, int32_t* IA, Real* b, const int* tw, const int* pw, int count, double x) {
  // Stops at the first failing table; properties handled before it keep their new values. A zero
  // table number leaves its property constant.
  for (int i = 0; i < count; ++i) {
    if (soften::TableNo(b, tw[i]) == 0) continue;
    double y = 0;
    if (!Lookup(A, IA, b, tw[i], x, y)) return false;
    b[pw[i]] = static_cast<Real>(y);
  }
  return true;
}

// Checks the strengths and trims both tensile strengths to their envelopes. No table is read here:
// the given strengths hold until plastic strain first grows.
void Initialise(Real* b, ZoneModelState& st) {
  if (ModuliZero(b)) {
    RAISE(err::kZeroModuli);
    return;
  }
  st.zrotac = 0;
  const double phij = b[w::JFRICTION];
  if (BadAngles(b[w::COHESION], b[w::FRICTION], b[w::DILATION]) || b[w::TENSION] < 0.0 ||
      phij >= 89.0 || phij < 0.0) {
    RAISE(err::kBadPlasticProps);
    return;
  }
  // Comes after the range test, which keeps both friction angles below 90 degrees and so their
  // tangents finite.
  CutTension(b, w::TENSION, b[w::COHESION], b[w::FRICTION]);
  CutTension(b, w::JTENSION, b[w::JCOHESION], phij);
}

// Matrix softening from the zone's mean increments.
void SoftenMatrix(Real* A, int32_t* IA, Real* b, double ds, double dt) {
  // Both segments are read at the same new strain x. E_PLASTIC advances after the tables and the
  // range test succeed; on an error it keeps its old value.
  if (ds > 0.0) {
    const double x = static_cast<double>(b[w::E_PLASTIC]) + ds;
    const int tw1[3] = {w::CTABLE, w::FTABLE, w::DTABLE}, pw1[3] = {w::COHESION, w::FRICTION,
                                                                    w::DILATION};
    const int tw2[3] = {w::C2TABLE, w::F2TABLE, w::D2TABLE}, pw2[3] = {w::CO2, w::FR2, w::DI2};
    if (!Follow(A, IA, b, tw1, pw1, 3, x)) return;
    if (b[w::BIMATRIX] == 1 && !Follow(A, IA, b, tw2, pw2, 3, x)) return;
    if (BadAngles(b[w::COHESION], b[w::FRICTION], b[w::DILATION])) {
      RAISE(err::kBadPlasticProps);
      return;
    }
    b[w::E_PLASTIC] = static_cast<Real>(x);
    // Cohesion and friction have just changed, so the apex may now lie below the tensile strength.
    CutTension(b, w::TENSION, b[w::COHESION], b[w::FRICTION]);
  }
  if (dt > 0.0) {
    const double x = static_cast<double>(b[w::ET_PLASTIC]) + dt;
    if (soften::TableNo(b, w::TTABLE) != 0) {
      double y = 0;
      if (!Lookup(A, IA, b, w::TTABLE, x, y)) return;
      // The table can lower the strength but never raise it, which also preserves a cut made by
      // CutTension.
      if (y < b[w::TENSION]) b[w::TENSION] = static_cast<Real>(y);
    }
    b[w::ET_PLASTIC] = static_cast<Real>(x);
  }
}

// Joint softening from the zone's mean increments.
void SoftenJoint(Real* A, int32_t* IA, Real* b, double ds, double dt) {
  // Works as SoftenMatrix does, with the joint's own strains and tables.
  if (ds > 0.0) {
    const double x = static_cast<double>(b[w::EJ_PLASTIC]) + ds;
    const int tw1[3] = {w::CJTABLE, w::FJTABLE, w::DJTABLE};
    const int pw1[3] = {w::JCOHESION, w::JFRICTION, w::JDILATION};
    const int tw2[3] = {w::CJ2TABLE, w::FJ2TABLE, w::DJ2TABLE}, pw2[3] = {w::JC2, w::JF2, w::JD2};
    if (!Follow(A, IA, b, tw1, pw1, 3, x)) return;
    if (b[w::BIJOINT] == 1 && !Follow(A, IA, b, tw2, pw2, 3, x)) return;
    // The second segment is tested whether or not BIJOINT is set.
    if (BadAngles(b[w::JCOHESION], b[w::JFRICTION], b[w::JDILATION]) ||
        BadAngles(b[w::JC2], b[w::JF2], b[w::JD2])) {
      RAISE(err::kBadPlasticProps);
      return;
    }
    b[w::EJ_PLASTIC] = static_cast<Real>(x);
    CutTension(b, w::JTENSION, b[w::JCOHESION], b[w::JFRICTION]);
  }
  if (dt > 0.0) {
    const double x = static_cast<double>(b[w::ETJ_PLASTIC]) + dt;
    if (soften::TableNo(b, w::TJTABLE) != 0) {
      double y = 0;
      if (!Lookup(A, IA, b, w::TJTABLE, x, y)) return;
      // As for the matrix, the joint's tensile strength can only fall here.
      if (y < b[w::JTENSION]) b[w::JTENSION] = static_cast<Real>(y);
    }
    b[w::ETJ_PLASTIC] = static_cast<Real>(x);
  }
}

// One segment of a Mohr-Coulomb envelope.
struct Segment {
  double nphi = 1, npsi = 1, csn = 0, e = 0;
};

// Derives the constants afresh from the current strengths, so softening at the end of one step
// takes effect in the next update. With nphi = 3 and c = 10, csn is 20 * 1.732 = 34.6.
Segment MakeSegment(double c, double phi, double psi, const mohrcore::Moduli& m) {
  Segment s;
  s.nphi = NFactor(phi);
  s.npsi = NFactor(psi);
  s.csn = 2.0 * c * std::sqrt(s.nphi);
  s.e = Denominator(m.a1, m.a2, s.nphi, s.npsi);
  return s;
}

// Matrix update on the call state; returns false on error.
bool Matrix(Real* A, int32_t* IA, Real* b, const mohrcore::Moduli& m, int n,
            ZoneModelState& st) {
  // Does the elastic trial for the whole zone model, picks at most one return (tension, first or
  // second shear segment), and softens the matrix at the last active call. Joint then starts from
  // the stresses left in st.
  const Segment s1 = MakeSegment(b[w::COHESION], b[w::FRICTION], b[w::DILATION], m);
  if (NearSingular(s1.e, m.a1, m.a2)) {
    RAISE(err::kBadPlasticProps);
    return false;
  }
  mohrcore::Trial(m, st);
  mohrcore::Principal p = mohrcore::Decompose(st);
  const double tension = b[w::TENSION];
  const double fs1 = p.sig1 - s1.nphi * p.sig3 + s1.csn;
  const double ft = tension - p.sig3;
  const double h = mohrcore::TensionSelector(p, s1.nphi, s1.csn, tension);

  // Equal friction angles make the segments parallel and dn zero, so no crossing exists; with both
  // cohesions zero the first segment is used alone.
  bool bilinear = b[w::BIMATRIX] == 1 && b[w::FR2] != b[w::FRICTION] &&
                  !(b[w::COHESION] == 0 && b[w::CO2] == 0);
  Segment s2;
  double fs2 = 0, y = 0;
  if (bilinear) {
    s2 = MakeSegment(b[w::CO2], b[w::FR2], b[w::DI2], m);
    fs2 = p.sig1 - s2.nphi * p.sig3 + s2.csn;
    if (NearSingular(s2.e, m.a1, m.a2)) {
      RAISE(err::kBadPlasticProps);
      return false;
    }
    const double dn = s1.nphi - s2.nphi;
    // The point where both segments give the same sig1. With nphi 3 and 2 and csn 2 and 6, s3x =
    // -4 and s1x = (4 - 18) / 1 = -14; both 3 * -4 - 2 and 2 * -4 - 6 give -14.
    const double s3x = (s1.csn - s2.csn) / dn;
    const double s1x = (s1.csn * s2.nphi - s1.nphi * s2.csn) / dn;
    // A crossing at or beyond the tension cut-off leaves no admissible stretch on its tensile
    // side, so the first segment serves alone.
    if (s3x >= tension) {
      bilinear = false;
    } else {
      const double w1 = std::sqrt(1.0 + s1.nphi * s1.nphi) - s1.nphi;
      const double w2 = std::sqrt(1.0 + s2.nphi * s2.nphi) - s2.nphi;
      // The sign of y tells on which side of a dividing line through the crossing the trial lies.
      // In the example above, sig1 = -5 and sig3 = -1 give about -25, hence the first segment;
      // sig1 = -30 and sig3 = -10 give about 45, hence the second.
      y = (p.sig1 - s1x) * (w1 * w2 - 1.0) / (w1 + w2) - (p.sig3 - s3x);
    }
  }

  const Segment* seg = nullptr;
  double fs = 0;
  // The selector h settles the corner between tension and the first shear segment.
  const bool tensile = ft < 0.0 && h >= 0.0;
  if (tensile) {
    const double lt = ft / m.a1;
    mohrcore::TensionReturn(p, m, ft, tension);
    b[w::STATE] = 3;
    work.tension[n] = std::fabs(lt);
  } else if (!bilinear) {
    if (fs1 < 0.0) seg = &s1, fs = fs1;
  } else if (fs1 < 0.0 && y <= 0.0) {
    seg = &s1, fs = fs1;
  } else if (fs2 < 0.0 && y > 0.0) {
    // A trial beyond one segment but on the other's side of the dividing line, and inside that
    // other segment, counts as elastic.
    seg = &s2, fs = fs2;
  }
  if (seg != nullptr) {
    const double lam = fs / seg->e;
    mohrcore::ShearReturn(p, m, lam, seg->npsi);
    b[w::STATE] = 1;
    work.shear[n] = soften::ShearMeasure(lam, seg->npsi);
  }
  // An elastic trial needs no rotation back, since st still holds the trial stresses.
  if (seg != nullptr || tensile) {
    mohrcore::BackToAxes(p, st);
    st.zvisc = 0.0;
  }

  int from = 0, to = 0;
  // Reached by elastic calls too, since another sub-zone may have yielded. Softening here leaves
  // the moduli and joint strengths alone, so Joint can go on with the same m.
  if (soften::LastCall(n, from, to)) {
    SoftenMatrix(A, IA, b, soften::Mean(work.shear, from, to),
                 soften::Mean(work.tension, from, to));
    if (ERRFLG()) return false;
  }
  return true;
}

// Checks the plane of weakness against the stresses the matrix update left, corrects them by
// tension or slip, softens the joint at the last active call and finally turns the plane.
void Joint(Real* A, int32_t* IA, Real* b, const mohrcore::Moduli& m, double g, int n,
           ZoneModelState& st) {
  // 6 is joint slip, 8 joint tension and 7 a past joint yield. Matrix and joint share one state
  // word, so a joint yield in this call replaces the matrix code written just before.
  if (b[w::STATE] == 6 || b[w::STATE] == 8) b[w::STATE] = 7;
  const jointcore::Plane p(b[w::JANGLE]);
  const double cj = b[w::JCOHESION], phij = b[w::JFRICTION], tj = b[w::JTENSION];
  const double tphi = Tan(phij);
  const double sn = p.Normal(st), tau = p.Shear(st), at = std::fabs(tau);
  // Shear strength at this normal stress, compression being negative: cj = 2, tan(phi) = 0.5 and
  // sn = -4 give 4. Slip needs at above it.
  const double fj1 = cj - sn * tphi;
  const double ftj = tj - sn;
  const double alpha = std::sqrt(tphi * tphi + 1.0) - tphi;
  // Zero on the line through the corner of the shear and tension limits; at or below zero, a trial
  // past the tension limit returns in tension.
  const double hj = at - alpha * sn - (cj - (alpha + tphi) * tj);

  const double cj2 = b[w::JC2], phij2 = b[w::JF2];
  bool bilinear = b[w::BIJOINT] == 1 && phij2 != phij && !(cj == 0 && cj2 == 0);
  double fj2 = 0, yj = 0;
  if (bilinear) {
    const double tphi2 = Tan(phij2);
    fj2 = cj2 - sn * tphi2;
    // Normal stress where both segments have equal strength. With cohesions 1 and 3 and tangents 1
    // and 0.5, snx = -2 / 0.5 = -4 and taux = 2.5 / 0.5 = 5; both 1 + 4 and 3 + 2 give 5.
    const double snx = (cj - cj2) / (tphi - tphi2);
    if (snx >= tj) {
      bilinear = false;
    } else {
      const double taux = (cj2 * tphi - cj * tphi2) / (tphi - tphi2);
      // Measured from a line through the crossing, normal to the mean slope of the segments. More
      // compression than snx at at = taux makes yj positive and selects the second segment.
      yj = at - taux - (sn - snx) / Tan(0.5 * (phij + phij2));
    }
  }

  int seg = 0;
  if (ftj < 0.0 && hj <= 0.0) {
    jointcore::TensionReturn(p, m.a1, m.a2, g, ftj, st);
    b[w::STATE] = 8;
    work.jtension[n] = std::fabs(ftj / m.a1);
    st.zvisc = 0.0;
  } else if (!bilinear) {
    if (at - fj1 > 0.0) seg = 1;
  } else if (at - fj1 > 0.0 && yj <= 0.0) {
    seg = 1;
  } else if (at - fj2 > 0.0 && yj > 0.0) {
    seg = 2;
  }
  if (seg != 0) {
    const double fj = seg == 1 ? fj1 : fj2;
    const double fr = seg == 1 ? phij : phij2;
    const double di = seg == 1 ? b[w::JDILATION] : b[w::JD2];
    b[w::STATE] = 6;
    // Takes tau with its sign, although the yield test used its magnitude, so the return can act
    // along the direction of slip.
    const double dlam = jointcore::ShearReturn(p, m.a1, m.a2, g, tau, fj, fr, di, st);
    const double tpsi = Tan(di);
    // Dilation adds to the slip measure; with zero dilation it is just the size of dlam.
    work.jshear[n] = std::fabs(dlam) * std::sqrt(tpsi * tpsi / 3.0 + 1.0);
    st.zvisc = 0.0;
  }

  int from = 0, to = 0;
  // Comes after the return, so this call's stresses used the strengths from before softening.
  if (soften::LastCall(n, from, to)) {
    SoftenJoint(A, IA, b, soften::Mean(work.jshear, from, to),
                soften::Mean(work.jtension, from, to));
    if (ERRFLG()) return;
  }
  // Elastic calls get here as well; a softening error leaves before it.
  jointcore::Turn(p, b[w::JANGLE], st);
}

// Runs the matrix first and the joint on its result, with one set of moduli. An error in Matrix
// skips the joint.
void Update(Real* A, int32_t* IA, Real* b, ZoneModelState& st) {
  if (ModuliZero(b)) {
    RAISE(err::kZeroModuli);
    return;
  }
  const int n = soften::SubZone(st);
  // All four are cleared up front because Matrix and Joint write them on yield alone; a leftover
  // would be averaged as new strain.
  work.shear[n] = work.tension[n] = work.jshear[n] = work.jtension[n] = 0;
  st.zvisc = 1.0;
  // Ages the matrix codes only; the joint codes 6 and 8 are aged in Joint.
  if (b[w::STATE] == 1 || b[w::STATE] == 3) b[w::STATE] = 2;
  const double k = b[w::BULK_MOD];
  const double g = static_cast<double>(b[w::SHEAR_MOD]) * st.zhfac;
  mohrcore::Moduli m;
  m.a1 = k + static_cast<double>(c4by3) * g;
  m.a2 = k - static_cast<double>(c2by3) * g;
  m.g2 = 2.0 * g;
  if (!Matrix(A, IA, b, m, n, st)) return;
  Joint(A, IA, b, m, g, n, st);
}

}  // namespace

void CMSUBIQ(Real* A, int32_t* IA, int32_t blk, ModelService service, ZoneModelState& st) {
  Real* b = A + blk;
  const double g = b[w::SHEAR_MOD];
  const double k = b[w::BULK_MOD];
  switch (service) {
    case ModelService::kStressUpdate:
      Update(A, IA, b, st);
      return;
    case ModelService::kModuli:
      mmod.cmod = k + static_cast<double>(c4by3) * g;
      return;
    case ModelService::kIsotropicStress:
      ElasticIsotropicStress(st, k, g, false);
      return;
    case ModelService::kHysteresis:
      mmod.ihysok = 1;
      return;
    default:  // initialise, also for any other service
      // Gets st as well, because initialising also resets st.zrotac.
      Initialise(b, st);
      return;
  }
}
