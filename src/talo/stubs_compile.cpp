// Stand-in of the TALO lexer and compiler until they are built: DEFINE and OPTIMIZE are
// refused, so no function is ever compiled.
#include "frame/errors.h"
#include "talo/talo.h"

void TDEFINE(Real*, int32_t*) { RAISE(90); }
void TOPTCMD(Real*, int32_t*) { RAISE(90); }
