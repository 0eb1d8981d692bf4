// The PostScript plot file: one page per plot, written as short commands over a prolog of
// abbreviations (@m moveto, @d lineto, @l stroke, @s show, @f scalefont setfont, @cwf clip
// to the plot square, @iw end the clip).
#include <algorithm>
#include <cmath>
#include <string>

#include "frame/console.h"
#include "frame/errors.h"
#include "frame/datetime.h"
#include "frame/fieldfmt.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "frame/text.h"
#include "graphics/device.h"
#include "graphics/graphics.h"
#include "graphics/hardcopy.h"
#include "graphics/kernel.h"
#include "graphics/legend.h"
#include "graphics/psmeta.h"
#include "graphics/pspage.h"
#include "graphics/screen.h"
#include "plot/plot.h"
#include "records/gpb.h"
#include "state/openout.h"

namespace {

using ff::F;

// Paper sizes: page translation and scale.
struct Paper {
  double t, s;
};
Paper PaperSize() {
  if (hcs.ia3pg != 0) return {-860.4, 1.411};
  if (hcs.ia4pg != 0) return {-618.25, 0.967};
  return {-637.5, 1.0};
}

bool Writing() { return PlotUnit() != nullptr; }

void Out(std::string_view s) {
  if (std::FILE* f = PlotUnit()) std::fwrite(s.data(), 1, s.size(), f);
}
void Line(std::string_view s) {
  Out(s);
  Out("\r\n");
}

bool Colour() { return hcs.ipscol != 0; }
bool Meta() { return hcs.iprmf != 0; }
bool LegendsOff() { return plset.ilgoff != 0; }

// A page coordinate in F(6.2), widened when it does not fit (a text anchored off the page):
// a field of asterisks would make the file unreadable.
std::string PageNum(double v) {
  const std::string s = F(v, 6, 2);
  if (s.find('*') == std::string::npos) return s;
  const std::string wide = F(v, 40, 2);
  return wide.substr(wide.find_first_not_of(' '));
}
std::string Pt(double x, double y) { return " " + PageNum(x) + " " + PageNum(y); }
void MoveLine(double px, double py) { Line(Pt(px, py) + " @m "); }
void TextLine(std::string_view escaped) { Line(" (" + std::string(escaped) + ") @s "); }
// The legend cursor's move, in the wide layout of the legend head.
void WideMove(double x, double y) { Line(" " + F(x, 20, 5) + F(y, 20, 5) + " @m "); }

void StrokePending() {
  if (psd.pending != 0) PSSTROKE();
}

// The caption text line: the escaped field cut to its escaped length.
void CaptionLine(std::string_view caption, int32_t length) {
  int32_t n = LEGLEN(txt::Pad(caption.substr(0, std::min<size_t>(caption.size(), size_t(std::max(length, 0)))), 80));
  const std::string field = PSESCAPE(caption, n, psp::kCaptionField);
  TextLine(std::string_view(field).substr(0, size_t(n)));
}

// A filled box of four page points: in colour the current colour, else the grey g.
void FillBox(const double* x, const double* y, double g) {
  PSCLIPOF();
  std::string s = " newpath " + F(x[0], 6, 2) + " " + F(y[0], 6, 2) + " moveto";
  for (int k = 1; k < 4; ++k) s += " " + F(x[k], 6, 2) + " " + F(y[k], 6, 2) + " @d";
  if (Colour()) s += " closepath fill newpath";
  else s += " closepath gsave " + F(g, 4, 2) + " setgray fill grestore newpath";
  Line(s);
}

// An outline line of the legend keys.
void KeyLine(double x1, double y1, double x2, double y2) {
  if (Colour()) {
    Line(" " + F(x1, 6, 2) + " " + F(y1, 6, 2) + " @m " + F(x2, 6, 2) + " " + F(y2, 6, 2) + " " + " @d @l newpath");
  } else {
    Line(" gsave 0.0 setgray " + F(x1, 6, 2) + " " + F(y1, 6, 2) + " @m " + F(x2, 6, 2) + " ");
    Line(" " + F(y2, 6, 2) + " @d @l grestore newpath");
  }
}

double Clamp01(double g) { return std::clamp(g, 0.0, 1.0); }

// Classes of the colour scale for the grey levels.
int32_t ScaleClasses() {
  int32_t k = csleg.levelAbove - csleg.levelBelow;
  if (csleg.levelBelow * csleg.levelAbove < 0) k += 1;
  return k;
}

void ColourScale() {
  csleg.pending = 0;
  int32_t per = 1;
  const std::vector<ColourScaleLevel> levels = ColourScaleLevels(csleg, per);
  const int32_t classes = ScaleClasses();
  const double step = gks.legstep;
  double h = gks.legy;
  for (const ColourScaleLevel& lv : levels) {
    if (ERRFLG()) return;
    ESCCHK();
    if (ERRFLG()) return;
    if (h > 70 && (per == 1 || lv.t % per == 0)) {
      MoveLine(gks.legx, h);
      Line(" (       " + ff::E(lv.k * plmod.pltint, 9, 2, 1) + "           ) @s ");
      h -= step;
    }
  }
  const double xl = 48, xr = 48 + step, xt = xr + (xr - 48) / 10;
  csleg.colourPos += 2;
  int32_t c = 1;
  double& y = gks.legy;
  bool drawn = false;
  double lastLow = 0;
  auto grey = [&] {
    double g = Clamp01(1.0 - double(c) / double(classes + 1));
    return plps.invers != 0 ? 1.0 - g : g;
  };
  for (const ColourScaleLevel& lv : levels) {
    if (ERRFLG()) return;
    ESCCHK();
    if (ERRFLG()) return;
    if (!(y > 95)) break;
    double ylo = y - 3, yhi = y + 13, ym = (ylo + yhi) / 2;
    if (per > 1) {
      const double d = (yhi - ylo) / per;
      ym -= lv.r * d;
      yhi = ym + d / 2;
      ylo = ym - d / 2 - 1;
    }
    PSCOLOR(ContourColour(csleg.colourPos));
    const double ux[4] = {xl, xl, xr, xr}, uy[4] = {ym, yhi, yhi, ym};
    FillBox(ux, uy, grey());
    csleg.colourPos = gdev.icolsc != 0 ? csleg.colourPos % 12 + 1 : csleg.colourPos % 3 + 1;
    c += 1;
    PSCOLOR(ContourColour(csleg.colourPos));
    const double lx[4] = {xl, xl, xr, xr}, ly[4] = {ylo, ym, ym, ylo};
    FillBox(lx, ly, grey());
    PSCOLOR(15);
    KeyLine(xl, ylo, xl, yhi);
    KeyLine(xr, ylo, xr, yhi);
    KeyLine(xl, ym, xr, ym);
    if (per == 1 || lv.r == 0) KeyLine(xr, ym, xt, ym);
    if (per == 1 || lv.r == per - 1) y -= step;
    drawn = true;
    lastLow = ylo;
  }
  if (drawn && step > 0)
    while (y + 13 > lastLow) y -= step;
}

// Block key; false when the column is full (the entry's closing step is then skipped).
bool BlockKey(std::string_view caption, int32_t length) {
  double& y = gks.legy;
  if (!(y > 95)) return false;
  const double step = gks.legstep;
  const double xl = gks.legx, xr = xl + step, ylo = y - 2, yhi = y + 12;
  const int32_t colour = gks.ipncol;
  PSLTYPE(1);
  PSCOLOR(15);
  MoveLine((gks.legx + step) * 1.05, y);
  CaptionLine(caption, length);
  PSCOLOR(colour);
  const double bx[4] = {xl, xl, xr, xr}, by[4] = {ylo, yhi, yhi, ylo};
  FillBox(bx, by, 1.0 - double(colour) / 15.0);
  PSCOLOR(15);
  KeyLine(xl, ylo, xl, yhi);
  KeyLine(xl, yhi, xr, yhi);
  KeyLine(xr, yhi, xr, ylo);
  KeyLine(xr, ylo, xl, ylo);
  y -= step;
  return true;
}

void PlainCaption(std::string_view caption, int32_t length) {
  double& y = gks.legy;
  if (!(y > 100)) return;
  MoveLine(gks.legx, y);
  CaptionLine(caption, length);
  if (gks.ipnsty > 1) PSLEGSMP();
  y -= gks.legstep;
}

std::string ExponentText(int32_t e) {
  if (e >= 1 && e <= 9) return ff::I(e, 1);
  if (e >= 10 || (e >= -9 && e <= -1)) return ff::I(e, 2);
  return ff::I(e, 3);
}

class PostScriptDevice final : public PlotDevice {
 public:
  Real* A = nullptr;
  int32_t* IA = nullptr;

