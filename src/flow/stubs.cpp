// Flow and heat services not yet built: least forms.
#include "flow/flow.h"
#include "flow/gwflow.h"
#include "frame/commands.h"
#include "frame/errors.h"
#include "state/gpb.h"

// Flow, two-phase flow, heat and particle tracking are not built yet: with no fluid or
// thermal model and no track to carry, each step or time step finds nothing to do.
void TPTSTEP(Real*, int32_t*, int) {}
void TPFINIT(Real*, int32_t*) {}
void TPZSTEP(Real*, int32_t*) {}
void TPGSTEP(Real*, int32_t*) {}
void TPMECH(Real*, int32_t*) {}

// The implicit flow scheme is not built: its set-up refuses, so a run that asks for it
// stops before any step.
void GWIMINIT(Real*, int32_t*) { RAISE(90); }
