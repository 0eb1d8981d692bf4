// X-y tables and the TABLE command.
#include "grid/table.h"

#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/keywords.h"
#include "frame/tokens.h"
#include "grid/water.h"
#include "records/gpb.h"
#include "talo/talo.h"

namespace {

// Keeps numbered x-y tables as linked chains in the main array: headers hang on mp.itbpnt, points
// hang on their header, and index 0 ends a chain. Links are read through IA and coordinates
// through A at the same indices. Lookups walk the points in link order and expect ascending x,
// which plain appending does not ensure; inserting in order or sorting does. Each header also
// holds its last point and a cursor, and code that renumbers points must reset that cursor.
// TABLECMD drives the edits and then refreshes the pore pressures if the water table changed.
inline double PX(const Real* A, int32_t p) { return A[p + tbp::X]; }
inline double PY(const Real* A, int32_t p) { return A[p + tbp::Y]; }

// First header of table n and the header before it (0 when it is the head).
int32_t FindHeader(int32_t* IA, int32_t n, int32_t& before) {
  before = 0;
  for (int32_t h = mp.itbpnt; h != 0; h = IA[h + tbh::LINK]) {
    if (IA[h + tbh::NUMBER] == n) return h;
    before = h;
  }
  return 0;
}

// Puts the new header at the front of the list. Only the link and number are written here, while
// callers go on to read the other words as 0, so this relies on GETMEM handing out zeroed entries.
int32_t NewHeader(Real* A, int32_t* IA, int32_t n) {
  int32_t h = 0;
  GETMEM(A, IA, tbh::SIZE, h);
  if (ERRFLG()) return 0;
  IA[h + tbh::LINK] = mp.itbpnt;
  IA[h + tbh::NUMBER] = n;
  mp.itbpnt = h;
  return h;
}

int32_t NewPoint(Real* A, int32_t* IA, double x, double y) {
  int32_t p = 0;
  GETMEM(A, IA, tbp::SIZE, p);
  if (ERRFLG()) return 0;
  A[p + tbp::X] = static_cast<Real>(x);
  A[p + tbp::Y] = static_cast<Real>(y);
  return p;
}

// Gives back the chain of points from p; on an allocator failure the rest stays chained
// and is returned.
int32_t FreePoints(Real* A, int32_t* IA, int32_t p) {
  while (p != 0) {
    // The link must be read before the point is given back, since its entries are no longer ours
    // afterwards.
    const int32_t next = IA[p + tbp::LINK];
    FREEMEM(A, IA, tbp::SIZE, p);
    if (ERRFLG()) return p;
    p = next;
  }
  return 0;
}

// Appends without walking the chain, by way of LAST. The link of p must already be 0, or the chain
// would not end there.
void Append(int32_t* IA, int32_t h, int32_t p) {
  const int32_t last = IA[h + tbh::LAST];
  if (IA[h + tbh::FIRST] == 0 || last == 0) {
    IA[h + tbh::FIRST] = p;
  } else {
    IA[last + tbp::LINK] = p;
  }
  IA[h + tbh::LAST] = p;
}

}  // namespace

int32_t TABFIND(Real*, int32_t* IA, int32_t n, int32_t& header) {
  int32_t before = 0;
  header = FindHeader(IA, n, before);
  return header != 0 ? IA[header + tbh::FIRST] : 0;
}

void TABLOOK(Real* A, int32_t* IA, double x, int32_t n, double& y) {
  int32_t h = 0;
  int32_t p = TABFIND(A, IA, n, h);
  TABINTRP(A, IA, x, p, y);
}

void TABINTRP(Real* A, int32_t* IA, double x, int32_t& point, double& y) {
  while (point != 0) {
    const double x0 = PX(A, point), y0 = PY(A, point);
    const int32_t next = IA[point + tbp::LINK];
    if (next == 0) {
      // At or beyond the last point its y is held constant, and point stays on it for the next
      // search.
      if (x >= x0) {
        y = y0;
        return;
      }
      // The chain ended with x still below the last point, so no segment held it. Setting point to
      // 0 tells the caller to start again from the first point.
      point = 0;
      break;
    }
    const double x1 = PX(A, next), y1 = PY(A, next);
    if (x0 <= x && x <= x1) {
      // For points (0,0) and (10,20), x = 4 gives 0 + 4 * 20 / 10 = 8. Equal x values would divide
      // by zero, so a vertical segment gives its first y. At a jump the earlier segment wins:
      // (0,0), (5,1), (5,9) gives 1 at x = 5.
      y = (x1 == x0) ? y0 : y0 + (x - x0) * (y1 - y0) / (x1 - x0);
      return;
    }
    point = next;
  }
  y = 0.0;
}

void TABSLOPE(Real* A, int32_t* IA, double x, int32_t& point, double& slope) {
  slope = 0.0;
  while (point != 0) {
    const double x0 = PX(A, point);
    const int32_t next = IA[point + tbp::LINK];
    if (next == 0) {
      if (x < x0) point = 0;
      return;
    }
    const double x1 = PX(A, next);
    // Both ends count as inside, so at a shared point the slope is that of the segment before it:
    // (0,0), (10,20), (20,20) gives 2 at x = 10.
    if (x0 <= x && x <= x1) {
      if (x1 != x0) slope = (PY(A, next) - PY(A, point)) / (x1 - x0);
      return;
    }
    point = next;
  }
}

