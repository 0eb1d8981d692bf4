// The printer text metafile: records of lines and texts in integer page points, written by
// the PostScript device's operations while the printer-metafile flag is set. Colours, line
// styles, fills, clipping, colour scales and block keys are not represented.
#include "graphics/psmeta.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "frame/datetime.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "frame/text.h"
#include "graphics/graphics.h"
#include "graphics/kernel.h"
#include "graphics/legend.h"
#include "graphics/pspage.h"
#include "graphics/screen.h"
#include "plot/plot.h"
#include "records/gpb.h"
#include "state/openout.h"

namespace {

using ff::E;
using ff::I;

void Line(std::string_view s) {
  std::FILE* f = PlotUnit();
  if (f == nullptr) return;
  std::fwrite(s.data(), 1, s.size(), f);
  std::fwrite("\r\n", 1, 2, f);
}

bool Writing() { return PlotUnit() != nullptr; }
bool LegendsOff() { return plset.ilgoff != 0; }

// Page coordinates are truncated toward zero before they are written.
long long MFINT(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<long long>(std::trunc(std::clamp(v, -1e9, 1e9)));
}
double MFI2R(long long v) { return double(v); }

// A " 2" record at the cursor; the cursor becomes the current point.
void CursorText(std::string_view text) {
  mfp = {gks.legx, gks.legy};
  MFTEXT(gks.legx, gks.legy, int32_t(text.size()), text);
}

std::string ExponentDigits(int32_t e) {
  if (e >= 1 && e <= 9) return I(e, 1);
  if (e >= 10 || (e >= -9 && e <= -1)) return I(e, 2);
  return I(e, 3);
}

// The legend head: version, heading, date and step lines.
void LegendHead() {
  gks.legx = psp::kLegendX;
  gks.legy = psp::kLegendY;
  gks.legstep = psp::kLegendStep;
  if (LegendsOff()) return;
  if (plst.isvdat == 0) ldate.text = txt::Pad(DATETXT(), 16).substr(0, 16);
  const double step = gks.legstep;
  double& y = gks.legy;
  MFFONT("itlbld.fnt  ");
  MFREAL(0.1);
  const std::string version = ff::F(prg.vernum, 4, 2);
  const std::string head = prg.islope != 0 ? txt::Pad("MURA/SLOPE (Version " + version + ")  ", 29)
                                           : txt::Pad(" MURA (Version " + version + ")  ", 22);
  MFTEXT(gks.legx, y, int32_t(head.size()), head);
  MFFONT("normal.fnt  ");
  MFREAL(0.075);
  y -= 3 * step;
  MFLINE(120, y, 170, y);
  MFTEXT(120, y + 3, 6, "LEGEND");
  y -= 2 * step;
  const std::string date = txt::Pad("   " + ff::L(ldate.text, 16), 22);
  MFTEXT(gks.legx, y, 22, date);
  y -= step;
  if (prg.islope == 0) {
    const std::string steps = txt::Pad("  step " + I(sc.ncycle, 9), 22);
    MFTEXT(gks.legx, y, 22, steps);
  }
  mfp = {gks.legx, y};
}

void Customer() {
  const double ys[2] = {psp::kCustomerY1, psp::kCustomerY2};
  for (int k = 0; k < 2; ++k) MFTEXT(gks.legx, ys[k], 33, txt::Pad(prg.customer[k], 33).substr(0, 33));
  mfp = {gks.legx, psp::kCustomerY2};
}

}  // namespace

void MFOPEN(Real* A, int32_t* IA, std::string_view name) {
  // The metafile opens its own unit: a PostScript file left open is closed first.
  if (PlotUnit() != nullptr) PLOTFCLOSE();
  int32_t cancelled = 1;
  std::FILE* unit = nullptr;
  OPENOUT(A, IA, unit, txt::TrimRight(name), cancelled, oom::APPEND);
  if (cancelled != 0 || unit == nullptr) {
    RAISE(70);
    return;
  }
  PlotUnit() = unit;
}

void MFHEAD(const double (&v)[8]) {
  std::string s;
  for (double x : v) s += E(x, 11, 4);
  Line(" 1");
  Line(s);
}

void MFLINE(double x1, double y1, double x2, double y2) {
  Line(" 4");
  Line(I(MFINT(x1), 5) + I(MFINT(y1), 5) + I(MFINT(x2), 5) + I(MFINT(y2), 5) + I(1, 5));
}

void MFTEXT(double x, double y, int32_t n, std::string_view text) {
  n = std::clamp<int32_t>(n, 0, 99);
  n = std::min<int32_t>(n, int32_t(text.size()));
  if (n == 0) return;
  Line(" 2");
  Line(I(n, 5));
  Line(std::string(text.substr(0, size_t(n))) + I(1, 5) + E(MFI2R(MFINT(x)), 11, 4) + E(MFI2R(MFINT(y)), 11, 4));
}

void MFREAL(double h) {
  Line(" 5");
  Line(E(h, 11, 4));
}

void MFFONT(std::string_view font) {
  Line(" 6");
  Line(ff::L(font, 12));
}

void MFCLOSE() {
  if (PlotUnit() != nullptr) OUTCLOSE(PlotUnit());
}

