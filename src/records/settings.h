// Model settings given by SET (and WATER density) that are saved with the model in
// the global parameter block and reset for every new model, and the seeds of the
// random-number generator, which are saved but survive NEW.
#pragma once
#include <cstdint>

#include "frame/build.h"

// Physical settings and solution-control settings outside the solver's own words.
struct ModelSettings {
  Real gravx = 0, gravy = 0;  // gravity components
  Real rhow = 0;              // fluid density
  Real tolint = 1.0e-4;       // small-strain interface tolerance, 1e-6 to 0.1
  int32_t nexgpm = 0;         // extra grid variable that scales grid-point masses; 0 = none
  Real kmin = 0;              // lower bound of structural-node stiffness sums
  int32_t ipmomf = 0;         // TALO symbol of the plastic-moment function; 0 = none
  int32_t idspkd = 0;         // SET display: 0 nothing, 1 a sampled history, 2 a TALO symbol
  int32_t idspref = 0;        // the displayed HistoryRecord or TALO symbol
  bool operator==(const ModelSettings&) const = default;
};

// Flow, thermal and dynamic options.
struct FlowSettings {
  int32_t iflwdt = 0;   // flowdt was given by the user
  int32_t ithdtu = 0;   // thermdt was given by the user
  Real dydtus = 0;      // dynamic time step given by the user
  Real thtemp = 5;      // SET temperature (kept, read by nothing)
  int32_t iincfl = 0;   // fast-flow modulus from the zone stiffness
  int32_t ifunst = 0;   // unsaturated-start flow scheme
  int32_t ifastw = 0;   // grid-point fluid modulus scaled by the local time scale
  int32_t nfunst = 10;  // sub-step count of the unsaturated-start scheme
  int32_t ibiot = 0;    // zone Biot coefficients from the fluid properties
  int32_t igardn = 0;   // exponential relative permeability (two-phase flow)
  int32_t ionephs = 0;  // non-wetting fluid does not flow (two-phase flow)
  int32_t itppin = 0;   // INITIALIZE gave pore pressures under two-phase flow
  Real lambda = 0;      // fast-flow pressure weighting
  Real fpcoef = 0.01;   // fast-flow pressure coefficient
  int32_t idatpt = 0;   // head of the datum-box list
  int32_t mstmax = 0;   // multi-stepping limit (a power of two; 0 = none given)
  int32_t i3ddmp = 0;   // 3-D damping of the free field and quiet boundaries
  Real dmpwid = 1;      // its width
  int32_t iffsid = 1;   // its free-field side: 1 left, 2 right
  int32_t icritgp = 0;  // grid record (GPINDEX) of the point that set the dynamic step
  bool operator==(const FlowSettings&) const = default;
};

// The free-field columns: the zone columns of the grid they copy and their lengths.
struct FreeFieldGlobals {
  int32_t iffil = 0;  // zone column copied into the left column (1 while one exists)
  int32_t iffir = 0;  // zone column copied into the right column
  int32_t nffl = 0;   // grid points of the left column
  int32_t nffr = 0;   // grid points of the right column
  bool operator==(const FreeFieldGlobals&) const = default;
};

// Seeds of the uniform generator: set once at program start, advanced by the generator,
// set by SET seed; NEW keeps them.
struct RandomSeeds {
  int32_t iseed1 = 1, iseed2 = 10000, iseed3 = 3000;
  bool operator==(const RandomSeeds&) const = default;
};

// A datum box of the main array (6 entries): word 0 the next (older) box, real words
// 1-2 the x range, 3-4 the y range, 5 the datum.
namespace dbw {
inline constexpr int NEXT = 0, XMIN = 1, XMAX = 2, YMIN = 3, YMAX = 4, DATUM = 5, SIZE = 6;
}
