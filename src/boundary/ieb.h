// Infinite elastic boundary: the record held by mp.iebpnt and its node records.
#pragma once
#include <cstdint>

#include "frame/build.h"

namespace ieb {  // IebRecord words (9 entries)
inline constexpr int FIRST = 1;  // first node (integer)
inline constexpr int LAST = 2;   // last node (integer)
inline constexpr int C1 = 3;     // (1 - 2 nu) / (4 pi G)
inline constexpr int C2 = 4;     // (1 - nu) / (pi G)
inline constexpr int RELAX = 5;  // relaxation factor f, set before each run
inline constexpr int RADIUS = 6;
inline constexpr int NU = 7;
inline constexpr int SHEAR = 8;
inline constexpr int32_t SIZE = 9;
}  // namespace ieb

namespace iebn {  // IebNode words (15 entries), one per grid point of the circle
inline constexpr int NEXT = 0;    // next node; 0 = last (integer)
inline constexpr int ZONE = 1;    // GPINDEX offset of the zone next to the chord (integer)
inline constexpr int GP = 2;      // GPINDEX offset of this grid point (integer)
inline constexpr int TRIS = 3;    // triangles touching the chord: 1 A, 2 B, 4 C, 8 D (integer)
inline constexpr int DX = 4;      // chord vector to the next grid point
inline constexpr int DY = 5;
inline constexpr int FX = 6;      // chord force of the current sub-step
inline constexpr int FY = 7;
inline constexpr int UX = 8;      // displacement imposed so far
inline constexpr int UY = 9;
inline constexpr int THMID = 10;  // polar angle of the chord midpoint, 0 <= theta < 2 pi
inline constexpr int THGP = 11;   // polar angle of the grid point
inline constexpr int SXX0 = 12;   // reference stresses of the zone
inline constexpr int SYY0 = 13;
inline constexpr int SXY0 = 14;
inline constexpr int32_t SIZE = 15;
}  // namespace iebn

// IEBOUNDARY, which builds the infinite elastic boundary on a circle (not in axisymmetry).
void IEBCMD(Real* A, int32_t* IA);
