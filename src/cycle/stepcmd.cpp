// STEP, CYCLE and SOLVE: argument parsing and the hand-over to the cycle.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "cycle/cycle.h"
#include "cycle/fos.h"
#include "cycle/solvecommand.h"
#include "flow/flow.h"
#include "frame/errors.h"
#include "frame/hooks.h"
#include "frame/keywords.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "frame/tokens.h"
#include "records/gpb.h"

namespace {

// Ends the pause of a CALL file stopped by ESC, so the file is read again after the
// steps; the steps still to go are run.
void Continue() {
  if (prg.ipause != 0) {
    prg.ikbinp = 0;
    prg.ipause = 0;
  }
  scmd.nsteps = scmd.nstleft;
}

// Reads the real value of the keyword at token k into v; false with the error raised.
bool Real1(Real* A, int32_t* IA, int k, double& v) {
  if (GETREAL(A, IA, k + 1, v) != 0) {
    errs.ierflg = 1;
    return false;
  }
  return true;
}

bool Int1(Real* A, int32_t* IA, int k, int32_t& v) {
  if (GETINT(A, IA, k + 1, v) != 0) {
    errs.ierflg = 1;
    return false;
  }
  return true;
}

// The SOLVE keywords from token 2 on. Returns false on an error; continued is set when the
// line ended in continue (the steps left by ESC are then run).
bool SolveKeywords(Real* A, int32_t* IA, bool& continued) {
  continued = false;
  int k = 2;
  for (;;) {
    int n = 0;
    KWMATCH(kSolveDictionary, k, n);
    if (tok.nomore) {
      tok.nomore = tok.badtok = 0;
      break;
    }
    if (tok.badtok) {
      RAISE(err::kBadKeyword);
      return false;
    }
    double v = 0;
    int32_t iv = 0;
    bool end = false;
    switch (n) {
      case 1:  // force
        if (!Real1(A, IA, k, v)) return false;
        sc.forclim = static_cast<Real>(v);
        ++k;
        break;
      case 2:  // step
        // Kept as given: a limit below 1 makes every SOLVE take no step until it is
        // raised again (a limit of 0 says so at each SOLVE).
        if (!Int1(A, IA, k, iv)) return false;
        sc.steplim = static_cast<Real>(iv);
        ++k;
        break;
      case 3:  // clock
        if (!Real1(A, IA, k, v)) return false;
        sc.clocklim = static_cast<Real>(v);
        ++k;
        break;
      case 4:  // age
        if (!Real1(A, IA, k, v)) return false;
        sc.agelim = static_cast<Real>(v);
        sc.iageon = 1;
        ++k;
        break;
      case 5:  // noage
        sc.iageon = 0;
        break;
      case 6:  // temperature
        if (!Real1(A, IA, k, v)) return false;
        sc.templim = static_cast<Real>(v);
        ++k;
        break;
      case 7:  // implicit
        sc.implic = 1;
        break;
      case 8:  // omega
        if (!Real1(A, IA, k, v)) return false;
        sc.omegaw = static_cast<Real>(v);
        ++k;
        break;
      case 9: {  // auto [on|off]
        int32_t flag = sc.iautor;
        if (ONOFF(A, IA, k, flag, kSolveDictionary) != 0) {
          errs.ierflg = 1;
          return false;
        }
        sc.iautor = flag;
        break;
      }
      case 10:  // dytime
        if (!Real1(A, IA, k, v)) return false;
        if (cfg.idynam == 0) {
          RAISE(err::kNoDynamicConfig);
          return false;
        }
        sc.dytlim = static_cast<Real>(v);
        sc.idytlim = 1;
        ++k;
        break;
      case 11:  // synchronize
        sc.isynch = 1;
        break;
      case 12:  // continue: the rest of the line is not read
        Continue();
        continued = true;
        return true;
      case 13:  // sratio
        if (!Real1(A, IA, k, v)) return false;
        sc.sratlim = static_cast<Real>(v);
        ++k;
        break;
      case 14:  // geometry
        if (!Real1(A, IA, k, v)) return false;
        sc.geomlim = static_cast<Real>(v);
        ++k;
        break;
      case 15:  // munb
        if (!Real1(A, IA, k, v)) return false;
        sc.munblim = static_cast<Real>(v);
        ++k;
        break;
      case 16:  // aunb
        if (!Real1(A, IA, k, v)) return false;
        sc.aunblim = static_cast<Real>(v);
        ++k;
        break;
      case 17:  // update
        if (!Int1(A, IA, k, iv)) return false;
        scmd.nupdat = std::clamp(iv, 1, 100);
        ++k;
        break;
      case 18:  // fos: the search reads the options that follow
        scmd.ifos = 1;
        scmd.ifostok = k + 1;
        end = true;
        break;
      case 19:  // elastic
        if (sc.ielast == 2) {
          RAISE(err::kSolveElasticAgain);
          prg.isolve = 0;
          return false;
        }
        sc.ielast = 1;
        end = true;
        break;
      default:
        break;
    }
    if (end) break;
    ++k;
  }
  const double lim = std::trunc(double(sc.steplim));
  scmd.nsteps = lim >= double(INT32_MAX) ? INT32_MAX : lim <= double(INT32_MIN) ? INT32_MIN
                                                                                : int32_t(lim);
  if (scmd.nsteps == 0) PAGELINE("    Step limit is 0 - no step taken");
  CLOCKSTART();
  return true;
}

}  // namespace

