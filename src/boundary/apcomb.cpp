// Combining applied items: storing the current keyword's condition into an item, the
// overlap of a new item with an existing one, combine or replace on the shared stretch,
// the corner pass of the mechanical list, boundary ordering, and the clean-up of
// tractions left on a single grid point.
#include <vector>

#include "boundary/applied.h"
#include "frame/alloc.h"
#include "frame/errors.h"
#include "records/gridrec.h"
#include "records/gpb.h"

static void APPSORT(Real* A, int32_t* IA);
static void APPCOMB(Real* A, int32_t* IA, int mode, int32_t nw, int32_t od, int& outcome,
                    int& codeNew, int& codeOld);

namespace {

int32_t Link(const int32_t* IA, int32_t item) { return IA[item + ai::LINK]; }

bool Inner(const int32_t* IA, int32_t item, int32_t node) {
  return node != IA[item + ai::HEAD] && node != IA[item + ai::TAIL];
}

// Kind, multiplier and quiet words of component c (1 or 2).
int KindW(int c) { return c == 1 ? ai::IX : ai::IY; }
int MulKindW(int c) { return c == 1 ? ai::HXK : ai::HYK; }
int MulIdW(int c) { return c == 1 ? ai::HXID : ai::HYID; }
int QuietW(int c) { return c == 1 ? ai::QX : ai::QY; }

bool Motion(int32_t kind) { return kind == apk::VEL || kind == apk::ACC; }

// Value at the item's grid point of the parsed triple given over the keyword's range.
double ValueAtItem(Real* A, int32_t* IA, int32_t item) {
  const int32_t* r = aps.iaprng;
  APSEGGEO(A, IA, r[0], r[1], r[2], r[3], aps.apdvx, aps.apdvy);
  const int32_t g = GPINDEX(IA[item + ai::I1], IA[item + ai::J1]) + 1;
  const double x = double(A[g + gw::X]) + A[g + gw::XLS];
  const double y = double(A[g + gw::Y]) + A[g + gw::YLS];
  return aps.apval + (x - aps.apx0) * aps.apsx + (y - aps.apy0) * aps.apsy;
}

// Mode 2 outcome when only the point-type components of the newer item count: the older
// item's traction, if any, keeps its corner segment.
void KeepTraction(int32_t kO1, int32_t kO2, int& outcome, int& codeOld) {
  if (kO1 == apk::TRACT) {
    outcome = 2;
    codeOld = 1;
  } else if (kO2 == apk::TRACT) {
    outcome = 2;
    codeOld = 2;
  } else {
    outcome = 0;
  }
}

// Grid-record offsets of the end nodes of an item.
struct Ends {
  int32_t first, last, gfirst, glast;
};
Ends EndsOf(Real* A, int32_t* IA, int32_t item) {
  Ends e{};
  APNENDS(A, IA, item, e.first, e.last, e.gfirst, e.glast);
  return e;
}

// The corner segment of item x at its end grid point (i,j): the item itself with two
// nodes, else the two-node part split off next to (i,j).
int32_t CornerSegment(Real* A, int32_t* IA, int32_t x, int32_t i, int32_t j) {
  if (APNCOUNT(A, IA, x) == 2) return x;
  const int32_t first = IA[x + ai::HEAD];
  int32_t part = 0;
  if (IA[first + an::I] == i && IA[first + an::J] == j) {
    const int32_t next = IA[first + an::LINK];
    APPSPLIT(A, IA, x, IA[next + an::I], IA[next + an::J], part, aps.iapcur);
    return x;
  }
  const int32_t prev = APNPREV(A, IA, x, IA[x + ai::TAIL]);
  APPSPLIT(A, IA, x, IA[prev + an::I], IA[prev + an::J], part, aps.iapcur);
  return part;
}

// Settles the corners of boundary items c and e (c before e in the list). Returns bit 1
// when c was deleted, bit 2 when e was; at most one of them goes.
int SettlePair(Real* A, int32_t* IA, int32_t& c, int32_t& e) {
  const Ends ec = EndsOf(A, IA, c), ee = EndsOf(A, IA, e);
  if (ec.first == 0 || ee.first == 0) return 0;
  const bool j1 = ec.gfirst == ee.glast, j2 = ec.glast == ee.gfirst;
  if (!j1 && !j2) return 0;
  const bool eNewer = IA[e + ai::AGE] > IA[c + ai::AGE];
  int outcome = 1, codeN = 0, codeO = 0;
  APPCOMB(A, IA, 2, eNewer ? e : c, eNewer ? c : e, outcome, codeN, codeO);
  if (outcome == 1) return 0;
  const int codeC = eNewer ? codeO : codeN, codeE = eNewer ? codeN : codeO;
  // Junction grid points, each once.
  int32_t gi[2] = {}, gj[2] = {};
  int ng = 0;
  if (j1) {
    gi[ng] = IA[ec.first + an::I];
    gj[ng++] = IA[ec.first + an::J];
  }
  if (j2 && !(j1 && ec.first == ec.last)) {
    gi[ng] = IA[ec.last + an::I];
    gj[ng++] = IA[ec.last + an::J];
  }
  int gone = 0;
  for (int g = 0; g < ng && gone == 0; ++g) {
    const int32_t i = gi[g], j = gj[g];
    // The junction must still join the two items.
    const Ends nc = EndsOf(A, IA, c), ne = EndsOf(A, IA, e);
    const int32_t gr = GPINDEX(i, j);
    const bool stillJoined = (nc.gfirst == gr && ne.glast == gr) || (nc.glast == gr && ne.gfirst == gr);
    if (!stillJoined) continue;
    int32_t& nw = eNewer ? e : c;
    int32_t& od = eNewer ? c : e;
    int32_t unused = 0;
    if (outcome == 0) {
      APPGPDEL(A, IA, od, i, j, unused, aps.iapcur, 1);
      if (ERRFLG()) return gone;
      if (od == 0) gone = eNewer ? 1 : 2;
      continue;
    }
    if (outcome == 4 || outcome == 5) {
      int32_t corner = 0;
      if (APNCOUNT(A, IA, c) == 1) corner = c;
      else if (APNCOUNT(A, IA, e) == 1) corner = e;
      else {
        APPNEW(A, IA, 1, corner, i, j, i, j, aps.iapcur);
        if (ERRFLG()) return gone;
      }
      const int32_t from1 = outcome == 4 ? nw : od, from2 = outcome == 4 ? od : nw;
      APPCOMP(A, IA, 1, corner, 1, from1);
      APPCOMP(A, IA, 1, corner, 2, from2);
      // Two one-point items at the same grid point: the corner item now carries what both
      // held, so the other goes (kept, it would act twice there).
      for (int32_t* x : {&c, &e}) {
        if (*x == corner || APNCOUNT(A, IA, *x) != 1) continue;
        APPDEL(A, IA, *x, aps.iapcur, 0);
        if (ERRFLG()) return gone;
        gone = x == &c ? 1 : 2;
        *x = 0;
      }
      if (gone != 0) continue;
      for (int32_t* x : {&c, &e}) {
        const int code = x == &c ? codeC : codeE;
        if (*x == corner || code != 0 || APNCOUNT(A, IA, *x) < 2) continue;
        APPGPDEL(A, IA, *x, i, j, unused, aps.iapcur, 0);
        if (ERRFLG()) return gone;
      }
    }
    for (int32_t* x : {&c, &e}) {
      const int code = x == &c ? codeC : codeE;
      if (code == 0 || APNCOUNT(A, IA, *x) < 2) continue;
      const int32_t seg = CornerSegment(A, IA, *x, i, j);
      if (ERRFLG()) return gone;
      APPCOMP(A, IA, 3, seg, 3 - code, 0);
    }
  }
  return gone;
}

// Whether a grid point of node p lies on item x.
bool OnItem(const int32_t* IA, int32_t x, int32_t p) {
  for (int32_t q = IA[x + ai::HEAD]; q != 0; q = IA[q + an::LINK])
    if (IA[q + an::I] == IA[p + an::I] && IA[q + an::J] == IA[p + an::J]) return true;
  return false;
}

// Whether one of the parts that cutting od at its cut nodes would give lies on the removal
// item rm, as APPSAME judges it. A removal cuts an item only to delete such a part: a cut
// that deletes nothing would leave the cut grid point in two items with its point loads
// counted twice.
bool SomePartCovered(const int32_t* IA, int32_t od, const int32_t cut[2], int32_t rm) {
  const int32_t first = IA[od + ai::HEAD], last = IA[od + ai::TAIL];
  const int32_t rf = IA[rm + ai::HEAD], rl = IA[rm + ai::TAIL];
  if (first == 0 || rf == 0) return false;
  auto same = [&](int32_t a, int32_t b) {
    return IA[a + an::I] == IA[b + an::I] && IA[a + an::J] == IA[b + an::J];
  };
  int cuts = 0;
  int32_t start = first, count = 0;
  bool covered = true;
  for (int32_t p = first; p != 0; p = IA[p + an::LINK]) {
    covered = covered && OnItem(IA, rm, p);
    ++count;
    const bool cutHere = cuts < 2 && p != first && p != last && (p == cut[0] || p == cut[1]);
    if (!cutHere && p != last) continue;
    // Two grid points met in the reverse order are not the same stretch.
    const bool reversed = count == 2 && same(start, rl) && same(p, rf);
    if (covered && !reversed) return true;
    if (cutHere) ++cuts;
    start = p;
    count = 1;
    covered = OnItem(IA, rm, p);
  }
  return false;
}

// Combines a new item nw with an existing one od on the grid points they share: each is
// cut at the other's ends (cutNew, cutOld), and each part of od that lies on a part of nw
// takes the new condition; that part of nw goes when the two hold the same grid points.
// Every part keeps the variations of the item it was cut from, and a part the new condition
// joins keeps the condition's as well.
void CombineCut(Real* A, int32_t* IA, int32_t nw, int32_t od, const int32_t cutNew[2],
                const int32_t cutOld[2]) {
  const int32_t oldWhole = VariationCopy(A, IA, od);
  if (ERRFLG()) return;
  const int32_t newWhole = VariationCopy(A, IA, nw);
  int32_t oparts[3] = {}, nparts[3] = {};
  bool joined[3] = {}, used[3] = {};
  std::vector<int32_t> pieces;
  [&] {
    if (ERRFLG()) return;
    APPCUT(A, IA, nw, cutNew[0], cutNew[1], nparts, aps.iapnew);
    if (ERRFLG()) return;
    APPCUT(A, IA, od, cutOld[0], cutOld[1], oparts, aps.iapcur);
    if (ERRFLG()) return;
    for (int k = 0; k < 3; ++k) {
      if (oparts[k] == 0) continue;
      for (int q = 0; q < 3; ++q) {
        if (nparts[q] == 0 || used[q]) continue;
        int32_t same = 0;
        APPSAME(A, IA, nparts[q], oparts[k], same);
        if (same == 0) continue;
        const bool whole = APNCOUNT(A, IA, nparts[q]) == APNCOUNT(A, IA, oparts[k]);
        if (!joined[k]) {
          KeepVariation(A, IA, oparts[k], oldWhole, newWhole, aps.iapcur, &pieces);
          if (ERRFLG()) return;
          joined[k] = true;
        }
        for (int32_t piece : pieces) {
          APPSET(A, IA, 2, piece);
          APPFLAGS(A, IA, FixityMode::kSet, piece);
          if (ERRFLG()) return;
        }
        if (whole) {
          APPDEL(A, IA, nparts[q], aps.iapnew, 0);
          if (ERRFLG()) return;
          used[q] = true;
        }
      }
    }
    for (int k = 0; k < 3 && !ERRFLG(); ++k)
      if (oparts[k] != 0 && !joined[k]) KeepVariation(A, IA, oparts[k], oldWhole, 0, aps.iapcur);
    for (int q = 0; q < 3 && !ERRFLG(); ++q)
      if (nparts[q] != 0 && !used[q]) KeepVariation(A, IA, nparts[q], newWhole, 0, aps.iapnew);
  }();
  FreeVariationCopy(A, IA, newWhole);
  FreeVariationCopy(A, IA, oldWhole);
}

}  // namespace

