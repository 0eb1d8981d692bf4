// ATTACH: attach groups and tied points. An attach group moves as one point with the
// summed force and combined mass of its members; a tied point follows its two masters
// by linear interpolation. Records live in the main array, chained from mp.iatpnt.
#pragma once
#include <cstdint>

#include "frame/build.h"

namespace atw {  // AttachRecord words, 14 entries (group: word 1 != 0; tied point: word 7 != 0)
inline constexpr int LINK = 0;
inline constexpr int MEMBERS = 1;  // group: head of the AttachMember list
inline constexpr int RMASS = 2;    // group (real): inverse mass of the group
inline constexpr int XVEL = 3;     // group (real): velocity carried from step to step
inline constexpr int YVEL = 4;
inline constexpr int AXW1 = 3;     // tied (real): axisymmetric weights of masters 1 and 2
inline constexpr int AXW2 = 4;
inline constexpr int FIXX = 5;     // group: 1 when a member is fixed in x
inline constexpr int FIXY = 6;
inline constexpr int SLAVE = 7;    // tied: GPINDEX offset of the tied grid point
inline constexpr int AXMEM = 8;    // group: axisymmetric mode, the member on the axis (GPINDEX)
inline constexpr int M1 = 8;       // tied: GPINDEX offsets of the masters
inline constexpr int M2 = 9;
inline constexpr int AXF = 10;     // group (real): force factor of the member of word 8
inline constexpr int W1 = 10;      // tied (real): plane weights of the masters
inline constexpr int W2 = 11;
inline constexpr int G1 = 12;      // tied: the groups that hold masters 1 and 2
inline constexpr int G2 = 13;
inline constexpr int32_t SIZE = 14;
}  // namespace atw

namespace amw {  // AttachMember words, 2 entries
inline constexpr int LINK = 0;
inline constexpr int GP = 1;  // GPINDEX offset of the member grid point
inline constexpr int32_t SIZE = 2;
}  // namespace amw

// The first group that holds the grid point (GPINDEX offset), 0 when none.
int32_t ATTFIND(Real* A, int32_t* IA, int32_t gp);

// ATTACH, which makes attach groups and tied points.
void ATTCMD(Real* A, int32_t* IA);
