#include <string_view>

#include "flow/flow.h"
#include "frame/commands.h"
#include "frame/keywords.h"
#include "frame/text.h"

void TRACKCMD(Real*, int32_t*) {}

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
