// Reading histories back: the sample iterator, the tables of HISTORY WRITE and DUMP, the
// limits of HISTORY MAX and LIMITS, and the list of histories.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/keywords.h"
#include "frame/pager.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "records/gpb.h"
#include "state/history.h"

namespace {

// Serves histories one sample at a time and builds tables, extreme values and a list from them.
// The table and limits loops start HISNEXT with state 1 and call it until state leaves 0. Its
// position stays in the shared hit between calls, so one series must finish before another starts.
// Callers set the number, range, skip and sign options in hpo first. Input histories are read from
// A, sampled ones block by block through HISRREC.
int32_t Truncated(double v) {
  // The negated test also catches NaN, which becomes 2000000000. Casting a double outside the
  // int32_t range is undefined, so 3.0e9 is limited before the cast.
  if (!(std::fabs(v) < 2.0e9)) return v < 0 ? -2000000000 : 2000000000;
  return static_cast<int32_t>(v);
}

// Reads the header of the block at hit.blk; false at the end of the completed blocks or
// on a read error (raised).
bool ReadHeader(Real* A, int32_t* IA) {
  // hslast moves only when HistoryRunEnd closes a block, so samples of a run still in progress are
  // not reached.
  if (hit.blk > hst.hslast) return false;
  double v[4] = {};
  for (int n = 0; n < 4; ++n) {
    HISRREC(A, IA, v[n], hit.blk + n);
    if (ERRFLG()) return false;
  }
  hit.count = Truncated(v[0]);
  hit.bnhist = Truncated(v[1]);
  hit.first = Truncated(v[2]);
  hit.interval = Truncated(v[3]);
  hit.header = true;
  // A negative count or width would send the step to the next block backwards.
  return hit.count >= 0 && hit.bnhist >= 0;
}

std::string SampleLine(double x, double y) {
  return ff::X(7) + ff::E(x, 17, 7, 1, 3) + ff::X(10) + ff::E(y, 17, 7, 1, 3);
}

}  // namespace

