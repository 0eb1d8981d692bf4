#include "frame/commands.h"

void STEPCMD(Real*, int32_t*) {}
