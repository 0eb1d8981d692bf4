// The DXF drawing file: header, style table, entities, legend column, axis scale, frame
// and title block, one complete drawing per plot on unit 7.
#include "graphics/dxf.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdio>
#include <string>
#include <vector>

#include "frame/fieldfmt.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "frame/text.h"
#include "graphics/device.h"
#include "graphics/graphics.h"
#include "graphics/hardcopy.h"
#include "graphics/kernel.h"
#include "graphics/legcol.h"
#include "graphics/legend.h"
#include "graphics/plotlife.h"
#include "graphics/pspage.h"
#include "plot/plot.h"
#include "records/gpb.h"

// These are declared ahead because the device class and the page helpers below call them, while
// their definitions stand after the unnamed namespace.
static void DXFSCBAR(double length);
static void DXFLINE(double x, double y);
static void DXFAXES(int64_t kx, int64_t ky, double dx, double dy, int32_t ex, int32_t ey);
static void DXFXY(double px, double py, double& x, double& y);
static void DXFPOS(double x, double y);
static void DXFCLOSE();
static void DXFTEXT(double x, double y, double angle, int32_t n, std::string_view text);
static void DXFOPEN(Real* A, int32_t* IA);
static void DXFLEG(std::string_view caption, int32_t length);
static int32_t DxfColour(int32_t palette);

namespace {

// Driver state of one plot (set afresh at every open).
struct DxfDriver {
  double cx = 0, cy = 0;   // current position (drawing coordinates)
  // DXFAXES lowers this for its numbers and sets it back at the end; TextEntity multiplies it by
  // Side(), so a window side of 100 gives text 1.7 high.
  double height = 0.017;   // text height factor (times e)
  int32_t pens[16] = {};   // AutoCAD colour of each palette index
  // While it is set, DXFLINE and DXFTEXT also draw in palette colour 0 instead of the current pen.
  bool head = false;       // head, frame or axis scale: layer 0
  // Tells Close whether the ending still has to be written.
  bool drawing = false;    // the ENTITIES section is open and not yet ended
};
DxfDriver dx;

// Indexed by palette number; DXFOPEN copies one of the two tables into dx.pens. Palette 0, used
// for the frame and the legend head, is colour 8 in both.
constexpr int32_t kPens16[16] = {8, 13, 11, 12, 9, 14, 10, 15, 8, 5, 3, 4, 1, 6, 2, 7};
constexpr int32_t kPens256[16] = {8, 170, 90, 130, 10, 210, 30, 253, 251, 171, 91, 131, 11, 211, 51, 255};
constexpr double kTextHeight = 0.017, kHeadHeight = 0.024, kAxisHeight = 0.01139;
constexpr size_t kMaxString = 99;

// The device's drawing calls test this first, so nothing is written while the plot unit is not
// open.
bool Writing() { return PlotUnit() != nullptr; }
bool LegendsOff() { return plset.ilgoff != 0; }

void Line(std::string_view s) { PlotUnitLine(s); }

// The larger window range: the side of the plot square in the drawing.
double Side() { return std::max(std::abs(pwl.xmax - pwl.xmin), std::abs(pwl.ymax - pwl.ymin)); }

// A palette number outside 0-15 leaves group 62 out, and the entity then takes the colour of its
// layer, as DXF defines it.
void Colour(int32_t palette) {
  const int32_t c = DxfColour(palette);
  if (c >= 0) DXFGI(62, c);
}

// DXF gives the y value of a point the code of its x value plus 10, so code 11 writes groups 11
// and 21.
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

// The groups are height, width factor, string and style. The style name must be one that DXFOPEN
// puts in the style table.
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
  // The end point becomes the current position, as after DXFLINE, so a Draw that follows without a
  // Move starts there.
  dx.cx = c;
  dx.cy = d;
}

void PageText(double x, double y, std::string_view text, size_t n, int32_t colour) {
  double a = 0, b = 0;
  DXFXY(x, y, a, b);
  TextEntity(a, b, text.substr(0, std::min(n, text.size())), colour);
}

void PageSolid(double x1, double y1, double x2, double y2, int32_t colour) {
  // The corners run round the box; DXFSOLID changes them to the crossed order that a SOLID needs.
  const double px[4] = {x1, x1, x2, x2}, py[4] = {y1, y2, y2, y1};
  double wx[4], wy[4];
  for (int k = 0; k < 4; ++k) DXFXY(px[k], py[k], wx[k], wy[k]);
  DXFSOLID(wx, wy, 4, colour);
}

