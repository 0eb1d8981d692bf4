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
