// Markers and arrows, drawn with clipped strokes (a device may take a marker whole).
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <utility>

#include "frame/console.h"
#include "frame/errors.h"
#include "frame/geometry.h"
#include "graphics/device.h"
#include "graphics/graphics.h"
#include "graphics/kernel.h"

namespace {

struct Stroke {
  double x1, y1, x2, y2;
};

// Runs one marker: its pen set, the symbol sent to a device that takes one (kind > 0),
// else the strokes drawn; the previous pen restored.
template <typename DrawFn>
void Marker(Real* A, int32_t* IA, double x, double y, int32_t colour, int32_t style, int32_t kind, double size,
            DrawFn draw) {
  if (ERRFLG()) return;
  ESCCHK();
  if (!FinitePoint(x, y)) return;
  int32_t oldc = 0, olds = 0;
  GETPEN(oldc, olds);
  SETPEN(A, IA, colour, style);
  PlotDevice* dev = LiveDevice();
  if (!(kind > 0 && dev != nullptr && dev->Symbol(kind, x, y, size))) draw();
  SETPEN(A, IA, oldc, olds);
}

void Strokes(Real* A, int32_t* IA, std::initializer_list<Stroke> strokes) {
  for (const Stroke& s : strokes) {
    PENPLOT(A, IA, s.x1, s.y1, kPenUp);
    PENPLOT(A, IA, s.x2, s.y2, kPenDown);
  }
}

void Path(Real* A, int32_t* IA, std::initializer_list<std::pair<double, double>> points) {
  int32_t pen = kPenUp;
  for (const auto& [px, py] : points) {
    PENPLOT(A, IA, px, py, pen);
    pen = kPenDown;
  }
}

void Octagon(Real* A, int32_t* IA, double x, double y, double rx, double ry) {
  PENPLOT(A, IA, x + rx, y, kPenUp);
  for (int k = 1; k <= 8; ++k) {
    const double a = k * std::numbers::pi / 4.0;
    PENPLOT(A, IA, x + rx * std::cos(a), y + ry * std::sin(a), kPenDown);
  }
}

double Hx() { return 0.007 * (pwl.xmax - pwl.xmin); }
double Hy() { return 0.007 * (pwl.ymax - pwl.ymin); }

}  // namespace

void MKCROSS(Real* A, int32_t* IA, double x, double y, int32_t colour, int32_t style) {
  Marker(A, IA, x, y, colour, style, 1, 1.0, [&] {
    const double hx = Hx(), hy = Hy();
    Strokes(A, IA, {{x - hx, y + hy, x + hx, y - hy}, {x - hx, y - hy, x + hx, y + hy}});
  });
}

void MKPLUS(Real* A, int32_t* IA, double x, double y, int32_t colour, int32_t style) {
  Marker(A, IA, x, y, colour, style, 2, 1.0, [&] {
    const double hx = Hx(), hy = Hy();
    Strokes(A, IA, {{x - hx, y, x + hx, y}, {x, y - hy, x, y + hy}});
  });
}

void MKDIAMND(Real* A, int32_t* IA, double x, double y, int32_t colour, int32_t style) {
  Marker(A, IA, x, y, colour, style, 3, 1.0, [&] {
    const double hx = Hx(), hy = Hy();
    Path(A, IA, {{x, y + hy}, {x - hx, y}, {x, y - hy}, {x + hx, y}, {x, y + hy}});
  });
}

void MKCIRCLE(Real* A, int32_t* IA, double x, double y, int32_t colour, int32_t style) {
  Marker(A, IA, x, y, colour, style, 4, 1.0, [&] { Octagon(A, IA, x, y, Hx(), Hy()); });
}

void MKDOT(Real* A, int32_t* IA, double x, double y, int32_t colour, int32_t style) {
  Marker(A, IA, x, y, colour, style, 4, 0.1, [&] {
    Octagon(A, IA, x, y, 0.001 * (pwl.xmax - pwl.xmin), 0.001 * (pwl.ymax - pwl.ymin));
  });
}

