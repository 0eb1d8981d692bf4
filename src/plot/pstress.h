// Principal-stress crosses of the zones (or of a grid-point tensor) and the plasticity-state
// symbols. The routines pass one stress state through the work record `prstr`.
#pragma once
#include <cstdint>

#include "frame/build.h"

namespace plot {

// One stress state: inputs sxx, sxy, syy, szz; principal values s1 >= s2 in the plane and
// the angle a (radians, anticlockwise from +x) of the s1 direction; the drawing position,
// scale (world length per unit of stress) and pass (1 or 2).
struct PrincipalStress {
  double sxx = 0, sxy = 0, syy = 0, szz = 0;
  double s1 = 0, s2 = 0, a = 0;
  double x = 0, y = 0, scale = 0;
  int32_t pass = 0;
  bool operator==(const PrincipalStress&) const = default;
};

}  // namespace plot

inline plot::PrincipalStress prstr;

// s1, s2 and a of prstr from sxx, syy, sxy.
void ZPSTRESS();
// Takes szz into the extremes: s1 = max(s1, szz), s2 = min(s2, szz); a unchanged.
void PRSORDER();
// Largest absolute principal stress and the largest and smallest principal stress over the
// items the crosses are drawn for (0, -1e25, +1e25 when there are none).
void PRSRANGE(Real* A, int32_t* IA, double& maxabs, double& max, double& min);
// The crosses of all items inside the window: compression bars in pass 1, tension arrows
// in pass 2 (one pass on the front end).
void PRSDRAW(Real* A, int32_t* IA);
