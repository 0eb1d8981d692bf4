// SET PLOT (hard-copy device, colour mode, page placement, HPGL page range) and the page
// and plotter keywords of SET.
#include <string>
#include <string_view>

#include "frame/errors.h"
#include "frame/keywords.h"
#include "frame/pager.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "graphics/device.h"
#include "graphics/graphics.h"
#include "graphics/hardcopy.h"
#include "graphics/pspage.h"
#include "platform/hcpage.h"
#include "platform/terminal.h"
#include "plot/setplot.h"
#include "state/set.h"

namespace {

constexpr const char* kPlotWords =
    "hpp hp7470a hp7550a hp7475a postscript ps _oland _lte _eta _rinter color _ormal _arge dxf hpgl "
    "windows clipboard emf pcx grayscale bw bmp jpg size drav %";
constexpr const char* kPsOptions = "color grayscale bw a3 a4 a_us %";
constexpr const char* kWinOptions = "color grayscale bw %";
constexpr const char* kBmpOptions = "color grayscale bw size %";

enum PlotWord {
  kHpp = 1, kHp7470a, kHp7550a, kHp7475a, kPostscript, kPs, kRoland, kLte, kEta, kPrinter, kColor,
  kNormal, kLarge, kDxf, kHpgl, kWindows, kClipboard, kEmf, kPcx, kGrayscale, kBw, kBmp, kJpg,
  kSize, kDrav
};

// Fails with error 4 on token k.
bool Bad(int k) {
  tok.lstarg = k - 1;
  RAISE(err::kBadKeyword);
  return false;
}

// The real at token k, or false (flags cleared) when it is missing or not a number.
bool Number(Real* A, int32_t* IA, int k, double& v) {
  if (GETREAL(A, IA, k, v) == 0) return true;
  CLRERR();
  return false;
}

// The HPGL range into its A3 form: the x range widened by the page's aspect.
void ToA3() {
  double* r = hcs.hprng;
  if (r[3] == r[2]) return;
  const double u = (r[1] - r[0]) / (r[3] - r[2]);
  const double x1 = r[0], x2 = r[1];
  r[0] = u * x1;
  r[1] = u * x2;
  r[2] = x1;
  r[3] = x2;
}

// The HPGL range back into its A4 (letter) form.
void ToA4() {
  double* r = hcs.hprng;
  if (r[1] == r[0]) return;
  const double v = (r[3] - r[2]) / (r[1] - r[0]);
  const double y1 = r[2], y2 = r[3];
  r[0] = y1;
  r[1] = y2;
  r[2] = v * y1;
  r[3] = v * y2;
}

void PageA3() {
  if (hcs.ia3pg == 0) ToA3();
  hcs.ia3pg = 1;
  hcs.ia4pg = 0;
}

void PageA4(int a4) {
  if (hcs.ia3pg == 1) ToA4();
  hcs.ia3pg = 0;
  hcs.ia4pg = a4;
}

// Drops the plot file when the device changes to another code: every plot that ends
// closes its file, so one still open belongs to a plot that never ended.
void CloseIfSwitching(int32_t code) {
  if (gdev.ihcdev != code && gdev.plotFileOpen != 0) PlotUnitDiscard();
}

void ResetPlacement() {
  hcs.psoffx = hcs.psoffy = 0;
  hcs.psscx = hcs.psscy = 1;
}

// An optional page range after token k: four reals, the ends of each axis apart.
bool PGRANGE(Real* A, int32_t* IA, int& k) {
  double v[4] = {};
  if (!Number(A, IA, k + 1, v[0])) return true;
  for (int i = 1; i < 4; ++i)
    if (!Number(A, IA, k + 1 + i, v[i])) return Bad(k + 1 + i);
  if (v[0] == v[1] || v[2] == v[3]) return Bad(k + 1);
  for (int i = 0; i < 4; ++i) hcs.hprng[i] = v[i];
  k += 4;
  return true;
}

// Bitmap width and height at k+1 and k+2, each at least 1 and no longer than a bitmap
// page can be.
bool Size(Real* A, int32_t* IA, int& k) {
  int32_t w = 0, h = 0;
  if (GETINT(A, IA, k + 1, w) != 0 || w < 1 || w > kHcBitmapMaxSide) return Bad(k + 1);
  if (GETINT(A, IA, k + 2, h) != 0 || h < 1 || h > kHcBitmapMaxSide) return Bad(k + 2);
  gdev.hcpagex = w;
  gdev.hcpagey = h;
  k += 2;
  return true;
}

// Option words of a device. Returns false on an error; stop is set when the dictionary
// was asked for. k is left on the last option read.
bool Options(Real* A, int32_t* IA, int& k, const char* dict, bool& stop) {
  const std::vector<std::string_view> words = DictWords(dict);
  for (;;) {
    ++k;
    int n = 0;
    KWGET(dict, k, n);
    if (tok.nomore) {
      stop = n == -1;
      tok.nomore = tok.badtok = 0;
      --k;
      return true;
    }
    if (tok.badtok) {
      CLRERR();
      --k;  // the word is read again
      return true;
    }
    const std::string_view w = words[static_cast<size_t>(n - 1)];
    if (w == "color") hcs.ipscol = 1;
    if (w == "grayscale" || w == "bw") hcs.ipscol = 0;
    if (w == "a3") PageA3();
    if (w == "a4") PageA4(1);
    if (w == "a_us") PageA4(0);
    if (w == "size" && !Size(A, IA, k)) return false;
  }
}

// Page placement after the PostScript options: offsets (inches), scales, angle.
bool PsPlacement(Real* A, int32_t* IA, int& k) {
  double a = 0, b = 0, c = 0, d = 0, e = 0;
  if (!Number(A, IA, k + 1, a)) {
    ResetPlacement();
    return true;
  }
  if (!Number(A, IA, k + 2, b)) {
    ++k;  // the lone number is passed over
    return true;
  }
  if (!Number(A, IA, k + 3, c)) return Bad(k + 3);
  if (!Number(A, IA, k + 4, d)) return Bad(k + 4);
  hcs.psoffx = a * 72;
  hcs.psoffy = b * 72;
  hcs.psscx = c;
  hcs.psscy = d;
  k += 4;
  if (Number(A, IA, k + 1, e)) {
    hcs.psrot = e;
    ++k;
  } else {
    hcs.psrot = 90;
  }
  return true;
}

// Page placement of the Windows printer: nothing, or all four numbers.
bool WinPlacement(Real* A, int32_t* IA, int& k) {
  double v[4] = {};
  if (!Number(A, IA, k + 1, v[0])) {
    ResetPlacement();
    return true;
  }
  for (int i = 1; i < 4; ++i)
    if (!Number(A, IA, k + 1 + i, v[i])) return Bad(k + 1 + i);
  hcs.psoffx = v[0] * 72;
  hcs.psoffy = v[1] * 72;
  hcs.psscx = v[2];
  hcs.psscy = v[3];
  k += 4;
  return true;
}

// Pen-plotter models chosen by name: the model's range, A3 form on an A3 page.
void PenPlotter(int model) {
  CloseIfSwitching(kDevHpgl);
  gdev.ihcdev = kDevHpgl;
  hcd.ihproland = model == 4 ? 1 : 0;
  hcd.ihpgen = 0;
  if (model != 1) hcs.iprmf = 0;
  HPREPORT(model);
  if (hcs.ia3pg != 0) {
    ToA3();
    hcs.ia4pg = 0;
  }
}

void SelectPostScript(int32_t prmf) {
  gdev.ihcdev = kDevPostScript;
  hcs.iprmf = prmf;
  PSREPORT();
}

enum class Flow { kNext, kStop, kFail };

Flow Word(Real* A, int32_t* IA, int n, int& k) {
  bool stop = false;
  switch (n) {
    case kHpp:
      if (!PGRANGE(A, IA, k)) return Flow::kFail;
      CloseIfSwitching(kDevHpgl);
      gdev.ihcdev = kDevHpgl;
      hcd.ihproland = hcd.ihpgen = 0;
      hcs.iprmf = 0;
      HPREPORT(6);
      return Flow::kNext;
    case kHp7470a: PenPlotter(1); return Flow::kNext;
    case kHp7550a: PenPlotter(2); return Flow::kNext;
    case kHp7475a: PenPlotter(3); return Flow::kNext;
    case kRoland: PenPlotter(4); return Flow::kNext;
    case kPostscript:
    case kPs:
      CloseIfSwitching(kDevPostScript);
      gdev.ihcdev = kDevPostScript;
      hcs.ipscol = 1;
      if (!Options(A, IA, k, kPsOptions, stop)) return Flow::kFail;
      if (stop) return Flow::kStop;
      hcs.iprmf = 0;
      if (!PsPlacement(A, IA, k)) return Flow::kFail;
      PSREPORT();
      return Flow::kNext;
    case kLte:
    case kEta: SelectPostScript(0); return Flow::kNext;
    case kPrinter: SelectPostScript(1); return Flow::kNext;
    case kColor: hcs.ipscol = 1; return Flow::kNext;
    case kGrayscale:
    case kBw: hcs.ipscol = 0; return Flow::kNext;
    case kNormal: ConWrite("Normal format for HPGL plots\n"); return Flow::kNext;
    case kLarge: ConWrite("Large format for HPGL plots\n"); return Flow::kNext;
    case kDxf: {
      gdev.ihcdev = kDevDxf;
      hcs.iprmf = 0;
      hcd.idxf256 = 0;
      int32_t colours = 0;
      if (GETINT(A, IA, k + 1, colours) == 0) {
        ++k;
        if (colours > 16) hcd.idxf256 = 1;
      } else {
        CLRERR();
      }
      PAGELINE(" Plot device is AutoCAD Drawing Interchange File");
      PAGELINE(hcd.idxf256 ? " Format (*.DXF) at 256 colors " : " Format (*.DXF) at 16 colors ");
      return Flow::kNext;
    }
    case kHpgl: {
      hcs.ipscol = 0;
      hcd.ihpgen = 1;
      int c = 0;
      KWMATCH("color %", k + 1, c);
      if (tok.badtok == 0) {
        hcs.ipscol = 1;
        ++k;
      }
      CLRERR();
      HPREPORT(5);
      if (!PGRANGE(A, IA, k)) return Flow::kFail;
      gdev.ihcdev = kDevHpgl;
      hcd.ihproland = 0;
      return Flow::kNext;
    }
    case kWindows:
      SETWDEV(1);
      hcs.iprmf = 0;
      hcd.ihpgen = 0;
      hcs.ipscol = 1;
      if (!Options(A, IA, k, kWinOptions, stop)) return Flow::kFail;
      if (stop) return Flow::kStop;
      if (!WinPlacement(A, IA, k)) return Flow::kFail;
      hcs.psrot = 90;
      WDREPORT(1);
      return Flow::kNext;
    case kClipboard:
    case kEmf:
    case kPcx:
    case kBmp:
    case kJpg: {
      const int kind = n == kClipboard ? 2 : n == kEmf ? 3 : n == kPcx ? 4 : n == kBmp ? 5 : 6;
      SETWDEV(kind);
      hcs.iprmf = 0;
      hcd.ihpgen = 0;
      ResetPlacement();
      hcs.psrot = 90;
      hcs.ipscol = 1;
      if (!Options(A, IA, k, kBmpOptions, stop)) return Flow::kFail;
      if (stop) return Flow::kStop;
      WDREPORT(kind);
      return Flow::kNext;
    }
    case kSize: return Size(A, IA, k) ? Flow::kNext : Flow::kFail;
    case kDrav:
      gdev.ihcdev = kDevFrontEnd;
      ResetPlacement();
      return Flow::kNext;
    default: return Flow::kNext;
  }
}

SetStep SETPLOT(Real* A, int32_t* IA, int& k) {
  for (;;) {
    ++k;
    int n = 0;
    KWGET(kPlotWords, k, n);
    if (tok.nomore) {
      if (n != -1) --k;  // nothing more: the keyword loop finds the line exhausted
      tok.nomore = tok.badtok = 0;
      return SetStep::kNext;
    }
    if (tok.badtok) {
      Bad(k);
      return SetStep::kFail;
    }
    const Flow f = Word(A, IA, n, k);
    if (f == Flow::kFail) return SetStep::kFail;
    if (f == Flow::kStop) return SetStep::kNext;
  }
}

SetStep Output(Real* A, int32_t* IA, int& k) {
  const int first = k + 1;
  if (TOKEN(first).empty()) {
    tok.lstarg = k;
    RAISE(err::kMissingParameter);
    return SetStep::kFail;
  }
  if (TOKEN(first)[0] != '@' && SetJoinedRest(first).size() > 80) {
    Bad(first);
    return SetStep::kFail;
  }
  int j = first;
  RESTARG(A, IA, j);
  gdev.plotfn = txt::TrimRight(STRARGTXT());
  PAGELINE(" output will be sent to " + gdev.plotfn);
  if (gdev.plotFileOpen != 0) PlotUnitDiscard();  // a plot that never ended
  return SetStep::kEnd;  // the name took the rest of the line
}

}  // namespace

