// Walks along connected beam elements between two structural nodes.
#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/tokens.h"
#include "interface/interface.h"
#include "records/structrec.h"
#include "state/gpb.h"
#include "structure/structure.h"

namespace {

// Raises the code with the node number as the message's value.
void RaiseNode(int32_t code, int32_t number) {
  tok.lstarg = number;
  RAISE(code);
}

// One walk from the from-node through its neighbour first; false when it does not reach
// the to-node. With build, the visited nodes are pushed on the chain (to-node at its head).
bool Walk(Real* A, int32_t* IA, int32_t from, int32_t to, int32_t first, bool build,
          int32_t& head) {
  head = 0;
  int32_t a = 0, b = 0, rec = from;
  INTBMNOD(A, IA, 0, rec, a, b);
  if (ERRFLG() || (first != a && first != b)) return false;
  auto push = [&](int32_t node) {
    if (!build) return true;
    int32_t e = 0;
    GETMEM(A, IA, bpw::SIZE, e);
    if (ERRFLG()) return false;
    IA[e + bpw::LINK] = head;
    IA[e + bpw::NODE] = node;
    IA[e + bpw::NUMBER] = IA[node + sn::NUMBER];
    head = e;
    return true;
  };
  if (!push(from)) return false;
  int32_t prev = from, cur = first;
  // Every node has at most two beam neighbours, so a walk ends at the to-node, at an end of
  // the chain, or back at its start; the count is a guard against malformed records.
  for (int32_t steps = IA[mp.istpnt + stb::MAXELEM] + 2; steps > 0; --steps) {
    if (!push(cur)) return false;
    if (cur == to) return true;
    // Round a closed ring back to the start: the to-node is not on it.
    if (cur == from) return false;
    rec = cur;
    INTBMNOD(A, IA, 0, rec, a, b);
    if (ERRFLG()) return false;
    int32_t next = 0;
    if (a == prev) next = b;
    else if (b == prev) next = a;
    else return false;
    if (next == 0) return false;
    prev = cur;
    cur = next;
  }
  return false;
}

}  // namespace

void INTBMNOD(Real* A, int32_t* IA, int32_t number, int32_t& node, int32_t& a, int32_t& b) {
  a = b = 0;
  if (number != 0) {
    node = SNFIND(A, IA, number);
    if (node == 0) {
      RaiseNode(46, number);
      return;
    }
  }
  int32_t count = 0;
  for (int32_t e = mp.istpnt != 0 ? IA[mp.istpnt + stb::ELEMS] : 0; e != 0; e = IA[e + se::LINK]) {
    if (IA[e + se::FAMILY] != ef::BEAM) continue;
    int32_t other = 0;
    if (IA[e + se::END1] == node) other = IA[e + se::END2];
    else if (IA[e + se::END2] == node) other = IA[e + se::END1];
    else continue;
    if (++count == 1) a = other;
    else if (count == 2) b = other;
    else {
      RaiseNode(151, IA[node + sn::NUMBER]);
      return;
    }
  }
  if (count == 0) RaiseNode(134, IA[node + sn::NUMBER]);
}

void INTBEAM(Real* A, int32_t* IA, int32_t first, int32_t last, int32_t next, int32_t& head) {
  head = 0;
  if (first == 0 || last == 0) {
    RAISE(152);
    return;
  }
  int32_t from = 0, to = 0, a = 0, b = 0, ta = 0, tb = 0;
  INTBMNOD(A, IA, first, from, a, b);
  if (ERRFLG()) return;
  INTBMNOD(A, IA, last, to, ta, tb);
  if (ERRFLG()) return;
  int32_t tries[2] = {a, b};
  if (next != 0) {
    const int32_t n = SNFIND(A, IA, next);
    if (n == 0) {
      RaiseNode(46, next);
      return;
    }
    if (n != a && n != b) {
      RAISE(155);
      return;
    }
    tries[0] = n;
    tries[1] = 0;
  }
  for (int32_t t : tries) {
    if (t == 0) continue;
    int32_t chain = 0;
    const bool found = Walk(A, IA, from, to, t, false, chain);
    if (ERRFLG()) return;
    if (!found) continue;
    Walk(A, IA, from, to, t, true, head);
    if (ERRFLG()) {
      // The chain made so far is given back, and the error kept.
      const ErrorState kept = errs;
      errs.ierflg = 0;
      FREELIST(A, IA, head, bpw::SIZE, bpw::LINK);
      errs = kept;
    }
    return;
  }
  RAISE(135);
}
