// The legend column of the hard copy (device 5): head, window-limit lines, entries
// (caption, block key, colour scale), legend step, length-scale bar, separator line and
// the customer title lines. The cursor is gks.legx/legy/legstep in page units.
#include <algorithm>
#include <cmath>
#include <string>

#include "frame/console.h"
#include "frame/datetime.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/program.h"
#include "frame/text.h"
#include "graphics/device.h"
#include "graphics/graphics.h"
#include "graphics/kernel.h"
#include "graphics/legend.h"
#include "graphics/pspage.h"
#include "graphics/screen.h"
#include "graphics/wdcopy.h"
#include "plot/plot.h"
#include "records/gpb.h"

namespace {

bool LegendsOff() { return plset.ilgoff != 0; }
bool Colour() { return hcs.ipscol != 0; }

int32_t Leglen(std::string_view caption, int32_t length) {
  return LEGLEN(txt::Pad(caption.substr(0, std::min<size_t>(caption.size(), size_t(std::max(length, 0)))), 80));
}

void Box(double x1, double y1, double x2, double y2, int32_t colour, double grey) {
  const double bx[4] = {x1, x1, x2, x2}, by[4] = {y1, y2, y2, y1};
  if (Colour()) {
    WDCOLSET(colour);
    WDPOLY(bx, by, 4);
  } else {
    WDFILL(bx, by, 4, grey);
  }
}

void ColourScale() {
  csleg.pending = 0;
  int32_t per = 1;
  const std::vector<ColourScaleLevel> levels = ColourScaleLevels(csleg, per);
  int32_t nb = csleg.levelAbove - csleg.levelBelow;
  if (csleg.levelBelow * csleg.levelAbove < 0) nb += 1;
  const double step = gks.legstep;
  double h = gks.legy;
  for (const ColourScaleLevel& lv : levels) {
    if (ERRFLG()) return;
    ESCCHK();
    if (ERRFLG()) return;
    if (h > 70 && (per == 1 || lv.t % per == 0)) {
      WDTEXT(gks.legx, h, ColourScaleValue(lv.k), 12, gks.ipncol, 16);
      h -= step;
    }
  }
  const double xl = 48, xr = 48 + step, xt = xr + (xr - xl) / 10;
  csleg.colourPos += 2;
  int32_t j = 1;
  double& y = gks.legy;
  bool drawn = false;
  double lastLow = 0;
  auto grey = [&] {
    const double g = std::clamp(1.0 - double(j) / double(nb + 1), 0.0, 1.0);
    return plps.invers != 0 ? 1.0 - g : g;
  };
  for (const ColourScaleLevel& lv : levels) {
    if (ERRFLG()) return;
    ESCCHK();
    if (ERRFLG()) return;
    if (!(y > 95)) break;
    double ylo = y - 3, yhi = y + 13, ym = y + 5;
    if (per > 1) {
      const double d = 16.0 / per;
      ym = y + 5 - lv.r * d;
      yhi = ym + d / 2;
      ylo = ym - d / 2 - 1;
    }
    Box(xl, ym, xr, yhi, ContourColour(csleg.colourPos), grey());
    csleg.colourPos = gdev.icolsc != 0 ? csleg.colourPos % 12 + 1 : csleg.colourPos % 3 + 1;
    j += 1;
    Box(xl, ylo, xr, ym, ContourColour(csleg.colourPos), grey());
    WDCOLSET(15);
    WDLINE(xl, ylo, xl, yhi);
    WDLINE(xr, ylo, xr, yhi);
    WDLINE(xl, ym, xr, ym);
    if (per == 1 || lv.r == 0) WDLINE(xr, ym, xt, ym);
    if (per == 1 || lv.r == per - 1) y -= step;
    drawn = true;
    lastLow = ylo;
  }
  if (drawn && step > 0)
    while (y + 13 > lastLow) y -= step;
}

void BlockKey(std::string_view caption, int32_t length) {
  double& y = gks.legy;
  if (!(y > 95)) return;
  const double step = gks.legstep, x = gks.legx;
  const int32_t colour = gks.ipncol, style = gks.ipnsty;
  WDLSTYLE(1);
  WDCOLSET(15);
  WDTEXT(1.05 * (x + step), y, caption, 12, 15, Leglen(caption, length));
  Box(x, y - 2, x + step, y + 12, colour, 1.0 - double(style) / 15.0);
  WDCOLSET(15);
  WDPLINE(x, y - 2, x + step, y + 12);
  y -= step;
}

void PlainCaption(std::string_view caption, int32_t length) {
  double& y = gks.legy;
  if (!(y > 100)) return;
  WDTEXT(gks.legx, y, caption, 12, gks.ipncol, Leglen(caption, length));
  if (gks.ipnsty > 1) WDLEGSEP();
  y -= gks.legstep;
}

}  // namespace

