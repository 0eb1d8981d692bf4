// Zone geometry and stress utilities. A zone's record is named either by its offset
// (the value of GPINDEX) or by its start (offset + 1, the entry of word 0); each
// routine says which. Corners: a = (i,j), b = (i+1,j), c = (i+1,j+1), d = (i,j+1);
// a position is word 0 + word 1 (x) and word 2 + word 3 (y).
#pragma once
#include <cstdint>

#include "frame/build.h"

// Corner coordinates left by ZONEMID and ZTRIAREA: x of c, d, a, b; y of c, d, a, b.
struct ZoneCornerCoords {
  double x[4] = {};
  double y[4] = {};
  bool operator==(const ZoneCornerCoords&) const = default;
};
inline ZoneCornerCoords zcc;

// Area of the quadrilateral (zone start); positive when a, b, c, d run counter-clockwise.
// Reads the corners through the corner offsets of CORNOFF.
double ZNAREA(Real* A, int32_t* IA, int32_t zone);
// Mean of the four corner positions (zone start); fills ZoneCornerCoords.
void ZONEMID(Real* A, int32_t* IA, int32_t zone, double& x, double& y);
// Centroid of the quadrilateral (zone offset); (0,0) when the area is not positive.
void ZONECG(Real* A, int32_t* IA, int32_t offset, double& x, double& y);
double DIST2D(double x1, double y1, double x2, double y2);
// Angle of the vector (x, y), -pi (not +pi) on the negative x axis, 0 for the null vector.
double VECANGLE(double y, double x);
// Area-weighted mean of the four words kA..kD (counted from 1 at the zone start) over
// the zone's triangles; pairs switched off by ioffab / ioffcd count for nothing.
double ZONEAVG(Real* A, int32_t* IA, int32_t zone, int32_t kA, int32_t kB, int32_t kC, int32_t kD);
// In-plane principal stress of a zone (zone start): kind 2 the larger, kind 3 its
// direction in degrees, any other kind the smaller. Sets ioffab and ioffcd.
double ZPRINS(Real* A, int32_t* IA, int32_t zone, int kind);
// True when zone (i,j) is outside the grid or null.
bool ZONEOUT(Real* A, int32_t* IA, int32_t i, int32_t j);
