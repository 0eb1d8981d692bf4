// Solution-control words and settings read and written by the mechanical step
// routines (masses, zone kernel, law of motion). Names are those of the solution
// control and of SET, WATER and INITIALIZE; accumulators of one sub-step are double.
#pragma once
#include <cstdint>

#include "frame/build.h"

// Step counter and calculation switches (SET mechanical, large, multistep, fastflow,
// funsat, dy_damping avisc, onephase). CONFIG switches stay in cfg.
inline int32_t ncycle = 0;
inline int32_t imechon = 1;
inline int32_t ilarge = 0;
inline int32_t imultst = 0;
inline int32_t ifastfl = 0;
inline int32_t ifunsat = 0;
inline int32_t iavisc = 0;
inline int32_t ionephs = 0;
inline int32_t nexgpm = 0;     // SET nexgpm: extra variable that scales grid-point masses

inline Real dyndt = 0;         // dynamic time step

// Results of the last mechanical sub-step.
inline Real unbmax = 0;        // largest unbalanced force
inline Real ratmax = 0;        // largest force ratio
inline Real gmratio = 0;       // smallest zone geometry ratio (mass pass)
inline Real axtol = 0;         // axis tolerance of axisymmetric grids (mass pass)
inline int32_t nzupd = 0;      // zones updated in the zone loop
inline double zsmsum = 0;      // sum of their stress measures
inline double zsmmean = 0;     // zsmsum / nzupd: reference of the force ratio
inline double fsnmax = 0;      // largest zone stress norm under fast flow
inline double zmtemp = 0;      // mean corner temperature of the current zone (creep models)

// Gravity and fluid settings (SET gravity, WATER density, nwdensity, secap; SET fpcoef).
inline Real gravx = 0;
inline Real gravy = 0;
inline Real rhow = 0;
inline Real rhonw = 0;
inline Real wsecap = static_cast<Real>(0.00001);
inline Real fpcoef = static_cast<Real>(0.01);

// Damping defaults given to new grid points (istdamp is kept in cfg).
inline Real stdampc = static_cast<Real>(0.8);
inline int32_t idydamp = 3;
inline Real dydampc = static_cast<Real>(0.8);

// Record start of the zone or grid point being processed by the loops.
inline int32_t icurrec = 0;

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
};
inline CurGridPoint cgp;

// Resets these words to their start values (global defaults).
inline void MECHRESET() {
  ncycle = 0; imechon = 1; ilarge = 0; imultst = 0; ifastfl = 0; ifunsat = 0; iavisc = 0;
  ionephs = 0; nexgpm = 0; dyndt = 0; unbmax = 0; ratmax = 0; gmratio = 0; axtol = 0;
  nzupd = 0; zsmsum = 0; zsmmean = 0; fsnmax = 0; zmtemp = 0; gravx = 0; gravy = 0;
  rhow = 0; rhonw = 0; wsecap = static_cast<Real>(0.00001); fpcoef = static_cast<Real>(0.01);
  stdampc = static_cast<Real>(0.8); idydamp = 3; dydampc = static_cast<Real>(0.8);
  icurrec = 0; cgp = CurGridPoint{};
}
