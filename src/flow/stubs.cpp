// Flow and heat services not yet built: least forms.
#include "flow/flow.h"
#include "frame/commands.h"
#include "state/gpb.h"

void TRACKCMD(Real*, int32_t*) {}

double GWPOROS(Real* A, int32_t* IA, int32_t zs) {
  const int32_t blk = IA[zs + cfg.ofgwblk - 1];
  return blk != 0 ? double(A[blk]) : 0.0;
}

double BIOTCOEF(Real*, int32_t*, int32_t) { return 1.0; }

void GWMODEL(Real*, int32_t*, int32_t) {}

void THZONEM(Real*, int32_t*, int32_t) {
  thexpfl = 0;
  thexpgr = 0;
}

// No particle tracks exist until TRACK is built.
void TRKLIST(Real*, int32_t*) {}
