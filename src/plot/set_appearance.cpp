// SET: plot appearance (colours, screen modes, fill order, fixed plot range, labels, vector
// and contour counts, the failure-envelope numbers) and the bitmap captures of the plot
// window.
#include <string>
#include <string_view>

#include "frame/console.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/filename.h"
#include "frame/keywords.h"
#include "frame/pager.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "graphics/appearance.h"
#include "graphics/graphics.h"
#include "grid/table.h"
#include "plot/grafmode.h"
#include "plot/overlay.h"
#include "plot/plot.h"
#include "plot/setplot.h"
#include "state/set.h"

// Reads the appearance and bitmap-capture keywords of SET and stores their values in the shared
// plot, palette, device and capture records. SetAppearanceKeyword picks a branch by keyword, and
// the helpers read the arguments that follow it. They share the token index k, which stands on the
// last token used: a helper looks at k+1 and moves k forward over what it consumes. Failures come
// back as SetStep::kFail with the error already raised, and a keyword of another group comes back
// as kNotMine.
static int FILLSET(Real* A, int32_t* IA, int32_t n);

namespace {

// The order of the words is the colour numbering, since Colour stores the match position less one:
// "black" gives 0, "red" (fifth) gives 4 and "iwhite" gives 15. Inserting or moving a word would
// renumber the colours after it.
constexpr const char* kColourWords =
    "black blue green cyan red magenta brown white gray lblue lgreen lcyan lred lmagenta yellow "
    "iwhite %";

bool ColourOk(int32_t c) { return c >= 0 && c <= 15; }

// Error 2 on token k (a colour outside the 16-entry tables).
SetStep BadColour(int k) {
  // The argument position reported with an error is one less than the token index.
  tok.lstarg = k - 1;
  RAISE(err::kBadInteger);
  return SetStep::kFail;
}

// A colour word or a colour number 0-15 at token k+1 into target.
SetStep Colour(Real* A, int32_t* IA, int& k, int32_t& target) {
  int n = 0;
  KWMATCH(kColourWords, k + 1, n);
  if (tok.badtok == 0) {
    target = n - 1;
    ++k;
    return SetStep::kNext;
  }
  // The failed word match leaves its token flags set; they are cleared before the same token is
  // tried as a number.
  CLRERR();
  int32_t c = 0;
  if (!SetReadInt(A, IA, k + 1, c)) return SetStep::kFail;
  if (!ColourOk(c)) return BadColour(k + 1);
  target = c;
  ++k;
  return SetStep::kNext;
}

// The value goes through a local, so a failed read leaves the target as it was and k unmoved.
SetStep RealArg(Real* A, int32_t* IA, int& k, double& target) {
  double v = 0;
  if (!SetReadReal(A, IA, k + 1, v)) return SetStep::kFail;
  target = v;
  ++k;
  return SetStep::kNext;
}

// Takes as many numbers as plset.prng holds, moving k over each one as it is stored.
SetStep Range(Real* A, int32_t* IA, int& k) {
  plset.iprng = 1;
  for (double& v : plset.prng) {
    if (!SetReadReal(A, IA, k + 1, v)) return SetStep::kFail;
    ++k;
  }
  return SetStep::kNext;
}

// Accepts three forms: "table n" takes the whole order from a table, a lone number picks one of
// the FILLSET orders, and a number followed by a colour changes a single entry.
SetStep FillColour(Real* A, int32_t* IA, int& k) {
  int n = 0;
  KWMATCH("table %", k + 1, n);
  if (tok.nomore) {
    tok.lstarg = k;
    RAISE(err::kMissingParameter);
    return SetStep::kFail;
  }
  if (tok.badtok == 0) {
    int32_t table = 0;
    if (!SetReadInt(A, IA, k + 2, table)) return SetStep::kFail;
    int32_t header = 0;
    TABFIND(A, IA, table, header);
    if (header == 0) {
      RAISE(err::kNoTable);
      return SetStep::kFail;
    }
    // The colours are gathered here first, so a bad value partway through the table leaves the
    // current fill order untouched.
    int32_t order[kFillColourCount] = {};
    for (int i = 0; i < kFillColourCount; ++i) {
      double y = 0;
      // Entry i is the table's value at x = i + 1, so the first fill colour is looked up at x = 1.
      TABLOOK(A, IA, i + 1.0, table, y);
      // The cast below drops the fraction towards zero, so -0.4 becomes 0 and 15.9 becomes 15;
      // these limits admit exactly the values that end up in 0-15. Written as a negated test, it
      // also rejects NaN.
      if (!(y > -1.0 && y < 16.0)) return BadColour(k + 2);
      order[i] = static_cast<int32_t>(y);
    }
    for (int i = 0; i < kFillColourCount; ++i) pap.ifilcol[i] = order[i];
    k += 2;
    return SetStep::kNext;
  }
  CLRERR();
  int32_t entry = 0;
  if (!SetReadInt(A, IA, k + 1, entry)) return SetStep::kFail;
  ++k;
  // With nothing after it, the number is the number of a ready-made order rather than a position
  // in the current one.
  if (TOKEN(k + 1).empty()) {
    if (FILLSET(A, IA, entry) != 0) {
      RAISE(err::kNoColourScale);
      return SetStep::kFail;
    }
    return SetStep::kNext;
  }
  int32_t colour = 0;
  if (Colour(A, IA, k, colour) == SetStep::kFail) return SetStep::kFail;
  // Entries count from 1: "3 red" sets ifilcol[2] to 4. The test keeps the write inside the array.
  if (entry >= 1 && entry <= kFillColourCount) pap.ifilcol[entry - 1] = colour;
  return SetStep::kNext;
}

// The bitmap file name after "pcx filename"; "mura.pcx" when none is given.
SetStep PcxName(Real* A, int32_t* IA, int& k) {
  // On entry k is still on "pcx"; this puts it on "filename", so that k+1 is the name itself.
  ++k;
  const std::string_view t = TOKEN(k + 1);
  if (t.empty()) {
    gdev.pcxnam = "mura.pcx";
    return SetStep::kNext;
  }
  ++k;
  STRARG(A, IA, k);
  if (t.size() > 80) {
    tok.lstarg = k - 1;
    RAISE(err::kBadKeyword);
    return SetStep::kFail;
  }
  // A name that is blank once trimmed gets the default too.
  const std::string name = txt::TrimRight(STRARGTXT());
  gdev.pcxnam = name.empty() ? "mura.pcx" : name;
  return SetStep::kNext;
}

// pcx step n / step on n / step off: bitmaps while stepping.
SetStep PcxSteps(Real* A, int32_t* IA, int& k) {
  ++k;  // step, cycle or fullpalette
  int n = 0;
  // "step 10" and "step on 10" reach the same interval read below; only "off" takes no number.
  KWMATCH("on off %", k + 1, n);
  if (tok.badtok == 0 && n == 2) {
    bcap.ipcxev = 0;
    ++k;
  } else {
    if (tok.badtok == 0) ++k;  // on: the interval follows
    CLRERR();
    bcap.ipcxev = 1;
    int32_t steps = 0;
    if (!SetReadInt(A, IA, k + 1, steps)) return SetStep::kFail;
    ++k;
    bcap.npcxst = steps;  // readers take an interval below 1 as 1 (PcxInterval)
  }
  if (bcap.ipcxev != 0) {
    PAGELINE(" A new bit image file will be created every " + ff::I(bcap.npcxst, 9) + " steps");
    PAGELINE(" Auto file naming for bit image files is ON");
    // Interval captures switch automatic naming on as well, whatever "autoname" had set before.
    bcap.iautnm = 1;
  } else {
    PAGELINE(" PCX file creation during cycling is OFF");
    PAGELINE(" Auto file naming for bit image files is still ON");
  }
  return SetStep::kNext;
}

// The words are tried first, and "filename" is match 1; the other three all go to PcxSteps.
// Anything else is read again as the on/off switch for captures.
SetStep Pcx(Real* A, int32_t* IA, int& k) {
  int n = 0;
  KWMATCH("filename step cycle fullpalette %", k + 1, n);
  if (tok.badtok == 0) return n == 1 ? PcxName(A, IA, k) : PcxSteps(A, IA, k);
  CLRERR();
  if (SetOnOff(A, IA, k, bcap.ipcxon) == SetStep::kFail) return SetStep::kFail;
  if (bcap.ipcxon) {
    PAGELINE(" PCX file generation is ON. ");
    PAGELINE(" An image will be created at each press of the capture key in graphics mode");
  } else {
    PAGELINE(" PCX file generation is OFF");
  }
  return SetStep::kNext;
}

// Overwrites hcs.aspect, the same field the "aspect" keyword sets, so a custom aspect has to be
// given after the screen-mode keyword to last.
void ScreenMode(int32_t mode, double aspect, int32_t colourScreen) {
  gdev.igrmod = mode;
  hcs.aspect = aspect;
  gdev.icolsc = colourScreen;
}

}  // namespace

