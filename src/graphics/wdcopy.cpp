// Device 5: the driver of the hard copy. Page set-up and the title block, world points
// onto the plot square, clipping to the square or the page, greyscale line styles and
// grey fills, the axis scale; the target failures are reported here.
#include "graphics/wdcopy.h"

#include <algorithm>
#include <cmath>

#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/filename.h"
#include "frame/heldfiles.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "graphics/appearance.h"
#include "graphics/device.h"
#include "graphics/graphics.h"
#include "graphics/hardcopy.h"
#include "graphics/kernel.h"
#include "graphics/legend.h"
#include "graphics/plotlife.h"
#include "graphics/pspage.h"
#include "plot/plot.h"
#include "platform/hcpage.h"

namespace {

// Driver state of one page: current page point, remembered colour and line-style code
// (-1 none), clipped to the plot square.
struct DriverState {
  double px = 0, py = 0;
  // No colour or style in use equals -1, so the first selection after a reset is not skipped as a
  // repeat.
  int32_t colour = -1, style = -1;
  int32_t clipped = 0;
};
DriverState wd;

bool recording = false;
std::vector<HardCopyOp> ops;

void Note(const char* op, std::vector<double> v, std::string_view text = {}) {
  // The numbers are kept as doubles, before the cast to float for the target.
  if (recording) ops.push_back({op, std::move(v), std::string(text)});
}

bool Colour() { return hcs.ipscol != 0; }
bool LegendsOff() { return plset.ilgoff != 0; }
// WDCOLSET and WDLSTYLE ask this, so they change nothing while another device is current.
bool Active() { return cdev.ipldev == kDevHardCopy; }

// Reports a target that failed: a file names itself (16, 74); the printer and the
// clipboard print their reason; a printer not chosen at the keyboard stays silent.
void Fault(const std::string& name) {
  // Cases that return have raised their own error. Those that break have printed a reason and
  // share the PAGECLR and the unreported error at the end.
  switch (HardCopyLastFault()) {
    case HardCopyFault::None:
    case HardCopyFault::Cancelled: RAISE(err::kUnreported); return;
    case HardCopyFault::Held:
      ReportHeldFile();
      RAISE(err::kUnreported);
      return;
    case HardCopyFault::FileOpen: RAISEFILE(err::kCannotOpen, name); return;
    case HardCopyFault::FileWrite: RAISE(err::kDiskFull); return;
    case HardCopyFault::NoPrinter: PAGELINE(" *** No printer available (no CUPS destination)", 3); break;
    case HardCopyFault::PrintRejected: PAGELINE(" *** Printer did not accept the plot (lp failed)", 3); break;
    case HardCopyFault::NoDisplay: PAGELINE(" *** No X display for the clipboard", 3); break;
    case HardCopyFault::NoClipTool: PAGELINE(" *** No clipboard: xclip is not installed", 3); break;
    case HardCopyFault::ClipRejected: PAGELINE(" *** Clipboard did not accept the plot (xclip failed)", 3); break;
  }
  PAGECLR();
  RAISE(err::kUnreported);
}

std::string openedName;

double PageX(double x) { return PSPAGEX(x); }
double PageY(double y) { return PSPAGEY(y); }

double Clamp01(double g) { return std::clamp(g, 0.0, 1.0); }

}  // namespace

void HardCopyRecord(bool on) {
  // Switching off empties the list as well, so HardCopyOps must be read before that.
  recording = on;
  ops.clear();
}
const std::vector<HardCopyOp>& HardCopyOps() { return ops; }

void HardCopyDriverReset() {
  wd = DriverState{};
  HardCopyRecord(false);
  openedName.clear();
}

static void WDOPEN(int32_t kind, int32_t colour, int32_t width, int32_t height, int32_t& error, int32_t ask) {
  ops.clear();
  openedName = txt::TrimRight(gdev.plotfn);
  // The target answers 1 for success, which becomes error 0 here.
  error = OpenHardCopyDevice(kind, openedName, colour, width, height, ask) == 1 ? 0 : 1;
}

static void WDCLOSE() {
  if (CloseHardCopyDevice() != 0) Fault(openedName);
}

