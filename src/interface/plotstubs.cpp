// Interface plot services of a later issue: refused with error 90.
#include "frame/errors.h"
#include "interface/intplot.h"

void INTPLOT(Real*, int32_t*, int32_t, int32_t) { RAISE(90); }
