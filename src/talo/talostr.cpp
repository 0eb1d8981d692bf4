// Packed TALO strings: packing, making, joining, comparing and releasing.
#include "talo/talostr.h"

#include <algorithm>

#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/pager.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "talo/talo.h"

namespace {

// Index 0 or below counts as the empty string and a negative stored length as 0, so copying,
// joining and comparing accept a missing string.
int32_t Len(const int32_t* IA, int32_t s) { return s > 0 ? std::max(IA[s + tstr::LEN], 0) : 0; }

// A new string record for n characters, its length set; 0 when the array is full.
int32_t Allocate(Real* A, int32_t* IA, int32_t n) {
  int32_t s = 0;
  // One word more than the text for the length: n = 5 needs 2 text words, so 3 in all. TSTRFREE
  // works out the same size again from the stored length.
  GETMEM(A, IA, TSTRWRDS(n) + 1, s);
  if (ERRFLG()) return 0;
  IA[s + tstr::LEN] = n;
  return s;
}

// Packs the characters given one by one into the words of a string.
class Packer {
 public:
  Packer(int32_t* IA, int32_t s) : IA_(IA), word_(s + tstr::TEXT) {}
  void Put(unsigned char c) {
    buf_[static_cast<size_t>(n_++)] = c;
    if (n_ == 4) Flush();
  }
  // Must follow the last Put: until then up to three characters sit in buf_ and are not yet in the
  // record. With nothing pending it writes no word.
  void Flush() {
    if (n_ == 0) return;
    for (int i = n_; i < 4; ++i) buf_[static_cast<size_t>(i)] = ' ';
    IA_[word_++] = TSTRCAP(buf_);
    n_ = 0;
  }

 private:
  int32_t* IA_;
  int32_t word_;
  std::array<unsigned char, 4> buf_{};
  int n_ = 0;
};

}  // namespace

std::array<unsigned char, 4> TSTRUNPK(int32_t word) {
  // Unsigned, so that a word with its top bit set shifts in zeros.
  const auto u = static_cast<uint32_t>(word);
  return {static_cast<unsigned char>(u & 0xFFu), static_cast<unsigned char>((u >> 8) & 0xFFu),
          static_cast<unsigned char>((u >> 16) & 0xFFu), static_cast<unsigned char>(u >> 24)};
}

int32_t TSTRCAP(const std::array<unsigned char, 4>& c) {
  const uint32_t u = static_cast<uint32_t>(c[0]) | (static_cast<uint32_t>(c[1]) << 8) |
                     (static_cast<uint32_t>(c[2]) << 16) | (static_cast<uint32_t>(c[3]) << 24);
  return static_cast<int32_t>(u);
}

void TSTRPACK(Real*, int32_t* IA, int32_t index, int32_t nw, int32_t p) {
  // Padded to the full width, so that columns past the typed text read as blanks and the index
  // below stays inside the string.
  const std::string line = txt::Pad(tok.inplin, kLineCols);
  for (int32_t m = 0; m < nw; ++m) {
    std::array<unsigned char, 4> c{};
    for (int32_t b = 0; b < 4; ++b) {
      // With p = 79 the word takes columns 79, 80, 80, 80; a position below 1 takes column 1.
      const int32_t q = std::clamp(p + 4 * m + b, 1, kLineCols);
      c[static_cast<size_t>(b)] = static_cast<unsigned char>(line[static_cast<size_t>(q - 1)]);
    }
    IA[index + m] = TSTRCAP(c);
  }
}

// Character c (from 1) of string s.
static unsigned char TSTRCHR(const int32_t* IA, int32_t c, int32_t s) {
  // Character 5 is in word (5+3)/4 = 2, byte 4 mod 4 = 0.
  return TSTRUNPK(IA[s + (c + 3) / 4])[static_cast<size_t>((c - 1) % 4)];
}

