// The DXF drawing file: header, style table, entities, legend column, axis scale, frame
// and title block, one complete drawing per plot on unit 7.
#include "graphics/dxf.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdio>
#include <string>
#include <vector>

#include "frame/console.h"
#include "frame/datetime.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "frame/text.h"
#include "graphics/device.h"
#include "graphics/graphics.h"
#include "graphics/hardcopy.h"
#include "graphics/kernel.h"
#include "graphics/legend.h"
#include "graphics/pspage.h"
#include "plot/plot.h"
#include "records/gpb.h"
#include "state/openout.h"

namespace {

// Driver state of one plot (set afresh at every open).
struct DxfDriver {
  double cx = 0, cy = 0;   // current position (drawing coordinates)
  double height = 0.017;   // text height factor (times e)
  int32_t pens[16] = {};   // AutoCAD colour of each palette index
  bool head = false;       // head, frame or axis scale: layer 0
  bool drawing = false;    // the ENTITIES section is open and not yet ended
};
DxfDriver dx;

constexpr int32_t kPens16[16] = {8, 13, 11, 12, 9, 14, 10, 15, 8, 5, 3, 4, 1, 6, 2, 7};
constexpr int32_t kPens256[16] = {8, 170, 90, 130, 10, 210, 30, 253, 251, 171, 91, 131, 11, 211, 51, 255};
constexpr double kTextHeight = 0.017, kHeadHeight = 0.024, kAxisHeight = 0.01139;
constexpr size_t kMaxString = 99;

bool Writing() { return PlotUnit() != nullptr; }
bool LegendsOff() { return plset.ilgoff != 0; }

void Line(std::string_view s) {
  std::FILE* f = PlotUnit();
  if (f == nullptr) return;
  std::fwrite(s.data(), 1, s.size(), f);
  std::fwrite("\r\n", 1, 2, f);
}

// The larger window range: the side of the plot square in the drawing.
double Side() { return std::max(std::abs(pwl.xmax - pwl.xmin), std::abs(pwl.ymax - pwl.ymin)); }

void Colour(int32_t palette) {
  const int32_t c = DxfColour(palette);
  if (c >= 0) DXFGI(62, c);
}

void Point(int32_t code, double x, double y) {
  DXFGR(code, x);
  DXFGR(code + 10, y);
}

void LineEntity(double x1, double y1, double x2, double y2, int32_t colour) {
  DXFGS(0, "LINE");
  DXFGS(8, DxfLayer());
  Colour(colour);
  Point(10, x1, y1);
  Point(11, x2, y2);
}

void TextEntity(double x, double y, std::string_view text, int32_t colour) {
  DXFGS(0, "TEXT");
  DXFGS(8, DxfLayer());
  Colour(colour);
  Point(10, x, y);
  DXFGR(40, dx.height * Side());
  DXFGR(41, 0.8);
  DXFGS(1, text);
  DXFGS(7, "MURA1");
}

// Page-unit primitives of the legend, frame and axis scale.
void PageLine(double x1, double y1, double x2, double y2, int32_t colour) {
  double a = 0, b = 0, c = 0, d = 0;
  DXFXY(x1, y1, a, b);
  DXFXY(x2, y2, c, d);
  LineEntity(a, b, c, d, colour);
  dx.cx = c;
  dx.cy = d;
}

void PageText(double x, double y, std::string_view text, size_t n, int32_t colour) {
  double a = 0, b = 0;
  DXFXY(x, y, a, b);
  TextEntity(a, b, text.substr(0, std::min(n, text.size())), colour);
}

void PageSolid(double x1, double y1, double x2, double y2, int32_t colour) {
  const double px[4] = {x1, x1, x2, x2}, py[4] = {y1, y2, y2, y1};
  double wx[4], wy[4];
  for (int k = 0; k < 4; ++k) DXFXY(px[k], py[k], wx[k], wy[k]);
  DXFSOLID(wx, wy, 4, colour);
}

int32_t Leglen(std::string_view caption, int32_t length) {
  return LEGLEN(txt::Pad(caption.substr(0, std::min<size_t>(caption.size(), size_t(std::max(length, 0)))), 80));
}

std::string ExponentText(int32_t e) {
  if (e >= 1 && e <= 9) return ff::I(e, 1);
  if (e >= 10 || (e >= -9 && e <= -1)) return ff::I(e, 2);
  return ff::I(e, 3);
}

// The window limits as the head writes them: 4-byte reals.
std::string LimitLine(double lo, const char* axis, double hi) {
  return ff::E(float(lo), 11, 3, 1) + axis + ff::E(float(hi), 11, 3, 1);
}

void LegendHead() {
  gks.legstep = psp::kLegendStep;
  gks.legx = psp::kLegendX;
  gks.legy = psp::kLegendY;
  if (LegendsOff()) return;
  if (plst.isvdat == 0) ldate.text = txt::Pad(DATETXT(), 16).substr(0, 16);
  const double step = gks.legstep, x = gks.legx;
  double& y = gks.legy;
  double a = 0, b = 0;
  DXFXY(x, y, a, b);
  DXFGS(0, "TEXT");
  DXFGS(8, "MURA0");
  Point(10, a, b);
  DXFGR(40, kHeadHeight * Side());
  DXFGR(51, 15.0);
  const std::string version = ff::F(prg.vernum, 4, 2) + ")";
  DXFGS(1, (prg.islope != 0 ? "MURA/SLOPE (Version " : "MURA (Version ") + version);
  DXFGS(7, "MURA2");
  y -= 3 * step - 3;
  PageText(112, y, "LEGEND", 6, 0);
  y -= 3;
  PageLine(112, y, 170, y, 0);
  y -= 2 * step;
  PageText(x, y, "   " + ff::L(ldate.text, 16) + " ", 20, 0);
  y -= step;
  if (prg.islope == 0) PageText(x, y, "  step " + ff::I(sc.ncycle, 9), 16, 0);
  y -= step;
  if (prg.islope == 0) {
    PageText(x, y, LimitLine(pwl.xmin, " <x<", pwl.xmax), 26, 0);
    y -= step;
    PageText(x, y, LimitLine(pwl.ymin, " <y<", pwl.ymax), 26, 0);
    y -= step;
  }
}

void ColourScale() {
  csleg.pending = 0;
  int32_t per = 1;
  const std::vector<ColourScaleLevel> levels = ColourScaleLevels(csleg, per);
  const double step = gks.legstep;
  double h = gks.legy;
  for (const ColourScaleLevel& lv : levels) {
    if (ERRFLG()) return;
    ESCCHK();
    if (ERRFLG()) return;
    if (h > 70 && lv.text) {
      PageText(gks.legx, h, ColourScaleValue(lv.k), 16, gks.ipncol);
      h -= step;
    }
  }
  const double xl = 48, xr = 48 + step, xt = xr + (xr - xl) / 10;
  csleg.colourPos += 2;
  double& y = gks.legy;
  bool drawn = false;
  double lastLow = 0;
  for (const ColourScaleLevel& lv : levels) {
    if (ERRFLG()) return;
    ESCCHK();
    if (ERRFLG()) return;
    if (!(y > 95)) break;
    double ylo = y - 3, yhi = y + 13, ym = y + 5;
    if (per > 1) {
      const double d = 16.0 / per;
      ym = y + 5 - lv.r * d;
      yhi = ym + d / 2;
      ylo = ym - d / 2 - 1;
    }
    PageSolid(xl, ym, xr, yhi, ContourColour(csleg.colourPos));
    csleg.colourPos = gdev.icolsc != 0 ? csleg.colourPos % 12 + 1 : csleg.colourPos % 3 + 1;
    PageSolid(xl, ylo, xr, ym, ContourColour(csleg.colourPos));
    PageLine(xl, ylo, xl, yhi, 0);
    PageLine(xr, ylo, xr, yhi, 0);
    PageLine(xl, ym, xr, ym, 0);
    if (per == 1 || lv.r == 0) PageLine(xr, ym, xt, ym, 0);
    if (per == 1 || lv.r == per - 1) y -= step;
    drawn = true;
    lastLow = ylo;
  }
  if (drawn && step > 0)
    while (y + 13 > lastLow) y -= step;
}

void BlockKey(std::string_view caption, int32_t length) {
  double& y = gks.legy;
  if (!(y > 95)) return;
  const double step = gks.legstep, x = gks.legx;
  PageText(1.05 * (x + step), y, caption, size_t(Leglen(caption, length)), 0);
  PageSolid(x, y - 2, x + step, y + 12, gks.ipncol);
  PageLine(x, y - 2, x, y + 12, 0);
  PageLine(x, y + 12, x + step, y + 12, 0);
  PageLine(x + step, y + 12, x + step, y - 2, 0);
  PageLine(x + step, y - 2, x, y - 2, 0);
  y -= step;
}

void PlainCaption(std::string_view caption, int32_t length) {
  double& y = gks.legy;
  if (!(y > 95)) return;
  PageText(gks.legx, y, caption, size_t(Leglen(caption, length)), gks.ipncol);
  y -= gks.legstep;
}

void EndDrawing() {
  DXFGS(0, "ENDSEC");
  DXFGS(0, "EOF");
  dx.drawing = false;
}

class DxfDevice final : public PlotDevice {
 public:
  int32_t Open(Real* A, int32_t* IA) override {
    DXFOPEN(A, IA);
    return 0;
  }
  void End(Real*, int32_t*, int32_t) override {
    if (Writing()) DXFCLOSE();
  }
  void Close(bool) override {
    // A plot stopped by an error still ends its drawing.
    if (dx.drawing && Writing()) EndDrawing();
    dx.drawing = false;
    if (std::FILE* f = PlotUnit()) std::fflush(f);
  }
  void Move(double x, double y) override { DXFPOS(x, y); }
  void Draw(double x, double y) override {
    if (Writing()) DXFLINE(x, y);
  }
  void Text(double x, double y, int32_t n, std::string_view text, TextKind) override {
    // A position that a 4-byte real cannot hold would be a field of asterisks.
    constexpr double kBig = std::numeric_limits<float>::max();
    if (!(std::abs(x) <= kBig && std::abs(y) <= kBig)) return;
    if (Writing()) DXFTEXT(x, y, 0, n, text);
  }
  void Legend(Real*, int32_t*, std::string_view caption, int32_t length) override {
    if (Writing()) DXFLEG(caption, length);
  }
  void Fill(const double* x, const double* y, int32_t n, int32_t colour, int32_t) override {
    if (Writing()) DXFSOLID(x, y, n, colour);
  }
  void ScaleBar(double length) override {
    if (Writing()) DXFSCBAR(length);
  }
  bool GraphArea() override { return true; }
  bool AxisScale(int32_t, int32_t ix, int32_t iy, double sx, double sy, int32_t ex, int32_t ey) override {
    if (Writing()) DXFAXES(ix, iy, sx, sy, ex, ey);
    return true;
  }
};

}  // namespace

