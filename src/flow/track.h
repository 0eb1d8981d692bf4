// Particle tracks: the records in the main array and the routines that seed, move, list and
// write them. The list's index is mp.itrpnt (0: no tracks).
#pragma once
#include <cstdint>

#include "frame/build.h"

// TrackList: one per model, created by the first TRACK command.
namespace trl {
inline constexpr int FIRST = 1;       // int: newest ParticleTrack
inline constexpr int COUNT = 2;       // int: number of tracks
inline constexpr int TORTUOSITY = 3;  // real
inline constexpr int32_t SIZE = 4;
}  // namespace trl

// ParticleTrack: one per particle, added at the head of the list.
namespace trk {
inline constexpr int NEXT = 0;      // int
inline constexpr int X = 1;         // real: current position
inline constexpr int Y = 2;
inline constexpr int I = 3;         // int: zone holding it; 0, 0 once it left the grid
inline constexpr int J = 4;
inline constexpr int FIRSTPT = 5;   // int: first and last TrackPoint
inline constexpr int LASTPT = 6;
inline constexpr int SINCE = 7;     // real: distance moved since the last stored point
inline constexpr int INACTIVE = 8;  // int: 1 once it left the grid or lost its zone
inline constexpr int PATH = 9;      // real: path length
inline constexpr int32_t SIZE = 12;
}  // namespace trk

// TrackPoint: appended at the end of a track's chain.
namespace tpt {
inline constexpr int NEXT = 0;  // int
inline constexpr int X = 1;     // real
inline constexpr int Y = 2;
inline constexpr int TIME = 3;  // real: flow time when stored
inline constexpr int32_t SIZE = 6;
}  // namespace tpt

// Adds a particle at (x, y) to the list at index `list`; error 14 when none of the four
// zones around the nearest grid point holds it, error 9 when the array is full.
void TRKSEED(Real* A, int32_t* IA, int32_t list, double x, double y);
// Appends a TrackPoint (x, y, flow time) to the chain in words FIRSTPT/LASTPT of `record`
// unless its last point is closer than s; s = 0 always appends. Error 9 when full.
void TRKPTADD(Real* A, int32_t* IA, int32_t record, double x, double y, double s);
// Specific discharge at (x, y) in zone (i,j), interpolated from the zone and the two zones
// across the edges at its nearest corner; PTINZONE must have been called for (i,j) last.
// stored = 1 reads the zones' scratch words 30, 31; 0 computes them (gwgrav set).
void PTDISCH(Real* A, int32_t* IA, int32_t i, int32_t j, double x, double y, double& qx,
             double& qy, int stored);
// Mode 2: writes the track file "mura.trk" as a new file (error 16 when it cannot be
// created, 17 when writing fails); mode 1 lists the same lines through the pager.
void TRKWRITE(Real* A, int32_t* IA, int mode);

// PRINT track.
void TRKLIST(Real* A, int32_t* IA);

// TRACK, which seeds particles at points or along a line, sets the tortuosity, and lists
// and writes the tracks.
void TRACKCMD(Real* A, int32_t* IA);
