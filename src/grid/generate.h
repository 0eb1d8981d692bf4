// GENERATE: positions of the grid points of an (i,j) block; GENERATE ADJUST: smoothing
// and fitting of the grid to a circle, line, arc or polyline.
#pragma once
#include <cstdint>

#include "frame/build.h"

// The GENERATE ADJUST forms of the current line ("adjust", "circle", "line", "arc",
// "table" at token 2). True when the keyword was recognised and the work ended without
// error; false with the error raised, or with no error when the line is none of these.
// A fit that fails leaves every grid point as it was.
bool GENADJ(Real* A, int32_t* IA);

// GENERATE (grid-point positions of an (i,j) block) and GENERATE ADJUST.
void GENCMD(Real* A, int32_t* IA);
