#include "frame/commands.h"

void SAVRES(Real*, int32_t*, int) {}
void HISCMD(Real*, int32_t*) {}
// No histories exist until HISTORY is built.
void HISLIST(Real*, int32_t*) {}

#include "state/history.h"

// No history can be defined until HISTORY is built: nothing is recorded.
void HISSAMP(Real*, int32_t*, int32_t&) {}
void HISWREC(Real*, int32_t*, double, int32_t) {}
// No history, input histories included, exists until HISTORY is built: none is found, and
// the value of a history that is not an input history is 0.
void HISFIND(Real*, int32_t*, int32_t, int32_t& kind, int32_t& found) {
  kind = 0;
  found = 0;
}
void HISATT(Real*, int32_t*, int32_t, double, double& value) { value = 0.0; }

#include "frame/errors.h"
#include "state/set.h"

// Device selection, display, customer lines, directory and front-end paths, colours,
// screen modes and bitmap capture are not built yet: refused.
SetStep SetDeviceKeyword(Real*, int32_t*, std::string_view, int&) {
  RAISE(90);
  return SetStep::kFail;
}

// SET display is not built: the display value is off.
void DISPOPT(Real*, int32_t*, int, int32_t& on, double& value, std::string& title) {
  on = 0;
  value = 0;
  title.assign(30, ' ');
}
