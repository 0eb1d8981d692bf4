// The plot items: each draws through the graphics kernel and writes its caption as a
// legend line.
#pragma once
#include <cstdint>

#include "frame/build.h"

// The grid items, by kind: 1 grid, 2 boundary; 3 grid and 5 boundary magnified so that
// the largest visible displacement shows as 1/14 of the window width (left in pltmax);
// 4 grid and 6 boundary magnified by pltmax.
void GRIDPLOT(Real* A, int32_t* IA, int32_t kind);
// Draws side 1-4 (top, right, bottom, left) of zone (i,j) when it is a boundary side not yet
// drawn, with a move to its start first when penUp is set; drawn = 1 when drawn now,
// seen = 1 when drawn before; both 0 for a side that is no boundary side.
void BNDEDGE(Real* A, int32_t* IA, int32_t i, int32_t j, int32_t side, int32_t& drawn, int32_t& seen,
             int32_t penUp);
// Follows the boundary on from the side just drawn until it meets a drawn side.
void GRIDLINE(Real* A, int32_t* IA, int32_t i, int32_t j, int32_t side);
// Steps (i,j) to the zone across a side: 1 j+1, 2 i+1, 3 j-1, 4 i-1, any other j+1.
void BNDSTEP(int32_t& i, int32_t& j, int32_t side);
// True when grid point (i,j) lies on a boundary: the outer rows and columns, and non-null
// grid points next to a null zone.
bool GPINTERI(Real* A, int32_t* IA, int32_t i, int32_t j);
