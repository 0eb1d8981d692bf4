// Services of the boundary-conditions subsystem used by the grid, the geometry
// helpers and the solver.
#pragma once
#include <cstdint>

#include "frame/build.h"

// Signed areas of the four overlaid triangles of the zone whose record starts at
// `zone` (entry of word 0), from the current corner positions, with a = (i,j),
// b = (i+1,j), c = (i+1,j+1), d = (i,j+1): A = (c,d,a), B = (c,a,b), C = (c,d,b),
// D = (d,a,b); positive for counter-clockwise corners. Also leaves the corner
// coordinates in ZoneCornerCoords (frame/geometry.h).
void ZTRIAREA(Real* A, int32_t* IA, int32_t zone, double& areaA, double& areaB, double& areaC,
              double& areaD);
// Evaluates the applied list of a kind (1 mechanical) in a pass (1 per step: time-varying
// parts into words 36/37; 2 set-up: constant parts added to words 32/33).
void APPEVAL(Real* A, int32_t* IA, int32_t kind, int32_t pass);
// Copies the applied-condition node of the grid point at icurrec (word 38) into cgp.
void GETAPND(Real* A, int32_t* IA);
// Runs the zone's model in mcmode 3 and leaves its density and impedances in zrho,
// zimpp and zimps (fluid switch: saturated pore fluid included).
void ZMODULI(Real* A, int32_t* IA, int32_t zs, int32_t fluid);

inline double zrho = 0;   // density of the zone last given to ZMODULI
inline double zimpp = 0;  // its p-wave impedance
inline double zimps = 0;  // its s-wave impedance
