// The calculation cycle: the steps of one STEP, CYCLE or SOLVE command in their fixed
// order, the periodic recomputation and the synchronised time steps.
#include <algorithm>
#include <iterator>

#include "boundary/boundary.h"
#include "cycle/cycle.h"
#include "cycle/solvecommand.h"
#include "flow/flow.h"
#include "frame/alloc.h"
#include "frame/console.h"
#include "frame/errors.h"
#include "frame/hooks.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "frame/tokens.h"
#include "grid/recaddr.h"
#include "interface/interface.h"
#include "models/modelif.h"
#include "platform/terminal.h"
#include "records/gpb.h"
#include "records/gridrec.h"
#include "records/mechstate.h"
#include "solver/mechsolve.h"
#include "solver/threads.h"
#include "structure/structure.h"
#include "talo/talo.h"
#include "talo/talostate.h"

namespace {

// State of one command's run.
struct RunState {
  int32_t counter = 1;       // the command's own step counter
  int32_t ngwKept = 1;       // ngw at entry, restored at the end
  double flowKept = 0;       // flow time step at entry (automatic creep step)
  bool creep = false;        // crdt was non-zero at entry
  bool structures = false;   // structures existed at entry
  int32_t samples = 0;       // history samples taken by the command
  int32_t alt = 0;           // fast-flow alternation flag of the SOLVE limits
  bool recompute = false;    // masses and time steps are recomputed every `interval` steps
  int32_t interval = 10;
  bool escape = false;       // ESC seen after a step without the force ratio: one more step
};

// The flow sub-steps of one step.
void FlowSubSteps(Real* A, int32_t* IA) {
  if (cfg.igwflo != 0 && cfg.iflowon != 0) {
    for (int32_t n = 0; n < sc.ngw; ++n) {
      if (fset.ifunst != 0) {
        for (sc.ifunix = 1; sc.ifunix <= fset.nfunst; ++sc.ifunix) {
          if (sc.ifunix <= 2) GWMSCALE(A, IA);
          TCALLRUN(A, IA, 1);
          GWZSTEP(A, IA);
          TCALLRUN(A, IA, 2);
          GWGSTEP(A, IA);
        }
        sc.ifunix = 0;
      } else {
        TCALLRUN(A, IA, 1);
        if (tcallhook != nullptr || tls.saved.italcl[2] != 0 || !GwSubStepFused(A, IA)) {
          GWZSTEP(A, IA);
          TCALLRUN(A, IA, 2);
          GWGSTEP(A, IA);
        }
      }
      TCALLRUN(A, IA, 3);
      TRKSTEP(A, IA, 2);
      if (cfg.idynon != 0) {
        FFGWFLOW(A, IA);
        FFGWPP(A, IA);
      }
    }
  } else if (cfg.itpflo != 0 && cfg.iflowon != 0) {
    for (int32_t n = 0; n < sc.ngw; ++n) {
      TCALLRUN(A, IA, 1);
      TPZSTEP(A, IA);
      TCALLRUN(A, IA, 2);
      TPGSTEP(A, IA);
      TCALLRUN(A, IA, 3);
      if (cfg.idynon != 0) {
        FFTPFLOW(A, IA);
        FFTPPP(A, IA);
      }
    }
  }
}

}  // namespace

void MechSubStep(Real* A, int32_t* IA, bool structures) {
  const bool therm = cfg.itherm != 0;
  if (therm) {
    TCALLRUN(A, IA, 4);
    THSTRAIN(A, IA);
    TCALLRUN(A, IA, 5);
  }
  if (cfg.igwflo != 0) {
    igwporc = 0;
    igwperc = 0;
  }
  TCALLRUN(A, IA, 6);
  ZONELOOP(A, IA);
  if (therm) {
    if (structures) SNTEMP(A, IA);
    THDTCLR(A, IA);
  }
  TCALLRUN(A, IA, 7);
  if (cfg.igwflo != 0) {
    TCALLRUN(A, IA, 8);
    GWMECH(A, IA);
    if (igwperc != 0) GWTSTEP(A, IA, 0);
    if (sc.ifastfl != 0 && cfg.iflowon != 0 && fset.lambda > 0) GWWEIGHT(A, IA);
    TCALLRUN(A, IA, 9);
  } else if (cfg.itpflo != 0) {
    TCALLRUN(A, IA, 8);
    TPMECH(A, IA);
    TCALLRUN(A, IA, 9);
  }

  sc.unbmax = 0;
  sc.ratmax = 0;
  ilenchg = 0;
  TCALLRUN(A, IA, 10);
  INTMECH(A, IA);
  TCALLRUN(A, IA, 11);
  if (ilenchg != 0) {
    GPMASS(A, IA);
    if (structures) SELINIT(A, IA);
    if (cfg.idynam != 0) DYNTSTEP(A, IA);
  }
  if (structures) {
    TCALLRUN(A, IA, 12);
    SELSTEP(A, IA);
    if (therm) SNTZERO(A, IA);
    TCALLRUN(A, IA, 13);
  }
  if (cfg.idynon != 0) FFSTEP(A, IA, GPMOTION);
  IEBVEL(A, IA);
  TCALLRUN(A, IA, 14);
  GPLOOP(A, IA);
  TCALLRUN(A, IA, 15);
  ATTFORCE(A, IA);
  TRKSTEP(A, IA, 1);
  sc.nmechdn += 1;
  sc.crtime = static_cast<Real>(sc.crtime + sc.crdt);
}

