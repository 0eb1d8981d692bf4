#include "frame/commands.h"

void STRUCMD(Real*, int32_t*) {}
// No structural elements exist until STRUCTURE is built: the listings write nothing.
void PRSTRUC(Real*, int32_t*, int&) {}
void PRPILE(Real*, int32_t*) {}
void PRHINGE(Real*, int32_t*) {}
