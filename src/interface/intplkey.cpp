// The keywords of the interface plot item.
#include "frame/keywords.h"
#include "frame/tokens.h"
#include "interface/intplot.h"
#include "plot/plot.h"

// Maps the matched word's position in the dictionary to a quantity code; altns, at position 11,
// gives code 1 and sets plmod.ialtst.
void INTPLKEY(Real*, int32_t*, int32_t k, int32_t& code) {
  int n = 0;
  KWGET(kIfacePlotDictionary, k, n);
  code = 0;
  if (n < 1 || tok.badtok != 0 || tok.nomore != 0) return;
  static constexpr int32_t kCode[13] = {0, 1, 2, 3, 4, 5, 6, 7, -1, 6, 8, 1, 2};
  code = kCode[n];
  if (n >= 11) plmod.ialtst = 1;
}
