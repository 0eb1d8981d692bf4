#include "frame/commands.h"

void INTCMD(Real*, int32_t*) {}
void ATTCMD(Real*, int32_t*) {}
