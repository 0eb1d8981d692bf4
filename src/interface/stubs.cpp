// Attachment services not yet built: no attachment can exist until ATTACH is built, so
// each service returns at once.
#include "frame/commands.h"
#include "interface/interface.h"

void ATTCMD(Real*, int32_t*) {}

void ATTCHECK(Real*, int32_t*) {}
void ATTFORCE(Real*, int32_t*) {}