PlotDevice& DxfDeviceInstance() {
  static DxfDevice device;
  return device;
}

std::string DxfReal(double value) {
  const float v = float(value);
  if (!std::isfinite(v)) return std::string(11, '*');
  if (v == 0) return ff::G(0.0, 11, 4);
  const double a = std::abs(double(v));
  // The fixed range as the value rounds to 4 significant digits.
  if (a >= 0.1 - 0.5e-5 && a < 10000 - 0.5) return ff::G(double(v), 11, 4);
  return ff::E(double(v), 11, 4, 1);
}

void DXFGI(int32_t code, int32_t v) {
  Line(ff::I(code, 3));
  Line(ff::I(v, 3));
}

void DXFGR(int32_t code, double v) {
  Line(ff::I(code, 3));
  Line(DxfReal(v));
}

void DXFGS(int32_t code, std::string_view text) {
  std::string out;
  for (char c : text) {
    const size_t add = c == '^' ? 2 : 1;
    if (out.size() + add > kMaxString) break;
    out += c == '^' ? std::string("**") : std::string(1, c);
  }
  Line(ff::I(code, 3));
  Line(out);
}

void DXFXY(double px, double py, double& x, double& y) {
  const double e = Side();
  x = (pwl.xmin + pwl.xmax) / 2 - e / 2 + e * (px - psp::kSquareX0) / psp::kSquareSide;
  y = (pwl.ymin + pwl.ymax) / 2 - e / 2 + e * (py - psp::kSquareY0) / psp::kSquareSide;
}

