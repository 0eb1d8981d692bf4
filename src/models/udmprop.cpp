// Name service of the TALO-written and plug-in models.
#include "frame/tokens.h"
#include "models/plugin.h"
#include "models/propdict.h"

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
  UdmListAnswer(A, IA, mode, model, k, result, name, flag, dllFirst);
}
