// The HPGL plot file: one page per plot on unit 7. Every routine that writes into an area
// of the page first selects that area's scaling; world points are written times fx, fy.
#include "graphics/hpgl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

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

// Turns plot strokes, texts, fills and the legend column into HPGL command lines on the plot unit.
// Opening narrows the page range, writes the job start and the legend head; strokes and entries
// follow; ending adds frame, title, axes and customer lines, then the page end. World points are
// multiplied by hps.fx and hps.fy, so HPPLOTVP has to run before they are written. Legend
// primitives work in legend units between Enter and Leave, which switch the scaling. The page
// range, the last pen selection and the legend cursor are shared globals that carry over from call
// to call.
static void HPLEGVP();
static void HPPLOTVP(Real* A, int32_t* IA);
static void HPPEN(int32_t colour);
static void HPMOVE(double x, double y);
static void HPDRAW(double x, double y);

namespace {

using ff::F;
using ff::I;

constexpr char kEtx = '\x03';
constexpr char kEsc = '\x1b';
// An HPGL label runs until ETX; without it the commands that follow would be printed as text.
const std::string kEtxB = std::string(1, kEtx) + " ";
constexpr double kAspect = 1.3464;

void Line(std::string_view s) { PlotUnitLine(s); }

// The drawing overrides test this first, so a plot with no open unit runs on without output.
bool Writing() { return PlotUnit() != nullptr; }
bool LegendsOff() { return plset.ilgoff != 0; }
bool Printer() { return hcd.ihpgen != 0; }
bool ColourOut() { return hcs.ipscol != 0; }
// At least one pen, so that the wrap to pen 1 in HPPEN stays within the count.
int32_t Pens() { return std::max<int32_t>(hcd.npens, 1); }

std::string F20(double v) { return F(v, 20, 5); }

// An "ip" line from corner fractions of the narrowed page range (truncated toward zero).
long long Corner(double lo, double d, double a) { return static_cast<long long>(std::trunc(lo + a * d)); }
// Writes the two corners as fractions of the range in hcs.hprng: on a range of 0 to 10000, ax =
// 0.1 gives 1000. With x2Itself the right edge is the end of the range and bx is ignored.
void InputRect(double ax, double ay, double bx, double by, bool x2Itself = false) {
  const double* r = hcs.hprng;
  const double dx = r[1] - r[0], dy = r[3] - r[2];
  const long long p2x = x2Itself ? static_cast<long long>(std::trunc(r[1])) : Corner(r[0], dx, bx);
  Line(" ip " + I(Corner(r[0], dx, ax), 6) + "," + I(Corner(r[2], dy, ay), 6) + "," + I(p2x, 6) + "," +
       I(Corner(r[2], dy, by), 6) + ";");
}

// The legend position line at a point in legend units.
void At(double x, double y) { Line(" pu;pa" + F20(x) + F20(y) + ";"); }

// The caption label: "lb " and exactly n characters, then ETX.
void CaptionLabel(std::string_view caption, int32_t length) {
  // A negative length counts as 0. The cut text is padded with blanks up to n and then cut again,
  // since n may be the smaller of the two.
  const std::string_view cut = caption.substr(0, std::min<size_t>(caption.size(), size_t(std::max(length, 0))));
  const size_t n = size_t(LegendShown(caption, length));
  Line("lb " + HpglLabel(txt::Pad(cut, n).substr(0, n)) + std::string(1, kEtx));
}

// Grey classes of the monochrome fills.
constexpr double kGrey[8] = {0.01, 0.05, 0.15, 0.30, 0.40, 0.70, 0.90, 1.00};
// Classes outside 1 to 8 take the nearest end: 0 gives 0.01 and 12 gives 1.00.
double GreyClass(int32_t k) { return kGrey[std::clamp<int32_t>(k, 1, 8) - 1]; }

// The device draws its legend column itself, in legend units: positions as "pu;pa" lines,
// texts as labels, boxes filled by HPFILL; the column has no lower limits and the colour
// scale is drawn only by a printer.
class HpglDevice final : public PlotDevice, public LegendPainter, private PlotViews {
 public:
  int32_t Open(Real* a, int32_t* ia) override {
    Keep(a, ia);
    HPOPEN();
    return 0;
  }
  void Limits(Real* a, int32_t* ia) override;
  // The frame has to come before HPCLOSE, which writes the end of the page.
  void End(Real* a, int32_t* ia, int32_t) override {
    Keep(a, ia);
    if (!Writing()) return;
    HPFRAME();
    HPCLOSE();
  }
  // Only flushes what is buffered; the page end has been written by End.
  void Close(bool) override {
    if (std::FILE* f = PlotUnit()) std::fflush(f);
  }
  void Pen(int32_t colour, int32_t) override {
    if (Writing()) HPPEN(colour);
  }
  void Move(double x, double y) override {
    if (Writing()) HPMOVE(x, y);
  }
  void Draw(double x, double y) override {
    if (Writing()) HPDRAW(x, y);
  }
  void Text(double x, double y, int32_t n, std::string_view text, TextKind kind) override;
  void Legend(Real* a, int32_t* ia, std::string_view caption, int32_t length) override {
    Keep(a, ia);
    if (Writing()) LegendEntry(*this, caption, length);
  }
  // Polygon fills of the plot are left out for pen plotters. The legend boxes call HPFILL directly
  // and so do not pass this test.
  void Fill(const double* x, const double* y, int32_t n, int32_t colour, int32_t shade) override {
    if (Writing() && Printer()) HPFILL(x, y, n, colour, shade);
  }
  // With legends off only the plot scaling is selected again.
  void ScaleBar(double length) override {
    if (!Writing()) return;
    if (LegendsOff()) return HPPLOTVP(A, IA);
    LegendBar(*this, length);
  }
  void LegendStep(Real* a, int32_t* ia) override {
    Keep(a, ia);
    if (!Writing()) return;
    if (LegendsOff()) return HPPLOTVP(A, IA);
    LegendLineStep(*this);
  }
  void GraphArea() override {
    if (Writing()) HPPLOTVP(A, IA);
  }

