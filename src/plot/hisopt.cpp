// The options of the history readers (PLOT history, HISTORY WRITE, DUMP, MAX and LIMITS):
// the histories listed, their range, the x axis, the graph's limits and the curves' pens.
#include <cstdlib>

#include "frame/errors.h"
#include "frame/keywords.h"
#include "frame/tokens.h"
#include "graphics/graph.h"
#include "graphics/kernel.h"
#include "plot/histplot.h"
#include "plot/plotcmd.h"
#include "state/history.h"

namespace {

constexpr const char* kOptionWords =
    "vs begin end skip minimum maximum cross line both color %";

}  // namespace

int HISPLOPT(Real* A, int32_t* IA, int k) {
  if (TOKEN(k).empty()) return 0;
  if (ISHELP(k)) {
    DICTHELP(kOptionWords, k, 1);
    tok.nomore = 1;
    return 0;
  }
  tok.badtok = 0;
  const int32_t code = errs.iercod;
  int32_t n = 0;
  const bool isInt = GETINT(A, IA, k, n) == 0;
  errs.iercod = code;
  tok.badtok = 0;
  tok.nomore = 0;
  if (ERRFLG()) return 1;  // a TALO function named by the token failed
  if (isInt) {
    const int32_t a = std::abs(n);
    if (hpo.begin == -1) {
      hpo.begin = a;
    } else if (hpo.end == -1) {
      hpo.end = a;
    } else if (hpo.skip == -1) {
      hpo.skip = a;
    } else if (hpo.xflag != 0 && hpo.xnum == -1) {
      hpo.xnum = a;
      if (n < 0) hpo.negx = 1;
      int32_t kind = 0, rec = 0;
      HISFIND(A, IA, a, kind, rec);
      if (kind == 1) {
        RAISE(err::kInputHistoryAxis);
        return 1;
      }
      hpo.lastint = -a;
    } else {
      // The list has room for kHistoryListMax entries: a longer one is refused.
      if (hpo.count >= kHistoryListMax) {
        tok.lstarg = k - 1;
        RAISE(err::kTooManyParams);
        return 1;
      }
      hpo.list[hpo.count] = n;
      hpo.style[hpo.count] = 0;
      hpo.colour[hpo.count] = 0;
      hpo.lstyle[hpo.count] = 0;
      hpo.count += 1;
      hpo.lastint = a;
    }
    hpo.itemArg = 1;
    return 1;
  }
  int w = 0;
  KWMATCH(kOptionWords, k, w);
  if (tok.badtok != 0) {
    tok.badtok = 0;
    tok.nomore = 0;
    return 0;
  }
  switch (w) {
    case 1:
      hpo.xflag = 1;
      hpo.xnum = -1;
      return 1;
    case 2: hpo.begin = -1; return 1;
    case 3: hpo.end = -1; return 1;
    case 4: hpo.skip = -1; return 1;
    case 5:
    case 6: {
      double v = 0.0;
      if (GETREAL(A, IA, k + 1, v) != 0) {
        errs.ierflg = 1;
        return 2;
      }
      const bool x = hpo.lastint < 0;
      double* lim = x ? hpo.xlim : hpo.ylim;
      lim[w - 5] = v;
      // The limit asked of the graph's axis.
      if (x) (w == 5 ? greq.xmin : greq.xmax) = v;
      else (w == 5 ? greq.ymin : greq.ymax) = v;
      return 2;
    }
    case 7:
    case 8:
    case 9:
      if (hpo.count > 0) hpo.style[hpo.count - 1] = w == 7 ? 2 : (w == 8 ? 1 : 3);
      return 1;
    default: {
      // A pen modifier: its pen becomes the last listed curve's, the item's pen stays.
      int32_t c0 = 0, s0 = 0;
      GETPEN(c0, s0);
      int32_t p = k + 1;
      tok.badtok = 0;
      tok.nomore = 0;
      PLTMOD(A, IA, p);
      if (ERRFLG()) return p - k + 1;
      if (tok.badtok != 0 || tok.nomore != 0) {
        tok.badtok = 0;
        tok.nomore = 0;
        return 1;
      }
      int32_t c = 0, st = 0;
      GETPEN(c, st);
      if (hpo.count > 0) {
        hpo.colour[hpo.count - 1] = c;
        hpo.lstyle[hpo.count - 1] = st;
      }
      SETPEN(A, IA, c0, s0);
      return p - k + 1;
    }
  }
}
