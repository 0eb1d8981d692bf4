// Zone pore pressures from the grid-point pressures of a flow grid.
#include "flow/flow.h"
#include "frame/alloc.h"
#include "records/gridrec.h"
#include "grid/recaddr.h"
#include "records/gpb.h"

namespace {

// Mean of an option field over the four corners of zone (i,j).
double CornerMean(const Real* A, int32_t i, int32_t j, int32_t of) {
  const int32_t w = OPTW(of);
  // The first operand is widened to double, so the whole sum runs in double even when Real is
  // float.
  return 0.25 * (static_cast<double>(A[GPREC(i, j) + w]) + A[GPREC(i + 1, j) + w] +
                 A[GPREC(i + 1, j + 1) + w] + A[GPREC(i, j + 1) + w]);
}

}  // namespace

// Sets each zone's pressure to the mean of its four corners and hands the change to ZPPSTRS. Null
// zones keep their old pressure and stresses.
void ZPPMEAN(Real* A, int32_t* IA) {
  for (int32_t j = 1; j <= grd.jzones; ++j)
    for (int32_t i = 1; i <= grd.izones; ++i) {
      const int32_t zs = GPREC(i, j);
      if (IA[zs + gw::MODEL] == gm::NULLMODEL) continue;
      const Real old = A[zs + gw::PP];
      A[zs + gw::PP] = static_cast<Real>(CornerMean(A, i, j, cfg.ofgpp));
      // The change is taken from the stored, rounded pressure, so the stresses follow what the
      // zone really holds. ZPPSTRS may scale dp in place.
      double dp = static_cast<double>(A[zs + gw::PP]) - old;
      ZPPSTRS(A, IA, zs, dp);
    }
}

// Weights the two corner-mean pressures by mean saturation: s = 0.75 with means 100 and 20 gives
// 80. Total stresses are left alone here.
void ZPP2PH(Real* A, int32_t* IA) {
  for (int32_t j = 1; j <= grd.jzones; ++j)
    for (int32_t i = 1; i <= grd.izones; ++i) {
      const int32_t zs = GPREC(i, j);
      if (IA[zs + gw::MODEL] == gm::NULLMODEL) continue;
      const double s = CornerMean(A, i, j, cfg.ofsat);
      A[zs + gw::PP] = static_cast<Real>(s * CornerMean(A, i, j, cfg.ofgpp) +
                                         (1.0 - s) * CornerMean(A, i, j, cfg.oftp2));
    }
}
