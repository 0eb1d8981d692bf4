// Boundary services not yet built: least forms.
#include "boundary/boundary.h"

// The free-field columns carry no pore fluid yet (a column with groundwater is refused
// when it is made): the flow sub-step has nothing to do for them.
void FFGWFLOW(Real*, int32_t*) {}
void FFGWPP(Real*, int32_t*) {}