  int32_t Open(Real* a, int32_t* ia) override {
    A = a;
    IA = ia;
    PSOPEN();
    return 0;
  }
  void Limits(Real*, int32_t*) override { PSLIMITS(); }
  void End(Real* a, int32_t* ia, int32_t) override {
    A = a;
    IA = ia;
    if (Meta()) return psmeta::End();
    PSCLOSE();
  }
  void Close(bool errorEnded) override {
    if (Meta()) return MFCLOSE();  // a failed plot's metafile is closed as it stands
    // A failed plot still ejects its page.
    if (errorEnded && errs.iercod >= 0 && errs.iercod != 70 && Writing()) Line("showpage");
    if (std::FILE* f = PlotUnit()) std::fflush(f);
  }
  void Pen(int32_t colour, int32_t style) override {
    PSLTYPE(style);
    PSCOLOR(colour);
  }
  void FillColour(int32_t colour) override { PSCOLOR(colour); }
  void Move(double x, double y) override {
    if (!Writing()) return;
    if (Meta()) return psmeta::Move(x, y);
    StrokePending();
    MoveLine(PSPAGEX(x), PSPAGEY(y));
    psd.lastx = x;
    psd.lasty = y;
  }
  void Draw(double x, double y) override {
    if (!Writing()) return;
    if (Meta()) return psmeta::Draw(x, y);
    psd.segments += 1;
    if (psd.segments > psp::kMaxSegments) {
      PSSTROKE();
      MoveLine(PSPAGEX(psd.lastx), PSPAGEY(psd.lasty));
      psd.segments = 1;
    }
    Line(Pt(PSPAGEX(x), PSPAGEY(y)) + " @d ");
    psd.pending = 1;
    psd.lastx = x;
    psd.lasty = y;
  }
  void Text(double x, double y, int32_t n, std::string_view text, TextKind) override {
    if (!Writing()) return;
    if (Meta()) return psmeta::Text(x, y, n, text);
    if (!TextMayShow(x, y)) return;
    Move(x, y);
    const std::string field = PSESCAPE(text, n, psp::kTextField);
    TextLine(std::string_view(field).substr(0, size_t(n)));
  }
  void Legend(Real*, int32_t*, std::string_view caption, int32_t length) override {
    if (!Writing()) return;
    if (Meta()) return psmeta::Legend(caption, length);
    PSCLIPOF();
    gks.legy -= gks.legstep;
    if (csleg.pending != 0) {
      ColourScale();
    } else if (plmod.iblock != 0) {
      if (!BlockKey(caption, length)) return;
    } else {
      PlainCaption(caption, length);
    }
    PSCLIPON();
    gks.legy += gks.legstep;
  }
  void Fill(const double* x, const double* y, int32_t n, int32_t, int32_t shade) override {
    if (!Writing() || n < 1 || Meta()) return;
    StrokePending();
    Line(" newpath " + F(PSPAGEX(x[0]), 6, 2) + " " + F(PSPAGEY(y[0]), 6, 2) + " moveto");
    for (int32_t k = 1; k < n; ++k) Line(Pt(PSPAGEX(x[k]), PSPAGEY(y[k])) + " @d");
    if (Colour()) {
      Line(" closepath fill");
      return;
    }
    double g = 0;
    if (csleg.levelBelow == 0 && csleg.levelAbove == 0) {
      g = 1.0 - double(shade) / 15.0;
    } else {
      g = Clamp01(1.0 - double(shade - 1) / double(ScaleClasses() + 1));
      if (plps.invers != 0) g = 1.0 - g;
    }
    Line(" closepath " + F(g, 4, 2) + " setgray fill 0. setgray");
  }
  void ScaleBar(double length) override {
    if (!Writing()) return;
    if (Meta()) return psmeta::ScaleBar(length);
    PSLEGNXT();
    PSSCBAR(length);
    PSCLIPON();
  }
  void LegendStep(Real*, int32_t*) override {
    if (!Writing()) return;
    if (Meta()) {
      gks.legy -= gks.legstep;
      mfp = {gks.legx, gks.legy};
      return;
    }
    PSLEGNXT();
    PSCLIPON();
  }
  bool GraphArea() override {
    PSCLIPON();
    return true;
  }
  bool AxisScale(int32_t, int32_t ix, int32_t iy, double sx, double sy, int32_t ex, int32_t ey) override {
    if (Meta()) psmeta::Axes(ix, iy, sx, sy, ex, ey);
    else PSAXES(ix, iy, sx, sy, ex, ey);
    return true;
  }