void APPSET(Real* A, int32_t* IA, int mode, int32_t item) {
  IA[item + ai::AGE] = mode == 1 ? 2 : 1;
  IA[item + ai::INT] = aps.iapnin;
  IA[item + ai::LOC] = aps.iapaxs;
  if (aps.iaprem != 0) return;
  const int32_t kind = aps.iaptyp;
  if (aps.iapmec == 0) {
    if (IA[item + ai::IX] != 0 && IA[item + ai::IX] != kind) APPRMSG(A, IA, 1, item, 0, 0, 0);
    IA[item + ai::IX] = kind;
    IA[item + ai::HXK] = aps.iapmkd;
    IA[item + ai::HXID] = aps.iapmid;
    if (aps.iapthm != 0 || aps.iapgw != 0) A[item + ai::VAL2] = static_cast<Real>(aps.apval2);
  } else {
    const int c = aps.iapcmp == 2 ? 2 : 1;
    const int kw = KindW(c), hk = MulKindW(c), hi = MulIdW(c);
    if (kind == apk::FORCE || kind == apk::TRACT) {
      if (IA[item + kw] != kind) {
        if (IA[item + kw] != 0) APPRMSG(A, IA, c, item, 0, 0, 0);
        APVZERO(A, IA, item, c);
        APVZERO(A, IA, item, c + 2);
        IA[item + hk] = IA[item + hi] = 0;
      }
      IA[item + kw] = kind;
      if (aps.iapmul != 0) {
        // A constant value leaves an existing multiplier in place.
        IA[item + hk] = aps.iapmkd;
        IA[item + hi] = aps.iapmid;
      }
    } else if (kind == apk::STRESS) {
      IA[item + ai::IX] = IA[item + ai::IY] = apk::STRESS;
      if (aps.iapmul != 0) {
        IA[item + ai::HXK] = IA[item + ai::HYK] = aps.iapmkd;
        IA[item + ai::HXID] = IA[item + ai::HYID] = aps.iapmid;
      }
    } else if (kind == apk::QUIET) {
      if (Motion(IA[item + kw])) {
        APPRMSG(A, IA, c, item, 0, 0, 0);
        IA[item + kw] = IA[item + hk] = IA[item + hi] = 0;
        APVZERO(A, IA, item, c);
        APVZERO(A, IA, item, c + 2);
      }
      IA[item + QuietW(c)] = 2;
      if (aps.iapffc != 0) IA[item + ai::FFSIDE] = aps.iapffc <= 4 ? 1 : 2;
      return;
    } else {
      if (IA[item + kw] != 0 && IA[item + kw] != kind) APPRMSG(A, IA, c, item, 0, 0, 1);
      IA[item + kw] = kind;
      IA[item + hk] = aps.iapmkd;
      IA[item + hi] = aps.iapmid;
      IA[item + QuietW(c)] = 0;
      // The constant part a force or traction may have left on the component.
      APVZERO(A, IA, item, c + 2);
    }
  }
  getapoff(aps.iapcmp, kind, aps.iapmul);
  if (IA[item + ai::INT] == 1) {
    // The value at the item's point; its variation words stay as they are.
    const int32_t wv = aps.iapoff[0];
    A[item + wv] = static_cast<Real>(ValueAtItem(A, IA, item));
    return;
  }
  const int32_t* r = aps.iaprng;
  APREBASE(A, IA, 0, 0, r[0], r[1], r[2], r[3], item);
}

