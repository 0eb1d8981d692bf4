// Coordinate extent of an i-j range, for the "var" gradients of PROPERTY and INITIALIZE.
#pragma once
#include <cstdint>

#include "frame/build.h"

// zoneFlag not 0: the corners (current positions) of the selected non-null zones of the
// box; 0: the non-null grid points of the box (base positions, words 0 and 2). keep, when
// given, narrows these to the records (zones or grid points, by record address) it accepts.
// An extent is the maximum minus the minimum; the minima start at 1e20 and the maxima at
// -1e20, so with nothing in the box the extents are -2e20 and the minima 1e20.
void RANGEBOX(Real* A, int32_t* IA, int32_t i1, int32_t j1, int32_t i2, int32_t j2, double& xext,
              double& yext, double& xmin, double& ymin, int32_t zoneFlag,
              bool (*keep)(const int32_t* IA, int32_t rs) = nullptr);
