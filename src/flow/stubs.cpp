// Flow and heat services not yet built: least forms.
#include "flow/flow.h"
#include "flow/gwflow.h"
#include "frame/commands.h"
#include "frame/errors.h"
#include "state/gpb.h"

void TRACKCMD(Real*, int32_t*) { RAISE(90); }

void THZONEM(Real*, int32_t*, int32_t) {
  thexpfl = 0;
  thexpgr = 0;
}

// No particle tracks exist until TRACK is built.
void TRKLIST(Real*, int32_t*) {}
// Flow, two-phase flow, heat and particle tracking are not built yet: with no fluid or
// thermal model and no track to carry, each step or time step finds nothing to do.
void THTSTEP(Real*, int32_t*) {}
void THSTRAIN(Real*, int32_t*) {}
void THDTCLR(Real*, int32_t*) {}
void THSTEP(Real*, int32_t*) {}
void TRKSTEP(Real*, int32_t*, int) {}

// The implicit flow scheme is not built: its set-up refuses, so a run that asks for it
// stops before any step.
void GWIMINIT(Real*, int32_t*) { RAISE(90); }
