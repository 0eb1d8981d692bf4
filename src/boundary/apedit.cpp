// Editing applied items: cutting, splitting, removing a grid point, copying or clearing a
// component, comparing and deleting items, and the lines that report removed conditions.
// Every change of an item's range re-bases its triples, so each grid point keeps its values.
#include <cmath>
#include <initializer_list>
#include <vector>

#include "boundary/applied.h"
#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/pager.h"
#include "grid/recaddr.h"
#include "records/gridrec.h"
#include "records/gpb.h"

namespace {

struct Range {
  int32_t i1, j1, i2, j2;
};

Range RangeOf(const int32_t* IA, int32_t item) {
  return {IA[item + ai::I1], IA[item + ai::J1], IA[item + ai::I2], IA[item + ai::J2]};
}

// Copies words from..to of record src into record dst, in both views.
void CopyWords(Real* A, int32_t* IA, int32_t dst, int32_t src, int from, int to) {
  for (int w = from; w <= to; ++w) IA[dst + w] = IA[src + w];
  if (static_cast<void*>(A) != static_cast<void*>(IA))
    for (int w = from; w <= to; ++w) A[dst + w] = A[src + w];
}

// Gives back a block while an error is pending (the allocator stops on a raised flag).
void FreeKeepingError(Real* A, int32_t* IA, int32_t n, int32_t index) {
  const ErrorState saved = errs;
  errs.ierflg = 0;
  FREEMEM(A, IA, n, index);
  errs = saved;
}

// A new item in front of the list holding words 1-37 of `item`, and a copy of `node` (words
// after the link); both or neither.
bool CopyItemAndNode(Real* A, int32_t* IA, int32_t item, int32_t node, int32_t& head,
                     int32_t& newItem, int32_t& newNode) {
  newItem = newNode = 0;
  GETMEM(A, IA, ai::SIZE, newItem);
  if (ERRFLG()) return false;
  if (node != 0) {
    GETMEM(A, IA, an::SIZE, newNode);
    if (ERRFLG()) {
      FreeKeepingError(A, IA, ai::SIZE, newItem);
      newItem = 0;
      return false;
    }
    CopyWords(A, IA, newNode, node, 1, an::SIZE - 1);
    // The grid point now lies in two items; its static reactions stay with the first.
    A[newNode + an::RX] = 0;
    A[newNode + an::RY] = 0;
  }
  CopyWords(A, IA, newItem, item, 1, ai::SIZE - 1);
  IA[newItem + ai::LINK] = head;
  head = newItem;
  return true;
}

// Range from the item's own end nodes.
void RangeFromEnds(int32_t* IA, int32_t item) {
  const int32_t f = IA[item + ai::HEAD], l = IA[item + ai::TAIL];
  IA[item + ai::I1] = IA[f + an::I];
  IA[item + ai::J1] = IA[f + an::J];
  IA[item + ai::I2] = IA[l + an::I];
  IA[item + ai::J2] = IA[l + an::J];
}

bool At(const int32_t* IA, int32_t node, int32_t i, int32_t j) {
  return IA[node + an::I] == i && IA[node + an::J] == j;
}

bool SamePoint(const int32_t* IA, int32_t a, int32_t b) {
  return IA[a + an::I] == IA[b + an::I] && IA[a + an::J] == IA[b + an::J];
}

// Static reactions whose node left a quiet item and found no node quiet in the same
// direction, in the same axes, at its grid point: they wait for the end of the command
// (APREACTPLACE), when the conditions it leaves there are known.
struct PendingReaction {
  int32_t gp;      // grid-record offset of the grid point
  int component;   // 0 x, 1 y
  double value;
};
std::vector<PendingReaction> pendingReactions;

// Node `node` of mechanical item `item` leaves the list: the static reactions it keeps go to
// the node of another item at the same grid point that is quiet in that direction, in the
// same axes, so that a grid point keeps its reaction, once, while a quiet condition stays on
// it; one that finds none waits for the end of the command. A reaction whose own quiet
// condition has gone fills only a node that keeps none.
void HandOverReactions(Real* A, int32_t* IA, int32_t item, int32_t node) {
  if (aps.iapmec == 0) return;
  static constexpr int kQuiet[2] = {ai::QX, ai::QY}, kReact[2] = {an::RX, an::RY};
  for (int c = 0; c < 2; ++c) {
    const double r = A[node + kReact[c]];
    if (r == 0.0) continue;
    const bool active = IA[item + kQuiet[c]] != 0;
    int32_t to = 0;
    for (int32_t head : {aps.iapcur, aps.iapnew})
      for (int32_t it = head; it != 0 && to == 0; it = IA[it + ai::LINK]) {
        if (it == item || IA[it + ai::INT] == 1 || IA[it + kQuiet[c]] == 0) continue;
        if (active && IA[it + ai::LOC] != IA[item + ai::LOC]) continue;
        for (int32_t p = IA[it + ai::HEAD]; p != 0; p = IA[p + an::LINK])
          if (IA[p + an::GP] == IA[node + an::GP]) {
            to = p;
            break;
          }
      }
    if (to == 0) {
      if (active) pendingReactions.push_back({IA[node + an::GP], c, r});
      continue;
    }
    if (active) A[to + kReact[c]] = static_cast<Real>(A[to + kReact[c]] + r);
    else if (A[to + kReact[c]] == 0) A[to + kReact[c]] = static_cast<Real>(r);
  }
}

// Unit tangent of item `it`'s boundary at its node q, along which its local axes run; false
// when it gives none.
bool Tangent(Real* A, int32_t* IA, int32_t it, int32_t q, double& tx, double& ty) {
  double dx = 0, dy = 0;
  if (!APNCHORD(A, IA, APNPREV(A, IA, it, q), q, dx, dy)) return false;
  const double len = std::hypot(dx, dy);
  if (len == 0) return false;
  tx = dx / len;
  ty = dy / len;
  return true;
}

// Position of the grid point of record r.
void RecPos(const Real* A, int32_t r, double& x, double& y) {
  x = double(A[r + gw::X]) + A[r + gw::XLS];
  y = double(A[r + gw::Y]) + A[r + gw::YLS];
}

void NodePos(const Real* A, const int32_t* IA, int32_t node, double& x, double& y) {
  RecPos(A, IA[node + an::GP] + 1, x, y);
}

bool SameRange(const Range& a, const Range& b) {
  return a.i1 == b.i1 && a.j1 == b.j1 && a.i2 == b.i2 && a.j2 == b.j2;
}

// The inner node of `part` at which to split it so that its ends carry the variations of
// the triples of `source`, given over `over`: where its two ends share an x (y) that some
// node of it leaves while `source` varies in x (y), the node farthest from that x (y);
// else 0.
int32_t VariationSplitNode(const Real* A, const int32_t* IA, int32_t part, int32_t source,
                           const Range& over) {
  const int32_t f = IA[part + ai::HEAD], l = IA[part + ai::TAIL];
  if (f == 0 || f == l || over.i2 == 0) return 0;
  // A variation over an extent of 0 is no variation (its term is dropped).
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  RecPos(A, GPREC(over.i1, over.j1), x1, y1);
  RecPos(A, GPREC(over.i2, over.j2), x2, y2);
  bool vx = false, vy = false;
  for (int k = 1; k <= 6; ++k) {
    vx = vx || (x1 != x2 && A[source + ai::DVX(k)] != 0);
    vy = vy || (y1 != y2 && A[source + ai::DVY(k)] != 0);
  }
  double fx = 0, fy = 0, lx = 0, ly = 0;
  NodePos(A, IA, f, fx, fy);
  NodePos(A, IA, l, lx, ly);
  for (int axis = 0; axis < 2; ++axis) {
    if (!(axis == 0 ? vx && lx == fx : vy && ly == fy)) continue;
    int32_t far = 0;
    double most = 0;
    for (int32_t p = IA[f + an::LINK]; p != 0 && p != l; p = IA[p + an::LINK]) {
      double x = 0, y = 0;
      NodePos(A, IA, p, x, y);
      const double off = axis == 0 ? std::fabs(x - fx) : std::fabs(y - fy);
      if (off > most) {
        most = off;
        far = p;
      }
    }
    if (far != 0) return far;
  }
  return 0;
}

// Re-bases the triples of `part` from those of `source` given over `over` (source 0: its
// own, still given over `over`), first splitting it until the two ends of each piece carry
// the variations of those triples and of `also`'s over its own range (also 0: none). The
// new pieces go in front of `head`; those of a segment condition share the grid point where
// they meet, those of a point condition do not, and an item with both a point force and a
// segment condition is not split (a point force there would count twice). A piece over
// `over` itself keeps its triples. Every piece but the part is copied from a piece not yet
// re-based, so each holds the part's triples until its own turn. pieces, when given,
// receives the part and the new pieces.
void SplitKeepingVariation(Real* A, int32_t* IA, int32_t part, int32_t source, const Range& over,
                           int32_t also, int32_t& head, std::vector<int32_t>* pieces) {
  const bool mech = aps.iapmec != 0;
  bool force = false, segments = !mech;
  for (int32_t it : {part, also}) {
    if (it == 0) continue;
    for (int32_t k : {IA[it + ai::IX], IA[it + ai::IY]}) {
      force = force || (mech && k == apk::FORCE);
      segments = segments || (k != 0 && !apk::AtPoint(k));
    }
    segments = segments || IA[it + ai::QX] != 0 || IA[it + ai::QY] != 0;
  }
  const bool split = !(force && segments);
  std::vector<int32_t> work{part};
  while (!work.empty()) {
    const int32_t p = work.back();
    work.pop_back();
    int32_t node = 0;
    if (split) {
      node = VariationSplitNode(A, IA, p, source != 0 ? source : p, over);
      if (node == 0 && also != 0) node = VariationSplitNode(A, IA, p, also, RangeOf(IA, also));
    }
    if (node != 0) {
      int32_t next = 0, copy = 0;
      if (!CopyItemAndNode(A, IA, p, segments ? node : 0, head, next, copy)) return;
      const int32_t after = IA[node + an::LINK];
      IA[next + ai::HEAD] = segments ? copy : after;
      if (segments) IA[copy + an::LINK] = after;
      IA[next + ai::TAIL] = IA[p + ai::TAIL];
      IA[node + an::LINK] = 0;
      IA[p + ai::TAIL] = node;
      RangeFromEnds(IA, p);
      RangeFromEnds(IA, next);
      work.push_back(p);
      work.push_back(next);
      continue;
    }
    if (pieces != nullptr) pieces->push_back(p);
    if (!SameRange(RangeOf(IA, p), over))
      APREBASE(A, IA, source != 0 ? source : p, 0, over.i1, over.j1, over.i2, over.j2, p);
  }
}

// A part of an item whose range changed re-based from its own triples, given over the
// item's old range; the pieces it splits into go right after it in the list.
void Rebase(Real* A, int32_t* IA, int32_t item, const Range& old) {
  SplitKeepingVariation(A, IA, item, 0, old, 0, IA[item + ai::LINK], nullptr);
}

}  // namespace