  // The legend column.
  void Enter() override { HPLEGVP(); }
  void Leave() override { HPPLOTVP(A, IA); }
  void Mark(double x, double y) override { At(x, y); }
  // Steps of 170 from (200, 6900), no lower limits; a scale row spans 1.25 to 0.25 steps
  // below the line above the entry; bars of up to 2000 units on a plot 7100 units wide.
  LegendUnits Units() const override {
    // The step is read live, so the fields derived from it hold only after LegendHead has set
    // gks.legstep; LegendHead itself uses none of them. At a step of 170, keyHigh is 153 and
    // rowLow is -42.5.
    const double step = gks.legstep, none = LegendUnits::kNone;
    return {.x = 200, .y = 6900, .step = 170, .headingSteps = 7, .dateSteps = 4, .slopeLines = true,
            .textLimit = none, .keyLimit = none, .keyLeft = 175, .keyWidth = 250, .keyLow = 0, .keyHigh = 0.9 * step,
            .valueLimit = none, .boxLimit = none, .boxLeft = gks.legx, .boxWidth = 250, .rowLow = -0.25 * step,
            .rowHeight = step, .clearance = 2 * step, .restartColour = true, .barLimit = none, .barSide = 7100,
            .barReach = 2000, .barLog5 = 0.69897, .barLog2 = 0.30103, .barNeedsLength = true, .barOffset = 157,
            .barLead = step, .barMajor = 100, .barMinor = 50, .barLabelBack = 200, .barTail = step,
            .customerY1 = 770, .customerY2 = 600};
  }
  LegendKind Kind() const override {
    // On a pen plotter a pending colour scale falls through to the block key or caption choice.
    if (csleg.pending != 0 && Printer()) return LegendKind::ColourScale;
    return plmod.iblock != 0 ? LegendKind::BlockKey : LegendKind::Caption;
  }
  void Version(double x, double y, std::string_view version) override {
    Line(" pa" + F20(x) + F20(y) + ";dt" + kEtxB + ";");
    Line(" sr 2.76,1.61;sl.5;lb  MURA (Version " + std::string(version) + ")  " + kEtxB);
  }
  void Heading(double y) override {
    Line(" pu;pa900," + F20(y) + "pd;pr900,0;pu;pr-900,0;");
    Line(" cp1,.35;sr2.76,1.61;sl;lbLEGEND" + kEtxB + "pu;");
    Line(" sr2.036,1.194;sl;");
  }
  void DateLine(double x, double y, std::string_view date) override {
    At(x, y);
    Line("LB " + HpglLabel(ff::L(date, 16)) + kEtxB);
  }
  void StepLine(double x, double y) override {
    At(x, y);
    Line(" LB  step " + I(sc.ncycle, 9) + kEtxB);
  }
  void HeadTail() override {
    // Moves the cursor two lines down, marking the position each time.
    for (int k = 0; k < 2; ++k) {
      gks.legy -= gks.legstep;
      At(gks.legx, gks.legy);
    }
  }
  void LimitLine(double x, double y, int axis, double lo, double hi) override {
    Line("pu;pa" + F20(x) + F20(y) + ";");
    Line("LB " + ff::E(lo, 11, 3, 1) + (axis == 0 ? " < x < " : " < y < ") + ff::E(hi, 11, 3, 1) + kEtxB);
  }
  void Caption(double x, double y, std::string_view caption, int32_t length, LegendInk) override {
    At(x, y);
    CaptionLabel(caption, length);
  }
  void ScaleValue(double x, double y, std::string_view value) override {
    At(x, y);
    Line(" lb" + txt::Pad(value, 27) + kEtx);
  }
  void Box(double x1, double y1, double x2, double y2, const LegendFill& fill) override {
    // HPFILL multiplies by fx and fy again, so legend units are divided first: with fx = 100, 375
    // goes in as 3.75 and is written as 375.
    const double bx[4] = {x1 / hps.fx, x1 / hps.fx, x2 / hps.fx, x2 / hps.fx};
    const double by[4] = {y1 / hps.fy, y2 / hps.fy, y2 / hps.fy, y1 / hps.fy};
    HPFILL(bx, by, 4, fill.colour, fill.shade);
  }
  // Selecting a pen does not touch the polygon buffer, so this may stand between a Box and the
  // Frame that outlines it. It does change gks.ipncol to 1.
  void EdgeInk() override { HPPEN(1); }
  void Edge(double x1, double y1, double x2, double y2) override {
    Line(" pu;pa" + F20(x1) + F20(y1) + "; ");
    Line(" pd;pa " + F20(x2) + F20(y2) + ";");
  }
  // The outline of the polygon just filled.
  void Frame(double, double, double, double) override { Line(" EP;"); }
  void BarLine(double x1, double y1, double x2, double y2) override {
    Line(" pu;pa" + F20(x1) + F20(y1) + ";");
    Line(" pd;pa" + F20(x2) + F20(y2) + ";pu;");
  }
  void BarZero(double x, double y) override {
    At(x, y);
    Line(" lb0" + kEtxB);
  }
  void BarLabel(double x, double y, const std::string& label) override {
    At(x, y);
    Line(" lb" + label + kEtxB);
  }
  void CustomerLine(double x, double y, std::string_view text) override {
    Line(" lt; sp1;pu;pa" + F20(x) + F20(y) + ";sr1.8,1.2;");
    Line(" pu;lb" + HpglLabel(text) + kEtxB);
  }

