// Packed TALO strings: a TaloString is word 0 the length L and words 1..(L+3)/4 the
// characters, four to a word, character c in byte (c-1) mod 4 of word (c+3)/4, byte 0
// lowest. Every byte value is kept, so UTF-8 text survives packing. Bytes of the last
// word beyond L carry no meaning.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "frame/build.h"
#include "talo/talorec.h"

namespace tstr {
inline constexpr int LEN = 0;
inline constexpr int TEXT = 1;
}  // namespace tstr

// Packing.
// Words of a string of n characters; worked in 64 bits, so that it holds up to INT32_MAX.
inline constexpr int32_t TSTRWRDS(int32_t n) {
  return static_cast<int32_t>((static_cast<int64_t>(n) + 3) / 4);
}
std::array<unsigned char, 4> TSTRUNPK(int32_t word);
int32_t TSTRCAP(const std::array<unsigned char, 4>& c);
// Packs nw words at IA[index..] from the input line, word m taking the characters at
// positions p+4(m-1)..p+4(m-1)+3; a position past 80 takes the character at 80.
void TSTRPACK(Real* A, int32_t* IA, int32_t index, int32_t nw, int32_t p);

// Strings. Each returns the new string's index, 0 with error 9 raised when the array is full.
int32_t TSTRNEW(Real* A, int32_t* IA, int32_t first, int32_t last);  // input-line columns
int32_t TSTRCOPY(Real* A, int32_t* IA, int32_t s);
void TSTRFREE(Real* A, int32_t* IA, int32_t s);
int32_t TSTRCAT(Real* A, int32_t* IA, int32_t s1, int32_t s2);
// The string test of a branch node: only 2 (equal) and 7 (not equal). Returns 0 with the
// outcome in result; any other test prints its message and returns 1 (the run aborts).
int TSTRCMP(Real* A, int32_t* IA, int32_t s1, int32_t s2, int32_t test, bool& result);

// Conversions.
// A value as text (the intrinsics string and fstring).
int32_t TTOSTR(Real* A, int32_t* IA, const TaloValue& v, int32_t precision);
// A string as a file name in strarg (at most 32 characters); 1 for an empty string.
int TSTRFNAM(Real* A, int32_t* IA, int32_t s);
// A string into a blank-filled field of n characters; 1 for an empty string.
int TSTRFLD(Real* A, int32_t* IA, int32_t s, std::string& field, int n);
// The first n characters of a field, from its first to its last character that is neither
// a blank nor a quote, as a new string; 0 when there is none.
int32_t TFLDSTR(Real* A, int32_t* IA, std::string_view field, int n);
// parse (mode 0), pre_parse (mode 1) and cparse (mode 2, columns c1..c2) of token t of a
// string. The command's own tokens are kept.
TaloValue TSTRPARS(Real* A, int32_t* IA, int t, int32_t s, int mode, int c1, int c2);

// Helpers: a string of n characters whose words the caller fills, a string made from
// text, and the text of a string. The first two return 0 with error 9 when the array is full.
int32_t TaloStringAlloc(Real* A, int32_t* IA, int32_t n);
int32_t TaloStringMake(Real* A, int32_t* IA, std::string_view text);
std::string TaloStringText(const int32_t* IA, int32_t s);
