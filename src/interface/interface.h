// Services of interfaces and attached grid points used by the solver.
#pragma once
#include <cstdint>

#include "frame/build.h"

namespace irw {  // InterfaceRecord words
inline constexpr int NEXT = 0;  // next interface (integer), 0 ends the chain from intpnt
inline constexpr int HEADA = 2; // first node of side A (integer)
inline constexpr int HEADB = 3; // first node of side B (integer)
inline constexpr int BEAMA = 4; // 1 when side A is built on beam nodes (integer)
inline constexpr int BEAMB = 5;
inline constexpr int ID = 10;   // id number (integer)
inline constexpr int KS = 11;   // shear stiffness (real)
inline constexpr int KN = 12;   // normal stiffness (real)
}  // namespace irw

namespace inw {  // InterfaceNode words
inline constexpr int NEXT = 0;    // next node of the side (integer)
inline constexpr int J = 3;       // row of the grid point; 0 for a beam node (integer)
inline constexpr int REC = 4;     // grid record offset (GPINDEX), or the structural node
inline constexpr int FN = 5;      // normal force, compression positive
inline constexpr int FS = 6;      // shear force
inline constexpr int NX = 7;      // unit contact normal (c, s)
inline constexpr int NY = 8;
inline constexpr int TARGET = 10; // contact target node (integer)
inline constexpr int LEN = 14;    // contact length
inline constexpr int SXX = 15;    // node stresses given by INITIALIZE
inline constexpr int SXY = 16;
inline constexpr int SYY = 17;
}  // namespace inw

namespace bpw {  // beam path node: one structural node of a path along beam elements
inline constexpr int LINK = 0;
inline constexpr int NODE = 1;    // StructNode record
inline constexpr int NUMBER = 2;  // its node number
inline constexpr int32_t SIZE = 3;
}  // namespace bpw

// Set by the contact search when the grid-point masses must be rebuilt.
inline int32_t imasreq = 0;

// Resets the interface slots and relocates the interface nodes (mode 0 from the solver
// and INITIALIZE).
void INTRESET(Real* A, int32_t* IA, int mode);
// Removes interface segments and nodes next to null zones before stepping.
void INTCUT(Real* A, int32_t* IA);
// Contact forces of every interface, once per mechanical sub-step.
void INTMECH(Real* A, int32_t* IA);
// Checks and marks the attached grid points before stepping (errors 54 and 201).
void ATTCHECK(Real* A, int32_t* IA);
// Moves the forces of the attached grid points to their masters after the law of motion.
void ATTFORCE(Real* A, int32_t* IA);

// The structural node record of the number (or the given record when number is 0) and its
// beam neighbours a and b (0 when absent); errors 46, 134 (no beam), 151 (a third beam).
void INTBMNOD(Real* A, int32_t* IA, int32_t number, int32_t& node, int32_t& a, int32_t& b);
// The path along connected beam elements from node first to node last, through node next
// first when it is not 0: a chain of beam path nodes whose head is the last node. The caller
// frees it with FREELIST(head, 3, 0). Errors 152, 46, 155, 134, 151, 135, 9.
void INTBEAM(Real* A, int32_t* IA, int32_t first, int32_t last, int32_t next, int32_t& head);
