// Hysteretic damping services used by the zone kernels.
#pragma once
#include <cstdint>

#include "frame/build.h"

// Modulus factor of the zone's hysteresis object h for a plane strain increment.
double UpdateHystPlane(int32_t h, double de11, double de22, double de12);
// Whether the zone's model (zone start zs) accepts hysteretic damping: the answer in
// mmod.ihysok.
void ZHYSCAP(Real* A, int32_t* IA, int32_t zs);
// Value k (1 c0, 2 c1, 3 c2, 4 c3, 5 modfac, 6 model) of hysteresis object h.
double GetHystValue(int32_t h, int32_t k);
