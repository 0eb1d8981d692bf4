#include "frame/commands.h"

void TRACKCMD(Real*, int32_t*) {}
