// Structure plot items of a later issue: refused with error 90.
#include "frame/errors.h"
#include "structure/splot.h"

void SPLOT(Real*, int32_t*, int32_t, int32_t, int32_t) { RAISE(90); }
void SELPLOT(Real*, int32_t*, int32_t, int32_t, int32_t) { RAISE(90); }
