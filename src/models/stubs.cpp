// Model catalogue, plug-in bridge, TALO-written models and the built-in models not yet
// built: least forms.
#include "frame/commands.h"
#include "frame/tokens.h"
#include "models/hyst.h"
#include "models/modelif.h"
#include "models/propdict.h"

void DLLFREE(Real*, int32_t*) {}

// Built-in models whose routines come later run the elastic routine meanwhile.
void CMMOHR(Real* A, int32_t* IA, int32_t blk) { CMELAS(A, IA, blk); }
void CMANISO(Real* A, int32_t* IA, int32_t blk) { CMELAS(A, IA, blk); }
void CMUBIQ(Real* A, int32_t* IA, int32_t blk) { CMELAS(A, IA, blk); }
void CMSS(Real* A, int32_t* IA, int32_t blk) { CMELAS(A, IA, blk); }
void CMVISC(Real* A, int32_t* IA, int32_t blk) { CMELAS(A, IA, blk); }
void CMPOWER(Real* A, int32_t* IA, int32_t blk) { CMELAS(A, IA, blk); }
void CMWIPP(Real* A, int32_t* IA, int32_t blk) { CMELAS(A, IA, blk); }
void CMDY(Real* A, int32_t* IA, int32_t blk) { CMELAS(A, IA, blk); }
void CMCAMCL(Real* A, int32_t* IA, int32_t blk) { CMELAS(A, IA, blk); }
void CMDRUCK(Real* A, int32_t* IA, int32_t blk) { CMELAS(A, IA, blk); }
void CMCWIPP(Real* A, int32_t* IA, int32_t blk) { CMELAS(A, IA, blk); }
void CMPWIPP(Real* A, int32_t* IA, int32_t blk) { CMELAS(A, IA, blk); }
void CMCVISC(Real* A, int32_t* IA, int32_t blk) { CMELAS(A, IA, blk); }
void CMSUBIQ(Real* A, int32_t* IA, int32_t blk) { CMELAS(A, IA, blk); }

// Plug-in bridge: no library is loaded, so a plug-in zone leaves its state as it is.
void RunDllModel(Real*, int32_t*, int32_t) {}

// TALO-written models: no TALO model exists yet.
void UDMCALL(Real*, int32_t*, int32_t) {}
void UDMOPT(Real*, int32_t*, int32_t) {}
ModelRoutine UDMSELECT(Real*, int32_t*, int32_t k, int32_t& blk) {
  iumodk = k;
  ipropad = blk;
  return UDMCALL;
}

// Name service of the TALO-written and plug-in models, as it answers while neither kind
// exists: every name is unknown.
void UDMPROP(Real*, int32_t*, int32_t mode, int32_t&, int32_t& k, int32_t& result, std::string&,
             int32_t& flag, int32_t) {
  if (mode == 2 || mode == 3 || mode == 4) {
    if (TOKEN(k).empty()) {
      tok.nomore = 1;
      tok.badtok = 1;
      flag = 1;
      return;
    }
    flag = 0;
  }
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

// Hysteretic damping: no object exists yet, so the modulus factor is 1.
double UpdateHystPlane(int32_t, double, double, double) { return 1.0; }
void DLLTABIN(Real*, int32_t*) {}
