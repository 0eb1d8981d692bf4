// Label records: the text of a record.
#include "plot/label.h"

#include <cstdint>

// Character 5, for example, comes from bits 8 to 15 of IA[text + 1]. Zero bytes become blanks.
std::string LBLTEXT(const Real*, const int32_t* IA, int32_t text) {
  std::string s(lbw::TEXTCHARS, ' ');
  for (int32_t c = 0; c < lbw::TEXTCHARS; ++c) {
    const uint32_t w = static_cast<uint32_t>(IA[text + c / 4]);
    const char ch = static_cast<char>((w >> (8 * (c % 4))) & 0xFFu);
    s[c] = ch == '\0' ? ' ' : ch;
  }
  return s;
}
