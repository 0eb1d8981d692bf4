// CALL files: least form until the input stack is built. No file can be opened.
#include "frame/commands.h"
#include "frame/errors.h"
#include "frame/program.h"
#include "frame/tokens.h"

void CALLPUSH(Real* A, int32_t* IA) {
  int k = 2;
  RESTARG(A, IA, k);
  if (tok.lenarg == 0) {
    RAISE(20);
  } else {
    RAISE(16);
  }
  if (prg.inicall == 1) prg.inicall = 0;
}
void CALLPOP(Real*, int32_t*) {}
void NEXTLINE(Real*, int32_t*) {}
void CALLRSET() { prg.ikbinp = 1; }
