// Services of interfaces and attached grid points used by the solver.
#pragma once
#include <cstdint>

#include "frame/build.h"

namespace irw {  // InterfaceRecord words
inline constexpr int NEXT = 0;  // next interface (integer), 0 ends the chain from intpnt
inline constexpr int ID = 10;   // id number (integer)
inline constexpr int KS = 11;   // shear stiffness (real)
inline constexpr int KN = 12;   // normal stiffness (real)
}  // namespace irw

// Set by the contact search when the grid-point masses must be rebuilt.
inline int32_t imasreq = 0;

// Resets the interface slots and relocates the interface nodes (mode 0 from the solver
// and INITIALIZE).
void INTRESET(Real* A, int32_t* IA, int mode);
// Removes interface segments and nodes next to null zones before stepping.
void INTCUT(Real* A, int32_t* IA);
// Contact forces of every interface, once per mechanical sub-step.
void INTMECH(Real* A, int32_t* IA);
// Checks and marks the attached grid points before stepping (error 54).
void ATTCHECK(Real* A, int32_t* IA);
// Moves the forces of the attached grid points to their masters after the law of motion.
void ATTFORCE(Real* A, int32_t* IA);
