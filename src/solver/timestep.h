// Creep time-step changes: velocity rescaling and the log of changes.
#pragma once
#include <cstdint>

#include "frame/build.h"

// DtChangeNode words (4 entries of the main array, list head idtpnt, newest first).
namespace dtw {
inline constexpr int OLDER = 0;  // next older node; 0 in the oldest
inline constexpr int NEWER = 1;  // next newer node; the newest links back to the oldest
inline constexpr int CYCLE = 2;  // ncycle at the change
inline constexpr int STEP = 3;   // the new creep time step (real)
inline constexpr int SIZE = 4;
}  // namespace dtw

// Rescales the grid-point and structural-node velocities by dt/crdt when crdt > 0,
// then sets crdt = dt.
void VELSCALE(Real* A, int32_t* IA, double dt);
// Logs a change of the creep time step at the head of the list; error 9 when the
// main array is full (nothing is logged).
void DTCHGADD(Real* A, int32_t* IA, double dt);
