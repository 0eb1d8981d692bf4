// Device 5, the hard copy drawn through the page layer (platform/hcpage.h): printer PDF,
// clipboard SVG, SVG file, PCX, BMP and JPEG files. Page units are the points of the
// 792 x 612 landscape page (graphics/pspage.h); world points go onto its plot square.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frame/build.h"

// Page-unit operations: 8-byte reals to the page layer's 4-byte reals.
void WDLINE(double x1, double y1, double x2, double y2);
void WDPLINE(double x1, double y1, double x2, double y2);
void WDPOLY(const double* x, const double* y, int32_t n);
void WDFILL(const double* x, const double* y, int32_t n, double grey);
void WDTEXT(double x, double y, std::string_view text, int32_t size, int32_t colour, int32_t length);

// The driver.
// Sets the current page point (page units).
void WDPAGEPT(double x, double y);
void WDCOLSET(int32_t colour);
void WDLSTYLE(int32_t code);
void WDPOLYW(const double* x, const double* y, int32_t n, int32_t shade, int32_t colour);
void WDAXES(int64_t kx, int64_t ky, double dx, double dy, int32_t ex, int32_t ey, double xmin, double xmax,
            double ymin, double ymax);
void WDCLIPON();
void WDCLIPOF();

// Legend column of the hard copy: head, limit lines, entry; the legend step of an item
// that draws on after its caption, the same with the item's length-scale bar (both end
// clipped to the plot square); separator line; customer lines.
void WDLEGHD();
void WDLIMITS(Real* A, int32_t* IA);
void WDLEG(std::string_view caption, int32_t length);
void WDLEGSTP();
void WDSCBAR(double length);
void WDLEGSEP();
void WDCUST();

// The page operations of the open page, kept while recording is on (tests): "line",
// "rect", "text", "poly", "fill", "clip" with their page-unit numbers; text lines keep the
// characters drawn.
struct HardCopyOp {
  std::string op;
  std::vector<double> v;
  std::string text;
};
void HardCopyRecord(bool on);
const std::vector<HardCopyOp>& HardCopyOps();
// The driver's page state, the recording and the file name back to their start (the state
// registry's run reset).
void HardCopyDriverReset();

// The device of the device table.
class PlotDevice;
PlotDevice& HardCopyDeviceInstance();
