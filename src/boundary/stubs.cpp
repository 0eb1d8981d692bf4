#include "frame/commands.h"

void APPLYCMD(Real*, int32_t*, int) {}
void IEBCMD(Real*, int32_t*) {}
// No applied conditions exist until APPLY is built.
void PRAPPLY(Real*, int32_t*, int) {}
