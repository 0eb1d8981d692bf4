// End-of-zone pieces shared by the plane and axisymmetric zone kernels.
#pragma once
#include <cmath>

#include "frame/build.h"
#include "grid/recaddr.h"
#include "records/gridrec.h"
#include "records/gpb.h"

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
