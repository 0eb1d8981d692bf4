// CALL, RETURN and CONTINUE: the commands that change where lines come from.
#include "app/commands.h"
#include "frame/callfile.h"
#include "frame/errors.h"
#include "app/loopcmds.h"
#include "frame/program.h"

// A CALL typed while a file is paused abandons the paused file.
void CallCmd(Real* A, int32_t* IA) {
  if (prg.ipause) {
    if (prg.itacmd == 1) {
      RAISE(err::kNotFromTalo);
      return;
    }
    CALLRSET();
    prg.ipause = 0;
  }
  CALLPUSH(A, IA);
}

void ReturnCmd(Real* A, int32_t* IA) { CALLPOP(A, IA); }

// The next line comes again from the paused CALL file.
void ContinueCmd(Real*, int32_t*) {
  prg.ikbinp = 0;
  prg.ipause = 0;
}
