// Node chains of applied items, boundary neighbours of a grid point, grid-point chains of a
// range, and the integer scratch stack.
#include "boundary/applied.h"
#include "frame/alloc.h"
#include "frame/errors.h"
#include "grid/bpath.h"
#include "grid/recaddr.h"
#include "records/gridrec.h"
#include "records/gpb.h"

namespace {

// Steps along the boundary by zone mask: 1 i+1, 2 j+1, 3 i-1, 4 j-1, 0 none. The first
// row keeps the material on the left, the second on the right (the boundary walk's senses).
constexpr int kStep[2][16] = {
    {0, 1, 2, 1, 3, 0, 2, 1, 4, 4, 0, 4, 3, 3, 2, 0},
    {0, 2, 3, 3, 4, 0, 4, 4, 1, 2, 0, 3, 1, 2, 1, 0},
};

// Code 0 would fall into the default and move to j-1, so GPBNDNB returns on it first.
void Step(int code, int32_t& i, int32_t& j) {
  switch (code) {
    case 1: ++i; break;
    case 2: ++j; break;
    case 3: --i; break;
    default: --j; break;
  }
}

}  // namespace

// Turns each link round in place, so it serves any record whose link word lies at offset link. An
// empty chain stays 0. A tail kept elsewhere, as in ai::TAIL, is not updated here.
void APLREV(Real*, int32_t* IA, int32_t& head, int32_t, int32_t link) {
  int32_t prev = 0, cur = head;
  while (cur != 0) {
    const int32_t next = IA[cur + link];
    IA[cur + link] = prev;
    prev = cur;
    cur = next;
  }
  head = prev;
}

int32_t APNCOUNT(Real*, int32_t* IA, int32_t item) {
  if (item == 0) return 0;
  int32_t n = 0;
  for (int32_t p = IA[item + ai::HEAD]; p != 0; p = IA[p + an::LINK]) ++n;
  return n;
}

void APNENDS(Real*, int32_t* IA, int32_t item, int32_t& first, int32_t& last, int32_t& gfirst,
             int32_t& glast) {
  first = last = gfirst = glast = 0;
  if (item == 0) return;
  first = IA[item + ai::HEAD];
  last = IA[item + ai::TAIL];
  if (first != 0) gfirst = IA[first + an::GP];
  if (last != 0) glast = IA[last + an::GP];
}

// The head and an empty chain give 0. A node that is not in the chain gives the last node, so a
// nonzero result does not prove membership.
int32_t APNPREV(Real*, int32_t* IA, int32_t item, int32_t node) {
  int32_t prev = 0;
  for (int32_t p = IA[item + ai::HEAD]; p != 0; p = IA[p + an::LINK]) {
    if (p == node) return prev;
    prev = p;
  }
  return prev;
}

// Both corners are included and either may be the larger. New nodes go in at the head, so the
// chain runs against the scan: (1,1) to (2,2) in the default mode starts with (2,2) and ends with
// (1,1).
void APNCOLL(Real* A, int32_t* IA, int mode, int32_t i1, int32_t j1, int32_t i2, int32_t j2,
             int32_t& head) {
  head = 0;
  const int32_t di = i2 >= i1 ? 1 : -1, dj = j2 >= j1 ? 1 : -1;
  for (int32_t j = j1;; j += dj) {
    for (int32_t i = i1;; i += di) {
      const int32_t r = GPREC(i, j);
      bool take;
      if (mode == 1)
        take = (IA[r + gw::FLAGS] & gf::NULLGP) == 0 && GPZMASK(A, IA, i, j) == 15;
      else if (mode == 2)
        take = IA[r + gw::MODEL] != gm::NULLMODEL;
      else
        take = true;
      if (take) {
        int32_t n = 0;
        GETMEM(A, IA, bpn::SIZE, n);
        if (ERRFLG()) return;
        IA[n + bpn::LINK] = head;
        IA[n + bpn::I] = i;
        IA[n + bpn::J] = j;
        head = n;
      }
      if (i == i2) break;
    }
    if (j == j2) break;
  }
}

// Gives both neighbours or none. Mask 1 at (5,5) steps to (6,5) and (5,6). Masks 5 and 10, zones
// touching only at the corner, have code 0 in both rows and leave all four outputs 0.
void GPBNDNB(Real* A, int32_t* IA, int32_t i, int32_t j, int32_t& i1, int32_t& j1, int32_t& i2,
             int32_t& j2) {
  i1 = j1 = i2 = j2 = 0;
  const int32_t m = GPZMASK(A, IA, i, j);
  if (m == 0 || m == 15) return;
  int32_t* out[2][2] = {{&i1, &j1}, {&i2, &j2}};
  for (int side = 0; side < 2; ++side) {
    const int code = kStep[side][m];
    if (code == 0) return;
    int32_t ii = i, jj = j;
    Step(code, ii, jj);
    *out[side][0] = ii;
    *out[side][1] = jj;
  }
}

void PUSHINT(Real* A, int32_t* IA, int32_t value) {
  int32_t n = 0;
  GETMEM(A, IA, isn::SIZE, n);
  if (ERRFLG()) return;
  IA[n + isn::BELOW] = aps.istkpt;
  IA[n + isn::VALUE] = value;
  aps.istkpt = n;
}

// An empty stack gives 0, which a pushed 0 also gives. The value and the link below are read
// before the block is freed.
int32_t POPINT(Real* A, int32_t* IA) {
  const int32_t n = aps.istkpt;
  if (n == 0) return 0;
  const int32_t value = IA[n + isn::VALUE];
  aps.istkpt = IA[n + isn::BELOW];
  FREEMEM(A, IA, isn::SIZE, n);
  return value;
}
