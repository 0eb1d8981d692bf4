// Dispatch from a zone's model number to its routine and block.
#include "records/gridrec.h"
#include "models/modelif.h"

namespace {

constexpr ModelRoutine kBuiltin[17] = {nullptr, nullptr, CMELAS,  CMMOHR,  CMANISO, CMUBIQ,
                                       CMSS,    CMVISC,  CMPOWER, CMWIPP,  CMDY,    CMCAMCL,
                                       CMDRUCK, CMCWIPP, CMPWIPP, CMCVISC, CMSUBIQ};

}  // namespace

ModelRoutine BUILTINMOD(int32_t model) {
  if (model >= 3 && model <= 16) return kBuiltin[model];
  return CMELAS;
}

ModelRoutine ZMODSEL(Real* A, int32_t* IA, int32_t zs, int32_t& blk) {
  const int32_t m = IA[zs + gw::MODEL];
  blk = IA[zs + gw::PROPS];
  if (m == 1) return nullptr;
  if (m >= 0) return BUILTINMOD(m);
  if (ISDLLMOD(m)) return RunDllModel;
  return UDMSELECT(A, IA, -m, blk);
}

void ZMODCALL(Real* A, int32_t* IA, int32_t zs) {
  int32_t blk = 0;
  ModelRoutine r = ZMODSEL(A, IA, zs, blk);
  if (r != nullptr) r(A, IA, blk);
}
