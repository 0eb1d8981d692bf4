// Stand-in of the optimized run of a TALO-written model: no function has optimized code
// until OPTIMIZE is built.
#include "frame/errors.h"
#include "models/modelif.h"

void UDMOPT(Real*, int32_t*, int32_t, ZoneModelState&) { RAISE(90); }
