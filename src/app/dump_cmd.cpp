// _dump: the main pointers and a stretch of the main array.
#include <cstdlib>

#include "app/commands.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/keywords.h"
#include "app/loopcmds.h"
#include "frame/mainarray.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "platform/terminal.h"
#include "records/gpb.h"

namespace {

constexpr const char* kOffsetWord = "offset %";

void Out(const std::string& line) {
  std::string s = txt::TrimRight(line);
  ConWrite(s + "\n");
  if (prg.ilogon) LogWriteLine(s);
}

std::string Values(std::initializer_list<int32_t> values) {
  std::string s = " ";
  for (int32_t v : values) s += ff::I(v, 9);
  return s;
}

bool IsOffsetWord(int k) {
  int n = 0;
  KWMATCH(kOffsetWord, k, n);
  return tok.badtok == 0;
}

// Refuses token k when it is there and is neither a whole number nor the keyword.
bool BadWord(int k) {
  if (TOKEN(k).empty() || IsOffsetWord(k)) return false;
  CLRERR();
  tok.lstarg = k - 1;
  RAISE(err::kBadInteger);
  return true;
}

}  // namespace

// The arguments of _dump from token 2 on; false with an error raised for a bad one.
static bool DUMPARGS(Real* A, int32_t* IA, int32_t& first, int32_t& last, int32_t& mode) {
  int kwPos = 4;
  if (GETINT(A, IA, 2, first) != 0) {
    if (BadWord(2)) return false;
    first = 1;
    last = marr.mainsz;
    kwPos = 2;
  } else if (GETINT(A, IA, 3, last) != 0) {
    if (BadWord(3)) return false;
    last = marr.mainsz;
    kwPos = 3;
  }
  CLRERR();
  // The first entry must lie in the array; a count or last entry is never negative.
  if (first < 1 || first > marr.mainsz) {
    tok.lstarg = 1;
    RAISE(err::kBadInteger);
    return false;
  }
  if (last < 0) {
    tok.lstarg = 2;
    RAISE(err::kBadInteger);
    return false;
  }
  mode = 0;
  if (!TOKEN(kwPos).empty()) {
    if (!IsOffsetWord(kwPos)) {
      RAISE(err::kBadKeyword);
      return false;
    }
    mode = 1;
  }
  CLRERR();
  return true;
}

static void DUMPCMD(Real* A, int32_t* IA, int32_t first, int32_t last, int32_t mode) {
  const int64_t n = marr.mainsz;
  int64_t lo = first;
  int64_t hi = last;
  if (hi < lo || hi < 1000) hi = lo + hi;
  if (hi > n) hi = n;
  if (lo < 1) return;

  int count = 0;
  PAGEBRK(count);
  if (count < 0) return;
  Out("     mfree      junk   iappnt   iatpnt   iebpnt   ifflpt    iffrpt");
  Out(Values({mp.mfree, mp.junk, mp.iappnt, mp.iatpnt, mp.iebpnt, mp.ifflpt, mp.iffrpt}));
  Out("    igroff   igwpnt   intpnt   ipcpnt   istpnt   isypnt    itbpnt");
  Out(Values({mp.igroff, mp.igwpnt, mp.intpnt, mp.ipcpnt, mp.istpnt, mp.isypnt, mp.itbpnt}));
  Out("    ithpnt   itrpnt");
  Out(Values({mp.ithpnt, mp.itrpnt}));
  Out("");
  Out("");

  if (mode == 1) {
    PAGEBRK(count);
    if (count < 0) return;
    Out(" Numbers are offsets from base of" + ff::I(first, 9));
  }
  // An entry shows as a real when its integer view is too large to be an index or a
  // count (in mura_sp that view is the real's bit pattern).
  const int64_t realBound = 4 * n;
  std::string line;
  int cells = 0;
  for (int64_t k = lo; k <= hi; ++k) {
    if (cells == 0) {
      PAGEBRK(count);
      if (count < 0) return;
    }
    int64_t iv = IA[k];
    std::string value = (iv != 0 && std::llabs(iv) > realBound) ? ff::E(A[k], 14, 6, 1) : ff::I(iv, 14);
    line += " " + ff::I(mode == 1 ? k - first : k, 8) + ":" + value + "\u2502";
    if (++cells == 3) {
      Out(line);
      line.clear();
      cells = 0;
    }
  }
  if (cells > 0) Out(line);
}

// The _dump command: its arguments, then the listing.
void DumpCmd(Real* A, int32_t* IA) {
  int32_t first = 0, last = 0, mode = 0;
  if (!DUMPARGS(A, IA, first, last, mode)) return;
  DUMPCMD(A, IA, first, last, mode);
  CLRERR();
}
