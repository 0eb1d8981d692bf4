// The legend column of the plot-file devices, over the primitives of a LegendPainter.
#include "graphics/legcol.h"

#include <algorithm>
#include <vector>

#include "frame/datetime.h"
#include "frame/fieldfmt.h"
#include "frame/program.h"
#include "frame/text.h"
#include "graphics/graphics.h"
#include "graphics/kernel.h"
#include "graphics/legend.h"
#include "plot/plot.h"
#include "records/gpb.h"

namespace {

// Lays out the legend column from top to bottom, leaving the output itself to the device's
// LegendPainter. The parts share the cursor gks.legx, gks.legy and its step, which LegendHead
// sets, so it has to run before the others. An entry enters the legend area, draws at the cursor,
// moves it down and leaves again. Kind picks between colour scale, block key and caption, and the
// limits in LegendUnits stop drawing when the column is full.
bool LegendsOff() { return plset.ilgoff != 0; }

// Grey of band j of a scale of nb bands: light to dark, reversed under "inverse".
double BandGrey(int32_t j, int32_t nb) {
  // Dividing by nb + 1 keeps the bands off pure white and black: with nb = 4 they are 0.8, 0.6,
  // 0.4 and 0.2.
  const double g = std::clamp(1.0 - double(j) / double(nb + 1), 0.0, 1.0);
  return plps.invers != 0 ? 1.0 - g : g;
}

// The colour scale: value texts walking down from the entry's line, then one box row per
// level (half boxes in the colours of the bands above and below the level).
void ColourScale(LegendPainter& p, const LegendUnits& u) {
  std::vector<ColourScaleLevel> levels;
  int32_t per = 1;
  const double step = gks.legstep;
  if (!ColourScaleValues(levels, per, gks.legy, step, [&](double h) { return h > u.valueLimit; },
                         [&](double h, int32_t k) { p.ScaleValue(gks.legx, h, ColourScaleValue(k)); }))
    return;
  const double xl = u.boxLeft, xr = xl + u.boxWidth, xt = xr + (xr - xl) / 10;
  // Either restarts the contour colours at position 2 or goes on two past where the previous scale
  // stopped.
  csleg.colourPos = u.restartColour ? 2 : csleg.colourPos + 2;
  const int32_t nb = ColourScaleBands(csleg);
  int32_t band = 1;
  double& y = gks.legy;
  bool drawn = false;
  double lastLow = 0;
  for (const ColourScaleLevel& lv : levels) {
    if (!ColourScaleGoes()) return;
    // Only the remaining boxes are dropped; the cursor is still moved clear of those drawn.
    if (!(y > u.boxLimit)) break;
    double ylo = y + u.rowLow, yhi = ylo + u.rowHeight, ym = (ylo + yhi) / 2;
    // Several levels share one row, each in its own slice. With per = 4 and a row height of 170 a
    // slice is 42.5, so the level with r = 1 lies 42.5 below the one with r = 0. The extra unit at
    // the bottom makes neighbouring slices overlap.
    if (per > 1) {
      const double d = u.rowHeight / per;
      ym -= lv.r * d;
      yhi = ym + d / 2;
      ylo = ym - d / 2 - 1;
    }
    p.Box(xl, ym, xr, yhi, {ContourColour(csleg.colourPos), csleg.colourPos, BandGrey(band, nb)});
    // The position advances once per level, between the two halves, so the upper half of the next
    // level repeats the colour of this lower half.
    csleg.colourPos = NextContourPos(csleg.colourPos);
    band += 1;
    p.Box(xl, ylo, xr, ym, {ContourColour(csleg.colourPos), csleg.colourPos, BandGrey(band, nb)});
    p.EdgeInk();
    p.Edge(xl, ylo, xl, yhi);
    p.Edge(xr, ylo, xr, yhi);
    p.Edge(xl, ym, xr, ym);
    // Only the first level of a row gets the short tick beside the box, and only the last one
    // moves the cursor down.
    if (lv.r == 0) p.Edge(xr, ym, xt, ym);
    if (lv.r == per - 1) y -= step;
    drawn = true;
    lastLow = ylo;
  }
  // Steps down until the cursor is at least the clearance below the last box. A step of zero or
  // less would never get there, hence the test.
  if (drawn && step > 0)
    while (y + u.clearance > lastLow) y -= step;
}

// A block key: the caption right of a box filled in the entry's pen. False when the
// column is full.
bool BlockKey(LegendPainter& p, const LegendUnits& u, std::string_view caption, int32_t length) {
  double& y = gks.legy;
  if (!(y > u.keyLimit)) return false;
  const double xl = gks.legx + u.keyLeft, xr = xl + u.keyWidth, ylo = y + u.keyLow, yhi = y + u.keyHigh;
  p.KeyPen();
  p.Caption(1.05 * xr, y, caption, length, LegendInk::Edge);
  // The box must be drawn before EdgeInk, which may change gks.ipncol: the HPGL device sets it to
  // 1 there.
  p.Box(xl, ylo, xr, yhi, {gks.ipncol, gks.ipnsty, p.KeyGrey()});
  p.EdgeInk();
  p.Frame(xl, ylo, xr, yhi);
  y -= gks.legstep;
  return true;
}

void PlainCaption(LegendPainter& p, const LegendUnits& u, std::string_view caption, int32_t length) {
  double& y = gks.legy;
  // In a full column the caption is dropped and the cursor stays where it is.
  if (!(y > u.textLimit)) return;
  p.Caption(gks.legx, y, caption, length, LegendInk::Pen);
  if (gks.ipnsty > 1) p.Separator();
  y -= gks.legstep;
}

// The length-scale bar: nd divisions of 10^m world units, ticked, "0" and the label below.
void ScaleBar(LegendPainter& p, double length) {
  if (LegendsOff()) return;
  const LegendUnits u = p.Units();
  double& y = gks.legy;
  if (!(y > u.barLimit)) return;
  // The length in legend units at the scale of the plot: 10 in a window 50 wide with barSide 7100
  // gives 1420.
  const double a = length * u.barSide / (pwl.xmax - pwl.xmin);
  // Rejects zero, negative, infinite and NaN lengths, such as those from a window of no width.
  if (u.barNeedsLength && !(a > 0 && std::isfinite(a))) return;
  const ScaleBarLayout bar = SCBARLAY(a, u.barReach, u.barLog5, u.barLog2);
  y -= u.barLead;
  p.BarBegin();
  const double x0 = gks.legx + u.barOffset, x1 = x0 + bar.length, d = bar.length / bar.nd;
  p.BarLine(x0, y, x1, y);
  double x = x0;
  // Ticks the start of each division; the end tick is set from x1 afterwards, free of the rounding
  // that builds up in x.
  for (int32_t k = 0; k < bar.nd; ++k) {
    p.Tick(x, y, u.barMajor);
    if (bar.minor)
      for (int j = 1; j <= 9; ++j) p.Tick(x + j * d / 10, y, u.barMinor);
    x += d;
  }
  p.Tick(x1, y, u.barMajor);
  y -= gks.legstep;
  p.BarZero(x0, y);
  p.BarLabel(x1 - u.barLabelBack, y, bar.label);
  y -= u.barTail;
  p.BarEnd();
}

// Into the legend area and one step down.
void StepDown(LegendPainter& p) {
  p.Enter();
  gks.legy -= gks.legstep;
  p.Mark(gks.legx, gks.legy);
}

}  // namespace

