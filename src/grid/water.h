// Water services used by SET and TABLE (the WATER words are WaterSettings, records/water.h).
#pragma once
#include <cstdint>

#include "frame/build.h"

// Hydrostatic pore pressures of every grid record from water table n.
void WATERPP(Real* A, int32_t* IA, int32_t n, double value);
// Default fluid tension, with its warning, when groundwater flow is configured.
void WTENSDEF(Real* A, int32_t* IA);
