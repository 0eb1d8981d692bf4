// The plot item label: plot labels, arrows and lines of the label list, in model
// coordinates or, on an x-y graph, in the graph's data coordinates.
#include <algorithm>
#include <cstdint>
#include <string>

#include "frame/errors.h"
#include "frame/tokens.h"
#include "graphics/device.h"
#include "graphics/graph.h"
#include "graphics/graphics.h"
#include "graphics/kernel.h"
#include "graphics/screen.h"
#include "plot/label.h"
#include "plot/items.h"
#include "plot/plot.h"
#include "plot/plotcmd.h"
#include "records/gpb.h"

namespace {

// Token k as an integer, leaving no error behind when it is not one.
bool IntAt(Real* A, int32_t* IA, int32_t k, int32_t& value) {
  const int32_t code = errs.iercod, last = tok.lstarg;
  const bool ok = !TOKEN(k).empty() && GETINT(A, IA, k, value) == 0;
  if (!ok) {
    errs.iercod = code;
    tok.lstarg = last;
  }
  tok.badtok = tok.nomore = 0;
  return ok;
}

void ClearErrorState() {
  errs.ierflg = 0;
  tok.badtok = tok.nomore = 0;
}

// The records of kinds 3 to 7, all or those numbered sel.
void DrawLabels(Real* A, int32_t* IA, bool all, int32_t sel) {
  const bool frontEnd = cdev.ipldev == kDevFrontEnd;
  for (int32_t r = mp.ilbpnt; r != 0; r = IA[r + lbw::LINK]) {
    const int32_t kind = IA[r + lbw::KIND];
    if (kind < 3 || kind > 7) continue;
    if (!all && IA[r + lbw::ID] != sel) continue;
    double x1 = A[r + lbw::X1], y1 = A[r + lbw::Y1], x2 = A[r + lbw::X2], y2 = A[r + lbw::Y2];
    if (scrf.igraph != 0 && !frontEnd) {
      bool visible = false, firstOut = false, secondIn = false;
      GRCLIP(x1, y1, x2, y2, visible, firstOut, secondIn);
      if (!visible) continue;
      x1 = (x1 - gtr.dxmin) * gtr.sxs + gtr.gx0;
      y1 = (y1 - gtr.dymin) * gtr.sys + gtr.gy0;
      x2 = (x2 - gtr.dxmin) * gtr.sxs + gtr.gx0;
      y2 = (y2 - gtr.dymin) * gtr.sys + gtr.gy0;
    }
    if (kind != 3) {
      if (frontEnd) {
        DEVPLOT(A, IA, x1, y1, kPenUp);
        DEVPLOT(A, IA, x2, y2, kPenDown);
      } else {
        PENPLOT(A, IA, x1, y1, kPenUp);
        PENPLOT(A, IA, x2, y2, kPenDown);
      }
    }
    if (kind != 7) {
      const int32_t len = std::clamp(IA[r + lbw::LEN], 1, lbw::TEXTCHARS);
      TEXTSZ(A, IA, x1, y1, len, LBLTEXT(A, IA, r + lbw::TEXT));
    }
    if (ERRFLG()) return;
  }
}

}  // namespace

void LBLDRAW(Real* A, int32_t* IA, int32_t& k) {
  ClearErrorState();
  int32_t p = k;
  // Modifiers after the numbers (those before them were read with the item).
  int32_t m = p + 1, v = 0;
  while (IntAt(A, IA, m, v)) ++m;
  int32_t lastMod = 0;
  if (m > p + 1) {
    int32_t kk = m - 1;
    for (;;) {
      tok.badtok = tok.nomore = 0;
      int32_t t = kk + 1;
      PLTMOD(A, IA, t);
      if (ERRFLG() || tok.badtok != 0 || tok.nomore != 0) break;
      kk = t;
    }
    lastMod = kk;
    ClearErrorState();
  }
  bool first = true;
  for (;;) {
    int32_t sel = 0;
    bool all = false;
    if (IntAt(A, IA, p + 1, sel)) {
      ++p;
    } else if (first) {
      all = true;
    } else {
      p = std::max(p, lastMod);
      break;
    }
    first = false;
    DrawLabels(A, IA, all, sel);
    if (ERRFLG()) break;
    if (all) break;
  }
  k = p;
}
