// Grid plot items of a later issue: refused with error 90.
#include "frame/errors.h"
#include "grid/plotitems.h"

void WTPLOT(Real*, int32_t*) { RAISE(90); }
void GRPPLOT(Real*, int32_t*) { RAISE(90); }
