// Line profiles: one grid quantity sampled at evenly spaced points of a straight line,
// shared by PRINT (a table) and PLOT (a graph of value against distance).
//
// Profile code: names the quantity and its domain. The grid-point codes are listed in
// ProfileOnGridPoints; every other code (-1 included) samples zones at their centres.
#pragma once
#include <cstdint>

#include "frame/build.h"

// Value of word selector w (word number + 1) at (x, y): the nearest candidate outright
// when it is ten times nearer than the next, else the plane through three candidates.
// none = 1 (value 0) when the point lies in no live zone or no plane can be fitted. Polls
// ESC per record; returns at once (none = 1) while an error is pending.
void PROFSAMP(Real* A, int32_t* IA, int32_t w, int32_t code, double x, double y, double& value,
              int32_t& none);
// Fills word 30 (and the integer word 31 mark) of the code's domain with the quantity.
void PROFPREP(Real* A, int32_t* IA, int32_t code);

// The ten candidate slots of the sampler (index 0 unused): distance, position, value; an
// empty slot has distance 1e20.
struct ProfileSlots {
  double d[11], x[11], y[11], q[11];
};
// Inverse by the adjugate over the determinant; the zero matrix when it is singular.
void INV3X3(const double m[3][3], double inv[3][3]);
