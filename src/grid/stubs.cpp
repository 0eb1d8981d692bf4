// Grid and model set-up commands not yet built: accepted, no action.
#include "frame/commands.h"
#include "grid/group.h"

void INITCMD(Real*, int32_t*) {}
void WATERCMD(Real*, int32_t*) {}
void GENCMD(Real*, int32_t*) {}
void GROUPCMD(Real*, int32_t*) {}

// No groups exist until GROUP is built.
int32_t GRPFIND(Real*, int32_t*, std::string_view, int32_t, int) { return 0; }
int32_t GRPSEEK(Real*, int32_t*, std::string_view) { return 0; }
#include "grid/water.h"

void WATERPP(Real*, int32_t*, int32_t, double) {}
void WTENSDEF(Real*, int32_t*) {}
