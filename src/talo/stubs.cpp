// Stand-ins of the TALO listings and of the report of errors signalled by TALO functions.
#include "frame/commands.h"
#include "frame/errors.h"
#include "frame/keywords.h"
#include "frame/pager.h"
#include "frame/tokens.h"
#include "talo/talo.h"

void TERRMSG(Real*, int32_t*) {
  if (errs.iercod == 0) return;
  PAGELINE(" *** Unidentified error signalled by a TALO function", 3);
  PAGECLR();
}

// PRINT of TALO items: a listing keyword or a symbol's name is refused until the
// listings are built; any other word is left to PRINT (badtok set).
void TLIST(Real* A, int32_t* IA, int& k) {
  int n = 0;
  KWMATCH("-pc -sym talo -o -t -u $talo tc talocall %", k, n);
  if (tok.badtok == 0) {
    RAISE(90);
    return;
  }
  const int32_t nomore = tok.nomore;
  int32_t sym = 0;
  TSYMTOK(A, IA, k, sym);
  if (sym != 0) {
    RAISE(90);
    return;
  }
  tok.nomore = nomore;
  tok.badtok = 1;
}