void WDLINE(double x1, double y1, double x2, double y2) {
  Note("line", {x1, y1, x2, y2});
  DrawHardCopyLine(float(x1), float(y1), float(x2), float(y2));
}
static void WDSCALE(double sx, double sy) { SetHardCopyPageScale(float(sx), float(sy)); }
static void WDORIGIN(double x, double y) { SetHardCopyPageOrigin(float(x), float(y)); }
// On a greyscale page each colour is replaced by 15; tones come from WDFILL and line styles
// instead.
static void WDCOLOR(int32_t colour) { SelectHardCopyColour(Colour() ? colour : 15); }
void WDPLINE(double x1, double y1, double x2, double y2) {
  Note("rect", {x1, y1, x2, y2});
  DrawHardCopyRectangle(float(x1), float(y1), float(x2), float(y2));
}
void WDPOLY(const double* x, const double* y, int32_t n) {
  Note("poly", {double(n)});
  FillHardCopyPolygon(x, y, n);
}
void WDFILL(const double* x, const double* y, int32_t n, double grey) {
  Note("fill", {double(n), grey});
  FillHardCopyPolygonGrey(x, y, n, float(grey));
}
void WDTEXT(double x, double y, std::string_view text, int32_t size, int32_t colour, int32_t length) {
  const int32_t c = Colour() ? colour : 15;
  // This n limits only the recorded text; the target gets the whole text and the length as given.
  const size_t n = std::min(text.size(), size_t(std::clamp(length, 0, 255)));
  Note("text", {x, y, double(size), double(c)}, text.substr(0, n));
  DrawHardCopyText(float(x), float(y), text, size, c, length);
  // The text selected its colour on the page.
  wd.colour = c;
}
static void WDSTYLE(int32_t pattern, int32_t width) { SelectHardCopyLineStyle(pattern, width); }
static void WDCLIP(double x1, double y1, double x2, double y2) {
  Note("clip", {x1, y1, x2, y2});
  SetHardCopyClipRect(float(x1), float(y1), float(x2), float(y2));
}

static void WDBEGIN(Real*, int32_t*, int32_t& error) {
  wd = DriverState{};
  // Colour 15 is noted as already selected. WDCOLOR(1) below bypasses this note, and the later
  // WDCOLOR(15) makes the page agree with it again.
  wd.colour = 15;
  // A scale of 0 would collapse the plot, so it is replaced by 1, and the change stays in hcs.
  if (hcs.psscx == 0) hcs.psscx = 1;
  if (hcs.psscy == 0) hcs.psscy = 1;
  // The first flag set wins: clipboard, then metafile, then bitmap, with the printer when none is
  // set. Kinds from 3 up write a file, and iwdknd supplies the bitmap kind.
  int32_t kind = 1;
  if (hcd.iwdclip != 0) kind = 2;
  else if (hcd.iwdemf != 0) kind = 3;
  else if (hcd.iwdbmp != 0) kind = hcd.iwdknd;
  if (bcap.iautnm != 0 && kind >= 3) {
    std::string name = txt::Pad(gdev.plotfn, 80);
    if (BMPNAME(name, kind >= 4 ? kind - 3 : kind) != 0) {
      error = 1;
      return;
    }
    // The generated name must be stored before WDOPEN, which takes the file name from gdev.plotfn.
    gdev.plotfn = txt::TrimRight(name);
  }
  WDOPEN(kind, hcs.ipscol, gdev.hcpagex, gdev.hcpagey, error, prg.ikbinp);
  if (error != 0) {
    Fault(openedName);
    return;
  }
  WDCOLOR(1);
  const std::string tone = Colour() ? "(color)" : "(greyscale)";
  switch (kind) {
    case 2: PAGELINE(" Plot data is for Windows Clipboard " + tone); break;
    case 3:
      PAGELINE(" Plot data is for Windows Enhanced Meta File " + tone);
      PAGELINE(" Plot destination is " + txt::TrimRight(txt::Pad(gdev.plotfn, 50).substr(0, 50)));
      break;
    case 4: PAGELINE(" Plot data is for a PCX bitmap file " + tone); break;
    case 5: PAGELINE(" Plot data is for a BMP bitmap file " + tone); break;
    case 6: PAGELINE(" Plot data is for a JPEG bitmap file " + tone); break;
    default: PAGELINE(Colour() ? " Plot data is for Color Windows Printer" : " Plot data is for Windows Printer"); break;
  }
  // Origin and scale are set before WDLEGHD so the legend head is placed by them too. With psoffy
  // 0 the y origin is -637.5, or -618.25 when ia4pg is set.
  WDORIGIN(hcs.psoffx, hcs.psoffy - (hcs.ia4pg != 0 ? 618.25 : 637.5));
  WDSCALE(hcs.psscx, hcs.psscy);
  WDCOLOR(15);
  WDLSTYLE(1);
  WDLEGHD();
  PAGECLR();
}