 private:
  void PSOPEN();
  void PSLEGHD();
  void PSLIMITS();
  void PSLEGNXT();
  void PSSCBAR(double length);
  void PSAXES(int64_t kx, int64_t ky, double dx, double dy, int32_t ex, int32_t ey);
  void PSCUST();
  void PSCLOSE();
};

void PostScriptDevice::PSOPEN() {
  const Paper paper = PaperSize();
  psd.segments = 0;
  psd.pending = 0;
  psd.colour = 0;
  if (hcs.psscx == 0) hcs.psscx = 1.0;
  if (hcs.psscy == 0) hcs.psscy = 1.0;
  if (Meta()) return psmeta::Open(A, IA);
  PAGELINE(Colour() ? " Plot data is for Color Postscript Printer" : " Plot data is for Postscript Laserprinter");
  PAGELINE(" Plot data is being sent to " + txt::Pad(gdev.plotfn, 32).substr(0, 32));
  if (gdev.plotFileOpen == 0 || !Writing()) {
    int32_t cancelled = 1;
    std::FILE* unit = nullptr;
    OPENOUT(A, IA, unit, gdev.plotfn, cancelled, oom::PLOTFILE);
    if (cancelled != 0 || unit == nullptr) {
      gdev.plotFileOpen = 0;
      RAISE(70);
      return;
    }
    PlotUnit() = unit;
  }
  for (const char* l : {"%!PS-Adobe-2.0", "%%Creator: Kalmet", "%%Title: MURA Graphics plot", "%%Pages: 1",
                        "%%DocumentFonts: Helvetica Helvetica-BoldOblique"})
    Line(l);
  const double xo = hcs.psoffx, yo = hcs.psoffy, xs = hcs.psscx, ys = hcs.psscy, s = paper.s;
  const bool turned = hcs.psrot == 90;
  auto trunc = [](double v) { return static_cast<long long>(std::trunc(v)); };
  long long llx = 0, lly = 0, urx = 0, ury = 0;
  if (!turned) {
    llx = trunc(xo + xs * 36 * s) - 1;
    lly = trunc(yo + ys * 56 * s) - 1;
    urx = trunc(xo + xs * 770 * s) + 1;
    ury = trunc(yo + ys * 576 * s) + 1;
  } else {
    const double w = -paper.t - yo;
    llx = trunc(w - ys * 576 * s) - 1;
    lly = trunc(xo + xs * 36 * s) - 1;
    urx = trunc(w - ys * 56 * s) + 1;
    ury = trunc(xo + xs * 770 * s) + 1;
  }
  Line("%%BoundingBox: " + ff::I(llx, 5) + ff::I(lly, 5) + ff::I(urx, 5) + ff::I(ury, 5));
  Line("%%EndComments");
  for (const char* l : {"%%Page:  0 1", "% define.", "/@f {scalefont setfont} def", "/@H {/Helvetica findfont} def",
                        "/@HB {/Helvetica-BoldOblique findfont} def", "/@s {show} def", "/@m {moveto} def",
                        "/@d {lineto} def", "/@l {stroke} def", "/@iw { grestore } def",
                        "/@cwf { gsave newpath 256 84 @m 728 84 @d 728 556 @d 256 556 @d",
                        " closepath clip newpath} def", "%%EndProlog", "save", ""})
    Line(l);
  gdev.plotFileOpen = 1;
  psd.clipped = 0;
  Line(" " + F(hcs.psrot, 8, 2) + " rotate ");
  Line(" " + F(xo, 8, 2) + " " + F(yo + (turned ? paper.t : 0.0), 8, 2) + " translate");
  Line(" " + F(xs * s, 6, 3) + " " + F(ys * s, 6, 3) + " scale");
  Line(" @H 12 @f 0.33 setlinewidth");
  if (LegendsOff()) Line(" -174 -37 translate 1.15 1.15 scale");
  PSLEGHD();
}

void PostScriptDevice::PSLEGHD() {
  PSCLIPOF();
  gks.legx = psp::kLegendX;
  gks.legy = psp::kLegendY;
  gks.legstep = psp::kLegendStep;
  if (!LegendsOff()) {
    if (plst.isvdat == 0) ldate.text = txt::Pad(DATETXT(), 16).substr(0, 16);
    const double step = gks.legstep;
    double& y = gks.legy;
    WideMove(gks.legx, y);
    const std::string version = F(prg.vernum, 4, 2);
    if (prg.islope != 0) Line(" @HB 14 @f (MURA/SLOPE (Version " + version + ")) @s @H 12 @f");
    else Line(" @HB 14 @f (   MURA (Version " + version + ")) @s @H 12 @f");
    y -= 3 * step;
    Line(" 120 " + F(y, 6, 1) + " @m 170 " + F(y, 6, 1) + " @d @l 120 " + F(y + 3, 6, 1) + " @m ");
    Line(" (LEGEND) @s ");
    y -= 2 * step;
    WideMove(gks.legx, y);
    Line("(   " + ff::L(ldate.text, 16) + ") @s ");
    y -= step;
    if (prg.islope == 0) {
      WideMove(gks.legx, y);
      Line(" (  step " + ff::I(sc.ncycle, 9) + ") @s ");
    }
  }
  PSCLIPON();
}

void PostScriptDevice::PSLIMITS() {
  if (LegendsOff() || scrf.igraph != 0 || cdev.ipldev != kDevPostScript || !Writing()) return;
  if (Meta()) return psmeta::Limits();
  PSCLIPOF();
  int32_t colour = 0, style = 0;
  GETPEN(colour, style);
  SETPEN(A, IA, 15, 1);
  double& y = gks.legy;
  y -= gks.legstep;
  if (prg.islope == 0) {
    MoveLine(gks.legx, y);
    Line(" (" + ff::E(pwl.xmin, 11, 3, 1) + " <x<" + ff::E(pwl.xmax, 11, 3, 1) + ") @s ");
    y -= gks.legstep;
    MoveLine(gks.legx, y);
    Line(" (" + ff::E(pwl.ymin, 11, 3, 1) + " <y<" + ff::E(pwl.ymax, 11, 3, 1) + ") @s ");
    y -= gks.legstep;
  }
  PSCLIPON();
  SETPEN(A, IA, colour, style);
}

void PostScriptDevice::PSLEGNXT() {
  PSCLIPOF();
  gks.legy -= gks.legstep;
  if (gks.legy > 0) MoveLine(gks.legx, gks.legy);
}

void PostScriptDevice::PSSCBAR(double length) {
  double& y = gks.legy;
  if (LegendsOff() || !(y > 95)) return;
  int32_t colour = 0, style = 0;
  GETPEN(colour, style);
  PSLTYPE(1);
  const double s = length * psp::kSquareSide / (pwl.xmax - pwl.xmin);
  const ScaleBarLayout bar = SCBARLAY(s);
  const double x0 = gks.legx + 11.8, x1 = x0 + bar.length, u = bar.length / bar.nd;
  auto tick = [&](double xa, double ya, double xb, double yb) {
    Line(" " + F(xa, 6, 2) + " " + F(ya, 6, 2) + " @m " + F(xb, 6, 2) + " " + F(yb, 6, 2) + " @d @l");
  };
  tick(x0, y, x1, y);
  double x = x0;
  for (int32_t d = 0; d < bar.nd; ++d) {
    tick(x, y + 7.5, x, y);
    if (bar.nd != 5)
      for (int k = 1; k <= 9; ++k) tick(x + k * u / 10, y + 3.8, x + k * u / 10, y);
    x += u;
  }
  tick(x1, y + 7.5, x1, y);
  y -= gks.legstep;
  MoveLine(x0, y);
  Line(" (0) @s ");
  MoveLine(x1 - 15, y);
  Line(" ( " + ff::I(bar.nd, 2) + "E" + ff::I(bar.m, 3) + ") @s ");
  y -= gks.legstep / 2;
  PSLTYPE(style);
}

void PostScriptDevice::PSAXES(int64_t kx, int64_t ky, double dx, double dy, int32_t ex, int32_t ey) {
  if (!Writing()) return;
  PSCLIPOF();
  Line(" gsave newpath 256 56 moveto 770 56 @d ");
  Line(" 770 576 @d 256 576 @d closepath clip newpath ");
  Line(" currentfont currentfont 0.67 scalefont setfont");
  SETPEN(A, IA, 15, 1);
  const double xmin = pwl.xmin, xmax = pwl.xmax, ymin = pwl.ymin, ymax = pwl.ymax;
  if (dy > 0 && ymax != ymin) {
    const double p = std::pow(10.0, ey);
    psp::WalkAxisTicks(ky, dy, ymin, ymax, psp::kSquareY0, 90, 550,
                       [&](double v, double yp, bool labelled) {
      if (labelled) {
        Line(" 728 " + F(yp, 7, 2) + " @m 733 " + F(yp, 7, 2) + " @d @l");
        Line(" 735 " + F(yp, 7, 2) + " @m (" + F(v / p, 6, 3) + ") @s ");
      } else {
        Line(" 728 " + F(yp, 7, 2) + " @m 731 " + F(yp, 7, 2) + " @d @l");
      }
    });
  }
  if (ey != 0) Line(" 733 560 @m ((*10^" + ExponentText(ey) + ")) @s ");
  if (dx > 0 && xmax != xmin) {
    const double p = std::pow(10.0, ex);
    psp::WalkAxisTicks(kx, dx, xmin, xmax, psp::kSquareX0, 275, 725,
                       [&](double v, double xp, bool labelled) {
      if (labelled) {
        Line(" " + F(xp, 7, 2) + " 84 @m " + F(xp, 7, 2) + " 78 @d @l");
        Line(" " + F(xp - 15, 7, 2) + " 70 @m (" + F(v / p, 6, 3) + ") @s ");
      } else {
        Line(" " + F(xp, 7, 2) + " 84 @m " + F(xp, 7, 2) + " 80 @d @l");
      }
    });
  }
  if (ex != 0) Line(" 470 60 @m ((*10^" + ExponentText(ex) + ")) @s ");
  Line(" setfont grestore");
  PSCLIPON();
}

void PostScriptDevice::PSCUST() {
  if (LegendsOff()) return;
  PSCLIPOF();
  const double ys[2] = {psp::kCustomerY1, psp::kCustomerY2};
  for (int k = 0; k < 2; ++k) {
    int32_t n = 33;
    const std::string field = PSESCAPE(txt::Pad(prg.customer[k], 33), n, psp::kCustomerField);
    Line(" " + F(gks.legx, 6, 2) + F(ys[k], 6, 2) + " @m ");
    TextLine(field);
  }
}

void PostScriptDevice::PSCLOSE() {
  if (!Writing()) return;
  int32_t n = 80;
  const std::string title = PSESCAPE(txt::Pad(job.title, 80), n, psp::kTitleField, psp::kTitleHalf);
  StrokePending();
  if (!LegendsOff()) {
    SETPEN(A, IA, 15, 1);
    PSCLIPOF();
    for (const char* l : {" 36 56 @m 770 56 @d 770 576 @d 36 576 @d 36 56 @d @l", " 256 56 @m 256 556 @d @l",
                          " 36 512 @m 256 512 @d @l", " 36 556 @m 728 556 @d @l", " 256 84 @m 728 84 @d 728 576 @d ",
                          " 728 556 @d @l", " 66 560 @m (JOB TITLE : ) @s "})
      Line(l);
    TextLine(title.substr(0, 45));
    TextLine(title.substr(45, 45));
    PSCUST();
  }
  if (scrf.igraph != 0) {
    for (const char* l :
         {" % X-Axis Label", " /Helvetica-Bold findfont 12 @f", " ()",
          " dup 492.0 108.0 @m stringwidth -2.0 div exch -2.0 div exch rmoveto @s", " % Y-Axis Label", " ()",
          " dup 276.0 320.0 translate 90 rotate 0.0 0.0 @m stringwidth",
          " -2.0 div exch -2.0 div exch rmoveto @s 0.0 0.0 @m", " -90 rotate -276.0 -320.0 translate", " @H 12 @f",
          " %"})
      Line(l);
  }
  Line("showpage restore");
  Out("%%Trailer");
  if (hcd.ipseot != 0) Out("\r\n\x04");
}

PostScriptDevice& Device() {
  static PostScriptDevice device;
  return device;
}

}  // namespace

