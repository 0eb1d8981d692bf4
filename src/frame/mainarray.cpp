/*
 * Gets the main array as one zeroed block and sets both views into it.
 */
#include "frame/mainarray.h"

#include <cstdlib>
#include <cstring>

bool MainArrayAllocate(int64_t bytes) {
  int64_t n = bytes / kBytesPerEntry;
  // mainsz is 32 bits wide, which bounds n.
  if (n < 1 || n > 0x7fffffff) return false;
  // One spare entry in front keeps index 0 inside the block.
  int64_t total = (n + 1) * kBytesPerEntry;
  void* p = std::calloc(1, static_cast<size_t>(total));
  if (!p) return false;
  // The old block goes only after the new one is obtained, so a failed call leaves the current
  // array usable.
  MainArrayRelease();
  marr.block = static_cast<unsigned char*>(p);
  marr.blockBytes = total;
  marr.mainsz = static_cast<int32_t>(n);
  marr.zeroed = true;
  marr.A = reinterpret_cast<Real*>(marr.block);
#ifdef MURA_SINGLE
  marr.IA = reinterpret_cast<int32_t*>(marr.block);
#else
  marr.IA = reinterpret_cast<int32_t*>(marr.block + (n + 1) * sizeof(double));
#endif
  return true;
}

void MainArrayRelease() {
  std::free(marr.block);
  marr = MainArrayViews{};
}