// The legend column in the drawing: page points carried in by DXFXY; the head, the keys'
// edges and the customer lines in palette colour 0, the rest in the entry's pen.
class DxfLegend final : public LegendPainter {
 public:
  LegendUnits Units() const override { return {.textLimit = 95, .barReach = 145.0}; }
  void Version(double x, double y, std::string_view version) override {
    double a = 0, b = 0;
    DXFXY(x, y, a, b);
    // Written group by group because it differs from TextEntity: larger height, 15 degrees of
    // slant, style MURA2, a fixed layer, and no colour group, so the layer's colour applies.
    DXFGS(0, "TEXT");
    DXFGS(8, "MURA0");
    Point(10, a, b);
    DXFGR(40, kHeadHeight * Side());
    DXFGR(51, 15.0);
    DXFGS(1, (prg.islope != 0 ? "MURA/SLOPE (Version " : "MURA (Version ") + std::string(version) + ")");
    DXFGS(7, "MURA2");
  }
  void Heading(double y) override {
    PageText(112, y + 3, "LEGEND", 6, 0);
    PageLine(112, y, 170, y, 0);
  }
  void DateLine(double x, double y, std::string_view date) override {
    // The length is 3 blanks, 16 characters of date and 1 blank, 20 in all; the step line below
    // counts 7 + 9 = 16 in the same way.
    PageText(x, y, "   " + ff::L(date, 16) + " ", 20, 0);
  }
  void StepLine(double x, double y) override { PageText(x, y, "  step " + ff::I(sc.ncycle, 9), 16, 0); }
  // The limits as 4-byte reals.
  void LimitLine(double x, double y, int axis, double lo, double hi) override {
    PageText(x, y, LegendLimitText(axis, float(lo), float(hi)), 26, 0);
  }
  void Caption(double x, double y, std::string_view caption, int32_t length, LegendInk ink) override {
    PageText(x, y, caption, size_t(LegendShown(caption, length)), ink == LegendInk::Edge ? 0 : gks.ipncol);
  }
  void ScaleValue(double x, double y, std::string_view value) override { PageText(x, y, value, 16, gks.ipncol); }
  void Box(double x1, double y1, double x2, double y2, const LegendFill& fill) override {
    PageSolid(x1, y1, x2, y2, fill.colour);
  }
  void Edge(double x1, double y1, double x2, double y2) override { PageLine(x1, y1, x2, y2, 0); }
  void BarLine(double x1, double y1, double x2, double y2) override { PageLine(x1, y1, x2, y2, gks.ipncol); }
  void Tick(double x, double y, double h) override { BarLine(x, y, x, y + h); }
  void BarZero(double x, double y) override { PageText(x, y, "0", 1, gks.ipncol); }
  // The limit of 7 covers the leading blank, so a label longer than 6 characters loses its end.
  void BarLabel(double x, double y, const std::string& label) override { PageText(x, y, " " + label, 7, gks.ipncol); }
  void CustomerLine(double x, double y, std::string_view text) override { PageText(x, y, text, 33, 0); }
};

DxfLegend& Painter() {
  static DxfLegend painter;
  return painter;
}

// The first group closes the ENTITIES section, the second ends the file. Clearing the flag keeps
// Close from writing both again after a normal end.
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
  // The normal end of a plot: DXFCLOSE adds the frame, job title and customer lines before the
  // ending. After an error, Close writes the bare ending alone.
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
    // The test is written in the negative so that a NaN coordinate, for which each comparison is
    // false, is dropped as well.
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
  void GraphArea() override {}
  void AxisScale(int32_t, int32_t ix, int32_t iy, double sx, double sy, int32_t ex, int32_t ey) override {
    if (Writing()) DXFAXES(ix, iy, sx, sy, ex, ey);
  }
};

}  // namespace

PlotDevice& DxfDeviceInstance() {
  static DxfDevice device;
  return device;
}

std::string DxfReal(double value) {
  // Narrowed first, so the tests below see the value that will be printed. A double beyond the
  // 4-byte range becomes infinite here and gives the asterisks.
  const float v = float(value);
  if (!std::isfinite(v)) return std::string(11, '*');
  if (v == 0) return ff::G(0.0, 11, 4);
  const double a = std::abs(double(v));
  // The fixed range as the value rounds to 4 significant digits.
  if (a >= 0.1 - 0.5e-5 && a < 10000 - 0.5) return ff::G(double(v), 11, 4);
  return ff::E(double(v), 11, 4, 1);
}