int32_t VariationCopy(Real* A, int32_t* IA, int32_t item) {
  bool varies = false;
  for (int k = 1; k <= 6; ++k)
    varies = varies || A[item + ai::DVX(k)] != 0 || A[item + ai::DVY(k)] != 0;
  if (!varies) return 0;
  int32_t copy = 0;
  GETMEM(A, IA, ai::SIZE, copy);
  if (ERRFLG()) return 0;
  CopyWords(A, IA, copy, item, 1, ai::SIZE - 1);
  return copy;
}

void KeepVariation(Real* A, int32_t* IA, int32_t part, int32_t source, int32_t other,
                   int32_t& head, std::vector<int32_t>* pieces) {
  if (pieces != nullptr) pieces->clear();
  const Range over = RangeOf(IA, source != 0 ? source : part);
  SplitKeepingVariation(A, IA, part, source, over, other, head, pieces);
}

void FreeVariationCopy(Real* A, int32_t* IA, int32_t copy) {
  if (copy != 0) FreeKeepingError(A, IA, ai::SIZE, copy);
}

void APPLTYPS(Real* A, int32_t* IA, int components, int32_t item, int& count, int codes[8],
              int marks) {
  count = 0;
  auto add = [&](int row) {
    if (row != 0 && count < 8) codes[count++] = row;
  };
  const int32_t k1 = IA[item + ai::IX], k2 = IA[item + ai::IY];
  if (aps.iapthm != 0 || aps.iapgw != 0 || aps.iaptp != 0) {
    add(APLTROW(aps.iapthm != 0 ? apf::THERM : aps.iapgw != 0 ? apf::GW : apf::TWOPH, k1));
    return;
  }
  const int loc = IA[item + ai::LOC] == 1 ? 2 : 0;
  const bool c1 = components != 2, c2 = components != 1;
  if (c1) {
    switch (k1) {
      case apk::VEL: add(11 + loc); break;
      case apk::ACC: add(15 + loc); break;
      case apk::TRACT: add(7 + loc); break;
      case apk::FORCE: add(1); break;
      default: break;
    }
  }
  if (c2) {
    switch (k2) {
      case apk::VEL: add(12 + loc); break;
      case apk::ACC: add(16 + loc); break;
      case apk::TRACT: add(8 + loc); break;
      case apk::FORCE: add(2); break;
      default: break;
    }
  }
  if ((c1 && k1 == apk::STRESS) || (c2 && k2 == apk::STRESS)) {
    // xx, xy, yy: multiplied part in triples 1-3, constant part in triples 4-6.
    for (int c = 1; c <= 3; ++c) {
      bool set = false;
      for (int s : {c, c + 3})
        set = set || A[item + ai::VAL(s)] != 0 || A[item + ai::DVX(s)] != 0 ||
              A[item + ai::DVY(s)] != 0;
      if (set) add(3 + c);
    }
  }
  if (marks != 0) {
    if (c1 && IA[item + ai::QX] != 0) add(19 + loc);
    if (c2 && IA[item + ai::QY] != 0) add(20 + loc);
    if (aps.iaprem != 0 && components == 3 && IA[item + ai::FFSIDE] != 0) add(23);
  }
}

