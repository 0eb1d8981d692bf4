// Grid and model set-up commands not yet built: accepted, no action.
#include "frame/commands.h"

void INITCMD(Real*, int32_t*) {}
