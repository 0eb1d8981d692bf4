// SET: the keyword loop and the solution-control settings.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/keywords.h"
#include "frame/pager.h"
#include "frame/tokens.h"
#include "grid/water.h"
#include "records/gpb.h"
#include "solver/timestep.h"
#include "state/set.h"
#include "talo/talo.h"

namespace {

// Stores a new creep time step: rescales the velocities and logs the change.
bool ChangeCreepStep(Real* A, int32_t* IA, double dt) {
  // Neither call's result is looked at here, so failure is judged from the error flag, and an
  // error raised in either call fails the whole keyword.
  VELSCALE(A, IA, dt);
  DTCHGADD(A, IA, dt);
  return !ERRFLG();
}

SetStep Done(bool ok) { return ok ? SetStep::kNext : SetStep::kFail; }

// Takes a magnitude and an optional angle in degrees. With 10 and 30, gravy becomes -10 * cos(30)
// = -8.66 and gravx 10 * sin(30) = 5; with 10 alone they are -10 and 0. The index k moves only
// over words that were read as numbers, so a keyword after the magnitude is left for SETCMD.
SetStep Gravity(Real* A, int32_t* IA, int& k) {
  double g = 0, a = 0;
  if (!SetReadReal(A, IA, k + 1, g)) return SetStep::kFail;
  ++k;
  if (GETREAL(A, IA, k + 1, a) == 0) {
    ++k;
    const double r = a * std::numbers::pi / 180.0;
    mset.gravy = static_cast<Real>(-g * std::cos(r));
    mset.gravx = static_cast<Real>(g * std::sin(r));
  } else {
    CLRERR();  // no angle: the word is the next keyword
    mset.gravy = static_cast<Real>(-g);
    mset.gravx = 0;
  }
  // Water pressures are set again after both components are stored, because they have to match the
  // new gravity.
  if (WATERDEF(A, IA)) WATERPP(A, IA, wat.iwtab, 0.0);
  return Done(!ERRFLG());
}

// The generator never leaves the state where every seed is a multiple of its
// modulus (zero included); the Gaussian generator would then loop for ever.
bool DegenerateSeeds(int32_t s1, int32_t s2, int32_t s3) {
  return s1 % 30269 == 0 && s2 % 30307 == 0 && s3 % 30323 == 0;
}

// Reads three integers into a local array and copies them to the generator only when all are
// readable and the set is usable, so a refused command leaves the old seeds running.
SetStep Seed(Real* A, int32_t* IA, int& k) {
  int32_t s[3] = {};
  for (int i = 0; i < 3; ++i)
    if (!SetReadInt(A, IA, k + 1 + i, s[i])) return SetStep::kFail;
  if (DegenerateSeeds(s[0], s[1], s[2])) {
    // Word k is reported as k - 1 throughout SET, so k + 2 points at the third seed.
    tok.lstarg = k + 2;
    RAISE(err::kBadInteger);
    return SetStep::kFail;
  }
  seeds.iseed1 = s[0];
  seeds.iseed2 = s[1];
  seeds.iseed3 = s[2];
  k += 3;
  return SetStep::kNext;
}

// Values outside 1.0e-6 to 0.1 are pulled to the nearer end without an error: 0.5 is stored as
// 0.1. The line printed shows the stored value, which lets the user see the change.
SetStep Tolint(Real* A, int32_t* IA, int& k) {
  double t = 0;
  if (!SetReadReal(A, IA, k + 1, t)) return SetStep::kFail;
  ++k;
  if (t < 1.0e-6) t = 1.0e-6;
  if (t > 0.1) t = 0.1;
  mset.tolint = static_cast<Real>(t);
  PAGELINE(" Small-strain interface tolerance set to " + ff::E(mset.tolint, 13, 4));
  return SetStep::kNext;
}

// The argument must name a symbol TALO can resolve; its reference is kept in ipmomf. On a bad name
// neither k nor the old function changes.
SetStep PlasticMomentFunction(Real* A, int32_t* IA, int& k) {
  int32_t sym = 0;
  TSYMTOK(A, IA, k + 1, sym);
  if (tok.badtok) {
    tok.lstarg = k;
    RAISE(err::kBadKeyword);
    return SetStep::kFail;
  }
  ++k;
  mset.ipmomf = sym;
  PAGELINE(" Talo function for plastic moment " + ff::I(sym, 9));
  return SetStep::kNext;
}

// dt and crdt: "auto" or a step.
SetStep CreepStep(Real* A, int32_t* IA, int& k) {
  // Unlike the other handlers, this one moves k on to the argument first, since the same word is
  // tried as "auto" and then as a number.
  ++k;
  double dt = sc.crdt;
  int n = 0;
  KWMATCH("auto %", k, n);
  if (tok.badtok == 0) {
    sc.iautdt = 1;
    // Automatic stepping starts from the lower bound.
    dt = sc.mindt;
  } else {
    // The failed match has left parser flags set; they are cleared so that the same word can be
    // read afresh as a number.
    tok.nomore = 0;
    tok.badtok = 0;
    if (!SetReadReal(A, IA, k, dt)) return SetStep::kFail;
    sc.iautdt = 0;
  }
  // The comparison is made in the stored precision, so giving the current step again does not
  // rescale the velocities or log a change.
  if (static_cast<Real>(dt) != sc.crdt && !ChangeCreepStep(A, IA, dt)) return SetStep::kFail;
  // A zero step means OFF only in manual mode; in automatic mode creep is reported ON even when
  // mindt is 0.
  PAGELINE(dt == 0 && sc.iautdt == 0 ? " Creep calculation is OFF" : " Creep calculation is ON");
  return SetStep::kNext;
}

// In automatic mode a current step outside the new bound is moved on to it: with crdt at 50, maxdt
// 20 changes the step to 20. A manual step is left alone.
SetStep StepBound(Real* A, int32_t* IA, int& k, bool upper) {
  Real& bound = upper ? sc.maxdt : sc.mindt;
  if (SetRealInto(A, IA, k, bound) == SetStep::kFail) return SetStep::kFail;
  if (sc.iautdt == 1 && (upper ? sc.crdt > bound : sc.crdt < bound))
    return Done(ChangeCreepStep(A, IA, bound));
  return SetStep::kNext;
}

// A new creep time makes the recorded list at idtpnt obsolete, so the list is freed and its head
// zeroed; a head left standing would point into released blocks.
SetStep CreepTime(Real* A, int32_t* IA, int& k) {
  if (SetRealInto(A, IA, k, sc.crtime) == SetStep::kFail) return SetStep::kFail;
  FREELIST(A, IA, mp.idtpnt, dtw::SIZE, dtw::OLDER);
  mp.idtpnt = 0;
  return Done(!ERRFLG());
}

}  // namespace

