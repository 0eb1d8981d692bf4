// The history item: recorded histories as curves against the step number, another
// history or the input time, with the legend of the graph.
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
#include "plot/histplot.h"
#include "plot/items.h"
#include "plot/label.h"
#include "plot/plot.h"
#include "records/gpb.h"
#include "state/history.h"

// Draws the listed histories as curves of one graph, in two rounds over hpo.list. HISTPLOT first
// gathers the limits of all curves in glim, from the stored extremes of a record or from a
// HISTPASS in mode 1. HISTGRAF then writes the legend, draws the axes and runs HISTPASS in mode 0
// for each curve. The history number and its sign reach the pass through hpo, so they must be set
// before each call. Legend lines and curves both take their pen from CurvePen, which keeps them
// matched.
void CurvePen(int32_t curve, int32_t c0, int32_t s0, int32_t& colour, int32_t& style) {
  colour = c0;
  style = s0;
  if (curve > 1) {
    colour = curve + 1;
    style = curve + 1;
  }
  const int32_t e = curve - 1;
  // Colour 0, which HISPLOPT stores for a new entry, means that no pen was given; the stored style
  // is then ignored as well.
  if (e >= 0 && e < kHistoryListMax && hpo.colour[e] > 0) {
    colour = hpo.colour[e];
    style = hpo.lstyle[e];
  }
}

namespace {

constexpr double kBig = 1.0e20;

void Widen(double xmin, double xmax, double ymin, double ymax) {
  glim.xmin = std::min(glim.xmin, xmin);
  glim.xmax = std::max(glim.xmax, xmax);
  glim.ymin = std::min(glim.ymin, ymin);
  glim.ymax = std::max(glim.ymax, ymax);
}

// A pair of limits of a reversed axis: swapped and negated.
void Reverse(double& lo, double& hi) {
  // Limits 2 and 5 become -5 and -2, so the lower one stays first; the old lo is kept because it
  // is overwritten before hi needs it.
  const double l = lo;
  lo = -hi;
  hi = -l;
}

// The pen changes with every curve, so the starting pen comes in as c0 and s0 and is not read back
// here.
void HISTGRAF(Real* A, int32_t* IA, int32_t c0, int32_t s0) {
  if (ERRFLG()) return;
  LEGLINE(A, IA, std::string(27, ' '), c0, 1, 27);
  if (plmod.ialias != 0) LEGLINE(A, IA, txt::Pad(plmod.aliastx, 80), c0, 1, 80);
  else LEGLINE(A, IA, txt::Pad("HISTORY PLOT", 27), c0, 1, 27);
  LEGLINE(A, IA, txt::Pad("   Y-axis :", 27), c0, 1, 27);
  if (ERRFLG()) return;

  bool anyInput = false, anySampled = false;
  int32_t firstStyle = s0;
  for (int32_t e = 0; e < hpo.count; ++e) {
    const int32_t number = std::abs(hpo.list[e]);
    int32_t kind = 0, rec = 0;
    HISFIND(A, IA, number, kind, rec);
    if (kind == 1) anyInput = true;
    else anySampled = true;
    int32_t colour = 0, style = 0;
    CurvePen(e + 1, c0, s0, colour, style);
    if (e == 0) firstStyle = style;
    std::string text = ff::I(number, 4) + " " + HISTITLE(IA, kind, rec, 30);
    int32_t length = 35;
    std::string label;
    if (LBLFIND(A, IA, 2, number, label) != 0) {
      text = label;
      length = 80;
    } else if (hpo.list[e] < 0) {
      // Number (4), blank (1) and title (30) fill the 35 characters; "Rev " takes 4 of them, so
      // the text is cut to 31. A label replaces the whole text and gets no "Rev ".
      text = "Rev " + text.substr(0, 31);
    }
    LEGLINE(A, IA, text, colour, style, length);
    if (ERRFLG()) return;
    // A dashed style brings its own sample with the legend line.
    if (hpo.count > 1 && firstStyle == 1 && style == 1) SolidSample(style);
  }
  PSLTYPE(1);
  LEGLINE(A, IA, txt::Pad("   X-axis :", 27), c0, 1, 27);

  // Input histories run against input time, so the x history is named only when a sampled history
  // is listed; a graph of both kinds gets both entries.
  if (hpo.xflag != 0 && anySampled) {
    const int32_t number = std::abs(hpo.xnum);
    int32_t kind = 0, rec = 0;
    HISFIND(A, IA, number, kind, rec);
    std::string label;
    if (LBLFIND(A, IA, 2, number, label) != 0) {
      LEGLINE(A, IA, label, c0, 1, 80);
    } else {
      std::string text = ff::I(number, 4) + "  " + HISTITLE(IA, kind, rec, 29);
      if (hpo.negx != 0) text = "Rev " + text.substr(0, 31);
      LEGLINE(A, IA, text, c0, 1, 35);
    }
  }
  if (hpo.xflag == 0 && anySampled) LEGLINE(A, IA, txt::Pad("Number of steps", 27), c0, 1, 27);
  if (anyInput) LEGLINE(A, IA, txt::Pad("Input Time", 27), c0, 1, 27);
  if (ERRFLG()) return;

  SETPEN(A, IA, c0, 1);
  if (cdev.ipldev == kDevScreen && gdev.igrmod == 4) GRMODE(6);
  GRAXES(A, IA);
  for (int32_t e = 0; e < hpo.count && !ERRFLG(); ++e) {
    hpo.current = std::abs(hpo.list[e]);
    hpo.curmode = hpo.style[e];
    hpo.negy = hpo.list[e] < 0 ? 1 : 0;
    int32_t colour = 0, style = 0;
    CurvePen(e + 1, c0, s0, colour, style);
    SETPEN(A, IA, colour, style);
    // Mode 0 leaves these four untouched; they only fill the parameter list.
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    HISTPASS(A, IA, 0, xmin, xmax, ymin, ymax);
  }
}

}  // namespace

