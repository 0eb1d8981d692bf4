// MOVIE: the movie options (capture on or off, file, frames while stepping, frame size,
// palette) and their report lines. Frames are written at plot ends, never here.
#include <string>

#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/keywords.h"
#include "frame/pager.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "graphics/graphics.h"
#include "plot/plot.h"

namespace {

constexpr const char* kMovieWords = "file _iew on off _cx step cycle nstep ncycle size fullpalette %";

void IntervalLine() {
  PAGELINE(" A new bit image file will be created every " + ff::I(plst.movieStepInterval, 9) + " steps");
}

// The step interval at token k; the cycle loop divides by it, so it must be positive.
bool ReadInterval(Real* A, int32_t* IA, int k, int32_t& n) {
  if (!ArgInt(A, IA, k, n)) return false;
  if (n > 0) return true;
  tok.lstarg = k - 1;
  RAISE(err::kBadInteger);
  return false;
}

// step or cycle at token k: [on|off] and the interval; k ends on the last token read.
bool Steps(Real* A, int32_t* IA, int& k) {
  int at = k;
  int32_t flag = 0;
  if (ONOFF(A, IA, at, flag, kMovieWords) == 0) {
    // on, off, nothing, or a MOVIE word left for the next round
    plst.movieBySteps = flag;
    if (flag != 0) {
      const int number = TOKEN(k + 1).empty() ? k + 1 : at + 1;
      int32_t n = 0;
      if (!ReadInterval(A, IA, number, n)) return false;
      plst.movieStepInterval = n;
      at = number;
    }
    k = at;
  } else {
    // Anything else is the interval itself.
    CLRERR();
    int32_t n = 0;
    if (!ReadInterval(A, IA, k + 1, n)) return false;
    plst.movieStepInterval = n;
    plst.movieBySteps = 1;
    ++k;
  }
  if (plst.movieBySteps == 0)
    PAGELINE(" movie image creation during cycling is OFF");
  else
    IntervalLine();
  return true;
}

bool Words(Real* A, int32_t* IA) {
  for (int k = 2;; ++k) {
    int n = 0;
    KWMATCH(kMovieWords, k, n);
    if (tok.nomore) {
      CLRERR();
      if (k == 2) plst.movieOn = 1;
      return true;
    }
    if (tok.badtok) {
      RAISE(err::kBadKeyword);
      return false;
    }
    switch (n) {
      case 1:  // file
        if (!TOKEN(k + 1).empty()) {
          std::string field;
          TOKCOPY(A, IA, k + 1, field, 80);
          plst.movnam = txt::TrimRight(field);
          ++k;
        }
        break;
      case 3: plst.movieOn = 1; break;
      case 4: plst.movieOn = 0; break;
      case 6:
      case 7:
        if (!Steps(A, IA, k)) return false;
        break;
      case 8:
      case 9: {
        int32_t v = 0;
        if (!ReadInterval(A, IA, k + 1, v)) return false;
        plst.movieStepInterval = v;
        ++k;
        IntervalLine();
        break;
      }
      case 10: {
        int32_t w = 0, h = 0;
        if (!ArgInt(A, IA, k + 1, w) || !ArgInt(A, IA, k + 2, h)) return false;
        gdev.movframex = w;
        gdev.movframey = h;
        k += 2;
        PAGELINE(" movie image size is" + ff::I(w, 4) + " by " + ff::I(h, 4));
        break;
      }
      case 11: {
        int32_t flag = 1;
        if (ONOFF(A, IA, k, flag, kMovieWords) != 0) {
          errs.ierflg = 1;
          return false;
        }
        plst.movieFullPalette = flag;
        PAGELINE(flag != 0 ? " movie images will be saved with full palette"
                           : " movie images will be saved with 4 bit palette");
        break;
      }
      default: break;  // _iew, _cx
    }
  }
}

}  // namespace

void MOVIECMD(Real* A, int32_t* IA) {
  Words(A, IA);
  PAGECLR();
}
