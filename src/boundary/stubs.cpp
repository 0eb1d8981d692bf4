// Boundary services not yet built: least forms.
#include <cmath>

#include "boundary/boundary.h"
#include "frame/commands.h"
#include "records/gridrec.h"
#include "models/modelif.h"
#include "solver/mechstate.h"
#include "state/gpb.h"

void APPLYCMD(Real*, int32_t*, int) {}
void IEBCMD(Real*, int32_t*) {}

// No applied conditions can exist yet: nothing to evaluate.
void APPEVAL(Real*, int32_t*, int32_t, int32_t) {}

void GETAPND(Real*, int32_t*) {
  cgp.kindx = cgp.kindy = 0;
  cgp.cosa = 1;
  cgp.sina = 0;
  cgp.appx = cgp.appy = 0;
}

void ZMODULI(Real* A, int32_t* IA, int32_t zs, int32_t fluid) {
  const int32_t old = mcmode;
  mcmode = 3;
  mmod.cmod = mmod.gmod = 0;
  zimpp = zimps = 0;
  if (IA[zs + gw::MODEL] == 1) {
    mcmode = old;
    return;
  }
  ZMODCALL(A, IA, zs);
  double rho = A[zs + gw::DENS];
  double m = mmod.cmod;
  if (fluid != 0 && cfg.igwflo != 0) {
    const int32_t blk = IA[zs + cfg.ofgwblk - 1];
    const double n = blk != 0 ? double(A[blk]) : 0.0;
    double sat = 0, kf = 0;
    const int32_t rec[4] = {zs, zs + grd.ioffi, zs + grd.ioffij, zs + grd.ioffj};
    for (int32_t r : rec) {
      sat += A[r + cfg.ofsat - 1];
      kf += A[r + cfg.offmod - 1];
    }
    sat *= 0.25;
    kf *= 0.25;
    rho += n * sat * mset.rhow;
    if (n > 0) m += kf / n;
  }
  if (rho > 0) {
    zimpp = rho * std::sqrt(m / rho);
    zimps = rho * std::sqrt(mmod.gmod / rho);
  }
  zrho = rho;
  mcmode = old;
}
// No applied conditions exist until APPLY is built.
void PRAPPLY(Real*, int32_t*, int) {}

// No applied condition, infinite elastic boundary or free field can exist until APPLY and
// IEBOUNDARY are built: each service finds its list empty and returns at once.
void APPPRUNE(Real*, int32_t*) {}
int APPHASFF(Real*, int32_t*, int) { return 0; }
void IEBPREP(Real*, int32_t*) {}
void IEBVEL(Real*, int32_t*) {}
void FFZINIT(Real*, int32_t*) {}
void FFSETUP(Real*, int32_t*) {}
void FFDAMP(Real*, int32_t*) {}
// The dynamic time step comes with the dynamic boundaries; until then dyndt is left as it is.
void DYNTSTEP(Real*, int32_t*) {}
void FFSTEP(Real*, int32_t*) {}
void FFGWFLOW(Real*, int32_t*) {}
void FFGWPP(Real*, int32_t*) {}
