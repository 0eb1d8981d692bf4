// Plot services of later issues: each refuses with error 90.
#include <string>

#include "frame/errors.h"
#include "plot/items.h"
#include "plot/plot.h"


void UJPLOT(Real*, int32_t*) { RAISE(90); }
