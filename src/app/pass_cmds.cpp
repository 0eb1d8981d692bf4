// NEW, STOP and QUIT, RESTORE: the commands that end the model or the run, or replace the
// model.
#include "app/commands.h"
#include "frame/callfile.h"
#include "frame/errors.h"
#include "app/loopcmds.h"
#include "frame/program.h"
#include "platform/terminal.h"
#include "records/gpb.h"
#include "state/savefile.h"
#include "talo/talo.h"

void NewCmd(Real* A, int32_t* IA) {
  if (prg.ipause) {
    CALLRSET();
    prg.ipause = 0;
  }
  cfg.icfdone = 0;
  TFCLOSE(A, IA);
  if (prg.itacmd == 1 && prg.ikbinp == 0) RAISE(err::kNotFromTalo);
}

// STOP and QUIT: close everything and end the process. A stop signal takes the same path
// and then ends the process by that signal.
void StopCmd(Real*, int32_t*) {
  FRAMECLOSE();
  if (!prg.embedded) ConEndBySignal();
  PROGRAMEND(0);
}

// RESTORE releases the model's heap objects and rebuilds what is derived from the
// restored records itself, once the whole file has passed its checks; a refused file
// leaves the model as it was.
void RestoreCmd(Real* A, int32_t* IA) {
  TFCLOSE(A, IA);
  SAVRES(A, IA, 2);
}