int32_t TSTRNEW(Real* A, int32_t* IA, int32_t first, int32_t last) {
  // Columns 3 to 7 give n = 5; a last column before the first gives an empty string, which still
  // has its length word.
  const int32_t n = std::max(last - first + 1, 0);
  const int32_t s = Allocate(A, IA, n);
  if (s == 0) return 0;
  TSTRPACK(A, IA, s + tstr::TEXT, TSTRWRDS(n), first);
  return s;
}

int32_t TSTRCOPY(Real* A, int32_t* IA, int32_t s) {
  const int32_t n = Len(IA, s);
  const int32_t c = Allocate(A, IA, n);
  if (c == 0) return 0;
  std::copy_n(IA + s + tstr::TEXT, TSTRWRDS(n), IA + c + tstr::TEXT);
  return c;
}

void TSTRFREE(Real* A, int32_t* IA, int32_t s) {
  if (s <= 0) return;
  // The length must be unchanged since allocation, or the wrong number of words is released.
  FREEMEM(A, IA, TSTRWRDS(Len(IA, s)) + 1, s);
}

int32_t TSTRCAT(Real* A, int32_t* IA, int32_t s1, int32_t s2) {
  const int32_t n1 = Len(IA, s1);
  const int32_t n2 = Len(IA, s2);
  const int32_t s = Allocate(A, IA, n1 + n2);
  if (s == 0) return 0;
  Packer out(IA, s);
  // Repacked by character because the second string seldom starts on a word boundary: after n1 = 3
  // its first character fills byte 3 of word 1.
  for (int32_t c = 1; c <= n1; ++c) out.Put(TSTRCHR(IA, c, s1));
  for (int32_t c = 1; c <= n2; ++c) out.Put(TSTRCHR(IA, c, s2));
  out.Flush();
  return s;
}

int TSTRCMP(Real*, int32_t* IA, int32_t s1, int32_t s2, int32_t test, bool& result) {
  result = false;
  if (test != ttest::EQ && test != ttest::NE) {
    PAGELINE(" *** Invalid string comparison test", 0);
    PAGECLR();
    return 1;
  }
  const int32_t n = Len(IA, s1);
  // Unequal lengths settle it, so "ab" and "ab" with a trailing blank differ; the filler bytes
  // past the length are not compared.
  bool equal = n == Len(IA, s2);
  for (int32_t c = 1; equal && c <= n; ++c) equal = TSTRCHR(IA, c, s1) == TSTRCHR(IA, c, s2);
  result = test == ttest::EQ ? equal : !equal;
  return 0;
}

void TSTRLINE(Real*, int32_t* IA, int32_t& lineRec) {
  if (lineRec <= 0) {
    lineRec = 0;
    return;
  }
  std::string line;
  line.reserve(kLineCols);
  for (int32_t w = 0; w < tcmdline::TEXTWORDS; ++w)
    for (unsigned char c : TSTRUNPK(IA[lineRec + tcmdline::TEXT + w])) line += static_cast<char>(c);
  tok.inplin = line;
  // Moves the caller on to the next line record, so repeated calls walk the list; the record just
  // read is not freed here.
  lineRec = IA[lineRec + tcmdline::LINK];
}

int32_t TaloStringAlloc(Real* A, int32_t* IA, int32_t n) { return Allocate(A, IA, std::max(n, 0)); }

int32_t TaloStringMake(Real* A, int32_t* IA, std::string_view text) {
  // The length counts bytes, so a two-byte UTF-8 character adds 2.
  const int32_t s = Allocate(A, IA, static_cast<int32_t>(text.size()));
  if (s == 0) return 0;
  Packer out(IA, s);
  for (char c : text) out.Put(static_cast<unsigned char>(c));
  out.Flush();
  return s;
}

std::string TaloStringText(const int32_t* IA, int32_t s) {
  const int32_t n = Len(IA, s);
  std::string text;
  text.reserve(static_cast<size_t>(n));
  for (int32_t c = 1; c <= n; ++c) text += static_cast<char>(TSTRCHR(IA, c, s));
  return text;
}
