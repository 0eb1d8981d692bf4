// Structural services not yet built: no structure can exist until STRUCTURE is built, so
// each service returns at once.
#include "frame/commands.h"
#include "structure/structure.h"

void STRUCMD(Real*, int32_t*) {}
// No structural elements exist until STRUCTURE is built: the listings write nothing.
void PRSTRUC(Real*, int32_t*, int&) {}
void PRPILE(Real*, int32_t*) {}
void PRHINGE(Real*, int32_t*) {}

void SELSETUP(Real*, int32_t*) {}
void SELINIT(Real*, int32_t*) {}
void SELSTEP(Real*, int32_t*) {}
void SNTEMP(Real*, int32_t*) {}
void SNTZERO(Real*, int32_t*) {}
