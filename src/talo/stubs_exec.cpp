// Stand-in of the p-code executor until it is built: a request to run a function is
// refused, and so is SET TALOCALL of a function (its point could not run it).
#include "frame/errors.h"
#include "frame/keywords.h"
#include "frame/tokens.h"
#include "state/gpb.h"
#include "talo/talo.h"
#include "talo/talostate.h"

void TEXEC(Real*, int32_t*, int32_t& node, int32_t& suspended, int32_t) {
  node = 0;
  suspended = 0;
  RAISE(90);
}

void TCMDSECT(Real*, int32_t*, int32_t, int32_t& firstLine, int32_t& resumeNode) {
  firstLine = 0;
  resumeNode = 0;
}

// The name follows the point number and an optional "remove".
int TCALLCMD(Real* A, int32_t* IA, int& k) {
  int nameToken = k + 2;
  int n = 0;
  KWMATCH("remove %", nameToken, n);
  if (tok.badtok == 0) ++nameToken;
  tok.badtok = 0;
  tok.nomore = 0;
  int32_t sym = 0;
  TSYMTOK(A, IA, nameToken, sym);
  tok.badtok = 0;
  tok.nomore = 0;
  if (sym != 0 && TSYMFNHDR(A, IA, sym) != 0) {
    RAISE(90);
    return 1;
  }
  TERROR(32, 0);
  return 1;
}

// An empty point runs nothing; the test hook sees every point asked for.
void TCALLRUN(Real* A, int32_t* IA, int point) {
  if (tcallhook != nullptr) tcallhook(A, IA, point);
  if (point >= 0 && point < kTalocallPoints && tls.saved.italcl[point] != 0) RAISE(90);
}

// The FRIEND check of TALO-written models before stepping.
void TFRIEND(Real*, int32_t*) {
  if (mp.iumpnt != 0) RAISE(90);
}