SetStep SetPlotKeyword(Real* A, int32_t* IA, std::string_view w, int& k) {
  if (w == "plot") return SETPLOT(A, IA, k);
  if (w == "a4") {
    PageA4(1);
    return SetStep::kNext;
  }
  if (w == "a3") {
    PageA3();
    return SetStep::kNext;
  }
  if (w == "a_us") {
    PageA4(0);
    return SetStep::kNext;
  }
  if (w == "pslow" || w == "pfast") {
    hcd.ipslow = w == "pslow" ? 1 : 0;
    return SetStep::kNext;
  }
  if (w == "_char") {
    hcd.ichr1 = TOKINT(A, IA, k + 1);
    hcd.ichr2 = TOKINT(A, IA, k + 2);
    CLRERR();
    k += 2;
    return SetStep::kNext;
  }
  if (w == "psterminator") {
    if (SetOnOff(A, IA, k, hcd.ipseot) == SetStep::kFail) return SetStep::kFail;
    if (hcd.ipseot) {
      PAGELINE(" PostScript terminator is enabled.");
      PAGELINE(" An End Of Transmission character (ASCII 4) will");
      PAGELINE(" be written at the end of each PostScript page.");
    } else {
      PAGELINE(" PostScript terminator is disabled");
    }
    return SetStep::kNext;
  }
  if (w == "output") return Output(A, IA, k);
  return SetStep::kNotMine;
}
