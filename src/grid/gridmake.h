// Grid records as GRID lays them out and MODEL marks their null state.
#pragma once
#include <cstdint>

#include "frame/build.h"

// Allocates the records of an nx by ny grid and fills them as GRID does: unit spacing,
// every zone null, the option fields at their defaults. Error 10 when they do not fit.
void GRIDMAKE(Real* A, int32_t* IA, int32_t nx, int32_t ny);
// Null flags of the grid points from the zones' models, and the clearing of what belongs
// to dead zones and points.
void NULLPASS(Real* A, int32_t* IA);

// GRID nx ny (error 5 once a grid exists).
void GRIDCMD(Real* A, int32_t* IA);
// MODEL load file | MODEL [dll] name [name ...] [range].
void MODEL(Real* A, int32_t* IA);
