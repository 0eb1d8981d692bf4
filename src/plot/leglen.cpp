// Length of a legend caption.
#include <algorithm>

#include "graphics/graphics.h"
#include "graphics/device.h"
#include "plot/plot.h"

// A tag at a fixed position decides first, else the text is measured; the result can exceed
// caption.size(), as 1 for an empty caption.
int32_t LEGLEN(std::string_view caption) {
  if (caption.size() >= 18) {
    const std::string_view tag = caption.substr(15, 3);
    if (tag == "(El" || (tag == "(Nd" && cdev.ipldev == kDevHardCopy)) return 25;
  }
  int32_t n = 0;
  const size_t m = std::min<size_t>(caption.size(), 79);
  // Inner blanks count, trailing blanks and NULs do not: "AB C  " gives 4.
  for (size_t k = 0; k < m; ++k)
    if (caption[k] != ' ' && caption[k] != '\0') n = int32_t(k) + 1;
  return std::max(n, 1);
}
