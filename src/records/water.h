// Water-table and fluid words given by WATER: part of the global parameter block (saved
// with the model). Owner: grid (WATER command).
#pragma once
#include <cstdint>

#include "frame/build.h"

struct WaterSettings {
  int32_t iwtab = 0;   // table number of the water table; 0 = none
  Real wbulk0 = 0;     // reference fluid bulk modulus (WATER bulk)
  Real rhonw = 0;      // density of the non-wetting fluid (WATER nwdensity)
  Real wsecap = static_cast<Real>(0.00001);  // lowest effective saturation (WATER secap)
  Real wbulk = 0;      // fluid bulk modulus (WATER bulk)
  Real wtens = 0;      // fluid tension limit, stored negative (WATER tension)
  Real biotc = 1;      // Biot coefficient of the pore-pressure coupling (WATER biot_c)
  bool operator==(const WaterSettings&) const = default;
};
