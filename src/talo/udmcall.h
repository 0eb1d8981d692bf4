// TALO-written constitutive models: zone model number -k with k > ndllmx runs the model
// function k for the zone (models/talomodels.h is how the models reach them).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "frame/build.h"
#include "models/modelif.h"
#include "models/plugin.h"

void UDMCALL(Real* A, int32_t* IA, int32_t blk, ModelService service, ZoneModelState& st);
void UDMOPT(Real* A, int32_t* IA, int32_t blk, ModelService service, ZoneModelState& st);
// Routine and block for a TALO-written model k and the zone's property block: UDMOPT with
// the optimized code's block (its pointers moved to the zone's block), else UDMCALL.
ModelRoutine UDMSELECT(Real* A, int32_t* IA, int32_t k, int32_t& blk);
// The answers of the list of TALO-written models (not empty), and of the plug-in models
// after them, to a request of UDMPROP whose command token, if the mode reads one, is
// present.
void UdmListAnswer(Real* A, int32_t* IA, int32_t mode, int32_t& model, int32_t& k,
                   int32_t& result, std::string& name, int32_t& flag, int32_t dllFirst);
// Their catalogue entries (kind 3), appended in the order of their list.
void TaloModelCatalogue(Real* A, int32_t* IA, std::vector<ModelCatalogueNode>& nodes);
