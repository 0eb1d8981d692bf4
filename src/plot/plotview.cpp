// The plot window and scan lines between the plot records and the parameter block.
#include "plot/plotview.h"

#include <algorithm>

#include "graphics/graphics.h"
#include "plot/contour.h"
#include "plot/plot.h"

// Copies the window limits, the window and scan flags and five scan-line slots into saved words
// and rebuilds the plot records from them, turning flags into 0 or 1 on the way back.
void PlotViewToWords(PlotViewWords& w) {
  w.xmin = static_cast<Real>(pwl.xmin);
  w.xmax = static_cast<Real>(pwl.xmax);
  w.ymin = static_cast<Real>(pwl.ymin);
  w.ymax = static_cast<Real>(pwl.ymax);
  w.iwauto = plset.iwauto;
  w.iscan = plset.iscan;
  w.nscan = scl.nscan;
  for (int s = 0; s < 5; ++s) {
    w.ids[s] = scl.ids[s];
    w.x1[s] = static_cast<Real>(scl.x1[s]);
    w.y1[s] = static_cast<Real>(scl.y1[s]);
    w.x2[s] = static_cast<Real>(scl.x2[s]);
    w.y2[s] = static_cast<Real>(scl.y2[s]);
  }
}

void PlotViewFromWords(const PlotViewWords& w) {
  pwl = PlotWindowLimits{w.xmin, w.xmax, w.ymin, w.ymax};
  plset.iwauto = w.iwauto != 0 ? 1 : 0;
  plset.iscan = w.iscan != 0 ? 1 : 0;
  // Cleared first so that slots past the restored count keep nothing from earlier lines; a count
  // of 7 becomes 5 and -1 becomes 0.
  scl = ScanLines{};
  scl.nscan = std::clamp(w.nscan, 0, 5);
  for (int s = 0; s < scl.nscan; ++s) {
    scl.ids[s] = w.ids[s];
    scl.x1[s] = w.x1[s];
    scl.y1[s] = w.y1[s];
    scl.x2[s] = w.x2[s];
    scl.y2[s] = w.y2[s];
  }
}
