// Drawing calls of plot device 6. Pen paths are gathered here and sent as one polyline (or
// closed polygon) of up to 100 points, a long path continuing from the last point sent.
#include "bridge/dravplot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

#include "bridge/bridge.h"
#include "bridge/drav.h"
#include "frame/errors.h"

namespace {

// The open path: count 0 none, 1 only its start point.
struct DravPolyline {
  std::array<float, kDravPathPoints> x{}, y{};
  int32_t n = 0;
};

DravPolyline g_path;
int32_t g_penUp = 1;

// The front end while it is attached; a call that fails detaches it.
FrontEnd* Live() {
  FrontEnd* fe = DravFrontEnd();
  return drav.attached != 0 ? fe : nullptr;
}

// Element 0 the count m, then m characters as signed byte values (blanks past the text).
std::vector<int32_t> TextArray(std::string_view text, int32_t m) {
  std::vector<int32_t> t(size_t(m) + 1, ' ');
  t[0] = m;
  for (int32_t k = 0; k < m && size_t(k) < text.size(); ++k) t[size_t(k) + 1] = static_cast<signed char>(text[k]);
  return t;
}

// The front end takes floats: a shape with a value that is not finite, or that no float
// holds, is left out.
bool FitFloats(std::initializer_list<double> values) {
  for (double v : values)
    if (!(std::abs(v) <= double(std::numeric_limits<float>::max()))) return false;
  return true;
}

void OpenPath(double x, double y) {
  g_path.x[0] = static_cast<float>(x);
  g_path.y[0] = static_cast<float>(y);
  g_path.n = 1;
}

}  // namespace

static void FlushDravPolyline() {
  int32_t c = g_path.n;
  if (c == 0) return;
  if (c == 1) {
    if (FrontEnd* fe = Live()) fe->Moveto(g_path.x[0], g_path.y[0]);
    return;
  }
  const bool closed = g_path.x[0] == g_path.x[c - 1] && g_path.y[0] == g_path.y[c - 1];
  if (closed) c -= 1;
  if (FrontEnd* fe = Live()) {
    if (closed) fe->Polygon(c);
    else fe->Polyline(c);
  }
  for (int32_t k = 0; k < c; ++k)
    if (FrontEnd* fe = Live()) fe->PolyPoint(g_path.x[k], g_path.y[k]);
  g_path.x[0] = g_path.x[c - 1];
  g_path.y[0] = g_path.y[c - 1];
  g_path.n = 0;
}

void ResetDravPolyline() { g_path.n = 0; }

void DravPlotReset() {
  g_path = DravPolyline{};
  g_penUp = 1;
}

void BeginDravPolyline(double x, double y) {
  FlushDravPolyline();
  OpenPath(x, y);
}

void AddDravPolylinePoint(double x, double y) {
  if (g_path.n == 0) return;
  if (g_path.n == kDravPathPoints) {
    FlushDravPolyline();
    g_path.n = 1;  // the path goes on from the last point sent
  }
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  const int32_t last = g_path.n - 1;
  if (fx == g_path.x[last] && fy == g_path.y[last]) return;
  g_path.x[g_path.n] = fx;
  g_path.y[g_path.n] = fy;
  g_path.n += 1;
}

// A drawn path still open is sent before the byte, so that the last lines of a plot reach
// the front end; a lone start point has been sent already or draws nothing.
void SendPlotEndMark() {
  if (g_path.n >= 2) FlushDravPolyline();
  ResetDravPolyline();
  if (drav.attached == 0 || drav.quitreq != 0) return;
  SendBridgeCode(ERRFLG() ? 1 : 0);
}

void EndDravPlot() {}

void SetDravPenColor(int32_t colour) {
  FlushDravPolyline();
  if (FrontEnd* fe = Live()) fe->Color(colour);
}

void DrawDravSymbol(int32_t kind, double x, double y, double size) {
  if (!FitFloats({x, y, size})) return;
  if (FrontEnd* fe = Live()) fe->Symbol(kind, float(x), float(y), float(size));
}

void DrawDravVector(double x, double y, double dx, double dy) {
  if (!FitFloats({x, y, dx, dy})) return;
  if (FrontEnd* fe = Live()) fe->Vector(float(x), float(y), float(dx), float(dy));
}

void DrawDravTensor(double x, double y, double s1, double s2, double angle) {
  if (!FitFloats({x, y, s1, s2, angle})) return;
  if (FrontEnd* fe = Live()) fe->Tensor(float(x), float(y), float(s1), float(s2), float(angle));
}

void FillDravPolygon(const double* x, const double* y, int32_t n) {
  FlushDravPolyline();
  if (FrontEnd* fe = Live()) fe->PolyFill(n);
  for (int32_t k = 0; k < n; ++k)
    if (FrontEnd* fe = Live()) fe->PolyPoint(float(x[k]), float(y[k]));
}

void DrawDravText(double x, double y, int32_t n, std::string_view text) {
  FlushDravPolyline();
  OpenPath(x, y);
  FlushDravPolyline();
  const int32_t m = std::clamp(n, 0, kDravTextMax);
  if (FrontEnd* fe = Live()) fe->Text(TextArray(text, m));
}

void DrawDravShortText(int32_t n, std::string_view text, int32_t a, int32_t b, int32_t c) {
  const int32_t m = n >= kDravCaptionMax ? kDravCaptionMax : std::max(n, 0);
  if (FrontEnd* fe = Live()) fe->CapText(TextArray(text, m), a, b, c);
}

void SendDravSetArr() {
  if (FrontEnd* fe = Live()) fe->Arr();
}

void DravPenCommand(double x, double y, int32_t command) {
  switch (command) {
    case -1: g_penUp = 1; break;
    case 0:
      g_penUp = 0;
      BeginDravPolyline(x, y);
      break;
    case 1:
    case 3:
      if (g_penUp != 0) {
        g_penUp = 0;
        BeginDravPolyline(x, y);
      } else {
        AddDravPolylinePoint(x, y);
      }
      if (command == 3) DrawDravSymbol(1, x, y, 1.0);
      break;
    case 2: DrawDravSymbol(1, x, y, 1.0); break;
    default: break;
  }
}
