// Services of interfaces and attached grid points used by the solver.
#pragma once
#include <cstdint>

#include "frame/build.h"

namespace irw {  // InterfaceRecord words
inline constexpr int NEXT = 0;   // next interface (integer), 0 ends the chain from intpnt
inline constexpr int SIDEA = 2;  // head of side A's node list (integer); side B's is word 3
inline constexpr int BEAMA = 4;  // 1 when side A is built on beam nodes (integer); side B word 5
inline constexpr int ID = 10;    // id number (integer)
inline constexpr int KS = 11;    // shear stiffness (real)
inline constexpr int KN = 12;    // normal stiffness (real)
}  // namespace irw

namespace inw {  // InterfaceNode words
inline constexpr int NEXT = 0;     // next node of the same side (integer)
inline constexpr int GP = 4;       // grid side: the grid point's GPINDEX offset (integer)
inline constexpr int TARGET = 10;  // contact target node of the opposite side (integer)
inline constexpr int CLEN = 14;    // contact length (real)
}  // namespace inw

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
