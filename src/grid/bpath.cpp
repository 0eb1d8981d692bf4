// Boundary paths: walks along the outline of the non-null zones.
#include "grid/bpath.h"

#include "frame/alloc.h"
#include "frame/errors.h"
#include "grid/recaddr.h"
#include "records/gridrec.h"
#include "records/gpb.h"

namespace {

// Step codes by zone mask: 1 i+1, 2 j+1, 3 i-1, 4 j-1, 0 no step.
constexpr int kStep[2][16] = {
    {0, 1, 2, 1, 3, 0, 2, 1, 4, 4, 0, 4, 3, 3, 2, 0},  // anticlockwise
    {0, 2, 3, 3, 4, 0, 4, 4, 1, 2, 0, 3, 1, 2, 1, 0},  // clockwise
};

// The zone must exist: GPZMASK tests the index limits first, because a grid point on the last row
// or column has no zone of its own number.
bool NotNull(const int32_t* IA, int32_t i, int32_t j) {
  return IA[GPREC(i, j) + gw::MODEL] != gm::NULLMODEL;
}

// Puts a new node in front of the chain, so the chain runs from the newest point back to the
// start. On a failed allocation it returns 0 and the caller still holds the old head.
int32_t PushNode(Real* A, int32_t* IA, int32_t head, int32_t i, int32_t j) {
  int32_t node = 0;
  GETMEM(A, IA, bpn::SIZE, node);
  if (ERRFLG()) return 0;
  IA[node + bpn::LINK] = head;
  IA[node + bpn::I] = i;
  IA[node + bpn::J] = j;
  return node;
}

// 5 is 1 + 4 and 10 is 2 + 8: two diagonal zones that meet only at this point. The outline passes
// twice there, so the next step is ambiguous and the step table holds 0.
bool Touches(int32_t mask) { return mask == 5 || mask == 10; }

}  // namespace

int32_t GPZMASK(Real*, int32_t* IA, int32_t i, int32_t j) {
  const int32_t nx = grd.izones, ny = grd.jzones;
  if (i < 1 || j < 1 || i > nx + 1 || j > ny + 1) return 0;
  int32_t mask = 0;
  if (i <= nx && j <= ny && NotNull(IA, i, j)) mask |= 1;
  if (i > 1 && j <= ny && NotNull(IA, i - 1, j)) mask |= 2;
  if (i > 1 && j > 1 && NotNull(IA, i - 1, j - 1)) mask |= 4;
  if (i <= nx && j > 1 && NotNull(IA, i, j - 1)) mask |= 8;
  return mask;
}

int BNDWALK(Real* A, int32_t* IA, int32_t is, int32_t js, int32_t it, int32_t jt, int32_t istop,
            int32_t jstop, int sense, bool build, int32_t& count, int32_t& head) {
  int32_t i = is, j = js;
  count = 0;
  head = 0;
  if (build) {
    head = PushNode(A, IA, 0, i, j);
    if (ERRFLG()) return 1;
  }
  // A boundary loop visits each grid point once, so a longer walk cannot be one.
  const int64_t longest = int64_t(grd.izones + 1) * (grd.jzones + 1) + 1;
  for (;;) {
    const int code = kStep[sense ? 1 : 0][GPZMASK(A, IA, i, j)];
    // Code 0 covers points off the outline (mask 0 or 15) and the ambiguous masks 5 and 10.
    if (code == 0 || count >= longest) break;
    ++count;
    switch (code) {
      case 1: ++i; break;
      case 2: ++j; break;
      case 3: --i; break;
      default: --j; break;
    }
    if (build) {
      const int32_t node = PushNode(A, IA, head, i, j);
      if (ERRFLG()) break;
      head = node;
    }
    // The target is tested before the stop point. When both are the start, a full trip round the
    // loop therefore counts as reached.
    if (i == it && j == jt) return 0;
    if (i == istop && j == jstop) break;
  }
  if (head != 0) {
    // The partial chain is released with the error flag down, then the earlier flag and code are
    // put back so that the first error is the one reported.
    const int32_t pending = errs.ierflg, code = errs.iercod;
    errs.ierflg = 0;
    FREELIST(A, IA, head, bpn::SIZE, bpn::LINK);
    if (pending) {
      errs.ierflg = pending;
      errs.iercod = code;
    }
  }
  head = 0;
  return 1;
}

void BNDPATH(Real* A, int32_t* IA, int32_t is, int32_t js, int32_t ie, int32_t je, int shortWay,
             int32_t& head, int& sense) {
  head = 0;
  sense = 1;
  const int32_t ms = GPZMASK(A, IA, is, js), me = GPZMASK(A, IA, ie, je);
  if (ms == 0 || ms == 15) {
    RAISE(err::kStartOffBoundary);
    return;
  }
  if (me == 0 || me == 15) {
    RAISE(err::kEndOffBoundary);
    return;
  }
  if (Touches(ms) || Touches(me)) {
    RAISE(err::kSplitBoundary);
    return;
  }
  if (is == ie && js == je && shortWay) {
    head = PushNode(A, IA, 0, is, js);
    return;
  }
  int32_t s1 = 0, s0 = 0, none = 0;
  // Both senses are walked first without nodes, only to count steps. The start is the stop point,
  // so coming back to it means the target lies on another loop.
  const bool ok1 = BNDWALK(A, IA, is, js, ie, je, is, js, 1, false, s1, none) == 0;
  const bool ok0 = BNDWALK(A, IA, is, js, ie, je, is, js, 0, false, s0, none) == 0;
  if (!ok1 && !ok0) {
    RAISE(err::kSplitBoundary);
    return;
  }
  // If only one sense arrives it is used whatever shortWay says. On a tie the short way takes
  // clockwise and the long way anticlockwise, so with 6 steps each the two requests still give
  // opposite halves.
  if (!ok0) sense = 1;
  else if (!ok1) sense = 0;
  else if (shortWay) sense = s1 <= s0 ? 1 : 0;
  else sense = s1 > s0 ? 1 : 0;
  int32_t count = 0;
  // The chosen walk is repeated to build the chain; an error raised while building is kept rather
  // than replaced.
  if (BNDWALK(A, IA, is, js, ie, je, is, js, sense, true, count, head) != 0) {
    head = 0;
    if (!ERRFLG()) RAISE(err::kSplitBoundary);
  }
}
