// Plug-in zone state in save files. The instance words saved with the array mean
// nothing in a later run: SAVE writes each plug-in zone's state after the array, and
// RESTORE finds each model again by its identifier among the models loaded now, gives the
// zone a fresh instance in the block it had, and hands the instance its saved state.
#include <conmodel.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/tokens.h"
#include "frame/pager.h"
#include "models/modelif.h"
#include "models/plugin.h"
#include "models/saverec.h"
#include "records/gridrec.h"
#include "records/gpb.h"

namespace {

// The state read back last, until the next zone's is read.
std::unique_ptr<ModelSaveObject> restoreObject;

int WriteObject(const ModelSaveObject& o) {
  if (SAVWINT(o.id) || SAVWINT(o.second) || SAVWINT(static_cast<int32_t>(o.d.size())) ||
      SAVWINT(static_cast<int32_t>(o.i.size())))
    return 1;
  for (double v : o.d)
    if (SAVWDBL(v)) return 1;
  for (int32_t v : o.i)
    if (SAVWINT(v)) return 1;
  return 0;
}

// The zones from position `from` on lose their plug-in model: null, no block.
void MakeNull(int32_t* IA, const std::vector<int32_t>& zones, size_t from) {
  for (size_t z = from; z < zones.size(); ++z) {
    IA[zones[z] + gw::MODEL] = gm::NULLMODEL;
    IA[zones[z] + gw::PROPS] = 0;
  }
}

}  // namespace

// The next instance's state read back from the save records into the restore object (its
// identifier out); 1 on an input/output error or counts the records cannot hold.
static int ReadDllModelState(int32_t& id) {
  restoreObject = std::make_unique<ModelSaveObject>(false);
  ModelSaveObject& o = *restoreObject;
  int32_t nd = 0, ni = 0;
  if (SAVRINT(o.id) || SAVRINT(o.second) || SAVRINT(nd) || SAVRINT(ni)) return 1;
  // The counts must fit what the file still holds before the arrays are made.
  if (nd < 0 || ni < 0 || saveio == nullptr || static_cast<int64_t>(nd) + ni > saveio->Left()) return 1;
  o.Initialize(nd, ni);
  for (double& v : o.d)
    if (SAVRDBL(v)) return 1;
  for (int32_t& v : o.i)
    if (SAVRINT(v)) return 1;
  id = o.id;
  return 0;
}

// The restore object handed to an instance.
static void ApplyDllModelState(int32_t instance) {
  ConstitutiveModel* m = DllModelInstance(instance);
  if (m != nullptr && restoreObject != nullptr) m->SaveRestore(restoreObject.get());
}

bool DllStatesRestorable(const std::vector<int32_t>& ids) {
  const int32_t n = std::min(ConstitutiveModel::NumberAvailable(), ndllmx);
  for (int32_t id : ids) {
    bool found = false;
    for (int32_t i = 0; i < n && !found; ++i) {
      const ConstitutiveModel* p = ConstitutiveModel::FindByIndex(i);
      found = p != nullptr && p->id == id;
    }
    if (!found) return false;
  }
  return true;
}

int CPPSAV(Real* A, int32_t* IA, int mode) {
  if (grd.izones < 0 || grd.jzones < 0) return 0;
  std::vector<int32_t> zones;
  if (mode != 2) {
    if (!DllZones(IA, gpb, zones)) return 1;
    for (int32_t rs : zones) {
      const int32_t blk = IA[rs + gw::PROPS];
      const int32_t instance = blk > 0 ? IA[blk] : 0;
      ModelSaveObject o(true);
      if (ConstitutiveModel* m = DllModelInstance(instance)) m->SaveRestore(&o);
      if (WriteObject(o) || SAVWINT(blk > 0 ? IA[blk + 1] : 0)) return 1;
    }
    return 0;
  }
  FillDllModelTable(IA, idllpt, ndllmx);
  if (!DllZones(IA, gpb, zones)) return 1;
  // Each zone keeps the 2-entry block it had in the saved array (a block of the saved
  // model, checked when the file was read); the instance word of the run that saved the
  // file means nothing here and is replaced.
  std::vector<int32_t> blocks(zones.size(), 0);
  for (size_t z = 0; z < zones.size(); ++z) {
    const int32_t blk = IA[zones[z] + gw::PROPS];
    if (blk >= 2 && static_cast<int64_t>(blk) + 2 <= mp.mfree) blocks[z] = blk;
    IA[zones[z] + gw::PROPS] = 0;
  }
  int result = 0;
  for (size_t z = 0; z < zones.size() && result == 0; ++z) {
    const int32_t rs = zones[z];
    int32_t id = 0, bits = 0, model = 0, found = 0;
    if (ReadDllModelState(id) || SAVRINT(bits)) {
      MakeNull(IA, zones, z);
      result = 1;
      break;
    }
    FindDllModelById(id, IA, idllpt, model, found);
    if (found == 0) {
      PAGELINE("*** Model on save file not currently loaded");
      MakeNull(IA, zones, z);
      result = 1;
      break;
    }
    IA[rs + gw::MODEL] = model;
    int32_t instance = CreateDllModelInstance(model);
    int32_t blk = blocks[z];
    if (blk == 0) GETMEM(A, IA, 2, blk);
    if (ERRFLG() || blk == 0) {
      CLRERR();
      errs.iercod = err::kMemory;
      DeleteDllModelInstance(instance);
      MakeNull(IA, zones, z);
      result = 1;
      break;
    }
    IA[blk] = instance;
    IA[blk + 1] = bits;
    IA[rs + gw::PROPS] = blk;
    ApplyDllModelState(instance);
  }
  restoreObject.reset();
  return result;
}
