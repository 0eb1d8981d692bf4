// X-y graph frames and curves.
#include "graphics/graph.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "bridge/dravplot.h"
#include "frame/console.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/text.h"
#include "graphics/device.h"
#include "graphics/kernel.h"
#include "plot/plot.h"

namespace {

// Doubles as the bound in GraphWorkingRange: requested limits are compared with it, then the
// working limits are clamped to plus or minus this value.
constexpr double kNotAsked = 1e20;
// An ordinary coordinate that GRCLIP will clip from like any other. It is newCurve that keeps
// GRPLOT from drawing a line out of it.
constexpr double kNoPoint = -666.0;

// Decade exponent of a positive magnitude: log10 truncated toward zero, one lower below 1.
int32_t Decade(double m) {
  const double t = std::log10(m);
  int32_t e = int32_t(std::trunc(t));
  // 0.05 has a log of about -1.3, truncated to -1 and lowered to -2, so 0.05 is read as 5 * 10^-2.
  if (t < 0) e -= 1;
  return e;
}

int64_t Trunc64(double v) {
  // Casting a double beyond the int64_t range is undefined, so the value is first held just inside
  // 2^63, about 9.22e18.
  constexpr double kBig = 9.0e18;
  return int64_t(std::trunc(std::clamp(v, -kBig, kBig)));
}

// The recording device lays graphs out as the screen does.
bool ScreenLike() { return cdev.ipldev == kDevScreen || cdev.ipldev == kDevRecord; }
bool PageDevice() { return cdev.ipldev >= kDevPostScript && cdev.ipldev <= kDevHardCopy; }

// One axis of an empty range: exactly [0, 0] becomes [-1, 1]; a range narrower than 1e-4
// of its maximum is rebuilt about its middle.
void WidenAxis(double& lo, double& hi) {
  // The relative test below compares 0 < 0 here and would leave the axis empty.
  if (lo == 0.0 && hi == 0.0) {
    lo = -1.0;
    hi = 1.0;
  } else if (std::abs(hi - lo) < std::abs(hi * 1e-4)) {
    // [100, 100] gives c = 100 and h = 0.005, so the axis becomes [99.995, 100.005]. A reversed
    // range wider than the tolerance passes unchanged and is refused later in GRAXES.
    const double c = (lo + hi) / 2.0, h = std::abs(c * 5e-5);
    lo = c - h;
    hi = c + h;
  }
}

void Seg(Real* A, int32_t* IA, double x1, double y1, double x2, double y2) {
  PENPLOT(A, IA, x1, y1, kPenUp);
  PENPLOT(A, IA, x2, y2, kPenDown);
}

bool Inside(double x, double y) {
  return x >= glim.xmin && x <= glim.xmax && y >= glim.ymin && y <= glim.ymax;
}

// Within the graph up to a rounding of the cut points.
bool NearlyInside(double x, double y) {
  // The tolerance scales with the limits: 0 to 10 allows 1e-8. A cut point computed on an edge
  // would otherwise fail an exact comparison.
  const double tx = 1e-9 * (std::abs(glim.xmin) + std::abs(glim.xmax));
  const double ty = 1e-9 * (std::abs(glim.ymin) + std::abs(glim.ymax));
  return x >= glim.xmin - tx && x <= glim.xmax + tx && y >= glim.ymin - ty && y <= glim.ymax + ty;
}

double WorldX(double x) { return (x - gtr.dxmin) * gtr.sxs + gtr.gx0; }
double WorldY(double y) { return (y - gtr.dymin) * gtr.sys + gtr.gy0; }

// "(*10**" e ")" with e in three characters, at least two digits.
std::string ExponentLabel(int32_t e) { return "(*10**" + ff::I(e, 3, 2) + ")"; }

}  // namespace

void DECEXP(double a, double b, double& p, int32_t& e) {
  const double m = std::max(std::abs(a), std::abs(b));
  // For -250 and 40 the magnitude is 250, giving e = 2 and p = 100. Zero and non-finite magnitudes
  // skip the logarithm and give e = 0.
  e = m > 0.0 && std::isfinite(m) ? Decade(m) : 0;
  p = std::pow(10.0, e);
}

