// The screen plot device: viewport, mapping, text cells, end-of-plot wait and mouse zoom,
// drawn through the plot window layer.
#include "graphics/screen.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "bridge/bridge.h"
#include "frame/console.h"
#include "frame/errors.h"
#include "graphics/appearance.h"
#include "graphics/device.h"
#include "graphics/kernel.h"
#include "graphics/legend.h"
#include "graphics/plotlife.h"
#include "graphics/record.h"
#include "graphics/wincapture.h"
#include "platform/plotwin.h"
#include "platform/terminal.h"
#include "plot/plot.h"

// Shows plots in a desktop window and lets the user zoom with the mouse or the keys. Opening
// creates the window, SCRLAYOUT stores the plot area in svp, and SETVIEW derives the linear map
// that W2PIX applies to world points before lines, text and polygons are drawn. After the plot,
// SCRWAIT reads keys and leaves its outcome in scrf: a replot request, a capture request or
// neither. A zoom tracks two corners in pixels and turns them into world limits with PIX2W, so
// layout and view must be set first.
static void MOUSZOOM(double& xmin, double& ymin, double& xmax, double& ymax);
static void SCRCLOSE();

namespace {

// The first step of a cursor key, in pixels; after Insert, CURMOVE switches between 1 and 16 and
// does not come back to 10.
constexpr int32_t kZoomStep = 10;
constexpr int32_t kZoomColour = 15;

int32_t Nint(double v) { return int32_t(std::lround(v)); }

// The remainder keeps the sign: 32770 gives 2, but -5 stays -5, so SCRTXTRC still has to clamp.
int32_t Mod32768(int32_t v) { return v % 32768; }

}  // namespace

// With the legend column on, a 640 x 480 client gives a plot area of x 227 to 586 and y 44 to 414,
// 80 columns, about 34.3 rows, toprow 33 and plottoprow 28. SETVIEW must run again after a new
// layout, since its factors come from these edges.
void SCRLAYOUT(double width, double height) {
  svp.cw = width;
  svp.ch = height;
  if (plset.ilegon != 0) {
    svp.x1 = 0.3546875 * width;
    svp.x2 = 0.915625 * width;
    svp.y1 = height * 11.0 / 120.0;
    svp.y2 = 0.8625 * height;
  } else {
    svp.x1 = 0.1375 * width;
    svp.x2 = 0.8625 * width;
    svp.y1 = height / 480.0;
    svp.y2 = height;
  }
  svp.columns = width / 8.0;
  svp.rows = height / 14.0;
  svp.cellh = 14;
  svp.toprow = int32_t(height / 14.0) - 1;
  svp.plottoprow = int32_t(svp.y2 / 14.0) - 1;
}

int32_t SCROPEN(int32_t, int32_t& width, int32_t& height) {
  scrf.ireplt = 0;
  if (scrf.iwinop != 0) {
    int redraw = 0;
    DestroyPlotWindow(redraw);
    scrf.iwinop = 0;
  }
  const int fixed = plst.movieOn != 0 ? 1 : 0;
  if (CreatePlotWindow(fixed, gdev.movframex, gdev.movframey) != 0) return 1;
  scrf.iwinop = 1;
  int w = width, h = height;
  GetPlotClientSize(w, h);
  width = w;
  height = h;
  // The layout takes the client size read back from the window, not the size passed in.
  SCRLAYOUT(w, h);
  return 0;
}

// Modes from 4 up show and clear the window, lower ones close it, which is why Close passes 3.
// Clearing uses svp.cw and svp.ch, so the viewport must be laid out before.
void GRMODE(int mode) {
  if (mode >= 4) {
    if (scrf.iwinop != 0) {
      ShowPlotWindow();
      ClearPlotWindow(gdev.ibgcol, int(svp.cw), int(svp.ch));
    }
    scrf.igron = 1;
    return;
  }
  if (scrf.igron != 0) SCRCLOSE();
  scrf.igron = 0;
}

static void SCRRELDC() {
  if (scrf.iwinop != 0) ReleasePlotDrawing();
}

// Unlike SCRDEST, this turns a nonzero redraw answer into a replot request. SCRRELDC comes first
// because it acts only while iwinop is still set.
static void SCRCLOSE() {
  SCRRELDC();
  int redraw = 0;
  DestroyPlotWindow(redraw);
  if (redraw != 0) scrf.ireplt = 1;
  scrf.iwinop = 0;
}

void SCRDEST() {
  SCRRELDC();
  int redraw = 0;
  DestroyPlotWindow(redraw);
  scrf.iwinop = 0;
}

