// Listings whose own issues come later: least forms. They accept their keyword, consume
// the arguments their keyword takes, and write nothing.
#include "frame/keywords.h"
#include "frame/tokens.h"
#include "listing/listing.h"

void PRINFO(Real*, int32_t*, int& k) {
  int n = 0;
  KWMATCH("general output model dynamic creep groundwater thermal %", k + 1, n);
  if (tok.badtok == 0) ++k;
  CLRERR();
}
