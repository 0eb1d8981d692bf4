// The table item: x-y tables as markers or lines on one graph.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/text.h"
#include "graphics/device.h"
#include "graphics/graph.h"
#include "graphics/graphics.h"
#include "graphics/kernel.h"
#include "graphics/pspage.h"
#include "graphics/screen.h"
#include "graphics/wdcopy.h"
#include "grid/table.h"
#include "plot/histplot.h"
#include "plot/items.h"
#include "plot/label.h"
#include "plot/plot.h"
#include "state/history.h"

namespace {

// The points of a table chosen by begin, end and skip (a point's index counts from 1).
bool Chosen(int32_t d) { return d >= hpo.begin && d <= hpo.end && d % hpo.skip == 0; }

}  // namespace

// Walks the listed tables three times: once for the limits of the chosen points, once for the
// legend and once for the curves. The limits must be complete before GRAXES draws the axes, which
// is why the points are read twice.
void TABPLOT(Real* A, int32_t* IA, int32_t&) {
  if (ERRFLG() || hpo.count == 0) return;
  for (int32_t e = 0; e < kHistoryListMax; ++e)
    if (hpo.style[e] == 0) hpo.style[e] = 2;
  int32_t c0 = 0, s0 = 0;
  // The pen found on entry is the base from which CurvePen derives the pen of each table.
  GETPEN(c0, s0);
  // Inverted limits, so that the first chosen point replaces all four.
  glim.xmin = glim.ymin = 1.0e20;
  glim.xmax = glim.ymax = -1.0e20;
  scrf.igraph = 1;
  // Chosen divides by skip, so zero must not reach it. With skip 5 the points 5, 10, 15 and so on
  // are taken, not the first one.
  if (hpo.skip <= 0) hpo.skip = 1;

  // The range of the tables that exist; a missing one fails when its turn to be drawn
  // comes, after the tables before it.
  bool any = false;
  for (int32_t e = 0; e < hpo.count; ++e) {
    int32_t header = 0;
    // List entries may be negative; the table number is the absolute value.
    int32_t p = TABFIND(A, IA, std::abs(hpo.list[e]), header);
    if (header == 0) continue;
    any = true;
    // d advances on skipped points too, so begin, end and skip refer to positions in the table
    // itself.
    for (int32_t d = 1; p != 0; p = IA[p + tbp::LINK], ++d) {
      if (!Chosen(d)) continue;
      const double x = A[p + tbp::X], y = A[p + tbp::Y];
      glim.xmin = std::min(glim.xmin, x);
      glim.xmax = std::max(glim.xmax, x);
      glim.ymin = std::min(glim.ymin, y);
      glim.ymax = std::max(glim.ymax, y);
    }
  }
  if (!any) {
    RAISE(err::kNoTable);
    return;
  }

  LEGLINE(A, IA, std::string(27, ' '), 2, 1, 27);
  if (plmod.ialias != 0) LEGLINE(A, IA, txt::Pad(plmod.aliastx, 80), 2, 1, 80);
  else LEGLINE(A, IA, txt::Pad("Table Plot", 27), 2, 1, 27);
  int32_t firstStyle = s0;
  for (int32_t e = 0; e < hpo.count && !ERRFLG(); ++e) {
    const int32_t number = std::abs(hpo.list[e]);
    int32_t colour = 0, style = 0;
    // The drawing loop calls CurvePen with the same arguments, which keeps each legend line in the
    // pen of its curve.
    CurvePen(e + 1, c0, s0, colour, style);
    if (e == 0) firstStyle = style;
    std::string label;
    if (LBLFIND(A, IA, 1, number, label) != 0) LEGLINE(A, IA, label, colour, style, 80);
    else LEGLINE(A, IA, "  Table " + ff::I(number, 3) + std::string(16, ' '), colour, style, 27);
    if (ERRFLG()) return;
    if (hpo.count > 1 && firstStyle == 1 && style == 1) SolidSample(style);
  }
  if (ERRFLG()) return;

  // The axes are drawn in the entry colour with style 1, not in the pen of the last legend line.
  SETPEN(A, IA, c0, 1);
  if (cdev.ipldev == kDevScreen && gdev.igrmod == 4) GRMODE(6);
  GRAXES(A, IA);
  for (int32_t e = 0; e < hpo.count && !ERRFLG(); ++e) {
    int32_t colour = 0, style = 0;
    CurvePen(e + 1, c0, s0, colour, style);
    SETPEN(A, IA, colour, style);
    int32_t header = 0;
    int32_t p = TABFIND(A, IA, std::abs(hpo.list[e]), header);
    if (header == 0) {
      RAISE(err::kNoTable);
      return;
    }
    // Sent once per table, ahead of its points; the call with 4 comes once, after the last table.
    GRPLOT(A, IA, 0, 0, -1);
    for (int32_t d = 1; p != 0 && !ERRFLG(); p = IA[p + tbp::LINK], ++d)
      if (Chosen(d)) GRPLOT(A, IA, A[p + tbp::X], A[p + tbp::Y], hpo.style[e]);
  }
  GRPLOT(A, IA, 0, 0, 4);
}
