// The plot file (unit 7) of the plot-file devices.
#include "graphics/graphics.h"
#include "graphics/pspage.h"
#include "state/openout.h"

std::FILE*& PlotUnit() {
  static std::FILE* unit = nullptr;
  return unit;
}

void PLOTFCLOSE() {
  OUTCLOSE(PlotUnit());
  gdev.plotFileOpen = 0;
}
