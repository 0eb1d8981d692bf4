// Interface services not yet built: no interface can exist until INTERFACE is built, so
// each service returns at once.
#include "frame/commands.h"
#include "interface/interface.h"

void INTCMD(Real*, int32_t*) {}

void INTRESET(Real*, int32_t*, int) {}
void INTCUT(Real*, int32_t*) {}
void INTMECH(Real*, int32_t*) {}
