// Boundary conductances for the stable flow and thermal time steps: every segment of a
// groundwater leakage item (mode 2) or of a thermal convection, radiation or temperature
// item (mode 3) adds its coefficient times the full segment length, times the undivided
// radius weight in axisymmetry, to the conductance sum of the grid points it spans.
// Radiation is linearised about the largest outside temperature of the item.
#include <cmath>

#include "boundary/applied.h"
#include "boundary/boundary.h"
#include "frame/alloc.h"
#include "grid/recaddr.h"
#include "records/gridrec.h"
#include "records/gpb.h"

namespace {

// Kinds of thermal items and of groundwater items that carry a conductance.
constexpr int32_t kConvection = 1, kRadiation = 2, kTemperature = 5;
constexpr int32_t kLeakage = 4;

bool Counts(int mode, int32_t kind) {
  if (mode == 2) return kind == kLeakage;
  return kind == kConvection || kind == kRadiation || kind == kTemperature;
}

inline double PosX(const Real* A, int32_t rs) { return double(A[rs + gw::X]) + A[rs + gw::XLS]; }
inline double PosY(const Real* A, int32_t rs) { return double(A[rs + gw::Y]) + A[rs + gw::YLS]; }
inline int Dir(int32_t from, int32_t to) { return to >= from ? 1 : -1; }

}  // namespace

void APPCONDS(Real* A, int32_t* IA, int mode) {
  if (mode == 3) {
    if (cfg.itherm == 0) return;
  } else if (mode != 2 || (cfg.igwflo == 0 && cfg.itpflo == 0)) {
    return;
  }
  const int32_t of = mode == 3 ? cfg.ofth2 : cfg.offlow;
  const bool axi = cfg.iaxsym != 0;
  for (int32_t it = mode == 3 ? mp.ithpnt : mp.igwpnt; it != 0; it = IA[it + ai::LINK]) {
    const int32_t kind = IA[it + ai::IX];
    if (!Counts(mode, kind)) continue;
    const bool radiation = mode == 3 && kind == kRadiation;
    const double h = A[it + ai::VAL2];
    aps.apdvx = A[it + ai::DVX(1)];
    aps.apdvy = A[it + ai::DVY(1)];
    const double tmax = std::fabs(double(A[it + ai::VAL(1)])) + std::fabs(aps.apdvx) + std::fabs(aps.apdvy);
    double wa = 1, wb = 1;
    for (int32_t a = IA[it + ai::HEAD]; a != 0; a = IA[a + an::LINK]) {
      const int32_t b = IA[a + an::LINK];
      if (b == 0) break;
      const int32_t ia = IA[a + an::I], ja = IA[a + an::J], ib = IA[b + an::I], jb = IA[b + an::J];
      const int32_t ra = GPREC(ia, ja), rb = GPREC(ib, jb);
      const double xa = PosX(A, ra), xb = PosX(A, rb);
      const double dx = xb - xa, dy = PosY(A, rb) - PosY(A, ra);
      const double len = std::sqrt(dx * dx + dy * dy);
      if (axi) {
        wa = 3 * xa + xb;
        wb = 3 * xb + xa;
      }
      bool first = true;
      for (int32_t j = ja;; j += Dir(ja, jb)) {
        for (int32_t i = ia;; i += Dir(ia, ib)) {
          const int32_t g = GPREC(i, j);
          const double w = first ? wa : wb;
          first = false;
          double s = h * len * w;
          if (radiation) {
            const double t = A[g + OPTW(cfg.oftemp)];
            s *= 2.0 * (t + tmax) * (t * t + tmax * tmax);
          }
          Real& sum = A[g + OPTW(of)];
          sum = static_cast<Real>(sum + s);
          if (i == ib) break;
        }
        if (j == jb) break;
      }
    }
  }
}
