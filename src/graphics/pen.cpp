// Pen selection and the clipped pen-plotter move and draw.
#include <cmath>

#include "frame/console.h"
#include "frame/errors.h"
#include "graphics/device.h"
#include "graphics/graphics.h"
#include "graphics/kernel.h"

void GETPEN(int32_t& colour, int32_t& style) {
  colour = gks.ipncol;
  style = gks.ipnsty;
}

// The pen is stored even while an error is pending, so that a routine that set a pen of
// its own can give the previous one back; only the device is spared.
void SETPEN(Real*, int32_t*, int32_t colour, int32_t style) {
  gks.ipncol = colour;
  gks.ipnsty = style;
  if (PlotDevice* dev = LiveDevice()) dev->Pen(colour, style);
}

// HPGL takes its pens from SETPEN alone.
void DEVCOLOR(Real*, int32_t*, int32_t colour, int32_t style) {
  if (cdev.ipldev == kDevHpgl) return;
  if (PlotDevice* dev = LiveDevice()) dev->Pen(colour, style);
}

// A draw after a point left out starts its path with a move.
void DEVPLOT(Real*, int32_t*, double x, double y, int32_t pen) {
  if (ERRFLG()) return;
  ESCCHK();
  PlotDevice* dev = LiveDevice();
  if (dev == nullptr || (pen != kPenUp && pen != kPenDown)) return;
  if (!FinitePoint(x, y)) {
    gks.cut = true;
    return;
  }
  if (pen == kPenUp || gks.cut) dev->Move(x, y);
  else dev->Draw(x, y);
  gks.cut = false;
}

namespace {

// One window edge seen along its inward normal n (inside is n >= e) with the tangential
// coordinate t running over [lo, hi]. The right and top edges use negated coordinates.
struct Edge {
  bool vertical;  // x = const (right, left): n from x, t is y
  double sign;    // +1 bottom and left, -1 right and top
  double e, lo, hi;
};

struct ClipState {
  bool outside = false;
  int n = 0;
  double cx[4] = {}, cy[4] = {};
};

double Normal(const Edge& g, double x, double y) { return g.sign * (g.vertical ? x : y); }
double Tangent(const Edge& g, double x, double y) { return g.vertical ? y : x; }

// Tests the segment (x0, y0)-(x1, y1) against one edge; a crossing next to a window corner
// moves the new point along the edge (it stays moved) until the crossing leaves the corner.
void CLIPEDGE(const Edge& g, double x0, double y0, double& x1, double& y1, double tol, ClipState& cs) {
  const double n0 = Normal(g, x0, y0);
  const double n1 = Normal(g, x1, y1);
  if (n0 < g.e) cs.outside = true;
  if (n0 >= g.e && n1 >= g.e) return;
  if (n0 <= g.e && n1 <= g.e) {
    cs.outside = true;
    return;
  }
  if (std::abs(n1 - n0) < tol) return;
  const double t0 = Tangent(g, x0, y0);
  double& t1 = g.vertical ? y1 : x1;
  auto cross = [&] { return t0 + (t1 - t0) * (g.e - n0) / (n1 - n0); };
  double t = cross();
  if (std::abs(t1 - t0) >= tol) {
    int tries = 0;
    while (true) {
      if (std::abs(t - g.lo) <= tol) t1 += 10.0 * tol;
      else if (std::abs(t - g.hi) <= tol) t1 -= 10.0 * tol;
      else break;
      t = cross();
      if (++tries >= 50) return;
    }
  }
  if (t < g.lo || t > g.hi || cs.n >= 4) return;
  const double ncoord = g.sign * g.e;  // the edge's own coordinate
  cs.cx[cs.n] = g.vertical ? ncoord : t;
  cs.cy[cs.n] = g.vertical ? t : ncoord;
  cs.n += 1;
}

bool OnWindowEdge(double x, double y) {
  return x == pwl.xmin || x == pwl.xmax || y == pwl.ymin || y == pwl.ymax;
}

}  // namespace

void PENPLOT(Real* A, int32_t* IA, double x, double y, int32_t pen) {
  if (ERRFLG()) return;
  ESCCHK();
  if (pen != kPenUp && pen != kPenDown) return;
  // A point that is not finite cuts the path; the next point is a move from itself.
  if (!FinitePoint(x, y)) {
    gks.cut = true;
    return;
  }
  if (gks.cut) {
    gks.cut = false;
    gks.askx = x;
    gks.asky = y;
    pen = kPenUp;
  }
  const double xmin = pwl.xmin, xmax = pwl.xmax, ymin = pwl.ymin, ymax = pwl.ymax;
  const double tol = 5e-6 * ((xmax - xmin) + (ymax - ymin));
  const double x0 = gks.askx, y0 = gks.asky;
  double x1 = x, y1 = y;
  // Bottom, right, top, left: this order decides the direction of a stretch that crosses
  // two edges.
  const Edge edges[4] = {{false, 1.0, ymin, xmin, xmax},
                         {true, -1.0, -xmax, ymin, ymax},
                         {false, -1.0, -ymax, xmin, xmax},
                         {true, 1.0, xmin, ymin, ymax}};
  ClipState cs;
  for (const Edge& g : edges) CLIPEDGE(g, x0, y0, x1, y1, tol, cs);

  double sx, sy, ex, ey;
  if (cs.n == 0) {
    if (cs.outside) {
      gks.askx = x1;
      gks.asky = y1;
      return;
    }
    sx = x0, sy = y0, ex = x1, ey = y1;
  } else if (cs.n == 1) {
    if (cs.outside) sx = cs.cx[0], sy = cs.cy[0], ex = x1, ey = y1;
    else sx = x0, sy = y0, ex = cs.cx[0], ey = cs.cy[0];
  } else {
    sx = cs.cx[0], sy = cs.cy[0], ex = cs.cx[1], ey = cs.cy[1];
  }
  // Crossings of points far beyond the window can overflow: such a stretch is not drawn.
  if (!FinitePoint(sx, sy) || !FinitePoint(ex, ey)) {
    gks.askx = x1;
    gks.asky = y1;
    return;
  }
  if (pen == kPenDown && (sx != gks.sentx || sy != gks.senty || OnWindowEdge(sx, sy)))
    DEVPLOT(A, IA, sx, sy, kPenUp);
  DEVPLOT(A, IA, ex, ey, pen);
  gks.sentx = ex;
  gks.senty = ey;
  gks.askx = x1;
  gks.asky = y1;
}
