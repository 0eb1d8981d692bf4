// Boundary services not yet built: least forms.
#include "boundary/boundary.h"
#include "frame/commands.h"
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
