// Principal-stress trajectories (isostatics): curves traced zone by zone along one
// principal direction of the in-plane zone stresses.
#pragma once
#include <cstdint>

#include "frame/build.h"

// Steps allowed to one curve before it ends where it got to.
inline constexpr int kIsoMaxSteps = 25000;

// Principal direction in [0, pi) of one stress state (which as for ISOSTAT).
void ISOANGLE(double sxx, double syy, double sxy, double& angle, int32_t which);
// Turns angle (in [0, pi)) by pi when that brings it closer to ref (in [0, 2 pi)).
void ISOALIGN(double ref, double& angle);
