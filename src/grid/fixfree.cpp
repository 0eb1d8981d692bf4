// FIX and FREE (fixity bits of grid points) and MARK and UNMARK (the mark bit).
#include "grid/fixfree.h"

#include <string>

#include "frame/alloc.h"
#include "frame/console.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/hooks.h"
#include "frame/keywords.h"
#include "frame/pager.h"
#include "frame/tokens.h"
#include "records/gridrec.h"
#include "grid/range.h"
#include "grid/recaddr.h"
#include "records/gpb.h"
#include "structure/structure.h"

namespace {

// The position of a word here, counted from 1, is its FixWord value and its index in kFixBit, so
// the three lists must keep the same order.
constexpr const char* kFixWords = "x y pp temperature mark saturation nwpp seepage %";
enum FixWord { kX = 1, kY, kPP, kTemp, kMark, kSat, kNWPP, kSeep };
constexpr int32_t kFixBit[] = {0, gf::FIXX, gf::FIXY, gf::FIXPP, gf::FIXTEMP, 0,
                               gf::FIXSAT, gf::FIXNWPP, gf::SEEPAGE};

// The configuration a keyword needs; raises its error when it is missing.
bool Configured(int word) {
  // Words without a case need no option. An error that was already pending also makes the result
  // false.
  switch (word) {
    case kTemp:
      if (!cfg.itherm) RAISE(err::kNoThermalConfig);
      break;
    case kSat:
      if (!cfg.igwflo && !cfg.itpflo) RAISE(err::kNoFlowConfig);
      break;
    case kNWPP:
    case kSeep:
      if (!cfg.itpflo) RAISE(err::kNoFlowConfig);
      break;
    default: break;
  }
  return !ERRFLG();
}

void RefusalLines(int32_t i, int32_t j, bool heading) {
  if (heading) {
    PAGEBLNK();
    PAGELINE(
        " *** FIX/FREE cannot be used for grid-points with applied velocities (use APPLY REMOVE "
        "first)");
  }
  PAGEBLNK();
  PAGELINE("     gridpoint: " + ff::I(i, 8) + ff::I(j, 8));
}

// Lives for one command line and is passed from keyword to keyword.
struct FixState {
  bool onlyMarked = false;
  bool holdTemp = false;  // a FIX temperature value is held for the rest of the line
  double temp = 0.0;
  bool refusedOnce = false;
};

// Applies one keyword to every grid point of the box.
void ApplyWord(Real* A, int32_t* IA, int mode, int word, int32_t i1, int32_t i2, int32_t j1,
               int32_t j2, FixState& st) {
  const int32_t bit = kFixBit[word];
  const bool velocity = word == kX || word == kY;
  for (int32_t j = j1; j <= j2; ++j) {
    for (int32_t i = i1; i <= i2; ++i) {
      const int32_t rs = GPREC(i, j);
      int32_t& flags = IA[rs + gw::FLAGS];
      // Only x and y are refused at a grid point with an applied-velocity record; other keywords
      // on the same line still take effect there.
      if (velocity && IA[rs + gw::APPREC] != 0) {
        // With a front end attached the heading comes once per command; without one it is repeated
        // for each refused grid point.
        RefusalLines(i, j, !st.refusedOnce || !hooks.frontEnd.attached());
        st.refusedOnce = true;
        continue;
      }
      if (st.onlyMarked && !(flags & gf::MARKED)) continue;
      if (mode == 1) flags |= bit;
      else flags &= ~bit;
      // The held value also goes into the temperature-change word as a difference: going from 15
      // to 20 adds 5. This also runs for keywords after the temperature, where the grid point
      // already holds the value.
      if (mode == 1 && st.holdTemp && cfg.itherm && cfg.oftemp > 0) {
        const double old = A[rs + OPTW(cfg.oftemp)];
        A[rs + OPTW(cfg.oftemp)] = static_cast<Real>(st.temp);
        if (cfg.ofdtemp > 0)
          A[rs + OPTW(cfg.ofdtemp)] = static_cast<Real>(A[rs + OPTW(cfg.ofdtemp)] + (st.temp - old));
      }
      // Structure nodes hosted by this grid point carry their own fixity words, which must follow
      // the grid point's x or y state.
      if (velocity) {
        const int fixWord = word == kX ? sn::FIXX : sn::FIXY;
        for (int32_t n = SNFIRST(A, IA); n != 0; n = IA[n + sn::LINK])
          if (IA[n + sn::HOST] == GPINDEX(i, j)) IA[n + fixWord] = mode == 1 ? 1 : 0;
      }
    }
  }
}

void FixFreeBody(Real* A, int32_t* IA, int mode) {
  int32_t i1 = 0, i2 = 0, j1 = 0, j2 = 0, rangePos = 0;
  RNGIJ(A, IA, i1, i2, j1, j2, rangePos);
  if (ERRFLG()) return;
  FixState st;
  {
    // The word mark may stand after the keywords it restricts, so the line is searched for it
    // before any keyword is applied. Not finding it is normal, hence the cleared error.
    int pos = 0;
    KWFIND("mark %", pos);
    st.onlyMarked = pos != 0;
    CLRERR();
  }
  int valueTok = 0;
  // Keywords take effect one at a time, so those before a bad word have already been applied when
  // the error is raised. Running out of words is an error only at the first one.
  for (int k = 2; k < rangePos; ++k) {
    if (k == valueTok) continue;
    int word = 0;
    KWMATCH(kFixWords, k, word);
    if (tok.nomore) {
      if (k == 2) RAISE(err::kMissingParameter);
      return;
    }
    if (tok.badtok) {
      RAISE(err::kBadKeyword);
      return;
    }
    if (word == kMark) continue;
    if (!Configured(word)) return;
    if (word == kTemp && mode == 1) {
      double v = 0.0;
      // The number must lie before the range. In "fix temperature 20 x" token 3 is the value,
      // valueTok makes the loop skip it, and x is taken from token 4.
      if (GETREAL(A, IA, k + 1, v) == 0 && k + 1 < rangePos) {
        st.holdTemp = true;
        st.temp = v;
        valueTok = k + 1;
      }
      // A following word that is not a number is simply the next keyword, so the failed read must
      // leave no error behind.
      CLRERR();
    }
    ApplyWord(A, IA, mode, word, i1, i2, j1, j2, st);
  }
}

}  // namespace

