// Porosity of a zone: word 0 of its fluid property block (0 for a zone without one).
#include "flow/flow.h"
#include "grid/recaddr.h"
#include "state/gpb.h"

double GWPOROS(Real* A, int32_t* IA, int32_t zs) {
  const int32_t blk = IA[zs + OPTW(cfg.ofgwblk)];
  return blk != 0 ? double(A[blk]) : 0.0;
}