void TABADDPT(Real* A, int32_t* IA, int32_t n, double x, double y, int insert) {
  if (n == 0) {
    TERROR(terr::kNoSuchTableOrItem, 0);
    return;
  }
  int32_t h = 0;
  int32_t first = TABFIND(A, IA, n, h);
  if (first == 0) {
    h = NewHeader(A, IA, n);
    if (ERRFLG()) return;
    const int32_t p = NewPoint(A, IA, x, y);
    if (ERRFLG()) return;
    IA[h + tbh::FIRST] = p;
    IA[h + tbh::LAST] = p;
    return;
  }
  const int32_t p = NewPoint(A, IA, x, y);
  if (ERRFLG()) return;
  if (!insert) {
    // Appending leaves the numbers of the existing points alone, so the cursor stays valid and is
    // reset only for an insert.
    Append(IA, h, p);
    return;
  }
  IA[h + tbh::CURK] = 0;
  IA[h + tbh::CURP] = 0;
  if (x < PX(A, first)) {
    IA[p + tbp::LINK] = first;
    IA[h + tbh::FIRST] = p;
    return;
  }
  // Looks for an equal x or for the gap that holds x: with points at 1, 4 and 9, x = 6 is linked
  // between 4 and 9. An x that finds no place falls through to the append below.
  for (int32_t q = first; q != 0; q = IA[q + tbp::LINK]) {
    if (x == PX(A, q)) {
      A[q + tbp::Y] = static_cast<Real>(y);
      // The equal x only needed its y replaced, so the point allocated above is given back.
      FREEMEM(A, IA, tbp::SIZE, p);
      return;
    }
    const int32_t next = IA[q + tbp::LINK];
    if (next != 0 && PX(A, q) < x && x < PX(A, next)) {
      IA[p + tbp::LINK] = next;
      IA[q + tbp::LINK] = p;
      return;
    }
  }
  Append(IA, h, p);
}

// Insertion sort done by relinking, so no point changes its index. The chain from the head to prev
// is sorted, and p is the next point to place. Point numbers change, hence the cursor reset.
void TABSORT(Real* A, int32_t* IA, int32_t n) {
  int32_t h = 0;
  if (TABFIND(A, IA, n, h) == 0) return;
  IA[h + tbh::CURK] = 0;
  IA[h + tbh::CURP] = 0;
  int32_t prev = IA[h + tbh::FIRST];
  int32_t p = IA[prev + tbp::LINK];
  while (p != 0) {
    const int32_t next = IA[p + tbp::LINK];
    const double x = PX(A, p);
    if (!(x < PX(A, prev))) {
      prev = p;
      p = next;
      continue;
    }
    // Out of order: unlink it and put it back into the sorted part before it. Equal x
    // go behind the points already there, so their input order is kept.
    IA[prev + tbp::LINK] = next;
    const int32_t head = IA[h + tbh::FIRST];
    if (x < PX(A, head)) {
      IA[p + tbp::LINK] = head;
      IA[h + tbh::FIRST] = p;
    } else {
      bool placed = false;
      // The search can stop at prev, because x is known to be below it. For x values 1, 5, 3: prev
      // is 5, p is 3, and 1 <= 3 < 5 links it between them.
      for (int32_t q = head; q != prev; q = IA[q + tbp::LINK]) {
        const int32_t qn = IA[q + tbp::LINK];
        if (PX(A, q) <= x && x < PX(A, qn)) {
          IA[p + tbp::LINK] = qn;
          IA[q + tbp::LINK] = p;
          placed = true;
          break;
        }
      }
      if (!placed) {
        // No place (x not comparable): keep the point where it was.
        IA[p + tbp::LINK] = next;
        IA[prev + tbp::LINK] = p;
        IA[h + tbh::LAST] = 0;
        for (int32_t q = IA[h + tbh::FIRST]; q != 0; q = IA[q + tbp::LINK]) IA[h + tbh::LAST] = q;
        RAISE(err::kTableSort);
        return;
      }
    }
    // After a move prev stays where it is: it still ends the sorted part and now links to next.
    p = next;
  }
  // The walk ended at prev, so it is the last point even if the old last one was moved.
  IA[h + tbh::LAST] = prev;
}

