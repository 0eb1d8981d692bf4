// The dynamic time step, multi-stepping, the quiet-boundary dashpots and 3-D damping.
#pragma once
#include <cstdint>

#include "frame/build.h"

// Program globals of the dynamic step, not saved: the critical step of the free-field
// columns, the structural damping factors read by the structural law of motion, and 5 once
// the structural step line has been printed in the run.
struct DynStepGlobals {
  double ffdt = 0;    // critical step of the free-field columns
  double sdmpa = 1;   // 1 - salpha*dyndt/2
  double sdmpb = 1;   // 1/(1 + salpha*dyndt/2)
  bool operator==(const DynStepGlobals&) const = default;
};
inline DynStepGlobals dyg;

struct DynStepRunGlobals {
  int32_t istmsg = 0;  // 5: the structural step line has been printed in this run
  bool operator==(const DynStepRunGlobals&) const = default;
};
inline DynStepRunGlobals dygrun;

// Grid-point masses, dyndt with its bounds, inverse masses of grid points, structural
// nodes and attach groups, Rayleigh factors, the quiet dashpots (APPQET) and the
// multi-step ratios. Errors 160 and 112.
void DYNTSTEP(Real* A, int32_t* IA);
// Multi-step ratio of a grid point whose own critical step is `local` under the global
// step: a power of two, at most 32 without a limit, else at most the limit; 0 when the
// local step is at most half the global one; 1 when global <= 0.
int32_t MSTPRAT(double local, double global, int32_t limit);
// Dashpot coefficients of the quiet boundaries (D7, D8), the free-field coupling (D9,
// D10) and 3-D damping (D11); nothing unless SET dynamic is on. A bad quiet segment
// stops it with error 176, 3-D damping without its column with error 140.
void APPQET(Real* A, int32_t* IA);