static void WDEND(Real* A, int32_t* IA) {
  // After a failed open there is no page to finish or close.
  if (!HardCopyDeviceOpen()) return;
  if (!LegendsOff()) {
    SETPEN(A, IA, 15, 1);
    // The frame and the title reach outside the plot square, so the clip has to be lifted before
    // they are drawn.
    WDCLIPOF();
    WDPLINE(36, 56, 770, 576);
    WDLINE(36, 576, 36, 56);
    WDLINE(256, 56, 256, 556);
    WDLINE(36, 512, 256, 512);
    WDLINE(36, 556, 728, 556);
    WDLINE(256, 84, 728, 84);
    WDLINE(728, 84, 728, 576);
    // The length 92 is the 12 characters of the caption plus the 80 of the padded title.
    WDTEXT(66, 560, "JOB TITLE : " + txt::Pad(job.title, 80), 12, 15, 92);
    WDCUST();
  }
  WDCLOSE();
}

static void WDMOVEW(double x, double y) {
  // A move sends nothing; the point waits in wd until WDDRAWW sends a segment with both of its
  // ends.
  wd.px = PageX(x);
  wd.py = PageY(y);
}

static void WDDRAWW(double x, double y) {
  const double px = PageX(x), py = PageY(y);
  WDLINE(wd.px, wd.py, px, py);
  wd.px = px;
  wd.py = py;
}

void WDPAGEPT(double x, double y) {
  // The point is already in page units, so it skips the mapping that WDMOVEW applies.
  wd.px = x;
  wd.py = y;
}

void WDCOLSET(int32_t colour) {
  if (colour == wd.colour || !Active()) return;
  // The colour is remembered on a greyscale page too, although nothing is sent there.
  wd.colour = colour;
  if (Colour()) WDCOLOR(colour);
}

void WDLSTYLE(int32_t code) {
  if (!Active() || Colour() || code == wd.style) return;
  // A code holds a pattern and a width: 8 gives width 2, pattern 2. For 6 and 12 the division runs
  // one width too far, so they are set directly: 6 is width 1, pattern 6, and 12 is width 2,
  // pattern 6.
  int32_t w = code / 6 + 1;
  if (code == 6) w = 1;
  if (code == 12) w = 2;
  const int32_t p = code - 6 * (w - 1);
  WDSTYLE(p, w);
  wd.style = code;
}

void WDPOLYW(const double* x, const double* y, int32_t n, int32_t shade, int32_t colour) {
  if (n <= 0) return;
  // Every vertex goes to the page.
  std::vector<double> px(static_cast<size_t>(n)), py(static_cast<size_t>(n));
  for (int32_t k = 0; k < n; ++k) {
    px[size_t(k)] = PageX(x[k]);
    py[size_t(k)] = PageY(y[k]);
  }
  if (Colour()) {
    WDCOLSET(colour);
    WDPOLY(px.data(), py.data(), n);
    return;
  }
  double g = 0;
  // With colour-scale levels the shades run from 1 down to 0: 8 bands and shade 4 give 1 - 3/9 =
  // 0.667, or 0.333 when inverted. Otherwise the shade counts fifteenths, so 3 gives 0.8.
  if (csleg.levelBelow != 0 || csleg.levelAbove != 0) {
    const int32_t nb = ColourScaleBands(csleg);
    g = Clamp01(1.0 - double(shade - 1) / double(nb + 1));
    if (plps.invers != 0) g = 1.0 - g;
  } else {
    g = 1.0 - double(shade) / 15.0;
  }
  WDFILL(px.data(), py.data(), n, g);
}

static void WDTEXTW(double x, double y, double angle, int32_t n, std::string_view text) {
  // Only level text is drawn; any other angle draws nothing.
  if (angle != 0) return;
  WDTEXT(PageX(x), PageY(y), text, 12, gks.ipncol, n);
}

