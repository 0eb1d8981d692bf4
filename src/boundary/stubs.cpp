// Boundary services not yet built: least forms.
#include "boundary/applied.h"
#include "boundary/boundary.h"
#include "frame/commands.h"
#include "frame/errors.h"
#include "solver/mechstate.h"
#include "state/gpb.h"

// No free field can exist until it is built: each service finds nothing to do.
void FFZINIT(Real*, int32_t*) {}
void FFSETUP(Real*, int32_t*) {}
void FFDAMP(Real*, int32_t*) {}
void FFSTEP(Real*, int32_t*) {}
void FFGWFLOW(Real*, int32_t*) {}
void FFGWPP(Real*, int32_t*) {}
// Without free-field columns a reaction stays with the grid point; columns cannot exist
// until the free field is built, and are refused if met.
void FFREACT(Real*, int32_t*, int32_t, int32_t, int, double&) {
  if (mp.ifflpt != 0) RAISE(90);
}