LegendKind LegendPainter::Kind() const {
  if (csleg.pending != 0) return LegendKind::ColourScale;
  return plmod.iblock != 0 ? LegendKind::BlockKey : LegendKind::Caption;
}

// Colour 0 gives 1.0 and colour 15 gives 0.0.
double LegendPainter::KeyGrey() const { return 1.0 - double(gks.ipncol) / 15.0; }

void LegendPainter::Frame(double x1, double y1, double x2, double y2) {
  Edge(x1, y1, x1, y2);
  Edge(x1, y2, x2, y2);
  Edge(x2, y2, x2, y1);
  Edge(x2, y1, x1, y1);
}

void LegendHead(LegendPainter& p) {
  const LegendUnits u = p.Units();
  p.Enter();
  // The cursor is set even with legends off, so later steps start from a defined place.
  gks.legx = u.x;
  gks.legy = u.y;
  gks.legstep = u.step;
  if (!LegendsOff()) {
    // The date is taken anew only when isvdat is 0; otherwise the stored text is printed.
    if (plst.isvdat == 0) ldate.text = txt::Pad(DATETXT(), 16).substr(0, 16);
    double& y = gks.legy;
    p.Version(u.x, y, ff::F(prg.vernum, 4, 2));
    y -= u.headingSteps * u.step;
    p.Heading(y);
    y -= u.dateSteps * u.step;
    p.DateLine(u.x, y, ldate.text);
    y -= u.step;
    if (prg.islope == 0 || u.slopeLines) p.StepLine(u.x, y);
    p.HeadTail();
  }
  p.Leave();
}

