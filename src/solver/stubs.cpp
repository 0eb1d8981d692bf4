#include "frame/commands.h"
#include "frame/errors.h"
#include "solver/cycle.h"
#include "solver/mechsolve.h"
#include "state/gpb.h"

// The factor-of-safety search and SOLVE ELASTIC come with their own routines; until then
// SOLVE fos and SOLVE elastic are refused after their set-up, and SOLVE elastic counts as
// never used.
void FOSSRCH(Real*, int32_t*) { RAISE(90); }
void SOLVELAS(Real*, int32_t*) {
  sc.ielast = 0;
  RAISE(90);
}
// Acts only during a search or SOLVE ELASTIC, which cannot run yet.
int FOSPROG(Real*, int32_t*) { return 0; }