void DXFPOS(double x, double y) {
  dx.cx = x;
  dx.cy = y;
}

void DXFLINE(double x, double y) {
  LineEntity(dx.cx, dx.cy, x, y, dx.head ? 0 : gks.ipncol);
  dx.cx = x;
  dx.cy = y;
}

void DXFTEXT(double x, double y, double, int32_t n, std::string_view text) {
  TextEntity(x, y, text.substr(0, std::min(size_t(std::max(n, 0)), text.size())), dx.head ? 0 : gks.ipncol);
}

void DXFSOLID(const double* x, const double* y, int32_t n, int32_t colour) {
  if (n < 3) return;
  // Corner list P1, P2, P4, P3, P6, P5, ...; an odd count repeats its last point.
  std::vector<size_t> list{0, 1};
  for (int32_t j = 3; j <= n; j += 2) {
    list.push_back(size_t(std::min(j + 1, n) - 1));
    list.push_back(size_t(j - 1));
  }
  auto solid = [&](size_t a, size_t b, size_t c, size_t d) {
    DXFGS(0, "SOLID");
    DXFGS(8, DxfLayer());
    Colour(colour);
    const size_t k[4] = {list[a], list[b], list[c], list[d]};
    for (int i = 0; i < 4; ++i) Point(10 + i, x[k[i]], y[k[i]]);
  };
  solid(0, 1, 2, 3);
  for (size_t i = 4; i < list.size(); i += 2) solid(0, i - 2, i, i + 1);
}

