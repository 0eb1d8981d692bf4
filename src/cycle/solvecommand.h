// The words of the current stepping command (not saved). The saved solution-control words
// are SolveControl (records/solvecontrol.h).
#pragma once
#include <cstdint>

#include "frame/build.h"
#include "records/solvecontrol.h"

struct SolveCommand {
  int32_t nsteps = 0;      // steps requested by the current command
  int32_t nstleft = 0;     // steps left when ESC stopped the last run
  int32_t nupdat = 0;      // recomputation interval of this command (0 = use nupdef)
  int32_t ifos = 0;        // the command is SOLVE fos
  int32_t ifostok = 0;     // token after fos: the search's options start there
  int32_t iclock0[4] = {}; // time at which the current SOLVE started
  int32_t iclkhr = 0;      // hour of day at the last clock test
  int32_t nclkday = 0;     // midnights passed since the SOLVE started
  double ratsum = 0;       // sum of ratmax over the steps of SOLVE
  int32_t iclkstop = 0;    // the clock limit ended the last run
  bool operator==(const SolveCommand&) const = default;
};

inline SolveCommand scmd;

