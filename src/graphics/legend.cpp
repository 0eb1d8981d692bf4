// Legend column entries on the screen and the layout shared by the devices.
#include "graphics/legend.h"

#include <algorithm>
#include <cmath>

#include "frame/console.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/text.h"
#include "graphics/graphics.h"
#include "graphics/kernel.h"
#include "graphics/screen.h"
#include "plot/plot.h"

namespace {

// Draws legend entries on the screen and does the arithmetic for colour scales and length-scale
// bars. SCRLEGENTRY picks a monochrome or a colour routine; in the latter a pending colour scale
// goes before a block key or caption. The entries share the cursor gks.legy, counted in text rows,
// and move it down as they draw.
constexpr int32_t kEdgeColour = 15;

int32_t Row(double y) { return int32_t(std::trunc(y)); }

void PixelBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour) {
  const int32_t px[4] = {x1, x2, x2, x1}, py[4] = {y1, y1, y2, y2};
  SCRPOLY(px, py, 4, colour);
}

std::string_view Field(std::string_view caption, int32_t length) {
  return caption.substr(0, std::min<size_t>(caption.size(), size_t(std::max(length, 0))));
}

// The colour scale on the screen: value texts first, then the box rows.
void ScreenColourScale() {
  std::vector<ColourScaleLevel> levels;
  int32_t per = 1;
  const int32_t pen = gks.ipncol;
  // The texts walk down a copy of the cursor, so the boxes below start again from the same height.
  // A stop here leaves the cursor alone, but `pending` is already cleared.
  if (!ColourScaleValues(levels, per, gks.legy, 1, [](double y) { return Row(y) > 2; },
                         [&](double y, int32_t k) { SCRTXTRC(27, txt::Pad(ColourScaleValue(k), 27), pen, 1, Row(y)); }))
    return;
  csleg.colourPos += 2;
  const double f = svp.cw / 80.0;
  // With cw = 640, f is 8: the box spans pixels 4 to 28 and the tick ends at 30.
  const int32_t left = int32_t(0.6 * f), right = left + int32_t(3 * f);
  const int32_t tick = right + (right - left) / 10;
  double& y = gks.legy;
  bool drawn = false;
  int32_t bottom = 0;
  for (const ColourScaleLevel& lv : levels) {
    if (!ColourScaleGoes()) return;
    if (!(y > 2)) break;
    // A text row is 14 pixels high: y = 20 gives ylo 276, yhi 290, ymid 283.
    int32_t ylo = int32_t(14 * y - 3.5), yhi = ylo + 14, ymid = (ylo + yhi) / 2;
    // Levels sharing a line split 16 pixels: with per = 2 and y = 20, r = 1 gives ymid 275, yhi
    // 279, ylo 270.
    if (per > 1) {
      const double h = 16.0 / per;
      ymid -= int32_t(lv.r * h);
      yhi = ymid + int32_t(h / 2);
      ylo = ymid - int32_t(h / 2) - 1;
    }
    // The colour below one level line is used again above the next, so each line parts two
    // neighbouring colours.
    PixelBox(left, ymid, right, yhi, ContourColour(csleg.colourPos));
    csleg.colourPos = NextContourPos(csleg.colourPos);
    PixelBox(left, ylo, right, ymid, ContourColour(csleg.colourPos));
    PIXLINE(left, ylo, left, yhi, kEdgeColour);
    PIXLINE(right, ylo, right, yhi, kEdgeColour);
    PIXLINE(left, ymid, right, ymid, kEdgeColour);
    if (lv.r == 0) PIXLINE(right, ymid, tick, ymid, kEdgeColour);
    bottom = ylo;
    drawn = true;
    // The cursor waits for the last sub-row, since ymid is offset from the line's common y.
    if (per == 1 || lv.r == per - 1) y -= 1;
  }
  // Clears the last box, also after a partly filled line: one level at y = 20 has bottom 276, and
  // the cursor ends at 18.
  if (drawn)
    while (int32_t(14 * (y + 1)) > bottom) y -= 1;
}

}  // namespace

std::vector<ColourScaleLevel> ColourScaleLevels(const ColourScaleLegend& c, int32_t& perLine) {
  std::vector<ColourScaleLevel> out;
  for (int32_t k = c.levelBelow + 1; k <= c.levelAbove - 1; ++k) {
    if (c.skipZero != 0 && k == 0) continue;
    ColourScaleLevel lv;
    lv.k = k;
    // Counted after the skip, so a missing level 0 leaves no gap in the column.
    lv.t = int32_t(out.size());
    out.push_back(lv);
  }
  const int32_t n = int32_t(out.size());
  // Keeps the column to 10 lines at most: 10 levels take one each, 25 go 3 to a line on 9 lines.
  perLine = n > 10 ? n / 10 + 1 : 1;
  for (ColourScaleLevel& lv : out) {
    lv.r = lv.t % perLine;
    lv.text = lv.r == 0;
  }
  return out;
}

