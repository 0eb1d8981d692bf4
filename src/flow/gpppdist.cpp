// A grid point's pore-pressure change shared out to the zones around it.
#include "flow/flow.h"
#include "frame/alloc.h"
#include "records/gridrec.h"
#include "records/gpb.h"

void GPPPDIST(Real* A, int32_t* IA, int32_t i, int32_t j, double dp) {
  if (cfg.icfats == 0) return;
  static constexpr int32_t kZone[4][2] = {{0, 0}, {-1, 0}, {-1, -1}, {0, -1}};
  for (const auto& d : kZone) {
    const int32_t zi = i + d[0], zj = j + d[1];
    if (zi < 1 || zj < 1 || zi > grd.izones || zj > grd.jzones) continue;
    const int32_t zs = GPINDEX(zi, zj) + 1;
    if (IA[zs + gw::MODEL] == gm::NULLMODEL) continue;
    A[zs + gw::PP] = static_cast<Real>(A[zs + gw::PP] + dp / 4.0);
    double q = dp / 4.0;  // each zone takes the same quarter
    ZPPSTRS(A, IA, zs, q);
  }
}
