// The PostScript plot file: one page per plot, written as short commands over a prolog of
// abbreviations (@m moveto, @d lineto, @l stroke, @s show, @f scalefont setfont, @cwf clip
// to the plot square, @iw end the clip).
#include <algorithm>
#include <cmath>
#include <string>

#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "frame/text.h"
#include "graphics/device.h"
#include "graphics/graphics.h"
#include "graphics/hardcopy.h"
#include "graphics/kernel.h"
#include "graphics/legcol.h"
#include "graphics/legend.h"
#include "graphics/plotlife.h"
#include "graphics/psmeta.h"
#include "graphics/pspage.h"
#include "graphics/screen.h"
#include "plot/plot.h"
#include "records/gpb.h"

// Turns plot calls into PostScript text or, when hcs.iprmf is set, hands them to psmeta.
// PostScriptDevice takes points in window units, PSPAGEX and PSPAGEY map them to page points, and
// Line writes the result to the plot unit reached through PlotUnit. The open path, clip, colour
// and style last written are held in psd, so a path must be stroked before anything that changes
// how it would be painted. Legend texts go through PsLegend. PSOPEN has to come first, since it
// writes the abbreviations the later commands use, and PSCLOSE ends the page.
static void PSCLIPOF();
static void PSSTROKE();
static void PSCLIPON();