void APPRMSG(Real* A, int32_t* IA, int components, int32_t item, int32_t i, int32_t j,
             int marks) {
  int count = 0;
  int rows[8] = {};
  APPLTYPS(A, IA, components, item, count, rows, marks);
  const Range r = RangeOf(IA, item);
  std::string where;
  if (i != 0) where = " at" + ff::I(i, 5) + ff::I(j, 5);
  else if (IA[item + ai::INT] == 1) where = " at" + ff::I(r.i1, 5) + ff::I(r.j1, 5);
  else where = " from" + ff::I(r.i1, 5) + ff::I(r.j1, 5) + " to" + ff::I(r.i2, 5) + ff::I(r.j2, 5);
  for (int k = 0; k < count; ++k) PAGELINE("  removed " + LOADTYPENAME(rows[k]) + where);
  PAGECLR();
}

void APPCUT(Real* A, int32_t* IA, int32_t item, int32_t cut1, int32_t cut2, int32_t parts[3],
            int32_t& head) {
  parts[0] = item;
  parts[1] = parts[2] = 0;
  const int32_t first = IA[item + ai::HEAD], last = IA[item + ai::TAIL];
  int32_t cuts[2] = {};
  int nc = 0;
  for (int32_t p = first; p != 0 && nc < 2; p = IA[p + an::LINK])
    if (p != first && p != last && (p == cut1 || p == cut2)) cuts[nc++] = p;
  if (nc == 0) return;
  const Range old = RangeOf(IA, item);
  const int32_t oldTail = last;
  int32_t prev = item;
  for (int k = 0; k < nc; ++k) {
    const int32_t c = cuts[k];
    int32_t part = 0, copy = 0;
    if (!CopyItemAndNode(A, IA, item, c, head, part, copy)) break;
    // The cut node ends the part before; its copy starts the next one.
    IA[copy + an::LINK] = IA[c + an::LINK];
    IA[c + an::LINK] = 0;
    IA[prev + ai::TAIL] = c;
    IA[part + ai::HEAD] = copy;
    IA[part + ai::TAIL] = k + 1 < nc ? cuts[k + 1] : oldTail;
    parts[k + 1] = part;
    prev = part;
  }
  // Each part as cut, whatever its ends: the caller keeps the variations (KeepVariation)
  // once it knows which parts stay.
  for (int k = 0; k < 3; ++k) {
    if (parts[k] == 0) continue;
    RangeFromEnds(IA, parts[k]);
    APREBASE(A, IA, parts[k], 0, old.i1, old.j1, old.i2, old.j2, parts[k]);
  }
}

