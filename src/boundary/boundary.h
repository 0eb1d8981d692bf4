// Services of the boundary conditions and dynamic boundaries used by the solver.
#pragma once
#include <cstdint>

#include "frame/build.h"

// Evaluates the applied list of a kind (1 mechanical) in a pass (1 per step: time-varying
// parts into words 36/37; 2 set-up: constant parts added to words 32/33).
void APPEVAL(Real* A, int32_t* IA, int32_t kind, int32_t pass);
// Copies the applied-condition node of the grid point at icurrec (word 38) into cgp.
void GETAPND(Real* A, int32_t* IA);
// Signed areas of the triangles A (c,d,a), B (c,a,b), C (c,d,b), D (d,a,b) of the zone
// whose record starts at zs, from the current corner positions.
void ZTRIAREA(Real* A, int32_t* IA, int32_t zs, double& aa, double& ab, double& ac, double& ad);
// Runs the zone's model in mcmode 3 and leaves its density and impedances in zrho,
// zimpp and zimps (fluid switch: saturated pore fluid included).
void ZMODULI(Real* A, int32_t* IA, int32_t zs, int32_t fluid);

inline double zrho = 0;   // density of the zone last given to ZMODULI
inline double zimpp = 0;  // its p-wave impedance
inline double zimps = 0;  // its s-wave impedance
