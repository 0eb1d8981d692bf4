// The line modifier's profile as a graph: value against distance from the line's start.
#include <algorithm>
#include <cmath>
#include <string>

#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/text.h"
#include "graphics/graph.h"
#include "graphics/kernel.h"
#include "graphics/screen.h"
#include "listing/profile.h"
#include "listing/zonequant.h"
#include "plot/items.h"
#include "plot/plot.h"

namespace {

// Samples a quantity at evenly spaced points along a line and draws it as a graph against
// distance. The legend is written first, then each sample with a value is stored as a pair while
// the axis limits grow around it. Drawing has to wait for the end of sampling, since the axes need
// the final limits; the pairs are then read back in the same order.
void Legend(Real* A, int32_t* IA, const std::string& text) { LEGLINE(A, IA, txt::Pad(text, 27), 2, 1, 27); }

// Caption in a 20-character field: a 12-character caption right-aligned, a longer one cut.
std::string Caption20(std::string_view caption, int32_t length) {
  std::string field(caption.substr(0, std::min<size_t>(caption.size(), size_t(length))));
  // Pads a short caption to its stated length, so a length of 12 gives 8 leading blanks plus 12
  // characters.
  field.resize(size_t(length), ' ');
  if (length <= 20) return std::string(size_t(20 - length), ' ') + field;
  return field.substr(0, 20);
}

}  // namespace

void PROFPLOT(Real* A, int32_t* IA, int32_t source, int32_t code, std::string_view caption, int32_t length) {
  // Limits start inside out, so the first stored sample sets all four.
  glim.xmin = glim.ymin = 1e20;
  glim.xmax = glim.ymax = -1e20;
  const double x1 = prfl.line[0], y1 = prfl.line[1], x2 = prfl.line[2], y2 = prfl.line[3];
  const double n = prfl.line[4];
  if (std::fabs(x1 - x2) + std::fabs(y1 - y2) == 0.0) {
    RAISE(err::kZeroSegment);
    return;
  }
  // Written as a negation so that a NaN count is refused too; two points are the least that give a
  // spacing to divide by.
  if (!(n >= 2.0)) {
    RAISE(err::kSegmentPoints);
    return;
  }
  const int32_t q = zqs.icntqty;
  if (q == zqMohr || q == zqHoek || q == zqSandia) code = -1;
  scrf.igraph = 1;

  Legend(A, IA, "");
  Legend(A, IA, "Linear Profile");
  Legend(A, IA, "   Y-axis :");
  Legend(A, IA, " " + Caption20(caption, length) + ff::X(6));
  Legend(A, IA, "   X-axis :");
  Legend(A, IA, " Distance");
  Legend(A, IA, " From (" + ff::E(x1, 9, 2, 1) + "," + ff::E(y1, 9, 2, 1) + ")");
  Legend(A, IA, "   To (" + ff::E(x2, 9, 2, 1) + "," + ff::E(y2, 9, 2, 1) + ")");
  if (ERRFLG()) return;

  if (zqs.icntreq != 0) PROFPREP(A, IA, code);
  CORNOFF(A, IA);
  const double dx = (x2 - x1) / (n - 1.0), dy = (y2 - y1) / (n - 1.0);
  // The cap keeps the conversion to a 32-bit integer in range for huge counts.
  const int32_t samples = int32_t(std::trunc(std::min(n, 2e9)));
  int32_t count = 0;
  // With 5 points from (0,0) to (8,0), dx is 2 and the distances are 0, 2, 4, 6 and 8.
  for (int32_t s = 0; s < samples; ++s) {
    const double x = x1 + s * dx, y = y1 + s * dy;
    double value = 0;
    // Preset to 1, so a point counts only if PROFSAMP clears it.
    int32_t none = 1;
    PROFSAMP(A, IA, source + 1, code, x, y, value, none);
    if (ERRFLG()) return;
    if (none != 0) continue;
    double d = std::sqrt((x - x1) * (x - x1) + (y - y1) * (y - y1));
    glim.xmin = std::min(glim.xmin, d);
    glim.xmax = std::max(glim.xmax, d);
    glim.ymin = std::min(glim.ymin, value);
    glim.ymax = std::max(glim.ymax, value);
    ++count;
    // Pairs are packed by count, not by s, so skipped points leave no gaps: the third stored
    // sample takes entries 5 and 6.
    OVFSTORE(A, IA, 2 * count - 1, d, 1);
    OVFSTORE(A, IA, 2 * count, value, 1);
    if (ERRFLG()) return;
  }
  // Without a sample the limits are still inside out and no axes could be drawn.
  if (count == 0) {
    RAISE(err::kSegmentPoints);
    return;
  }
  GRAXES(A, IA);
  GRPLOT(A, IA, 0, 0, -1);
  SETPEN(A, IA, 14, 1);
  for (int32_t c = 1; c <= count && !ERRFLG(); ++c) {
    double d = 0, value = 0;
    OVFSTORE(A, IA, 2 * c - 1, d, 2);
    OVFSTORE(A, IA, 2 * c, value, 2);
    // iprofm comes from the line modifier: 1 for line, 2 for cross (its default), 3 for both.
    GRPLOT(A, IA, d, value, prfl.iprofm);
  }
  GRPLOT(A, IA, 0, 0, 4);
}
