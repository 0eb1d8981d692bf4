// The calls to the TALO-written models as they stand before start-up fills them in: none
// is listed.
#include "models/talomodels.h"

#include "frame/tokens.h"

namespace {

ModelRoutine NoModel(Real*, int32_t*, int32_t, int32_t&) { return nullptr; }
void NotListed(Real*, int32_t*, int32_t, int32_t&, int32_t&, int32_t&, std::string&, int32_t& flag, int32_t) {
  tok.badtok = 1;
  flag = 1;
}
void NoEntries(Real*, int32_t*, std::vector<ModelCatalogueNode>&) {}

}  // namespace

TaloModelHooks taloModels = {.select = NoModel, .listAnswer = NotListed, .catalogue = NoEntries};
