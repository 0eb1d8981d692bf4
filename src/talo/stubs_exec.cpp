// Stand-in of the p-code executor and the TALOCALL points until they are built. No
// function can be compiled yet, so none is ever registered or run: a request to run one
// is refused.
#include "frame/errors.h"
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

// No function exists yet, so no TALOCALL entry can name one.
int TCALLCMD(Real*, int32_t*, int&) {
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