void HISNEXT(Real* A, int32_t* IA, int32_t number, double& x, double& y, int32_t& state,
             int32_t& cycle) {
  if (state == 1) {
    hit = HistoryIterator{};
    state = 0;
  }
  if (number < 0) {
    hpo.negy = 1;
    number = -number;
  }
  x = 0.0;
  y = 0.0;
  // The reset leaves last at 0, so the lookup runs on the first call of a series; later calls
  // reuse kind, rec and xslot.
  if (number != hit.last) {
    HISFIND(A, IA, number, hit.kind, hit.rec);
    if (hit.rec == 0) {
      state = -2;
      return;
    }
    if (hpo.xflag != 0) {
      if (hpo.xnum < 0) {
        hpo.negx = 1;
        hpo.xnum = -hpo.xnum;
      }
      int32_t kind = 0, rec = 0;
      HISFIND(A, IA, hpo.xnum, kind, rec);
      // An input history has no slot in the scratch blocks, so it cannot supply x.
      if (kind == 1) {
        RAISE(err::kInputHistoryAxis);
        state = -2;
        return;
      }
      if (rec == 0) {
        state = -2;
        return;
      }
      hit.xslot = IA[rec + hr::SLOT];
    }
  }
  if (hit.kind == 1) {
    const int32_t r = hit.rec;
    hit.k += 1;
    if (hit.k > IA[r + ih::N]) {
      state = -1;
      return;
    }
    // Samples count from 1 and time from 0: with DT 0.5, the third sample has x = 1.0.
    y = A[IA[r + ih::VALUES] + hit.k - 1];
    x = (hit.k - 1) * double(A[r + ih::DT]);
    // For an input history the cycle is the sample index, so begin and end select by sample
    // position.
    cycle = hit.k;
  } else {
    const int32_t slot = IA[hit.rec + hr::SLOT];
    hit.idx += 1;
    if (hit.blk == 0) {
      hit.blk = 1;
      hit.header = false;
    }
    for (;;) {
      if (!hit.header && !ReadHeader(A, IA)) {
        state = -1;
        return;
      }
      // A block from before a history was created is narrower: slot 3 is absent where bnhist is 2,
      // and the whole block is passed over. A block without samples is skipped too.
      if (hit.idx <= hit.count && slot <= hit.bnhist &&
          (hpo.xflag == 0 || hit.xslot <= hit.bnhist))
        break;
      // Four header records precede the values: blk 1 with 5 samples of 3 values puts the next
      // block at 20.
      const int64_t next = int64_t(hit.blk) + 4 + int64_t(hit.count) * hit.bnhist;
      if (next > hst.hslast) {
        state = -1;
        return;
      }
      hit.blk = static_cast<int32_t>(next);
      hit.idx = 1;
      hit.header = false;
    }
    // Records and cycles in 64 bits: the header words of a block are whatever it holds.
    const int64_t r = int64_t(hit.blk) + 3 + int64_t(hit.idx - 1) * hit.bnhist;
    // r is the record just before the sample's first value: with blk 1, idx 2 and bnhist 3 it is
    // 7, so slot 1 is record 8.
    if (r + (hpo.xflag != 0 ? std::max(slot, hit.xslot) : slot) > std::numeric_limits<int32_t>::max()) {
      RAISE(err::kHistoryRead);
      state = -1;
      return;
    }
    HISRREC(A, IA, y, static_cast<int32_t>(r + slot));
    if (ERRFLG()) {
      state = -1;
      return;
    }
    // With first 100 and interval 10, the third sample is at cycle 120.
    const int64_t at = int64_t(hit.idx - 1) * hit.interval + hit.first;
    cycle = static_cast<int32_t>(
        std::clamp<int64_t>(at, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    if (hpo.xflag != 0) {
      HISRREC(A, IA, x, static_cast<int32_t>(r + hit.xslot));
      if (ERRFLG()) {
        state = -1;
        return;
      }
    } else {
      x = static_cast<double>(at);
    }
  }
  // Signs change last, so cycle keeps its own sign and range tests are unaffected.
  if (hpo.negx != 0) x = -x;
  if (hpo.negy != 0) y = -y;
  hit.last = number;
}

void HISEXTR(Real* A, int32_t* IA, double& xmin, double& xmax, double& ymin, double& ymax) {
  if (hpo.skip <= 0) hpo.skip = 1;
  const int32_t skip = hpo.skip;
  xmin = ymin = 1.0e20;
  xmax = ymax = -1.0e20;
  int32_t state = 1, cycle = 0, count = 0;
  double x = 0, y = 0;
  for (;;) {
    HISNEXT(A, IA, hpo.current, x, y, state, cycle);
    if (ERRFLG() || state != 0) return;
    ++count;
    // count includes samples before begin: skip 3 takes the 3rd, 6th and 9th of the whole series,
    // wherever begin falls.
    if (cycle < hpo.begin || cycle > hpo.end || count % skip != 0) continue;
    xmin = std::min(xmin, x);
    xmax = std::max(xmax, x);
    ymin = std::min(ymin, y);
    ymax = std::max(ymax, y);
  }
}

void HISTABL(Real* A, int32_t* IA, int mode) {
  const bool screen = mode == 1;
  if (!screen && hfs.hisFile == nullptr) return;
  auto out = [&](const std::string& line, int pmode, int slot) {
    if (screen) {
      PAGELINE(line, pmode, slot);
    } else {
      std::fputs((txt::TrimRight(line) + "\n").c_str(), hfs.hisFile);
    }
  };
  const int32_t skip = std::max(hpo.skip, 1);
  std::string xtitle = txt::Pad("Number of Cyc.", 25);
  if (hpo.xflag != 0) {
    int32_t kind = 0, rec = 0;
    HISFIND(A, IA, std::abs(hpo.xnum), kind, rec);
    if (rec == 0) return;
    if (kind == 1) {
      RAISE(err::kInputHistoryAxis);
      return;
    }
    xtitle = HISTITLE(IA, 0, rec, 25);
  }
  for (int e = 0; e < hpo.count; ++e) {
    const int32_t number = std::abs(hpo.list[e]);
    hpo.current = number;
    // Set anew for each entry, so one negated history does not negate the next.
    hpo.negy = hpo.list[e] < 0 ? 1 : 0;
    int32_t kind = 0, rec = 0;
    HISFIND(A, IA, number, kind, rec);
    // An unknown number ends the table; entries after it are not printed, but the output is still
    // finished below.
    if (rec == 0) break;
    const std::string ytitle = HISTITLE(IA, kind, rec, 25);
    std::string head = "History " + ff::I(number, 2);
    // An input history is always tabulated against time, even when an x-axis history is named.
    if (kind != 1)
      head += hpo.xflag != 0 ? " vs " + ff::I(std::abs(hpo.xnum), 2) : " vs Number of Cycles";
    out(head, 1, 1);
    out(std::string(34, '-'), 1, 2);
    out(ff::X(3) + (kind == 1 ? txt::Pad("     Time", 25) : xtitle) + ff::X(2) + ytitle, 1, 1);
    out("     ---------------------      ---------------------", 1, 2);
    int32_t state = 1, cycle = 0, count = 0;
    double x = 0, y = 0;
    for (;;) {
      HISNEXT(A, IA, number, x, y, state, cycle);
      if (state != 0 || ERRFLG()) break;
      ++count;
      if (cycle < hpo.begin) continue;
      if (cycle <= hpo.end && count % skip == 0) out(SampleLine(x, y), 0, 0);
    }
    if (ERRFLG()) break;
  }
  if (screen)
    PAGECLR();
  else
    std::fflush(hfs.hisFile);
}

void HISLIMS(Real* A, int32_t* IA) {
  for (int e = 0; e < hpo.count; ++e) {
    const int32_t number = std::abs(hpo.list[e]);
    hpo.current = number;
    hpo.negy = hpo.list[e] < 0 ? 1 : 0;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    // A number with no history raises no error here, so its limits print as the starting values
    // 1.0e20 and -1.0e20.
    HISEXTR(A, IA, xmin, xmax, ymin, ymax);
    if (ERRFLG()) break;
    PAGELINE(" hist." + ff::I(number, 3) + " xmin =" + ff::E(xmin, 12, 4, 1) + ff::X(5) +
             " xmax =" + ff::E(xmax, 12, 4, 1));
    PAGELINE("          ymin =" + ff::E(ymin, 12, 4, 1) + ff::X(5) + " ymax =" +
             ff::E(ymax, 12, 4, 1));
  }
  PAGECLR();
}

void HISLIST(Real* A, int32_t* IA) {
  PAGELINE("   #  Type  Title");
  PAGELINE(" ---- ----- ------------------------------");
  // The chain is kept in ascending order, so the list comes out sorted by number.
  for (int32_t l = hst.ihsnum; l != 0; l = IA[l + hn::LINK]) {
    const int32_t number = IA[l + hn::NUMBER];
    int32_t kind = 0, rec = 0;
    HISFIND(A, IA, number, kind, rec);
    const bool input = IA[l + hn::INPUT] == 1;
    PAGELINE(" " + ff::I(number, 4) + ff::X(3) + (input ? "Inp" : "Out") + ff::X(2) +
             HISTITLE(IA, input ? 1 : 0, rec, 30));
  }
  PAGECLR();
}
