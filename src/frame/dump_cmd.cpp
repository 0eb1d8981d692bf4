// _dump: the arguments of the main-array listing.
#include "frame/commands.h"
#include "frame/keywords.h"
#include "frame/loopcmds.h"
#include "frame/mainarray.h"
#include "frame/tokens.h"

// Token 2 the first entry, token 3 the last; a missing or bad one gives the whole array
// (or mainsz) and moves the "offset" keyword one token forward.
void DumpCmd(Real* A, int32_t* IA) {
  int32_t first = 0, last = 0;
  int kwPos = 4;
  if (GETINT(A, IA, 2, first) != 0) {
    first = 1;
    last = marr.mainsz;
    kwPos = 2;
  } else if (GETINT(A, IA, 3, last) != 0) {
    last = marr.mainsz;
    kwPos = 3;
  }
  CLRERR();
  int n = 0;
  KWMATCH("offset %", kwPos, n);
  int mode = tok.badtok == 0 ? 1 : 0;
  CLRERR();
  DUMPCMD(A, IA, first, last, mode);
  CLRERR();
}