void SolidSample(int32_t style) {
  if (cdev.ipldev == kDevPostScript) {
    PSLTYPE(style);
    PSLEGSMP();
  } else if (cdev.ipldev == kDevHardCopy) {
    WDLSTYLE(style);
    WDLEGSEP();
  }
}

void HISTPLOT(Real* A, int32_t* IA, int32_t&) {
  if (ERRFLG()) return;
  // HISPLOPT stores 0 for a new entry and 1 for "line", so a curve without a style option is drawn
  // as if "line" had been given.
  for (int32_t e = 0; e < kHistoryListMax; ++e)
    if (hpo.style[e] == 0) hpo.style[e] = 1;
  if (hpo.count == 0) {
    GRIDANNO(A, IA, 4);
    return;
  }
  int32_t c0 = 0, s0 = 0;
  GETPEN(c0, s0);
  scrf.igraph = 1;
  // The limits start inverted, so the first Widen replaces all four, provided the values stay
  // within 1e20 in size.
  glim.xmin = glim.ymin = kBig;
  glim.xmax = glim.ymax = -kBig;

  int32_t xrec = 0;
  if (hpo.xflag != 0) {
    int32_t kind = 0;
    HISFIND(A, IA, std::abs(hpo.xnum), kind, xrec);
    if (xrec == 0) {
      RAISE(err::kNoHistoryTrace);
      return;
    }
    if (kind == 1) {
      RAISE(err::kInputHistoryAxis);
      return;
    }
    // HISPLOPT keeps the x number unsigned with its sign in negx; a negative number is brought to
    // the same form here.
    if (hpo.xnum < 0) {
      hpo.negx = 1;
      hpo.xnum = -hpo.xnum;
    }
  }

  for (int32_t e = 0; e < hpo.count; ++e) {
    const int32_t number = std::abs(hpo.list[e]);
    int32_t kind = 0, rec = 0;
    HISFIND(A, IA, number, kind, rec);
    if (rec == 0) {
      RAISE(err::kNoHistoryTrace);
      return;
    }
    hpo.negy = hpo.list[e] < 0 ? 1 : 0;
    const bool input = kind == 1;
    const int32_t born = input ? 0 : IA[rec + hr::CYCLE];
    // The stored extremes serve only when the range covers the whole record and the x history
    // began at the same cycle. With born 100 and ncycle 5000, begin 0 and end 5000 use them, while
    // begin 200 or end 4000 needs a pass.
    const bool pass = input || born < hpo.begin || hpo.end < sc.ncycle ||
                      (xrec != 0 && IA[xrec + hr::CYCLE] != born);
    if (pass) {
      hpo.current = number;
      double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
      HISTPASS(A, IA, 1, xmin, xmax, ymin, ymax);
      if (ERRFLG()) return;
      Widen(xmin, xmax, ymin, ymax);
      continue;
    }
    double ymin = A[rec + hr::VMIN], ymax = A[rec + hr::VMAX];
    // Only stored extremes are reversed here; the results of a pass go to Widen as they come.
    if (hpo.negy != 0) Reverse(ymin, ymax);
    double xmin = born, xmax = sc.ncycle;
    if (xrec != 0) {
      xmin = A[xrec + hr::VMIN];
      xmax = A[xrec + hr::VMAX];
    }
    if (hpo.negx != 0) Reverse(xmin, xmax);
    Widen(xmin, xmax, ymin, ymax);
  }
  HISTGRAF(A, IA, c0, s0);
}