void SOLVEOPT(Real* A, int32_t* IA) {
  scmd.nupdat = 0;
  const bool solve = prg.isolve != 0;
  int n = 0;
  KWGET(solve ? kSolveDictionary : kStepDictionary, 2, n);
  if (n == -1) {  // the dictionary was listed
    CLRERR();
    scmd.nsteps = 0;
    return;
  }
  if (!solve && TOKEN(2).empty()) {
    CLRERR();
    scmd.nsteps = kStepForever;
  } else {
    const bool cont = tok.badtok == 0 && n == (solve ? 12 : 1);
    CLRERR();
    if (cont) {
      Continue();
    } else {
      igwunsw = 0;
      sc.isynch = 0;
      if (sc.crdt != 0 && cfg.idynon == 1) {
        RAISE(err::kCreepDynamicSteps);
        return;
      }
      if (!solve) {
        if (GETINT(A, IA, 2, scmd.nsteps) != 0) {
          errs.ierflg = 1;
          return;
        }
      } else {
        bool continued = false;
        if (!SolveKeywords(A, IA, continued)) return;
      }
    }
  }
  if (scmd.nsteps < 1) return;
  if (scmd.ifos != 0) {
    // Every option of the search is read first: with a bad one, or nothing to search,
    // nothing is done.
    if (!ReadSearchOptions(A, IA)) {
      scmd.nsteps = 0;
      return;
    }
    // The search gives back the model as the command found it: before the set-up locates
    // its contacts for the search's static stepping.
    // Another program's search in this folder stops the command here, and so does a save
    // that cannot be written whole, with the model untouched.
    if (!LockSearchFiles()) return;
    if (!SaveFoundModel(A, IA)) return;
  }
  STEPSETUP(A, IA, SetUpFor::kCommand);
}

void STEPCMD(Real* A, int32_t* IA) {
  scmd.ifos = 0;
  SOLVEOPT(A, IA);
  const bool run = !ERRFLG() && scmd.nsteps != 0 &&
                   (scmd.nsteps != kStepForever || hooks.frontEnd.attached() != 0);
  if (run) {
    if (scmd.ifos != 0) {
      // The search puts back the message setting it found.
      FOSSRCH(A, IA);
    } else if (sc.ielast == 1) {
      SOLVELAS(A, IA);
    } else {
      CYCLOOP(A, IA);
    }
  }
  // The search's saves go, whether it ran or not.
  if (scmd.ifos != 0) DropSearchFiles();
  if (run) PAGECLR();
}
