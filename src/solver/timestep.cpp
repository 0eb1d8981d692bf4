// Creep time-step changes: velocity rescaling and the log of changes.
#include "solver/timestep.h"

#include "frame/alloc.h"
#include "frame/errors.h"
#include "grid/recaddr.h"
#include "records/gridrec.h"
#include "records/gpb.h"

namespace {
// Structural node words: x and y velocity. The first word of the structure block
// names the first node; word 0 of a node links to the next.
constexpr int kNodeXVel = 5;
constexpr int kNodeYVel = 6;
}  // namespace

void VELSCALE(Real* A, int32_t* IA, double dt) {
  if (sc.crdt > 0) {
    const double factor = dt / static_cast<double>(sc.crdt);
    for (int32_t j = 1; j <= grd.jgpts; ++j) {
      for (int32_t i = 1; i <= grd.igpts; ++i) {
        const int32_t g = GPREC(i, j);
        A[g + gw::XVEL] = static_cast<Real>(A[g + gw::XVEL] * factor);
        A[g + gw::YVEL] = static_cast<Real>(A[g + gw::YVEL] * factor);
      }
    }
    if (mp.istpnt != 0) {
      for (int32_t node = IA[mp.istpnt]; node != 0; node = IA[node]) {
        A[node + kNodeXVel] = static_cast<Real>(A[node + kNodeXVel] * factor);
        A[node + kNodeYVel] = static_cast<Real>(A[node + kNodeYVel] * factor);
      }
    }
  }
  sc.crdt = static_cast<Real>(dt);
}

void DTCHGADD(Real* A, int32_t* IA, double dt) {
  int32_t n = 0;
  GETMEM(A, IA, dtw::SIZE, n);
  if (ERRFLG()) return;
  IA[n + dtw::OLDER] = mp.idtpnt;
  if (mp.idtpnt != 0) {
    IA[n + dtw::NEWER] = IA[mp.idtpnt + dtw::NEWER];
    IA[mp.idtpnt + dtw::NEWER] = n;
  } else {
    IA[n + dtw::NEWER] = n;
  }
  mp.idtpnt = n;
  IA[n + dtw::CYCLE] = sc.ncycle;
  A[n + dtw::STEP] = static_cast<Real>(dt);
}
