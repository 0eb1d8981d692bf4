// The printer text metafile: records of lines and texts in integer page points, written by
// the PostScript device's operations while the printer-metafile flag is set. Colours, line
// styles, fills, clipping, colour scales and block keys are not represented.
#include "graphics/psmeta.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "frame/text.h"
#include "graphics/graphics.h"
#include "graphics/kernel.h"
#include "graphics/legcol.h"
#include "graphics/legend.h"
#include "graphics/plotlife.h"
#include "graphics/pspage.h"
#include "plot/plot.h"
#include "records/gpb.h"
#include "state/openout.h"

namespace {

using ff::E;
using ff::I;

void Line(std::string_view s) { PlotUnitLine(s); }

bool Writing() { return PlotUnit() != nullptr; }
bool LegendsOff() { return plset.ilgoff != 0; }

// Page coordinates are truncated toward zero before they are written.
long long MFINT(double v) {
  // NaN and infinity become 0, and large values are limited to 1e9 either way, because converting
  // a value the integer type cannot hold is undefined. 491.9 becomes 491 and -0.7 becomes 0.
  if (!std::isfinite(v)) return 0;
  return static_cast<long long>(std::trunc(std::clamp(v, -1e9, 1e9)));
}
double MFI2R(long long v) { return double(v); }

// The legend column in the metafile: text records and lines at integer page points, no
// keys and no colour scales (a pending scale stays pending).
class MetaLegend final : public LegendPainter {
 public:
  LegendUnits Units() const override { return {.textLimit = LegendUnits::kNone}; }
  // While a colour scale is pending or iblock is set the kind is None, since keys have no record
  // here; otherwise an entry is a plain caption.
  LegendKind Kind() const override {
    return csleg.pending != 0 || plmod.iblock != 0 ? LegendKind::None : LegendKind::Caption;
  }
  void Version(double x, double y, std::string_view version) override {
    // Font and size records apply to the texts after them, so the title is followed by records
    // that put back the normal font and 0.075.
    MFFONT("itlbld.fnt  ");
    MFREAL(0.1);
    const std::string v(version);
    const std::string head = prg.islope != 0 ? txt::Pad("MURA/SLOPE (Version " + v + ")  ", 29)
                                             : txt::Pad(" MURA (Version " + v + ")  ", 22);
    MFTEXT(x, y, int32_t(head.size()), head);
    MFFONT("normal.fnt  ");
    MFREAL(0.075);
  }
  void Heading(double y) override {
    MFLINE(120, y, 170, y);
    MFTEXT(120, y + 3, 6, "LEGEND");
  }
  void DateLine(double x, double y, std::string_view date) override {
    MFTEXT(x, y, 22, txt::Pad("   " + ff::L(date, 16), 22));
  }
  void StepLine(double x, double y) override { MFTEXT(x, y, 22, txt::Pad("  step " + I(sc.ncycle, 9), 22)); }
  void HeadTail() override { mfp = {gks.legx, gks.legy}; }
  void Mark(double x, double y) override { mfp = {x, y}; }
  void LimitLine(double x, double y, int axis, double lo, double hi) override {
    const std::string text = LegendLimitText(axis, lo, hi);
    mfp = {x, y};
    MFTEXT(x, y, int32_t(text.size()), text);
  }
  // The caption; the current point moves to the next line.
  void Caption(double x, double y, std::string_view caption, int32_t length, LegendInk) override {
    // The shortest of the three lengths is taken, so a length larger than the caption, or a
    // negative one, cannot read outside it.
    const size_t n = std::min({caption.size(), size_t(std::max(length, 0)), size_t(LegendShown(caption, length))});
    MFTEXT(x, y, int32_t(n), caption.substr(0, n));
    mfp = {x, y - gks.legstep};
  }
  void ScaleValue(double, double, std::string_view) override {}
  void Box(double, double, double, double, const LegendFill&) override {}
  void Edge(double, double, double, double) override {}
  void BarLine(double x1, double y1, double x2, double y2) override { MFLINE(x1, y1, x2, y2); }
  void BarZero(double x, double y) override { MFTEXT(x, y, 12, txt::Pad("0", 12)); }
  void BarLabel(double x, double y, const std::string& label) override {
    MFTEXT(x, y, 12, txt::Pad(" " + label, 12));
    mfp = {x, y};
  }
  void CustomerLine(double x, double y, std::string_view text) override { MFTEXT(x, y, 33, text); }
};

MetaLegend& Painter() {
  static MetaLegend painter;
  return painter;
}

}  // namespace

