// Stand-ins of the compact code until it is built: OPTIMIZE is refused, and so is
// running compact code; the FRIEND check before stepping knows no optimized function.
#include "frame/errors.h"
#include "frame/pager.h"
#include "frame/text.h"
#include "state/gpb.h"
#include "talo/talo.h"
#include "talo/symtab.h"
#include "talo/texec.h"

void TOPTCMD(Real*, int32_t*) { RAISE(90); }

void RunCompactCode(Real*, int32_t*, int32_t) { RAISE(90); }

// Until compact code exists no function is optimized, so the FRIEND check has only its
// first case: every declared FRIEND must be defined.
void TFRIEND(Real* A, int32_t* IA) {
  int32_t steps = mp.mfree;
  for (int32_t m = mp.iumpnt; m > 0 && steps-- > 0; m = IA[m + tmodel::LINK])
    for (int32_t f = IA[m + tmodel::FRIENDS]; f > 0 && steps-- > 0; f = IA[f + tfriend::LINK]) {
      const int32_t sym = IA[f + tfriend::SYMBOL];
      if (sym > 0 && TSYMFNHDR(A, IA, sym) != 0) continue;
      PAGELINE(" *** declared FRIEND is not defined --> " + txt::Pad(sym > 0 ? TaloName(IA, sym) : "", 25));
      TABORT(A, IA);
      return;
    }
}
