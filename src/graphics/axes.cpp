// The screen's frame and title block, and the axis scale along the window's right and
// bottom edges.
#include <algorithm>
#include <cmath>
#include <string>

#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/program.h"
#include "frame/text.h"
#include "graphics/device.h"
#include "graphics/graph.h"
#include "graphics/graphics.h"
#include "graphics/kernel.h"
#include "graphics/plotlife.h"
#include "graphics/screen.h"
#include "plot/plot.h"
#include "records/gpb.h"

namespace {

// Offsets of the axis scale in device units (the table of the screen and of HPGL).
struct AxisUnits {
  // One device unit as a share of the window's height and width. PLOTAXES multiplies them by the
  // window ranges to get ky and kx in world units: on the screen a window 270 high has a y unit of
  // 1.
  double uy, ux;
  // a1 to a7 place the label, ticks and numbers of the right edge, a8 to a16 those of the bottom
  // edge. a17 sets the margin at both ends of an edge in which no tick is drawn.
  double a1, a2, a3, a4, a5, a6, a7, a8, a9, a12, a13, a14, a16, a17;
  // Number of bottom-edge ticks from one printed number to the next: 3 on the screen, 2 for HPGL.
  int32_t a18;
};
constexpr AxisUnits kScreenUnits{1.0 / 270, 1.0 / 359, 8, 9, 4, 6, 0, 6, 1, -150, 27, 1, 4, 6, 24, 0, 3};
constexpr AxisUnits kHpglUnits{1.0 / 6700, 1.0 / 6700, -10, 50, 50, 100, 0, 100, 0, -3200, 350, 0, 50, 100, 200, 10, 2};

// Power of ten of the larger magnitude, truncated toward zero (0 for a zero window).
int32_t ScaleExponent(double a, double b) {
  const double m = std::max(std::abs(a), std::abs(b));
  if (!(m > 0) || !std::isfinite(m)) return 0;
  // 2500 gives 3 and is printed as 2.500; 0.05 has a logarithm of -1.3 and gives -1, so it is
  // printed as 0.500.
  return int32_t(std::trunc(std::log10(m)));
}

void Line(Real* A, int32_t* IA, double x1, double y1, double x2, double y2) {
  DEVPLOT(A, IA, x1, y1, kPenUp);
  DEVPLOT(A, IA, x2, y2, kPenDown);
}

void Rectangle(Real* A, int32_t* IA, double x1, double y1, double x2, double y2) {
  DEVPLOT(A, IA, x1, y1, kPenUp);
  DEVPLOT(A, IA, x2, y1, kPenDown);
  DEVPLOT(A, IA, x2, y2, kPenDown);
  DEVPLOT(A, IA, x1, y2, kPenDown);
  DEVPLOT(A, IA, x1, y1, kPenDown);
}

}  // namespace

// The field is just wide enough for the sign and digits, so no blank stands after the caret: 5
// takes one column, -5 and 12 take two, -12 takes three.
std::string AxisExponentDigits(int32_t e) {
  if (e >= 1 && e <= 9) return ff::I(e, 1);
  if (e >= 10 || (e >= -9 && e <= -1)) return ff::I(e, 2);
  return ff::I(e, 3);
}

// The leading blank makes up for the missing sign or second digit: " (*10^5)" and "(*10^-5)" are
// both 8 characters long.
std::string AxisExponentLabel(int32_t e) {
  if (e == 0) return "";
  return std::string(e >= 1 && e <= 9 ? " " : "") + "(*10^" + AxisExponentDigits(e) + ")";
}

void SCRTITLE(Real* A, int32_t* IA) {
  if (plset.ilgoff != 0) return;
  const int32_t colour = gdev.ifgcol;
  SETPEN(A, IA, colour, 1);
  int32_t px1 = 0, py1 = 0, px2 = 0, py2 = 0;
  // The window corners go to pixels, are shifted by one pixel and come back to world units,
  // because Rectangle draws through DEVPLOT in world coordinates.
  W2PIX(pwl.xmin, pwl.ymin, px1, py1);
  W2PIX(pwl.xmax, pwl.ymax, px2, py2);
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  PIX2W(px1 - 1, py1 - 1, x1, y1);
  PIX2W(px2 + 1, py2 + 1, x2, y2);
  Rectangle(A, IA, x1, y1, x2, y2);
  if (ERRFLG()) return;
  SCRTXTRC(76, "Job Title :" + txt::Pad(job.title, 65), colour, 1, svp.toprow);
  SCRTXTRC(44, "From File : " + txt::Pad(plset.savnam, 32), colour, 1, svp.toprow - 1);
  SCRTXTRC(9, "MURA " + ff::F(prg.vernum, 4, 2), colour, 9, svp.plottoprow);
  SCRTXTRC(27, "Step " + ff::I(sc.ncycle, 9) + ff::X(13), colour, 1, svp.plottoprow - 2);
  double cx = 0, cy = 0;
  PIX2W(1, 0, cx, cy);
  Rectangle(A, IA, x1, y1, cx, y2);
}