int32_t DxfColour(int32_t palette) {
  if (palette < 0 || palette > 15) return -1;
  return dx.pens[palette];
}

std::string DxfLayer() {
  const int32_t n = dx.head ? 0 : plps.nplitm;
  return std::string("MURA") + (n >= 0 && n <= 9 ? char('0' + n) : '*');
}

void DXFOPEN(Real* A, int32_t* IA) {
  dx = DxfDriver{};
  std::copy(std::begin(hcd.idxf256 != 0 ? kPens256 : kPens16), std::end(hcd.idxf256 != 0 ? kPens256 : kPens16),
            std::begin(dx.pens));
  if (hcd.idxf256 != 0)
    PAGELINE(" Plot data is for AutoCad Drawing Interchange File Format in 256 Colors");
  else
    PAGELINE(" Plot data is for AutoCAD Drawing Interchange File Format in 16 Colors");
  // The report shows 32 characters; the file is opened under the whole name (a long path
  // is not cut).
  const std::string name = txt::TrimRight(gdev.plotfn);
  PAGELINE(" Plot data is being sent to " + txt::Pad(name, 32).substr(0, 32));
  if (gdev.plotFileOpen == 0 || !Writing()) {
    int32_t cancelled = 1;
    std::FILE* unit = nullptr;
    OPENOUT(A, IA, unit, name, cancelled, oom::PLOTFILE);
    if (cancelled != 0 || unit == nullptr) {
      gdev.plotFileOpen = 0;
      RAISE(70);
      return;
    }
    PlotUnit() = unit;
    gdev.plotFileOpen = 1;
  }
  dx.head = true;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  DXFXY(0, 0, x0, y0);
  DXFXY(psp::kWidth, psp::kHeight, x1, y1);
  DXFGS(0, "SECTION");
  DXFGS(2, "HEADER");
  DXFGS(9, "$ACADVER");
  DXFGS(1, "AC1006");
  for (const char* var : {"$EXTMIN", "$EXTMAX", "$LIMMIN", "$LIMMAX"}) {
    const bool low = std::string_view(var).ends_with("MIN");
    DXFGS(9, var);
    Point(10, low ? x0 : x1, low ? y0 : y1);
  }
  DXFGS(0, "ENDSEC");
  DXFGS(0, "SECTION");
  DXFGS(2, "TABLES");
  DXFGS(0, "TABLE");
  DXFGS(2, "STYLE");
  DXFGI(70, 3);
  struct Style {
    const char* name;
    double last;
    const char* font;
  };
  for (const Style& s : {Style{"STANDARD", 0.2, "txt"}, Style{"MURA1", 1.0, "romant"}, Style{"MURA2", 1.0, "romant"}}) {
    DXFGS(0, "STYLE");
    DXFGS(2, s.name);
    DXFGI(70, 0);
    DXFGR(40, 0.0);
    DXFGR(41, 1.0);
    DXFGR(50, 0.0);
    DXFGI(71, 0);
    DXFGR(42, s.last);
    DXFGS(3, s.font);
    DXFGS(4, "");
  }
  DXFGS(0, "ENDTAB");
  DXFGS(0, "ENDSEC");
  DXFGS(0, "SECTION");
  DXFGS(2, "ENTITIES");
  dx.drawing = true;
  LegendHead();
  dx.head = false;
  PAGECLR();
}

