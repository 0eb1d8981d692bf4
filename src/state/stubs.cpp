#include "frame/commands.h"

void SAVRES(Real*, int32_t*, int) {}
void HISCMD(Real*, int32_t*) {}
// No histories exist until HISTORY is built.
void HISLIST(Real*, int32_t*) {}

#include "frame/errors.h"
#include "state/set.h"

// Device selection, display, customer lines, directory and front-end paths, colours,
// screen modes and bitmap capture are not built yet: refused.
SetStep SetDeviceKeyword(Real*, int32_t*, std::string_view, int&) {
  RAISE(90);
  return SetStep::kFail;
}
