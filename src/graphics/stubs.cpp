// Services of the plot files, until they are built.
#include "graphics/graphics.h"
#include "graphics/plotlife.h"

void PLOTFCLOSE() { gdev.plotFileOpen = 0; }