// A DXF group is two lines, the code and then its value, so the two writes must stay together and
// in this order; DXFGR and DXFGS keep the same rule.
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
    // A caret introduces a control character in a DXF string, so two asterisks replace it. They
    // count as 2 against the limit: after 98 characters a caret ends the text there rather than
    // leaving half a pair.
    const size_t add = c == '^' ? 2 : 1;
    if (out.size() + add > kMaxString) break;
    out += c == '^' ? std::string("**") : std::string(1, c);
  }
  Line(ff::I(code, 3));
  Line(out);
}

// Page point to drawing point.
static void DXFXY(double px, double py, double& x, double& y) {
  // The plot square of the page becomes a square of the larger window range, centred on the
  // window. For a window 10 wide and 6 high e is 10, so y runs from 5 below to 5 above the middle.
  const double e = Side();
  x = (pwl.xmin + pwl.xmax) / 2 - e / 2 + e * (px - psp::kSquareX0) / psp::kSquareSide;
  y = (pwl.ymin + pwl.ymax) / 2 - e / 2 + e * (py - psp::kSquareY0) / psp::kSquareSide;
}

static void DXFPOS(double x, double y) {
  dx.cx = x;
  dx.cy = y;
}

static void DXFLINE(double x, double y) {
  // The line starts at the position left by the last move or draw, and its end becomes the new
  // position, so a chain of Draw calls gives a connected line.
  LineEntity(dx.cx, dx.cy, x, y, dx.head ? 0 : gks.ipncol);
  dx.cx = x;
  dx.cy = y;
}

// TEXT entity of the first n characters in the pen colour.
static void DXFTEXT(double x, double y, double, int32_t n, std::string_view text) {
  // A negative n counts as 0 and an n beyond the text as its full length. The angle passed in is
  // not used.
  TextEntity(x, y, text.substr(0, std::min(size_t(std::max(n, 0)), text.size())), dx.head ? 0 : gks.ipncol);
}

// Splits a polygon into four-cornered SOLID entities that all share the first corner, so the shape
// must be one that a fan from that corner covers, such as a convex one.
void DXFSOLID(const double* x, const double* y, int32_t n, int32_t colour) {
  if (n < 3) return;
  // Corner list P1, P2, P4, P3, P6, P5, ...; an odd count repeats its last point.
  std::vector<size_t> list{0, 1};
  // Each pass adds two points in swapped order, so the list length stays even. Three points give
  // P1 P2 P3 P3, a triangle; five give P1 P2 P4 P3 P5 P5.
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
  // A SOLID lists its third and fourth corners crossed, so P1 P2 P4 P3 fills the outline P1 P2 P3
  // P4.
  solid(0, 1, 2, 3);
  // Each further piece joins P1 to the last edge of the piece before it: with six points the
  // second is P1 P4 P6 P5, which fills P1 P4 P5 P6.
  for (size_t i = 4; i < list.size(); i += 2) solid(0, i - 2, i, i + 1);
}

// The AutoCAD colour of a palette index; -1 (group 62 left out) outside 0-15.
static int32_t DxfColour(int32_t palette) {
  if (palette < 0 || palette > 15) return -1;
  return dx.pens[palette];
}

std::string DxfLayer() {
  // Plot item 3 draws on MURA3, while head, frame and axis scale go to MURA0. An item number that
  // is not a single digit gives MURA*.
  const int32_t n = dx.head ? 0 : plps.nplitm;
  return std::string("MURA") + (n >= 0 && n <= 9 ? char('0' + n) : '*');
}

void DxfDriverReset() { dx = DxfDriver{}; }

