// Dispatch from a zone's model number to its routine and block.
#include "models/modelif.h"
#include "models/modeltraits.h"
#include "models/talomodels.h"
#include "records/gridrec.h"

// Turns a zone's model number into a routine and runs it on the zone's block, with nothing run for
// the null model.
ModelRoutine ZMODSEL(Real* A, int32_t* IA, int32_t zs, int32_t& blk) {
  const int32_t m = IA[zs + gw::MODEL];
  blk = IA[zs + gw::PROPS];
  if (m == gm::NULLMODEL) return nullptr;
  if (m >= 0) return ModelRow(m).routine;
  if (ISDLLMOD(m)) return RunDllModel;
  // With ndllmx 100, model -150 is no plug-in and is looked up here as 150.
  return taloModels.select(A, IA, -m, blk);
}

void ZMODCALL(Real* A, int32_t* IA, int32_t zs, ModelService service, ZoneModelState& st) {
  int32_t blk = 0;
  ModelRoutine r = ZMODSEL(A, IA, zs, blk);
  if (r != nullptr) r(A, IA, blk, service, st);
}
