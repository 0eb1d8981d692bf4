// Water services used by SET and TABLE (the WATER words are WaterSettings, records/water.h).
#pragma once
#include <cstdint>

#include "frame/build.h"

// Hydrostatic pore pressures of every grid record from water table n (n = 0: every
// non-null zone gets `value`).
void WATERPP(Real* A, int32_t* IA, int32_t n, double value);
// Hydrostatic pore pressure of zone (i,j) and, with groundwater flow configured, of grid
// point (i,j).
void WTPPONE(Real* A, int32_t* IA, int32_t n, double value, int32_t i, int32_t j);
// True when a water table is named and its table exists.
bool WATERDEF(Real* A, int32_t* IA);
// Default fluid tension, with its warning, when groundwater flow is configured.
void WTENSDEF(Real* A, int32_t* IA);

// WATER keyword value [keyword value ...]
void WATERCMD(Real* A, int32_t* IA);