namespace {

// Mechanical sub-steps of one step, with the automatic flow/mechanical ratio.
void MechSubSteps(Real* A, int32_t* IA, const RunState& run) {
  APPEVAL(A, IA, 1, 1);
  for (int32_t n = 0; n < sc.nmech; ++n) {
    MechSubStep(A, IA, run.structures);
    if (sc.iautor == 0) continue;
    const bool converged = sc.ifastfl != 0
                               ? (vunbmax < sc.munblim && vunbavg < sc.aunblim)
                               : (sc.unbmax < sc.forclim || sc.ratmax < sc.sratlim);
    if (!converged) {
      sc.ngw = 1;
      continue;
    }
    sc.ngw = sc.nmechdn > 2 ? 1 : std::min(2 * sc.ngw, sc.ifastfl != 0 ? 16 : 256);
    break;
  }
}

// Whether anything reads the force ratio of the step now starting: the SOLVE limits and
// the automatic ratio, a progress line, a history sample, a movie frame, the command's
// last step or the one after an ESC; TALOCALL functions and TALO-written models, which
// may read it at any step; and the structures, interfaces, attachments, free field and
// multi-stepping, which work with the measures themselves.
bool RatioRead(const RunState& run) {
  if (prg.isolve != 0 || sc.iautor != 0 || scmd.ifos != 0 || run.counter >= scmd.nsteps ||
      run.escape)
    return true;
  if (sc.ncycle % std::max(prg.ncwrite, 1) == 0 || hooks.stepping.replotDue()) return true;
  if (hooks.stepping.historyDue()) return true;
  if (mp.istpnt != 0 || mp.intpnt != 0 || mp.iatpnt != 0 || mp.ifflpt != 0 || mp.iumpnt != 0 ||
      sc.imultst != 0 || tcallhook != nullptr)
    return true;
  for (int32_t head : tls.saved.italcl)
    if (head != 0) return true;
  return false;
}

// ESC pressed: the run stops; a CALL file being read is paused. After a step without the
// force ratio the run makes one more step, with it, so that it stops with the ratio of its
// last step as always.
bool Escaped(RunState& run) {
  if (!run.escape) {
    if (scmd.ifos != 0 || sc.ielast == 1) return false;
    if (ESCPOLL(1) == 0) return false;
    if (imeasure == 0) {
      run.escape = true;
      return false;
    }
  }
  scmd.nstleft = scmd.nsteps - run.counter;
  if (ConStopSignal() != 0) return true;  // the program is ending: no pause
  PAGELINE("    Calculation stopped from keyboard");
  if (prg.ikbinp == 0) {
    PAGELINE(" Processing has been paused");
    PAGELINE(" type CONTINUE to resume");
    prg.ipause = 1;
    prg.ikbinp = 1;
  }
  return true;
}

// Whether the grid-point loop alone moves grid points: no structure, attachment, TALO
// function or TALO-written model steps with the grid, and no factor-of-safety search runs.
bool OnlyGridLoopMoves() {
  if (mp.istpnt != 0 || mp.iatpnt != 0 || mp.iumpnt != 0 || tcallhook != nullptr || scmd.ifos != 0)
    return false;
  for (int32_t head : tls.saved.italcl)
    if (head != 0) return false;
  return true;
}

// One step; false when the run stops after it.
bool Step(Real* A, int32_t* IA, RunState& run) {
  sc.ncycle += 1;
  imeasure = RatioRead(run) ? 1 : 0;
  if (cfg.idynon != 0) sc.dytime = static_cast<Real>(sc.dytime + sc.dyndt);
  TCALLRUN(A, IA, 0);
  FlowSubSteps(A, IA);
  sc.nmechdn = 0;
  if (sc.imechon != 0) MechSubSteps(A, IA, run);
  if (cfg.itherm != 0 && cfg.ithermon != 0) {
    for (int32_t n = 0; n < sc.ntherm; ++n) {
      TCALLRUN(A, IA, 16);
      THSTEP(A, IA);
      TCALLRUN(A, IA, 17);
    }
  }
  TCALLRUN(A, IA, 19);
  if (run.recompute && sc.ncycle % run.interval == 0 && CYCRECAL(A, IA) != 0) return false;
  // Large strain: a step that left a zone flat or inside out ends the run after it.
  if (sc.ilarge != 0 && sc.nmechdn > 0 && !ERRFLG()) MovedZoneCheck(A, IA, OnlyGridLoopMoves());
  if (sc.ncycle % std::max(prg.ncwrite, 1) == 0) {
    if (FOSPROG(A, IA) != 0) return false;
    if (job.imsgon != 0) PROGLINE(A, IA, run.creep);
  }
  if (sc.iautdt != 0 && run.creep) AUTODT(A, IA, run.flowKept);
  if (hooks.stepping.historyDue()) hooks.stepping.historySample(A, IA, run.samples);
  if (hooks.stepping.replotDue()) hooks.stepping.replot(A, IA);
  if (Escaped(run)) return false;
  if (prg.isolve != 0 && SOLVELIM(A, IA, run.counter, run.alt) != 0) return false;
  TCALLRUN(A, IA, 18);
  return !ERRFLG();
}

}  // namespace

