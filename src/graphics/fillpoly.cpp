// Filled polygons clipped to the plot window.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "frame/console.h"
#include "frame/errors.h"
#include "graphics/device.h"
#include "graphics/graphics.h"
#include "graphics/kernel.h"

namespace {

// A parameter along a segment lies on it, ends included.
bool OUTSEG(double t) { return t < 0.0 || t > 1.0; }

}  // namespace

// Each segment is written through its dominant coordinate: y = y0 + m (x - x0) when
// |dx| >= |dy|, else x = x0 + m (y - y0); the parameters are taken on that coordinate.
bool SEGCROSS(double ax1, double ay1, double ax2, double ay2, double bx1, double by1, double bx2, double by2,
              double& xi, double& yi) {
  const double dax = ax2 - ax1, day = ay2 - ay1, dbx = bx2 - bx1, dby = by2 - by1;
  if ((dax == 0.0 && day == 0.0) || (dbx == 0.0 && dby == 0.0)) return false;
  const bool ax = std::abs(dax) >= std::abs(day);
  const bool bx = std::abs(dbx) >= std::abs(dby);
  const double ma = ax ? day / dax : dax / day;
  const double mb = bx ? dby / dbx : dbx / dby;
  double x = 0.0, y = 0.0;
  if (ax && bx) {
    if (ma == mb) return false;
    x = (by1 - ay1 + ma * ax1 - mb * bx1) / (ma - mb);
    y = ay1 + ma * (x - ax1);
  } else if (!ax && !bx) {
    if (ma == mb) return false;
    y = (bx1 - ax1 + ma * ay1 - mb * by1) / (ma - mb);
    x = ax1 + ma * (y - ay1);
  } else if (ax) {  // a: y(x), b: x(y)
    const double d = 1.0 - ma * mb;
    if (d == 0.0) return false;
    y = (ay1 + ma * (bx1 - mb * by1 - ax1)) / d;
    x = bx1 + mb * (y - by1);
  } else {  // a: x(y), b: y(x)
    const double d = 1.0 - ma * mb;
    if (d == 0.0) return false;
    y = (by1 + mb * (ax1 - ma * ay1 - bx1)) / d;
    x = ax1 + ma * (y - ay1);
  }
  const double ta = ax ? (x - ax1) / dax : (y - ay1) / day;
  const double tb = bx ? (x - bx1) / dbx : (y - by1) / dby;
  if (OUTSEG(ta) || OUTSEG(tb)) return false;
  xi = x;
  yi = y;
  return true;
}

void FILLPOLY(Real*, int32_t*, const double* x, const double* y, int32_t n, int32_t colour, int32_t shade) {
  if (ERRFLG()) return;
  ESCCHK();
  if (PlotDevice* dev = LiveDevice()) dev->FillColour(colour);
  if (n <= 0) return;
  auto finite = [](const double* px, const double* py, size_t m) {
    for (size_t k = 0; k < m; ++k)
      if (!FinitePoint(px[k], py[k])) return false;
    return true;
  };
  if (!finite(x, y, size_t(n))) return;
  const double xmin = pwl.xmin, xmax = pwl.xmax, ymin = pwl.ymin, ymax = pwl.ymax;
  auto inside = [&](double px, double py) { return px >= xmin && px <= xmax && py >= ymin && py <= ymax; };

  bool anyOut = false, allLeft = true, allRight = true, allBelow = true, allAbove = true;
  for (int32_t k = 0; k < n; ++k) {
    anyOut = anyOut || !inside(x[k], y[k]);
    allLeft = allLeft && x[k] <= xmin;
    allRight = allRight && x[k] >= xmax;
    allBelow = allBelow && y[k] <= ymin;
    allAbove = allAbove && y[k] >= ymax;
  }
  if (allLeft || allRight || allBelow || allAbove) return;

  std::vector<double> px, py;
  if (!anyOut) {
    px.assign(x, x + n);
    py.assign(y, y + n);
  } else {
    // Window edges in the order bottom, top, left, right.
    const double wx1[4] = {xmin, xmin, xmin, xmax}, wy1[4] = {ymin, ymax, ymin, ymin};
    const double wx2[4] = {xmax, xmax, xmin, xmax}, wy2[4] = {ymin, ymax, ymax, ymax};
    for (int32_t k = 0; k < n; ++k) {
      const int32_t k2 = (k + 1) % n;
      if (inside(x[k], y[k])) {
        px.push_back(x[k]);
        py.push_back(y[k]);
      }
      for (int e = 0; e < 4; ++e) {
        double xi = 0.0, yi = 0.0;
        if (SEGCROSS(x[k], y[k], x[k2], y[k2], wx1[e], wy1[e], wx2[e], wy2[e], xi, yi)) {
          px.push_back(xi);
          py.push_back(yi);
        }
      }
    }
    // A window corner inside the polygon: every edge sees it on the same side (convex input).
    const double cx[4] = {xmin, xmin, xmax, xmax}, cy[4] = {ymin, ymax, ymax, ymin};
    for (int c = 0; c < 4; ++c) {
      bool allPos = true, allNeg = true, allZero = true;
      for (int32_t k = 0; k < n; ++k) {
        const int32_t k2 = (k + 1) % n;
        const double cr = (x[k2] - x[k]) * (cy[c] - y[k]) - (y[k2] - y[k]) * (cx[c] - x[k]);
        allPos = allPos && cr >= 0.0;
        allNeg = allNeg && cr <= 0.0;
        allZero = allZero && cr == 0.0;
      }
      if ((allPos || allNeg) && !allZero) {
        px.push_back(cx[c]);
        py.push_back(cy[c]);
      }
    }
    if (px.empty()) return;
    // Order the points by their angle about the mean point, in [0, 2 pi).
    const size_t m = px.size();
    double mx = 0.0, my = 0.0;
    for (size_t k = 0; k < m; ++k) {
      mx += px[k];
      my += py[k];
    }
    mx /= double(m);
    my /= double(m);
    std::vector<std::pair<double, size_t>> order(m);
    for (size_t k = 0; k < m; ++k) {
      const double dx = px[k] - mx, dy = py[k] - my;
      double a = (dx == 0.0 && dy == 0.0) ? 0.0 : std::atan2(dy, dx);
      if (a < 0.0) a += 2.0 * std::numbers::pi;
      order[k] = {a, k};
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& p, const auto& q) { return p.first < q.first; });
    std::vector<double> sx(m), sy(m);
    for (size_t k = 0; k < m; ++k) {
      sx[k] = px[order[k].second];
      sy[k] = py[order[k].second];
    }
    px.swap(sx);
    py.swap(sy);
  }
  // Crossings of points far beyond the window can overflow.
  if (px.size() < 3 || !finite(px.data(), py.data(), px.size())) return;
  if (PlotDevice* dev = LiveDevice()) dev->Fill(px.data(), py.data(), int32_t(px.size()), colour, shade);
}