void PLOTAXES(Real* A, int32_t* IA) {
  if (ERRFLG()) return;
  if (scrf.igraph != 0 || plps.iline != 0 || plset.ilgoff != 0 || plps.noscal != 0) return;
  const int32_t colour = gdev.ifgcol;
  const double xmin = pwl.xmin, xmax = pwl.xmax, ymin = pwl.ymin, ymax = pwl.ymax;
  const int32_t ey = ScaleExponent(ymin, ymax), ex = ScaleExponent(xmin, xmax);
  const double sy = NICESTEP(10, ymin, ymax), sx = NICESTEP(10, xmin, xmax);
  if (sy == 0 || sx == 0) return;
  // Ticks are kept as whole multiples of the step, so positions do not gather rounding error. The
  // zero-step return above protects these divisions.
  int64_t iy = int64_t(std::trunc(ymin / sy)), ix = int64_t(std::trunc(xmin / sx));

  const int32_t dev = cdev.ipldev;
  // The page devices get these truncated indices as they are and walk the ticks themselves; the
  // step back by one further down applies to the screen and HPGL only.
  if (dev >= kDevPostScript && dev <= kDevHardCopy) {
    PlotDevice* d = LiveDevice();
    if (d != nullptr) d->AxisScale(7, int32_t(ix), int32_t(iy), sx, sy, ex, ey);
    return;
  }
  const bool screen = dev == kDevScreen || dev == kDevRecord;  // the recorder draws as the screen
  if (!screen && dev != kDevHpgl) return;
  if (screen && gdev.icolsc == 0) return;  // the monochrome screen classes show no scale
  const AxisUnits& a = screen ? kScreenUnits : kHpglUnits;
  const double kx = a.ux * (xmax - xmin), ky = a.uy * (ymax - ymin);

  SETPEN(A, IA, colour, 1);
  // Right edge: every second tick from the first one is numbered.
  if (ey != 0) {
    const std::string label = AxisExponentLabel(ey);
    TEXTCOL(A, IA, xmax - a.a1 * kx, ymax + a.a2 * ky, int32_t(label.size()), label, colour);
  }
  // The loop adds 1 before it uses the index, so an index at or above the lower edge must step
  // back first. With step 1, ymin = 3 gives 3, then 2, and the first tick is 3; ymin = 2.5 gives
  // 2, which stays, and the first tick is again 3.
  if (ymin <= double(iy) * sy) iy -= 1;
  const double py = std::pow(10.0, ey), px = std::pow(10.0, ex);
  // Starting at 1, c reaches 2 on the first tick, which is therefore numbered; the reset to 0 then
  // leaves one plain tick between numbers.
  for (int32_t c = 1; !ERRFLG();) {
    c += 1;
    double v = 0;
    do {
      iy += 1;
      v = double(iy) * sy;
    } while (v < ymin + a.a17 * ky);
    if (v > ymax - a.a17 * ky) break;
    if (c == 2) {
      Line(A, IA, xmax + a.a7 * kx, v, xmax + a.a6 * kx, v);
      TEXTCOL(A, IA, xmax + a.a4 * kx, v - a.a5 * ky, 6, ff::F(v / py, 6, 3), colour);
      c = 0;
    } else {
      Line(A, IA, xmax + a.a7 * kx, v, xmax + (a.a7 + a.a3) * kx, v);
    }
  }
  if (ERRFLG()) return;
  // Bottom edge: the first tick is numbered, then every a18-th.
  if (ex != 0) {
    const std::string label = AxisExponentLabel(ex);
    TEXTCOL(A, IA, xmin - a.a8 * kx, ymin - a.a9 * ky, int32_t(label.size()), label, colour);
  }
  if (xmin <= double(ix) * sx) ix -= 1;
  const double tick = (a.a14 - a.a12) * ky;
  for (int32_t c = a.a18 - 1; !ERRFLG();) {
    c += 1;
    double v = 0;
    do {
      // The margin here is 20 times a17: nothing on the screen, and 200 of 6700 units at each end
      // for HPGL.
      ix += 1;
      v = double(ix) * sx;
    } while (v < xmin + 20 * a.a17 * kx);
    if (v > xmax - 20 * a.a17 * kx) break;
    if (c == a.a18) {
      Line(A, IA, v, ymin - a.a12 * ky, v, ymin - a.a14 * ky);
      TEXTCOL(A, IA, v - a.a16 * kx, ymin - a.a14 * ky - 1.5 * tick, 6, ff::F(v / px, 6, 3), colour);
      c = 0;
    } else {
      Line(A, IA, v, ymin - a.a12 * ky, v, ymin - a.a13 * ky);
    }
  }
}
