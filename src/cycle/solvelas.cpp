// SOLVE elastic: equilibrium with strengths so large that every zone stays elastic, then
// with the real strengths from that state. The real values are computed back from the
// raised ones.
#include <cstdio>
#include <string>

#include "cycle/cycle.h"
#include "cycle/fos.h"
#include "cycle/solvecommand.h"
#include "frame/errors.h"
#include "frame/pager.h"
#include "frame/tokens.h"
#include "grid/recaddr.h"
#include "models/blockwords.h"
#include "records/gpb.h"
#include "records/gridrec.h"

namespace {

constexpr double kRaise = 1.0e10;

void Strength(Real* A, int32_t w, double u, int mode) {
  const double x = A[w];
  A[w] = static_cast<Real>(mode == 1 ? u + u * x : (x - u) / u);
}
void Angle(Real* A, int32_t w, double u, int mode) {
  const double x = A[w];
  A[w] = static_cast<Real>(mode == 1 ? x / u : x * u);
}

}  // namespace

// Raises (mode 1) or puts back (mode 0) the strengths of SOLVE elastic.
static void ELSTRSET(Real* A, int32_t* IA, double u, int mode) {
  for (int32_t j = 1; j <= grd.jzones; ++j) {
    for (int32_t i = 1; i <= grd.izones; ++i) {
      const int32_t zs = GPREC(i, j);
      const int32_t m = IA[zs + gw::MODEL];
      if (m != 3 && m != 5) continue;
      const int32_t b = IA[zs + gw::PROPS];
      if (b <= 0) continue;
      Strength(A, b + mw::mohr::COHESION, u, mode);
      Strength(A, b + mw::mohr::TENSION, u, mode);
      Angle(A, b + mw::mohr::FRICTION, u, mode);
      if (m == 5) {
        Strength(A, b + mw::ubiq::JCOHESION, u, mode);
        Strength(A, b + mw::ubiq::JTENSION, u, mode);
        Angle(A, b + mw::ubiq::JFRICTION, u, mode);
      }
    }
  }
}

void SOLVELAS(Real* A, int32_t* IA) {
  if (grd.izones == 0 && grd.jzones == 0) {
    sc.ielast = 0;
    return;
  }
  if (!WriteScratchSave(A, IA, kSolElTempFile)) {
    sc.ielast = 0;
    return;
  }
  bool allowed = true;
  for (int32_t j = 1; j <= grd.jzones && allowed; ++j) {
    for (int32_t i = 1; i <= grd.izones && allowed; ++i) {
      const int32_t m = IA[GPREC(i, j) + gw::MODEL];
      if (m == gm::NULLMODEL || m == 3 || m == 5) continue;
      if (m < 0) PAGELINE(" *** Talo or C++ models are present");
      PAGELINE(" *** Only built-in Mohr-Coulomb and Ubiquitous-Joint models allowed");
      allowed = false;
    }
  }
  if (!allowed) {
    // Refused: the two lines say why; an error of no message of its own stops a command
    // file here.
    sc.ielast = 0;
    RAISE(err::kNoMessage);
  } else {
    fos.ifosesc = 0;
    ELSTRSET(A, IA, kRaise, 1);
    SOLVEOPT(A, IA);
    if (!ERRFLG()) CYCLOOP(A, IA);
    if (!ERRFLG() && fos.ifosesc == 0) {
      ELSTRSET(A, IA, kRaise, 0);
      SOLVEOPT(A, IA);
      if (!ERRFLG()) CYCLOOP(A, IA);
    }
    if (ERRFLG() || fos.ifosesc != 0) {
      PAGELINE(" *** Solve elastic terminated ");
      // The error stays pending over the restore of the model before the run.
      const ErrorState pending = errs;
      CLRERR();
      FOSSAVE(A, IA, 4, kSolElTempFile);
      if (pending.ierflg != 0) {
        const int32_t lst = errs.ierlst;
        errs = pending;
        errs.ierlst = lst;
      }
      sc.ielast = 0;
    } else {
      sc.ielast = 2;
    }
  }
  PAGEOUT(2, 0);
  DropScratchSave(kSolElTempFile);
}
