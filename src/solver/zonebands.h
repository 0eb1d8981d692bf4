// The zone loop in bands of rows, one band per thread and the same rows every step. A band
// runs the zones of its rows in order, with a call state, an error state and a ZoneLoopOut
// of its own, and writes its zones' corner sums directly, except those of its first row's
// lower corners, which the band below also adds to: those are held and added in zone order
// once every band is done, so that each grid point sums its terms in the order of one
// thread. Each zone's stress measure is kept and the measures are summed in zone order.
#pragma once
#include <cstdint>

#include "frame/build.h"
#include "models/modelif.h"
#include "solver/mechsolve.h"

// The terms a zone of a band's first row adds to its lower corners a and b, held until
// every band is done.
struct HeldCorners {
  double fx[2] = {}, fy[2] = {};  // force terms (subtracted)
  double meas = 0;                // force measure (added)
  double q[2] = {};               // outflow terms (added) when flow is set
  bool used = false, flow = false;
};

// Runs the zones of row j in order with the call state st, their outputs into out. held:
// for the first row of a band, the slots of its zones (zone i at held[i - 1]), else
// nullptr. zm: when the step measures, each zone's stress measure (0 for a zone not
// updated) at zm[i - 1], else nullptr. ctx is the pass's own.
using ZoneRowRoutine = void (*)(const void* ctx, Real* A, int32_t* IA, int32_t j,
                                HeldCorners* held, double* zm, ZoneModelState& st,
                                ZoneLoopOut& out);

// One banded pass of the zone loop over nx x ny zones.
struct ZoneBandPass {
  Real* A;
  int32_t* IA;
  int32_t nx, ny;
  int32_t ioffi;     // entries from a zone's record to the next one's in its row
  bool measure;      // the step measures the force ratio
  ZoneRowRoutine row;
  const void* ctx;
};

// The pass on `threads` threads (threads > 1), its outputs merged into out in band order
// with the measures summed in zone order, the bands' error states merged into the error
// state. False, with nothing done, when a zone's model has no mt::THREADS (plug-in and
// TALO-written models included), or when there is no memory for the bands' scratch.
bool ZoneBands(const ZoneBandPass& pass, int threads, ZoneLoopOut& out);
