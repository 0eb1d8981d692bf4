// Zone helpers of the grid-based plot items.
#include "frame/alloc.h"
#include "graphics/kernel.h"
#include "records/gridrec.h"

bool ZNULL(Real*, int32_t* IA, int32_t rs) { return IA[rs + gw::MODEL] == gm::NULLMODEL; }

// Corners 1-4 run counter-clockwise from the top right; a position is the sum of a grid
// point's two words for the axis (the second carries large-strain moves).
void ZCORNER(Real* A, int32_t*, int32_t rs) {
  const int32_t off = rs - 1;  // the corner offsets count from the record's offset
  const int32_t kx[5] = {0, zco.cx, zco.dx, zco.ax, zco.bx};
  const int32_t ky[5] = {0, zco.cy, zco.dy, zco.ay, zco.by};
  for (int c = 1; c <= 4; ++c) {
    gks.zx[c] = double(A[off + kx[c]]) + A[off + kx[c] + 1];
    gks.zy[c] = double(A[off + ky[c]]) + A[off + ky[c] + 1];
  }
}