double NICESTEP(int32_t n, double lo, double hi) {
  if (n <= 1) n = 10;
  // Written as a negation so that a NaN limit also ends here.
  if (!(hi > lo)) return 0.0;
  const double d = hi - lo;
  const double p = std::pow(10.0, Decade(d));
  const double r = d / p;
  // With n = 5 and a range of 0 to 37, p = 10 and r = 3.7, so m = 2.5 and the step is 5, or 7.4
  // intervals.
  const double m = r <= 2.0 ? 1.0 : r <= 2.5 ? 2.0 : r <= 5.0 ? 2.5 : 5.0;
  return m * p / n;
}

void TICKIDX(double lo, double hi, double step, int64_t& first, int64_t& last) {
  if (step == 0.0) {
    first = last = 0;
    return;
  }
  // Truncation goes toward zero, so each sign needs its own form. With step 5, lo = 0 gives 1 and
  // lo = -12 gives -2 (the tick at -10); below, hi = 37 gives 7 and hi = -3 gives -1.
  first = lo >= 0 ? Trunc64(lo / step) + 1 : -Trunc64(-lo / step);
  last = hi >= 0 ? Trunc64(hi / step) : -Trunc64(-hi / step) - 1;
}

// Cuts the segment at the line of the edge (ex1, ey1)-(ex2, ey2), replacing the end that
// lies on the edge's left (outside); found when it crosses.
static void SEGCLIP(double& x1, double& y1, double& x2, double& y2, double ex1, double ey1, double ex2, double ey2,
                    bool& found) {
  found = false;
  constexpr double kVertical = 1e20;
  const bool segVertical = x2 == x1, edgeVertical = ex2 == ex1;
  const double m1 = segVertical ? kVertical : (y2 - y1) / (x2 - x1);
  const double m2 = edgeVertical ? kVertical : (ey2 - ey1) / (ex2 - ex1);
  // Parallel lines have no single crossing. Two vertical lines also stop here, because both carry
  // the same placeholder slope.
  if (m1 == m2) return;
  // A vertical line is taken exactly: its placeholder slope would swamp the other terms.
  double xi, yi;
  if (segVertical) {
    xi = x1;
    yi = (xi - ex1) * m2 + ey1;
  } else if (edgeVertical) {
    xi = ex1;
    yi = (xi - x1) * m1 + y1;
  } else {
    xi = (x1 * m1 - y1 - ex1 * m2 + ey1) / (m1 - m2);
    yi = (xi - x1) * m1 + y1;
  }
  // Gives the crossing a margin of 0.1 % of its own value, so rounding does not reject a segment
  // that just reaches it. The swap keeps lo below hi for negative values; at zero the margin
  // vanishes.
  auto band = [](double v, double& lo, double& hi) {
    lo = 0.999 * v;
    hi = 1.001 * v;
    if (v < 0) std::swap(lo, hi);
  };
  double xlo, xhi, ylo, yhi;
  band(xi, xlo, xhi);
  band(yi, ylo, yhi);
  // Both ends beyond the crossing on the same side mean the segment stops short of the edge's
  // line.
  if ((x1 > xhi && x2 > xhi) || (x1 < xlo && x2 < xlo)) return;
  if ((y1 > yhi && y2 > yhi) || (y1 < ylo && y2 < ylo)) return;
  // The sign of this cross product tells the side: positive is left of the directed edge, which is
  // outside. Equal signs for both ends mean there is nothing to cut.
  const double d1 = (y1 - ey1) * (ex2 - ex1) - (x1 - ex1) * (ey2 - ey1);
  const double d2 = (y2 - ey1) * (ex2 - ex1) - (x2 - ex1) * (ey2 - ey1);
  if (d1 * d2 > 0) return;
  if (d1 >= 0) {
    x1 = xi;
    y1 = yi;
  } else {
    x2 = xi;
    y2 = yi;
  }
  found = true;
}

