// SET: flow, thermal and dynamic switches, sub-steps, time steps, schemes and damping.
#include <cmath>
#include <limits>
#include <numbers>
#include <string_view>

#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/keywords.h"
#include "frame/pager.h"
#include "frame/tokens.h"
#include "grid/recaddr.h"
#include "records/gridrec.h"
#include "grid/water.h"
#include "records/damping.h"
#include "records/gpb.h"
#include "state/set.h"

namespace {

// Carries out the SET keywords for flow, thermal and dynamic calculation, time steps and damping,
// storing the results in shared settings such as cfg, fset, sc and dmp. SetFlowKeyword compares
// the word with the names in turn, then stores a value through the common argument readers or
// calls a helper for the longer forms. A switch that depends on the configuration is written first
// and tested afterwards, so a refused "on" has to be put back to 0 before the error is raised.
// Grid damping is also copied into the grid records, after its settings are stored and DAMPDEF has
// run.
SetStep Fail(err::Code code) {
  RAISE(code);
  return SetStep::kFail;
}

// Either kind of flow will do here; fastflow and biot ask for igwflo alone, gardner and onephase
// for itpflo alone.
bool FlowConfigured() { return cfg.igwflo != 0 || cfg.itpflo != 0; }

// A time step the user gives (gwdt, thdt): it must stay above 0 in the stored reals (else
// the code given); it is kept in `step` and `given` says a user gave it.
SetStep UserStep(Real* A, int32_t* IA, int& k, Real& step, int32_t& given, err::Code code) {
  double t = 0;
  if (!SetReadReal(A, IA, k + 1, t)) return SetStep::kFail;
  // The test is on the narrowed value: a tiny positive double that becomes 0 as a Real is refused.
  // Written as a negated "greater than", it refuses NaN as well.
  if (!(static_cast<Real>(t) > 0)) return Fail(code);
  step = static_cast<Real>(t);
  given = 1;
  ++k;
  return SetStep::kNext;
}

// An on/off switch whose "on" needs a condition; a refused switch is left off.
SetStep Switch(Real* A, int32_t* IA, int& k, int32_t& flag, bool allowed, err::Code code) {
  // SetOnOff stores the new state before the condition is looked at, so "off" is accepted whether
  // or not the condition holds.
  if (SetOnOff(A, IA, k, flag) == SetStep::kFail) return SetStep::kFail;
  if (flag && !allowed) {
    flag = 0;
    return Fail(code);
  }
  return SetStep::kNext;
}

SetStep Datum(Real* A, int32_t* IA, int& k) {
  double v = 0;
  if (!SetReadReal(A, IA, k + 1, v)) return SetStep::kFail;
  ++k;
  // A direction without a range keeps these wide limits, so a datum given alone is stored with
  // -1e20 to 1e20 both ways.
  double range[4] = {-1.0e20, 1.0e20, -1.0e20, 1.0e20};
  // The ranges may come in either order, and a repeated one replaces the earlier. Each takes three
  // tokens: "xrange 0 10" moves k on by 3.
  for (;;) {
    int n = 0;
    KWMATCH("xrange yrange %", k + 1, n);
    if (tok.badtok) {  // the word (if any) is read next as a keyword
      tok.nomore = tok.badtok = 0;
      break;
    }
    double* r = n == 1 ? range : range + 2;
    if (!SetReadReal(A, IA, k + 2, r[0]) || !SetReadReal(A, IA, k + 3, r[1])) return SetStep::kFail;
    k += 3;
  }
  int32_t box = 0;
  // Memory is requested after the arguments have been read, so a bad number leaves no unused
  // record behind.
  GETMEM(A, IA, dbw::SIZE, box);
  if (ERRFLG()) return SetStep::kFail;
  // The new record goes in at the head of the list, which makes the latest datum the first one
  // met.
  IA[box + dbw::NEXT] = fset.idatpt;
  fset.idatpt = box;
  A[box + dbw::XMIN] = static_cast<Real>(range[0]);
  A[box + dbw::XMAX] = static_cast<Real>(range[1]);
  A[box + dbw::YMIN] = static_cast<Real>(range[2]);
  A[box + dbw::YMAX] = static_cast<Real>(range[3]);
  A[box + dbw::DATUM] = static_cast<Real>(v);
  return SetStep::kNext;
}

// Power-of-two exponent of a multistepping limit n >= 1.
int MultistepExponent(int32_t n) {
  // The result is the base-2 logarithm rounded down: 100 gives 6.64 and so 6. Requires n >= 1, as
  // the logarithm has no finite value at 0.
  const double l2 = std::log(static_cast<double>(n)) / std::log(2.0);
  int e = static_cast<int>(l2);
  const double rest = l2 - e;
  // Rounding can put an exact power just below its whole number, say 2.9999999999 for 8, and
  // truncation would then give 2. Large values just under a power move up too: 2147483647 gives
  // 31, which Multistep refuses.
  if (rest > 0.9999999 && rest <= 1.0) ++e;  // an exact power of two is not lost
  return e;
}

SetStep Multistep(Real* A, int32_t* IA, int& k) {
  const int32_t was = sc.imultst;
  if (SetOnOff(A, IA, k, sc.imultst) == SetStep::kFail) return SetStep::kFail;
  // This needs dynamic mode switched on (idynon), not just configured. It is a warning and not an
  // error, so the command continues with substepping off.
  if (sc.imultst && !cfg.idynon) {
    PAGELINE(" * Warning! * substepping only valid in dynamic mode");
    sc.imultst = 0;
  }
  if (!sc.imultst) {
    PAGELINE(" Dynamic substepping inactive");
    return SetStep::kNext;
  }
  int n = 0;
  KWMATCH("max %", k + 1, n);
  // Without "max" the failed match is cleared, and the word is left for the keyword loop.
  if (tok.badtok) {
    tok.nomore = tok.badtok = 0;
    PAGELINE(" Dynamic substepping active");
    return SetStep::kNext;
  }
  // The limit is kept in a 4-byte integer, so 2^30 is the largest: a limit that would
  // round to 2^31 is refused before anything changes.
  int32_t limit = 0;
  const bool read = GETINT(A, IA, k + 2, limit) == 0;
  if (read && limit >= 1 && MultistepExponent(limit) > 30) {
    // SetOnOff has already changed the switch, so its earlier state is put back.
    sc.imultst = was;
    return Fail(err::kMultistepLimit);
  }
  PAGELINE(" Dynamic substepping active");
  if (!read) return SetStep::kFail;  // a token beyond 4 bytes is a bad integer (error 2)
  k += 2;
  // A limit below 1 is read and passed over, but the stored limit stays as it was. Otherwise it is
  // cut to a power of two: 100 gives exponent 6 and a limit of 64.
  if (limit >= 1) {
    fset.mstmax = int32_t{1} << MultistepExponent(limit);
    PAGELINE(" Multistepping limit set to " + ff::ListInt(fset.mstmax));
  }
  return SetStep::kNext;
}

SetStep ThreeDDamping(Real* A, int32_t* IA, int& k) {
  if (!cfg.idynam) return Fail(err::kNoDynamicConfig);
  // "width" and "ff" are matched at k, not k + 1, so this relies on ONOFF having moved k onto the
  // argument even when it is not an on/off word.
  if (ONOFF(A, IA, k, fset.i3ddmp, kSetDictionary) != 0) {
    int n = 0;
    KWMATCH("width ff %", k, n);
    if (tok.badtok) {
      errs.iercod = err::kBadKeyword;
      errs.ierflg = 1;
      return SetStep::kFail;
    }
    // The word is known after all, so the error left by ONOFF must go before the value is read.
    CLRERR();
    if (n == 1) {
      double w = 0;
      if (!SetReadReal(A, IA, k + 1, w)) return SetStep::kFail;
      ++k;
      // A zero or negative width is not an error: -2 is reported and stored as 1.0.
      if (w <= 0) {
        PAGELINE(" assumed WIDTH=1.0");
        w = 1.0;
      }
      fset.dmpwid = static_cast<Real>(w);
    } else {
      int32_t side = 0;
      if (!SetReadInt(A, IA, k + 1, side)) return SetStep::kFail;
      ++k;
      if (side != 1 && side != 2) return Fail(err::kFreeFieldSide);
      fset.iffsid = side;
    }
  }
  // Also reached after "width" and "ff", which leave the switch alone, so the line then shows its
  // present state.
  PAGELINE(fset.i3ddmp ? " 3d_damping is ON" : " 3d_damping is OFF");
  return SetStep::kNext;
}

// Writes a grid record's damping fields (dynamic or static).
struct DampFields {
  bool dynamic;
  int kind;     // 1 local, 2 combined, 3 Rayleigh
  double c;     // local coefficient
  double x, f;  // Rayleigh fraction and frequency
  // For Rayleigh: 0 keeps both terms, 1 the mass term, 2 the stiffness term.
  int32_t option;
};

void WriteDynamicFields(Real* A, int32_t* IA, int32_t rs, const DampFields& d) {
  // The kind decides which other fields are written. Rayleigh leaves the old coefficient in the
  // record, and local or combined leaves the old Rayleigh values.
  IA[rs + OPTW(cfg.ofdmpknd)] = d.kind;
  if (d.kind == 3) {
    IA[rs + OPTW(cfg.ofdy25)] = d.option;
    A[rs + OPTW(cfg.ofdy26)] = static_cast<Real>(d.x);
    A[rs + OPTW(cfg.ofdy27)] = static_cast<Real>(d.f);
  } else {
    A[rs + OPTW(cfg.ofdmpcof)] = static_cast<Real>(d.c);
  }
}

void WriteGridDamping(Real* A, int32_t* IA, const DampFields& d) {
  if (!d.dynamic && d.kind == 3) return;  // static Rayleigh leaves the records alone
  for (int32_t j = 1; j <= grd.jgpts; ++j) {
    for (int32_t i = 1; i <= grd.igpts; ++i) {
      const int32_t rs = GPREC(i, j);
      if (d.dynamic) {
        WriteDynamicFields(A, IA, rs, d);
      } else {
        IA[rs + gw::DAMPK] = d.kind;
        A[rs + gw::DAMPC] = static_cast<Real>(d.c);
      }
    }
  }
  // The free-field columns are written apart from the main loop: with izones = 20 they are columns
  // 22 and 23.
  if (d.dynamic && mp.ifflpt != 0) {
    for (int32_t j = 1; j <= grd.jgpts; ++j) {
      WriteDynamicFields(A, IA, GPREC(grd.izones + 2, j), d);  // the free-field columns
      WriteDynamicFields(A, IA, GPREC(grd.izones + 3, j), d);
    }
  }
}

// st_damping and dy_damping.
SetStep Damping(Real* A, int32_t* IA, int& k, bool dynamic) {
  if (dynamic && !cfg.idynam) return Fail(err::kNoDynamicConfig);
  int n = 0;
  KWMATCH("structure %", k + 1, n);
  if (tok.nomore) return Fail(err::kMissingParameter);
  const bool structure = tok.badtok == 0;
  if (structure) ++k;
  // "structure" is optional. When it is absent, k has not moved and the same token is matched
  // again below as the damping kind.
  tok.badtok = 0;
  KWMATCH("local combined rayleigh avisc pile_sd %", k + 1, n);
  if (tok.nomore) return Fail(err::kMissingParameter);
  if (tok.badtok) return Fail(err::kBadKeyword);
  ++k;
  // 0.8 is the coefficient used when local or combined damping is given without a number. The
  // keyword position n doubles as the stored kind, so the first three words must keep their order.
  DampFields d{dynamic, n, 0.8, 0, 0, 0};
  switch (n) {
    case 1:
    case 2: {
      double c = 0;
      if (GETREAL(A, IA, k + 1, c) == 0) {
        d.c = c;
        ++k;
      } else {
        CLRERR();  // no coefficient: the word is the next keyword
      }
      // Structure or grid, dynamic or static: four separate coefficients, of which one is changed.
      Real& target = structure ? (dynamic ? dmp.dlocds : dmp.dlocss)
                               : (dynamic ? dmp.dydampc : dmp.stdampc);
      target = static_cast<Real>(d.c);
      break;
    }
    case 3: {
      if (!SetReadReal(A, IA, k + 1, d.x) || !SetReadReal(A, IA, k + 2, d.f)) return SetStep::kFail;
      k += 2;
      // The frequency divides below, so it must be above 0.
      if (d.f <= 0) return Fail(err::kDampingFrequency);
      // The mass term is 2*pi*f*x and the stiffness term x/(2*pi*f). For x = 0.05 and f = 10,
      // 2*pi*f is 62.83, which gives about 3.14 and 0.000796.
      const double twoPiF = 2.0 * std::numbers::pi * d.f;
      Real& rx = structure ? dmp.rayxs : dmp.rayxg;
      Real& ra = structure ? dmp.rayas : dmp.rayag;
      Real& rb = structure ? dmp.raybs : dmp.raybg;
      rx = static_cast<Real>(d.x);
      ra = static_cast<Real>(twoPiF * d.x);
      rb = static_cast<Real>(d.x / twoPiF);
      int m = 0;
      KWMATCH("mass stiffness %", k + 1, m);
      if (tok.badtok) {
        tok.nomore = tok.badtok = 0;
      } else {
        ++k;
        // Choosing one term sets the other to 0: "mass" (m = 1) clears the stiffness term,
        // "stiffness" (m = 2) the mass term.
        d.option = m;
        (m == 1 ? rb : ra) = 0;
      }
      break;
    }
    case 4: {
      dmp.iavisc = 1;
      double a1 = 0, a2 = 0;
      if (!SetReadReal(A, IA, k + 1, a1) || !SetReadReal(A, IA, k + 2, a2)) return SetStep::kFail;
      k += 2;
      if (a1 < 0 || a2 < 0) return Fail(err::kBadViscosity);
      dmp.avisc1 = static_cast<Real>(a1);
      dmp.avisc2 = static_cast<Real>(a2);
      // Dynamic viscosities are copied into the grid records as well; static ones stay in dmp.
      // Both return without changing the damping kind or calling DAMPDEF.
      if (dynamic) {
        for (int32_t j = 1; j <= grd.jgpts; ++j) {
          for (int32_t i = 1; i <= grd.igpts; ++i) {
            const int32_t rs = GPREC(i, j);
            A[rs + OPTW(cfg.ofavq)] = dmp.avisc1;
            A[rs + OPTW(cfg.ofavl)] = dmp.avisc2;
          }
        }
      }
      return SetStep::kNext;
    }
    // Reached for "pile_sd", the fifth word. It is a plain switch, so it returns before a damping
    // kind is stored.
    default: {
      if (SetOnOff(A, IA, k, dmp.ipilsd) == SetStep::kFail) return SetStep::kFail;
      PAGELINE(dmp.ipilsd ? " Stiffness damping for pile-soil interaction is ON"
                          : " Stiffness damping for pile-soil interaction is OFF");
      return SetStep::kNext;
    }
  }
  // The kind is stored once the arguments have been accepted, so a failed command leaves it
  // unchanged, and before DAMPDEF runs. The static grid kind is held in cfg, the other three in
  // dmp. Structure damping does not go into the grid records.
  int32_t& kind = structure ? (dynamic ? dmp.kdmpds : dmp.kdmpss) : (dynamic ? dmp.idydamp : cfg.istdamp);
  kind = n;
  DAMPDEF(A, IA);
  if (!structure) WriteGridDamping(A, IA, d);
  return SetStep::kNext;
}

}  // namespace

