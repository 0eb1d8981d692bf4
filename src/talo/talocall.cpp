// TALOCALL points: the lists of functions run at fixed places of every step, SET TALOCALL,
// and the argument frames that keep a caller's argument slots across a call.
#include <algorithm>

#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/keywords.h"
#include "frame/tokens.h"
#include "records/gpb.h"
#include "talo/talo.h"
#include "talo/talorec.h"
#include "talo/talostate.h"
#include "talo/texec.h"
#include "talo/tlexer.h"

namespace {

namespace tcall {  // TalocallEntry
inline constexpr int LINK = 0;
inline constexpr int HEADER = 1;
inline constexpr int32_t SIZE = 2;
}  // namespace tcall

namespace tframe {  // ArgFrame: 2n+2 words
inline constexpr int LINK = 0;
inline constexpr int COUNT = 1;
// Values and types alternate from word 2 on: slot 1 uses words 2 and 3, slot 3 words 6 and 7, so a
// frame of 3 slots takes SIZE(3) = 8 words.
inline constexpr int VALUE(int32_t i) { return 2 * i; }     // real for type 2, else integer
inline constexpr int TYPE(int32_t i) { return 2 * i + 1; }
inline constexpr int32_t SIZE(int32_t n) { return 2 * n + 2; }
}  // namespace tframe

// True means that the error is reported and the run aborted, so callers only have to return. It
// must come before italcl is indexed.
bool PointOutOfRange(Real* A, int32_t* IA, int32_t point) {
  if (point >= 0 && point < kTalocallPoints) return false;
  TERROR(terr::kTalocallOutOfBounds, 0);
  TABORT(A, IA);
  return true;
}

}  // namespace

int TCALLADD(Real* A, int32_t* IA, int32_t point, int32_t header) {
  if (PointOutOfRange(A, IA, point)) return 1;
  int32_t& head = tls.saved.italcl[point];
  // A function already at the point counts as success and takes no memory, so it cannot run twice
  // per visit.
  for (int32_t e = head; e != 0; e = IA[e + tcall::LINK])
    if (IA[e + tcall::HEADER] == header) return 0;
  int32_t e = 0;
  GETMEM(A, IA, tcall::SIZE, e);
  if (e == 0) {
    TABORT(A, IA);
    return 1;
  }
  // New entries go to the front, so TCALLRUN runs the function added last first.
  IA[e + tcall::LINK] = head;
  IA[e + tcall::HEADER] = header;
  head = e;
  // A constitutive-model function keeps its kind: it names its model.
  int32_t& kind = IA[header + tfun::KIND];
  if (point == 0 && kind == tfun::ORDINARY) kind = tfun::WHILESTEP;
  return 0;
}

// Removing a function that is not at the point is no error and returns 0.
int TCALLDEL(Real* A, int32_t* IA, int32_t point, int32_t header) {
  if (PointOutOfRange(A, IA, point)) return 1;
  int32_t& head = tls.saved.italcl[point];
  int32_t prev = 0;
  for (int32_t e = head; e != 0; prev = e, e = IA[e + tcall::LINK]) {
    if (IA[e + tcall::HEADER] != header) continue;
    // The entry is unlinked while its link word can still be read, and freed only after that.
    if (prev != 0)
      IA[prev + tcall::LINK] = IA[e + tcall::LINK];
    else
      head = IA[e + tcall::LINK];
    TFREE(A, IA, tcall::SIZE, e);
    int32_t& kind = IA[header + tfun::KIND];
    // Reverses the change made by TCALLADD at point 0. Functions of other kinds keep theirs, and
    // removal from another point changes nothing.
    if (point == 0 && kind == tfun::WHILESTEP) kind = tfun::ORDINARY;
    return 0;
  }
  return 0;
}

