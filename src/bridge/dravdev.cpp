// The front end as plot device 6: the kernel's device calls mapped onto the drawing calls.
#include <algorithm>
#include <string>

#include "bridge/bridge.h"
#include "bridge/dravplot.h"
#include "frame/console.h"
#include "frame/errors.h"
#include "frame/text.h"
#include "graphics/device.h"
#include "graphics/kernel.h"
#include "graphics/legend.h"
#include "plot/plot.h"

namespace {

constexpr int32_t kKeyTextColour = 15;
constexpr int32_t kScaleTextChars = 27;

std::string_view Cut(std::string_view caption, int32_t length) {
  return caption.substr(0, std::min<size_t>(caption.size(), size_t(std::max(length, 0))));
}

// The colour scale of filled contours: one caption per level, never compressed, with the
// two colours of the level's band halves.
void ColourScaleCaptions() {
  csleg.pending = 0;
  int32_t per = 1;
  const std::vector<ColourScaleLevel> levels = ColourScaleLevels(csleg, per);
  csleg.colourPos += 2;
  for (const ColourScaleLevel& lv : levels) {
    const std::string text = txt::Pad(ColourScaleValue(lv.k), kScaleTextChars);
    const int32_t upper = ContourColour(csleg.colourPos);
    csleg.colourPos = csleg.colourPos % 12 + 1;
    DrawDravShortText(kScaleTextChars, text, kKeyTextColour, upper, ContourColour(csleg.colourPos));
  }
}

class DravDevice final : public PlotDevice {
 public:
  int32_t Open(Real*, int32_t*) override {
    QueryDrav();
    return 0;
  }
  void End(Real*, int32_t*, int32_t) override { SendPlotEndMark(); }
  void Close(bool) override { EndDravPlot(); }

  void Pen(int32_t colour, int32_t) override { SetDravPenColor(colour); }
  void FillColour(int32_t colour) override { SetDravPenColor(colour); }
  void Move(double x, double y) override { BeginDravPolyline(x, y); }
  void Draw(double x, double y) override { AddDravPolylinePoint(x, y); }
  bool Symbol(int32_t kind, double x, double y, double size) override {
    DrawDravSymbol(kind, x, y, size);
    return true;
  }
  void Text(double x, double y, int32_t n, std::string_view text, TextKind) override { DrawDravText(x, y, n, text); }
  // The front end keeps its own caption list: plain captions in the pen colour, block keys
  // with the fill colour, the colour scale level by level.
  void Legend(Real*, int32_t*, std::string_view caption, int32_t length) override {
    if (csleg.pending != 0) {
      ColourScaleCaptions();
      return;
    }
    const std::string field = txt::Pad(Cut(caption, length), 80);
    const int32_t n = LEGLEN(field);
    if (plmod.iblock != 0) DrawDravShortText(n, field, kKeyTextColour, gks.ipncol, -1);
    else DrawDravShortText(n, field, gks.ipncol, -1, -1);
  }
  void Fill(const double* x, const double* y, int32_t n, int32_t, int32_t) override { FillDravPolygon(x, y, n); }
};

}  // namespace

PlotDevice& DravDeviceInstance() {
  static DravDevice device;
  return device;
}