void TABPOINT(Real* A, int32_t* IA, int kind, int32_t n, int32_t k, double& value, int& fail) {
  fail = 1;
  if (n == 0 || k <= 0) return;
  const bool write = kind == 3 || kind == 4;
  int32_t before = 0;
  int32_t h = FindHeader(IA, n, before);
  if (h == 0) {
    if (!write) return;
    h = NewHeader(A, IA, n);
    if (ERRFLG()) return;
  } else if (before != 0) {  // to the front of the list
    // Moving the header to the front makes repeated access to the same table find it at once.
    IA[before + tbh::LINK] = IA[h + tbh::LINK];
    IA[h + tbh::LINK] = mp.itbpnt;
    mp.itbpnt = h;
  }
  int32_t count = 0, p = 0;
  // The chain links forward only, so the cursor helps only when k is not before it. With the
  // cursor at 5, k = 7 takes two steps, while k = 3 starts again from the first point.
  if (IA[h + tbh::CURK] != 0 && IA[h + tbh::CURK] <= k) {
    count = IA[h + tbh::CURK];
    p = IA[h + tbh::CURP];
  }
  while (count < k) {
    int32_t next = count == 0 ? IA[h + tbh::FIRST] : IA[p + tbp::LINK];
    if (next == 0) {
      // A read past the end fails, while a write adds zeroed points until the chain reaches k.
      if (!write) return;
      next = NewPoint(A, IA, 0.0, 0.0);
      if (ERRFLG()) return;
      if (count == 0) IA[h + tbh::FIRST] = next;
      else IA[p + tbp::LINK] = next;
      IA[h + tbh::LAST] = next;  // the table's last point stays right for appends
    }
    p = next;
    ++count;
  }
  switch (kind) {
    case 1: value = PX(A, p); break;
    case 2: value = PY(A, p); break;
    case 3: A[p + tbp::X] = static_cast<Real>(value); break;
    case 4: A[p + tbp::Y] = static_cast<Real>(value); break;
    default: return;
  }
  IA[h + tbh::CURK] = k;
  IA[h + tbh::CURP] = p;
  fail = 0;
}

// Removes every point of table n; the header stays.
static void TABCLEAR(Real* A, int32_t* IA, int32_t n) {
  int32_t before = 0;
  const int32_t h = FindHeader(IA, n, before);
  if (h == 0) return;
  const int32_t rest = FreePoints(A, IA, IA[h + tbh::FIRST]);
  // Stored even when not 0: after a failure part way, the header must point at the points still
  // chained, not at those given back.
  IA[h + tbh::FIRST] = rest;
  if (rest != 0) return;
  IA[h + tbh::LAST] = 0;
  IA[h + tbh::CURK] = 0;
  IA[h + tbh::CURP] = 0;
}

void TABDEL(Real* A, int32_t* IA, int32_t n) {
  int32_t before = 0;
  const int32_t h = FindHeader(IA, n, before);
  if (h == 0) return;
  const int32_t rest = FreePoints(A, IA, IA[h + tbh::FIRST]);
  // The header stays linked while it still owns points, so they remain reachable.
  if (rest != 0) {
    IA[h + tbh::FIRST] = rest;
    return;
  }
  // The header's own entries are not given back.
  if (before == 0) mp.itbpnt = IA[h + tbh::LINK];
  else IA[before + tbh::LINK] = IA[h + tbh::LINK];
}

// TABLE n [insert] [delete] [erase] x1 y1 x2 y2 ...
void TABLECMD(Real* A, int32_t* IA) {
  constexpr const char* kInsert = "insert %";
  constexpr const char* kDelete = "delete %";
  constexpr const char* kErase = "erase %";
  int word = 0;
  KWGET(kInsert, 2, word);
  if (word == -1) {
    DICTHELP(kDelete, 2, 1);
    return;
  }
  // Token 2 is normally the table number and not a keyword, so the state left by the probe above
  // is cleared before the number is read.
  CLRERR();
  int32_t n = 0;
  if (GETINT(A, IA, 2, n)) {
    errs.ierflg = 1;
    return;
  }
  if (n == 0) {
    RAISE(err::kTableRange);
    return;
  }
  int k = 3;
  auto is = [&](const char* dict, int pos) {
    int w = 0;
    KWMATCH(dict, pos, w);
    // The result must be saved before CLRERR, which clears the token state it comes from.
    const bool hit = tok.badtok == 0;
    CLRERR();
    return hit;
  };
  const bool insert = is(kInsert, 3);
  if (insert) ++k;
  if (is(kDelete, k)) {
    TABDEL(A, IA, n);
    if (ERRFLG()) return;
    ++k;
  }
  // An unchanged k means neither "insert" nor "delete" was read, so "erase" is accepted only as
  // the first word after the number.
  if (k == 3 && is(kErase, 3)) {
    TABCLEAR(A, IA, n);
    if (ERRFLG()) return;
    ++k;
  }
  // In "table 5 insert 0 1 10 3" k starts at 4, so the pairs are tokens 4-5 and 6-7. Points added
  // before a bad token stay in the table, but the return skips the pore pressure update below.
  for (int pairs = 0; pairs < 2000 && k <= NTOKENS(); ++pairs, k += 2) {
    CLRERR();
    const double x = TOKREAL(A, IA, k);
    if (tok.badtok) {
      RAISE(err::kBadNumber);
      return;
    }
    double y = 0.0;
    if (GETREAL(A, IA, k + 1, y)) {
      errs.ierflg = 1;
      return;
    }
    TABADDPT(A, IA, n, x, y, insert ? 1 : 0);
    if (ERRFLG()) return;
  }
  // A changed water table gives new hydrostatic pore pressures.
  if (n == wat.iwtab) WATERPP(A, IA, wat.iwtab, 0.0);
}