namespace {

using ff::F;

// Paper sizes: page translation and scale.
struct Paper {
  double t, s;
};
// A3 wins when both flags are set. PSOPEN uses t only for a turned page, where it brings the
// rotated drawing back onto the sheet.
Paper PaperSize() {
  if (hcs.ia3pg != 0) return {-860.4, 1.411};
  if (hcs.ia4pg != 0) return {-618.25, 0.967};
  return {-637.5, 1.0};
}

// Open returns 0 even when no unit was opened, so the drawing methods ask here first and write
// nothing without one.
bool Writing() { return PlotUnit() != nullptr; }

void Out(std::string_view s) {
  if (std::FILE* f = PlotUnit()) std::fwrite(s.data(), 1, s.size(), f);
}
void Line(std::string_view s) { PlotUnitLine(s); }

bool Colour() { return hcs.ipscol != 0; }
bool Meta() { return hcs.iprmf != 0; }
bool LegendsOff() { return plset.ilgoff != 0; }

// A page coordinate in F(6.2), widened when it does not fit (a text anchored off the page):
// a field of asterisks would make the file unreadable.
std::string PageNum(double v) {
  const std::string s = F(v, 6, 2);
  if (s.find('*') == std::string::npos) return s;
  // A width of 6 holds up to 999.99; 1234.5 needs seven characters, so it is formatted again in 40
  // and written without its leading blanks as 1234.50.
  const std::string wide = F(v, 40, 2);
  return wide.substr(wide.find_first_not_of(' '));
}
std::string Pt(double x, double y) { return " " + PageNum(x) + " " + PageNum(y); }
void MoveLine(double px, double py) { Line(Pt(px, py) + " @m "); }
void TextLine(std::string_view escaped) { Line(" (" + std::string(escaped) + ") @s "); }
// The legend cursor's move, in the wide layout of the legend head.
void WideMove(double x, double y) { Line(" " + F(x, 20, 5) + F(y, 20, 5) + " @m "); }

// PostScript paints a path with the colour, width and dash in force when it is stroked, not when
// it was built. Code that changes these or starts a new path calls this first, so that earlier
// segments keep their own look.
void StrokePending() {
  if (psd.pending != 0) PSSTROKE();
}

// The caption text line: the escaped field cut to its escaped length.
void CaptionLine(std::string_view caption, int32_t length) {
  // PSESCAPE turns n from the count of characters taken into the escaped length, so the cut below
  // drops the padding but no escaped bracket. If the field has room, the caption A(1) grows from 4
  // to 6.
  int32_t n = LegendShown(caption, length);
  const std::string field = PSESCAPE(caption, n, psp::kCaptionField);
  TextLine(std::string_view(field).substr(0, size_t(n)));
}

// A filled box of four page points: in colour the current colour, else the grey g.
void FillBox(const double* x, const double* y, double g) {
  // The boxes lie in the legend column, which the clip to the plot square would hide. In
  // monochrome the grey is set between gsave and grestore, so the pen's own grey survives.
  PSCLIPOF();
  std::string s = " newpath " + F(x[0], 6, 2) + " " + F(y[0], 6, 2) + " moveto";
  for (int k = 1; k < 4; ++k) s += " " + F(x[k], 6, 2) + " " + F(y[k], 6, 2) + " @d";
  if (Colour()) s += " closepath fill newpath";
  else s += " closepath gsave " + F(g, 4, 2) + " setgray fill grestore newpath";
  Line(s);
}

double Clamp01(double g) { return std::clamp(g, 0.0, 1.0); }

// The legend column in PostScript: each text a move and a " (...) @s " line; the keys'
// edges black (colour 15, or 0.0 setgray around each line in monochrome).
class PsLegend final : public LegendPainter {
 public:
  LegendUnits Units() const override { return {.limitsPen = true, .fullKeyEndsEntry = true}; }
  void Enter() override { PSCLIPOF(); }
  void Leave() override { PSCLIPON(); }
  void Mark(double x, double y) override {
    if (y > 0) MoveLine(x, y);
  }
  void Version(double x, double y, std::string_view version) override {
    WideMove(x, y);
    const std::string head = prg.islope != 0 ? "MURA/SLOPE (Version " : "   MURA (Version ";
    // The inner brackets go unescaped because PostScript accepts balanced ones inside a string.
    // The line ends by selecting Helvetica 12 again, the font PSOPEN set for the page.
    Line(" @HB 14 @f (" + head + std::string(version) + ")) @s @H 12 @f");
  }
  void Heading(double y) override {
    // For y = 500 the underline runs from 120 to 170 at 500 and the word starts at 503. The second
    // move is needed because stroking clears the current point.
    Line(" 120 " + F(y, 6, 1) + " @m 170 " + F(y, 6, 1) + " @d @l 120 " + F(y + 3, 6, 1) + " @m ");
    Line(" (LEGEND) @s ");
  }
  void DateLine(double x, double y, std::string_view date) override {
    WideMove(x, y);
    Line("(   " + ff::L(date, 16) + ") @s ");
  }
  void StepLine(double x, double y) override {
    WideMove(x, y);
    Line(" (  step " + ff::I(sc.ncycle, 9) + ") @s ");
  }
  void LimitLine(double x, double y, int axis, double lo, double hi) override {
    MoveLine(x, y);
    TextLine(LegendLimitText(axis, lo, hi));
  }
  void Caption(double x, double y, std::string_view caption, int32_t length, LegendInk) override {
    MoveLine(x, y);
    CaptionLine(caption, length);
  }
  void Separator() override { PSLEGSMP(); }
  void ScaleValue(double x, double y, std::string_view value) override {
    MoveLine(x, y);
    TextLine(txt::Pad(value, 27));
  }
  void KeyPen() override {
    PSLTYPE(1);
    PSCOLOR(15);
  }
  void Box(double x1, double y1, double x2, double y2, const LegendFill& fill) override {
    // In colour this selects the fill ink; in monochrome it writes just a name remark, and
    // fill.grey decides the shade.
    PSCOLOR(fill.colour);
    const double bx[4] = {x1, x1, x2, x2}, by[4] = {y1, y2, y2, y1};
    FillBox(bx, by, fill.grey);
  }
  void EdgeInk() override { PSCOLOR(15); }
  void Edge(double x1, double y1, double x2, double y2) override {
    if (Colour()) {
      Line(" " + F(x1, 6, 2) + " " + F(y1, 6, 2) + " @m " + F(x2, 6, 2) + " " + F(y2, 6, 2) + " " + " @d @l newpath");
    } else {
      // gsave and grestore confine the black to this one edge. The sequence runs on into the next
      // line, so nothing may be written between the two.
      Line(" gsave 0.0 setgray " + F(x1, 6, 2) + " " + F(y1, 6, 2) + " @m " + F(x2, 6, 2) + " ");
      Line(" " + F(y2, 6, 2) + " @d @l grestore newpath");
    }
  }
  void BarBegin() override {
    // Only the style is kept from GETPEN: BarEnd selects it again, so the two calls must come as a
    // pair.
    int32_t colour = 0;
    GETPEN(colour, style_);
    PSLTYPE(1);
  }
  void BarEnd() override { PSLTYPE(style_); }
  void BarLine(double x1, double y1, double x2, double y2) override {
    Line(" " + F(x1, 6, 2) + " " + F(y1, 6, 2) + " @m " + F(x2, 6, 2) + " " + F(y2, 6, 2) + " @d @l");
  }
  void BarZero(double x, double y) override {
    MoveLine(x, y);
    TextLine("0");
  }
  void BarLabel(double x, double y, const std::string& label) override {
    MoveLine(x, y);
    TextLine(" " + label);
  }
  void CustomerLine(double x, double y, std::string_view text) override {
    int32_t n = 33;
    const std::string field = PSESCAPE(text, n, psp::kCustomerField);
    Line(" " + F(x, 6, 2) + F(y, 6, 2) + " @m ");
    TextLine(field);
  }

