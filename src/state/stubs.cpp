#include "frame/commands.h"

void SETCMD(Real*, int32_t*) {}
void SAVRES(Real*, int32_t*, int) {}
void HISCMD(Real*, int32_t*) {}
// No histories exist until HISTORY is built.
void HISLIST(Real*, int32_t*) {}
