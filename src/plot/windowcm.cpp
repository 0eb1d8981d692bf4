// WINDOW: automatic ranging, square zooming, or fixed plot-window limits.
#include <cstdint>

#include "frame/errors.h"
#include "frame/keywords.h"
#include "frame/tokens.h"
#include "graphics/graphics.h"
#include "graphics/screen.h"
#include "plot/plot.h"

// Sets the plot window from the command's arguments: nothing or auto selects automatic ranging,
// square changes just its own flag, and four numbers fix the limits.
void WINDOWCM(Real* A, int32_t* IA) {
  if (TOKEN(2).empty()) {
    tok.nomore = tok.badtok = 0;
    plset.iwauto = 1;
    return;
  }
  int n = 0;
  KWMATCH("auto square %", 2, n);
  const bool word = tok.badtok == 0;
  // A number fails the keyword match, so its flags are cleared before it is read as a limit.
  tok.nomore = tok.badtok = 0;
  if (word && n == 1) {
    plset.iwauto = 1;
    return;
  }
  if (word && n == 2) {
    int k = 2;
    int32_t flag = scrf.isquar;
    if (ONOFF(A, IA, k, flag, "%") != 0) {
      tok.lstarg = k - 1;
      errs.ierflg = 1;
      return;
    }
    scrf.isquar = flag;
    return;
  }
  double v[4] = {};
  for (int t = 0; t < 4; ++t)
    if (!ArgReal(A, IA, t + 2, v[t])) return;
  // Equal limits fail too: 0 0 raises the error and returns to automatic ranging.
  if (v[0] < v[1] && v[2] < v[3]) {
    pwl = PlotWindowLimits{v[0], v[1], v[2], v[3]};
    plset.iwauto = 0;
    return;
  }
  plset.iwauto = 1;
  RAISE(err::kBadWindow);
}
