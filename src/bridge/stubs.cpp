// Least front-end services until their parts are built.
#include "bridge/bridge.h"
#include "bridge/dravdump.h"

// The bodies of the state dump and of the grid sections: empty until the model dumps are
// built (the messages still carry their codes and the end marker).
void SendStateDumpBody() {}
void SendGridSectionBody(int) {}
void SendModelCatalogues() {}
