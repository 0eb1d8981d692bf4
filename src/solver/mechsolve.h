// The mechanical step: grid-point masses, the zone update and the law of motion.
// The cycle runs GPMASS at set-up, then per mechanical sub-step ZONELOOP (after the
// cycle has cleared unbmax and ratmax), the other force contributions, and GPLOOP.
#pragma once
#include <cstdint>

#include "frame/build.h"
#include "frame/stateregistry.h"
#include "models/modelif.h"

// Inertial masses (word 23), gravity and constant loads (words 32/33), the area shares
// of the force ratio (word 40), zone geometry checks (errors 21 and 15).
void GPMASS(Real* A, int32_t* IA);
// True when a pass of GPMASS would write just what the last one wrote: within one stepping
// run, none of the words it reads that stepping may change has changed (the run's
// periodic recomputation then leaves the masses as they are).
bool MASSCURRENT(Real* A, int32_t* IA);

// Stress update and corner forces of one zone in plane geometry: the zone's record
// start zs, its model block, its model routine and the call state the routine is run
// with (for the stress update). ioffab/ioffcd are set by the caller.
void ZKERNPL(Real* A, int32_t* IA, int32_t zs, int32_t blk, ModelRoutine model,
             ZoneModelState& st);
// The axisymmetric twin. Both add the zone to nzupd and its stress measure to zsmsum.
// In large strain a zone whose increment lays a triangle of a pair in use flat or inside
// out, or leaves the zone no volume by the density update, is left alone (its words and
// its corners' unchanged) and error 21 names it.
void ZKERNAXI(Real* A, int32_t* IA, int32_t zs, int32_t blk, ModelRoutine model,
              ZoneModelState& st);
// ZKERNAXI without the sums: returns the zone's stress measure (the zone loop sums them),
// and a zone it leaves alone in badZone (when that is 0) instead of the error.
double ZoneKernelAxi(Real* A, int32_t* IA, int32_t zs, int32_t blk, ModelRoutine model,
                     ZoneModelState& st, int32_t& badZone);

// What the zone loop leaves, besides the main array, for the routines after it: each
// member names the global it goes to. The one-thread loop fills one as it goes; in bands
// each band fills its own and they are merged in band order (solver/zonebands.cpp). An
// output a zone kernel or the loop adds is a member here, not a global of its own. (The
// axisymmetric kernel, on one thread only, writes its flow terms to the globals itself.)
struct ZoneLoopOut {
  int32_t lastZone = 0;    // icurrec: the last zone taken through its model routine, 0 none
  ZonePairFlags pairs;     // zpf: that zone's pair switches
  bool flowZone = false;   // a zone with flow terms was updated, and
  double meanev = 0;       // zmeanev: the last one's mean volumetric strain increment
  int32_t perc = 0;        // igwperc set: a permeability was taken from its table
  double snmax = 0;        // fsnmax at least: the largest zone stress norm under fast flow
  int32_t updated = 0;     // nzupd: the zones updated
  double smsum = 0;        // zsmsum (when measured): the sum of their stress measures
  int32_t badZone = 0;     // error 21: the first zone, in zone order, left alone because the
                           // large-strain increment flattened or emptied it (its record
                           // start), 0 none
  bool operator==(const ZoneLoopOut&) const = default;
};

// The zone loop of one mechanical sub-step: every zone's kernel with its model, then the
// globals of its ZoneLoopOut and zsmmean.
void ZONELOOP(Real* A, int32_t* IA);
// The outputs of the last zone loop.
const ZoneLoopOut& LastZoneLoop();
StateObject LastZoneLoopState();

// Large strain, after a step has moved the grid: error 21 for the first zone, in zone
// order, of a model other than null with a triangle of a pair in use flat or inside out.
// Nothing else is written. tracked: only the grid-point loop has moved grid points since
// the last check of the run (no structure, attachment or TALO code stepped with the grid);
// then the check is left out while the moves the loop noted (NoteGridMove) cannot have
// made any triangle flat.
void MovedZoneCheck(Real* A, int32_t* IA, bool tracked);
// The largest move of a grid point in the step's grid-point loop (large strain).
void NoteGridMove(double move);

// Law of motion of the grid point whose record starts at s, as cgp describes it.
void GPMOTION(Real* A, int32_t* IA, int32_t s);

// The grid-point loop of one mechanical sub-step: fills cgp and runs the law of motion
// for every grid point that is not null, structural or attached.
void GPLOOP(Real* A, int32_t* IA);