 private:
  int32_t style_ = 0;  // the pen's style, selected again after a scale bar
};

PsLegend& Painter() {
  static PsLegend painter;
  return painter;
}

class PostScriptDevice final : public PlotDevice, private PlotViews {
 public:
  // Keep stores a and ia, which PSOPEN then passes on as A and IA. The result is 0 even if the
  // file could not be opened; PLOTOPEN checks the result for the screen alone.
  int32_t Open(Real* a, int32_t* ia) override {
    Keep(a, ia);
    PSOPEN();
    return 0;
  }
  void Limits(Real*, int32_t*) override { PSLIMITS(); }
  void End(Real* a, int32_t* ia, int32_t) override {
    Keep(a, ia);
    if (Meta()) return psmeta::End();
    PSCLOSE();
  }
  void Close(bool errorEnded) override {
    if (Meta()) return MFCLOSE();  // a failed plot's metafile is closed as it stands
    // A failed plot still ejects its page.
    if (errorEnded && errs.iercod >= 0 && errs.iercod != err::kAccessDenied && Writing()) Line("showpage");
    // The unit is flushed but stays open: PLOTCLOS decides afterwards whether to close the file
    // or, after an interruption, discard it.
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
    // The line so far is stroked before the new start. The last point is kept in window units,
    // because Draw maps it again when it has to restart a long path.
    StrokePending();
    MoveLine(PSPAGEX(x), PSPAGEY(y));
    psd.lastx = x;
    psd.lasty = y;
  }
  void Draw(double x, double y) override {
    if (!Writing()) return;
    if (Meta()) return psmeta::Draw(x, y);
    // Long polylines are cut into paths of at most kMaxSegments segments. When the next one would
    // exceed this, the path is stroked, a new one starts at the last point, and the count becomes
    // 1 for the segment about to be written, so the line shows no gap.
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
    // Going through Move strokes an open line first and records the anchor as the last point.
    Move(x, y);
    const std::string field = PSESCAPE(text, n, psp::kTextField);
    TextLine(std::string_view(field).substr(0, size_t(n)));
  }
  void Legend(Real*, int32_t*, std::string_view caption, int32_t length) override {
    if (!Writing()) return;
    if (Meta()) return psmeta::Legend(caption, length);
    LegendEntry(Painter(), caption, length);
  }
  void Fill(const double* x, const double* y, int32_t n, int32_t, int32_t shade) override {
    if (!Writing() || n < 1 || Meta()) return;
    // The newpath below would throw away a line not yet stroked. After the fill PostScript has no
    // current point, so a Move must come before the next Draw.
    StrokePending();
    Line(" newpath " + F(PSPAGEX(x[0]), 6, 2) + " " + F(PSPAGEY(y[0]), 6, 2) + " moveto");
    for (int32_t k = 1; k < n; ++k) Line(Pt(PSPAGEX(x[k]), PSPAGEY(y[k])) + " @d");
    if (Colour()) {
      Line(" closepath fill");
      return;
    }
    double g = 0;
    // Without scale levels, shade runs from 0 (white) to 15 (black): 3 gives 1 - 3/15 = 0.80. With
    // levels the number of bands sets the range: for 9 bands, shade 1 gives 1.0, 6 gives 0.5 and
    // 11 gives 0.0, before plps.invers swaps light and dark.
    if (csleg.levelBelow == 0 && csleg.levelAbove == 0) {
      g = 1.0 - double(shade) / 15.0;
    } else {
      g = Clamp01(1.0 - double(shade - 1) / double(ColourScaleBands(csleg) + 1));
      if (plps.invers != 0) g = 1.0 - g;
    }
    Line(" closepath " + F(g, 4, 2) + " setgray fill 0. setgray");
  }
  void ScaleBar(double length) override {
    if (!Writing()) return;
    if (Meta()) return psmeta::ScaleBar(length);
    LegendBar(Painter(), length);
  }
  void LegendStep(Real*, int32_t*) override {
    if (!Writing()) return;
    if (Meta()) return psmeta::Step();
    LegendLineStep(Painter());
  }
  void GraphArea() override { PSCLIPON(); }
  void AxisScale(int32_t, int32_t ix, int32_t iy, double sx, double sy, int32_t ex, int32_t ey) override {
    if (Meta()) psmeta::Axes(ix, iy, sx, sy, ex, ey);
    else PSAXES(ix, iy, sx, sy, ex, ey);
  }

