// Fillers of the vector plots' scratch words (grid-record words 30 and 31).
#pragma once
#include <cstdint>

#include "frame/build.h"

// The reaction forces: the unbalanced forces of every grid point, each component kept
// only where it is fixed (grid points of structural elements keep both); in axisymmetry
// times the radius (on the axis a quarter of the radius of the next grid point in i).
void ReactionForceVectors(Real* A, int32_t* IA);