void APPSPLIT(Real* A, int32_t* IA, int32_t item, int32_t i, int32_t j, int32_t& newItem,
              int32_t& head) {
  newItem = 0;
  const int32_t first = IA[item + ai::HEAD], last = IA[item + ai::TAIL];
  int32_t node = 0;
  for (int32_t p = first; p != 0; p = IA[p + an::LINK]) {
    if (p != first && p != last && At(IA, p, i, j)) {
      node = p;
      break;
    }
  }
  if (node == 0) return;
  int32_t part = 0, copy = 0;
  if (!CopyItemAndNode(A, IA, item, node, head, part, copy)) return;
  const Range old = RangeOf(IA, item);
  IA[copy + an::LINK] = IA[node + an::LINK];
  IA[node + an::LINK] = 0;
  IA[item + ai::TAIL] = node;
  IA[item + ai::I2] = i;
  IA[item + ai::J2] = j;
  IA[part + ai::HEAD] = copy;
  IA[part + ai::TAIL] = last;
  IA[part + ai::I1] = i;
  IA[part + ai::J1] = j;
  IA[part + ai::I2] = old.i2;
  IA[part + ai::J2] = old.j2;
  Rebase(A, IA, item, old);
  Rebase(A, IA, part, old);
  newItem = part;
}

