// Zone geometry: areas, centres, triangle areas and corner weights, area-weighted means.
// A zone's record is named either by its offset (the value of GPINDEX) or by its start
// (offset + 1, the entry of word 0); each routine says which. Corners: a = (i,j),
// b = (i+1,j), c = (i+1,j+1), d = (i,j+1); a position is word 0 + word 1 (x) and
// word 2 + word 3 (y).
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
// Signed area of zone (i,j) from the current corner positions: positive in the
// orientation of the GRID mesh, negative for a folded zone.
double ZONEAREA(Real* A, int32_t* IA, int32_t i, int32_t j);
// Mean of the four corner positions (zone start); fills ZoneCornerCoords.
void ZONEMID(Real* A, int32_t* IA, int32_t zone, double& x, double& y);
// Centroid of the quadrilateral (zone offset); (0,0) when the area is not positive.
void ZONECG(Real* A, int32_t* IA, int32_t offset, double& x, double& y);
// Signed areas of the four overlaid triangles of the zone whose record starts at
// `zone` (entry of word 0), from the current corner positions: A = (c,d,a), B = (c,a,b),
// C = (c,d,b), D = (d,a,b); positive for counter-clockwise corners. Also leaves the
// corner coordinates in ZoneCornerCoords.
void ZTRIAREA(Real* A, int32_t* IA, int32_t zone, double& areaA, double& areaB, double& areaC,
              double& areaD);
// Corner weights of a zone (corners 1 (i+1,j+1), 2 (i,j+1), 3 (i,j), 4 (i+1,j)): each
// corner's share of the triangles of the overlays on (zpf.ioffab, zpf.ioffcd), plane
// weights adding up to the zone area; axisymmetric ones weighted by radius.
void AXIWGT(Real* A, int32_t* IA, int32_t zone, double w[4]);
// Area-weighted mean of the four words kA..kD (counted from 1 at the zone start) over
// the zone's triangles; pairs switched off by ioffab / ioffcd count for nothing.
double ZONEAVG(Real* A, int32_t* IA, int32_t zone, int32_t kA, int32_t kB, int32_t kC, int32_t kD);
// True when zone (i,j) is outside the grid or null.
bool ZONEOUT(Real* A, int32_t* IA, int32_t i, int32_t j);