// Shared end grid points of a new item nw and an old item od: their count, the inner nodes
// of od at nw's ends (cutOld) and of nw at od's ends (cutNew), 0 where none.
static void APPOVLAP(Real* A, int32_t* IA, int32_t nw, int32_t od, int32_t& count, int32_t cutOld[2],
                     int32_t cutNew[2]) {
  count = 0;
  cutOld[0] = cutOld[1] = cutNew[0] = cutNew[1] = 0;
  const int32_t nf = IA[nw + ai::HEAD], nl = IA[nw + ai::TAIL];
  const int32_t of = IA[od + ai::HEAD], ol = IA[od + ai::TAIL];
  if (nf == 0 || of == 0) return;
  auto find = [&](int32_t item, int32_t node) {
    int32_t found = 0;
    APPFIND(A, IA, item, node, found);
    return found;
  };
  auto check = [&](int32_t item, int32_t node, int32_t& cut) {
    const int32_t p = find(item, node);
    if (p == 0) return;
    ++count;
    if (Inner(IA, item, p)) cut = p;
  };
  check(od, nf, cutOld[0]);
  if (nl != nf) check(od, nl, cutOld[1]);
  check(nw, of, cutNew[0]);
  if (ol != of) check(nw, ol, cutNew[1]);
}

// Mode 1 (merge): outcome 1 combine, 0 replace. Mode 2 (corner pass): outcome 0 the corner
// leaves the older item, 1 nothing, 2 the older item's corner segment keeps codeOld, 4 or
// 5 a corner item; codeNew and codeOld name the component each keeps (0 unchanged).
static void APPCOMB(Real*, int32_t* IA, int mode, int32_t nw, int32_t od, int& outcome, int& codeNew,
                    int& codeOld) {
  codeNew = codeOld = 0;
  const int32_t kN1 = IA[nw + ai::IX], kN2 = IA[nw + ai::IY];
  const int32_t kO1 = IA[od + ai::IX], kO2 = IA[od + ai::IY];
  const bool sameAxes = IA[nw + ai::LOC] == IA[od + ai::LOC];
  const bool nStress = kN1 == apk::STRESS, oStress = kO1 == apk::STRESS;
  if (mode == 1) {
    outcome = 0;
    if (aps.iaprem != 0 || aps.iapmec == 0) return;
    if (!sameAxes) {
      const bool nNone = kN1 == 0 && kN2 == 0, oNone = kO1 == 0 && kO2 == 0;
      outcome = (nStress && oNone) || (oStress && nNone) ? 1 : 0;
      return;
    }
    if (nStress || oStress) {
      auto ordinary = [](int32_t k) { return k >= apk::VEL && k <= apk::TRACT; };
      const bool other = nStress ? (ordinary(kO1) || ordinary(kO2)) : (ordinary(kN1) || ordinary(kN2));
      outcome = other ? 0 : 1;
      return;
    }
    if (kN1 != 0 && kO2 == 0 && IA[od + ai::QY] == 0 && (Motion(kN1) || kN1 != kO1)) return;
    if (kN2 != 0 && kO1 == 0 && IA[od + ai::QX] == 0 && (Motion(kN2) || kN2 != kO2)) return;
    outcome = 1;
    return;
  }
  outcome = 1;
  const bool pN1 = apk::AtPoint(kN1), pN2 = apk::AtPoint(kN2), pO1 = apk::AtPoint(kO1),
             pO2 = apk::AtPoint(kO2);
  if (aps.iapmec == 0 || aps.iaprem != 0 || (!pN1 && !pN2) || (!pO1 && !pO2)) return;
  if (!sameAxes) {
    outcome = 0;
  } else if (pN1 && pN2) {
    KeepTraction(kO1, kO2, outcome, codeOld);
  } else if (pN1) {
    if (pO2) {
      outcome = 4;
      if (kN2 == apk::TRACT) codeNew = 2;
      if (kO1 == apk::TRACT) codeOld = 1;
    } else {
      KeepTraction(kO1, kO2, outcome, codeOld);
    }
  } else {
    if (pO1) {
      outcome = 5;
      if (kN1 == apk::TRACT) codeNew = 1;
      if (kO2 == apk::TRACT) codeOld = 2;
    } else {
      KeepTraction(kO1, kO2, outcome, codeOld);
    }
  }
}

