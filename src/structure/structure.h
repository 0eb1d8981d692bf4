// Services of the structural-elements subsystem used by the grid and the solver.
#pragma once
#include <cstdint>

#include "frame/build.h"

namespace sb {  // StructBlock words (integer), the root at istpnt
inline constexpr int NODES = 0;     // head of the node list
inline constexpr int ELEMENTS = 1;  // head of the element list
}  // namespace sb

namespace sn {  // StructNode words
inline constexpr int LINK = 0;   // next node (integer)
inline constexpr int NUMBER = 2;  // node number (integer)
inline constexpr int X = 3;      // position
inline constexpr int Y = 4;
inline constexpr int XVEL = 5;
inline constexpr int YVEL = 6;
inline constexpr int XDISP = 7;
inline constexpr int YDISP = 8;
inline constexpr int GPI = 14;   // grid point (i,j) a tied node stands on (integer)
inline constexpr int GPJ = 15;
inline constexpr int HOST = 16;  // host grid record, an offset as GPINDEX gives it (integer)
inline constexpr int FXSUM = 17;  // force sums (interface forces are added to them)
inline constexpr int FYSUM = 18;
inline constexpr int KIND = 23;  // node type (integer): 2 = tied to a grid point
inline constexpr int FIXX = 28;  // x fixity: 1 fixed, 0 free (integer)
inline constexpr int FIXY = 29;
inline constexpr int FMAGSUM = 69;  // sum of force magnitudes, read and cleared by the step
}  // namespace sn

namespace se {  // StructElement words
inline constexpr int LINK = 0;    // next element (integer)
inline constexpr int NUMBER = 2;  // element number (integer)
inline constexpr int NODE1 = 3;   // end-node records (integer)
inline constexpr int NODE2 = 4;
inline constexpr int FAMILY = 5;  // element family (integer): 1 beam
}  // namespace se

// First node of the node list; 0 when there are no structural elements.
int32_t SNFIRST(Real* A, int32_t* IA);
// The structural node tied to grid point (i,j); 0 when none.
int32_t SNGRID(Real* A, int32_t* IA, int32_t i, int32_t j);
// The node of that number; 0 when none.
int32_t SNFIND(Real* A, int32_t* IA, int32_t number);

// Mean force measure of the structural nodes, set by the structural step (0 without
// structures); the force ratio takes it as its reference when it is larger.
inline double selmean = 0;

// Structural set-up before stepping (error 214) and initialisation after it and after
// every rebuild of the grid-point masses (error 38).
void SELSETUP(Real* A, int32_t* IA);
void SELINIT(Real* A, int32_t* IA);
// One mechanical step of every structural element; updates unbmax, ratmax and selmean.
void SELSTEP(Real* A, int32_t* IA);
// Temperatures of the structural nodes after the zone loop; their changes cleared after
// the structural step (CONFIG thermal).
void SNTEMP(Real* A, int32_t* IA);
void SNTZERO(Real* A, int32_t* IA);

// Unlinks the record from the list that starts at head (link word 0) and gives its n
// entries back; nothing when the record is not in the list.
void LNKFREE(Real* A, int32_t* IA, int32_t record, int32_t& head, int32_t n);
