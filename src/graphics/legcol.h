// The legend column of the plot-file devices (PostScript and its printer metafile, HPGL,
// DXF, the hard copy), laid out once: the head, the window-limit lines, the entries
// (caption, block key, colour scale of filled contours), the length-scale bar and the
// customer title lines. The layout walks the legend cursor (gks.legx, legy, legstep) and
// draws through the primitives of a LegendPainter, in which each device keeps its own
// units, colours, number formats and framing (clips, scalings).
#pragma once
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "frame/build.h"
#include "graphics/kernel.h"
#include "graphics/pspage.h"

// A device's legend units. The defaults are those of the page model (points of the
// 792 x 612 page); a device changes what differs. Made afresh for each call, so a value
// may depend on the cursor (the widths of the page boxes are one step).
struct LegendUnits {
  static constexpr double kNone = -std::numeric_limits<double>::infinity();  // no lower limit
  // Head: the cursor it sets, the steps from the version line down to the heading's
  // underline and from there down to the date line; whether the step and limit lines are
  // also written in slope mode; whether the limit lines are drawn in pen 15, style 1.
  double x = psp::kLegendX, y = psp::kLegendY, step = psp::kLegendStep;
  int32_t headingSteps = 3, dateSteps = 2;
  bool slopeLines = false, limitsPen = false;
  // Entries are drawn only above these heights: captions, block keys.
  double textLimit = 100, keyLimit = 95;
  // Block key box: from x + keyLeft, keyWidth wide, from y + keyLow to y + keyHigh. A key
  // below its limit ends the entry without its closing step when fullKeyEndsEntry.
  double keyLeft = 0, keyWidth = gks.legstep, keyLow = -2, keyHigh = 12;
  bool fullKeyEndsEntry = false;
  // Colour scale: value texts and box rows only above their limits; box columns; a row
  // from y + rowLow, rowHeight high; after the last row the cursor goes down until
  // y + clearance is not above the row's bottom. The colour position restarts at 2 when
  // restartColour, else it advances by 2.
  double valueLimit = 70, boxLimit = 95;
  double boxLeft = 48, boxWidth = gks.legstep;
  double rowLow = -3, rowHeight = 16, clearance = 13;
  bool restartColour = false;
  // Length-scale bar: drawn only above barLimit; the page length of the plot window's
  // width and the longest bar; the division thresholds log10 5 and log10 2; a reference
  // of no page length draws nothing when barNeedsLength. The bar starts barOffset right
  // of x, barLead below y; ticks are barMajor and barMinor high; the label ends at
  // x1 - barLabelBack; the cursor then goes down by barTail.
  double barLimit = 95, barSide = 472, barReach = 145.5;
  double barLog5 = std::log10(5.0), barLog2 = std::log10(2.0);
  bool barNeedsLength = false;
  double barOffset = 11.8, barLead = 0, barMajor = 7.5, barMinor = 3.8, barLabelBack = 15;
  double barTail = gks.legstep / 2;
  // Heights of the two customer title lines.
  double customerY1 = psp::kCustomerY1, customerY2 = psp::kCustomerY2;
};

// What an entry draws.
enum class LegendKind { None, Caption, BlockKey, ColourScale };
// The colour of a text: the entry's pen, or the edge colour of the keys.
enum class LegendInk { Pen, Edge };
// A filled box: the palette colour, the shade class and the grey level of monochrome
// output (each device uses what it draws with).
struct LegendFill {
  int32_t colour = 0, shade = 0;
  double grey = 0;
};

class LegendPainter {
 public:
  virtual ~LegendPainter() = default;
  virtual LegendUnits Units() const { return {}; }
  // Into the legend area (the clip to the page, the legend scaling) and back to the plot
  // area.
  virtual void Enter() {}
  virtual void Leave() {}
  // The device's current point at the cursor after a legend step.
  virtual void Mark(double, double) {}

  // Head lines: version (the number as F4.2), "LEGEND" above its underline at y, the
  // 16-character date, the step count; what follows the step line.
  virtual void Version(double x, double y, std::string_view version) = 0;
  virtual void Heading(double y) = 0;
  virtual void DateLine(double x, double y, std::string_view date) = 0;
  virtual void StepLine(double x, double y) = 0;
  virtual void HeadTail() {}
  // One window-limit line: axis 0 is x, 1 is y.
  virtual void LimitLine(double x, double y, int axis, double lo, double hi) = 0;

  // The kind of the next entry: the colour scale when one is pending, else a block key
  // when the block modifier is on, else the caption.
  virtual LegendKind Kind() const;
  // The caption (a field of `length` characters) at (x, y).
  virtual void Caption(double x, double y, std::string_view caption, int32_t length, LegendInk ink) = 0;
  // The line under a caption drawn in a dashed pen.
  virtual void Separator() {}
  // A colour-scale value: 7 blanks and the 9-character value.
  virtual void ScaleValue(double x, double y, std::string_view value) = 0;
  // The pen of a block key's caption.
  virtual void KeyPen() {}
  virtual void Box(double x1, double y1, double x2, double y2, const LegendFill& fill) = 0;
  // The grey of a block key's box.
  virtual double KeyGrey() const;
  // The colour of the box edges and ticks, and one such line.
  virtual void EdgeInk() {}
  virtual void Edge(double x1, double y1, double x2, double y2) = 0;
  // A block key's outline: left, top, right and bottom edge.
  virtual void Frame(double x1, double y1, double x2, double y2);

  // Length-scale bar: around it, its lines, a tick of height h at x, the "0" at its start
  // and the label (nd in 2 characters, "E", m in 3).
  virtual void BarBegin() {}
  virtual void BarEnd() {}
  virtual void BarLine(double x1, double y1, double x2, double y2) = 0;
  virtual void Tick(double x, double y, double h) { BarLine(x, y + h, x, y); }
  virtual void BarZero(double x, double y) = 0;
  virtual void BarLabel(double x, double y, const std::string& label) = 0;

  // A customer title line (33 characters).
  virtual void CustomerLine(double x, double y, std::string_view text) = 0;
};

// Each routine runs between Enter and Leave (the customer lines end the page: no Leave).
// The legend head: sets the cursor; with legends on, the version, heading, date and step
// lines, then HeadTail.
void LegendHead(LegendPainter& p);
// The window-limit lines: one step down, then (unless in slope mode) the x and y lines,
// each followed by a step.
void LegendLimits(Real* A, int32_t* IA, LegendPainter& p);
// One entry, framed one step below the cursor: the colour scale, a block key or the
// caption; the cursor ends one step lower for each line drawn.
void LegendEntry(LegendPainter& p, std::string_view caption, int32_t length);
// For an item that draws on after its caption: one step down and the mark there; for
// LegendBar then the length-scale bar of a reference length in world units (nothing with
// legends off).
void LegendLineStep(LegendPainter& p);
void LegendBar(LegendPainter& p, double length);
// The two customer title lines at their heights.
void LegendCustomer(LegendPainter& p);

// The window-limit text: lo, " <x<" (or " <y<"), hi, each as 1PE11.3.
std::string LegendLimitText(int axis, double lo, double hi);
