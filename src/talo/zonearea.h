// Zone area as TALO and GENERATE ADJUST read it.
#pragma once
#include <cstdint>

#include "frame/build.h"

// Signed area of zone (i,j) from the current corner positions: positive in the
// orientation of the GRID mesh, negative for a folded zone.
double ZONEAREA(Real* A, int32_t* IA, int32_t i, int32_t j);
