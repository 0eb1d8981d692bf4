// Boundary conductances for the stable flow and thermal time steps: each groundwater
// leakage segment adds its coefficient times the half segment length (radius-weighted in
// axisymmetry) to the conductance sum (qsum) of its two grid points, as the evaluation lets
// it act on them; thermal convection and radiation segments do the same to the thermal
// conductance sum, radiation linearised about the largest outside temperature.
#include <cmath>

#include "boundary/applied.h"
#include "boundary/boundary.h"
#include "frame/alloc.h"
#include "grid/recaddr.h"
#include "records/gridrec.h"
#include "state/gpb.h"

namespace {

constexpr int kLeakage = 4;

int32_t NodeRec(const int32_t* IA, int32_t node) { return IA[node + an::GP] + 1; }

void Add(Real* A, int32_t rs, double v, int32_t of) {
  Real& q = A[rs + OPTW(of)];
  q = static_cast<Real>(q + v);
}

constexpr int kConvection = 1, kRadiation = 2;

}  // namespace

void APPCONDS(Real* A, int32_t* IA, int mode) {
  const bool therm = mode == 3;
  if (therm ? cfg.itherm == 0 : (mode != 2 || cfg.igwflo == 0)) return;
  const int32_t of = therm ? cfg.ofth2 : cfg.offlow;
  for (int32_t it = therm ? mp.ithpnt : mp.igwpnt; it != 0; it = IA[it + ai::LINK]) {
    const int32_t kind = IA[it + ai::IX];
    if (therm && IA[it + ai::INT] == 1) continue;
    if (therm ? (kind != kConvection && kind != kRadiation) : kind != kLeakage) continue;
    const double h = A[it + ai::VAL2];
    const double tmax = std::fabs(double(A[it + ai::VAL(1)])) + std::fabs(double(A[it + ai::DVX(1)])) +
                        std::fabs(double(A[it + ai::DVY(1)]));
    // Conductance per unit coefficient at a grid point: radiation (T^4 - Tmax^4)/(T - Tmax)
    // with Tmax for the outside temperature, doubled.
    auto factor = [&](int32_t rs) {
      if (!therm || kind != kRadiation) return 1.0;
      const double t = A[rs + OPTW(cfg.oftemp)];
      return 2.0 * (t + tmax) * (t * t + tmax * tmax);
    };
    for (int32_t a = IA[it + ai::HEAD]; a != 0; a = IA[a + an::LINK]) {
      const int32_t b = IA[a + an::LINK];
      if (b == 0) break;
      const int32_t ra = NodeRec(IA, a), rb = NodeRec(IA, b);
      const double xa = double(A[ra + gw::X]) + A[ra + gw::XLS], ya = double(A[ra + gw::Y]) + A[ra + gw::YLS];
      const double xb = double(A[rb + gw::X]) + A[rb + gw::XLS], yb = double(A[rb + gw::Y]) + A[rb + gw::YLS];
      const double hl = 0.5 * std::sqrt((xb - xa) * (xb - xa) + (yb - ya) * (yb - ya));
      double wa = 1, wb = 1;
      if (cfg.iaxsym != 0) {
        wa = (3 * xa + xb) / 4;
        wb = (3 * xb + xa) / 4;
      }
      Add(A, ra, h * hl * wa * factor(ra), of);
      Add(A, rb, h * hl * wb * factor(rb), of);
    }
  }
}
