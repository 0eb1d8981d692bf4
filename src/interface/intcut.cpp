// Interface cutting before stepping: sides next to null zones are trimmed, split or
// deleted.
#include <algorithm>
#include <cmath>

#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/pager.h"
#include "interface/interface.h"
#include "interface/intnode.h"
#include "records/gpb.h"

static int INTSEGAC(Real* A, int32_t* IA, int32_t node);

namespace {

// Active zone (i,j): inside the grid and not null.
bool ZoneActive(const int32_t* IA, int32_t i, int32_t j) {
  // Zones outside the grid count as inactive, so INTSEGAC can ask for the zones on both sides of a
  // grid line even along the edge of the grid.
  if (i < 1 || i > grd.izones || j < 1 || j > grd.jzones) return false;
  return IA[GPREC(i, j) + gw::MODEL] != 1;
}

// Frees the record without touching any link: callers read NEXT first and keep the list whole
// themselves.
void FreeNode(Real* A, int32_t* IA, int32_t n) { FREEMEM(A, IA, inw::SIZE, n); }

int32_t Last(const int32_t* IA, int32_t head) {
  int32_t n = head;
  while (n != 0 && IA[n + inw::NEXT] != 0) n = IA[n + inw::NEXT];
  return n;
}

// The node before the last; 0 for a list of fewer than two nodes.
int32_t BeforeLast(const int32_t* IA, int32_t head) {
  int32_t p = 0;
  // p trails one step behind n: for nodes a, b, c the result is b.
  for (int32_t n = head; n != 0 && IA[n + inw::NEXT] != 0; n = IA[n + inw::NEXT]) p = n;
  return p;
}

void Unlink(int32_t* IA, int32_t ir) {
  if (mp.intpnt == ir) {
    mp.intpnt = IA[ir + irw::NEXT];
    return;
  }
  for (int32_t r = mp.intpnt; r != 0; r = IA[r + irw::NEXT])
    if (IA[r + irw::NEXT] == ir) {
      IA[r + irw::NEXT] = IA[ir + irw::NEXT];
      return;
    }
}

// Unlinks the interface and frees its nodes and record.
void Delete(Real* A, int32_t* IA, int32_t ir) {
  // The record must leave the interface list before it is freed, and the slots must be cleared
  // while the node list can still be walked.
  Unlink(IA, ir);
  for (int side = 0; side < 2; ++side) {
    int32_t& head = IA[ir + irw::HEADA + side];
    intnode::ClearSlots(IA, head);
    FREELIST(A, IA, head, inw::SIZE, inw::NEXT);
  }
  FREEMEM(A, IA, irw::SIZE, ir);
}

bool AnyActive(Real* A, int32_t* IA, int32_t head) {
  for (int32_t n = head; n != 0; n = IA[n + inw::NEXT])
    if (INTSEGAC(A, IA, n)) return true;
  return false;
}

// Trims the inactive ends of one side; returns the nodes freed.
int Trim(Real* A, int32_t* IA, int32_t ir, int side) {
  int32_t& head = IA[ir + irw::HEADA + side];
  // Subtracting the side from HEADB picks the opposite list: side 0 gives HEADB, side 1 gives
  // HEADA.
  const int32_t other = IA[ir + irw::HEADB - side];
  int count = 0;
  // Each step drops the first node and with it one inactive segment, so the count is one of
  // segments. INTCUT calls this only when the side has an active segment, which is where the loop
  // stops. Contacts that point at the node are reset before it is freed, or they would name a dead
  // record.
  while (head != 0 && !INTSEGAC(A, IA, head)) {
    const int32_t n = head;
    INTCLRC(A, IA, other, n);
    head = IA[n + inw::NEXT];
    FreeNode(A, IA, n);
    ++count;
  }
  return count;
}

int TrimTail(Real* A, int32_t* IA, int32_t ir, int side) {
  const int32_t head = IA[ir + irw::HEADA + side];
  const int32_t other = IA[ir + irw::HEADB - side];
  int32_t last = 0;
  // Finds the start of the last active segment. For nodes a, b, c, d with only c-d inactive, last
  // is b and keep is c, so d alone is freed. An active segment has an end node, hence keep is not
  // 0.
  for (int32_t n = head; n != 0; n = IA[n + inw::NEXT])
    if (INTSEGAC(A, IA, n)) last = n;
  if (last == 0) return 0;
  const int32_t keep = IA[last + inw::NEXT];
  int count = 0;
  int32_t n = IA[keep + inw::NEXT];
  // The list is ended at keep before the rest is freed, so no link into freed records remains.
  IA[keep + inw::NEXT] = 0;
  while (n != 0) {
    const int32_t next = IA[n + inw::NEXT];
    INTCLRC(A, IA, other, n);
    FreeNode(A, IA, n);
    ++count;
    n = next;
  }
  return count;
}

void INTCOPYW(Real* A, int32_t* IA, int32_t from, int32_t to, int32_t n) {
  // A record mixes real and integer words under the same indices, so every word is copied through
  // both arrays.
  for (int32_t k = 0; k < n; ++k) {
    A[to + k] = A[from + k];
    IA[to + k] = IA[from + k];
  }
}

void INTADDID(Real* A, int32_t* IA, int32_t& head, int32_t value) {
  // Cells have two words, the link at 0 and the value at 1, which is why the list is freed with
  // size 2 and link offset 0. A value already present is not added twice, so an interface split
  // several times is examined once.
  for (int32_t p = head; p != 0; p = IA[p])
    if (IA[p + 1] == value) return;
  int32_t p = 0;
  GETMEM(A, IA, 2, p);
  if (ERRFLG()) return;
  IA[p] = head;
  IA[p + 1] = value;
  head = p;
}

int INTSEGT(Real* A, int32_t* IA, int32_t p, int32_t q, int32_t r) {
  double px = 0, py = 0, qx = 0, qy = 0, rx = 0, ry = 0;
  intnode::Pos(A, IA, p, px, py);
  intnode::Pos(A, IA, q, qx, qy);
  intnode::Pos(A, IA, r, rx, ry);
  const double h = std::hypot(qx - px, qy - py);
  // A segment without length gives no direction, and counts as facing so that the interface is
  // kept.
  if (h == 0) return 1;
  // s is the distance of r from p measured along p to q. With p at (0,0) and q at (2,0), a point
  // at x = 0.8 gives 1 and one at x = 1.5 gives 0, however far off the line it lies.
  const double s = ((rx - px) * (qx - px) + (ry - py) * (qy - py)) / h;
  return s <= 0.5 * h ? 1 : 0;
}

// kNone also comes back when memory runs out, so callers check ERRFLG before they read the result.
// kInternal means an inactive run that reaches the end of the side.
enum class Split { kNone, kDone, kInternal };

// Splits the interface at the first inner inactive run of one side.
Split SplitSide(Real* A, int32_t* IA, int32_t ir, int side, int32_t& top, int32_t& splits,
                int& created) {
  const int32_t head = IA[ir + irw::HEADA + side];
  int32_t f = head;
  while (f != 0 && INTSEGAC(A, IA, f)) f = IA[f + inw::NEXT];
  if (f == 0 || IA[f + inw::NEXT] == 0) return Split::kNone;  // no inner run
  int32_t r = IA[f + inw::NEXT];
  while (r != 0 && !INTSEGAC(A, IA, r)) r = IA[r + inw::NEXT];
  // The tail was trimmed beforehand, so a run with nothing active after it contradicts phase 1 and
  // is not split.
  if (r == 0) return Split::kInternal;

  INTADDID(A, IA, splits, ir);
  if (ERRFLG()) return Split::kNone;
  int32_t nr = 0;
  GETMEM(A, IA, irw::SIZE, nr);
  if (ERRFLG()) return Split::kNone;
  // The copy hands the new interface all properties of the old one; its link, number and both
  // heads are then replaced.
  INTCOPYW(A, IA, ir, nr, irw::SIZE);
  IA[nr + irw::NEXT] = mp.intpnt;
  mp.intpnt = nr;
  IA[nr + irw::ID] = ++top;
  INTADDID(A, IA, splits, nr);
  if (ERRFLG()) return Split::kNone;
  // The opposite side is copied whole.
  const int oside = 1 - side;
  IA[nr + irw::HEADA + oside] = 0;
  int32_t tail = 0;
  for (int32_t n = IA[ir + irw::HEADA + oside]; n != 0; n = IA[n + inw::NEXT]) {
    int32_t c = 0;
    GETMEM(A, IA, inw::SIZE, c);
    if (ERRFLG()) return Split::kNone;
    INTCOPYW(A, IA, n, c, inw::SIZE);
    // The copied link still points into the original list and must be cut.
    IA[c + inw::NEXT] = 0;
    if (tail == 0) IA[nr + irw::HEADA + oside] = c;
    else IA[tail + inw::NEXT] = c;
    tail = c;
  }
  ++created;
  // Each opposite side forgets the nodes its interface no longer has: in the example the original
  // drops contacts with 4, 5 and 6, the copy those with 1 to 4. This has to come before the inner
  // nodes are freed and the list is cut at f, since both walks follow the old links.
  for (int32_t m = IA[f + inw::NEXT]; m != 0; m = IA[m + inw::NEXT])
    INTCLRC(A, IA, IA[ir + irw::HEADA + oside], m);
  for (int32_t m = head; m != r; m = IA[m + inw::NEXT])
    INTCLRC(A, IA, IA[nr + irw::HEADA + oside], m);
  for (int32_t m = IA[f + inw::NEXT]; m != r;) {
    const int32_t next = IA[m + inw::NEXT];
    FreeNode(A, IA, m);
    m = next;
  }
  IA[f + inw::NEXT] = 0;
  IA[nr + irw::HEADA + side] = r;
  return Split::kDone;
}

bool InContact(const Real* A, const int32_t* IA, int32_t ir) {
  for (int side = 0; side < 2; ++side)
    for (int32_t n = IA[ir + irw::HEADA + side]; n != 0; n = IA[n + inw::NEXT])
      if (A[n + inw::LEN] != 0) return true;
  return false;
}

// A split-off interface none of whose nodes touch: removed when its sides do not face.
bool Faces(Real* A, int32_t* IA, int32_t ir) {
  const int32_t ha = IA[ir + irw::HEADA], hb = IA[ir + irw::HEADB];
  if (ha == 0 || hb == 0) return false;
  const int32_t la = Last(IA, ha), lb = Last(IA, hb);
  // Of the four pairs of end nodes the closest is taken as the place where the sides would meet;
  // on a tie the first pair wins.
  const int32_t pairs[4][2] = {{ha, hb}, {ha, lb}, {la, hb}, {la, lb}};
  double best = 1e20;
  int32_t x = ha, y = hb;
  for (const auto& p : pairs) {
    const double d = INTNDIST(A, IA, p[0], p[1]);
    if (d < best) {
      best = d;
      x = p[0];
      y = p[1];
    }
  }
  // Gives the node next to an end, looking inward along the side. A side of one node returns that
  // node itself, and INTSEGT then answers 1.
  const auto neighbour = [&](int32_t head, int32_t node) {
    const int32_t k = node == head ? IA[node + inw::NEXT] : BeforeLast(IA, head);
    return k != 0 ? k : node;
  };
  const int32_t xn = neighbour(ha, x), yn = neighbour(hb, y);
  // One side reaching back over the other's end segment, by at least half of it, is enough.
  return INTSEGT(A, IA, xn, x, y) != 0 || INTSEGT(A, IA, yn, y, x) != 0;
}

}  // namespace