SetStep SetFlowKeyword(Real* A, int32_t* IA, std::string_view w, int& k) {
  if (w == "flow") {
    if (SetOnOff(A, IA, k, cfg.iflowon) == SetStep::kFail) return SetStep::kFail;
    if (cfg.iflowon && !FlowConfigured()) {
      cfg.iflowon = 0;
      return Fail(err::kNoFlowConfig);
    }
    // Flow and thermal exclude each other: the one already on has to be switched off before the
    // other is accepted.
    if (cfg.iflowon && cfg.ithermon) {
      cfg.iflowon = 0;
      return Fail(err::kThermalAndFlow);
    }
    // Any accepted "flow on" or "flow off" clears these two switches, so funsat and fastwb have to
    // be given after flow.
    fset.ifunst = 0;
    fset.ifastw = 0;
    return SetStep::kNext;
  }
  if (w == "thermal") {
    if (SetOnOff(A, IA, k, cfg.ithermon) == SetStep::kFail) return SetStep::kFail;
    if (cfg.ithermon && !cfg.itherm) {
      cfg.ithermon = 0;
      return Fail(err::kNoThermalConfig);
    }
    if (cfg.ithermon && cfg.iflowon) {
      cfg.ithermon = 0;
      return Fail(err::kThermalAndFlow);
    }
    return SetStep::kNext;
  }
  if (w == "ngwater") return SetIntInto(A, IA, k, sc.ngw);
  if (w == "nthermal") return SetIntInto(A, IA, k, sc.ntherm);
  // A user step of 0 (also one lost below the smallest real) would hold flow or thermal
  // time still while the steps go on; a negative one would run it backwards.
  if (w == "gwdt") return UserStep(A, IA, k, sc.flowdt, fset.iflwdt, err::kFlowStepNotPositive);
  if (w == "thdt") return UserStep(A, IA, k, sc.thermdt, fset.ithdtu, err::kThermalStepNotPositive);
  if (w == "gwtime") {
    if (!FlowConfigured()) return Fail(err::kNoFlowConfig);
    return SetRealInto(A, IA, k, sc.gwtime);
  }
  if (w == "temperature") return SetRealInto(A, IA, k, fset.thtemp);
  if (w == "implicit") {
    if (SetOnOff(A, IA, k, sc.implic) == SetStep::kFail) return SetStep::kFail;
    // WTENSDEF runs after the switch is stored and returns no status here, so its failure is read
    // from the error flag. Switching off skips the call.
    if (sc.implic) WTENSDEF(A, IA);
    return ERRFLG() ? SetStep::kFail : SetStep::kNext;
  }
  if (w == "fastflow") {
    if (Switch(A, IA, k, sc.ifastfl, cfg.igwflo != 0, err::kNoFlowConfig) == SetStep::kFail) return SetStep::kFail;
    if (sc.ifastfl) WTENSDEF(A, IA);
    return ERRFLG() ? SetStep::kFail : SetStep::kNext;
  }
  // This depends on the fastflow switch itself, not on the configuration, so fastflow has to be
  // switched on first.
  if (w == "incflow") return Switch(A, IA, k, fset.iincfl, sc.ifastfl != 0, err::kNoFlowConfig);
  if (w == "funsat") {
    if (SetOnOff(A, IA, k, fset.ifunst) == SetStep::kFail) return SetStep::kFail;
    if (!fset.ifunst) return SetStep::kNext;
    // One nonzero gravity component is enough: gravx = 0 with gravy = -10 passes if the water
    // density is not 0. Switching funsat off has returned before these tests.
    if ((mset.gravx == 0 && mset.gravy == 0) || mset.rhow == 0) {
      fset.ifunst = 0;
      return Fail(err::kZeroGravityDensity);
    }
    if (wat.wbulk0 == 0) {
      fset.ifunst = 0;
      return Fail(err::kUseWaterBulk);
    }
    return SetStep::kNext;
  }
  if (w == "fastwb") return Switch(A, IA, k, fset.ifastw, wat.wbulk0 != 0, err::kUseWaterBulk);
  if (w == "nfunstep") return SetIntInto(A, IA, k, fset.nfunst);
  if (w == "biot") return Switch(A, IA, k, fset.ibiot, cfg.igwflo != 0, err::kNoFlowConfig);
  if (w == "gardner") return Switch(A, IA, k, fset.igardn, cfg.itpflo != 0, err::kTpFlowOnly);
  if (w == "onephase") return Switch(A, IA, k, fset.ionephs, cfg.itpflo != 0, err::kTpFlowOnly);
  if (w == "ats") return SetOnOff(A, IA, k, cfg.icfats);
  if (w == "synchronize") return SetOnOff(A, IA, k, sc.isynch);
  if (w == "lambda") return SetRealInto(A, IA, k, fset.lambda);
  if (w == "fpcoef") return SetRealInto(A, IA, k, fset.fpcoef);
  if (w == "datum") return Datum(A, IA, k);
  if (w == "dynamic") {
    if (SetOnOff(A, IA, k, cfg.idynon) == SetStep::kFail) return SetStep::kFail;
    if (!cfg.idynon) sc.idytlim = 0;
    // The test covers both directions: without the dynamic configuration even "dynamic off" raises
    // the error.
    if (!cfg.idynam) {
      cfg.idynon = 0;
      return Fail(err::kNoDynamicConfig);
    }
    DAMPDEF(A, IA);
    return SetStep::kNext;
  }
  // The two lines are a notice and change no setting. k stays on this word, so whatever follows is
  // read as the next keyword.
  if (w == "rayleigh") {
    PAGELINE(" * Note: SET RAYLEIGH no longer supported:");
    PAGELINE("         use SET DY_DAMP RAYLEIGH instead");
    return SetStep::kNext;
  }
  if (w == "dytime" || w == "dydt") {
    if (!cfg.idynam) return Fail(err::kNoDynamicConfig);
    return SetRealInto(A, IA, k, w == "dytime" ? sc.dytime : fset.dydtus);
  }
  if (w == "multistep") return Multistep(A, IA, k);
  if (w == "3d_damping") return ThreeDDamping(A, IA, k);
  if (w == "st_damping") return Damping(A, IA, k, false);
  if (w == "dy_damping") return Damping(A, IA, k, true);
  return SetStep::kNotMine;
}