void APPGPDEL(Real* A, int32_t* IA, int32_t& item, int32_t i, int32_t j, int32_t& newItem,
              int32_t& head, int clearBits) {
  newItem = 0;
  if (item == 0) return;
  int32_t node = 0, prev = 0;
  for (int32_t p = IA[item + ai::HEAD]; p != 0; prev = p, p = IA[p + an::LINK]) {
    if (At(IA, p, i, j)) {
      node = p;
      break;
    }
  }
  if (node == 0) return;
  const int32_t next = IA[node + an::LINK];
  const bool inner = prev != 0 && next != 0;
  const Range old = RangeOf(IA, item);
  int32_t part = 0, unused = 0;
  if (inner && !CopyItemAndNode(A, IA, item, 0, head, part, unused)) return;
  HandOverReactions(A, IA, item, node);
  APPRMSG(A, IA, 3, item, i, j, 0);
  if (prev == 0) IA[item + ai::HEAD] = next;
  else IA[prev + an::LINK] = next;
  if (next == 0) IA[item + ai::TAIL] = prev;
  if (IA[item + ai::HEAD] == 0) {
    LNKFREE(A, IA, item, head, ai::SIZE);
    item = 0;
  } else if (!inner) {
    // The neighbour becomes the end at which the grid point was.
    if (prev == 0 && i == old.i1 && j == old.j1) {
      IA[item + ai::I1] = IA[next + an::I];
      IA[item + ai::J1] = IA[next + an::J];
    }
    if (next == 0 && i == old.i2 && j == old.j2) {
      IA[item + ai::I2] = IA[prev + an::I];
      IA[item + ai::J2] = IA[prev + an::J];
    }
    Rebase(A, IA, item, old);
  } else {
    // The item ends before the grid point; the new one (holding the old tail) starts after.
    IA[prev + an::LINK] = 0;
    IA[item + ai::TAIL] = prev;
    IA[item + ai::I2] = IA[prev + an::I];
    IA[item + ai::J2] = IA[prev + an::J];
    IA[part + ai::HEAD] = next;
    IA[part + ai::I1] = IA[next + an::I];
    IA[part + ai::J1] = IA[next + an::J];
    IA[part + ai::I2] = old.i2;
    IA[part + ai::J2] = old.j2;
    Rebase(A, IA, item, old);
    Rebase(A, IA, part, old);
    newItem = part;
  }
  FREEMEM(A, IA, an::SIZE, node);
  if (ERRFLG()) return;
  if (clearBits != 0) {
    const int32_t r = GPREC(i, j);
    if (IA[r + gw::APPREC] != 0) {
      APFIXBACK(IA, r);
      IA[r + gw::APPREC] = 0;
    }
  }
}

