// Services of the plot files and the axis scale, until they are built.
#include "graphics/graphics.h"
#include "graphics/plotlife.h"

void PLOTFCLOSE() { gdev.plotFileOpen = 0; }

// The axis scale comes with the title block; until then no device draws one.
void PLOTAXES(Real*, int32_t*) {}
