// Water-table and fluid words given by WATER (saved with the model), and the water
// services used by TABLE, SET and MODEL.
#pragma once
#include <cstdint>

#include "frame/build.h"

// Saved with the model (part of the global parameter block). The fluid density rhow
// lives with the model settings.
struct WaterSettings {
  int32_t iwtab = 0;   // table number of the water table; 0 = none
  Real wbulk0 = 0;     // reference fluid bulk modulus (WATER bulk)
  Real rhonw = 0;      // density of the non-wetting fluid (WATER nwdensity)
  Real wsecap = static_cast<Real>(0.00001);  // lowest effective saturation (WATER secap)
  Real wbulk = 0;      // fluid bulk modulus (WATER bulk)
  Real wtens = 0;      // fluid tension limit, stored negative (WATER tension)
  Real biotc = 1;      // Biot coefficient of the pore-pressure coupling (WATER biot_c)
};

// The water settings of a new model.
void WATERRST();
// Hydrostatic pore pressures of every grid record from water table n (n = 0: every
// non-null zone gets `value`).
void WATERPP(Real* A, int32_t* IA, int32_t n, double value);
// Hydrostatic pore pressure of zone (i,j) and, with groundwater flow configured, of grid
// point (i,j).
void WTPPONE(Real* A, int32_t* IA, int32_t n, double value, int32_t i, int32_t j);
// True when a water table is named and its table exists.
bool WATERDEF(Real* A, int32_t* IA);
// Sets the grid-point option field at `offset` of every grid point to value (groundwater
// flow configured only).
void WTENSSET(Real* A, int32_t* IA, double value, int32_t offset);
// Default fluid tension, with its warning, when groundwater flow is configured.
void WTENSDEF(Real* A, int32_t* IA);
