/*
 * Cuts, pads and trims text fields, returning new strings; blanks and NULs both count as filler at
 * the end, but only blanks at the front.
 */
#include "frame/text.h"

#include <algorithm>
#include <cctype>

namespace txt {

std::string Pad(std::string_view s, size_t n) {
  std::string r(s.substr(0, std::min(s.size(), n)));
  r.resize(n, ' ');
  return r;
}

std::string TrimRight(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && (s[e - 1] == ' ' || s[e - 1] == '\0')) --e;
  return std::string(s.substr(0, e));
}

std::string Trim(std::string_view s) {
  size_t b = 0;
  while (b < s.size() && s[b] == ' ') ++b;
  return TrimRight(s.substr(b));
}

// Also the length of the trimmed text: "ab  " gives 2.
int LastNonBlank(std::string_view s) {
  int e = static_cast<int>(s.size());
  while (e > 0 && (s[e - 1] == ' ' || s[e - 1] == '\0')) --e;
  return e;
}

}  // namespace txt
