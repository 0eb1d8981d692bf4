// Solution-control words shared by STEP, SOLVE, SET, PRINT, TALO and the save file:
// step counters, sub-step counts, model times and time steps, the SOLVE limits, the
// calculation switches and the automatic creep time step. Part of the global parameter
// block (saved with the model). Owner: solver.
#pragma once
#include <cstdint>

#include "frame/build.h"

struct SolveControl {
  int32_t ncycle = 0;      // total steps since NEW

  // SOLVE limits (SOLVE and SET keywords of the same names).
  Real steplim = 100000;   // step limit (given as an integer)
  Real forclim = 0;        // unbalanced-force limit; 0 = not tested
  Real sratlim = 0.001;    // unbalanced-force-ratio limit
  Real geomlim = 0.19;     // bad-geometry limit on the smallest zone geometry ratio
  Real clocklim = 1440;    // clock limit in minutes
  Real agelim = 0;         // problem-age limit
  int32_t iageon = 0;
  Real templim = 1.0e20;   // limit on the largest temperature change
  Real dytlim = 0;         // dynamic-time limit
  int32_t idytlim = 0;     // dynamic-time limit active (cleared by SET dynamic off)
  Real munblim = 0.01;     // fast-flow limits: largest and average unbalanced volume ratio
  Real aunblim = 0.001;
  Real unbmax = 0;         // largest unbalanced force of the last mechanical sub-step
  Real ratmax = 0;         // largest force ratio of the last mechanical sub-step

  // Switches.
  int32_t imechon = 1;     // mechanical calculation on (SET mechanical)
  int32_t ilarge = 0;      // large-strain mode (SET large / small)
  int32_t imultst = 0;     // dynamic multi-stepping (SET multistep)
  int32_t ifastfl = 0;     // fast-flow scheme (SET fastflow)
  int32_t implic = 0;      // implicit flow and thermal schemes (SOLVE/SET implicit)
  int32_t iautor = 0;      // automatic flow/mechanical sub-step ratio (SOLVE auto)
  int32_t ielast = 0;      // SOLVE elastic: 0 never used, 1 requested, 2 done
  int32_t isynch = 0;      // equal thermal and mechanical time spans (not reset by NEW)
  Real omegaw = 1;         // weighting factor of the implicit schemes

  // Sub-steps and intervals.
  int32_t nmech = 1, ngw = 1, ntherm = 1;  // sub-steps per step
  int32_t nmechdn = 0;     // mechanical sub-steps done in the current step
  int32_t nupdef = 10;     // default recomputation interval (SET update)
  int32_t ifunix = 0;      // pass counter of the unsaturated-start flow scheme

  // Model times and time steps.
  Real crtime = 0, crdt = 0;      // creep time and creep time step (0 = static)
  Real gwtime = 0, flowdt = 0;    // flow time and flow time step
  Real thtime = 0, thermdt = 0;   // thermal time and thermal time step
  Real dtempmx = 0;               // largest temperature change of the last thermal step
  Real dytime = 0, dyndt = 0;     // dynamic time and dynamic time step

  // Automatic creep time step.
  int32_t iautdt = 0;      // on (SET dt auto)
  Real maxdt = 10000;      // largest step
  Real mindt = 100;        // smallest step
  Real fobu = 100000;      // force above which the step is lowered
  Real fobl = 10000;       // force below which the step is raised
  Real umul = 0.5;         // factor applied above fobu
  Real lmul = 2;           // factor applied below fobl
  int32_t nlatcy = 100;    // steps between adjustments
  int32_t nsincdt = 0;     // steps since the last change

  Real fosval = 0;         // factor of safety of the last SOLVE fos (0: none has run)
  bool operator==(const SolveControl&) const = default;
};
