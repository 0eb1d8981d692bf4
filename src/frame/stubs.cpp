// Frame services whose own issues come later: least forms.
#include "frame/commands.h"
#include "frame/errors.h"

void SYSCMD(Real*, int32_t*) {}
void DUMPCMD(Real*, int32_t*, int32_t, int32_t, int32_t) {}

#include "frame/startup.h"

void RegisterCommonRecords() {}
void CONTITLE() {}
