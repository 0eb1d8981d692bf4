// Structural services not yet built. The listings are refused; the step services are
// reached only with an empty structure (stepping is refused after the structural set-up
// when structural nodes, elements or supports exist), where there is nothing to do.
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

void SELSTEP(Real*, int32_t*) {}
void SNTEMP(Real*, int32_t*) {}
void SNTZERO(Real*, int32_t*) {}
