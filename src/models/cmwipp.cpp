// The salt creep model (model 9): elastic volumetric response and the salt creep law, a
// steady-state rate with a temperature factor plus a primary rate that fades with the
// accumulated primary strain. Four passes over the step take the rates at the mean of
// the old and the latest new deviator and primary strain.
#include <cmath>

#include "models/blockwords.h"
#include "models/creepcore.h"
#include "models/elastic.h"
#include "models/modelif.h"
#include "models/softening.h"
#include "records/gpb.h"

namespace {

namespace w = mw::wipp;

// Primary strain of the latest call of each sub-zone (slots 1..5).
thread_local double primary[6] = {};

void Update(Real* b, ZoneModelState& st) {
  const int n = soften::SubZone(st);
  primary[n] = b[w::E_PRIMARY];
  const creep::SaltLaw law = creep::SaltConstants(b, st);
  const double g2 = 2.0 * static_cast<double>(b[w::SHEAR_MOD]) * st.zhfac;
  const double dt = sc.crdt;
  const creep::Split p = creep::SplitCall(st);
  const double ep0 = primary[n];
  creep::Dev s = p.s;
  double ep = ep0;
  for (int pass = 0; pass < 4; ++pass) {
    const creep::Dev bar = pass == 0 ? p.s : creep::Mean(p.s, s);
    const double epbar = pass == 0 ? ep0 : 0.5 * (ep0 + ep);
    const double sum = creep::Square(bar);
    creep::Dev dc;
    double rp = 0.0;
    if (std::fabs(sum) >= 1.0e-8) {
      const double tau = std::sqrt(sum);
      const double rs = creep::SteadyRate(law, creep::kRoot15 * tau, true);
      rp = creep::PrimaryRate(law, rs, epbar);
      dc = creep::Scaled(bar, (rs + rp) * creep::kRoot15 * dt / tau);
    }
    s = creep::Relax(p, g2, dc);
    ep = ep0 + rp * dt;
  }
  creep::Store(s, p.sm + static_cast<double>(b[w::BULK_MOD]) * p.dv, st);
  primary[n] = ep;
  int from = 0, to = 0;
  if (soften::LastCall(n, from, to))
    b[w::E_PRIMARY] = static_cast<Real>(soften::Mean(primary, from, to));
}

}  // namespace

void CMWIPP(Real* A, int32_t*, int32_t blk, ModelService service, ZoneModelState& st) {
  Real* b = A + blk;
  const double k = b[w::BULK_MOD];
  creep::Serve(service, st, k, b[w::SHEAR_MOD], k, 0, [&] { Update(b, st); }, [] {});
}