// For a plot area of x 227 to 586 and a window of 0 to 100, sx is 3.59 and ox is 227, so world 20
// lands on 298.8, pixel 299. The window needs a nonzero extent on both axes, as both are divisors.
void SETVIEW(double xmin, double xmax, double ymin, double ymax) {
  svp.sx = (svp.x2 - svp.x1) / (xmax - xmin);
  svp.ox = svp.x1 - svp.sx * xmin;
  svp.sy = (svp.y2 - svp.y1) / (ymax - ymin);
  svp.oy = svp.y1 - svp.sy * ymin;
}

void W2PIX(double x, double y, int32_t& px, int32_t& py) {
  px = Nint(svp.sx * x + svp.ox);
  py = Nint(svp.sy * y + svp.oy);
}

// Undoes W2PIX except for its rounding: in the SETVIEW example pixel 299 gives about 20.06, not
// 20.
void PIX2W(int32_t px, int32_t py, double& x, double& y) {
  x = (px - svp.ox) / svp.sx;
  y = (py - svp.oy) / svp.sy;
}

void PIXLINE(int32_t px1, int32_t py1, int32_t px2, int32_t py2, int32_t colour) {
  if (RecorderIsCurrent()) {
    RecordLine("pixline", {double(px1), double(py1), double(px2), double(py2), double(colour)});
    return;
  }
  SelectScreenColour(colour);
  MovePlotPen(px1, py1);
  DrawPlotLineTo(px2, py2);
  // The far end becomes the start of the next Draw, which chains a polyline.
  svp.prevx = px2;
  svp.prevy = py2;
}

void SCRPOLY(const int32_t* px, const int32_t* py, int32_t n, int32_t colour) {
  if (RecorderIsCurrent()) {
    // The order is colour, vertex count, then x and y of each vertex in turn.
    std::vector<double> v{double(colour), double(n)};
    for (int32_t k = 0; k < n; ++k) {
      v.push_back(px[k]);
      v.push_back(py[k]);
    }
    RecordLine("pixpoly", std::move(v));
    return;
  }
  SelectScreenColour(colour);
  FillScreenPolygon(px, py, n);
}

// Text goes to pixel 8 * column, 14 * row: column 10, row 3 is at 80, 42. Positions outside the
// grid are pulled to its edge, not dropped.
void SCRTXTRC(int32_t n, std::string_view text, int32_t colour, int32_t column, int32_t row) {
  n = Mod32768(n);
  colour = Mod32768(colour);
  double c = Mod32768(column), r = Mod32768(row);
  if (c < 1) c = 1;
  if (c > svp.columns) c = svp.columns;
  if (r < 1) r = 1;
  if (r > svp.rows) r = svp.rows;
  if (RecorderIsCurrent()) {
    // A negative n is cut to 0 first, as it would turn into a huge size_t.
    RecordLine("cell", {c, r, double(colour), double(n)},
               text.substr(0, std::min<size_t>(text.size(), size_t(std::max(n, 0)))), true);
    return;
  }
  // Before the first layout columns and rows are 0, and the tests avoid the division.
  const double x = svp.columns > 0 ? c * svp.cw / svp.columns : 0;
  const double y = svp.rows > 0 ? r * svp.ch / svp.rows : 0;
  SelectScreenColour(colour);
  DrawPlotText(x, y, 0, std::string(text), n);
}

// The first n characters of text at a pixel.
static void SCRTXTPX(int32_t n, std::string_view text, int32_t colour, int32_t px, int32_t py) {
  SelectScreenColour(colour);
  DrawPlotText(px, py, 0, std::string(text), n);
}

// A window of x 0 to 10 and y 0 to 4 has half-extents 5 and 2 about y centre 2, so y becomes -3 to
// 7. Equal extents stay as they are.
void SquareWindow(PlotWindowLimits& w) {
  const double cx = (w.xmin + w.xmax) / 2, cy = (w.ymin + w.ymax) / 2;
  const double hx = (w.xmax - w.xmin) / 2, hy = (w.ymax - w.ymin) / 2;
  if (hy > hx) {
    w.xmin = cx - hy;
    w.xmax = cx + hy;
  } else if (hx > hy) {
    w.ymin = cy - hx;
    w.ymax = cy + hx;
  }
}

// The result is 1 only for a capture. A zoom returns 0 as Enter and Esc do, and differs from them
// by the new limits in pwl and by ireplt.
int32_t SCRWAIT(int32_t mode) {
  if (scrf.igron == 0) return 0;
  scrf.icaptr = 0;
  if (mode == 2) {
    scrf.ireplt = 0;
    return 0;
  }
  for (;;) {
    int32_t code = 0, ch = 0, scan = 0;
    GETKEY(code, ch, scan);
    if (code == 13 || code == 27) {
      scrf.ireplt = 0;
      return 0;
    }
    if (code == 90 && IsDravAttached() == 0 && scrf.igraph == 0) {
      double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
      MOUSZOOM(xmin, ymin, xmax, ymax);
      pwl.xmin = xmin;
      pwl.xmax = xmax;
      pwl.ymin = ymin;
      pwl.ymax = ymax;
      // Squaring only widens the limits, so the chosen rectangle stays inside the window.
      if (scrf.isquar != 0) SquareWindow(pwl);
      plset.iwauto = 0;
      scrf.ireplt = plset.ireplot != 0 ? 1 : 0;
      return 0;
    }
    if (ch == 0 && scan == 60) {
      scrf.icaptr = 1;
      return 1;
    }
  }
}

