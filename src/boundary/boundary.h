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
