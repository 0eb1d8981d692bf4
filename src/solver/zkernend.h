// End-of-zone pieces shared by the plane and axisymmetric zone kernels.
#pragma once
#include <cmath>

#include "frame/build.h"
#include "frame/errors.h"
#include "grid/recaddr.h"
#include "records/gridrec.h"
#include "records/gpb.h"

// Area of triangle t of a zone with its corners at (x, y) in the order c, d, a, b:
// A = (c,d,a), B = (c,a,b), C = (c,d,b), D = (d,a,b); positive when counterclockwise.
inline double ZoneTriangleArea(const double* x, const double* y, int t) {
  constexpr int tri[4][3] = {{0, 1, 2}, {0, 2, 3}, {0, 1, 3}, {1, 2, 3}};
  const int p = tri[t][0], q = tri[t][1], r = tri[t][2];
  return 0.5 * ((x[q] - x[p]) * (y[r] - y[p]) - (x[r] - x[p]) * (y[q] - y[p]));
}

// Whether a triangle of a pair in use (offab, offcd: the pairs switched off) has no
// positive area with the corners at (x, y). The kernels' strains and corner forces hold
// for counterclockwise triangles only.
inline bool PairTriangleFlat(const double* x, const double* y, bool offab, bool offcd) {
  for (int t = 0; t < 4; ++t)
    if (!(t < 2 ? offab : offcd) && !(ZoneTriangleArea(x, y, t) > 0.0)) return true;
  return false;
}

// Large strain: whether the increment (ux, uy), taken at the corners' middle positions
// (x, y), leaves a triangle of a pair in use flat there: not positive, or not above a
// millionth of its area where the increment ends (x + ux/2, y + uy/2). A step's increment
// of a valid grid changes no triangle by such a factor; one that does divides by an area
// lost in the rounding of the positions.
inline bool IncrementFlattens(const double* x, const double* y, const double* ux, const double* uy,
                              bool offab, bool offcd) {
  constexpr double kFlat = 1e-6;
  double xe[4], ye[4];
  for (int k = 0; k < 4; ++k) {
    xe[k] = x[k] + 0.5 * ux[k];
    ye[k] = y[k] + 0.5 * uy[k];
  }
  for (int t = 0; t < 4; ++t) {
    if (t < 2 ? offab : offcd) continue;
    const double mid = ZoneTriangleArea(x, y, t);
    if (!(mid > 0.0) || mid <= kFlat * ZoneTriangleArea(xe, ye, t)) return true;
  }
  return false;
}

// Large strain: whether the increment leaves the zone no volume by the density update
// dens / (1 + eb), eb the mean volumetric increment of its pairs in use: 1 + eb not
// positive, or a density beyond the stored reals.
inline bool IncrementEmptiesZone(double dens, double eb) {
  return !(1.0 + eb > 0.0) || !std::isfinite(static_cast<Real>(dens / (1.0 + eb)));
}

// Error 21 (bad geometry) naming the zone whose record starts at zs.
inline void BadZoneGeometry(int32_t zs) {
  int32_t i = 0, j = 0;
  GPIJ(zs - 1, i, j);
  RAISEIJ(err::kBadGeometry, i, j);
}

// Stores the zone's area-weighted mean dynamic stresses (sxx, sxy, syy, szz).
inline void StoreDynamicMeans(Real* A, int32_t zs, const double m[4]) {
  A[zs + OPTW(cfg.ofdsxx)] = static_cast<Real>(m[0]);
  A[zs + OPTW(cfg.ofdsxy)] = static_cast<Real>(m[1]);
  A[zs + OPTW(cfg.ofdsyy)] = static_cast<Real>(m[2]);
  A[zs + OPTW(cfg.ofdszz)] = static_cast<Real>(m[3]);
}

// Mean over the four triangles of the stress norm, the fast-flow scale of the zone.
inline double ZoneStressNorm(const Real* A, int32_t zs) {
  double norm = 0;
  for (int t = 0; t < 4; ++t) {
    const Real* w = A + zs + gw::TRI_SXX(t);
    const double s33 = A[zs + gw::TRI_SZZ(t)];
    norm += std::sqrt(double(w[0]) * w[0] + double(w[2]) * w[2] + s33 * s33 + double(w[1]) * w[1]);
  }
  return 0.25 * norm;
}
