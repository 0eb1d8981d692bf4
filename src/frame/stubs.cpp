// Frame services whose own issues come later: least forms.
#include "frame/startup.h"

void RegisterCommonRecords() {}
