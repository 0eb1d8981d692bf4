// Least graphics services until the kernel is built.
#include "graphics/graphics.h"
#include "platform/terminal.h"

void PLOTFCLOSE() { gdev.plotFileOpen = 0; }

// No plot window yet: the keys are the console's.
int32_t ReadPlotOrConsoleKey(int wait) { return ConReadKey(wait != 0); }
int32_t GetLastPlotKey() { return gdev.lastkey; }
int32_t WINKEY() { return GetLastPlotKey(); }
void GRMODE(int) {}
