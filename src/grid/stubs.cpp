// Grid and model set-up commands not yet built: accepted, no action.
#include "frame/commands.h"

void GRIDCMD(Real*, int32_t*) {}
void INITCMD(Real*, int32_t*) {}
void MODEL(Real*, int32_t*) {}
void FIXFREE(Real*, int32_t*, int) {}
void PROP(Real*, int32_t*) {}
void TABLECMD(Real*, int32_t*) {}
void WATERCMD(Real*, int32_t*) {}
void GENCMD(Real*, int32_t*) {}
void MARKCMD(Real*, int32_t*, int) {}
void GROUPCMD(Real*, int32_t*) {}

#include "grid/water.h"

void WATERPP(Real*, int32_t*, int32_t, double) {}
void WTENSDEF(Real*, int32_t*) {}