 private:
  void HPOPEN();
  void HPFRAME();
  void HPCLOSE();
};

// The range is narrowed in place and must be narrowed before the first "ip" line, as every
// rectangle is a fraction of it.
void HpglDevice::HPOPEN() {
  cdev.ipldev = kDevHpgl;
  // Narrow the page range to the aspect of the page about its centre.
  double* r = hcs.hprng;
  const double dx = r[1] - r[0], dy = r[3] - r[2];
  const double tiny = 1e-9 * (std::abs(dx) + std::abs(dy));  // a range at the aspect stays as it is
  if (dy != 0 && dx / dy > kAspect) {
    // Half the excess width comes off each side, so the centre stays put.
    const double d = (dx - kAspect * dy) / 2;
    if (std::abs(d) > tiny) r[0] += d, r[1] -= d;
  } else if (dy != 0) {
    // A range of 10170 by 7600 is too tall: 10170 / 1.3464 is about 7553.5, so about 23.3 comes
    // off the bottom and the top.
    const double d = (dy - dx / kAspect) / 2;
    if (std::abs(d) > tiny) r[2] += d, r[3] -= d;
  }
  if (hcd.ihproland != 0) PAGELINE("Plot data is for Roland GRX 300");
  else if (Printer()) PAGELINE(ColourOut() ? " Plot data is in COLOR HPGL format" : " Plot data is in HPGL format");
  else PAGELINE("Plot data is for HP Plotter");
  PAGELINE("Plot data is being sent to " + txt::Pad(gdev.plotfn, 80).substr(0, 80));
  // Without a unit nothing more is written, and fx and fy keep their earlier values.
  if (!OpenPlotUnit(A, IA, txt::TrimRight(gdev.plotfn))) return;
  if (Printer()) {
    // ESC E resets the printer and ESC %0B switches it from PCL to HPGL; HPCLOSE switches back.
    Line(std::string(1, kEsc) + "E" + kEsc + "&l1#O" + kEsc + "%0Bin;sp1;");
    if (hcs.ia4pg != 0) Line(std::string(1, kEsc) + "&l26A");
  } else {
    Line("IN;SP1;CS " + I(hcd.ichr1, 2) + ";");
    if (hcd.ipslow != 0) Line("vs 15;");
  }
  if (!LegendsOff()) LegendHead(*this);
  // LegendHead already ends in the plot scaling, but with legends off this call is what selects it
  // and sets fx and fy.
  HPPLOTVP(A, IA);
}

void HpglDevice::Limits(Real* a, int32_t* ia) {
  Keep(a, ia);
  if (Writing() && !LegendsOff()) LegendLimits(A, IA, *this);
}

void HpglDevice::Text(double x, double y, int32_t n, std::string_view text, TextKind kind) {
  if (!Writing() || !TextMayShow(x, y)) return;
  if (kind == TextKind::Char) {
    HPMOVE(x, y);
    // An empty text prints as one blank.
    Line(" pd; lb " + HpglLabel(txt::Pad(text.substr(0, std::min<size_t>(1, text.size())), 1)) + kEtx + " pu;");
    return;
  }
  // Sized texts select the plot scaling again before they are placed, which also renews the
  // factors used in the next line.
  if (kind == TextKind::Sized) HPPLOTVP(A, IA);
  Line("pu;pa " + F(x * hps.fx, 20, 4) + "," + F(y * hps.fy, 20, 4) + ";di 1,0;");
  // Sized texts take 30 characters whatever n says; other kinds take n, with a negative n as 0.
  // Shorter texts are filled up with blanks.
  const size_t count = kind == TextKind::Sized ? 30 : size_t(std::max(n, 0));
  Line("lb" + HpglLabel(txt::Pad(text.substr(0, std::min(count, text.size())), count)) + kEtxB);
}

// Works in two scalings: the border and the title use fixed units over the whole page, the axes
// use world points. The plot scaling must therefore be back before PLOTAXES.
void HpglDevice::HPFRAME() {
  if (LegendsOff()) return;
  Line("lt; sp2;");
  Line(" iw;");
  // The right edge is the end of the page range itself, so the 0 passed for bx has no effect.
  InputRect(0.016087, 0.0392157, 0, 0.9986928, true);
  Line(" sc 100,10300,300,7640;");
  for (const char* l : {" pu;pa100,300;pd;pa10300,300;", " pa10300,7640;pa100,7640;pa100,300;pu;pa2900,300;",
                        " pd;pa2900,7400;pu;pa100,7400;pd;pa9600,7400;pu;",
                        " pu;pa2900,700;pd;pa9600,700;pa9600,7640;pu;"})
    Line(l);
  Line(" pa400,7475;sr.525,.96;pu;");
  Line("lbJOB TITLE : " + HpglLabel(txt::Pad(job.title, 80).substr(0, 80)) + kEtxB + "pu;");
  Line(" pa100,6545;pd;pr2800,0;pu;pa100,6535;pd;pr2800,0;pu;");
  HPPLOTVP(A, IA);
  // A bare "iw" lifts any clipping window set earlier.
  Line("iw;");
  PLOTAXES(A, IA);
}

void HpglDevice::HPCLOSE() {
  // With legends off the customer lines stay out, but the page is still ended.
  if (!LegendsOff()) LegendCustomer(*this);
  // "pg1" ends the page; a printer is then returned from HPGL to PCL and reset, matching the start
  // written by HPOPEN.
  if (Printer()) Line(std::string(" pg1;") + kEsc + "%0A" + kEsc + "E");
  else Line(" pg1;");
}

HpglDevice& Device() {
  // One object serves the whole run and is built at the first request.
  static HpglDevice device;
  return device;
}

}  // namespace