int32_t ColourScaleBands(const ColourScaleLegend& c) {
  // Signs compared, not multiplied: level numbers pass 46341 far from 0.
  const bool across = (c.levelBelow < 0 && c.levelAbove > 0) || (c.levelBelow > 0 && c.levelAbove < 0);
  return c.levelAbove - c.levelBelow + (across ? 1 : 0);
}

std::string ColourScaleValue(int32_t k) { return ff::X(7) + ff::E(k * plmod.pltint, 9, 2, 1); }

int32_t ContourColour(int32_t pos) { return pos >= 1 && pos <= 13 ? plps.icntcol[pos - 1] : 0; }

int32_t NextContourPos(int32_t pos) { return gdev.icolsc != 0 ? pos % 12 + 1 : pos % 3 + 1; }

bool ColourScaleGoes() {
  if (ERRFLG()) return false;
  ESCCHK();
  return !ERRFLG();
}

int32_t LegendShown(std::string_view caption, int32_t length) { return LEGLEN(txt::Pad(Field(caption, length), 80)); }

// A reference that is not positive and finite returns the defaults, with length 0. For a = 200, e
// is about -0.14, so m becomes -1 and nd 5: 0.5 units, 100 long, labelled " 5E -1".
ScaleBarLayout SCBARLAY(double a, double reach, double log5, double log2) {
  ScaleBarLayout s;
  if (!(a > 0) || !std::isfinite(a)) return s;
  const double e = std::log10(reach / a);
  s.m = int32_t(std::trunc(e));
  // Truncation rounds towards zero, so a negative exponent needs one more step down.
  if (e < 0) s.m -= 1;
  s.nd = e > s.m + log5 ? 5 : e > s.m + log2 ? 2 : 1;
  s.units = s.nd * std::pow(10.0, s.m);
  s.length = s.units * a;
  s.label = ff::I(s.nd, 2) + "E" + ff::I(s.m, 3);
  s.minor = s.nd != 5;
  return s;
}

// Plain captions of the screen legend (monochrome classes).
static void SCRLEG(Real*, int32_t*, std::string_view caption, int32_t length) {
  if (plset.ilgoff != 0) return;
  ESCCHK();
  if (ERRFLG()) return;
  const int32_t colour = gdev.igrmod == 6 ? 2 : gks.ipncol;
  SCRTXTRC(27, txt::Pad(Field(caption, length), 27), colour, 2, Row(gks.legy));
  gks.legy -= 1;
}

// The colour scale, a block key or the caption (colour classes).
static void SCRLEGC(Real*, int32_t*, std::string_view caption, int32_t length) {
  if (csleg.pending != 0) {
    ScreenColourScale();
    return;
  }
  const std::string field = txt::Pad(Field(caption, length), 80);
  double& y = gks.legy;
  if (!(y > 2)) return;
  if (plmod.iblock != 0) {
    int32_t px = 0, py = 0;
    W2PIX(pwl.xmin, pwl.ymin, px, py);
    // The key sits in the margin left of the plot window: p = 100 puts it at pixels 5 to 10.
    const int32_t p = px - 1;
    const int32_t c1 = int32_t(0.05 * p), c2 = int32_t(0.1 * p);
    const int32_t r1 = int32_t(14 * y), r2 = r1 + int32_t(14 * 0.9);
    SCRTXTRC(25, field, gks.ipncol, 5, Row(y));
    PixelBox(c1, r1, c2, r2, gks.ipncol);
    PIXLINE(c1, r1, c2, r1, kEdgeColour);
    PIXLINE(c2, r1, c2, r2, kEdgeColour);
    PIXLINE(c2, r2, c1, r2, kEdgeColour);
    PIXLINE(c1, r2, c1, r1, kEdgeColour);
  } else {
    SCRTXTRC(LEGLEN(field), field, gks.ipncol, 1, Row(y));
  }
  y -= 1;
}

void SCRLEGENTRY(Real* A, int32_t* IA, std::string_view caption, int32_t length) {
  if (gdev.icolsc != 0) SCRLEGC(A, IA, caption, length);
  else SCRLEG(A, IA, caption, length);
}
