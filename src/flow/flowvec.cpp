// Flow vectors: every zone's specific discharge into its scratch words 30 and 31, for the
// flow plots and the PRINT flow columns.
#include "boundary/ffield.h"
#include "flow/flow.h"
#include "flow/gwflow.h"
#include "frame/alloc.h"
#include "grid/recaddr.h"
#include "grid/zonegeom.h"
#include "models/modelif.h"
#include "records/gridrec.h"
#include "records/gpb.h"

void FLOWVEC(Real* A, int32_t* IA) {
  GWGRAVSET();
  const bool on = cfg.igwflo != 0 && cfg.iflowon != 0;
  const bool axi = cfg.iaxsym != 0;
  for (int32_t j = 1; j <= grd.jzones; ++j)
    for (int32_t i = 1; i <= grd.izones; ++i) {
      const int32_t zs = GPREC(i, j);
      double qx = 0, qy = 0;
      if (on) {
        ZQFLOW(A, IA, zs, qx, qy);
        if (axi) {
          double xc = 0, yc = 0;
          ZONECG(A, IA, zs - 1, xc, yc);
          if (xc != 0.0) {
            qx /= xc;
            qy /= xc;
          }
        }
      }
      A[zs + gw::SCRATCH] = static_cast<Real>(qx);
      A[zs + gw::SCRATCH + 1] = static_cast<Real>(qy);
    }
  // The zones of the free-field columns carry vertical flow only.
  if (mp.ifflpt != 0) {
    for (int side = 1; side <= 2; ++side)
      for (int32_t j = 1; j <= grd.jzones; ++j) {
        const int32_t zs = FFROW(side, j);
        double qy = 0;
        if (on) FFZDISCH(A, IA, zs, qy);
        A[zs + gw::SCRATCH] = 0;
        A[zs + gw::SCRATCH + 1] = static_cast<Real>(qy);
      }
  }
}
