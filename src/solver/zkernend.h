// End-of-zone pieces shared by the plane and axisymmetric zone kernels.
#pragma once
#include <cmath>

#include "frame/build.h"
#include "frame/errors.h"
#include "grid/recaddr.h"
#include "records/gridrec.h"
#include "records/gpb.h"

// Large strain: whether the increment lays a triangle flat, from the triangle's area mid
// at the middle positions the kernel works at and the gradients there of the increment
// (uxx = dux/dx, uxy = dux/dy, uyx = duy/dx, uyy = duy/dy): mid not positive, or not above
// a millionth of the area where the increment ends, mid det(I + grad/2). A step's
// increment of a valid grid changes no triangle by such a factor; one that does has
// divided by an area lost in the rounding of the positions.
inline bool IncrementFlattensTriangle(double mid, double uxx, double uxy, double uyx, double uyy) {
  const double grow = (1.0 + 0.5 * uxx) * (1.0 + 0.5 * uyy) - 0.25 * uxy * uyx;
  return !(mid > 0.0) || !(grow < 1e6);
}

// Large strain: whether the increment leaves the zone no volume by the density update
// dens / (1 + eb), eb the mean volumetric increment of its pairs in use. (A positive 1 + eb
// is at least 2^-53, so no density a model holds goes beyond the stored reals.)
inline bool IncrementEmptiesZone(double eb) { return !(1.0 + eb > 0.0); }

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