// Reads word k itself and does not move k; callers pass k + 1 and advance only on success.
bool SetReadReal(Real* A, int32_t* IA, int k, double& v) {
  if (GETREAL(A, IA, k, v) == 0) return true;
  errs.ierflg = 1;
  return false;
}

bool SetReadInt(Real* A, int32_t* IA, int k, int32_t& v) {
  if (GETINT(A, IA, k, v) == 0) return true;
  errs.ierflg = 1;
  return false;
}

// The target is written only after a good read, so a bad number keeps the old setting. On success
// k rests on the argument, and the loop in SETCMD steps past it.
SetStep SetRealInto(Real* A, int32_t* IA, int& k, Real& target) {
  double v = 0;
  if (!SetReadReal(A, IA, k + 1, v)) return SetStep::kFail;
  target = static_cast<Real>(v);
  ++k;
  return SetStep::kNext;
}

SetStep SetIntInto(Real* A, int32_t* IA, int& k, int32_t& target) {
  int32_t v = 0;
  if (!SetReadInt(A, IA, k + 1, v)) return SetStep::kFail;
  target = v;
  ++k;
  return SetStep::kNext;
}

// There is no ++k here because ONOFF takes k by reference and moves it on to the argument itself.
SetStep SetOnOff(Real* A, int32_t* IA, int& k, int32_t& flag) {
  if (ONOFF(A, IA, k, flag, kSetDictionary) == 0) return SetStep::kNext;
  errs.ierflg = 1;
  return SetStep::kFail;
}

