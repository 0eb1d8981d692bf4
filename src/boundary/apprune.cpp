// Pruning of the applied lists: grid points that are no longer on the grid boundary (their
// zones were all made null, or all given a model again) leave the boundary items.
#include "boundary/applied.h"
#include "boundary/boundary.h"
#include "frame/alloc.h"
#include "frame/errors.h"
#include "grid/bpath.h"
#include "records/gridrec.h"
#include "records/gpb.h"

namespace {

bool OnBoundary(Real* A, int32_t* IA, int32_t i, int32_t j) {
  const int32_t m = GPZMASK(A, IA, i, j);
  return m != 0 && m != 15;
}

// Removes the inner grid points of one item and of the parts it splits into.
void PruneItem(Real* A, int32_t* IA, int32_t item) {
  int32_t cur = item;
  while (cur != 0) {
    int32_t bad = 0;
    for (int32_t p = IA[cur + ai::HEAD]; p != 0; p = IA[p + an::LINK]) {
      if (!OnBoundary(A, IA, IA[p + an::I], IA[p + an::J])) {
        bad = p;
        break;
      }
    }
    if (bad != 0) {
      const int32_t i = IA[bad + an::I], j = IA[bad + an::J];
      const int32_t front = aps.iapcur, after = IA[cur + ai::LINK];
      int32_t split = 0;
      // Only the velocity control goes; flow and heat fixities stay on the grid point.
      APPGPDEL(A, IA, cur, i, j, split, aps.iapcur, 1);
      if (ERRFLG()) return;
      // The parts left, each with the pieces that keep its variation right after it: the
      // item up to its old successor, the split part (in front) up to the old front.
      auto push = [&](int32_t from, int32_t until) {
        for (int32_t it = from; it != 0 && it != until && !ERRFLG(); it = IA[it + ai::LINK])
          PUSHINT(A, IA, it);
      };
      if (cur != 0) push(cur, after);
      if (split != 0) push(split, front);
      if (ERRFLG()) return;
    }
    cur = POPINT(A, IA);
  }
}

}  // namespace

void APPPRUNE(Real* A, int32_t* IA) {
  while (aps.istkpt != 0) POPINT(A, IA);
  if (grd.izones <= 0 || grd.jzones <= 0) return;
  APFIXSCAN(IA);
  for (int family : {apf::MECH, apf::GW, apf::THERM, apf::TWOPH}) {
    APLFAMILY(family);
    for (int32_t it = aps.iapcur, next = 0; it != 0; it = next) {
      next = IA[it + ai::LINK];
      if (IA[it + ai::INT] == 1) continue;
      PruneItem(A, IA, it);
      if (ERRFLG()) break;
    }
    APLHEAD(family) = aps.iapcur;
    if (ERRFLG()) break;
  }
  APREACTPLACE(A, IA);
  if (ERRFLG()) {
    const ErrorState kept = errs;
    errs.ierflg = 0;
    while (aps.istkpt != 0) POPINT(A, IA);
    errs = kept;
  }
  aps.iapfam = 0;
}