// 1 when the segment from the node to its next node is active.
static int INTSEGAC(Real* A, int32_t* IA, int32_t node) {
  const int32_t next = IA[node + inw::NEXT];
  if (next == 0) return 0;
  // A beam has no zones beside it that could be null, so a segment with a beam node at either end
  // is active.
  if (intnode::IsBeam(IA, node) || intnode::IsBeam(IA, next)) return 1;
  const int32_t i1 = IA[node + inw::I], j1 = IA[node + inw::J];
  const int32_t i2 = IA[next + inw::I], j2 = IA[next + inw::J];
  bool active = false;
  // The zones on both sides of the grid line are tested, and one active zone is enough. For (5,3)
  // to (5,4) these are zones (5,3) and (4,3); for (3,5) to (4,5) they are (3,5) and (3,4).
  if (i1 == i2) {
    const int32_t j = std::min(j1, j2);
    active = ZoneActive(IA, i1, j) || ZoneActive(IA, i1 - 1, j);
  } else if (j1 == j2) {
    const int32_t i = std::min(i1, i2);
    active = ZoneActive(IA, i, j1) || ZoneActive(IA, i, j1 - 1);
  }
  if (active) return 1;
  // Between null zones a segment still counts as active when both its grid points carry the STRUCT
  // flag.
  const int32_t both = IA[intnode::Rs(IA, node) + gw::FLAGS] & IA[intnode::Rs(IA, next) + gw::FLAGS];
  (void)A;
  return (both & gf::STRUCT) != 0 ? 1 : 0;
}

