// The options of a PLOT item: magnification, history and table numbers, the applied-
// condition kind, the interface number and quantity, the structure options, the graph mode
// of fail and the components of an extra grid variable.
#include "frame/errors.h"
#include "frame/keywords.h"
#include "frame/tokens.h"
#include "graphics/screen.h"
#include "interface/intplot.h"
#include "plot/histplot.h"
#include "plot/plot.h"
#include "plot/plotcmd.h"
#include "state/history.h"
#include "structure/splot.h"

namespace {

// A number at token k; the parser flags as the getter leaves them, the error code kept.
bool ReadInt(Real* A, int32_t* IA, int32_t k, int32_t& v) {
  const int32_t code = errs.iercod;
  tok.badtok = 0;
  tok.nomore = 0;
  const bool ok = GETINT(A, IA, k, v) == 0;
  if (!ok) errs.iercod = code;
  return ok;
}

bool ReadReal(Real* A, int32_t* IA, int32_t k, double& v) {
  const int32_t code = errs.iercod;
  tok.badtok = 0;
  tok.nomore = 0;
  const bool ok = GETREAL(A, IA, k, v) == 0;
  if (!ok) errs.iercod = code;
  return ok;
}

// The option ends at token k: nomore at the end of the line, else badtok.
void EndAt(int32_t k) {
  if (TOKEN(k).empty()) tok.nomore = 1;
  else tok.badtok = 1;
}

void Magnify(Real* A, int32_t* IA, int32_t& k, int32_t* opt) {
  int n = 0;
  KWGET("magnify %", k, n);
  if (n < 1 || tok.badtok != 0 || tok.nomore != 0) return;
  opt[0] = 1;
  ++k;
  double v = 0;
  if (ReadReal(A, IA, k, v)) {
    plmod.pltmax = v;
    opt[1] = 1;
    return;
  }
  if (ERRFLG()) return;
  // No valid factor: the token after magnify goes to the modifier parser.
  plmod.pltmax = 0;
  opt[1] = 0;
  EndAt(k);
}

void HistoryNumbers(Real* A, int32_t* IA, int32_t& k) {
  if (plps.nplitm == 1) plps.ihsopt = 1;
  if (plps.ihsopt != 0) {
    if (ISHELP(k)) {
      HISPLOPT(A, IA, k);
      tok.nomore = 1;
      return;
    }
    tok.badtok = 0;
    tok.nomore = 0;
    const int used = HISPLOPT(A, IA, k);
    if (ERRFLG()) return;
    if (used == 0) {
      EndAt(k);
      return;
    }
    k += used - 1;
    tok.badtok = 0;
    tok.nomore = 0;
    return;
  }
  hpo.count = 0;
  for (;;) {
    int32_t v = 0;
    if (!ReadInt(A, IA, k, v)) return;
    // The list holds kHistoryListMax numbers: one more is a bad keyword.
    if (hpo.count >= kHistoryListMax) {
      tok.lstarg = k - 1;
      RAISE(err::kBadKeyword);
      return;
    }
    hpo.list[hpo.count++] = v;
    ++k;
  }
}

void Interface(Real* A, int32_t* IA, int32_t& k, int32_t* opt) {
  if (opt[0] == 0) {
    opt[1] = 0;
    int32_t v = 0;
    if (ReadInt(A, IA, k, v)) {
      // No interface has a negative number: error 2 naming the token.
      if (v < 0) {
        tok.lstarg = k - 1;
        RAISE(err::kBadInteger);
        return;
      }
      opt[0] = v;
      return;
    }
    if (ERRFLG()) return;
    opt[0] = 0;
    opt[1] = 8;
    EndAt(k);
    return;
  }
  int32_t code = 0;
  if (opt[1] < 1 || opt[1] > 7) {
    INTPLKEY(A, IA, k, code);
    if (code == -1) {
      // "line" needs a quantity before it.
      opt[1] = 0;
      tok.lstarg = k - 1;
      RAISE(err::kBadKeyword);
      return;
    }
    opt[1] = code;
    if (code >= 1 && code <= 7) tok.badtok = 0;
    return;
  }
  INTPLKEY(A, IA, k, code);
  if (code == -1) {
    plps.iline = 1;
    scrf.igraph = 1;
  }
}

void ExtraVariable(Real* A, int32_t* IA, int32_t& k, int32_t* opt) {
  if (TOKEN(k).empty()) {
    tok.nomore = 1;
    return;
  }
  int n = 0;
  KWMATCH("zone %", k, n);
  if (tok.badtok == 0) {
    opt[0] = -opt[0];
    return;
  }
  int32_t v = 0;
  if (!ReadInt(A, IA, k, v)) return;
  if (opt[1] == 0) opt[1] = v;
  else if (opt[2] == 0) opt[2] = v;
  else tok.badtok = 1;
}

}  // namespace

void AVECPLT(Real* A, int32_t* IA, int32_t& k, int32_t code, int32_t* opt) {
  switch (code) {
    case pit::EXTRA: ExtraVariable(A, IA, k, opt); return;
    case pit::GRID:
    case pit::BOUNDARY:
    case pit::BEAM:
    case pit::CABLE:
    case pit::PILE: Magnify(A, IA, k, opt); return;
    case pit::HISTORY:
    case pit::TABLE:
      HistoryNumbers(A, IA, k);
      // With numbers the item is a graph from the start: it gets no window-limit lines.
      if (hpo.count > 0) scrf.igraph = 1;
      return;
    case pit::APPLY: {
      opt[0] = 0;
      int n = 0;
      KWGET(kApplyKindDictionary, k, n);
      if (n >= 1 && tok.badtok == 0 && tok.nomore == 0) {
        opt[0] = n;
        ++k;
      }
      // At most one kind word.
      if (tok.nomore == 0) EndAt(k);
      return;
    }
    case pit::IFACE: Interface(A, IA, k, opt); return;
    case pit::STRUCTURE: SPLTOPT(A, IA, k, opt); return;
    case pit::FAIL:
      scrf.igraph = 1;
      EndAt(k);
      return;
    default: EndAt(k); return;
  }
}
