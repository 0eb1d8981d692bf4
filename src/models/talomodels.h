// The TALO-written models as this folder reaches them: zone model number -k with
// k > ndllmx. They are TALO's (talo/udmcall.h), a layer above; the application fills these
// calls in at start-up (app/hookfill.cpp), and until then there are none.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "frame/build.h"
#include "models/modelif.h"
#include "models/plugin.h"

struct TaloModelHooks {
  // Routine and block for TALO-written model k and the zone's property block (nullptr,
  // as for a null zone, when there is none).
  ModelRoutine (*select)(Real* A, int32_t* IA, int32_t k, int32_t& blk);
  // The answer of their list (not empty) to a request of UDMPROP whose command token, if
  // the mode reads one, is present.
  void (*listAnswer)(Real* A, int32_t* IA, int32_t mode, int32_t& model, int32_t& k, int32_t& result,
                     std::string& name, int32_t& flag, int32_t dllFirst);
  // Their catalogue entries, appended in the order of their list.
  void (*catalogue)(Real* A, int32_t* IA, std::vector<ModelCatalogueNode>& nodes);
};

extern TaloModelHooks taloModels;
