// Device 3, the PostScript plot file, and the page model the paper devices share: a
// landscape page of 792 x 612 points, the plot square on the right, the legend column on
// the left, a title block along the top and a frame around everything.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "frame/build.h"

// Page coordinates in points, origin at the lower left.
namespace psp {
inline constexpr double kWidth = 792, kHeight = 612;
inline constexpr double kSquareX0 = 256, kSquareX1 = 728, kSquareY0 = 84, kSquareY1 = 556;
inline constexpr double kSquareSide = 472;
inline constexpr double kLegendX = 50, kLegendY = 530, kLegendStep = 15;
inline constexpr double kCustomerY1 = 95, kCustomerY2 = 80;
inline constexpr int32_t kCaptionField = 80, kTextField = 90, kCustomerField = 40, kTitleField = 90;
inline constexpr int32_t kTitleHalf = 45;
inline constexpr int32_t kMaxSegments = 1000;

// Walks the ticks of one axis of the plot square: multiples k+1, k+2, ... of d, placed at
// origin + 472 (v - wmin) / (wmax - wmin) points; ticks below `first` are passed over and
// the walk ends past `last`. Every other tick, starting with the first, is labelled.
template <class Emit>
void WalkAxisTicks(int64_t k, double d, double wmin, double wmax, double origin, double first,
                   double last, Emit emit) {
  constexpr int kTickLimit = 100000;
  bool labelled = true;
  for (int guard = 0; guard < kTickLimit; ++guard) {
    double v = 0, at = 0;
    int tries = 0;
    do {
      k += 1;
      v = double(k) * d;
      at = (v - wmin) * kSquareSide / (wmax - wmin) + origin;
    } while (at < first && ++tries < kTickLimit);
    if (at > last || tries >= kTickLimit) break;
    emit(v, at, labelled);
    labelled = !labelled;
  }
}
}  // namespace psp

// What the PostScript writer remembers over the run.
struct PostScriptDeviceState {
  int32_t colour = 0;    // palette index last written; -1 none (after the clip ends)
  int32_t style = -1;    // line-style code last written; -1 none; kept from plot to plot
  int32_t clipped = 0;   // inside a plot-square clip
  int32_t pending = 0;   // segments written since the last stroke
  int32_t segments = 0;  // segments of the current path
  double lastx = 0, lasty = 0;  // last world point moved or drawn to
  bool operator==(const PostScriptDeviceState&) const = default;
};
inline PostScriptDeviceState psd;

// The 16-character date of the legend heads: refreshed at every head unless it is the
// date of a saved model (SAVE and RESTORE set it together with the restored-date flag).
struct LegendDateText {
  std::string text = std::string(16, ' ');
  bool operator==(const LegendDateText&) const = default;
};
inline LegendDateText ldate;

// The plot file (unit 7) shared by the plot-file devices; null while closed.
std::FILE*& PlotUnit();
// Opens unit 7 under the name unless it is open; error 70 (false) when it cannot.
bool OpenPlotUnit(Real* A, int32_t* IA, std::string_view name);
// Closes unit 7 (when open); false when a line could not be written or the close failed.
bool PlotUnitClose();
// Closes unit 7 (when open) and drops what the unfinished plot wrote: an older file of the
// name stays as it was (a file appended to goes back to its size at the open).
void PlotUnitDiscard();
// True when the plot was cut short by ESC or a stop signal (SIGTERM, SIGHUP): its file is
// dropped, not put in place of the older one.
bool PlotInterrupted();
// One line of the plot file, ended by CR LF (nothing while unit 7 is closed).
void PlotUnitLine(std::string_view s);

// World to page: the plot window onto the plot square.
double PSPAGEX(double x);
double PSPAGEY(double y);
// Escapes the first n characters of text for a PostScript string ("(", ")" and "\" get a
// backslash) into a field of the given width; n becomes the escaped length. A pair never
// straddles the field's end (it is left out) nor, when split > 0, the position split:
// that position gets a blank and the pair follows it.
std::string PSESCAPE(std::string_view text, int32_t& n, int32_t field, int32_t split = 0);

// Writer operations, also used by the graph legends.
void PSCOLOR(int32_t colour);
void PSLTYPE(int32_t style);
void PSLEGSMP();
// Character marker of type 1-7 at a world point, centred on it; x and y receive the
// moved point.
void CHARMARK(Real* A, int32_t* IA, double& x, double& y, int32_t type, int32_t colour, int32_t style);

// The PostScript device of the device table.
class PlotDevice;
PlotDevice& PostScriptDeviceInstance();
