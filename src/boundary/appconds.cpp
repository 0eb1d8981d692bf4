// Boundary conductances for the stable flow time step: each groundwater leakage segment
// adds its coefficient times the half segment length (radius-weighted in axisymmetry) to
// the conductance sum (qsum) of its two grid points, as the evaluation lets it act on them.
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

void Add(Real* A, int32_t rs, double v) {
  Real& q = A[rs + OPTW(cfg.offlow)];
  q = static_cast<Real>(q + v);
}

}  // namespace

void APPCONDS(Real* A, int32_t* IA, int mode) {
  if (mode != 2 || cfg.igwflo == 0) return;
  for (int32_t it = mp.igwpnt; it != 0; it = IA[it + ai::LINK]) {
    if (IA[it + ai::IX] != kLeakage) continue;
    const double h = A[it + ai::VAL2];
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
      Add(A, ra, h * hl * wa);
      Add(A, rb, h * hl * wb);
    }
  }
}
