// STRUCTURE: the dispatcher of the structural command, and its token helpers.
#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/keywords.h"
#include "frame/tokens.h"
#include "records/gpb.h"
#include "structure/strcmd.h"
#include "structure/structure.h"

namespace {

// Routes a STRUCTURE command by its second token and supplies token readers for the subsystem.
// STRUCMD makes the root record on first use, tries the words of kFirst and then the element
// kinds, where the third token selects deletion, begin or a path form. The readers clear the
// parser flags around each attempt, so one failed match does not disturb the next.
constexpr const char* kFirst = "property node support chprop hinge %";
// The position of a match is used directly as the kind, so the order must agree with the sk codes.
constexpr const char* kKinds = "beam cable pile rockbolt shotcrete liner strip %";

enum { kProperty = 1, kNode, kSupport, kChprop, kHinge };

}  // namespace

int StrWord(const char* dict, int k) {
  int n = 0;
  KWMATCH(dict, k, n);
  const bool hit = tok.badtok == 0 && tok.nomore == 0;
  tok.nomore = 0;
  tok.badtok = 0;
  return hit ? n : 0;
}

namespace {

template <class T>
bool Getter(int (*get)(Real*, int32_t*, int, T&), Real* A, int32_t* IA, int k, T& v, bool raise) {
  tok.nomore = 0;
  tok.badtok = 0;
  // Kept for the Try forms, which put it back after a failure; the raising forms leave the
  // getter's code and set ierflg.
  const int32_t code = errs.iercod;
  const bool bad = get(A, IA, k, v) != 0;
  tok.nomore = 0;
  tok.badtok = 0;
  if (!bad) return true;
  if (raise) errs.ierflg = 1;
  else errs.iercod = code;
  return false;
}

}  // namespace

bool StrInt(Real* A, int32_t* IA, int k, int32_t& v) { return Getter(GETINT, A, IA, k, v, true); }
bool StrReal(Real* A, int32_t* IA, int k, double& v) {
  return Getter<double>(GETREAL, A, IA, k, v, true);
}
bool StrTryInt(Real* A, int32_t* IA, int k, int32_t& v) {
  return Getter(GETINT, A, IA, k, v, false);
}
bool StrTryReal(Real* A, int32_t* IA, int k, double& v) {
  return Getter<double>(GETREAL, A, IA, k, v, false);
}

void STRUCMD(Real* A, int32_t* IA) {
  int word = 0;
  KWGET(kFirst, 2, word);
  if (word == -1) {
    DICTHELP(kKinds, 2, 1);
    DICTHELP("begin %", 2, 1);
    DICTHELP("end %", 2, 1);
    DICTHELP("delete remove %", 2, 1);
    DICTHELP("segment tension %", 2, 1);
    return;
  }
  CLRERR();
  if (cfg.iaxsym != 0) {
    RAISE(err::kStructAxisym);
    return;
  }
  // The root is made before the remaining words are checked, so a command refused further down
  // still leaves an empty root.
  if (mp.istpnt == 0) {
    int32_t b = 0;
    GETMEM(A, IA, stb::SIZE, b);
    if (ERRFLG()) return;
    mp.istpnt = b;
    stw.sntol = static_cast<Real>(1.0e-4);
  }
  if (TOKEN(2).empty()) {
    tok.lstarg = 1;
    RAISE(err::kMissingParameter);
    return;
  }
  switch (StrWord(kFirst, 2)) {
    case kProperty: SPROPCMD(A, IA); return;
    case kNode: SNCREATE(A, IA); return;
    case kSupport: SUPPCMD(A, IA); return;
    case kChprop: SCHPROP(A, IA); return;
    case kHinge: SHINGE(A, IA); return;
    default: break;
  }
  int32_t kind = StrWord(kKinds, 2);
  if (kind == 0) {
    tok.lstarg = 1;
    RAISE(err::kBadKeyword);
    return;
  }
  // Code 6 becomes 5, so both names make the same elements.
  if (kind == sk::LINER) kind = sk::SHOTCRETE;
  if (StrWord("delete remove %", 3) != 0) {
    SELDEL(A, IA, kind);
  } else if (StrWord("begin %", 3) != 0) {
    SELBEGIN(A, IA, kind);
  } else {
    SELPATH(A, IA, kind);
  }
}
