// Progress table, SOLVE limits and the automatic creep time step.
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <string_view>

#include "cycle/cycle.h"
#include "cycle/solvecommand.h"
#include "flow/flow.h"
#include "frame/datetime.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "frame/text.h"
#include "records/gpb.h"
#include "records/mechstate.h"
#include "solver/timestep.h"
#include "state/set.h"

namespace {

// Text into outlin from column col (counted from 1).
void Put(int col, std::string_view text) { pg.outlin.replace(col - 1, text.size(), text); }

// Put replaces columns in place and needs them to exist, so the line is refilled to its full width
// of 132 before anything is placed in it.
void Blank() { pg.outlin.assign(132, ' '); }

bool FlowConfigured() { return cfg.igwflo != 0 || cfg.itpflo != 0; }

// 1PE notation: one digit before the point.
std::string E(double v, int w, int d) { return ff::E(v, w, d, 1); }

}  // namespace

// Writes the column titles that PROGLINE's numbers stand under, so the start columns and the
// branches on creep, dynamics and ifastfl must change in both together. For example, the flow
// titles from column 31 cover fields of 12, 7 and 7 characters, ending at 56, and the thermal
// title starts at 57.
void PROGHEAD(Real* A, int32_t* IA, bool creep) {
  Blank();
  int32_t on = 0;
  double value = 0;
  std::string title;
  DISPOPT(A, IA, 3, on, value, title);
  // Padding before the cut gives ten characters even for a short title: columns 70 to 79, ending
  // where the 11-wide value that PROGLINE puts at column 69 ends.
  if (on != 0) Put(70, txt::Pad(title, 30).substr(0, 10));
  if (cfg.itherm != 0 && cfg.idynon == 0) Put(57, " Therm. Time ");
  if (FlowConfigured() && cfg.idynon == 0) Put(31, "   Flow Time  NMECH    NGW");
  if (!creep && cfg.idynon == 0) {
    if (sc.ifastfl != 0) {
      Put(1, "             Av. unb   Max unb");
      PAGEOUT(0, 0);
      PAGELINE("    Step      volume    volume");
    } else {
      Put(1, "          Unbalanced     Equil");
      PAGEOUT(0, 0);
      PAGELINE("    Step       force     Ratio");
    }
    return;
  }
  PAGELINE("          Unbalanced     Equil     Problem    Timestep");
  PAGELINE("    Step       force     Ratio        time");
}

void PROGLINE(Real* A, int32_t* IA, bool creep) {
  Blank();
  if (!creep && cfg.idynon == 0) {
    int32_t on = 0;
    double value = 0;
    std::string title;
    DISPOPT(A, IA, 2, on, value, title);
    if (on != 0) Put(69, E(value, 11, 2));
    if (cfg.itherm != 0) Put(57, E(sc.thtime, 12, 3));
    if (FlowConfigured()) {
      Put(31, E(sc.gwtime, 12, 3));
      Put(43, ff::I(sc.nmechdn, 7));
      // The flow step count shows as 0 while flow is configured but switched off.
      Put(50, ff::I(cfg.iflowon != 0 ? sc.ngw : 0, 7));
    }
    Put(1, ff::I(sc.ncycle, 8));
    if (sc.imechon != 0) {
      if (sc.ifastfl != 0) {
        Put(9, E(vunbavg, 12, 3));
        Put(21, E(vunbmax, 10, 3));
      } else {
        Put(9, E(sc.unbmax, 12, 3));
        Put(21, E(sc.ratmax, 10, 3));
      }
    } else {
      // With mechanics off, the ratio column shows the thermal ratio if heat is running, otherwise
      // the flow ratio, and 0 when neither runs.
      double ratio = 0;
      if (cfg.itherm != 0 && cfg.ithermon != 0)
        ratio = thermrat;
      else if (FlowConfigured() && cfg.iflowon != 0)
        ratio = flowrat;
      Put(9, E(sc.unbmax, 12, 3));
      Put(21, E(ratio, 10, 3));
    }
  } else {
    // Creep takes precedence over dynamics when both apply.
    const double time = creep ? sc.crtime : sc.dytime;
    const double step = creep ? sc.crdt : sc.dyndt;
    Put(1, ff::I(sc.ncycle, 8) + E(sc.unbmax, 12, 3) + E(sc.ratmax, 10, 3) + E(time, 12, 3) +
               E(step, 12, 3));
  }
  PAGEOUT(4, 0);
}

void PROGEND(Real*, int32_t*, bool creep) {
  std::string step = "    ";
  if (prg.ikbinp == 1 && prg.ibeep != 0) step += '\a';
  PAGELINE(step + "Step" + ff::I(sc.ncycle, 8) + "    " + DATETXT());
  if (creep) PAGELINE("    Mech.time =" + E(sc.crtime, 11, 3));
  if (cfg.iflowon != 0) PAGELINE("    Flow time =" + E(sc.gwtime, 11, 3));
  if (cfg.ithermon != 0) PAGELINE("    Thermal time =" + E(sc.thtime, 11, 3));
  if (cfg.idynon != 0) PAGELINE("    Dynamic Time =" + E(sc.dytime, 11, 3));
}

// Must run before the first CLOCKMIN of a SOLVE. Setting iclkhr to the starting hour keeps that
// first call from counting a midnight.
void CLOCKSTART() {
  int h = 0, m = 0, s = 0, flag = 0;
  GETTIME(h, m, s, flag);
  scmd.iclock0[0] = h;
  scmd.iclock0[1] = m;
  scmd.iclock0[2] = s;
  scmd.iclock0[3] = 0;
  scmd.iclkhr = h;
  scmd.nclkday = 0;
}

