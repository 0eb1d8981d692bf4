// TALO symbols on command lines (argument values, SET, @name substitution, ex_n) and
// the end of a TALO run after an error.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/hooks.h"
#include "frame/program.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "graphics/graphics.h"
#include "records/gpb.h"
#include "talo/symtab.h"
#include "talo/talo.h"
#include "talo/talorec.h"
#include "talo/talostr.h"
#include "talo/tcompact.h"
#include "talo/texec.h"

namespace {

// Runs the function a symbol names, so that its value is the function's result.
// False, with badtok set, when the run failed.
bool RunSymbolFunction(Real* A, int32_t* IA, int32_t sym) {
  // A symbol with no function is a plain variable whose value words already stand, so there is
  // nothing to run.
  int32_t node = IA[sym + tsym::FUNC];
  if (node == 0) return true;
  int32_t suspended = 0;
  TEXEC(A, IA, node, suspended, 0);
  // A function that suspends itself to have commands carried out cannot continue here, so the run
  // is ended and the raised flag turns the result into false.
  if (suspended != 0 && !ERRFLG()) TCMDERR(A, IA);
  if (!ERRFLG()) return true;
  tok.badtok = 1;
  return false;
}

// A real truncated toward zero, kept within the integer range.
int32_t Truncated(double v) {
  // NaN would pass through the clamp unchanged, and converting it to an integer is undefined.
  if (std::isnan(v)) return 0;
  constexpr double lo = std::numeric_limits<int32_t>::min();
  constexpr double hi = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::clamp(std::trunc(v), lo, hi));
}

// An array has no single value: TALO error 64 and the run ends.
void ArrayAsValue(Real* A, int32_t* IA) {
  TERROR(terr::kArrayHasNoValue, 0);
  TABORT(A, IA);
}

}  // namespace

// Both failures leave sym at 0, but only a missing token also sets nomore; an unknown name sets
// badtok alone.
void TSYMTOK(Real* A, int32_t* IA, int k, int32_t& sym) {
  sym = 0;
  const std::string_view t = TOKEN(k);
  if (t.empty()) {
    tok.nomore = 1;
    tok.badtok = 1;
    return;
  }
  int error = 0;
  TSYMFIND(A, IA, t, 0, sym, error);
  if (sym == 0) {
    tok.badtok = 1;
    return;
  }
  tok.nomore = 0;
  tok.badtok = 0;
}

int32_t TSYMFNHDR(Real*, int32_t* IA, int32_t sym) { return sym > 0 ? IA[sym + tsym::FUNC] : 0; }

// The function runs before the type is read, because the run may change both type and value. A
// string, a failed run or no symbol gives 0; a real of -2.7 gives -2 and 3e9 gives 2147483647.
void TSYMINT(Real* A, int32_t* IA, int32_t sym, int32_t& value) {
  value = 0;
  if (sym <= 0 || !RunSymbolFunction(A, IA, sym)) return;
  switch (IA[sym + tsym::TYPE]) {
    case tvt::INTEGER: value = IA[sym + tsym::VALUE]; break;
    case tvt::REAL: value = Truncated(A[sym + tsym::VALUE]); break;
    case tvt::ARRAY: ArrayAsValue(A, IA); break;
    default: break;
  }
}

void TSYMREAL(Real* A, int32_t* IA, int32_t sym, double& value) {
  value = 0.0;
  if (sym <= 0 || !RunSymbolFunction(A, IA, sym)) return;
  switch (IA[sym + tsym::TYPE]) {
    case tvt::INTEGER: value = IA[sym + tsym::VALUE]; break;
    case tvt::REAL: value = A[sym + tsym::VALUE]; break;
    case tvt::ARRAY: ArrayAsValue(A, IA); break;
    default: break;
  }
}

// The new value is built completely in v before the target is touched, so a bad token or a failed
// function leaves the variable as it was.
void TSYMSET(Real* A, int32_t* IA, int k, int32_t target) {
  tok.badtok = 0;
  if (target <= 0) {
    tok.badtok = 1;
    return;
  }
  if (IA[target + tsym::TYPE] == tvt::ARRAY) {
    TERROR(terr::kValueToArray, 0);
    TABORT(A, IA);
    tok.badtok = 1;
    return;
  }
  TaloValue v;
  int32_t source = 0;
  // Symbols are tried first; the token is read as an integer, a real or a quoted string only when
  // no symbol has that name.
  TSYMTOK(A, IA, k, source);
  if (source != 0) {
    if (!RunSymbolFunction(A, IA, source)) return;
    v.type = IA[source + tsym::TYPE];
    if (v.type == tvt::ARRAY) {
      ArrayAsValue(A, IA);
      tok.badtok = 1;
      return;
    }
    if (v.type == tvt::REAL) {
      v.rval = A[source + tsym::VALUE];
    } else if (v.type == tvt::STRING) {
      // The target gets its own copy, since each variable's string is freed separately when it is
      // replaced.
      v.ival = TSTRCOPY(A, IA, IA[source + tsym::VALUE]);
    } else {
      v.ival = IA[source + tsym::VALUE];
    }
  } else {
    int32_t i = 0;
    double r = 0.0;
    // The failed symbol lookup has set badtok, which must not carry over into the number getters.
    tok.badtok = 0;
    tok.nomore = 0;
    if (GETINT(A, IA, k, i) == 0) {
      v.type = tvt::INTEGER;
      v.ival = i;
    } else {
      tok.badtok = 0;
      tok.nomore = 0;
      if (GETREAL(A, IA, k, r) == 0) {
        v.type = tvt::REAL;
        v.rval = r;
      } else {
        const std::string_view t = TOKEN(k);
        if (t.empty() || t[0] != '\'') {
          tok.badtok = 1;  // the getter's code stays
          return;
        }
        v.type = tvt::STRING;
        // The first and last characters are cut off: a five-character 'abc' gives abc, and a lone
        // quote gives an empty string.
        v.ival = TaloStringMake(A, IA, t.size() >= 2 ? t.substr(1, t.size() - 2) : std::string_view{});
      }
    }
  }
  if (ERRFLG()) {
    tok.badtok = 1;
    return;
  }
  tok.badtok = 0;
  tok.nomore = 0;
  // A token that failed as an integer but passed as a real or string leaves an error code behind,
  // which is cleared now that the value is accepted.
  errs.iercod = 0;
  // The old string goes only now, so that a variable set to itself keeps its text.
  const bool hadString = IA[target + tsym::TYPE] == tvt::STRING;
  if (v.type == tvt::STRING && !hadString && !DropCodeUsingVariable(A, IA, target)) {
    // The new string belongs to no variable yet, so it has to be freed here or it would leak.
    TSTRFREE(A, IA, v.ival);
    tok.badtok = 1;
    return;
  }
  const int32_t oldString = IA[target + tsym::VALUE];
  IA[target + tsym::TYPE] = v.type;
  if (v.type == tvt::REAL)
    A[target + tsym::VALUE] = static_cast<Real>(v.rval);
  else
    IA[target + tsym::VALUE] = v.ival;
  if (hadString) TSTRFREE(A, IA, oldString);
}

