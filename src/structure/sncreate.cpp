// STRUCTURE NODE and the node references of the element commands.
#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/tokens.h"
#include "records/gridrec.h"
#include "records/gpb.h"
#include "structure/strcmd.h"
#include "structure/structure.h"

namespace {

// Pushes a new node with number n; raises the highest node number to n.
void PushNumbered(int32_t* IA, int32_t node, int32_t n) {
  const int32_t b = mp.istpnt;
  IA[node + sn::LINK] = IA[b + stb::NODES];
  IA[b + stb::NODES] = node;
  IA[node + sn::NUMBER] = n;
  // SNTYPE hands out the highest number plus one, so an explicit number has to lift this mark:
  // after node 7 is created, the next automatically numbered node gets 8.
  if (n > IA[b + stb::MAXNODE]) IA[b + stb::MAXNODE] = n;
}

}  // namespace

// A new untyped node at (x, y), not linked.
static int32_t SNNEW(Real* A, int32_t* IA, double x, double y) {
  int32_t node = 0;
  GETMEM(A, IA, sn::SIZE, node);
  if (ERRFLG()) return 0;
  A[node + sn::X] = static_cast<Real>(x);
  A[node + sn::Y] = static_cast<Real>(y);
  return node;
}

// Finds the tied node of grid point (i, j), or allocates one and reports status 2. A new record is
// not on the node list yet: SNCREATE links it under a given number, SNTYPE under the next one.
int32_t SNGRIDN(Real* A, int32_t* IA, int32_t i, int32_t j, int& status) {
  status = 0;
  if (i < 1 || i > grd.igpts || j < 1 || j > grd.jgpts) {
    RAISE(err::kBadRange);
    return 0;
  }
  const int32_t off = GPINDEX(i, j);
  const int32_t rs = off + 1;
  int32_t node = SNGRID(A, IA, i, j);
  status = 1;
  if (node == 0) {
    GETMEM(A, IA, sn::SIZE, node);
    if (ERRFLG()) return 0;
    status = 2;
  }
  // A reused node goes through the same steps as a new one, so its position and velocity are taken
  // afresh from the grid point. Fixities are set where the grid point is fixed, but not cleared
  // where it is free.
  IA[node + sn::GPI] = i;
  IA[node + sn::GPJ] = j;
  IA[node + sn::HOST] = off;
  SetStructPosition(A, node, double(A[rs + gw::X]) + A[rs + gw::XLS],
                    double(A[rs + gw::Y]) + A[rs + gw::YLS]);
  A[node + sn::XVEL] = A[rs + gw::XVEL];
  A[node + sn::YVEL] = A[rs + gw::YVEL];
  IA[node + sn::KIND] = nt::TIED;
  IA[node + sn::SSTATE] = 3;
  IA[node + sn::NSTATE] = 3;
  int32_t& flags = IA[rs + gw::FLAGS];
  if (flags & gf::FIXX) IA[node + sn::FIXX] = 1;
  if (flags & gf::FIXY) IA[node + sn::FIXY] = 1;
  flags |= gf::STRUCT;
  return node;
}

// Meant for a node that is not on the node list: the record is freed without being unlinked, so a
// listed node would leave a dangling offset behind.
void SNDROP(Real* A, int32_t* IA, int32_t node) {
  if (node == 0) return;
  // The master's entry names this node by its offset, so it must go before the memory does.
  if (IA[node + sn::SLAVE] & (sf::SLAVEX | sf::SLAVEY)) SNUNSLV(A, IA, node, true, true);
  if (IA[node + sn::KIND] == nt::TIED) {
    const int32_t i = IA[node + sn::GPI], j = IA[node + sn::GPJ];
    // With the node itself unlisted, SNGRID can find only another tied node here, and the grid
    // point keeps its flag while one exists.
    if (SNGRID(A, IA, i, j) == 0) IA[IA[node + sn::HOST] + 1 + gw::FLAGS] &= ~gf::STRUCT;
  }
  FREEMEM(A, IA, sn::SIZE, node);
}