 private:
  void PSOPEN();
  void PSLIMITS();
  void PSAXES(int64_t kx, int64_t ky, double dx, double dy, int32_t ex, int32_t ey);
  void PSCLOSE();
};

// Order counts: psd is reset, the unit opened, then header, prolog and page transform are written
// before LegendHead draws the first texts. Zero scale factors are replaced in hcs itself, as a
// zero scale would collapse the page. For a metafile psmeta::Open takes over before any PostScript
// is written.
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
  if (!OpenPlotUnit(A, IA, gdev.plotfn)) return;
  for (const char* l : {"%!PS-Adobe-2.0", "%%Creator: Kalmet", "%%Title: MURA Graphics plot", "%%Pages: 1",
                        "%%DocumentFonts: Helvetica Helvetica-BoldOblique"})
    Line(l);
  const double xo = hcs.psoffx, yo = hcs.psoffy, xs = hcs.psscx, ys = hcs.psscy, s = paper.s;
  const bool turned = hcs.psrot == 90;
  auto trunc = [](double v) { return static_cast<long long>(std::trunc(v)); };
  long long llx = 0, lly = 0, urx = 0, ury = 0;
  // The box covers page points 36 to 770 by 56 to 576 after offset and scale, widened by one point
  // on each side to make up for truncation. With no offset, unit factors and the default paper it
  // is 35 55 771 577; at the A4 scale of 0.967 it is 33 53 745 557.
  if (!turned) {
    llx = trunc(xo + xs * 36 * s) - 1;
    lly = trunc(yo + ys * 56 * s) - 1;
    urx = trunc(xo + xs * 770 * s) + 1;
    ury = trunc(yo + ys * 576 * s) + 1;
  } else {
    // A quarter turn makes page y run against sheet x, so the top of the page, 576, gives the left
    // edge. With the default paper, unit factors and no offset, w is 637.5 and the box is 60 35
    // 582 771.
    const double w = -paper.t - yo;
    llx = trunc(w - ys * 576 * s) - 1;
    lly = trunc(xo + xs * 36 * s) - 1;
    urx = trunc(w - ys * 56 * s) + 1;
    ury = trunc(xo + xs * 770 * s) + 1;
  }
  Line("%%BoundingBox: " + ff::I(llx, 5) + ff::I(lly, 5) + ff::I(urx, 5) + ff::I(ury, 5));
  Line("%%EndComments");
  // The abbreviations must stand before the first line that uses one. The gsave in @cwf is matched
  // by the grestore in @iw, and the final save by the restore PSCLOSE writes.
  for (const char* l : {"%%Page:  0 1", "% define.", "/@f {scalefont setfont} def", "/@H {/Helvetica findfont} def",
                        "/@HB {/Helvetica-BoldOblique findfont} def", "/@s {show} def", "/@m {moveto} def",
                        "/@d {lineto} def", "/@l {stroke} def", "/@iw { grestore } def",
                        "/@cwf { gsave newpath 256 84 @m 728 84 @d 728 556 @d 256 556 @d",
                        " closepath clip newpath} def", "%%EndProlog", "save", ""})
    Line(l);
  psd.clipped = 0;
  Line(" " + F(hcs.psrot, 8, 2) + " rotate ");
  // The translation follows the rotation, so its numbers are measured along the turned axes; that
  // is why paper.t joins the y offset.
  Line(" " + F(xo, 8, 2) + " " + F(yo + (turned ? paper.t : 0.0), 8, 2) + " translate");
  Line(" " + F(xs * s, 6, 3) + " " + F(ys * s, 6, 3) + " scale");
  Line(" @H 12 @f 0.33 setlinewidth");
  // Without legends the plot is enlarged and moved left: the square's corner 256 84 lands at 256 *
  // 1.15 - 174 = 120.4 and 84 * 1.15 - 37 = 59.6.
  if (LegendsOff()) Line(" -174 -37 translate 1.15 1.15 scale");
  LegendHead(Painter());
}

