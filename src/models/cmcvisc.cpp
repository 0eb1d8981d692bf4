// The Burgers creep model with Mohr-Coulomb plasticity (model 15): on the deviator a
// Kelvin element (spring Gk, dashpot eta_k) in series with a Maxwell element (spring G,
// dashpot eta), stepped by the trapezoidal rule over the creep time step; elastic in
// volume. The Mohr-Coulomb surface with a tension cut-off bounds the stresses. Means of
// three components are taken with 1/3 rounded to single precision.
#include <algorithm>
#include <cmath>

#include "frame/errors.h"
#include "models/blockwords.h"
#include "models/creepcore.h"
#include "models/elastic.h"
#include "models/modelif.h"
#include "models/mohrcore.h"
#include "models/softening.h"
#include "records/gpb.h"

namespace {

namespace w = mw::cvisc;

// The same rounded third goes into SplitCall and Deviator, so the deviators at entry and at the
// end are formed with one constant.
inline constexpr double kThird = 0.3333333432674408;
// Stands in for a shear modulus of zero or less, because Update divides by 2g.
inline constexpr double kTinyShear = 1.0e-20;

// Plastic increments and new Kelvin strains of the latest call of each sub-zone
// (slots 1..5).
struct CviscWork {
  double shear[6] = {};
  double tension[6] = {};
  creep::Dev kelvin[6] = {};
};
// The slots carry values between the calls of one zone, so all its sub-zones must run on the same
// thread.
thread_local CviscWork work;

// Repairs the moduli first, then checks the strength properties; bad ones raise the error before
// any derived factor is written. Dilation may be negative, friction may not.
void Initialise(Real* b) {
  if (b[w::SHEAR_MOD] <= 0) b[w::SHEAR_MOD] = static_cast<Real>(kTinyShear);
  if (b[w::K_SHEAR_MOD] < 0) b[w::K_SHEAR_MOD] = 0;
  if (b[w::K_VISCOSITY] <= 0) b[w::K_SHEAR_MOD] = 0;
  const double phi = b[w::FRICTION], psi = b[w::DILATION], c = b[w::COHESION];
  if (phi > 89.0 || phi < 0.0 || std::fabs(psi) > 89.0 || c < 0.0 || b[w::TENSION] < 0) {
    RAISE(err::kBadPlasticProps);
    return;
  }
  const double nphi = mohrcore::NFactor(phi);
  b[w::NPHI] = static_cast<Real>(nphi);
  b[w::NPSI] = static_cast<Real>(mohrcore::NFactor(psi));
  b[w::CSQNPHI] = static_cast<Real>(2.0 * c * std::sqrt(nphi));
  // The tension limit may not pass the apex of the shear surface at c / tan(phi): c = 2 with phi =
  // 45 degrees caps it at 2. Without friction there is no apex and the limit stays as given.
  if (phi != 0.0) {
    const double cut = c / std::tan(phi * mohrcore::kDegToRad);
    if (cut < b[w::TENSION]) b[w::TENSION] = static_cast<Real>(cut);
  }
}

creep::Dev Deviator(const ZoneModelState& st) {
  const double sm = (st.zs11 + st.zs22 + st.zs33) * kThird;
  return {st.zs11 - sm, st.zs22 - sm, st.zs33 - sm, st.zs12};
}

void Update(Real* b, ZoneModelState& st) {
  if (b[w::SHEAR_MOD] <= 0) b[w::SHEAR_MOD] = static_cast<Real>(kTinyShear);
  const double g = static_cast<double>(b[w::SHEAR_MOD]) * st.zhfac;
  const int n = soften::SubZone(st);
  work.shear[n] = 0.0;
  work.tension[n] = 0.0;
  work.kelvin[n] = creep::Dev{};
  st.zvisc = 1.0;
  // A zone that yielded before is marked 2 until this call yields again, which sets 1 for shear or
  // 3 for tension.
  if (b[w::STATE] != 0) b[w::STATE] = 2;

  // Creep coefficients; an absent dashpot has no inverse viscosity.
  const double dt = sc.crdt;
  const double etak = b[w::K_VISCOSITY], eta = b[w::VISCOSITY];
  const double invk = etak > 0.0 ? 1.0 / etak : 0.0;
  const double inv = eta > 0.0 ? 1.0 / eta : 0.0;
  // Trapezoidal factors of the Kelvin element: Gk = 1, eta_k = 1 and dt = 1 give a = 0.5, ak = 1/3
  // and bk = 1/6. With dt = 0 they become ak = 1, bk = 0 and bb = cd = 1/(2g), so the trial is
  // purely elastic.
  const double a = static_cast<double>(b[w::K_SHEAR_MOD]) * dt * invk / 2.0;
  const double ak = (1.0 - a) / (1.0 + a);
  const double bk = dt * invk / (4.0 * (1.0 + a));
  const double x = (dt / 4.0) * (invk / (1.0 + a) + inv);
  const double bb = 1.0 / (2.0 * g) - x;
  const double cd = 1.0 / (2.0 * g) + x;

  // Trial stresses.
  const creep::Split p = creep::SplitCall(st, kThird);
  const creep::Dev ek{b[w::K_EXX], b[w::K_EYY], b[w::K_EZZ], b[w::K_EXY]};
  const double k = b[w::BULK_MOD];
  // The deviatoric strain increment is the sum of the spring, Maxwell and Kelvin parts, each
  // linear in the old and new stress; this solves that sum for the new stress.
  const creep::Dev trial{(p.de.d11 + bb * p.s.d11 - (ak - 1.0) * ek.d11) / cd,
                         (p.de.d22 + bb * p.s.d22 - (ak - 1.0) * ek.d22) / cd,
                         (p.de.d33 + bb * p.s.d33 - (ak - 1.0) * ek.d33) / cd,
                         (p.de.d12 + bb * p.s.d12 - (ak - 1.0) * ek.d12) / cd};
  creep::Store(trial, p.sm + k * p.dv, st);

  // Plastic correction in principal stresses.
  mohrcore::Principal pr = mohrcore::Decompose(st);
  const double nphi = b[w::NPHI], npsi = b[w::NPSI], csn = b[w::CSQNPHI];
  const double ten = b[w::TENSION];
  mohrcore::Moduli m;
  m.a1 = k + (2.0 / 3.0) * (0.5 / cd);
  m.a2 = k - kThird * (0.5 / cd);
  const double e = mohrcore::Denominator(m.a1, m.a2, nphi, npsi);
  // Tension is positive here and a negative value means yield: sig1 = -6, sig3 = -1, nphi = 3 and
  // csn = 2 give fs = -1.
  const double fs = pr.sig1 - nphi * pr.sig3 + csn;
  const double ft = ten - pr.sig3;
  if (ft < 0.0 || fs < 0.0) {
    // Shear is certain while the tension limit holds; once it is exceeded, the sign of the
    // selector decides between the two returns.
    const bool shear = ft >= 0.0 || mohrcore::TensionSelector(pr, nphi, csn, ten) < 0.0;
    if (shear) {
      if (mohrcore::NearSingular(e, m.a1, m.a2)) {
        RAISE(err::kBadPlasticProps);
        return;
      }
      const double lam = fs / e;
      mohrcore::ShearReturn(pr, m, lam, npsi);
      b[w::STATE] = 1;
      // The principal plastic strains are lam, 0 and -lam * npsi; their mean is removed before the
      // invariant is taken. For lam = 3 and npsi = 1 the mean is 0 and the result 3.
      const double mm = (lam - lam * npsi) * kThird;
      const double d1 = lam - mm, d3 = -lam * npsi - mm;
      work.shear[n] = std::sqrt(0.5 * (d1 * d1 + mm * mm + d3 * d3));
    } else {
      mohrcore::TensionReturn(pr, m, ft, ten);
      b[w::STATE] = 3;
      work.tension[n] = -ft / m.a1;
    }
    mohrcore::BackToAxes(pr, st);
    st.zvisc = 0.0;
  }

  // Kelvin strains of the sub-zone from the deviators at entry and at the end.
  const creep::Dev now = Deviator(st);
  work.kelvin[n] = {ak * ek.d11 + bk * (now.d11 + p.s.d11), ak * ek.d22 + bk * (now.d22 + p.s.d22),
                    ak * ek.d33 + bk * (now.d33 + p.s.d33), ak * ek.d12 + bk * (now.d12 + p.s.d12)};

  int from = 0, to = 0;
  // The block keeps the old Kelvin strains until the last call, so each sub-zone starts from the
  // same values.
  if (!soften::LastCall(n, from, to)) return;
  // A range starting at slot 5 leaves the stored Kelvin strains as they are, but still adds to the
  // plastic sums below.
  if (from != 5) {
    creep::Dev mean;
    for (int i = from; i <= to; ++i) {
      mean.d11 += work.kelvin[i].d11;
      mean.d22 += work.kelvin[i].d22;
      mean.d33 += work.kelvin[i].d33;
      mean.d12 += work.kelvin[i].d12;
    }
    const double f = 1.0 / (to - from + 1);
    b[w::K_EXX] = static_cast<Real>(mean.d11 * f);
    b[w::K_EYY] = static_cast<Real>(mean.d22 * f);
    b[w::K_EZZ] = static_cast<Real>(mean.d33 * f);
    b[w::K_EXY] = static_cast<Real>(mean.d12 * f);
  }
  const double ds = soften::Mean(work.shear, from, to);
  const double dtn = soften::Mean(work.tension, from, to);
  if (ds > 0.0) b[w::E_PLASTIC] = static_cast<Real>(b[w::E_PLASTIC] + ds);
  if (dtn > 0.0) b[w::ET_PLASTIC] = static_cast<Real>(b[w::ET_PLASTIC] + dtn);
}

}  // namespace

void CMCVISC(Real* A, int32_t*, int32_t blk, ModelService service, ZoneModelState& st) {
  Real* b = A + blk;
  const double k = b[w::BULK_MOD];
  // The larger shear modulus goes only to Serve; Update reads both moduli from the block itself.
  const double g = std::max(static_cast<double>(b[w::SHEAR_MOD]), double(b[w::K_SHEAR_MOD]));
  creep::Serve(service, st, k, g, k, 1, [&] { Update(b, st); }, [&] { Initialise(b); });
}
