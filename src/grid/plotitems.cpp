// Plot items of the grid subsystem: the water table and the zones filled by group.
#include <algorithm>
#include <string>
#include <string_view>

#include "frame/alloc.h"
#include "frame/console.h"
#include "frame/errors.h"
#include "graphics/graphics.h"
#include "graphics/kernel.h"
#include "grid/group.h"
#include "grid/plotitems.h"
#include "grid/recaddr.h"
#include "grid/table.h"
#include "grid/water.h"
#include "plot/plot.h"
#include "records/gridrec.h"
#include "records/gpb.h"

namespace {

constexpr int32_t kMaxGroupSlots = 200;

std::string Field27(std::string_view s) {
  std::string t(s.substr(0, std::min<size_t>(s.size(), 27)));
  t.resize(27, ' ');
  return t;
}

// The item caption: the alias text when given, else the item's own text.
void Caption(Real* A, int32_t* IA, std::string_view text, int32_t colour, int32_t style) {
  if (plmod.ialias != 0) LEGLINE(A, IA, plmod.aliastx, colour, style, 80);
  else LEGLINE(A, IA, Field27(text), colour, style, 27);
}

// Position 1..13 in the contour colour order of the k-th group met (1..3 in monochrome).
int32_t GroupPos(int32_t k) { return k % (gdev.icolsc != 0 ? 13 : 3) + 1; }

}  // namespace

// False when all n points lie on or beyond one edge of the plot window.
static bool INWINDOW(Real*, int32_t*, const double* x, const double* y, int32_t n) {
  bool left = true, right = true, below = true, above = true;
  for (int32_t p = 0; p < n; ++p) {
    left = left && x[p] <= pwl.xmin;
    right = right && x[p] >= pwl.xmax;
    below = below && y[p] <= pwl.ymin;
    above = above && y[p] >= pwl.ymax;
  }
  return !(left || right || below || above);
}

void WTPLOT(Real* A, int32_t* IA) {
  if (ERRFLG() || !WATERDEF(A, IA)) return;
  Caption(A, IA, "Water Table", gks.ipncol, gks.ipnsty);
  if (ERRFLG()) return;
  TABSORT(A, IA, wat.iwtab);
  int32_t header = 0;
  int32_t pen = kPenUp;
  for (int32_t p = TABFIND(A, IA, wat.iwtab, header); p != 0 && !ERRFLG(); p = IA[p + tbp::LINK]) {
    PENPLOT(A, IA, A[p + tbp::X], A[p + tbp::Y], pen);
    pen = kPenDown;
  }
}

void GRPPLOT(Real* A, int32_t* IA) {
  if (ERRFLG()) return;
  Caption(A, IA, "User-defined Groups", gdev.icolsc != 0 ? 10 : 1, 1);
  if (ERRFLG()) return;
  CORNOFF(A, IA);
  // Groups in the order the scan meets them; the last slot takes every group met once
  // the table is full.
  int32_t slots[kMaxGroupSlots] = {};
  int32_t used = 0;
  for (int32_t i = 1; i <= grd.izones; ++i)
    for (int32_t j = 1; j <= grd.jzones; ++j) {
      if (ERRFLG()) return;
      ESCCHK();
      if (ERRFLG()) return;
      const int32_t rs = GPREC(i, j);
      const int32_t g = IA[rs + gw::GROUP];
      if (g == 0 || ZNULL(A, IA, rs)) continue;
      ZCORNER(A, IA, rs);
      if (!INWINDOW(A, IA, gks.zx + 1, gks.zy + 1, 4)) continue;
      int32_t k = int32_t(std::find(slots, slots + used, g) - slots) + 1;
      const bool fresh = k > used;
      if (fresh) {
        if (used < kMaxGroupSlots) ++used;
        k = used;
        slots[k - 1] = g;
      }
      const int32_t pos = GroupPos(k);
      const int32_t colour = plps.icntcol[pos - 1];
      if (fresh) {
        plmod.iblock = 1;
        LEGLINE(A, IA, Field27(GRPNAME(IA, g)), colour, pos, 27);
        plmod.iblock = 0;
        if (ERRFLG()) return;
      }
      FILLPOLY(A, IA, gks.zx + 1, gks.zy + 1, 4, colour, pos);
    }
}
