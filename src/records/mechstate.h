// Working words of the mechanical step routines (masses, zone kernel, law of motion):
// the accumulators of one sub-step, never saved. The saved settings they read are words
// of the global parameter block (sc, mset, fset, dmp, wat).
#pragma once
#include <cstdint>

#include "frame/build.h"
#include "records/gpb.h"

// Results of the last mechanical sub-step that are not saved.
inline Real gmratio = 0;       // smallest zone geometry ratio (mass pass)
inline Real axtol = 0;         // axis tolerance of axisymmetric grids (mass pass)
inline int32_t nzupd = 0;      // zones updated in the zone loop
inline double zsmsum = 0;      // sum of their stress measures
inline double zsmmean = 0;     // zsmsum / nzupd: reference of the force ratio
inline double fsnmax = 0;      // largest zone stress norm under fast flow

// Record start of the zone or grid point being processed by the loops.
inline int32_t icurrec = 0;

// 1 when the step measures the force ratio (zone stress measures, FMEAS, FRATIO, ratmax);
// the cycle leaves it out of the steps whose ratio nothing reads.
inline int32_t imeasure = 1;

// The grid point handed to the law of motion, filled by the grid-point loop (applied
// condition values through GETAPND).
struct CurGridPoint {
  int32_t ifixx = 0, ifixy = 0;    // fixed in x, in y
  int32_t iskew = 0;               // applied conditions in local axes
  int32_t iquietx = 0, iquiety = 0;
  int32_t iapnd = 0;               // applied-condition record, 0 = none
  int32_t kindx = 0, kindy = 0;    // condition kinds of x and y (1 = applied velocity)
  double cosa = 1, sina = 0;       // local-axis cosine and sine
  double appx = 0, appy = 0;       // applied values
  bool operator==(const CurGridPoint&) const = default;
};
inline CurGridPoint cgp;