void APPCOMP(Real* A, int32_t* IA, int mode, int32_t target, int32_t component, int32_t source) {
  if (mode == 2) return;
  if (mode == 3) {
    const bool c1 = component == 1 || component == 3, c2 = component == 2 || component == 3;
    if ((c1 && IA[target + ai::IX] != 0) || (c2 && IA[target + ai::IY] != 0))
      APPRMSG(A, IA, component, target, 0, 0, 0);
    if (c1) {
      for (int w : {ai::IX, ai::HXK, ai::HXID, ai::QX}) IA[target + w] = 0;
      APVZERO(A, IA, target, 1);
      APVZERO(A, IA, target, 3);
    }
    if (c2) {
      for (int w : {ai::IY, ai::HYK, ai::HYID, ai::QY}) IA[target + w] = 0;
      APVZERO(A, IA, target, 2);
      APVZERO(A, IA, target, 4);
    }
    if (component == 3) {
      APVZERO(A, IA, target, 5);
      APVZERO(A, IA, target, 6);
    }
    return;
  }
  IA[target + ai::INT] = IA[source + ai::INT];
  IA[target + ai::LOC] = IA[source + ai::LOC];
  const Range s = RangeOf(IA, source);
  static constexpr int kWords[2][4] = {{ai::IX, ai::HXK, ai::HXID, ai::QX},
                                       {ai::IY, ai::HYK, ai::HYID, ai::QY}};
  const int c = component == 1 ? 0 : 1;
  for (int w : kWords[c]) IA[target + w] = IA[source + w];
  // The multiplied and the constant triple of the component.
  for (int t : {c + 1, c + 3}) APREBASE(A, IA, source, t, s.i1, s.j1, s.i2, s.j2, target);
}

void APPSAME(Real*, int32_t* IA, int32_t a, int32_t b, int32_t& result) {
  result = 0;
  const int32_t bf = IA[b + ai::HEAD], bl = IA[b + ai::TAIL];
  if (bf == 0) return;
  const int32_t af = IA[a + ai::HEAD], al = IA[a + ai::TAIL];
  // Two grid points met in the reverse order are not the same stretch.
  if (IA[bf + an::LINK] == bl && bf != bl && af != 0 && SamePoint(IA, bf, al) &&
      SamePoint(IA, bl, af))
    return;
  for (int32_t q = bf; q != 0; q = IA[q + an::LINK]) {
    bool found = false;
    for (int32_t p = af; p != 0 && !found; p = IA[p + an::LINK]) found = SamePoint(IA, p, q);
    if (!found) return;
  }
  result = 1;
}

