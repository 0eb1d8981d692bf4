// The power-law creep model (model 8): elastic, with a deviatoric creep rate that is a
// two-term power law of the von Mises stress. Four passes over the step take the rate at
// the mean of the old deviator and the latest new one.
#include <cmath>

#include "models/blockwords.h"
#include "models/creepcore.h"
#include "models/elastic.h"
#include "models/modelif.h"
#include "records/gpb.h"

namespace {

namespace w = mw::power;

void Update(const Real* b, ZoneModelState& st) {
  const double g2 = 2.0 * static_cast<double>(b[w::SHEAR_MOD]) * st.zhfac;
  const double a1 = b[w::A_1], a2 = b[w::A_2], n1 = b[w::N_1], n2 = b[w::N_2];
  const double rs1 = b[w::RS1], rs2 = b[w::RS2];
  const double dt = sc.crdt;
  const creep::Split p = creep::SplitCall(st);
  creep::Dev s = p.s;
  for (int pass = 0; pass < 4; ++pass) {
    const creep::Dev bar = pass == 0 ? p.s : creep::Mean(p.s, s);
    const double sum = creep::Square(bar);
    creep::Dev dc;
    if (std::fabs(sum) >= 1.0e-8) {
      const double tau = std::sqrt(sum);
      const double sv = creep::kRoot15 * tau;
      double rate = 0.0;
      if (sv >= rs1) rate += a1 * std::pow(sv, n1);
      if (sv <= rs2) rate += a2 * std::pow(sv, n2);
      dc = creep::Scaled(bar, rate * creep::kRoot15 * dt / tau);
    }
    s = creep::Relax(p, g2, dc);
  }
  creep::Store(s, p.sm + static_cast<double>(b[w::BULK_MOD]) * p.dv, st);
}

}  // namespace

void CMPOWER(Real* A, int32_t*, int32_t blk, ModelService service, ZoneModelState& st) {
  const Real* b = A + blk;
  const double k = b[w::BULK_MOD];
  creep::Serve(service, st, k, b[w::SHEAR_MOD], k, 0, [&] { Update(b, st); }, [] {});
}