PlotDevice& HpglDeviceInstance() { return Device(); }

std::string HpglLabel(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // The byte is compared unsigned, so characters from 128 up are kept; as signed values they would
  // be negative and drop out.
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 32 && c != '\x7f') out += c;
  return out;
}

// Scalings: the legend column; the plot area (sets fx, fy).
static void HPLEGVP() {
  // Maps units 150 to 2900 across and 300 to 7000 up onto the left part of the page, so the
  // legend's start at (200, 6900) lies near the top left corner. The character size is sent again
  // because "sr" sizes are relative to the rectangle.
  InputRect(0.0245631, 0.0392157, 0.2815534, 0.9150327);
  Line(" sc 150,2900,300,7000;");
  Line(" sr 2.036,1.194;");
  Line(" iw;");
}

// Scales small windows up so that the five decimals of F20 keep enough digits. A window of 0 to 50
// gives exponent 1, raised to 2, so the factor is 100. A window of 0 to 0.002 gives -2, lowered to
// -4, so the factor is 10000 and the ends are written as 0 and 20.
double HpglFactor(double lo, double hi) {
  if (std::abs(lo) >= 100 || std::abs(hi) >= 100) return 1;
  const double d = hi - lo;
  // Written as a negated test so that NaN is caught along with a zero span.
  if (!(std::abs(d) > 0) || !std::isfinite(d)) return 1;
  int32_t e = int32_t(std::trunc(std::log10(std::abs(d))));
  if (d < 1) e -= 2;
  return std::pow(10.0, std::max(std::abs(e), 2));
}