void APPDEL(Real* A, int32_t* IA, int32_t item, int32_t& head, int report) {
  if (item == 0) return;
  if (report != 0) {
    APPFLAGS(A, IA, FixityMode::kLeave, item);
    APPRMSG(A, IA, 3, item, 0, 0, 1);
    // What a removal takes off, whether or not it has a line to show (a zero stress).
    if (aps.iaprem != 0) ++aps.iaprmn;
  }
  int32_t chain = IA[item + ai::HEAD];
  for (int32_t p = chain; p != 0; p = IA[p + an::LINK]) HandOverReactions(A, IA, item, p);
  FREELIST(A, IA, chain, an::SIZE, an::LINK);
  IA[item + ai::HEAD] = IA[item + ai::TAIL] = 0;
  if (ERRFLG()) return;
  LNKFREE(A, IA, item, head, ai::SIZE);
}

void APREACTPLACE(Real* A, int32_t* IA) {
  std::vector<PendingReaction> pending;
  pending.swap(pendingReactions);
  while (!pending.empty()) {
    // The reaction vector left at one grid point.
    const int32_t gp = pending.front().gp;
    double r[2] = {0, 0};
    std::erase_if(pending, [&](const PendingReaction& p) {
      if (p.gp != gp) return false;
      r[p.component] += p.value;
      return true;
    });
    bool left[2] = {r[0] != 0, r[1] != 0};
    for (int32_t it = mp.iappnt; it != 0 && (left[0] || left[1]); it = IA[it + ai::LINK]) {
      const bool qx = IA[it + ai::QX] != 0, qy = IA[it + ai::QY] != 0;
      // A free-field side is held by its column, not by static reactions.
      if (IA[it + ai::INT] == 1 || IA[it + ai::FFSIDE] != 0 || (!qx && !qy)) continue;
      int32_t q = IA[it + ai::HEAD];
      while (q != 0 && IA[q + an::GP] != gp) q = IA[q + an::LINK];
      if (q == 0) continue;
      auto add = [&](int w, double v) { A[q + w] = static_cast<Real>(A[q + w] + v); };
      if (IA[it + ai::LOC] != 1 || (qx && qy)) {
        // x-y axes: each direction on its own quiet component; s-n quiet in both directions
        // holds the whole vector.
        const bool both = IA[it + ai::LOC] == 1;
        if (left[0] && (qx || both)) {
          add(an::RX, r[0]);
          left[0] = false;
        }
        if (left[1] && (qy || both)) {
          add(an::RY, r[1]);
          left[1] = false;
        }
        continue;
      }
      // Quiet in s or in n only: the part of the reaction along that direction stays. The
      // node applies its x reaction with an s quiet condition and its y one with an n one.
      double tx = 0, ty = 0;
      if (!Tangent(A, IA, it, q, tx, ty)) continue;
      const double ex = qx ? tx : -ty, ey = qx ? ty : tx;
      const double rx = left[0] ? r[0] : 0.0, ry = left[1] ? r[1] : 0.0;
      const double along = rx * ex + ry * ey;
      add(qx ? an::RX : an::RY, along * (qx ? ex : ey));
      left[0] = left[1] = false;
    }
  }
}

void APREACTFORGET(Real*, int32_t*) { pendingReactions.clear(); }

void AwaitReaction(int32_t gp, int component, double value) {
  if (value != 0.0) pendingReactions.push_back({gp, component, value});
}

void QuietReactionsAt(const Real* A, const int32_t* IA, int32_t gp, double r[2]) {
  r[0] = r[1] = 0;
  for (int32_t it = mp.iappnt; it != 0; it = IA[it + ai::LINK]) {
    const bool qx = IA[it + ai::QX] != 0, qy = IA[it + ai::QY] != 0;
    if (IA[it + ai::INT] == 1 || (!qx && !qy)) continue;
    for (int32_t q = IA[it + ai::HEAD]; q != 0; q = IA[q + an::LINK]) {
      if (IA[q + an::GP] != gp) continue;
      if (qx) r[0] += A[q + an::RX];
      if (qy) r[1] += A[q + an::RY];
    }
  }
}
