// The modifiers of a PLOT item: limits and interval, colour words, the line profile, fills
// and blocks, the active and the user colour order, the alias caption.
#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <string>

#include "frame/errors.h"
#include "frame/keywords.h"
#include "frame/tokens.h"
#include "graphics/appearance.h"
#include "graphics/device.h"
#include "graphics/hardcopy.h"
#include "graphics/graphics.h"
#include "graphics/kernel.h"
#include "grid/table.h"
#include "plot/contour.h"
#include "plot/plot.h"
#include "plot/plotcmd.h"

namespace {

// The pen of colour word w (4-19): six words take a grey level on a monochrome screen.
void ColourPen(Real* A, int32_t* IA, int w) {
  static constexpr int32_t kColour[16] = {2, 3, 4, 5, 14, 7, 0, 1, 6, 8, 9, 10, 11, 12, 13, 15};
  static constexpr int32_t kGrey[16] = {1, 1, 2, 2, 3, 3, 0, 1, 6, 8, 9, 10, 11, 12, 13, 15};
  const int32_t c = kColour[w - 4];
  SETPEN(A, IA, gdev.icolsc != 0 ? c : kGrey[w - 4], c);
}

}  // namespace

void PLTMOD(Real* A, int32_t* IA, int32_t& k) {
  int w = 0;
  KWGET(kPlotModifierDictionary, k, w);
  if (w < 1 || tok.badtok != 0 || tok.nomore != 0) return;
  double v = 0;
  switch (w) {
    case 1:
      if (ArgReal(A, IA, ++k, v)) plmod.pltmax = v;
      return;
    case 2:
      if (ArgReal(A, IA, ++k, v)) plmod.pltint = v;
      return;
    case 3: plmod.izero = 1; return;
    case 20: {
      // A token "liner" in the command names the liner item: line is then no modifier.
      int pos = 0;
      KWFINDX("liner %", pos);
      tok.badtok = 0;
      if (pos != 0) {
        tok.nomore = 1;
        return;
      }
      plps.iline = 1;
      for (int n = 0; n < 5; ++n) {
        if (!ArgReal(A, IA, ++k, v)) return;
        prfl.line[n] = v;
      }
      prfl.iprofm = 2;
      int marks = 0;
      KWMATCH("line cross both %", k + 1, marks);
      if (tok.badtok == 0 && tok.nomore == 0 && marks >= 1) {
        prfl.iprofm = marks;
        ++k;
      }
      tok.badtok = 0;
      tok.nomore = 0;
      return;
    }
    case 21:
      // A pen plotter draws no fills; the HPGL printer does.
      if (cdev.ipldev == kDevHpgl && hcd.ihpgen == 0) {
        RAISE(err::kHpglFill);
        return;
      }
      plmod.ifill = 1;
      return;
    case 22:
      if (ArgReal(A, IA, ++k, v)) plmod.pltmin = v;
      return;
    case 23: {
      int32_t n = 0;
      if (!ArgInt(A, IA, ++k, n)) return;
      PALSEL(A, IA, n == INT32_MIN ? 1 : -n);
      if (ERRFLG()) {
        tok.lstarg = k - 1;
        RAISE(err::kColourOrder);
      }
      return;
    }
    case 24: {
      // The whole order is read first: a value that is no colour keeps the user order.
      int32_t t = 0;
      if (!ArgInt(A, IA, ++k, t)) return;
      int32_t order[kFillColourCount] = {};
      for (int32_t n = 1; n <= kFillColourCount; ++n) {
        double y = 0;
        TABLOOK(A, IA, double(n), t, y);
        if (ERRFLG()) return;
        const double c = std::round(y);
        if (!(c >= 0 && c <= 15)) {
          tok.lstarg = k - 1;
          RAISE(err::kBadInteger);
          return;
        }
        order[n - 1] = int32_t(c);
      }
      std::copy(std::begin(order), std::end(order), std::begin(pap.ifilcol));
      return;
    }
    case 25: plps.iabsol = 1; return;
    case 26: plps.invers = 1; return;
    case 27:
      if (cdev.ipldev == kDevHpgl) {
        RAISE(err::kHpglFill);
        return;
      }
      plmod.iblock = 1;
      return;
    case 28: return;
    case 29: {
      ++k;
      const std::string_view t = TOKEN(k);
      if (t.empty()) return;
      std::string text(t);
      if (text[0] == '"' || text[0] == '\'') text = text.size() > 2 ? text.substr(1, text.size() - 2) : "";
      plmod.aliastx = std::string(80, ' ');
      plmod.aliastx.replace(0, std::min<size_t>(text.size(), 80), text.substr(0, 80));
      plmod.ialias = 1;
      return;
    }
    case 30: SETPEN(A, IA, gdev.ibgcol, gdev.ibgcol); return;
    case 31: plps.nopast = 1; return;
    default: ColourPen(A, IA, w); return;
  }
}
