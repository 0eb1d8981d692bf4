// The front end's console and record texts kept in the main array with a saved model:
// two UTF-16 characters per entry of the integer view.
#include <string>

#include "bridge/bridge.h"
#include "bridge/drav.h"
#include "frame/alloc.h"
#include "frame/errors.h"
#include "records/gpb.h"

namespace {

int32_t BlockSize(int32_t n) { return (n + 1) / 2 + 1; }

// A stored block that lies inside the used part of the array.
bool Plausible(int32_t index, int32_t n) {
  return index >= 1 && n >= 0 && n < mp.mfree && index + BlockSize(n) <= mp.mfree;
}

void Release(Real* A, int32_t* IA, int32_t& index, int32_t& n) {
  if (index != 0 && Plausible(index, n)) FREEMEM(A, IA, BlockSize(n), index);
  index = 0;
  n = 0;
}

void StoreDravText(Real* A, int32_t* IA, const std::u16string& s, int32_t& index, int32_t& n) {
  const auto len = static_cast<int32_t>(s.size());
  int32_t b = 0;
  GETMEM(A, IA, BlockSize(len), b);
  if (ERRFLG() || b == 0) {
    RAISE(err::kMemory);
    return;
  }
  for (int32_t k = 0; k < len; ++k) {
    auto& w = reinterpret_cast<uint32_t&>(IA[b + k / 2]);
    w |= static_cast<uint32_t>(s[static_cast<size_t>(k)]) << (16 * (k % 2));
  }
  index = b;
  n = len;
}

std::u16string LoadDravText(const int32_t* IA, int32_t index, int32_t n) {
  std::u16string s(static_cast<size_t>(n), u'\0');
  for (int32_t k = 0; k < n; ++k)
    s[static_cast<size_t>(k)] = static_cast<char16_t>(static_cast<uint32_t>(IA[index + k / 2]) >> (16 * (k % 2)));
  return s;
}

void Fetch(Real* A, int32_t* IA, bool (FrontEnd::*get)(std::u16string&), int32_t& index, int32_t& n) {
  // The blocks of an earlier SAVE are given back first.
  Release(A, IA, index, n);
  std::u16string s;
  if (!(DravFrontEnd()->*get)(s)) return;
  StoreDravText(A, IA, s, index, n);
}

void Restore(Real* A, int32_t* IA, void (FrontEnd::*set)(const std::u16string*), int32_t& index, int32_t& n) {
  if (index == 0) return;
  if (n <= 0) {
    (DravFrontEnd()->*set)(nullptr);
  } else if (Plausible(index, n)) {
    const std::u16string s = LoadDravText(IA, index, n);
    (DravFrontEnd()->*set)(&s);
  }
  Release(A, IA, index, n);
}

}  // namespace

void FetchDravTexts(Real* A, int32_t* IA) {
  if (!drav.attached || !DravFrontEnd()) return;
  Fetch(A, IA, &FrontEnd::GetRecord, dtx.irectx, dtx.nrecch);
  if (ERRFLG()) return;
  Fetch(A, IA, &FrontEnd::GetConsole, dtx.icontx, dtx.nconch);
}

void RestoreDravTexts(Real* A, int32_t* IA) {
  if (!drav.attached || !DravFrontEnd()) return;
  Restore(A, IA, &FrontEnd::SetRecord, dtx.irectx, dtx.nrecch);
  Restore(A, IA, &FrontEnd::SetConsole, dtx.icontx, dtx.nconch);
}