PlotDevice& PostScriptDeviceInstance() { return Device(); }

double PSPAGEX(double x) { return (x - pwl.xmin) * psp::kSquareSide / (pwl.xmax - pwl.xmin) + psp::kSquareX0; }
double PSPAGEY(double y) { return (y - pwl.ymin) * psp::kSquareSide / (pwl.ymax - pwl.ymin) + psp::kSquareY0; }

std::string PSESCAPE(std::string_view text, int32_t& n, int32_t field, int32_t split) {
  std::string out;
  const size_t count = std::min(text.size(), size_t(std::max(n, 0)));
  const size_t width = size_t(std::max(field, 0));
  for (size_t k = 0; k < count; ++k) {
    const char c = text[k];
    const bool pair = c == '(' || c == ')' || c == '\\';
    if (pair && split > 0 && out.size() + 1 == size_t(split) && out.size() < width) out += ' ';
    if (out.size() + (pair ? 2 : 1) > width) break;
    if (pair) out += '\\';
    out += c;
  }
  n = int32_t(out.size());
  out.resize(width, ' ');
  return out;
}

void PSSTROKE() {
  Line(" @l");
  psd.pending = 0;
  psd.segments = 0;
}

namespace {

const char* const kColourLine[16] = {
    "1.0 1.0 1.0 setrgbcolor", "0.0 0.0 0.7 setrgbcolor", "0.0 0.7 0.0 setrgbcolor", "0.0 0.7 0.7 setrgbcolor",
    "0.7 0.0 0.0 setrgbcolor", "0.7 0.0 0.7 setrgbcolor", "0.7 0.3 0.7 setrgbcolor", "0.7 0.7 0.7 setrgbcolor",
    "0.3 0.3 0.3 setrgbcolor", "0.4 0.4 1.0 setrgbcolor", "0.0 1.0 0.0 setrgbcolor", "0.0 1.0 1.0 setrgbcolor",
    "1.0 0.4 0.4 setrgbcolor", "1.0 0.0 1.0 setrgbcolor", "1.0 1.0 0.0 setrgbcolor", "0.0 0.0 0.0 setrgbcolor"};
const char* const kColourName[16] = {"%@BLACK", "%@BLUE",  "%@GREEN", "%@CYAN",   "%@RED",   "%@MAGENTA",
                                     "%@BROWN", "%@LGRAY", "%@GRAY",  "%@LBLUE",  "%@LGREEN", "%@LCYAN",
                                     "%@LRED",  "%@LMAGENTA", "%@YELLOW", "%@WHITE"};
const char* const kDash[7] = {" [] 0 setdash 1.0 setgray",
                              " [] 0 setdash",
                              " [2.22] 1.11 setdash",
                              " [0.555 1.67] 0 setdash",
                              " [5.55 3.33] 2.78 setdash",
                              " [0.555 1.11 5 1.11 0.555 1.11] 0 setdash",
                              " [1.11 1.11 5.55 1.11] 0 setdash"};

}  // namespace