void GRCLIP(double& x1, double& y1, double& x2, double& y2, bool& visible, bool& firstOut, bool& secondIn) {
  // Both flags describe the ends as given, before any cut moves them; GRPLOT relies on this to
  // mark only real data points.
  firstOut = !Inside(x1, y1);
  secondIn = Inside(x2, y2);
  if (secondIn && !firstOut) {
    visible = true;
    return;
  }
  visible = false;
  const double xa = glim.xmin, xb = glim.xmax, ya = glim.ymin, yb = glim.ymax;
  // Bottom, left, top, right, run clockwise so that the outside lies on the left of each, as
  // SEGCLIP expects. Reversing one would cut away the inner end.
  const double edges[4][4] = {{xb, ya, xa, ya}, {xa, ya, xa, yb}, {xa, yb, xb, yb}, {xb, yb, xb, ya}};
  // Each cut works on the ends left by the one before. In a graph of 0 to 10 both ways,
  // (5,5)-(15,5) is changed only by the right edge and becomes (5,5)-(10,5).
  for (const auto& e : edges) {
    bool found = false;
    SEGCLIP(x1, y1, x2, y2, e[0], e[1], e[2], e[3], found);
    if (found) visible = true;
  }
  // The cuts are made at the edges' whole lines: a segment that passes by a corner is cut
  // without ever entering the graph.
  if (visible && !(NearlyInside(x1, y1) && NearlyInside(x2, y2))) visible = false;
}

GraphLimits GraphWorkingRange() {
  GraphLimits w = glim;
  // The SET range replaces all four limits at once, while the requests after it override one limit
  // each and so take precedence.
  if (plset.iprng != 0) {
    w.ymin = plset.prng[0];
    w.ymax = plset.prng[1];
    w.xmin = plset.prng[2];
    w.xmax = plset.prng[3];
  }
  if (greq.ymin < kNotAsked) w.ymin = greq.ymin;
  if (greq.ymax > -kNotAsked) w.ymax = greq.ymax;
  if (greq.xmin < kNotAsked) w.xmin = greq.xmin;
  if (greq.xmax > -kNotAsked) w.xmax = greq.xmax;
  // Clamping comes before widening so that infinite limits are finite when the middle and width
  // are computed.
  for (double* v : {&w.ymin, &w.ymax, &w.xmin, &w.xmax}) *v = std::clamp(*v, -kNotAsked, kNotAsked);
  WidenAxis(w.xmin, w.xmax);
  WidenAxis(w.ymin, w.ymax);
  return w;
}