// The grid form returns before SNCOND with k on the token after j; the other two forms also take
// in the conditions that follow.
int32_t NODELOC(Real* A, int32_t* IA, int& k, int& status) {
  status = 0;
  if (StrWord("grid %", k) != 0) {
    int32_t i = 0, j = 0;
    if (!StrInt(A, IA, k + 1, i) || !StrInt(A, IA, k + 2, j)) return 0;
    k += 3;
    return SNGRIDN(A, IA, i, j, status);
  }
  int32_t node = 0;
  if (StrWord("node %", k) != 0) {
    int32_t n = 0;
    if (!StrInt(A, IA, k + 1, n)) return 0;
    node = SNFIND(A, IA, n);
    if (node == 0) {
      tok.lstarg = n;
      RAISE(err::kNoNode);
      return 0;
    }
    status = 1;
    k += 2;
  } else {
    double x = 0, y = 0;
    if (!StrReal(A, IA, k, x) || !StrReal(A, IA, k + 1, y)) return 0;
    k += 2;
    node = SNNEAR(A, IA, x, y);
    status = 1;
    if (node == 0) {
      node = SNNEW(A, IA, x, y);
      if (ERRFLG()) return 0;
      status = 2;
    }
  }
  k = SNCOND(A, IA, k, node);
  // A failed condition undoes a node made here, while an existing one is kept and returned with
  // the error raised, so callers have to test ERRFLG.
  if (ERRFLG() && status == 2) {
    SNDROP(A, IA, node);
    return 0;
  }
  return node;
}

void SNCREATE(Real* A, int32_t* IA) {
  const int32_t b = mp.istpnt;
  int32_t n = 0;
  int k = 4;
  if (StrWord("range %", 3) != 0) {
    int32_t first = 0, last = 0;
    if (!StrInt(A, IA, 4, first) || !StrInt(A, IA, 5, last)) return;
    const int32_t top = IA[b + stb::MAXNODE];
    if (first < 1 || first > top || last < 1 || last > top || last < first) {
      RAISE(err::kElementInterval);
      return;
    }
    // A range such as 4 to 4 goes on as a single node, which permits SLAVE and lets a missing node
    // be created; wider ranges pass over unused numbers.
    if (first != last) {
      SNRANGE(A, IA, 6, first, last);
      return;
    }
    n = first;
    k = 6;
  } else {
    if (!StrInt(A, IA, 3, n)) return;
    // Node numbers start at 1: 0 stands for "none" wherever a node is named.
    if (n < 1) {
      tok.lstarg = 2;
      RAISE(err::kBadInteger);
      return;
    }
  }
  double x = 0, y = 0;
  const bool isGrid = StrWord("grid %", k) != 0;
  int32_t node = SNFIND(A, IA, n);
  if (node != 0) {
    if (isGrid || (StrTryReal(A, IA, k, x) && StrTryReal(A, IA, k + 1, y))) {
      RAISE(err::kNodeAssigned);
      return;
    }
    SNCOND(A, IA, k, node);
    return;
  }
  if (TOKEN(k).empty()) return;
  if (isGrid) {
    int32_t i = 0, j = 0;
    if (!StrInt(A, IA, k + 1, i) || !StrInt(A, IA, k + 2, j)) return;
    int status = 0;
    node = SNGRIDN(A, IA, i, j, status);
    if (ERRFLG()) return;
    // A grid point carries one node: an existing tied node is used as it is.
    if (status == 2) PushNumbered(IA, node, n);
    SNCOND(A, IA, k + 3, node);
    return;
  }
  if (!StrTryReal(A, IA, k, x)) {
    tok.lstarg = k - 1;
    RAISE(err::kNewNodeCoords);
    return;
  }
  if (!StrReal(A, IA, k + 1, y)) return;
  node = SNNEW(A, IA, x, y);
  if (ERRFLG()) return;
  // Linked before its conditions are read, so a SLAVE that names the node's own number finds it
  // and raises the slave-to-self error. A failing condition leaves the node in place.
  PushNumbered(IA, node, n);
  SNCOND(A, IA, k + 2, node);
}