void WDLEGHD() {
  WDCLIPOF();
  gks.legstep = psp::kLegendStep;
  gks.legx = psp::kLegendX;
  gks.legy = psp::kLegendY;
  if (!LegendsOff()) {
    if (plst.isvdat == 0) ldate.text = txt::Pad(DATETXT(), 16).substr(0, 16);
    const double step = gks.legstep;
    double& y = gks.legy;
    const std::string head = prg.islope != 0 ? "MURA/SLOPE (Version " : "  MURA (Version ";
    WDTEXT(gks.legx, y, txt::Pad(head + ff::F(prg.vernum, 4, 2) + ")", 29), 1014, 15, 29);
    y -= 3 * step;
    WDLINE(120, y, 170, y);
    WDTEXT(120, y + 3, "LEGEND", 12, 15, 6);
    y -= 2 * step;
    WDTEXT(gks.legx, y, "   " + ff::L(ldate.text, 16), 12, 15, 19);
    y -= step;
    if (prg.islope == 0) WDTEXT(gks.legx, y, "  step " + ff::I(sc.ncycle, 9), 12, 15, 16);
  }
  WDCLIPON();
}

void WDLIMITS(Real* A, int32_t* IA) {
  if (LegendsOff() || scrf.igraph != 0 || cdev.ipldev != kDevHardCopy) return;
  WDCLIPOF();
  int32_t colour = 0, style = 0;
  GETPEN(colour, style);
  SETPEN(A, IA, 15, 1);
  double& y = gks.legy;
  y -= gks.legstep;
  if (prg.islope == 0) {
    WDTEXT(gks.legx, y, ff::E(pwl.xmin, 11, 3, 1) + " <x<" + ff::E(pwl.xmax, 11, 3, 1), 12, 15, 26);
    y -= gks.legstep;
    WDTEXT(gks.legx, y, ff::E(pwl.ymin, 11, 3, 1) + " <y<" + ff::E(pwl.ymax, 11, 3, 1), 12, 15, 26);
    y -= gks.legstep;
  }
  WDCLIPON();
  SETPEN(A, IA, colour, style);
}

void WDLEG(std::string_view caption, int32_t length) {
  WDCLIPOF();
  gks.legy -= gks.legstep;
  if (csleg.pending != 0) ColourScale();
  else if (plmod.iblock != 0) BlockKey(caption, length);
  else PlainCaption(caption, length);
  WDCLIPON();
  gks.legy += gks.legstep;
}

void WDLEGSTP() {
  WDCLIPOF();
  gks.legy -= gks.legstep;
  WDPAGEPT(gks.legx, gks.legy);
}

void WDSCBAR(double length) {
  double& y = gks.legy;
  if (LegendsOff() || !(y > 95)) return;
  int32_t colour = 0, style = 0;
  GETPEN(colour, style);
  WDLSTYLE(1);
  const double a = length * psp::kSquareSide / (pwl.xmax - pwl.xmin);
  const ScaleBarLayout bar = SCBARLAY(a);
  const double x0 = gks.legx + 11.8, x1 = x0 + bar.length, u = bar.length / bar.nd;
  WDLINE(x0, y, x1, y);
  double x = x0;
  for (int32_t d = 0; d < bar.nd; ++d) {
    WDLINE(x, y, x, y + 7.5);
    if (bar.nd != 5)
      for (int k = 1; k <= 9; ++k) WDLINE(x + k * u / 10, y, x + k * u / 10, y + 3.8);
    x += u;
  }
  WDLINE(x1, y, x1, y + 7.5);
  y -= gks.legstep;
  WDTEXT(x0, y, "0", 12, gks.ipncol, 1);
  WDTEXT(x1 - 15, y, ff::I(bar.nd, 2) + "E" + ff::I(bar.m, 3), 12, gks.ipncol, 12);
  y -= gks.legstep / 2;
  WDLSTYLE(style);
}

void WDLEGSEP() {
  double& y = gks.legy;
  if (!(y > 10)) return;
  WDCLIPOF();
  WDLINE(gks.legx + 200, y - 4, gks.legx, y - 4);
  y -= gks.legstep / 4;
}

void WDCUST() {
  if (LegendsOff()) return;
  WDCLIPOF();
  WDTEXT(gks.legx, psp::kCustomerY1, txt::Pad(prg.customer[0], 33), 12, 15, 33);
  WDTEXT(gks.legx, psp::kCustomerY2, txt::Pad(prg.customer[1], 33), 12, 15, 33);
}
