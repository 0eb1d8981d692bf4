#include "frame/commands.h"

void STRUCMD(Real*, int32_t*) {}
