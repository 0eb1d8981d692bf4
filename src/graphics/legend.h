// The legend column: the pending colour scale of filled contours, the screen's legend
// entries (captions with their pen, block keys, the colour scale) and the shared layout of
// the colour scale and the length-scale bar.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frame/build.h"

// The colour scale armed by a filled contour item and drawn by the next legend entry.
struct ColourScaleLegend {
  int32_t levelBelow = 0;  // first listed level minus one
  int32_t levelAbove = 0;  // last listed level plus one
  int32_t colourPos = 0;   // position in the contour colour order, 1-12
  int32_t skipZero = 0;    // level 0 left out of the scale
  int32_t pending = 0;     // the next legend entry draws the scale
  bool operator==(const ColourScaleLegend&) const = default;
};
inline ColourScaleLegend csleg;

// One level of a colour scale: its number k, its count t among the levels listed, its
// sub-row r (t mod the levels per line) and whether it gets a value text.
struct ColourScaleLevel {
  int32_t k = 0, t = 0, r = 0;
  bool text = true;
};
// The levels listed (level 0 passed over under skipZero); perLine is 1, or n div 10 + 1
// when more than 10 levels share the column.
std::vector<ColourScaleLevel> ColourScaleLevels(const ColourScaleLegend& c, int32_t& perLine);
// 7 blanks and the level's value k * interval as 1PE9.2 (1500: " 1.50E+03").
std::string ColourScaleValue(int32_t k);
// The bands the grey levels of a colour scale count: levelAbove - levelBelow, plus one when
// the two ends lie on opposite sides of 0.
int32_t ColourScaleBands(const ColourScaleLegend& c);
// The palette index at a position of the contour colour order (0 outside 1-13).
int32_t ContourColour(int32_t pos);
// The position after pos in the contour colour order: 1-12 in the colour-class screen
// mode, else 1-3.
int32_t NextContourPos(int32_t pos);
// Before each level of a colour scale: false when an error is raised or ESC was pressed.
bool ColourScaleGoes();
// Takes the pending colour scale: clears `pending`, lists the levels and writes the value
// texts, y walking down by step from the given height: value(y, k) for each level due a
// text while shows(y). False when an error or ESC stopped it.
template <class Shows, class Value>
bool ColourScaleValues(std::vector<ColourScaleLevel>& levels, int32_t& perLine, double y, double step, Shows shows,
                       Value value) {
  csleg.pending = 0;
  levels = ColourScaleLevels(csleg, perLine);
  for (const ColourScaleLevel& lv : levels) {
    if (!ColourScaleGoes()) return false;
    if (shows(y) && lv.text) {
      value(y, lv.k);
      y -= step;
    }
  }
  return true;
}
// The visible length of a caption field of `length` characters (LEGLEN of the field).
int32_t LegendShown(std::string_view caption, int32_t length);

// Length-scale bar for a reference length that is a page units long: nd divisions of
// 10^m each, the bar `units` long in world units and `length` on the page; the label is nd
// in 2 characters, "E", m in 3; minor ticks unless nd = 5. The divisions come from
// log10(reach / a) against the thresholds log10 5 and log10 2 (a device may give them
// rounded).
struct ScaleBarLayout {
  int32_t nd = 1, m = 0;
  double units = 1, length = 0;
  std::string label;
  bool minor = true;
};
ScaleBarLayout SCBARLAY(double a, double reach = 145.5, double log5 = std::log10(5.0),
                        double log2 = std::log10(2.0));

// Screen legend entry: plain captions in the monochrome classes; in the colour classes
// the colour scale, a block key or the caption. SCRLEGENTRY picks one by the colour mode.
void SCRLEGENTRY(Real* A, int32_t* IA, std::string_view caption, int32_t length);
