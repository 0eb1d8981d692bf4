// Boundary services not yet built: least forms.
#include "boundary/boundary.h"
#include "frame/commands.h"
#include "frame/errors.h"
#include "solver/mechstate.h"
#include "state/gpb.h"

// APPLY, INTERIOR and IEBOUNDARY are not built yet: refused.
void APPLYCMD(Real*, int32_t*, int) { RAISE(90); }
void IEBCMD(Real*, int32_t*) { RAISE(90); }

// No command can put an item in the applied lists until APPLY is built: nothing to evaluate.
void APPEVAL(Real*, int32_t*, int32_t, int32_t) {}

// The PRINT APPLY listing is not built yet: refused.
void PRAPPLY(Real*, int32_t*, int) { RAISE(90); }

// No applied condition, infinite elastic boundary or free field can exist until APPLY and
// IEBOUNDARY are built: each service finds its list empty and returns at once.
void APPPRUNE(Real*, int32_t*) {}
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
// Without free-field columns a reaction stays with the grid point; columns cannot exist
// until the free field is built, and are refused if met.
void FFREACT(Real*, int32_t*, int32_t, int32_t, int, double&) {
  if (mp.ifflpt != 0) RAISE(90);
}