// Columns first to last are counted from 1 and inclusive: 3 to 5 takes three characters from
// offset 2. badtok is set at the start and cleared only at the end, so each early return reports
// failure.
void TSTRSUBS(Real* A, int32_t* IA, int first, int last, int mode) {
  tok.badtok = 1;
  if (first < 1 || last < first || last > static_cast<int>(tok.toktxt.size())) return;
  const std::string_view name =
      std::string_view(tok.toktxt).substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1));
  int32_t sym = 0;
  int error = 0;
  TSYMFIND(A, IA, name, 0, sym, error);
  if (sym == 0 || !RunSymbolFunction(A, IA, sym)) return;
  if (IA[sym + tsym::TYPE] != tvt::STRING) return;
  const std::string text = TaloStringText(IA, IA[sym + tsym::VALUE]);
  if (mode == 1) {
    const size_t n = std::min<size_t>(text.size(), 32);
    tok.strarg = txt::Pad(text.substr(0, n), kLineCols);
    // The length before padding is kept, as strarg itself is filled with blanks.
    tok.lenarg = static_cast<int32_t>(n);
  } else {
    job.title = txt::Pad(text.substr(0, std::min<size_t>(text.size(), 79)), kLineCols);
  }
  tok.badtok = 0;
}

void TRESETAC(Real* A, int32_t* IA) {
  // No function is active, so no caller's argument slots wait on a frame.
  TARGCLR(A, IA);
  // The walk is bounded by the used part of the array, so a damaged chain cannot hang it.
  int32_t steps = mp.mfree;
  for (int32_t node = mp.ipcpnt; node > 0 && node < mp.mfree && steps-- > 0;
       node = IA[node + tnode::LINK]) {
    if (IA[node + tnode::OPCODE] != topc::HEADER) continue;
    IA[node + tfun::RETNODE] = 0;
    // Taking the absolute value makes a repeated reset harmless.
    IA[node + tfun::SYMBOL] = std::abs(IA[node + tfun::SYMBOL]);
  }
}

// The function state is reset before the error is raised. The result is 1 in every case, so a
// caller can return it directly as its own failure.
int TABORT(Real* A, int32_t* IA) {
  TRESETAC(A, IA);
  RAISE(err::kTaloExec);
  return 1;
}

int TCMDERR(Real* A, int32_t* IA) {
  TERROR(terr::kCommandsNotHere, 0);
  return TABORT(A, IA);
}

void EXVARTOK(Real*, int32_t*, int k, int32_t& n) {
  n = 0;
  tok.badtok = 0;
  const std::string_view t = TOKEN(k);
  if (t.size() <= 3 || t.substr(0, 3) != "ex_") {
    tok.badtok = 1;
    return;
  }
  long long v = 0;
  if (!ff::ReadInt(t.substr(3), v)) {
    tok.lstarg = k - 1;
    tok.badtok = 1;
    RAISE(err::kBadInteger);
    return;
  }
  if (!cfg.iextra) {
    tok.badtok = 1;
    // Refused silently while a plot is drawn on the front end.
    if (cdev.iplting != 0 && hooks.frontEnd.attached() && cdev.ipldev == 6) return;
    TERROR(terr::kNoExtraVariables, 0);
    return;
  }
  // The range is tested on the wide integer, before narrowing could turn a huge number into a
  // valid one.
  if (v < 1 || v > cfg.nextra) {
    tok.badtok = 1;
    TERROR(terr::kBadExtraVariable, 0);
    return;
  }
  n = static_cast<int32_t>(v);
}

std::string TSYMNAME(const int32_t* IA, int32_t sym) {
  return txt::Pad(sym > 0 ? TaloName(IA, sym).substr(0, 14) : std::string(), 14);
}

// Only the lookup uses the lowercased name; field keeps the token's own case, cut or padded to 12
// characters. On failure the result is 1, record is 0 and field is untouched.
int TPROPTOK(Real* A, int32_t* IA, int k, int32_t& record, std::string& field) {
  record = 0;
  std::string name(TOKEN(k));
  for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  int32_t slot = 0;
  int found = 0;
  if (!name.empty()) TLPROPFD(A, IA, name, slot, record, found);
  if (found == 0) {
    record = 0;
    return 1;
  }
  field = txt::Pad(std::string(TOKEN(k)).substr(0, 12), 12);
  return 0;
}