void INTCLRC(Real* A, int32_t* IA, int32_t head, int32_t m) {
  for (int32_t n = head; n != 0; n = IA[n + inw::NEXT]) {
    if (IA[n + inw::TARGET] != m) continue;
    // Forces, direction, position, length, slip and bond all belong to the contact with m, so they
    // go together with the target.
    for (int w : {inw::FN, inw::FS, inw::NX, inw::NY, inw::Q, inw::LEN}) A[n + w] = 0;
    for (int w : {inw::SLIP, inw::TARGET, inw::BOND}) IA[n + w] = 0;
  }
}

void INTCUT(Real* A, int32_t* IA, void (*masses)(Real* A, int32_t* IA)) {
  if (mp.intpnt == 0) return;
  int32_t top = 0;
  bool changed = false;
  // Phase 1: delete interfaces with a side along null zones only, trim the ends.
  for (int32_t ir = mp.intpnt; ir != 0;) {
    const int32_t next = IA[ir + irw::NEXT];
    // Counted before the interface may be deleted, so numbers given to split-off parts never
    // repeat one that was in use at the start.
    top = std::max(top, IA[ir + irw::ID]);
    if (IA[ir + irw::BEAMA] == 1 && IA[ir + irw::BEAMB] == 1) {
      ir = next;
      continue;
    }
    if (!AnyActive(A, IA, IA[ir + irw::HEADA]) || !AnyActive(A, IA, IA[ir + irw::HEADB])) {
      PAGEBLNK();
      PAGELINE(" Warning! Interface " + ff::I(IA[ir + irw::ID], 5) + " has been deleted ...");
      PAGELINE("          no active zones on at least one side");
      Delete(A, IA, ir);
      if (ERRFLG()) return;
      changed = true;
      ir = next;
      continue;
    }
    int count = Trim(A, IA, ir, 0) + Trim(A, IA, ir, 1);
    count += TrimTail(A, IA, ir, 0) + TrimTail(A, IA, ir, 1);
    if (count == 1) {
      PAGEBLNK();
      PAGELINE(" Warning! 1 segment next to null zone has");
      PAGELINE("          been removed from interface" + ff::I(IA[ir + irw::ID], 5));
    } else if (count > 1) {
      PAGEBLNK();
      PAGELINE(" Warning!" + ff::I(count, 4) + " segments next to null zones have");
      PAGELINE("              been removed from interface" + ff::I(IA[ir + irw::ID], 5));
    }
    if (count > 0) changed = true;
    ir = next;
  }

  // Phase 2: split at inner inactive runs, one split per pass.
  int32_t splits = 0;
  int created = 0;
  bool internal = false;
  // A split puts the new interface at the front of the list, so each pass starts over from there
  // and makes at most one split. The limit therefore allows 25 splits in all.
  for (int pass = 0; pass < 25 && !internal; ++pass) {
    bool split = false;
    for (int32_t ir = mp.intpnt; ir != 0 && !split && !internal; ir = IA[ir + irw::NEXT]) {
      for (int side = 0; side < 2 && !split; ++side) {
        const Split s = SplitSide(A, IA, ir, side, top, splits, created);
        if (ERRFLG()) {
          FREELIST(A, IA, splits, 2, 0);
          return;
        }
        if (s == Split::kInternal) {
          internal = true;
          break;
        }
        split = s == Split::kDone;
      }
    }
    if (!split) break;
    changed = true;
  }

  if (internal) {
    // The interfaces are left as they are, but located and given masses; the set-up stops.
    PAGELINE(" *** internal error in MURA: routine INTCUT");
    FREELIST(A, IA, splits, 2, 0);
    INTRESET(A, IA, 1);
    if (!ERRFLG()) masses(A, IA);
    PAGECLR();
    if (!ERRFLG()) RAISE(err::kUnreported);
    return;
  }
  if (changed) {
    // Contacts are set up anew before the masses are formed, and InContact below reads the lengths
    // as they stand after this.
    INTRESET(A, IA, 1);
    if (ERRFLG()) return;
    masses(A, IA);
    if (ERRFLG()) return;
  }
  // The list holds both parts of each split. A part that neither touches nor faces its other side
  // is deleted and taken off the count: one split with one part deleted gives 1 - 1 = 0, and no
  // message about new interfaces.
  for (int32_t p = splits; p != 0; p = IA[p]) {
    const int32_t ir = IA[p + 1];
    if (InContact(A, IA, ir) || Faces(A, IA, ir)) continue;
    Delete(A, IA, ir);
    if (ERRFLG()) return;
    --created;
  }
  FREELIST(A, IA, splits, 2, 0);
  if (created >= 1) {
    PAGEBLNK();
    PAGELINE(" Warning!" + ff::I(created, 4) + " new interface(s) created, since null");
    PAGELINE("              zone(s) cut through old one(s). Your");
    PAGELINE("              interfaces may have been re-numbered!");
  }
  PAGECLR();
}
