// Stand-ins of the compact code until it is built: OPTIMIZE is refused, and so are
// running compact code and the FRIEND check of TALO-written models before stepping.
#include "frame/errors.h"
#include "state/gpb.h"
#include "talo/talo.h"
#include "talo/texec.h"

void TOPTCMD(Real*, int32_t*) { RAISE(90); }

void RunCompactCode(Real*, int32_t*, int32_t) { RAISE(90); }

void TFRIEND(Real*, int32_t*) {
  if (mp.iumpnt != 0) RAISE(90);
}
