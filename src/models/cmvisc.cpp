// The viscous model (model 7): a Maxwell body. The mean stress follows the bulk modulus;
// the deviator relaxes through a dashpot of viscosity eta in series with the shear
// spring, by the trapezoidal rule over the creep time step.
#include "frame/errors.h"
#include "models/blockwords.h"
#include "models/creepcore.h"
#include "models/elastic.h"
#include "models/modelif.h"
#include "records/gpb.h"

namespace {

namespace w = mw::viscous;

// 2G and G / (2 eta) (0 without a dashpot) into the block.
void Derive(Real* b, double g) {
  const double eta = b[w::VISCOSITY];
  b[w::G2] = static_cast<Real>(2.0 * g);
  b[w::GBY2ETA] = static_cast<Real>(eta > 0.0 ? g / (2.0 * eta) : 0.0);
}

void Update(Real* b, ZoneModelState& st) {
  const double g = static_cast<double>(b[w::SHEAR_MOD]) * st.zhfac;
  Derive(b, g);
  // r from the moduli themselves: the stored G / (2 eta) is rounded in mura_sp.
  const double eta = b[w::VISCOSITY];
  const double r = (eta > 0.0 ? g / (2.0 * eta) : 0.0) * static_cast<double>(sc.crdt);
  if (r > 0.5) {
    RAISE(err::kTimeStepTooLarge);
    return;
  }
  const creep::Split p = creep::SplitCall(st);
  const double g2 = 2.0 * g;
  const double keep = 1.0 - r, div = 1.0 + r;
  const creep::Dev s{(keep * p.s.d11 + g2 * p.de.d11) / div, (keep * p.s.d22 + g2 * p.de.d22) / div,
                     (keep * p.s.d33 + g2 * p.de.d33) / div, (keep * p.s.d12 + g2 * p.de.d12) / div};
  creep::Store(s, p.sm + static_cast<double>(b[w::BULK_MOD]) * p.dv, st);
}

}  // namespace

void CMVISC(Real* A, int32_t*, int32_t blk, ModelService service, ZoneModelState& st) {
  Real* b = A + blk;
  const double k = b[w::BULK_MOD];
  creep::Serve(service, st, k, b[w::SHEAR_MOD], k, 1, [&] { Update(b, st); },
               [&] { Derive(b, b[w::SHEAR_MOD]); });
}
