// Constants set by the global defaults, in the build's real precision.
#pragma once
#include "frame/build.h"

struct ProgramConstants {
  Real pi = 0;
  Real dgtord = 0;  // pi/180
  Real rdtodg = 0;  // 180/pi
  Real c4by3 = 0;   // 4/3
  Real c2by3 = 0;   // 2/3
};

inline ProgramConstants cst;