// FIX (mode 1) and FREE (mode 2): keyword [keyword ...] [value after temperature] [mark] [range].
void FIXFREE(Real* A, int32_t* IA, int mode) {
  int word = 0;
  KWGET(kFixWords, 2, word);
  CLRERR();
  BUSYMSG(A, IA, 1);
  FixFreeBody(A, IA, mode);
  BUSYMSG(A, IA, 2);
  PAGECLR();
}

// MARK (mode 1) and UNMARK (mode 2) [range].
void MARKCMD(Real* A, int32_t* IA, int mode) {
  int32_t i1 = 0, i2 = 0, j1 = 0, j2 = 0, rangePos = 0;
  RNGIJ(A, IA, i1, i2, j1, j2, rangePos);
  // A bad range ends the command before any mark changes.
  if (ERRFLG()) return;
  if (rangePos > 2 && NTOKENS() >= 2) {
    PAGELINE(" Warning! items that precede the range are ignored");
    PAGEBLNK();
  }
  if (rangePos == 40) {
    PAGELINE(mode == 1 ? " Note: all grid-points have been marked"
                       : " Note: all grid-points have been unmarked");
    PAGEBLNK();
  }
  for (int32_t j = j1; j <= j2; ++j)
    for (int32_t i = i1; i <= i2; ++i) {
      // Only the mark bit changes; the fixity bits share this word and must survive.
      int32_t& flags = IA[GPREC(i, j) + gw::FLAGS];
      if (mode == 1) flags |= gf::MARKED;
      else flags &= ~gf::MARKED;
    }
  PAGECLR();
}