void DXFCLOSE() {
  dx.head = true;
  constexpr double kFrame[][4] = {{36, 56, 770, 56},   {770, 56, 770, 576},  {770, 576, 36, 576},
                                  {36, 576, 36, 56},   {256, 84, 728, 84},   {728, 84, 728, 576},
                                  {256, 56, 256, 556}, {36, 556, 728, 556}, {36, 512, 256, 512}};
  for (const auto& l : kFrame) PageLine(l[0], l[1], l[2], l[3], 0);
  PageText(66, 560, "JOB TITLE : " + txt::Pad(job.title, 80), 92, 0);
  PageText(gks.legx, psp::kCustomerY1, txt::Pad(prg.customer[0], 33), 33, 0);
  PageText(gks.legx, psp::kCustomerY2, txt::Pad(prg.customer[1], 33), 33, 0);
  EndDrawing();
  dx.head = false;
}

void DXFLEG(std::string_view caption, int32_t length) {
  gks.legy -= gks.legstep;
  if (csleg.pending != 0) ColourScale();
  else if (plmod.iblock != 0) BlockKey(caption, length);
  else PlainCaption(caption, length);
  gks.legy += gks.legstep;
}

void DXFSCBAR(double length) {
  if (LegendsOff()) return;
  double& y = gks.legy;
  y -= gks.legstep;
  if (!(y > 95)) return;
  const double a = length * psp::kSquareSide / (pwl.xmax - pwl.xmin);
  const ScaleBarLayout bar = SCBARLAY(a, 145.0);
  const int32_t c = gks.ipncol;
  const double x0 = gks.legx + 11.8, x1 = x0 + bar.length, u = bar.length / bar.nd;
  PageLine(x0, y, x1, y, c);
  double x = x0;
  for (int32_t d = 0; d < bar.nd; ++d) {
    PageLine(x, y, x, y + 7.5, c);
    if (bar.minor)
      for (int k = 1; k <= 9; ++k) PageLine(x + k * u / 10, y, x + k * u / 10, y + 3.8, c);
    x += u;
  }
  PageLine(x1, y, x1, y + 7.5, c);
  y -= gks.legstep;
  PageText(x0, y, "0", 1, c);
  PageText(x1 - 15, y, " " + ff::I(bar.nd, 2) + "E" + ff::I(bar.m, 3), 7, c);
  y -= gks.legstep / 2;
}

void DXFAXES(int64_t kx, int64_t ky, double dx_, double dy, int32_t ex, int32_t ey) {
  dx.head = true;
  dx.height = kAxisHeight;
  const double xmin = pwl.xmin, xmax = pwl.xmax, ymin = pwl.ymin, ymax = pwl.ymax;
  if (dy > 0 && ymax != ymin) {
    const double p = std::pow(10.0, ey);
    psp::WalkAxisTicks(ky, dy, ymin, ymax, psp::kSquareY0, 90, 550, [&](double v, double yp, bool labelled) {
      if (labelled) {
        PageLine(728, yp, 733, yp, 0);
        PageLine(733, yp, 735, yp, 0);
        PageText(735, yp, ff::F(v / p, 6, 3), 6, 0);
      } else {
        PageLine(728, yp, 731, yp, 0);
      }
    });
  }
  if (ey != 0) {
    const std::string t = "(*10^" + ExponentText(ey) + ")";
    PageText(733, 560, t, t.size(), 0);
  }
  if (dx_ > 0 && xmax != xmin) {
    const double p = std::pow(10.0, ex);
    psp::WalkAxisTicks(kx, dx_, xmin, xmax, psp::kSquareX0, 275, 725, [&](double v, double xp, bool labelled) {
      if (labelled) {
        PageLine(xp, 84, xp, 78, 0);
        PageText(xp - 15, 70, ff::F(v / p, 6, 3), 6, 0);
      } else {
        PageLine(xp, 84, xp, 80, 0);
      }
    });
  }
  if (ex != 0) {
    const std::string t = "(*10^" + ExponentText(ex) + ")";
    PageText(470, 60, t, t.size(), 0);
  }
  dx.height = kTextHeight;
  dx.head = false;
}