namespace psmeta {

void Open(Real* A, int32_t* IA) {
  PAGELINE(" Plot Data is for selected printer");
  PAGELINE(" Plot Data is being sent to " + txt::Pad(gdev.plotfn, 32).substr(0, 32));
  MFOPEN(A, IA, gdev.plotfn);
  if (ERRFLG()) return;
  MFHEAD({1.0, 1.0, 8.412, 6.5, 0.0, psp::kWidth, 0.0, psp::kHeight});
  MFFONT("NORMAL.FNT  ");
  MFREAL(0.075);
  LegendHead();
}

void Move(double x, double y) { mfp = {PSPAGEX(x), PSPAGEY(y)}; }

void Draw(double x, double y) {
  const MetafilePoint to{PSPAGEX(x), PSPAGEY(y)};
  MFLINE(mfp.x, mfp.y, to.x, to.y);
  mfp = to;
}

void Text(double x, double y, int32_t n, std::string_view text) {
  Move(x, y);
  MFTEXT(mfp.x, mfp.y, n, text);
}

void Legend(std::string_view caption, int32_t length) {
  if (!Writing()) return;
  double& y = gks.legy;
  y -= gks.legstep;
  if (csleg.pending == 0 && plmod.iblock == 0) {
    const std::string_view cut = caption.substr(0, std::min<size_t>(caption.size(), size_t(std::max(length, 0))));
    const int32_t n = LEGLEN(txt::Pad(cut, 80));
    CursorText(cut.substr(0, std::min<size_t>(cut.size(), size_t(n))));
    y -= gks.legstep;
    mfp = {gks.legx, y};
  }
  y += gks.legstep;
}

void Limits() {
  double& y = gks.legy;
  y -= gks.legstep;
  if (prg.islope == 0) {
    CursorText(E(pwl.xmin, 11, 3, 1) + " <x<" + E(pwl.xmax, 11, 3, 1));
    y -= gks.legstep;
    CursorText(E(pwl.ymin, 11, 3, 1) + " <y<" + E(pwl.ymax, 11, 3, 1));
    y -= gks.legstep;
  }
  mfp = {gks.legx, y};
}

void ScaleBar(double length) {
  if (!Writing()) return;
  double& y = gks.legy;
  y -= gks.legstep;
  mfp = {gks.legx, y};
  if (LegendsOff() || !(y > 95)) return;
  const double s = length * psp::kSquareSide / (pwl.xmax - pwl.xmin);
  const ScaleBarLayout bar = SCBARLAY(s);
  const double x0 = gks.legx + 11.8, x1 = x0 + bar.length, u = bar.length / bar.nd;
  MFLINE(x0, y, x1, y);
  double x = x0;
  for (int32_t d = 0; d < bar.nd; ++d) {
    MFLINE(x, y + 7.5, x, y);
    if (bar.nd != 5)
      for (int k = 1; k <= 9; ++k) MFLINE(x + k * u / 10, y + 3.8, x + k * u / 10, y);
    x += u;
  }
  MFLINE(x1, y + 7.5, x1, y);
  y -= gks.legstep;
  MFTEXT(x0, y, 12, txt::Pad("0", 12));
  const std::string label = txt::Pad(" " + I(bar.nd, 2) + "E" + I(bar.m, 3), 12);
  MFTEXT(x1 - 15, y, 12, label);
  mfp = {x1 - 15, y};
  y -= gks.legstep / 2;
}

void Axes(int64_t kx, int64_t ky, double dx, double dy, int32_t ex, int32_t ey) {
  if (!Writing()) return;
  MFREAL(0.07);
  const double xmin = pwl.xmin, xmax = pwl.xmax, ymin = pwl.ymin, ymax = pwl.ymax;
  auto label = [](double v) { return ff::F(v, 5, 2) + "   "; };
  if (dy > 0 && ymax != ymin) {
    const double p = std::pow(10.0, ey);
    psp::WalkAxisTicks(ky, dy, ymin, ymax, psp::kSquareY0, 90, 550,
                       [&](double v, double yp, bool labelled) {
      MFLINE(728, yp, labelled ? 733 : 731, yp);
      if (labelled) MFTEXT(735, yp, 8, label(v / p));
    });
  }
  if (ey != 0) MFTEXT(733, 560, 8, txt::Pad("*1e" + ExponentDigits(ey), 8));
  if (dx > 0 && xmax != xmin) {
    const double p = std::pow(10.0, ex);
    psp::WalkAxisTicks(kx, dx, xmin, xmax, psp::kSquareX0, 275, 725,
                       [&](double v, double xp, bool labelled) {
      MFLINE(xp, 84, xp, labelled ? 78 : 80);
      if (labelled) MFTEXT(xp - 15, 70, 8, label(v / p));
    });
  }
  if (ex != 0) MFTEXT(470, 60, 8, txt::Pad("*1e" + ExponentDigits(ex), 8));
  MFREAL(0.075);
}

void End() {
  if (Writing() && !LegendsOff()) {
    static constexpr double kFrame[10][4] = {{36, 56, 770, 56},   {770, 56, 770, 576},  {770, 576, 36, 576},
                                             {36, 576, 36, 56},   {256, 56, 256, 556},  {36, 512, 256, 512},
                                             {36, 556, 728, 556}, {256, 84, 728, 84},   {728, 84, 728, 576},
                                             {728, 576, 728, 556}};
    for (const auto& l : kFrame) MFLINE(l[0], l[1], l[2], l[3]);
    MFTEXT(66, 560, 92, txt::Pad("JOB TITLE : " + txt::Pad(job.title, 80).substr(0, 80), 92));
    Customer();
  }
  MFCLOSE();
}

}  // namespace psmeta