void APPMERGE(Real* A, int32_t* IA) {
  for (int32_t od = aps.iapcur, nextOld = 0; od != 0; od = nextOld) {
    nextOld = Link(IA, od);
    for (int32_t nw = aps.iapnew, nextNew = 0; nw != 0 && od != 0; nw = nextNew) {
      nextNew = Link(IA, nw);
      if (nw == od) continue;
      int32_t count = 0, cutOld[2], cutNew[2];
      APPOVLAP(A, IA, nw, od, count, cutOld, cutNew);
      if (count == 0) continue;
      int outcome = 0, unused1 = 0, unused2 = 0;
      APPCOMB(A, IA, 1, nw, od, outcome, unused1, unused2);
      if (outcome == 1) {
        CombineCut(A, IA, nw, od, cutNew, cutOld);
        if (ERRFLG()) return;
      } else {
        if (aps.iaprem != 0 && !SomePartCovered(IA, od, cutOld, nw)) continue;
        int32_t oparts[3] = {};
        const int32_t whole = VariationCopy(A, IA, od);
        if (ERRFLG()) return;
        APPCUT(A, IA, od, cutOld[0], cutOld[1], oparts, aps.iapcur);
        if (!ERRFLG()) {
          for (int32_t& op : oparts) {
            if (op == 0) continue;
            int32_t same = 0;
            APPSAME(A, IA, nw, op, same);
            if (same == 0) continue;
            APPDEL(A, IA, op, aps.iapcur, 1);
            if (ERRFLG()) break;
            if (op == od) od = 0;  // the existing item is gone: on with the next one
            op = 0;
          }
        }
        for (int32_t op : oparts)
          if (op != 0 && !ERRFLG()) KeepVariation(A, IA, op, whole, 0, aps.iapcur);
        FreeVariationCopy(A, IA, whole);
        if (ERRFLG()) return;
      }
    }
  }
  if (aps.iaprem != 0) {
    while (aps.iapnew != 0) {
      APPDEL(A, IA, aps.iapnew, aps.iapnew, 0);
      if (ERRFLG()) return;
    }
  } else if (aps.iapnew != 0) {
    int32_t last = 0;
    for (int32_t it = aps.iapnew; it != 0; it = Link(IA, it)) {
      APPFLAGS(A, IA, FixityMode::kSet, it);
      last = it;
    }
    IA[last + ai::LINK] = aps.iapcur;
    aps.iapcur = aps.iapnew;
    aps.iapnew = 0;
  }
  APPCORN(A, IA);
  if (ERRFLG()) return;
  APPSORT(A, IA);
}