void WDAXES(int64_t kx, int64_t ky, double dx, double dy, int32_t ex, int32_t ey, double xmin, double xmax,
            double ymin, double ymax) {
  // Ticks and labels lie outside the plot square, so the clip is lifted for them and set again at
  // the end for the curves that follow.
  WDCLIPOF();
  WDCOLSET(15);
  WDLSTYLE(1);
  // The extent is a divisor in the tick walk, and only a positive step moves it towards its end.
  if (dy > 0 && ymax != ymin) {
    const double p = std::pow(10.0, ey);
    // For a window of 0 to 10 with dy 2 and ky 0, ticks fall at 178.4 (2, labelled), 272.8 (4),
    // 367.2 (6, labelled) and 461.6 (8); 10 lands on 556, past 550, and ends the walk.
    psp::WalkAxisTicks(ky, dy, ymin, ymax, psp::kSquareY0, 90, 550,
                       [&](double v, double yp, bool labelled) {
      if (labelled) {
        WDLINE(728, yp, 733, yp);
        // The label is divided by the power of ten shown above the axis: 5000 with ey 3 prints as
        // 5.000.
        WDTEXT(735, yp, ff::F(v / p, 6, 3), 8, 15, 6);
      } else {
        WDLINE(728, yp, 731, yp);
      }
    });
  }
  if (ey != 0) {
    const std::string t = "(*10^" + AxisExponentDigits(ey) + ")";
    WDTEXT(733, 560, t, 8, 15, int32_t(t.size()));
  }
  if (dx > 0 && xmax != xmin) {
    const double p = std::pow(10.0, ex);
    psp::WalkAxisTicks(kx, dx, xmin, xmax, psp::kSquareX0, 275, 725,
                       [&](double v, double xp, bool labelled) {
      if (labelled) {
        WDLINE(xp, 84, xp, 78);
        // The label starts 15 points left of its tick: a tick at 350.4 has its text at 335.4.
        WDTEXT(xp - 15, 70, ff::F(v / p, 6, 3), 8, 15, 6);
      } else {
        WDLINE(xp, 84, xp, 80);
      }
    });
  }
  if (ex != 0) {
    const std::string t = "(*10^" + AxisExponentDigits(ex) + ")";
    WDTEXT(470, 60, t, 8, 15, int32_t(t.size()));
  }
  WDCLIPON();
}

void WDCLIPON() {
  // Calling this again while clipped does nothing, so callers need not track the state.
  if (wd.clipped != 0) return;
  WDCLIP(256, 84, 728, 556);
  wd.clipped = 1;
}

void WDCLIPOF() {
  // With legends off a clip, once set, stays on; WDBEGIN resets the flag for the next page.
  if (LegendsOff() || wd.clipped == 0) return;
  // This rectangle covers the whole 792 x 612 page, so it has the effect of no clip.
  WDCLIP(0, 0, 1000, 1000);
  wd.clipped = 0;
  // Forgetting both values forces the two calls below to send the pen again; equal values would
  // otherwise be skipped.
  wd.colour = -1;
  wd.style = -1;
  WDCOLSET(gks.ipncol);
  WDLSTYLE(gks.ipnsty);
}

namespace {

class HardCopyPlotDevice final : public PlotDevice {
 public:
  int32_t Open(Real* A, int32_t* IA) override {
    int32_t error = 0;
    WDBEGIN(A, IA, error);
    return 0;
  }
  void Limits(Real* A, int32_t* IA) override { WDLIMITS(A, IA); }
  void End(Real* A, int32_t* IA, int32_t) override { WDEND(A, IA); }
  void Close(bool errorEnded) override {
    // A plot stopped by an error: files keep what was drawn, the printer and the clipboard
    // get nothing. One cut short by ESC or a stop signal leaves no file.
    if (!errorEnded || !HardCopyDeviceOpen()) return;
    // After a normal end WDEND has already closed the page, so this serves plots that stopped
    // early. Of the close failures only a held file is reported here.
    if (PlotInterrupted()) DiscardHardCopyDevice();
    else if (CloseHardCopyDevice(true) != 0 && HardCopyLastFault() == HardCopyFault::Held) ReportHeldFile();
  }
  void Pen(int32_t colour, int32_t style) override {
    WDLSTYLE(style);
    WDCOLSET(colour);
  }
  void FillColour(int32_t colour) override { WDCOLSET(colour); }
  void Move(double x, double y) override { WDMOVEW(x, y); }
  void Draw(double x, double y) override { WDDRAWW(x, y); }
  void Text(double x, double y, int32_t n, std::string_view text, TextKind) override { WDTEXTW(x, y, 0, n, text); }
  void Legend(Real*, int32_t*, std::string_view caption, int32_t length) override { WDLEG(caption, length); }
  void Fill(const double* x, const double* y, int32_t n, int32_t colour, int32_t shade) override {
    // The device call passes colour before shade, while WDPOLYW takes shade first. Both are
    // int32_t, so the compiler would not catch a swap.
    WDPOLYW(x, y, n, shade, colour);
  }
  void ScaleBar(double length) override { WDSCBAR(length); }
  void LegendStep(Real*, int32_t*) override { WDLEGSTP(); }
  void GraphArea() override { WDCLIPON(); }
  void AxisScale(int32_t, int32_t ix, int32_t iy, double sx, double sy, int32_t ex, int32_t ey) override {
    WDAXES(ix, iy, sx, sy, ex, ey, pwl.xmin, pwl.xmax, pwl.ymin, pwl.ymax);
  }
};

}  // namespace

PlotDevice& HardCopyDeviceInstance() {
  static HardCopyPlotDevice device;
  return device;
}
