// Accessors of a zone's fluid property block.
#include "flow/flow.h"
#include "flow/gwflow.h"
#include "grid/recaddr.h"
#include "records/gpb.h"

namespace {
int32_t Block(int32_t* IA, int32_t zs) { return IA[zs + OPTW(cfg.ofgwblk)]; }
}  // namespace

double GWPOROS(Real* A, int32_t* IA, int32_t zs) {
  const int32_t blk = Block(IA, zs);
  return blk != 0 ? double(A[blk + gfb::POROSITY]) : 0.0;
}

double BIOTCOEF(Real* A, int32_t* IA, int32_t zs) {
  const int32_t blk = Block(IA, zs);
  // Without the Biot option or a fluid block the coefficient is 1.
  if (fset.ibiot == 0 || blk == 0) return 1.0;
  return A[blk + gfb::BIOT_C];
}

double GWKQTR(Real* A, int32_t* IA, int32_t zs) {
  const int32_t blk = Block(IA, zs);
  if (blk == 0) return 0.0;
  // A quarter of the mean permeability: K11 = 3 and K22 = 5 give 1. GWTSTEP divides it by the
  // zone's shorter diagonal.
  return (double(A[blk + gfb::K11]) + A[blk + gfb::K22]) / 8.0;
}
