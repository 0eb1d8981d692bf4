// Extremes of a history over the samples that the history options select.
#include <algorithm>

#include "frame/errors.h"
#include "plot/plot.h"
#include "state/history.h"

void HISTPASS(Real* A, int32_t* IA, int mode, double& xmin, double& xmax, double& ymin,
              double& ymax) {
  xmin = ymin = 1.0e20;
  xmax = ymax = -1.0e20;
  if (mode != 1) return;
  const int32_t skip = std::max(hpo.skip, 1);
  int32_t state = 1, cycle = 0, count = 0;
  double x = 0, y = 0;
  for (;;) {
    HISNEXT(A, IA, hpo.current, x, y, state, cycle);
    if (state != 0 || ERRFLG()) return;
    ++count;
    if (cycle < hpo.begin || cycle > hpo.end || count % skip != 0) continue;
    xmin = std::min(xmin, x);
    xmax = std::max(xmax, x);
    ymin = std::min(ymin, y);
    ymax = std::max(ymax, y);
  }
}
