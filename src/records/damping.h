// Damping settings of the mechanical calculation: the kinds and coefficients given for
// static and dynamic mode, for the grid and for structural elements, and the active
// damping that DAMPDEF derives from them. Saved with the model.
// The grid's static kind is the configuration word istdamp (CONFIG creep makes it 2).
#pragma once
#include <cstdint>

#include "frame/build.h"

struct DampingSettings {
  // Grid defaults given to new grid points (word 42/43 and the dynamic fields).
  Real stdampc = 0.8;       // static local coefficient
  int32_t idydamp = 3;      // dynamic kind: 1 local, 2 combined, 3 Rayleigh
  Real dydampc = 0.8;       // dynamic local coefficient
  // Structural elements.
  int32_t kdmpss = 1;       // static kind
  int32_t kdmpds = 3;       // dynamic kind
  Real dlocss = 0.8;        // static local coefficient
  Real dlocds = 0.8;        // dynamic local coefficient
  // Rayleigh damping: critical fraction, mass term 2 pi f x, stiffness term x/(2 pi f).
  Real rayxg = 0, rayag = 0, raybg = 0;  // grid
  Real rayxs = 0, rayas = 0, raybs = 0;  // structural elements
  // Artificial viscosity.
  int32_t iavisc = 0;
  Real avisc1 = 0, avisc2 = 0;
  int32_t ipilsd = 1;       // stiffness damping of pile-soil interaction
  // Active damping (DAMPDEF): exactly one of local, combined, Rayleigh is 1.
  int32_t ldmpg1 = 1, ldmpg2 = 0, ldmpg3 = 0;
  int32_t ldmps1 = 1, ldmps2 = 0, ldmps3 = 0;
  Real dampg = 0.8, damps = 0.8;  // active local coefficients
  bool operator==(const DampingSettings&) const = default;
};

// Recomputes the active damping from the kinds, the coefficients and the dynamic switch.
void DAMPDEF(Real* A, int32_t* IA);