SetStep SetOnOffReported(Real* A, int32_t* IA, int& k, int32_t& flag, const char* on, const char* off) {
  if (SetOnOff(A, IA, k, flag) == SetStep::kFail) return SetStep::kFail;
  PAGELINE(flag ? on : off);
  return SetStep::kNext;
}

// Joins the words from k up to the first empty token with single blanks, so the spacing typed by
// the user is lost. Here k is a copy: the caller must move its own index past the words used.
std::string SetJoinedRest(int k) {
  std::string s;
  for (std::string_view t = TOKEN(k); !t.empty(); t = TOKEN(++k)) {
    if (!s.empty()) s += ' ';
    s += t;
  }
  return s;
}

// Tries the word against the solution settings. Handlers leave k on the last word they used, and
// kNotMine, returned with k untouched, lets SETCMD offer the word to the next group.
SetStep SetSolveKeyword(Real* A, int32_t* IA, std::string_view w, int& k) {
  if (w == "gravity") return Gravity(A, IA, k);
  if (w == "large" || w == "small") {
    sc.ilarge = w == "large" ? 1 : 0;
    return SetStep::kNext;
  }
  if (w == "clock") return SetRealInto(A, IA, k, sc.clocklim);
  if (w == "step") {
    int32_t n = 0;
    if (!SetReadInt(A, IA, k + 1, n)) return SetStep::kFail;
    // Read as an integer, so a fractional step count is not taken through the real-number reader,
    // though the limit is stored as a Real.
    sc.steplim = static_cast<Real>(n);
    ++k;
    return SetStep::kNext;
  }
  if (w == "force") return SetRealInto(A, IA, k, sc.forclim);
  if (w == "sratio") return SetRealInto(A, IA, k, sc.sratlim);
  if (w == "geometry") return SetRealInto(A, IA, k, sc.geomlim);
  if (w == "munb") return SetRealInto(A, IA, k, sc.munblim);
  if (w == "aunb") return SetRealInto(A, IA, k, sc.aunblim);
  if (w == "mechanical") return SetOnOff(A, IA, k, sc.imechon);
  if (w == "nmechanical") return SetIntInto(A, IA, k, sc.nmech);
  if (w == "update") return SetIntInto(A, IA, k, sc.nupdef);
  if (w == "seed") return Seed(A, IA, k);
  if (w == "tolint") return Tolint(A, IA, k);
  if (w == "_tolerance") {
    // The number must still be present and readable, but its value is dropped.
    double discarded = 0;
    if (!SetReadReal(A, IA, k + 1, discarded)) return SetStep::kFail;
    ++k;
    return SetStep::kNext;
  }
  if (w == "nexgpm") {
    if (SetIntInto(A, IA, k, mset.nexgpm) == SetStep::kFail) return SetStep::kFail;
    // Ends the command at once: later words on the line are not read and SETCMD skips PAGECLR.
    return SetStep::kEndDirect;
  }
  if (w == "kmin") return SetRealInto(A, IA, k, mset.kmin);
  if (w == "pmom_func") return PlasticMomentFunction(A, IA, k);
  if (w == "talocall") {
    if (TCALLCMD(A, IA, k) != 0) {
      errs.ierflg = 1;
      return SetStep::kFail;
    }
    return SetStep::kNext;
  }
  if (w == "_p-stress" || w == "_baud") {
    RAISE(w == "_p-stress" ? err::kPlaneStressConfig : err::kNotAvailable);
    return SetStep::kFail;
  }
  if (w == "damping") {
    ++k;  // the old argument is passed over unread
    PAGELINE(" * Note: SET DAMP no longer supported:");
    return SetStep::kNext;
  }
  if (w == "@@@@@@@") return SetStep::kNext;
  if (w == "dt" || w == "crdt") return CreepStep(A, IA, k);
  if (w == "maxdt") return StepBound(A, IA, k, true);
  if (w == "mindt") return StepBound(A, IA, k, false);
  if (w == "fobu") return SetRealInto(A, IA, k, sc.fobu);
  if (w == "fobl") return SetRealInto(A, IA, k, sc.fobl);
  if (w == "umul") return SetRealInto(A, IA, k, sc.umul);
  if (w == "lmul") return SetRealInto(A, IA, k, sc.lmul);
  if (w == "latency") return SetIntInto(A, IA, k, sc.nlatcy);
  if (w == "creeptime") return CreepTime(A, IA, k);
  return SetStep::kNotMine;
}

