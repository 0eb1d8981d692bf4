// One pass over the samples of the current history: its extremes, or its curve.
#include "frame/errors.h"
#include "graphics/graph.h"
#include "plot/plot.h"
#include "state/history.h"

// Hands the current history to HISEXTR for its extremes in mode 1, or reads it sample by sample
// into GRPLOT in mode 0.
void HISTPASS(Real* A, int32_t* IA, int mode, double& xmin, double& xmax, double& ymin,
              double& ymax) {
  if (mode == 1) {
    HISEXTR(A, IA, xmin, xmax, ymin, ymax);
    return;
  }
  if (hpo.skip <= 0) hpo.skip = 1;
  const int32_t skip = hpo.skip;
  if (mode != 0) return;
  GRPLOT(A, IA, 0, 0, -1);
  int32_t state = 1, cycle = 0, count = 0;
  double x = 0, y = 0;
  for (;;) {
    HISNEXT(A, IA, hpo.current, x, y, state, cycle);
    if (ERRFLG()) return;
    if (state != 0) {
      GRPLOT(A, IA, 0, 0, 4);
      return;
    }
    ++count;
    // Samples before hpo.begin count too: with skip 3 the 3rd, 6th and 9th samples read are
    // candidates, wherever the range starts.
    if (cycle < hpo.begin || cycle > hpo.end || count % skip != 0) continue;
    GRPLOT(A, IA, x, y, hpo.curmode);
    if (ERRFLG()) return;
  }
}
