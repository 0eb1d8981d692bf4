// Model catalogue and plug-in release: least forms.
#include "frame/commands.h"

void BuildModelCatalogue(Real*, int32_t*) {}
void DLLFREE(Real*, int32_t*) {}
void DLLTABIN(Real*, int32_t*) {}
