#include "frame/commands.h"

void PRINTCMD(Real*, int32_t*) {}
