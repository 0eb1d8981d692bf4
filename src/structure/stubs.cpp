// Structural services not yet built. The commands and listings are refused; the stepping
// services are reached only with an empty structure (set-up refuses a model that has
// structural nodes or elements), where there is nothing to do.
#include "frame/commands.h"
#include "frame/errors.h"
#include "state/gpb.h"
#include "structure/strcmd.h"
#include "structure/structure.h"

// With no structure the listings write nothing; with one they are refused.
void PRPILE(Real*, int32_t*) {
  if (mp.istpnt != 0) RAISE(90);
}
void PRHINGE(Real*, int32_t*) {
  if (mp.istpnt != 0) RAISE(90);
}

void SELSETUP(Real*, int32_t*) {}
void SELINIT(Real*, int32_t*) {}
void SELSTEP(Real*, int32_t*) {}
void SNTEMP(Real*, int32_t*) {}
void SNTZERO(Real*, int32_t*) {}
