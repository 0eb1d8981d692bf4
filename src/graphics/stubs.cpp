// Least graphics services until the kernel is built.
#include "graphics/graphics.h"

void PLOTFCLOSE() { gdev.plotFileOpen = 0; }
void GRMODE(int) {}
