// Water-table and fluid words given by WATER (saved with the model), and the water
// services used by SET.
#pragma once
#include <cstdint>

#include "frame/build.h"

struct WaterSettings {
  int32_t iwtab = 0;   // table number of the water table; 0 = none
  Real wbulk0 = 0;     // reference fluid bulk modulus (WATER bulk)
  Real rhonw = 0;      // density of the non-wetting fluid (WATER nwdensity)
  Real wsecap = static_cast<Real>(0.00001);  // lowest effective saturation (WATER secap)
};

// Hydrostatic pore pressures of every grid record from water table n.
void WATERPP(Real* A, int32_t* IA, int32_t n, double value);
// Default fluid tension, with its warning, when groundwater flow is configured.
void WTENSDEF(Real* A, int32_t* IA);
