// Coordinate extent of an i-j range.
#include "grid/rangebox.h"

#include <algorithm>
#include <utility>

#include "frame/alloc.h"
#include "grid/recaddr.h"
#include "records/gpb.h"
#include "records/gridrec.h"

// Folds the coordinates of accepted records into running minima and maxima and takes the extents
// from them at the end. Zones add their four corners and grid points add themselves, both through
// the same accumulator. The box is clipped to the grid first, so callers may pass limits beyond
// it.
void RANGEBOX(Real* A, int32_t* IA, int32_t i1, int32_t j1, int32_t i2, int32_t j2, double& xext,
              double& yext, double& xmin, double& ymin, int32_t zoneFlag,
              bool (*keep)(const int32_t* IA, int32_t rs)) {
  constexpr double kBig = 1e20;
  double x0 = kBig, y0 = kBig, x1 = -kBig, y1 = -kBig;
  auto take = [&](double x, double y) {
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
  };
  if (zoneFlag != 0) {
    // Clipped to the zone counts, not the grid points, because every accepted zone also reads the
    // records at i + 1 and j + 1.
    const int32_t ie = std::min(i2, grd.izones), je = std::min(j2, grd.jzones);
    for (int32_t j = std::max(j1, 1); j <= je; ++j)
      for (int32_t i = std::max(i1, 1); i <= ie; ++i) {
        const int32_t z = GPREC(i, j);
        if (!(IA[z + gw::FLAGS] & gf::SELECTED) || IA[z + gw::MODEL] == gm::NULLMODEL) continue;
        if (keep && !keep(IA, z)) continue;
        for (auto [di, dj] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{1, 1}, std::pair{0, 1}}) {
          const int32_t c = GPREC(i + di, j + dj);
          // The cast comes before the addition, so the sum is formed in double and not rounded to
          // Real.
          take(static_cast<double>(A[c + gw::X]) + A[c + gw::XLS],
               static_cast<double>(A[c + gw::Y]) + A[c + gw::YLS]);
        }
      }
  } else {
    const int32_t ie = std::min(i2, grd.igpts), je = std::min(j2, grd.jgpts);
    for (int32_t j = std::max(j1, 1); j <= je; ++j)
      for (int32_t i = std::max(i1, 1); i <= ie; ++i) {
        const int32_t g = GPREC(i, j);
        if ((IA[g + gw::FLAGS] & gf::NULLGP) || (keep && !keep(IA, g))) continue;
        take(A[g + gw::X], A[g + gw::Y]);
      }
  }
  xext = x1 - x0;
  yext = y1 - y0;
  xmin = x0;
  ymin = y0;
}
