// Flow services not yet built.
#include "flow/flow.h"
#include "flow/gwflow.h"
#include "frame/commands.h"
#include "frame/errors.h"
#include "state/gpb.h"

// The implicit flow scheme is not built: its set-up refuses, so a run that asks for it
// stops before any step.
void GWIMINIT(Real*, int32_t*) { RAISE(90); }