void MKSTAR(Real* A, int32_t* IA, double x, double y, int32_t colour, int32_t style) {
  Marker(A, IA, x, y, colour, style, 5, 1.0, [&] {
    const double hx = Hx(), hy = Hy();
    Strokes(A, IA, {{x - hx, y, x + hx, y},
                    {x, y - hy, x, y + hy},
                    {x - hx, y - hy, x + hx, y + hy},
                    {x - hx, y + hy, x + hx, y - hy}});
  });
}

void MKHASH(Real* A, int32_t* IA, double x, double y, int32_t colour, int32_t style) {
  Marker(A, IA, x, y, colour, style, 6, 1.0, [&] {
    const double hx = Hx(), hy = Hy();
    Strokes(A, IA, {{x - hx / 2, y - hy, x - hx / 2, y + hy},
                    {x + hx / 2, y - hy, x + hx / 2, y + hy},
                    {x - hx, y - hy / 2, x + hx, y - hy / 2},
                    {x - hx, y + hy / 2, x + hx, y + hy / 2}});
  });
}

// The triangles are open: no stroke back to the first corner.
void MKUP(Real* A, int32_t* IA, double x, double y, int32_t colour, int32_t style) {
  Marker(A, IA, x, y, colour, style, 7, 1.0, [&] {
    const double hx = Hx(), hy = Hy();
    Path(A, IA, {{x - hx, y - hy}, {x, y + hy}, {x + hx, y - hy}});
  });
}

void MKDOWN(Real* A, int32_t* IA, double x, double y, int32_t colour, int32_t style) {
  Marker(A, IA, x, y, colour, style, 8, 1.0, [&] {
    const double hx = Hx(), hy = Hy();
    Path(A, IA, {{x - hx, y + hy}, {x, y - hy}, {x + hx, y + hy}});
  });
}

// A dot is a zero-length draw on every device.
void MKPOINT(Real* A, int32_t* IA, double x, double y, int32_t colour, int32_t style) {
  Marker(A, IA, x, y, colour, style, 0, 0.0, [&] { Path(A, IA, {{x, y}, {x, y}}); });
}

// The head is a quarter of the vector long, its barbs 0.44 rad (about 25 degrees) off.
void DRARROW(Real* A, int32_t* IA, double x, double y, double dx, double dy) {
  if (ERRFLG()) return;
  ESCCHK();
  if (!FinitePoint(x, y) || !FinitePoint(dx, dy)) return;
  // An arrow longer than a million times the window's span and the point's distance from
  // its centre is cut back to that length: its shaft crosses the window alike, its head
  // stays far outside, and the clip's arithmetic cannot overflow.
  const double span = std::abs(pwl.xmax - pwl.xmin) + std::abs(pwl.ymax - pwl.ymin);
  const double reach = 1e6 * (std::hypot(x - 0.5 * (pwl.xmin + pwl.xmax), y - 0.5 * (pwl.ymin + pwl.ymax)) + span);
  const double full = std::hypot(dx, dy);
  if (reach > 0 && full > reach) {
    dx *= reach / full;
    dy *= reach / full;
  }
  const double len = std::sqrt(dx * dx + dy * dy) / 4.0;
  if (len < 1e-10) return;
  const double tx = x + dx, ty = y + dy;
  const double a = VECANGLE(dy, dx);
  PENPLOT(A, IA, tx - len * std::cos(a - 0.44), ty - len * std::sin(a - 0.44), kPenUp);
  PENPLOT(A, IA, tx, ty, kPenDown);
  PENPLOT(A, IA, tx - len * std::cos(a + 0.44), ty - len * std::sin(a + 0.44), kPenDown);
  PENPLOT(A, IA, tx, ty, kPenUp);
  PENPLOT(A, IA, x, y, kPenDown);
}
