// The salt creep model with plasticity (model 14): the salt creep law on the deviator,
// bounded by a Drucker-Prager shear surface tau + qphi sigma_m = kphi (non-associated,
// qpsi) and a tension cut-off on the mean stress. The plastic rate is found in the same
// four passes as the creep rates.
#include <algorithm>
#include <cmath>

#include "models/blockwords.h"
#include "models/creepcore.h"
#include "models/elastic.h"
#include "models/modelif.h"
#include "models/softening.h"
#include "records/gpb.h"

namespace {

namespace w = mw::pwipp;

inline constexpr double kRoot15 = 1.224744871391589;
inline const double kRoot2 = std::sqrt(2.0);

// Primary strain and plastic strain increment of the latest call of each sub-zone
// (slots 1..5).
struct PwippWork {
  double primary[6] = {};
  double plastic[6] = {};
};
// Holds values between the sub-zone calls of one zone, so those calls must run on the same thread
// up to the last one, which averages them.
thread_local PwippWork work;

// Each pass relaxes the deviator with the current creep and plastic rates, then corrects lam from
// the remaining yield excess. Block strains change at the last active call alone, so earlier
// sub-zones all start from the same primary strain.
void Update(Real* b, ZoneModelState& st) {
  const int n = soften::SubZone(st);
  work.primary[n] = b[w::E_PRIMARY];
  work.plastic[n] = 0.0;
  const double dt = sc.crdt;
  // With a zero time step lam acts as a plain increment over a unit step; otherwise l would be
  // zero and fs / l would divide by it.
  const double dtp = dt == 0.0 ? 1.0 : dt;
  const double qphi = b[w::QVOL], kphi = b[w::KSHEAR], qpsi = b[w::QDIL];
  // The shear surface meets tau = 0 at kphi / qphi, so tension cannot exceed that: kphi 2 and qphi
  // 0.5 give at most 4.
  if (qphi != 0.0) b[w::TENSION] = static_cast<Real>(std::min(double(b[w::TENSION]), kphi / qphi));
  const double ten = b[w::TENSION];
  // ALPHAP and TAUP describe the line through the shear-tension corner that separates the two
  // returns. With qphi 0.75, kphi 2 and ten 1, root is 1.25, alphap 0.5 and taup 0.75; at mean
  // stress 1 the line gives 1.25, as the surface does.
  const double root = std::sqrt(1.0 + qphi * qphi);
  b[w::ALPHAP] = static_cast<Real>(root - qphi);
  b[w::TAUP] = static_cast<Real>(kphi - root * ten);
  if (b[w::STATE] != 0) b[w::STATE] = 2;

  const double k = b[w::BULK_MOD];
  const double g = static_cast<double>(b[w::SHEAR_MOD]) * st.zhfac;
  const double g2 = 2.0 * g;
  // Drop in fs for each unit of lam: g from the deviator, k * qphi * qpsi from the mean stress.
  const double l = (k * qphi * qpsi + g) * dtp;
  const creep::SaltLaw law = creep::SaltConstants(b, st);
  const creep::Split p = creep::SplitCall(st);
  const double strial = p.sm + k * p.dv;
  const double alphap = b[w::ALPHAP], taup = b[w::TAUP];

  double lam = 0.0;
  bool shear = false, tension = false;
  const double ep0 = work.primary[n];
  creep::Dev s = p.s, dp;
  double ep = ep0, smn = strial;
  for (int pass = 0; pass < 4; ++pass) {
    const creep::Dev bar = pass == 0 ? p.s : creep::Mean(p.s, s);
    const double epbar = pass == 0 ? ep0 : 0.5 * (ep0 + ep);
    const double sum = creep::Square(bar);
    creep::Dev dc;
    double rp = 0.0, tau = 0.0;
    if (std::fabs(sum) >= 1.0e-8) {
      tau = std::sqrt(sum);
      const double rs = creep::SteadyRate(law, kRoot15 * tau, !kDoubleBuild);
      rp = creep::PrimaryRate(law, rs, epbar);
      dc = creep::Scaled(bar, (rs + rp) * kRoot15 * dt / tau);
    }
    // Uses lam from the pass before, hence zero in the first pass.
    dp = creep::Scaled(bar, tau != 0.0 ? lam * dtp / (2.0 * tau / kRoot2) : 0.0);
    s = creep::Relax(p, g2, dc, dp);
    if (tension) {
      smn = ten;
      continue;
    }
    smn = p.sm + k * (p.dv - qpsi * lam * dtp);
    if (strial > ten && tau / kRoot2 - alphap * strial - taup <= 0.0) {
      tension = true;
      b[w::STATE] = 3;
      lam = 0.0;
    } else {
      const double fs = std::sqrt(0.5 * creep::Square(s)) + qphi * smn - kphi;
      // Once shear has started, a negative fs also corrects lam, so an overshoot is taken back.
      if (fs > 0.0 || shear) {
        shear = true;
        b[w::STATE] = 1;
        lam += fs / l;
      } else {
        lam = 0.0;
      }
    }
    ep = ep0 + rp * dt;
  }
  creep::Store(s, smn, st);
  work.primary[n] = ep;
  if (lam != 0.0) work.plastic[n] = std::sqrt(0.5 * creep::Square(dp));
  int from = 0, to = 0;
  if (!soften::LastCall(n, from, to)) return;
  b[w::E_PRIMARY] = static_cast<Real>(soften::Mean(work.primary, from, to));
  b[w::E_PLASTIC] = static_cast<Real>(b[w::E_PLASTIC] + soften::Mean(work.plastic, from, to));
}

}  // namespace

void CMPWIPP(Real* A, int32_t*, int32_t blk, ModelService service, ZoneModelState& st) {
  Real* b = A + blk;
  const double k = b[w::BULK_MOD];
  creep::Serve(service, st, k, b[w::SHEAR_MOD], k, 1, [&] { Update(b, st); }, [] {});
}