// Minutes since CLOCKSTART. A midnight is noticed only as an hour lower than at the previous call,
// so calls must come often enough to see each drop. Started at 23:50:00 and called at 0:10:00,
// nclkday becomes 1, hours is 24 + 0 - 23 = 1, and the result is 60 + (10 - 50) = 20.
double CLOCKMIN(int h, int m, int s) {
  if (h < scmd.iclkhr) scmd.nclkday += 1;
  scmd.iclkhr = h;
  const double hours = 24.0 * scmd.nclkday + h - scmd.iclock0[0];
  return hours * 60.0 + (m - scmd.iclock0[1]) + (s - scmd.iclock0[2]) / 60.0;
}

// Returns 1 after printing the reason for the first limit found reached, else 0. Each call also
// adds ratmax to ratsum, so it belongs once per step. Only the clock limit sets iclkstop, which
// tells it from the other endings.
int SOLVELIM(Real* A, int32_t* IA, int32_t counter, int32_t& alt) {
  scmd.ratsum += sc.ratmax;
  int h = 0, m = 0, s = 0, flag = 0;
  GETTIME(h, m, s, flag);
  if (CLOCKMIN(h, m, s) > sc.clocklim) {
    PAGELINE("    Clock time has reached set limit");
    scmd.iclkstop = 1;
    return 1;
  }
  const bool mech = sc.imechon != 0;
  // The equilibrium tests are skipped under automatic creep stepping or a dynamic time limit; the
  // temperature, age and dynamic time tests below still apply.
  if (sc.iautor == 0 && sc.idytlim == 0) {
    if (sc.ifastfl != 0) {
      if (vunbmax < sc.munblim && vunbavg < sc.aunblim &&
          (sc.unbmax < sc.forclim || sc.ratmax < sc.sratlim)) {
        // Meeting the limits once only sets alt; meeting them again clears it and stops the run.
        // The caller must keep alt between calls.
        if (alt == 0) {
          alt = 1;
        } else {
          alt = 0;
          PAGELINE("    Unbalanced volume ratio is now below set limit");
          return 1;
        }
      }
    } else if (mech && counter > 1) {
      if (sc.unbmax < sc.forclim) {
        PAGELINE("    Unbalanced force is now below set limit");
        return 1;
      }
      // In static stepping a ratio of exactly 0 while forces are unbalanced was measured
      // against no zone force at all (every zone unstrained, a body falling free): it says
      // nothing of equilibrium.
      const bool unmeasured = sc.ratmax == 0 && sc.unbmax > 0 && (cfg.idynam == 0 || cfg.idynon == 0);
      if (sc.ratmax < sc.sratlim && !unmeasured) {
        PAGELINE("    Unbalanced force ratio is now below set limit");
        return 1;
      }
    }
    if (mech && gmratio < sc.geomlim) {
      PAGELINE("    Bad Geometry minimum ratio is now below set limit");
      return 1;
    }
    if (!mech && cfg.igwflo != 0) {
      if (sc.ncycle % 100 == 0) GWTSTEP(A, IA, 0);
      if (cfg.iflowon != 0 && counter > 1 && flowrat < sc.sratlim) {
        PAGELINE("    Flow ratio is now below set limit");
        return 1;
      }
    }
    if (!mech && cfg.itherm != 0 && cfg.ithermon != 0 && counter > 1 && thermrat < sc.sratlim) {
      PAGELINE("    Thermal ratio is now below set limit");
      return 1;
    }
  }
  if (cfg.ithermon != 0 && sc.dtempmx > sc.templim) {
    PAGELINE("               Temperature change is now above set limit");
    return 1;
  }
  if (sc.iageon != 0) {
    if (mech && sc.crtime >= sc.agelim) {
      PAGELINE("    Mech. Age (Problem time) has reached set limit");
      return 1;
    }
    if (cfg.iflowon != 0 && sc.gwtime >= sc.agelim) {
      PAGELINE("    Fluid Age (Problem time) has reached set limit");
      return 1;
    }
    if (cfg.ithermon != 0 && sc.thtime >= sc.agelim) {
      PAGELINE("    Thermal Age (Problem time) has reached set limit");
      return 1;
    }
  }
  if (sc.idytlim != 0 && cfg.idynon != 0 && sc.dytime >= sc.dytlim) {
    PAGELINE("    Dynamic Time has reached set limit");
    return 1;
  }
  return 0;
}

// Scales the creep step by the unbalanced force: above fobu by umul, not below mindt; below fobl
// by lmul, not above maxdt; in between it stays.
void AUTODT(Real* A, int32_t* IA, double keptFlowStep) {
  const double old = sc.crdt;
  double dt = old;
  sc.nsincdt += 1;
  // Counts calls since the last change. With nlatcy at 5, the fifth call is the first that may
  // change the step.
  if (sc.nsincdt < sc.nlatcy) return;
  if (sc.unbmax > sc.fobu) dt = std::max(double(sc.mindt), old * sc.umul);
  if (sc.unbmax < sc.fobl) dt = std::min(double(sc.maxdt), old * sc.lmul);
  if (old != 0.0 && cfg.itherm != 0 && cfg.ithermon != 0 && sc.isynch != 0) {
    double th = sc.thermdt;
    SYNCDT(th, dt);
    sc.thermdt = static_cast<Real>(th);
  }
  // Flow and creep advance by the same step. This cap comes after the mindt floor, so it can take
  // the step below mindt.
  if (cfg.iflowon != 0) {
    dt = std::min(dt, keptFlowStep);
    sc.flowdt = static_cast<Real>(dt);
  }
  // Compared in the stored precision, so a difference lost in rounding is no change. The count is
  // then not reset, and the next call tries again.
  if (static_cast<Real>(dt) == sc.crdt) return;
  VELSCALE(A, IA, dt);
  sc.nsincdt = 0;
  DTCHGADD(A, IA, dt);
}
