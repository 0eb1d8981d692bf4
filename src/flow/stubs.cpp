// Flow and heat services not yet built: least forms.
#include <string_view>

#include "flow/flow.h"
#include "frame/commands.h"
#include "frame/keywords.h"
#include "frame/text.h"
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

// Least fluid name service: mode 6 for the two fluid models (1 gw_null has no property,
// 2 gw_linear has them all).
void GWNAMES(Real*, int32_t*, int32_t mode, int32_t& model, int32_t&, int32_t& result,
             std::string& name, int32_t& flag) {
  result = 0;
  flag = 0;
  if (mode != 6 || model != 2) return;
  int notFound = 0;
  WORDIDX("porosity k11 k22 k12 por_table per_table vol_strain biot_c %", txt::Trim(name), result,
          notFound, 0);
  if (notFound) result = 0;
}