void PSCOLOR(int32_t c) {
  if (hcs.iprmf != 0 || c == psd.colour || cdev.ipldev != kDevPostScript || !Writing()) return;
  StrokePending();
  psd.colour = c;
  if (c < 0 || c > 15) return;
  if (Colour()) Line(kColourLine[c]);
  Line(kColourName[c]);
}

void PSLTYPE(int32_t k) {
  if (cdev.ipldev != kDevPostScript || hcs.iprmf != 0 || Colour() || k == psd.style || !Writing()) return;
  StrokePending();
  int32_t w = LineWidthClass(k);
  const int32_t p = LinePattern(k);
  if (p == 0) w = 2;
  if (p >= 1 && p <= 6 && psd.style <= 0) Line(" 0.0 setgray");
  if (p >= 0 && p <= 6) Line(kDash[p]);
  if (w == 1) Line(" 0.33 setlinewidth");
  else if (w == 2) Line(" 1.0 setlinewidth");
  else if (w == 3) Line(" 3.0 setlinewidth");
  psd.style = k;
}

void PSCLIPON() {
  if (!Writing() || Meta()) return;
  StrokePending();
  if (psd.clipped == 0) {
    Line(" @cwf ");
    psd.clipped = 1;
  }
}

void PSCLIPOF() {
  if (!Writing() || Meta()) return;
  StrokePending();
  if (!LegendsOff() && psd.clipped != 0) {
    Line(" @iw ");
    psd.clipped = 0;
    psd.colour = -1;
    psd.style = -1;
    PSCOLOR(gks.ipncol);
    PSLTYPE(gks.ipnsty);
  }
}