namespace {

struct Bounds {
  int32_t x1, x2, y1, y2;
};

// One step of the cursor: the pointer's position and button, then one key: a character
// ends the step (ch), a cursor key moves the point, Insert changes the step, F1 and F2
// switch the mode.
void CURMOVE(int32_t& px, int32_t& py, int32_t& step, int32_t& mode, int32_t& button, int32_t& ch) {
  ch = 0;
  button = 0;
  if (!PlotWindowIsX() && !ConHasKeys()) {
    ch = 27;  // no pointer and no keys: nothing could ever end the zoom
    return;
  }
  // The pointer's real position replaces px and py first, so a cursor key moves on from where the
  // mouse is now.
  int cx = px, cy = py, b = 0;
  GetPlotCursorPos(b, cx, cy);
  button = b;
  px = cx;
  py = cy;
  const int32_t code = ReadPlotOrConsoleKey(0);
  // The low byte is the character and the rest the scan code: cursor up arrives as 72 * 256 =
  // 18432, so ch is 0 and scan is 72.
  ch = code % 256;
  const int32_t scan = code / 256;
  if (ch != 0) return;
  switch (scan) {
    case 72: py += step; break;
    case 80: py -= step; break;
    case 75: px -= step; break;
    case 77: px += step; break;
    case 71: px -= step, py += step; break;
    case 73: px += step, py += step; break;
    case 79: px -= step, py -= step; break;
    case 81: px += step, py -= step; break;
    case 82: step = step == 1 ? 16 : 1; break;
    // TrackCorner starts with mode 0, so one F1 or F2 makes it nonzero and accepts the corner as a
    // button does.
    case 59: mode = mode == 0 ? 1 : 0; break;
    case 60: mode = mode == 0 ? 2 : 0; break;
    default: break;
  }
  if (px != cx || py != cy) SetPlotCursorPos(px, py);
}

void XHAIR(const Bounds& b, int32_t x, int32_t y) {
  PIXLINE(x, b.y1, x, b.y2, kZoomColour);
  PIXLINE(b.x1, y, b.x2, y, kZoomColour);
}

void RUBBAND(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  PIXLINE(ax, ay, bx, ay, kZoomColour);
  PIXLINE(bx, ay, bx, by, kZoomColour);
  PIXLINE(bx, by, ax, by, kZoomColour);
  PIXLINE(ax, by, ax, ay, kZoomColour);
}

// Tracks one corner from (x, y): the crosshair (first corner) or the rubber band from
// (ax, ay) (second). False when Esc cancelled.
bool TrackCorner(const Bounds& b, bool band, int32_t ax, int32_t ay, int32_t& x, int32_t& y) {
  int32_t step = kZoomStep, mode = 0;
  bool shown = false;
  int32_t sx = 0, sy = 0;
  // Erasing draws the same figure again at sx, sy and relies on the raster operation set by
  // MOUSZOOM, so the coordinates must be exactly those last drawn.
  auto erase = [&] {
    if (!shown) return;
    if (band) RUBBAND(ax, ay, sx, sy);
    else XHAIR(b, sx, sy);
    shown = false;
  };
  for (;;) {
    if (ERRFLG() || ConStopSignal() != 0) {
      erase();
      return false;
    }
    int32_t button = 0, ch = 0;
    CURMOVE(x, y, step, mode, button, ch);
    if (ch == 27) {
      erase();
      return false;
    }
    // Mouse and keys can leave the plot area, so the point is clamped and the pointer put back on
    // the edge.
    const int32_t cx = std::clamp(x, b.x1, b.x2), cy = std::clamp(y, b.y1, b.y2);
    if (cx != x || cy != y) {
      x = cx;
      y = cy;
      SetPlotCursorPos(x, y);
    }
    if (!shown || x != sx || y != sy) {
      erase();
      if (band) RUBBAND(ax, ay, x, y);
      else XHAIR(b, x, y);
      shown = true;
      sx = x;
      sy = y;
    }
    if (button != 0 || mode != 0) {
      // The crosshair goes before the second corner starts; an accepted rubber band stays on the
      // window.
      if (!band) erase();
      return true;
    }
  }
}

void ZOOMTRK(const Bounds& b, int32_t sx, int32_t sy, int32_t& ax, int32_t& ay, int32_t& bx, int32_t& by) {
  SetPlotCursorPos(sx, sy);
  ax = sx;
  ay = sy;
  bool ok = TrackCorner(b, false, 0, 0, ax, ay);
  if (ok) {
    // The button that set the first corner is released first.
    for (int32_t button = 1; button != 0 && PlotWindowIsX() && ConStopSignal() == 0;) {
      int x = ax, y = ay;
      GetPlotCursorPos(button, x, y);
    }
    bx = ax;
    by = ay;
    ok = TrackCorner(b, true, ax, ay, bx, by);
  }
  if (!ok) {
    // A cancel at either corner selects the whole plot area, so the window comes back unchanged to
    // within pixel rounding.
    ax = b.x1;
    ay = b.y1;
    bx = b.x2;
    by = b.y2;
  }
}

}  // namespace

