// SCLINE: up to five scan lines on which contour plots place their letters.
#include <cstdint>

#include "frame/errors.h"
#include "frame/keywords.h"
#include "frame/tokens.h"
#include "plot/contour.h"
#include "plot/plot.h"

void SCLINECM(Real* A, int32_t* IA) {
  if (TOKEN(2).empty()) {
    tok.lstarg = 1;
    RAISE(err::kMissingParameter);
    return;
  }
  int n = 0;
  KWMATCH("reset %", 2, n);
  const bool reset = tok.badtok == 0;
  tok.nomore = tok.badtok = 0;
  if (reset) {
    plset.iscan = 0;
    scl.nscan = 0;
    return;
  }
  int32_t id = 0;
  if (!ArgInt(A, IA, 2, id)) return;
  if (id < 1 || id > 5) {
    tok.lstarg = 1;
    RAISE(err::kBadScanline);
    return;
  }
  double v[4] = {};
  for (int t = 0; t < 4; ++t)
    if (!ArgReal(A, IA, t + 3, v[t])) return;
  int slot = 0;
  const int used = scl.nscan < 0 ? 0 : (scl.nscan > 5 ? 5 : scl.nscan);
  while (slot < used && scl.ids[slot] != id) ++slot;
  if (slot == used) {
    // A new number: the next slot (five numbers fill all five).
    scl.nscan = used + 1;
    scl.ids[slot] = id;
  }
  scl.x1[slot] = v[0];
  scl.y1[slot] = v[1];
  scl.x2[slot] = v[2];
  scl.y2[slot] = v[3];
  plset.iscan = 1;
}
