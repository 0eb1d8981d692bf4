#include "frame/commands.h"
#include "solver/mechsolve.h"

void STEPCMD(Real*, int32_t*) {}

// Axisymmetric kernel: not yet built.
void ZKERNAXI(Real*, int32_t*, int32_t, int32_t, ModelRoutine) {}
