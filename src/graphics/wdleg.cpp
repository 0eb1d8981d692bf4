// The legend column of the hard copy (device 5) in page units: the shared layout
// (graphics/legcol.h) drawn with the page operations, framed by the clips to the page and
// to the plot square; the legend step and the separator line.
#include <string>

#include "frame/fieldfmt.h"
#include "frame/program.h"
#include "frame/text.h"
#include "graphics/device.h"
#include "graphics/graphics.h"
#include "graphics/kernel.h"
#include "graphics/legcol.h"
#include "graphics/legend.h"
#include "graphics/screen.h"
#include "graphics/wdcopy.h"
#include "plot/plot.h"
#include "records/gpb.h"

namespace {

bool LegendsOff() { return plset.ilgoff != 0; }
bool Colour() { return hcs.ipscol != 0; }

// Texts in the normal legend font (size code 12) in colour 15 unless they take the
// entry's pen; fills in colour, or in grey on monochrome output.
class WdLegend final : public LegendPainter {
 public:
  LegendUnits Units() const override { return {.limitsPen = true}; }
  void Enter() override { WDCLIPOF(); }
  void Leave() override { WDCLIPON(); }
  void Mark(double x, double y) override { WDPAGEPT(x, y); }
  void Version(double x, double y, std::string_view version) override {
    const std::string head = prg.islope != 0 ? "MURA/SLOPE (Version " : "  MURA (Version ";
    WDTEXT(x, y, txt::Pad(head + std::string(version) + ")", 29), 1014, 15, 29);
  }
  void Heading(double y) override {
    WDLINE(120, y, 170, y);
    WDTEXT(120, y + 3, "LEGEND", 12, 15, 6);
  }
  void DateLine(double x, double y, std::string_view date) override {
    WDTEXT(x, y, "   " + ff::L(date, 16), 12, 15, 19);
  }
  void StepLine(double x, double y) override { WDTEXT(x, y, "  step " + ff::I(sc.ncycle, 9), 12, 15, 16); }
  void LimitLine(double x, double y, int axis, double lo, double hi) override {
    WDTEXT(x, y, LegendLimitText(axis, lo, hi), 12, 15, 26);
  }
  void Caption(double x, double y, std::string_view caption, int32_t length, LegendInk ink) override {
    WDTEXT(x, y, caption, 12, ink == LegendInk::Edge ? 15 : gks.ipncol, LegendShown(caption, length));
  }
  void Separator() override { WDLEGSEP(); }
  void ScaleValue(double x, double y, std::string_view value) override { WDTEXT(x, y, value, 12, gks.ipncol, 16); }
  void KeyPen() override {
    WDLSTYLE(1);
    WDCOLSET(15);
  }
  void Box(double x1, double y1, double x2, double y2, const LegendFill& fill) override {
    const double bx[4] = {x1, x1, x2, x2}, by[4] = {y1, y2, y2, y1};
    if (Colour()) {
      WDCOLSET(fill.colour);
      WDPOLY(bx, by, 4);
    } else {
      WDFILL(bx, by, 4, fill.grey);
    }
  }
  // The block item passes its shade class as the entry's line style.
  double KeyGrey() const override { return 1.0 - double(gks.ipnsty) / 15.0; }
  void EdgeInk() override { WDCOLSET(15); }
  void Edge(double x1, double y1, double x2, double y2) override { WDLINE(x1, y1, x2, y2); }
  void Frame(double x1, double y1, double x2, double y2) override { WDPLINE(x1, y1, x2, y2); }
  void BarBegin() override {
    int32_t colour = 0;
    GETPEN(colour, style_);
    WDLSTYLE(1);
  }
  void BarEnd() override { WDLSTYLE(style_); }
  void BarLine(double x1, double y1, double x2, double y2) override { WDLINE(x1, y1, x2, y2); }
  void Tick(double x, double y, double h) override { WDLINE(x, y, x, y + h); }
  void BarZero(double x, double y) override { WDTEXT(x, y, "0", 12, gks.ipncol, 1); }
  void BarLabel(double x, double y, const std::string& label) override { WDTEXT(x, y, label, 12, gks.ipncol, 12); }
  void CustomerLine(double x, double y, std::string_view text) override { WDTEXT(x, y, text, 12, 15, 33); }

 private:
  int32_t style_ = 0;  // the pen's style, selected again after a scale bar
};

WdLegend& Painter() {
  static WdLegend painter;
  return painter;
}

}  // namespace

void WDLEGHD() { LegendHead(Painter()); }

void WDLIMITS(Real* A, int32_t* IA) {
  if (LegendsOff() || scrf.igraph != 0 || cdev.ipldev != kDevHardCopy) return;
  LegendLimits(A, IA, Painter());
}

void WDLEG(std::string_view caption, int32_t length) { LegendEntry(Painter(), caption, length); }

void WDLEGSTP() { LegendLineStep(Painter()); }

void WDSCBAR(double length) { LegendBar(Painter(), length); }

void WDLEGSEP() {
  double& y = gks.legy;
  if (!(y > 10)) return;
  WDCLIPOF();
  WDLINE(gks.legx + 200, y - 4, gks.legx, y - 4);
  y -= gks.legstep / 4;
}

void WDCUST() {
  if (!LegendsOff()) LegendCustomer(Painter());
}
