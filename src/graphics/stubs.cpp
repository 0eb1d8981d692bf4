// Services of the plot window and the axis scale, until they are built.
#include "graphics/graphics.h"
#include "graphics/plotlife.h"
#include "platform/terminal.h"

void PLOTFCLOSE() { gdev.plotFileOpen = 0; }

// No plot window yet: the keys are the console's.
int32_t ReadPlotOrConsoleKey(int wait) { return ConReadKey(wait != 0); }
int32_t GetLastPlotKey() { return gdev.lastkey; }
int32_t WINKEY() { return GetLastPlotKey(); }
void GRMODE(int) {}

// The axis scale comes with the title block; until then no device draws one.
void PLOTAXES(Real*, int32_t*) {}
