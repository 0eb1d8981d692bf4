// Hysteretic damping services used by the zone kernels.
#pragma once
#include <cstdint>

// Modulus factor of the zone's hysteresis object h for a plane strain increment.
double UpdateHystPlane(int32_t h, double de11, double de22, double de12);
// The same for an axisymmetric increment (shear increment before the hoop increment).
double UpdateHystAxi(int32_t h, double de11, double de22, double de12, double de33);
