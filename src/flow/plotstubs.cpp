// Flow plot items of a later issue: refused with error 90.
#include "flow/plotitems.h"
#include "frame/errors.h"

void STRMPLOT(Real*, int32_t*) { RAISE(90); }
void TRKPLOT(Real*, int32_t*) { RAISE(90); }
