// Stand-in of the report of errors signalled by TALO functions.
#include "frame/errors.h"
#include "frame/pager.h"
#include "talo/talo.h"

void TERRMSG(Real*, int32_t*) {
  if (errs.iercod == 0) return;
  PAGELINE(" *** Unidentified error signalled by a TALO function", 3);
  PAGECLR();
}
