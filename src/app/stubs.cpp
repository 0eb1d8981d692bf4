// Frame services whose own issues come later: least forms.
#include "app/startup.h"

void RegisterCommonRecords() {}