void MFOPEN(Real* A, int32_t* IA, std::string_view name) {
  // The metafile opens its own unit: a plot file left open belongs to a plot that never
  // ended and is dropped first.
  if (PlotUnit() != nullptr) PlotUnitDiscard();
  // Starts as cancelled, so an OPENOUT that leaves it untouched counts as a failure. The unit is
  // stored for the other routines only after both checks.
  int32_t cancelled = 1;
  std::FILE* unit = nullptr;
  OPENOUT(A, IA, unit, txt::TrimRight(name), cancelled, oom::APPEND | oom::REPLACE);
  if (cancelled != 0 || unit == nullptr) {
    RAISE(err::kAccessDenied);
    return;
  }
  PlotUnit() = unit;
}

// Header record of the metafile.
static void MFHEAD(const double (&v)[8]) {
  std::string s;
  for (double x : v) s += E(x, 11, 4);
  Line(" 1");
  Line(s);
}

void MFLINE(double x1, double y1, double x2, double y2) {
  Line(" 4");
  Line(I(MFINT(x1), 5) + I(MFINT(y1), 5) + I(MFINT(x2), 5) + I(MFINT(y2), 5) + I(1, 5));
}

// The count stands before the text, which has no end mark of its own, so n is cut to 99 and to the
// text's size before it is written. A count of zero leaves no record at all.
void MFTEXT(double x, double y, int32_t n, std::string_view text) {
  n = std::clamp<int32_t>(n, 0, 99);
  n = std::min<int32_t>(n, int32_t(text.size()));
  if (n == 0) return;
  Line(" 2");
  Line(I(n, 5));
  Line(std::string(text.substr(0, size_t(n))) + I(1, 5) + E(MFI2R(MFINT(x)), 11, 4) + E(MFI2R(MFINT(y)), 11, 4));
}

void MFREAL(double h) {
  Line(" 5");
  Line(E(h, 11, 4));
}

void MFFONT(std::string_view font) {
  Line(" 6");
  Line(ff::L(font, 12));
}

// An interrupted plot is dropped; otherwise a failed close is reported only if no error is set, so
// the first error is kept. psmeta::End calls this and PostScriptDevice::Close calls it again, so
// the close must cope with a unit already closed.
void MFCLOSE() {
  if (PlotInterrupted()) PlotUnitDiscard();
  else if (!PlotUnitClose() && !ERRFLG()) RAISE(err::kDiskFull);
}

