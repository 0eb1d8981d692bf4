#include "frame/commands.h"

void APPLYCMD(Real*, int32_t*, int) {}
void IEBCMD(Real*, int32_t*) {}