void SYNCDT(double& thermal, double& mechanical) {
  if (sc.ntherm * thermal > sc.nmech * mechanical)
    thermal = sc.nmech * mechanical / sc.ntherm;
  else
    mechanical = sc.ntherm * thermal / sc.nmech;
}

int CYCRECAL(Real* A, int32_t* IA) {
  INTRESET(A, IA, 0, false);
  if (ERRFLG()) return 1;
  if (!MASSCURRENT(A, IA)) GPMASS(A, IA);
  if (ERRFLG()) return 1;
  if (mp.istpnt != 0) {
    SELINIT(A, IA);
    if (ERRFLG()) return 1;
  }
  if (cfg.igwflo != 0) {
    GWTSTEP(A, IA, 0);
    if (ERRFLG()) return 1;
  }
  if (cfg.itpflo != 0) {
    TPTSTEP(A, IA, 0);
    if (ERRFLG()) return 1;
  }
  if (cfg.itherm != 0) {
    THTSTEP(A, IA);
    if (ERRFLG()) return 1;
  }
  if (cfg.idynam != 0) {
    FFSETUP(A, IA);
    if (ERRFLG()) return 1;
    DYNTSTEP(A, IA);
    if (ERRFLG()) return 1;
    FFDAMP(A, IA);
    if (ERRFLG()) return 1;
  }
  return 0;
}

void CYCLOOP(Real* A, int32_t* IA) {
  RunState run;
  run.recompute = sc.imechon != 0 && (sc.ilarge != 0 || cfg.iflowon != 0);
  // An interval below 1 (SET update 0) recomputes every step.
  run.interval = std::max(scmd.nupdat != 0 ? scmd.nupdat : sc.nupdef, 1);
  if (sc.iautdt != 0) {
    run.flowKept = sc.flowdt;
    sc.flowdt = sc.crdt;
  }
  scmd.nstleft = 0;
  scmd.iclkstop = 0;
  hooks.stepping.plotRunBegins();
  run.ngwKept = sc.ngw;
  run.structures = mp.istpnt != 0;
  run.creep = sc.crdt != 0;
  zms.zw28 = 0.0;
  MechRunBegin();
  hooks.frontEnd.cyclingState(1);
  pg.outlin.assign(132, ' ');
  if (job.imsgon != 0) PROGHEAD(A, IA, run.creep);

  bool stopped = false;
  for (run.counter = 1; run.counter <= scmd.nsteps; ++run.counter) {
    if (!Step(A, IA, run)) {
      stopped = true;
      break;
    }
  }
  imeasure = 1;
  MechRunEnd();
  if (!stopped && prg.isolve != 0) PAGELINE("    Number of steps has reached set limit");

  // The run's block is complete: its sample count, and the readers may serve it.
  hooks.stepping.historyRunEnd(A, IA, run.samples);
  if (job.imsgon != 0) PROGEND(A, IA, run.creep);
  sc.ngw = run.ngwKept;
  hooks.frontEnd.cyclingDone();
}