void LegendLimits(Real* A, int32_t* IA, LegendPainter& p) {
  const LegendUnits u = p.Units();
  p.Enter();
  int32_t colour = 0, style = 0;
  // The pen is saved so that it can be put back after the limits, which some devices write in a
  // pen of their own.
  GETPEN(colour, style);
  if (u.limitsPen) SETPEN(A, IA, 15, 1);
  double& y = gks.legy;
  y -= gks.legstep;
  if (prg.islope == 0 || u.slopeLines) {
    p.LimitLine(gks.legx, y, 0, pwl.xmin, pwl.xmax);
    y -= gks.legstep;
    p.LimitLine(gks.legx, y, 1, pwl.ymin, pwl.ymax);
    y -= gks.legstep;
  }
  p.Leave();
  if (u.limitsPen) SETPEN(A, IA, colour, style);
}

void LegendEntry(LegendPainter& p, std::string_view caption, int32_t length) {
  const LegendUnits u = p.Units();
  p.Enter();
  // The step down here and the step up at the end leave the cursor on the last line used. From
  // 6900 with a step of 170 a caption is drawn at 6730, moves on to 6560 and ends at 6730.
  gks.legy -= gks.legstep;
  switch (p.Kind()) {
    case LegendKind::ColourScale: ColourScale(p, u); break;
    case LegendKind::BlockKey:
      if (!BlockKey(p, u, caption, length) && u.fullKeyEndsEntry) return;
      break;
    case LegendKind::Caption: PlainCaption(p, u, caption, length); break;
    case LegendKind::None: break;
  }
  gks.legy += gks.legstep;
  p.Leave();
}

void LegendLineStep(LegendPainter& p) {
  StepDown(p);
  p.Leave();
}

void LegendBar(LegendPainter& p, double length) {
  StepDown(p);
  // ScaleBar may return early without drawing; the plot area is selected again here in either
  // case.
  ScaleBar(p, length);
  p.Leave();
}

// Ends without Leave, so the legend area is still selected on return and a caller that draws on
// must choose its scaling first.
void LegendCustomer(LegendPainter& p) {
  const LegendUnits u = p.Units();
  p.Enter();
  p.CustomerLine(gks.legx, u.customerY1, txt::Pad(prg.customer[0], 33).substr(0, 33));
  p.CustomerLine(gks.legx, u.customerY2, txt::Pad(prg.customer[1], 33).substr(0, 33));
}

std::string LegendLimitText(int axis, double lo, double hi) {
  return ff::E(lo, 11, 3, 1) + (axis == 0 ? " <x<" : " <y<") + ff::E(hi, 11, 3, 1);
}
