// Principal-stress trajectories (isostatics): curves traced zone by zone along one
// principal direction of the in-plane zone stresses.
#pragma once
#include <cstdint>

#include "frame/build.h"

// Steps allowed to one curve before it ends where it got to.
inline constexpr int kIsoMaxSteps = 25000;

// Principal direction in [0, pi) of one stress state (which as for ISOSTAT).
void ISOANGLE(double sxx, double syy, double sxy, double& angle, int32_t which);
// Principal direction in [0, pi) of the mean stresses of zone (i, j).
void ISODIR(Real* A, int32_t* IA, int32_t i, int32_t j, double& angle, int32_t which);
// Turns angle (in [0, pi)) by pi when that brings it closer to ref (in [0, 2 pi)).
void ISOALIGN(double ref, double& angle);
// Direction (dx, dy) at (x, y) in zone (i, j), interpolated from the zone and the two zones
// sharing its corner nearest the point; travel angle u. PTINZONE must have been called for
// (i, j) and (x, y) last. (dx, dy) stays when no interpolation is possible.
void ISOINTRP(Real* A, int32_t* IA, int32_t i, int32_t j, double x, double y, double u, double& dx,
              double& dy, int32_t which);
// Draws the point chain of the header record as one line.
void ISODRAW(Real* A, int32_t* IA, int32_t head);