// The zoom rectangle chosen with the mouse (or the arrow keys), in world units.
static void MOUSZOOM(double& xmin, double& ymin, double& xmax, double& ymax) {
  const Bounds b{Nint(svp.x1), Nint(svp.x2), Nint(svp.y1), Nint(svp.y2)};
  const int32_t sx = (b.x1 + b.x2) / 2, sy = (b.y1 + b.y2) / 2;
  int32_t ax = sx, ay = sy, bx = sx, by = sy;
  SetPlotRasterOp(1);
  ZOOMTRK(b, sx, sy, ax, ay, bx, by);
  SetPlotRasterOp(0);
  // Sorting the corners allows a drag in any direction: corners at x 400 and 300 give xmin from
  // 300 and xmax from 400.
  PIX2W(std::min(ax, bx), std::min(ay, by), xmin, ymin);
  PIX2W(std::max(ax, bx), std::max(ay, by), xmax, ymax);
}

void SCRINFO(std::string& type, int32_t& width, int32_t& height, int32_t& colour) {
  type = "WIN  ";
  int w = 0, h = 0, c = 0;
  GetDesktopMetrics(w, h, c);
  width = w;
  height = h;
  colour = c;
}

int32_t WINKEY() { return GetLastPlotKey(); }

namespace {

class ScreenDevice final : public PlotDevice {
 public:
  int32_t Open(Real*, int32_t*) override {
    int32_t width = int32_t(svp.cw), height = int32_t(svp.ch);
    if (SCROPEN(gdev.igrmod, width, height) != 0) return 1;
    // This must follow SCROPEN, which creates the window and sets the size that gets cleared.
    GRMODE(gdev.igrmod);
    return 0;
  }
  void View(double x1, double x2, double y1, double y2) override {
    SETVIEW(x1, x2, y1, y2);
    // Set afresh with each view, three rows below the plot's top text row: 28 gives 25.
    gks.legy = svp.plottoprow - 3;
  }
  void TitleBlock(Real* A, int32_t* IA) override { SCRTITLE(A, IA); }
  int32_t Wait(int32_t mode) override { return SCRWAIT(mode); }
  // After a capture request: the movie frame while MOVIE is on, then the PCX file.
  void Capture(Real*, int32_t*) override {
    if (plst.movieOn != 0) MOVFRAME();
    if (!ERRFLG() && bcap.ipcxon != 0) SAVEPCX(1);
  }
  void Close(bool) override { GRMODE(3); }

  // The colour is only remembered; it is selected when something is drawn. The line style is
  // ignored on the screen.
  void Pen(int32_t colour, int32_t) override { svp.colour = colour; }
  void Move(double x, double y) override {
    W2PIX(x, y, svp.prevx, svp.prevy);
    MovePlotPen(svp.prevx, svp.prevy);
  }
  void Draw(double x, double y) override {
    int32_t px = 0, py = 0;
    W2PIX(x, y, px, py);
    PIXLINE(svp.prevx, svp.prevy, px, py, svp.colour);
  }
  void Text(double x, double y, int32_t n, std::string_view text, TextKind) override {
    int32_t px = 0, py = 0;
    W2PIX(x, y, px, py);
    SCRTXTPX(n, text, svp.colour, px, py);
  }
  void Legend(Real* A, int32_t* IA, std::string_view caption, int32_t length) override {
    SCRLEGENTRY(A, IA, caption, length);
  }
  void Fill(const double* x, const double* y, int32_t n, int32_t colour, int32_t) override {
    std::vector<int32_t> px(size_t(std::max(n, 0))), py(px.size());
    for (int32_t k = 0; k < n; ++k) W2PIX(x[k], y[k], px[size_t(k)], py[size_t(k)]);
    SCRPOLY(px.data(), py.data(), n, colour);
  }
};

}  // namespace

PlotDevice& ScreenDeviceInstance() {
  static ScreenDevice device;
  return device;
}