namespace psmeta {

// A failed open returns before anything is written. The header goes first, then font and size,
// because LegendHead already writes texts that depend on them.
void Open(Real* A, int32_t* IA) {
  PAGELINE(" Plot Data is for selected printer");
  PAGELINE(" Plot Data is being sent to " + txt::Pad(gdev.plotfn, 32).substr(0, 32));
  MFOPEN(A, IA, gdev.plotfn);
  if (ERRFLG()) return;
  MFHEAD({1.0, 1.0, 8.412, 6.5, 0.0, psp::kWidth, 0.0, psp::kHeight});
  MFFONT("NORMAL.FNT  ");
  MFREAL(0.075);
  LegendHead(Painter());
}

// Writes no record: the point is held in mfp, and Draw writes a complete line from there to its
// own end point before moving mfp on. Rounding happens in MFLINE, so mfp keeps the full values and
// errors do not add up along a polyline.
void Move(double x, double y) { mfp = {PSPAGEX(x), PSPAGEY(y)}; }

void Draw(double x, double y) {
  const MetafilePoint to{PSPAGEX(x), PSPAGEY(y)};
  MFLINE(mfp.x, mfp.y, to.x, to.y);
  mfp = to;
}

// The text goes out unescaped, as its record carries a count instead of brackets.
void Text(double x, double y, int32_t n, std::string_view text) {
  Move(x, y);
  MFTEXT(mfp.x, mfp.y, n, text);
}

void Legend(std::string_view caption, int32_t length) {
  if (Writing()) LegendEntry(Painter(), caption, length);
}

void Limits(Real* A, int32_t* IA) {
  LegendLimits(A, IA, Painter());
  mfp = {gks.legx, gks.legy};
}

void ScaleBar(double length) {
  if (Writing()) LegendBar(Painter(), length);
}

void Step() { LegendLineStep(Painter()); }

void Axes(int64_t kx, int64_t ky, double dx, double dy, int32_t ex, int32_t ey) {
  if (!Writing()) return;
  // Smaller text for the tick labels; the last line of the function puts 0.075 back for the texts
  // that follow.
  MFREAL(0.07);
  const double xmin = pwl.xmin, xmax = pwl.xmax, ymin = pwl.ymin, ymax = pwl.ymax;
  // Five characters of number and three blanks make up the 8 that MFTEXT is given: 2500 with an
  // exponent of 3 reads 2.50.
  auto label = [](double v) { return ff::F(v, 5, 2) + "   "; };
  if (dy > 0 && ymax != ymin) {
    const double p = std::pow(10.0, ey);
    psp::WalkAxisTicks(ky, dy, ymin, ymax, psp::kSquareY0, 90, 550,
                       [&](double v, double yp, bool labelled) {
      MFLINE(728, yp, labelled ? 733 : 731, yp);
      if (labelled) MFTEXT(735, yp, 8, label(v / p));
    });
  }
  if (ey != 0) MFTEXT(733, 560, 8, txt::Pad("*1e" + AxisExponentDigits(ey), 8));
  if (dx > 0 && xmax != xmin) {
    const double p = std::pow(10.0, ex);
    psp::WalkAxisTicks(kx, dx, xmin, xmax, psp::kSquareX0, 275, 725,
                       [&](double v, double xp, bool labelled) {
      MFLINE(xp, 84, xp, labelled ? 78 : 80);
      if (labelled) MFTEXT(xp - 15, 70, 8, label(v / p));
    });
  }
  if (ex != 0) MFTEXT(470, 60, 8, txt::Pad("*1e" + AxisExponentDigits(ex), 8));
  MFREAL(0.075);
}

void End() {
  // The same frame, in the same page points, as PSCLOSE draws, but as separate lines because a
  // line record holds just two ends.
  if (Writing() && !LegendsOff()) {
    static constexpr double kFrame[10][4] = {{36, 56, 770, 56},   {770, 56, 770, 576},  {770, 576, 36, 576},
                                             {36, 576, 36, 56},   {256, 56, 256, 556},  {36, 512, 256, 512},
                                             {36, 556, 728, 556}, {256, 84, 728, 84},   {728, 84, 728, 576},
                                             {728, 576, 728, 556}};
    for (const auto& l : kFrame) MFLINE(l[0], l[1], l[2], l[3]);
    // The 12 characters of the heading and 80 of the title make 92, within the 99 that MFTEXT
    // allows.
    MFTEXT(66, 560, 92, txt::Pad("JOB TITLE : " + txt::Pad(job.title, 80).substr(0, 80), 92));
    LegendCustomer(Painter());
    mfp = {gks.legx, psp::kCustomerY2};
  }
  // Stands outside the test, so the file is closed with legends off too; it comes last because the
  // records above need the open unit.
  MFCLOSE();
}

}  // namespace psmeta
