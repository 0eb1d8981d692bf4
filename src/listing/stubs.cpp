// Listings whose own issues come later: least forms. They accept their keyword, consume
// the arguments their keyword takes, and write nothing.
#include "frame/keywords.h"
#include "frame/tokens.h"
#include "listing/listing.h"

namespace {

// Consumes the integers that follow token k.
void SkipIntegers(Real* A, int32_t* IA, int& k) {
  int32_t v = 0;
  while (GETINT(A, IA, k + 1, v) == 0) ++k;
  CLRERR();
}

}  // namespace

// Zone properties: no name is known yet, so every word goes on to the next kind of item.
void PROPLST(Real*, int32_t*, int&, int32_t, int32_t, int32_t, int32_t) { tok.badtok = 1; }

void PRTABLE(Real* A, int32_t* IA, int& k) {
  int32_t v = 0;
  if (GETINT(A, IA, k + 1, v) == 0) ++k;
  CLRERR();
}
void PRINTFC(Real* A, int32_t* IA, int& k) { SkipIntegers(A, IA, k); }
void PRATTACH(Real*, int32_t*) {}
void PRFLUID(Real*, int32_t*) {}
void PRLABEL(Real*, int32_t*) {}

void PRINFO(Real*, int32_t*, int& k) {
  int n = 0;
  KWMATCH("general output model dynamic creep groundwater thermal %", k + 1, n);
  if (tok.badtok == 0) ++k;
  CLRERR();
}

// Line profiles: "line" is not read yet.
void PROFPARS(Real*, int32_t*, int&) { ppl = PrintProfileLine{}; }
void PROFLIST(Real*, int32_t*, int32_t, int32_t, std::string_view) {}
