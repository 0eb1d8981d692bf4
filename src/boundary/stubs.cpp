// Boundary services not yet built: least forms.
#include "boundary/boundary.h"