// With k on the keyword, "3 remove fn" has the point at k+1, "remove" at k+2 and the name at k+3;
// without "remove" the name is at k+2.
int TCALLCMD(Real* A, int32_t* IA, int& k) {
  int32_t point = 0;
  if (GETINT(A, IA, k + 1, point) != 0) return 1;
  int nameToken = k + 2;
  if (TOKEN(nameToken).empty()) {
    errs.ierflg = 1;
    return 1;
  }
  int n = 0;
  KWMATCH("remove %", nameToken, n);
  const bool remove = tok.badtok == 0;
  if (remove) ++nameToken;
  if (TOKEN(nameToken).empty()) {
    errs.ierflg = 1;
    return 1;
  }
  // Not finding the optional "remove" is normal, so the marks left by the match are cleared before
  // the name is looked up. They are cleared again after the lookup, because a name that is no
  // function is reported through TERROR instead.
  tok.badtok = 0;
  tok.nomore = 0;
  int32_t sym = 0;
  TSYMTOK(A, IA, nameToken, sym);
  tok.badtok = 0;
  tok.nomore = 0;
  const int32_t header = TSYMFNHDR(A, IA, sym);
  if (header == 0) {
    TERROR(terr::kNotAFunction, 0);
    TABORT(A, IA);
    return 1;
  }
  const int status = remove ? TCALLDEL(A, IA, point, header) : TCALLADD(A, IA, point, header);
  if (status != 0) return 1;
  // k moves only on success; after a failure the caller still has its old position.
  k = nameToken;
  return 0;
}

void TCALLRUN(Real* A, int32_t* IA, int point) {
  if (tcallhook != nullptr) tcallhook(A, IA, point);
  // The hook has run by now, so an error it raises also keeps the functions from running.
  if (point < 0 || point >= kTalocallPoints || ERRFLG()) return;
  int32_t steps = mp.mfree;
  for (int32_t e = tls.saved.italcl[point]; e > 0 && steps-- > 0; e = IA[e + tcall::LINK]) {
    // TEXEC takes the node by reference and may change it, so it gets a copy and the list entry
    // keeps its header.
    int32_t node = IA[e + tcall::HEADER];
    int32_t suspended = 0;
    TEXEC(A, IA, node, suspended, 0);
    if (ERRFLG()) return;
    // Commands cannot run in the middle of a step, so a function that stops at a COMMAND section
    // ends the run.
    if (suspended != 0) {
      TCMDERR(A, IA);
      return;
    }
  }
}

// Saves slots 1 to n in a frame on top of the iarstk stack, then resets each to integer 0, so that
// arguments the callee is not given read as 0. Calls may nest, and TARGPOP restores the newest
// frame first.
void TARGPUSH(Real* A, int32_t* IA, int32_t n) {
  n = std::clamp(n, 0, kTaloSlots);
  int32_t f = 0;
  GETMEM(A, IA, tframe::SIZE(n), f);
  if (f == 0) return;
  TaloTransient& r = tls.run;
  IA[f + tframe::LINK] = r.iarstk;
  IA[f + tframe::COUNT] = n;
  r.iarstk = f;
  for (int32_t i = 1; i <= n; ++i) {
    // Reals are stored at the width of Real, so a single-precision build rounds them. Strings and
    // arrays travel as their integer index.
    if (r.iargt[i] == tvt::REAL)
      A[f + tframe::VALUE(i)] = static_cast<Real>(r.iargr[i]);
    else
      IA[f + tframe::VALUE(i)] = r.iargi[i];
    IA[f + tframe::TYPE(i)] = r.iargt[i];
    r.iargt[i] = tvt::INTEGER;
    r.iargi[i] = 0;
  }
}

void TARGPOP(Real* A, int32_t* IA) {
  TaloTransient& r = tls.run;
  const int32_t f = r.iarstk;
  if (f <= 0) return;
  const int32_t n = std::clamp(IA[f + tframe::COUNT], 0, kTaloSlots);
  for (int32_t i = 1; i <= n; ++i) {
    // The type is restored first because it decides whether the value word is read as a real or an
    // integer.
    r.iargt[i] = IA[f + tframe::TYPE(i)];
    if (r.iargt[i] == tvt::REAL)
      r.iargr[i] = A[f + tframe::VALUE(i)];
    else
      r.iargi[i] = IA[f + tframe::VALUE(i)];
  }
  r.iarstk = IA[f + tframe::LINK];
  // The size is worked out from the stored count, which must therefore still match the one
  // TARGPUSH allocated with.
  TFREE(A, IA, tframe::SIZE(n), f);
}

// Pops every frame, so the slots end with the values of the oldest one. Clearing iarstk at the end
// empties the stack even when the step limit stopped the loop.
void TARGCLR(Real* A, int32_t* IA) {
  int32_t steps = mp.mfree;
  while (tls.run.iarstk > 0 && steps-- > 0) TARGPOP(A, IA);
  tls.run.iarstk = 0;
}
