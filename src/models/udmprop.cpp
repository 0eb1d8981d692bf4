// Name service of the TALO-written and plug-in models.
#include "frame/tokens.h"
#include "models/plugin.h"
#include "models/propdict.h"
#include "models/talomodels.h"
#include "records/gpb.h"

namespace {

// The answer when no TALO-written model is listed.
void NoTaloModelAnswer(int32_t mode, int32_t& model, int32_t& k, int32_t& result, std::string& name,
                       int32_t& flag, int32_t dllFirst) {
  switch (mode) {
    case 2:
      tok.badtok = 0;
      result = 0;
      return;
    case 3: tok.badtok = 1; return;
    case 4:
      flag = 1;
      if (dllFirst == 0) QueryDllModelInfo(4, model, k, result, name, flag);
      return;
    case 7: return;
    default:
      tok.badtok = 1;
      flag = 1;
      return;
  }
}

}  // namespace

void UDMPROP(Real* A, int32_t* IA, int32_t mode, int32_t& model, int32_t& k, int32_t& result,
             std::string& name, int32_t& flag, int32_t dllFirst) {
  // The plug-in models answer first, except for a model name asked without dll.
  if (!(mode == 4 && dllFirst == 0) && QueryDllModelInfo(mode, model, k, result, name, flag) != 0)
    return;
  // Modes 2, 3 and 4 name the model or property by command token k.
  if (mode == 2 || mode == 3 || mode == 4) {
    if (TOKEN(k).empty()) {
      tok.nomore = 1;
      tok.badtok = 1;
      flag = 1;
      return;
    }
    flag = 0;
  }
  if (mp.iumpnt == 0) {
    NoTaloModelAnswer(mode, model, k, result, name, flag, dllFirst);
    return;
  }
  taloModels.listAnswer(A, IA, mode, model, k, result, name, flag, dllFirst);
}
