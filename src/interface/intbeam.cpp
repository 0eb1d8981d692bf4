// Beam sides of an interface: the path along connected beam elements.
#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/tokens.h"
#include "interface/interface.h"
#include "records/gpb.h"
#include "structure/structure.h"

namespace {

// Error naming a node number (8 columns).
void RaiseNode(err::Code code, int32_t number) {
  tok.lstarg = number;
  RAISE(code);
}

// The beam neighbours of a node record; false (with the error) on none or a third one.
bool Neighbours(Real*, int32_t* IA, int32_t rec, int32_t& a, int32_t& b) {
  a = b = 0;
  if (mp.istpnt != 0) {
    for (int32_t e = IA[mp.istpnt + stb::ELEMS]; e != 0; e = IA[e + se::LINK]) {
      if (IA[e + se::FAMILY] != 1) continue;
      int32_t other = 0;
      if (IA[e + se::END1] == rec) other = IA[e + se::END2];
      else if (IA[e + se::END2] == rec) other = IA[e + se::END1];
      else continue;
      if (a == 0) {
        a = other;
      } else if (b == 0) {
        b = other;
      } else {
        RaiseNode(err::kBeamsAtNode, IA[rec + sn::NUMBER]);
        return false;
      }
    }
  }
  if (a == 0) {
    RaiseNode(err::kNodeNotOnBeam, IA[rec + sn::NUMBER]);
    return false;
  }
  return true;
}

}  // namespace

// The structural node record of the number (or the given record when number is 0) and its
// beam neighbours a and b (0 when absent); errors 46, 134 (no beam), 151 (a third beam).
static void INTBMNOD(Real* A, int32_t* IA, int32_t number, int32_t& rec, int32_t& a, int32_t& b) {
  a = b = 0;
  if (number != 0) {
    rec = SNFIND(A, IA, number);
    if (rec == 0) {
      RaiseNode(err::kNoNode, number);
      return;
    }
  }
  Neighbours(A, IA, rec, a, b);
}

// Walks the beams from `from` through `first`; true when it reaches `to`. With build set,
// each visited node goes to the head of `chain`.
static bool INTBMWLK(Real* A, int32_t* IA, int32_t from, int32_t to, int32_t first, bool build,
                     int32_t& chain) {
  const auto push = [&](int32_t rec) {
    if (!build) return true;
    int32_t p = 0;
    GETMEM(A, IA, ipw::SIZE, p);
    if (ERRFLG()) return false;
    IA[p + ipw::LINK] = chain;
    IA[p + ipw::REC] = rec;
    IA[p + ipw::NUMBER] = IA[rec + sn::NUMBER];
    chain = p;
    return true;
  };
  int32_t a = 0, b = 0, rec = from;
  INTBMNOD(A, IA, 0, rec, a, b);
  if (ERRFLG()) return false;
  if (first != a && first != b) return false;
  if (!push(from)) return false;
  int32_t last = from, cur = first;
  while (true) {
    if (!push(cur)) return false;
    if (cur == to) return true;
    // A closed ring of beams brings the walk back to where it began.
    if (cur == from) return false;
    rec = cur;
    INTBMNOD(A, IA, 0, rec, a, b);
    if (ERRFLG()) return false;
    int32_t next = 0;
    if (a == last) next = b;
    else if (b == last) next = a;
    else return false;
    if (next == 0) return false;
    last = cur;
    cur = next;
  }
}

int32_t INTBEAM(Real* A, int32_t* IA, int32_t from, int32_t to, int32_t next) {
  if (from == 0 || to == 0) {
    RAISE(err::kZeroNode);
    return 0;
  }
  int32_t fromRec = 0, a = 0, b = 0, toRec = 0, none1 = 0, none2 = 0;
  INTBMNOD(A, IA, from, fromRec, a, b);
  if (ERRFLG()) return 0;
  INTBMNOD(A, IA, to, toRec, none1, none2);
  if (ERRFLG()) return 0;
  int32_t tries[2] = {a, b};
  if (next != 0) {
    const int32_t nextRec = SNFIND(A, IA, next);
    if (nextRec == 0) {
      RaiseNode(err::kNoNode, next);
      return 0;
    }
    if (nextRec != a && nextRec != b) {
      RAISE(err::kNotNeighbour);
      return 0;
    }
    tries[0] = nextRec;
    tries[1] = 0;
  }
  for (int32_t first : tries) {
    if (first == 0) continue;
    int32_t chain = 0;
    if (!INTBMWLK(A, IA, fromRec, toRec, first, false, chain)) {
      if (ERRFLG()) return 0;
      continue;
    }
    INTBMWLK(A, IA, fromRec, toRec, first, true, chain);
    if (ERRFLG()) {
      FREELIST(A, IA, chain, ipw::SIZE, ipw::LINK);
      return 0;
    }
    return chain;
  }
  RAISE(err::kBeamChain);
  return 0;
}