void PostScriptDevice::PSLIMITS() {
  if (LegendsOff() || scrf.igraph != 0 || cdev.ipldev != kDevPostScript || !Writing()) return;
  if (Meta()) return psmeta::Limits(A, IA);
  LegendLimits(A, IA, Painter());
}

void PostScriptDevice::PSAXES(int64_t kx, int64_t ky, double dx, double dy, int32_t ex, int32_t ey) {
  if (!Writing()) return;
  // Tick labels lie right of and below the plot square, and a PostScript clip can only be
  // narrowed, so the square's clip is ended before a wider one is set.
  PSCLIPOF();
  Line(" gsave newpath 256 56 moveto 770 56 @d ");
  Line(" 770 576 @d 256 576 @d closepath clip newpath ");
  // The first currentfont leaves the old font on the operand stack for the setfont at the end, so
  // whatever is written in between must leave the stack as it found it.
  Line(" currentfont currentfont 0.67 scalefont setfont");
  SETPEN(A, IA, 15, 1);
  const double xmin = pwl.xmin, xmax = pwl.xmax, ymin = pwl.ymin, ymax = pwl.ymax;
  // A label is the tick value divided by the power of ten: 2500 with ey = 3 reads 2.500. A step
  // that is not positive, or a window of no height, gives no ticks, while the exponent text below
  // depends on ey alone.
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
  if (ey != 0) Line(" 733 560 @m ((*10^" + AxisExponentDigits(ey) + ")) @s ");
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
  if (ex != 0) Line(" 470 60 @m ((*10^" + AxisExponentDigits(ex) + ")) @s ");
  Line(" setfont grestore");
  PSCLIPON();
}

void PostScriptDevice::PSCLOSE() {
  if (!Writing()) return;
  int32_t n = 80;
  // The title is escaped into one field but shown as two strings, so a split position is passed to
  // keep a backslash and its bracket in the same half. The second string carries on where show
  // left the current point.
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
    LegendCustomer(Painter());
  }
  if (scrf.igraph != 0) {
    // The labels are centred on their points: dup keeps the string for @s, stringwidth gives its
    // width and height, and both are halved and negated for rmoveto, so a text 60 wide would start
    // at 492 - 30 = 462. The y label turns the axes by 90 degrees, then undoes rotation and
    // translation in reverse order.
    for (const char* l :
         {" % X-Axis Label", " /Helvetica-Bold findfont 12 @f", " ()",
          " dup 492.0 108.0 @m stringwidth -2.0 div exch -2.0 div exch rmoveto @s", " % Y-Axis Label", " ()",
          " dup 276.0 320.0 translate 90 rotate 0.0 0.0 @m stringwidth",
          " -2.0 div exch -2.0 div exch rmoveto @s 0.0 0.0 @m", " -90 rotate -276.0 -320.0 translate", " @H 12 @f",
          " %"})
      Line(l);
  }
  // The restore undoes the save of PSOPEN, and with it a clip left open when legends are off.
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

// Maps the window linearly to the plot square: with the 256 to 728 of @cwf, a window from 0 to 10
// puts 5 at 492. Points outside the window land beyond the square, and an empty window would
// divide by zero.
double PSPAGEX(double x) { return (x - pwl.xmin) * psp::kSquareSide / (pwl.xmax - pwl.xmin) + psp::kSquareX0; }
double PSPAGEY(double y) { return (y - pwl.ymin) * psp::kSquareSide / (pwl.ymax - pwl.ymin) + psp::kSquareY0; }

// Puts a backslash before brackets and backslashes, which would otherwise end or alter a
// PostScript string. On entry n is the number of characters to take, with a negative n counting as
// 0; on return it is the escaped length, while the result itself is padded with blanks to field.
// Text that does not fit is dropped from the first character that fails, and a pair is not cut in
// half: ab(c) in a field of 4 gives ab\( with n = 4.
std::string PSESCAPE(std::string_view text, int32_t& n, int32_t field, int32_t split) {
  std::string out;
  const size_t count = std::min(text.size(), size_t(std::max(n, 0)));
  const size_t width = size_t(std::max(field, 0));
  for (size_t k = 0; k < count; ++k) {
    const char c = text[k];
    const bool pair = c == '(' || c == ')' || c == '\\';
    // With split = 45 and 44 characters out, the backslash would end the first half and its
    // bracket begin the second. A blank fills place 45 instead, so the whole pair starts the
    // second half; the blank counts in n.
    if (pair && split > 0 && out.size() + 1 == size_t(split) && out.size() < width) out += ' ';
    if (out.size() + (pair ? 2 : 1) > width) break;
    if (pair) out += '\\';
    out += c;
  }
  n = int32_t(out.size());
  out.resize(width, ' ');
  return out;
}

