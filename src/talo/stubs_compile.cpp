// Stand-in of the compact-code compiler until it is built: OPTIMIZE is refused.
#include "frame/errors.h"
#include "talo/talo.h"

void TOPTCMD(Real*, int32_t*) { RAISE(90); }