static void DXFOPEN(Real* A, int32_t* IA) {
  // Clears what the last plot left behind, such as its pen colours and position, before the new
  // colour table is copied in.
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
  // On failure drawing is still false, so a later Close writes no ending.
  if (!OpenPlotUnit(A, IA, name)) return;
  dx.head = true;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // The drawing's extents and limits are the corners of the whole page, not of the plot window, so
  // the legend and frame lie inside them as well.
  DXFXY(0, 0, x0, y0);
  DXFXY(psp::kWidth, psp::kHeight, x1, y1);
  DXFGS(0, "SECTION");
  DXFGS(2, "HEADER");
  DXFGS(9, "$ACADVER");
  DXFGS(1, "AC1006");
  for (const char* var : {"$EXTMIN", "$EXTMAX", "$LIMMIN", "$LIMMAX"}) {
    // The names ending in MIN get the lower left corner, the others the upper right.
    const bool low = std::string_view(var).ends_with("MIN");
    DXFGS(9, var);
    Point(10, low ? x0 : x1, low ? y0 : y1);
  }
  DXFGS(0, "ENDSEC");
  DXFGS(0, "SECTION");
  DXFGS(2, "TABLES");
  DXFGS(0, "TABLE");
  DXFGS(2, "STYLE");
  // The number of styles in the table; keep it equal to the entries of the loop below.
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
  // Set only now that ENTITIES is open, because EndDrawing closes exactly one section.
  dx.drawing = true;
  // The head ends with the window-limit lines, on graphs too.
  LegendHead(Painter());
  if (!LegendsOff()) LegendLimits(A, IA, Painter());
  dx.head = false;
  PAGECLR();
}

static void DXFCLOSE() {
  dx.head = true;
  // Each row is one line in page units, x1 y1 x2 y2. The first four close the outer border; the
  // rest mark off the plot area, the legend column at the left and the title strip at the top.
  constexpr double kFrame[][4] = {{36, 56, 770, 56},   {770, 56, 770, 576},  {770, 576, 36, 576},
                                  {36, 576, 36, 56},   {256, 84, 728, 84},   {728, 84, 728, 576},
                                  {256, 56, 256, 556}, {36, 556, 728, 556}, {36, 512, 256, 512}};
  for (const auto& l : kFrame) PageLine(l[0], l[1], l[2], l[3], 0);
  PageText(66, 560, "JOB TITLE : " + txt::Pad(job.title, 80), 92, 0);
  LegendCustomer(Painter());
  // Must come last, since an entity written after the end of the section would lie outside the
  // drawing's contents.
  EndDrawing();
  dx.head = false;
}

static void DXFLEG(std::string_view caption, int32_t length) { LegendEntry(Painter(), caption, length); }

static void DXFSCBAR(double length) {
  if (!LegendsOff()) LegendBar(Painter(), length);
}

static void DXFAXES(int64_t kx, int64_t ky, double dx_, double dy, int32_t ex, int32_t ey) {
  // Head and height hold for the whole axis scale and are put back at the end, so a return added
  // in between would leave later items on layer 0 with small text.
  dx.head = true;
  dx.height = kAxisHeight;
  const double xmin = pwl.xmin, xmax = pwl.xmax, ymin = pwl.ymin, ymax = pwl.ymax;
  if (dy > 0 && ymax != ymin) {
    const double p = std::pow(10.0, ey);
    // WalkAxisTicks picks the ticks and hands the callback the world value, the page position and
    // whether a number is due; the callback only draws.
    psp::WalkAxisTicks(ky, dy, ymin, ymax, psp::kSquareY0, 90, 550, [&](double v, double yp, bool labelled) {
      if (labelled) {
        // A numbered tick is 7 page units long, drawn in two pieces, and its number starts at its
        // end; a plain tick is 3 long.
        PageLine(728, yp, 733, yp, 0);
        PageLine(733, yp, 735, yp, 0);
        PageText(735, yp, ff::F(v / p, 6, 3), 6, 0);
      } else {
        PageLine(728, yp, 731, yp, 0);
      }
    });
  }
  if (ey != 0) {
    // Uses the digits of AxisExponentLabel's text but without its leading blank.
    const std::string t = "(*10^" + AxisExponentDigits(ey) + ")";
    PageText(733, 560, t, t.size(), 0);
  }
  if (dx_ > 0 && xmax != xmin) {
    const double p = std::pow(10.0, ex);
    psp::WalkAxisTicks(kx, dx_, xmin, xmax, psp::kSquareX0, 275, 725, [&](double v, double xp, bool labelled) {
      if (labelled) {
        PageLine(xp, 84, xp, 78, 0);
        // The value is divided by the power of ten shown in the exponent label, so 2500 with ex =
        // 3 prints as 2.500. Starting 15 units to the left brings the number under its tick.
        PageText(xp - 15, 70, ff::F(v / p, 6, 3), 6, 0);
      } else {
        PageLine(xp, 84, xp, 80, 0);
      }
    });
  }
  if (ex != 0) {
    const std::string t = "(*10^" + AxisExponentDigits(ex) + ")";
    PageText(470, 60, t, t.size(), 0);
  }
  dx.height = kTextHeight;
  dx.head = false;
}