static void HPPLOTVP(Real* A, int32_t* IA) {
  // With legends off the plot sits centred on the page; otherwise it starts where the legend
  // column ends, at about 0.2815 of the width.
  if (plset.ilgoff != 0) InputRect(0.1657, 0.05, 0.8343, 0.95);
  else InputRect(0.2815, 0.0915, 0.932, 0.9673);
  Line(" sr 0.84,1.194;");
  // The automatic window has to be settled before the factors and the "sc" line, which are taken
  // from it. Clearing the flag keeps later scalings of the same plot from choosing it again.
  if (plset.iwauto != 0) AUTOWIN(A, IA);
  plset.iwauto = 0;
  hps.fx = HpglFactor(pwl.xmin, pwl.xmax);
  hps.fy = HpglFactor(pwl.ymin, pwl.ymax);
  Line(" sc " + F20(pwl.xmin * hps.fx) + F20(pwl.xmax * hps.fx));
  Line(F20(pwl.ymin * hps.fy) + F20(pwl.ymax * hps.fy) + ";");
}

// Pen and line type of a colour by the pen count; writes the selection when it changes.
static void HPPEN(int32_t c) {
  // Stored before the early return below, so the current colour is right even when no command is
  // written.
  gks.ipncol = c;
  const int32_t pens = Pens();
  int32_t pen = c, lt = -1;
  // Colours up to the pen count use their own pen with a solid line. Higher ones combine pens with
  // line types: with 6 pens, colour 7 is pen 1 type 1, colour 15 is pen 1 type 9 and colour 16 is
  // pen 2 type 1.
  if (c > pens) {
    pen = 1;
    lt = 0;
    int32_t k = 1;
    for (int32_t r = c - pens; r > 0; --r) {
      lt += 1;
      if (lt > 9) {
        lt = k;
        pen += 1;
        // After the last pen the count restarts at pen 1 with type 0, and from then on each pen
        // starts at type 0: with 6 pens, colour 61 is pen 1 solid.
        if (pen > pens) {
          pen = 1;
          lt = 0;
          k = 0;
        }
      }
    }
  }
  // Repeating the previous selection writes nothing.
  if (c == hpen.colour && lt == hpen.ltype) return;
  static const char* const kType[10] = {" lt; sp",         " lt -2,2.0; sp", " lt -1,.2; sp",  " lt -4,3.0; sp",
                                        " lt -1,.5; sp",   " lt -6,3.0; sp", " lt -7,3.0; sp", " lt -8,3.0; sp",
                                        " lt -5,3.0; sp",  " lt -3,2.0; sp"};
  Line(std::string(kType[std::max(lt, 0)]) + I(pen, 2) + ";");
  hpen.colour = c;
  hpen.ltype = lt;
}

