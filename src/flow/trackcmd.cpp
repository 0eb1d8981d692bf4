// TRACK: seeds particles at points or along a line, sets the tortuosity, lists and writes
// the tracks.
#include "flow/track.h"
#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/keywords.h"
#include "frame/tokens.h"
#include "records/gpb.h"

namespace {

constexpr const char* kTrackWords = "line tortuosity list write dump %";
// The values follow the word order in kTrackWords, counted from 1; a word added to one must be
// added at the same place in the other.
enum TrackWord { kLine = 1, kTortuosity, kList, kWrite, kDump };

// Seeds one particle; a point that cannot be placed keeps its code for the end of the
// command and does not stop it.
void Seed(Real* A, int32_t* IA, int32_t list, double x, double y, int32_t& pending) {
  TRKSEED(A, IA, list, x, y);
  if (!ERRFLG()) return;
  // A later failure replaces an earlier one, so the last code is the one reported.
  pending = errs.iercod;
  CLRERR();
}

}  // namespace

void TRACKCMD(Real* A, int32_t* IA) {
  if (grd.izones < 1 || grd.jzones < 1) {
    RAISE(err::kNoGrid);
    return;
  }
  if (mp.itrpnt == 0) {
    int32_t list = 0;
    GETMEM(A, IA, trl::SIZE, list);
    if (ERRFLG()) return;
    A[list + trl::TORTUOSITY] = 1.0;
    // Set only once the allocation has succeeded, so a failed TRACK leaves the model without a
    // list.
    mp.itrpnt = list;
  }
  const int32_t list = mp.itrpnt;
  int32_t pending = 0;
  for (int k = 2;;) {
    int word = 0;
    KWGET(kTrackWords, k, word);
    if (tok.nomore) {
      if (k == 2 && word != -1) RAISE(err::kMissingParameter);
      break;
    }
    // Anything that is not a keyword is read as the x of a coordinate pair, with y in the next
    // token.
    if (tok.badtok) {
      double x = 0, y = 0;
      if (!ArgReal(A, IA, k, x) || !ArgReal(A, IA, k + 1, y)) return;
      Seed(A, IA, list, x, y, pending);
      k += 2;
      continue;
    }
    switch (word) {
      case kLine: {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        int32_t n = 0;
        if (!ArgReal(A, IA, k + 1, x1) || !ArgReal(A, IA, k + 2, y1) || !ArgReal(A, IA, k + 3, x2) ||
            !ArgReal(A, IA, k + 4, y2) || !ArgInt(A, IA, k + 5, n))
          return;
        // At least two points are needed, because the spacing divides by n - 1.
        if (n <= 1) {
          RAISE(err::kSegmentPoints);
          return;
        }
        const double dx = x2 - x1, dy = y2 - y1;
        if (dx * dx + dy * dy < 1e-40) {
          RAISE(err::kZeroSegment);
          return;
        }
        // Both ends are included: x from 0 to 10 with n = 5 seeds 0, 2.5, 5, 7.5 and 10.
        for (int32_t m = 0; m < n; ++m)
          Seed(A, IA, list, x1 + m * dx / (n - 1), y1 + m * dy / (n - 1), pending);
        k += 6;
        break;
      }
      case kTortuosity: {
        double t = 0;
        if (!ArgReal(A, IA, k + 1, t)) return;
        A[list + trl::TORTUOSITY] = static_cast<Real>(t);
        k += 2;
        break;
      }
      case kList:
        TRKLIST(A, IA);
        ++k;
        break;
      case kWrite:
      case kDump:
        TRKWRITE(A, IA, word == kWrite ? 2 : 1);
        if (ERRFLG()) return;
        ++k;
        break;
      default: ++k; break;
    }
  }
  // Seeding failures surface only here, after the other points have been tried, and an error
  // already raised takes precedence.
  if (!ERRFLG() && pending != 0) RAISECODE(pending);
}