void PSLEGSMP() {
  double& y = gks.legy;
  if (cdev.ipldev != kDevPostScript || hcs.iprmf != 0 || !(y > 100) || !Writing()) return;
  PSCLIPOF();
  const double x = gks.legx;
  MoveLine(x, y - 4);
  Line(" " + F(x + 200, 6, 2) + " " + F(y - 4, 6, 2) + " @d @l ");
  MoveLine(x, y - 4);
  y -= gks.legstep / 4;
}

void CHARMARK(Real* A, int32_t* IA, double& x, double& y, int32_t type, int32_t colour, int32_t style) {
  static const char kChar[7] = {'*', '.', '+', '+', '+', '*', '.'};
  static const double kDx[7] = {2.5, 2, 3.5, 3.5, 3.5, 2.5, 2};
  static const double kDy[7] = {7, 0.5, 3.5, 3.5, 3.5, 7, 0.5};
  if (type < 1 || type > 7) return;
  DEVCOLOR(A, IA, colour, style);
  x -= kDx[type - 1] * (pwl.xmax - pwl.xmin) / psp::kSquareSide;
  y -= kDy[type - 1] * (pwl.ymax - pwl.ymin) / psp::kSquareSide;
  TEXTAT(A, IA, x, y, std::string(1, kChar[type - 1]));
}