// The pen is lifted before the position is sent, so the travel leaves no line. The factors must
// belong to the "sc" scaling in force.
static void HPMOVE(double x, double y) {
  Line(" PU;");
  Line(" PA" + F20(x * hps.fx) + "," + F20(y * hps.fy) + ";");
}

static void HPDRAW(double x, double y) {
  Line(" PD;");
  Line(" PA" + F20(x * hps.fx) + "," + F20(y * hps.fy) + ";");
}

void HPFILL(const double* x, const double* y, int32_t n, int32_t colour, int32_t shade) {
  // Fewer than three points enclose no area.
  if (n < 3) return;
  double g = 1;
  if (ColourOut()) {
    HPPEN(colour);
  } else if (csleg.levelBelow == 0 && csleg.levelAbove == 0) {
    g = GreyClass(colour);
  } else {
    // The number of levels spanned decides how shade maps to a grey class. With a = 5, shade 4
    // gives class 3, density 0.15. With a = 10, shade 6 gives 5 * 8 / 10 = 4, density 0.30. A span
    // of 1 has the fixed density 0.2, which "inverse" does not change.
    const int32_t a = csleg.levelAbove - csleg.levelBelow;
    if (a == 1) {
      g = 0.2;
    } else {
      // No span of levels (equal ends): the class of the colour, as without levels.
      int32_t k = colour;
      if (a >= 4 && a <= 7) k = shade - 1;
      else if (a != 0) k = (shade - 1) * 8 / a;
      g = std::clamp(GreyClass(k), 0.0, 1.0);
      if (plps.invers != 0) g = 1 - g;
    }
  }
  // The pen position when PM0 starts is the polygon's first vertex, so the move must come before
  // it. PM2 closes the polygon and FP fills it; it stays in the buffer, where the "EP" of Frame
  // finds it. FT10 takes the density in percent.
  HPMOVE(x[0], y[0]);
  Line(" FT10," + F(100 * g, 4, 0) + "; PM0;");
  for (int32_t k = 1; k < n; ++k) HPDRAW(x[k], y[k]);
  HPDRAW(x[n - 1], y[n - 1]);
  Line(" PM2;FP;");
}