// Starts the segment count afresh, so Draw's limit applies to one path at a time.
static void PSSTROKE() {
  Line(" @l");
  psd.pending = 0;
  psd.segments = 0;
}

namespace {

// Entry 0 paints white and entry 15 black, so callers that want black lines on the page ask for
// 15.
const char* const kColourLine[16] = {
    "1.0 1.0 1.0 setrgbcolor", "0.0 0.0 0.7 setrgbcolor", "0.0 0.7 0.0 setrgbcolor", "0.0 0.7 0.7 setrgbcolor",
    "0.7 0.0 0.0 setrgbcolor", "0.7 0.0 0.7 setrgbcolor", "0.7 0.3 0.7 setrgbcolor", "0.7 0.7 0.7 setrgbcolor",
    "0.3 0.3 0.3 setrgbcolor", "0.4 0.4 1.0 setrgbcolor", "0.0 1.0 0.0 setrgbcolor", "0.0 1.0 1.0 setrgbcolor",
    "1.0 0.4 0.4 setrgbcolor", "1.0 0.0 1.0 setrgbcolor", "1.0 1.0 0.0 setrgbcolor", "0.0 0.0 0.0 setrgbcolor"};
// The leading % makes these remarks to a PostScript interpreter; in monochrome they are all that
// PSCOLOR writes.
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
  // A colour outside 0 to 15 is remembered but writes nothing, so the old ink stays in force and
  // the next valid colour is written.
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
  // Pattern 0 switches the grey to white, so a visible pattern that follows a style of 0 or below
  // sets black again. The -1 left by PSCLIPOF takes the same path.
  if (p >= 1 && p <= 6 && psd.style <= 0) Line(" 0.0 setgray");
  if (p >= 0 && p <= 6) Line(kDash[p]);
  if (w == 1) Line(" 0.33 setlinewidth");
  else if (w == 2) Line(" 1.0 setlinewidth");
  else if (w == 3) Line(" 3.0 setlinewidth");
  psd.style = k;
}

static void PSCLIPON() {
  if (!Writing() || Meta()) return;
  StrokePending();
  // The flag keeps @cwf from nesting: a second gsave would need a second @iw to get back to the
  // full page.
  if (psd.clipped == 0) {
    Line(" @cwf ");
    psd.clipped = 1;
  }
}

static void PSCLIPOF() {
  if (!Writing() || Meta()) return;
  StrokePending();
  if (!LegendsOff() && psd.clipped != 0) {
    Line(" @iw ");
    psd.clipped = 0;
    // The grestore in @iw brings back the colour and line style from before the clip, so those
    // held in psd no longer hold. Setting them to -1 makes PSCOLOR and PSLTYPE write the current
    // pen again instead of skipping it as unchanged.
    psd.colour = -1;
    psd.style = -1;
    PSCOLOR(gks.ipncol);
    PSLTYPE(gks.ipnsty);
  }
}

void PSLEGSMP() {
  // A reference, so the subtraction at the end moves the legend cursor itself. With the cursor at
  // 300 and a step of 12 the rule is drawn at 296 and the cursor goes to 297; at 100 or below
  // nothing is drawn or moved.
  double& y = gks.legy;
  if (cdev.ipldev != kDevPostScript || hcs.iprmf != 0 || !(y > 100) || !Writing()) return;
  PSCLIPOF();
  const double x = gks.legx;
  MoveLine(x, y - 4);
  Line(" " + F(x + 200, 6, 2) + " " + F(y - 4, 6, 2) + " @d @l ");
  MoveLine(x, y - 4);
  y -= gks.legstep / 4;
}

// The point passed in is changed: it is shifted left and down so that the character, not its lower
// left corner, sits on the mark. The offsets are page points, converted to window units by window
// size over square side. A type outside 1 to 7 leaves the point alone.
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