namespace {

// Stands in for the plot groups until real ones are installed, because SETCMD calls the group
// pointers without a null test.
SetStep NotMine(Real*, int32_t*, std::string_view, int&) { return SetStep::kNotMine; }

}  // namespace

SetPlotGroups setPlotGroups = {.plot = NotMine, .appearance = NotMine};

// Words are handled from index 2 until the line ends or a step stops the loop. Settings made
// before an error stay in force, as nothing is rolled back.
void SETCMD(Real* A, int32_t* IA) {
  static const std::vector<std::string_view> words = DictWords(kSetDictionary);
  bool clearHeaders = true;
  for (int k = 2;; ++k) {
    int n = 0;
    KWGET(kSetDictionary, k, n);
    if (tok.nomore) {
      // Only a bare SET is an error; running out of words later is the normal end.
      if (k == 2) RAISE(err::kMissingParameter);
      break;
    }
    if (tok.badtok) {
      // Not a keyword: an existing TALO variable takes the value of the next word.
      int32_t sym = 0;
      TSYMTOK(A, IA, k, sym);
      if (tok.badtok) {
        tok.lstarg = k - 1;
        RAISE(err::kBadKeyword);
        break;
      }
      TSYMSET(A, IA, k + 1, sym);
      if (tok.badtok) {
        errs.ierflg = 1;
        break;
      }
      // Passes over the value, and the loop's own ++k then reaches the next keyword: a variable at
      // word 2 has its value at 3, and reading resumes at 4.
      ++k;
      continue;
    }
    // KWGET counts dictionary words from 1, the vector from 0.
    const std::string_view w = words[static_cast<size_t>(n - 1)];
    // Each word belongs to one group.
    const SetGroup groups[] = {SetSolveKeyword,   SetFlowKeyword,           SetOutputKeyword,
                               setPlotGroups.plot, setPlotGroups.appearance, SetEnvKeyword};
    SetStep step = SetStep::kNotMine;
    // The first answer other than kNotMine settles the word, including a failure, so a group must
    // not change k or any setting before it declines.
    for (SetGroup group : groups)
      if ((step = group(A, IA, w, k)) != SetStep::kNotMine) break;
    if (step == SetStep::kNotMine) {  // a dictionary word no group takes: a bad keyword
      tok.lstarg = k - 1;
      RAISE(err::kBadKeyword);
      step = SetStep::kFail;
    }
    if (step == SetStep::kNext) continue;
    if (step == SetStep::kFail) errs.ierflg = 1;
    if (step == SetStep::kEndDirect) clearHeaders = false;
    break;
  }
  // Also reached after errors; only kEndDirect leaves the headers as they are.
  if (clearHeaders) PAGECLR();
}