void APPCORN(Real* A, int32_t* IA) {
  if (aps.iapmec == 0 || aps.iaprem != 0) return;
  for (int32_t c = aps.iapcur; c != 0;) {
    if (IA[c + ai::INT] == 1) {
      c = Link(IA, c);
      continue;
    }
    int32_t afterC = 0;
    bool cGone = false;
    for (int32_t e = Link(IA, c); e != 0;) {
      const int32_t nextE = Link(IA, e);
      if (IA[e + ai::INT] == 1) {
        e = nextE;
        continue;
      }
      afterC = Link(IA, c);
      const int gone = SettlePair(A, IA, c, e);
      if (ERRFLG()) return;
      if (gone & 1) {
        cGone = true;
        break;
      }
      e = (gone & 2) ? nextE : Link(IA, e);
    }
    c = cGone ? afterC : Link(IA, c);
  }
  for (int32_t it = aps.iapcur; it != 0; it = Link(IA, it)) IA[it + ai::AGE] = 0;
}

static void APPSORT(Real* A, int32_t* IA) {
  // A walk round one boundary loop visits each grid point once at most.
  const int64_t longest = int64_t(grd.igpts) * grd.jgpts + 1;
  for (int32_t x = aps.iapcur; x != 0;) {
    if (IA[x + ai::INT] == 1 || Link(IA, x) == 0 || IA[x + ai::HEAD] == 0) {
      x = Link(IA, x);
      continue;
    }
    const int32_t xf = IA[x + ai::HEAD], xl = IA[x + ai::TAIL];
    const int32_t fi = IA[xf + an::I], fj = IA[xf + an::J];
    int32_t pi = IA[xl + an::I], pj = IA[xl + an::J];
    int32_t taken = 0;
    for (int64_t step = 0; step <= longest; ++step) {
      int32_t multi = 0;
      for (int32_t y = Link(IA, x); y != 0; y = Link(IA, y)) {
        const int32_t yf = IA[y + ai::HEAD];
        if (IA[y + ai::INT] == 1 || yf == 0) continue;
        if (IA[yf + an::I] != pi || IA[yf + an::J] != pj) continue;
        if (APNCOUNT(A, IA, y) == 1) {
          taken = y;
          break;
        }
        multi = y;
      }
      if (taken == 0) taken = multi;
      if (taken != 0) break;
      int32_t a = 0, b = 0, ni = 0, nj = 0;
      GPBNDNB(A, IA, pi, pj, a, b, ni, nj);
      if (ni == 0 || nj == 0) break;
      pi = ni;
      pj = nj;
      if (pi == fi && pj == fj) break;
    }
    if (taken == 0) {
      x = Link(IA, x);
      continue;
    }
    if (Link(IA, x) != taken) {
      int32_t prev = x;
      while (Link(IA, prev) != taken) prev = Link(IA, prev);
      IA[prev + ai::LINK] = Link(IA, taken);
      IA[taken + ai::LINK] = Link(IA, x);
      IA[x + ai::LINK] = taken;
    }
    x = taken;
  }
}

void APPDROP(Real* A, int32_t* IA) {
  if (aps.iapmec == 0) return;
  for (int32_t it = aps.iapcur, next = 0; it != 0; it = next) {
    next = Link(IA, it);
    if (IA[it + ai::INT] == 1 || APNCOUNT(A, IA, it) >= 2) continue;
    if (IA[it + ai::IX] == apk::TRACT) APPCOMP(A, IA, 3, it, 1, 0);
    if (IA[it + ai::IY] == apk::TRACT) APPCOMP(A, IA, 3, it, 2, 0);
    if (IA[it + ai::IX] == apk::STRESS) APPCOMP(A, IA, 3, it, 3, 0);
    if (IA[it + ai::IX] == 0 && IA[it + ai::IY] == 0) {
      APPDEL(A, IA, it, aps.iapcur, 0);
      if (ERRFLG()) return;
    }
  }
}
