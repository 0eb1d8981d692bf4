// Constants shared by every subsystem, in the build's real precision.
#pragma once
#include <numbers>

#include "frame/build.h"

inline constexpr Real pi = static_cast<Real>(std::numbers::pi);
inline constexpr Real dgtord = static_cast<Real>(std::numbers::pi / 180.0);  // pi/180
inline constexpr Real rdtodg = static_cast<Real>(180.0 / std::numbers::pi);  // 180/pi
inline constexpr Real c4by3 = static_cast<Real>(4.0 / 3.0);
inline constexpr Real c2by3 = static_cast<Real>(2.0 / 3.0);
