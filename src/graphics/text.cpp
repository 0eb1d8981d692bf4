// Text at world points and legend caption lines.
#include <algorithm>
#include <cmath>

#include "frame/console.h"
#include "frame/errors.h"
#include "frame/text.h"
#include "graphics/device.h"
#include "graphics/graphics.h"
#include "graphics/kernel.h"
#include "plot/plot.h"

namespace {

// The first n characters (n cut to 0..80) in an 80-character blank field.
std::string Field80(std::string_view text, int32_t& n) {
  // The caller's n changes too: 100 becomes 80 and -3 becomes 0, so the count sent to the device
  // fits the field.
  n = std::clamp<int32_t>(n, 0, 80);
  return txt::Pad(text.substr(0, std::min<size_t>(text.size(), size_t(n))), 80);
}

}  // namespace

// Accepts points up to three window spans beyond each edge: a window of 0 to 10 takes x from -30
// to 40. Starting from the smaller limit makes reversed limits work as well.
bool TextMayShow(double x, double y) {
  constexpr double kReach = 3;  // window spans
  const double sx = std::abs(pwl.xmax - pwl.xmin), sy = std::abs(pwl.ymax - pwl.ymin);
  const double x0 = std::min(pwl.xmin, pwl.xmax), y0 = std::min(pwl.ymin, pwl.ymax);
  return x >= x0 - kReach * sx && x <= x0 + (1 + kReach) * sx && y >= y0 - kReach * sy &&
         y <= y0 + (1 + kReach) * sy;
}

void TEXTAT(Real*, int32_t*, double x, double y, std::string_view text) {
  if (ERRFLG()) return;
  ESCCHK();
  if (!FinitePoint(x, y)) return;
  // An empty text is sent as one blank, since Pad fills the single character.
  if (PlotDevice* dev = LiveDevice()) dev->Text(x, y, 1, txt::Pad(text.substr(0, 1), 1), TextKind::Char);
}

void TEXTSZ(Real*, int32_t*, double x, double y, int32_t n, std::string_view text) {
  if (ERRFLG()) return;
  ESCCHK();
  if (!FinitePoint(x, y)) return;
  const std::string field = Field80(text, n);
  if (PlotDevice* dev = LiveDevice()) dev->Text(x, y, n, field, TextKind::Sized);
}

void TEXTCOL(Real* A, int32_t* IA, double x, double y, int32_t n, std::string_view text, int32_t colour) {
  if (ERRFLG()) return;
  ESCCHK();
  if (!FinitePoint(x, y)) return;
  const std::string field = Field80(text, n);
  int32_t oldc = 0, olds = 0;
  // The pen is read before it changes and put back after the text, so later lines keep their
  // colour and style.
  GETPEN(oldc, olds);
  SETPEN(A, IA, colour, 1);
  if (PlotDevice* dev = LiveDevice()) dev->Text(x, y, n, field, TextKind::Coloured);
  SETPEN(A, IA, oldc, olds);
}

void LEGLINE(Real* A, int32_t* IA, std::string_view text, int32_t colour, int32_t style, int32_t length) {
  // With legends off this returns before touching the pen.
  if (ERRFLG() || plset.ilgoff != 0) return;
  ESCCHK();
  int32_t oldc = 0, olds = 0;
  GETPEN(oldc, olds);
  SETPEN(A, IA, colour, style);
  if (PlotDevice* dev = LiveDevice()) dev->Legend(A, IA, text, length);
  SETPEN(A, IA, oldc, olds);
}
