// Moduli, density and wave impedances of one zone for the dynamic boundaries and the
// artificial viscosity of the zone kernels.
#include <cmath>

#include "boundary/boundary.h"
#include "flow/flow.h"
#include "grid/recaddr.h"
#include "records/gridrec.h"
#include "models/modelif.h"
#include "records/mechstate.h"
#include "records/gpb.h"

void ZMODULI(Real* A, int32_t* IA, int32_t zs, int32_t fluid) {
  mmod.cmod = mmod.gmod = 0;
  zimpp = zimps = 0;
  if (IA[zs + gw::MODEL] == gm::NULLMODEL) return;
  ZoneModelState st;
  ZMODCALL(A, IA, zs, ModelService::kModuli, st);
  double rho = A[zs + gw::DENS];
  if (rho == 0) return;
  double m = mmod.cmod;
  if (fluid != 0 && cfg.igwflo != 0 && IA[zs + OPTW(cfg.ofgwmod)] != gm::NULLMODEL) {
    double sat = 0, kf = 0;
    const int32_t rec[4] = {zs, zs + grd.ioffi, zs + grd.ioffij, zs + grd.ioffj};
    for (int32_t r : rec) {
      sat += A[r + OPTW(cfg.ofsat)];
      kf += A[r + OPTW(cfg.offmod)];
    }
    sat *= 0.25;
    kf *= 0.25;
    const double n = GWPOROS(A, IA, zs);
    const double alpha = BIOTCOEF(A, IA, zs);
    // A zone without a porosity has no fluid stiffness.
    if (sc.ifastfl == 0 && n > 0) m += alpha * alpha * kf / n;
    if (cfg.itpflo == 0) rho += mset.rhow * n * sat;
  }
  zimpp = rho * std::sqrt(m / rho);
  zimps = rho * std::sqrt(mmod.gmod / rho);
  zrho = rho;
}
