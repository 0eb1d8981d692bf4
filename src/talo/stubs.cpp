// Least TALO services until the language is built: no symbols exist, so names
// never resolve and no function runs.
#include "frame/commands.h"
#include "frame/errors.h"
#include "frame/keywords.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "frame/tokens.h"
#include "state/gpb.h"
#include "talo/talo.h"

void TCMDINIT() { prg.itacmd = 1; }
void TALONEW(Real*, int32_t*) {}
void TDEFINE(Real*, int32_t*) {}
void TOPTCMD(Real*, int32_t*) {}
void TFCLOSE(Real*, int32_t*) {}

void TSYMTOK(Real*, int32_t*, int, int32_t& sym) {
  sym = 0;
  tok.badtok = 1;
}

int32_t TSYMFNHDR(Real*, int32_t*, int32_t) { return 0; }
void TSYMINT(Real*, int32_t*, int32_t, int32_t& value) { value = 0; }
void TSYMREAL(Real*, int32_t*, int32_t, double& value) { value = 0.0; }

void TSYMSET(Real*, int32_t*, int, int32_t) {
  errs.iercod = 4;
  tok.badtok = 1;
}

// No function exists yet, so no TALOCALL entry can name one.
int TCALLCMD(Real*, int32_t*, int&) {
  TERROR(32, 0);
  return 1;
}

void TEXEC(Real*, int32_t*, int32_t& node, int32_t& suspended, int32_t) {
  node = 0;
  suspended = 0;
}

void TCMDSECT(Real*, int32_t*, int32_t, int32_t& firstLine, int32_t& resumeNode) {
  firstLine = 0;
  resumeNode = 0;
}

void TSTRLINE(Real*, int32_t*, int32_t& lineRec) { lineRec = 0; }
void TRESETAC(Real*, int32_t*) {}

void TSTRSUBS(Real*, int32_t*, int, int, int) { tok.badtok = 1; }

void TERROR(int msg, int) {
  if (msg == 32) PAGELINE(" *** cannot process ... not a DEFined function", 3);
  else if (msg == 33) PAGELINE(" *** MURA not CONFigured for EXtra grid variables", 3);
  else if (msg == 34) PAGELINE(" *** bad ID number for EXtra grid variable", 3);
  else if (msg == 79) PAGELINE(" *** MURA not configured for cppudm", 3);
  RAISE(206);
}

void TERRMSG(Real*, int32_t*) {
  if (errs.iercod == 0) return;
  PAGELINE(" *** Unidentified error signalled by a TALO function", 3);
  PAGECLR();
}

void TCMDERR(Real*, int32_t*) {}
// No function can be registered yet: only the test hook sees the points.
void TCALLRUN(Real* A, int32_t* IA, int point) {
  if (tcallhook != nullptr) tcallhook(A, IA, point);
}
void TFRIEND(Real*, int32_t*) {}

// PRINT of TALO items: the listing keywords are accepted; no symbol exists to list.
void TLIST(Real*, int32_t*, int& k) {
  int n = 0;
  KWMATCH("-pc -sym talo -o -t -u $talo tc talocall %", k, n);
}
