// Stand-ins of the constitutive models and services not yet built: the built-in models
// whose rows are not marked built, the plug-in bridge, TALO-written models, the model
// lists of the name service and the hysteresis listing. A model stand-in refuses with
// error 90 and touches nothing; stepping refuses such zones at set-up before it gets here.
#include "frame/commands.h"
#include "frame/errors.h"
#include "frame/tokens.h"
#include "models/hyst.h"
#include "models/modelif.h"
#include "models/propdict.h"
#include "state/gpb.h"

// No plug-in zone can exist while no library can be loaded: the release after NEW and
// before RESTORE has only the hysteresis objects to free.
void DLLFREE(Real* A, int32_t* IA) {
  if (grd.izones <= 0 || grd.jzones <= 0) return;
  HYSFREE(A, IA);
}
// The hysteresis listing is not built: it writes nothing.
void HYSPRINT(Real*, int32_t*, int&, int32_t, int32_t, int32_t, int32_t) {}


// Plug-in bridge: no library can be loaded.
void RunDllModel(Real*, int32_t*, int32_t, ZoneModelState&) { RAISE(90); }

// TALO-written models: none can be defined yet, and no function has optimized code.
void UDMCALL(Real*, int32_t*, int32_t, ZoneModelState&) { RAISE(90); }
ModelRoutine UDMSELECT(Real*, int32_t*, int32_t k, int32_t& blk) {
  iumodk = k;
  ipropad = blk;
  return UDMCALL;
}

// The model lists as they answer while no TALO-written model can be defined and no
// plug-in library be loaded: every name is unknown.
void UdmListAnswer(Real*, int32_t*, int32_t mode, int32_t&, int32_t&, int32_t& result,
                   std::string&, int32_t& flag, int32_t) {
  switch (mode) {
    case 2:
      tok.badtok = 0;
      result = 0;
      return;
    case 3:
      tok.badtok = 1;
      return;
    case 4:
      flag = 1;
      return;
    case 7:
      return;
    default:
      tok.badtok = 1;
      flag = 1;
      return;
  }
}

void DLLTABIN(Real*, int32_t*) {}