void GRAXES(Real* A, int32_t* IA) {
  if (ERRFLG()) return;
  // The front end draws graph frames itself.
  if (cdev.ipldev == kDevFrontEnd) {
    SendDravSetArr();
    return;
  }
  ESCCHK();
  if (ERRFLG()) return;
  // GRPLOT gives this window back in mode 4, so a graph begun here has to be ended with that call.
  gtr.saved = pwl;
  gtr.windowSaved = 1;
  const double W = pwl.xmax - pwl.xmin, H = pwl.ymax - pwl.ymin;
  const GraphLimits w = GraphWorkingRange();

  // Hard-copy devices scale or clip to their plot area.
  if (!ScreenLike()) {
    PlotDevice* dev = LiveDevice();
    if (dev != nullptr) dev->GraphArea();
  }

  const bool screen = ScreenLike(), hpgl = cdev.ipldev == kDevHpgl, page = PageDevice();
  const double gx0 = pwl.xmin + 0.1875 * W, gy0 = pwl.ymin + 0.16 * H;
  double x1 = pwl.xmin + 0.875 * W, y1 = pwl.ymin + 0.88 * H;
  if (screen) {
    x1 = pwl.xmin + 0.95 * W;
    y1 = pwl.ymin + 0.96 * H;
  }
  // ly is 0.72 H on each device, while y1 is higher on the screen; there the vertical axis line
  // runs 0.08 H past the top of the data range.
  const double lx = x1 - gx0, ly = 0.72 * H;
  const double cw = 0.0125 * W, ch = 0.04 * H;

  const double sx = NICESTEP(5, w.xmin, w.xmax);
  int64_t i1 = 0, i2 = 0;
  TICKIDX(w.xmin, w.xmax, sx, i1, i2);
  // The range grows to the tick beyond each outermost inner one: 0 to 37 with step 5 has ticks 1
  // to 7 and becomes 0 to 40.
  const double rxmin = double(i1 - 1) * sx, rxmax = double(i2 + 1) * sx;
  const double sy = NICESTEP(5, w.ymin, w.ymax);
  int64_t j1 = 0, j2 = 0;
  TICKIDX(w.ymin, w.ymax, sy, j1, j2);
  const double rymin = double(j1 - 1) * sy, rymax = double(j2 + 1) * sy;
  // A zero step, from a reversed range for example, makes both ends equal. Stopping here avoids
  // dividing by zero in the scales below.
  if (!(rxmax > rxmin) || !(rymax > rymin)) {
    RAISE(err::kUnreported);
    return;
  }
  // The initializer follows the member order ymin, ymax, xmin, xmax. From here on GRCLIP cuts to
  // the rounded range.
  glim = {rymin, rymax, rxmin, rxmax};
  gtr.gx0 = gx0;
  gtr.dxmin = rxmin;
  gtr.sxs = lx / (rxmax - rxmin);
  gtr.gy0 = gy0;
  gtr.dymin = rymin;
  gtr.sys = ly / (rymax - rymin);

  Seg(A, IA, gx0, gy0, x1, gy0);
  Seg(A, IA, gx0, gy0, gx0, y1);
  // The zero line is drawn only when zero lies strictly between the limits.
  if (rymin * rymax < 0) {
    const double yz = std::abs(rymin) * gtr.sys + gy0;
    Seg(A, IA, gx0, yz, x1, yz);
  }

  double dx = 1;
  int32_t ex = 0;
  DECEXP(rxmin, rxmax, dx, ex);
  for (int64_t i = i1; i <= i2 && !ERRFLG(); ++i) {
    ESCCHK();
    if (ERRFLG()) break;
    const double v = double(i) * sx;
    const double px = (v - rxmin) * gtr.sxs + gx0;
    Seg(A, IA, px, gy0, px, gy0 - 0.009 * H);
    // Numbers are whole tenths of the decade, which is why the axis label shows ex - 1: on an axis
    // up to 0.4, 0.3 prints as 30 with exponent -2. The factor 1.001 keeps a quotient just under a
    // whole number from truncating to the one below.
    const int64_t k = Trunc64(v / dx * 10.0 * 1.001);
    const std::string num = txt::Pad(k < 0 ? ff::I(k, 3) : ff::I(k, 2), 4);
    if (screen) TEXTSZ(A, IA, px - 1.5 * cw, pwl.ymin + 0.08 * H, 4, num);
    else TEXTSZ(A, IA, px - cw, gy0 - 0.036 * H, 4, num);
  }
  if (ERRFLG()) return;
  if (ex - 1 != 0) {
    if (screen) TEXTSZ(A, IA, pwl.xmin + 0.75 * W, pwl.ymin + 0.01 * H, 10, ExponentLabel(ex - 1));
    else if (hpgl) TEXTSZ(A, IA, pwl.xmin + 0.83 * W, pwl.ymin + 0.05 * H, 10, ExponentLabel(ex - 1));
    else if (page) {
      TEXTSZ(A, IA, pwl.xmin + 0.83 * W, pwl.ymin + 0.05 * H, 12, "(10        )");
      TEXTSZ(A, IA, pwl.xmin + 0.83 * W + 3 * cw, pwl.ymin + 0.05 * H + ch / 3, 3, ff::I(ex - 1, 3, 2));
    }
  }

  double dy = 1;
  int32_t ey = 0;
  DECEXP(rymin, rymax, dy, ey);
  for (int64_t j = j1; j <= j2 && !ERRFLG(); ++j) {
    ESCCHK();
    if (ERRFLG()) break;
    const double v = double(j) * sy;
    const double py = (v - rymin) * gtr.sys + gy0;
    Seg(A, IA, gx0, py, gx0 - 0.006 * W, py);
    // The tick is already drawn; only its number is dropped near the top, where the exponent label
    // goes.
    if (py > y1 - ch) continue;
    const std::string num = ff::F(v / dy, 6, 3);
    if (screen) TEXTSZ(A, IA, pwl.xmin, py, 6, num);
    else if (hpgl) TEXTSZ(A, IA, pwl.xmin + 0.0625 * W, py, 6, num);
    else if (page) TEXTSZ(A, IA, pwl.xmin + 0.0625 * W, py - ch / 5, 6, num);
  }
  if (ERRFLG()) return;
  if (ey != 0) {
    if (screen) TEXTSZ(A, IA, pwl.xmin, y1, 10, ExponentLabel(ey));
    else if (hpgl) TEXTSZ(A, IA, pwl.xmin + 0.0625 * W, y1, 10, ExponentLabel(ey));
    else if (page) {
      TEXTSZ(A, IA, pwl.xmin + 0.0625 * W, y1, 12, "(10        )");
      TEXTSZ(A, IA, pwl.xmin + 0.1 * W, y1 + ch / 3, 3, ff::I(ey, 3, 2));
    }
  }
  // Forgets the last point, so the first curve does not join onto an earlier one.
  if (!ERRFLG()) GRPLOT(A, IA, 0, 0, -1);
}