// Loads fill-colour order n (1-3) into the fill order; any other n raises the error flag,
// stores nothing and returns 1.
static int FILLSET(Real*, int32_t*, int32_t n) {
  // The second order is the first one reversed; the third runs upwards and leaves out 0, 5 and 7.
  static const int32_t kOrders[3][kFillColourCount] = {
      {13, 12, 4, 6, 14, 10, 2, 11, 3, 9, 1, 7, 8},
      {8, 7, 1, 9, 3, 11, 2, 10, 14, 6, 4, 12, 13},
      {1, 2, 3, 4, 6, 8, 9, 10, 11, 12, 13, 14, 15}};
  // Only the flag is set here; the caller must test the result and raise the actual error, as
  // FillColour does.
  if (n < 1 || n > 3) {
    errs.ierflg = 1;
    return 1;
  }
  for (int i = 0; i < kFillColourCount; ++i) pap.ifilcol[i] = kOrders[n - 1][i];
  return 0;
}

// Tries the keywords in turn. When none fits, k has not moved and kNotMine is returned, so the
// word can still be offered to another group.
SetStep SetAppearanceKeyword(Real* A, int32_t* IA, std::string_view w, int& k) {
  if (w == "_chkesc")
    return SetOnOffReported(A, IA, k, kin.iescpl, " Check for ESC while plotting is ON",
                    " Check for ESC while plotting is OFF");
  if (w == "pcx") return Pcx(A, IA, k);
  if (w == "autoname")
    return SetOnOffReported(A, IA, k, bcap.iautnm, " Auto file naming for bit image files is ON",
                    " Auto file naming for bit image files is OFF");
  if (w == "overwrite")
    return SetOnOffReported(A, IA, k, hcname.iovwrt, " Old files will be automatically overwritten",
                    " Old files will be preserved");
  if (w == "back") return Colour(A, IA, k, pap.iback);
  if (w == "foreground") return Colour(A, IA, k, gdev.ifgcol);
  if (w == "_palette") return SetIntInto(A, IA, k, pap.ipalet);
  if (w == "_monochrome") {
    pap.iback = 2;
    ScreenMode(6, 0.7826, 0);
    return SetStep::kNext;
  }
  if (w == "_cga" || w == "csc") {
    pap.iback = 0;
    ScreenMode(4, 1.16, 0);
    return SetStep::kNext;
  }
  // Unlike the monochrome and CGA keywords, these two leave the background colour alone.
  if (w == "_ega" || w == "_vga") {
    const bool ega = w == "_ega";
    ScreenMode(ega ? 16 : 18, ega ? 1.1 : 1.0, 1);
    return SetStep::kNext;
  }
  if (w == "range") return Range(A, IA, k);
  if (w == "filcolor") return FillColour(A, IA, k);
  if (w == "mode") {
    GRAFMODE(A, IA, k);
    // GRAFMODE's outcome is read from the error flag, which has to be turned into a SetStep here;
    // the overlay options below work the same way.
    return ERRFLG() ? SetStep::kFail : SetStep::kNext;
  }
  if (w == "dxf" || w == "overlay") {
    if (w == "dxf") OVDXFOPT(A, IA, k);
    else OVUSROPT(A, IA, k);
    return ERRFLG() ? SetStep::kFail : SetStep::kNext;
  }
  if (w == "replot") return SetOnOff(A, IA, k, plset.ireplot);
  if (w == "legend") {
    if (SetOnOffReported(A, IA, k, plset.ilegon, " Plot labeling has been turned on", " Plot labeling is suppressed") ==
        SetStep::kFail)
      return SetStep::kFail;
    // ilgoff is kept as the opposite of ilegon, so both must change together: legend on gives 1
    // and 0. A failed read returns before this point.
    plset.ilgoff = 1 - plset.ilegon;
    PAGECLR();
    return SetStep::kNext;
  }
  if (w == "aspect") return RealArg(A, IA, k, hcs.aspect);
  if (w == "vector" || w == "ncontours") {
    const bool vec = w == "vector";
    // A reference to the chosen field, so the message below prints the value just stored.
    int32_t& target = vec ? plset.nvecmx : plset.ncontr;
    if (SetIntInto(A, IA, k, target) == SetStep::kFail) return SetStep::kFail;
    PAGELINE(vec ? " Maximum Number of Vectors = " + ff::I(target, 8)
                 : " Default Number of Contours = " + ff::I(target, 4));
    PAGEBLNK();
    return SetStep::kNext;
  }
  if (w == "pltangle") return RealArg(A, IA, k, plset.pltang);
  if (w == "pltfriction") return RealArg(A, IA, k, plset.pltfri);
  if (w == "pltcohesion") return RealArg(A, IA, k, plset.pltcoh);
  if (w == "plttension") return RealArg(A, IA, k, plset.pltten);
  if (w == "ucs") return RealArg(A, IA, k, plset.ucs);
  if (w == "hbm") return RealArg(A, IA, k, plset.hbm);
  if (w == "hbs") return RealArg(A, IA, k, plset.hbs);
  return SetStep::kNotMine;
}
