// Record allocator of the main array and grid indexing.
#pragma once
#include <cstdint>
#include <string>

#include "frame/build.h"
#include "records/gpb.h"

namespace fsz {  // FreeSizeNode words (integer view), one node per block size ever freed
inline constexpr int NEXT = 0;   // next free-size node; 0 ends the chain from junk
inline constexpr int BLOCK = 1;  // block size n (entries)
inline constexpr int FIRST = 2;  // first free block of size n; 0 none
inline constexpr int32_t SIZE = 3;
}  // namespace fsz

// Gives out n zeroed entries at index; 0 for n <= 0; error 9 when the array is full.
void GETMEM(Real* A, int32_t* IA, int32_t n, int32_t& index);
// Puts the block of n entries at index on the free list of its size.
void FREEMEM(Real* A, int32_t* IA, int32_t n, int32_t index);
// True when an entry of the block of n entries at index lies in a block on a free list.
bool MEMFREED(const int32_t* IA, int32_t n, int32_t index);
// Frees every record of a chained list of n-entry records linked through word `link`.
void FREELIST(Real* A, int32_t* IA, int32_t& head, int32_t n, int32_t link);
// Unlinks the record from the list that starts at head (link word 0) and gives its n
// entries back; nothing when the record is not in the list.
void LNKFREE(Real* A, int32_t* IA, int32_t record, int32_t& head, int32_t n);

// Offset of the grid record of grid point or zone (i,j): word k is entry GPINDEX + 1 + k.
inline int32_t GPINDEX(int32_t i, int32_t j) {
  const int32_t w = cfg.igrwid;
  const int32_t nx = grd.izones;
  if (mp.ifflpt != 0) {
    if (i == nx + 2) return mp.ifflpt + (j - 1) * w;
    if (i == nx + 3) return mp.iffrpt + (j - 1) * w;
  }
  return mp.igroff + ((i - 1) + (j - 1) * (nx + 1)) * w;
}

// Inverse of GPINDEX for the main grid.
void GPIJ(int32_t offset, int32_t& i, int32_t& j);

// Offsets, added to a zone's GPINDEX, of the x word (word 0) and y word (word 2) of its
// corners c (i+1,j+1), d (i,j+1), b (i+1,j), a (i,j). Set by CORNOFF.
struct ZoneCornerOffsets {
  int32_t cx = 0, cy = 0, dx = 0, dy = 0, bx = 0, by = 0, ax = 0, ay = 0;
  bool operator==(const ZoneCornerOffsets&) const = default;
};
inline ZoneCornerOffsets zco;
void CORNOFF(Real* A, int32_t* IA);

// Scratch store above mfree, spilling to the overflow file: mode 1 store, mode 2 fetch.
void OVFSTORE(Real* A, int32_t* IA, int32_t k, double& value, int mode);

// The overflow file: one real per record, created in the working directory at the first
// store beyond the array and kept open for the rest of the run.
struct OverflowStore {
  int32_t iovfop = 0;  // 1 once the overflow file exists
  int fd = -1;
  std::string path;    // absolute name, so that a change of directory does not lose it
  int hold = 0;        // its key among the held files (frame/heldfiles.h)
  bool operator==(const OverflowStore&) const = default;
};
inline OverflowStore ovf;

// Closes and deletes the overflow file (STOP and QUIT).
void OVFCLOSE();