void GRPLOT(Real* A, int32_t* IA, double x, double y, int32_t mode) {
  if (ERRFLG()) return;
  // The front end scales and clips graph points itself.
  if (cdev.ipldev == kDevFrontEnd) {
    DravPenCommand(x, y, mode);
    return;
  }
  ESCCHK();
  if (ERRFLG()) return;
  if (mode == -1) {
    gtr.lastx = gtr.lasty = kNoPoint;
    gtr.newCurve = 1;
    return;
  }
  // Clipping works on copies, so the stored last point stays the true data point.
  double x1 = gtr.lastx, y1 = gtr.lasty, x2 = x, y2 = y;
  bool visible = false, firstOut = false, secondIn = false;
  GRCLIP(x1, y1, x2, y2, visible, firstOut, secondIn);
  const double wx1 = WorldX(x1), wy1 = WorldY(y1), wx2 = WorldX(x2), wy2 = WorldY(y2);
  if (mode == 4) {
    // The end of the graph gives the window back whether or not the last stretch shows.
    PENPLOT(A, IA, visible ? wx1 : wx2, visible ? wy1 : wy2, kPenUp);
    // Clearing the flag keeps a second mode 4 call from restoring the window again.
    if (gtr.windowSaved != 0) {
      pwl = gtr.saved;
      gtr.windowSaved = 0;
    }
    return;
  }
  // An unknown mode leaves the last point and newCurve untouched.
  if (mode < 0 || mode > 5) return;
  if (!visible) {
    PENPLOT(A, IA, wx2, wy2, kPenUp);
  } else {
    int32_t colour = 0, style = 0;
    GETPEN(colour, style);
    switch (mode) {
      case 0: PENPLOT(A, IA, wx2, wy2, kPenUp); break;
      case 1:
      case 3:
        // When the point is outside, wx2 and wy2 are the cut on the edge, where a marker would
        // show data that is not there.
        if (mode == 3 && secondIn) MKCROSS(A, IA, wx2, wy2, colour, 1);
        if (gtr.newCurve != 0) {
          PENPLOT(A, IA, wx2, wy2, kPenUp);
        } else {
          // A plain line continues from where the pen stands. It needs a move first when the curve
          // enters from outside, or when marker drawing came in between.
          if (firstOut || mode == 3) PENPLOT(A, IA, wx1, wy1, kPenUp);
          PENPLOT(A, IA, wx2, wy2, kPenDown);
        }
        break;
      case 2:
        if (secondIn) MKCROSS(A, IA, wx2, wy2, colour, 1);
        break;
      case 5:
        if (secondIn) MKPOINT(A, IA, wx2, wy2, colour, 1);
        break;
      default: break;
    }
  }
  // Stored unclipped and even when nothing was visible, so the next stretch enters the graph at
  // the right place and slope.
  gtr.lastx = x;
  gtr.lasty = y;
  gtr.newCurve = 0;
}
