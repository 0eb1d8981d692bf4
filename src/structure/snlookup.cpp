// Lookups of the structural records: nodes by number, position and grid point, property
// sets by number, node typing by element kind, and the search tolerance.
#include <algorithm>
#include <cmath>

#include "frame/alloc.h"
#include "records/gpb.h"
#include "structure/structure.h"

namespace {

// Kind codes 1..7; code 6 (liner) is shotcrete.
constexpr ElementKind kKinds[8] = {
    {0, 0, 0, 0, 0, 0},
    {ef::BEAM, 0, nt::FREE, 0, 0, 0},
    {ef::CABLE, 0, nt::CABLE, 0, 3, 3},
    {ef::PILE, 0, nt::PILE, 0, 3, 1},
    {ef::PILE, est::ROCKBOLT, nt::PILE, 5, 3, 1},
    {ef::BEAM, est::LINER, nt::FREE, 6, 3, 1},
    {ef::BEAM, est::LINER, nt::FREE, 6, 3, 1},
    {ef::PILE, est::STRIP, nt::PILE, 7, 3, 1},
};

}  // namespace

// Kinds outside 1..7 get row 0, whose zero states make SNTYPE leave the node's spring states
// alone.
const ElementKind& KindRow(int32_t kind) { return kKinds[kind >= 1 && kind <= 7 ? kind : 0]; }

int32_t SNFIRST(Real*, int32_t* IA) { return mp.istpnt != 0 ? IA[mp.istpnt + stb::NODES] : 0; }

int32_t SNFIND(Real* A, int32_t* IA, int32_t n) {
  for (int32_t p = SNFIRST(A, IA); p != 0; p = IA[p + sn::LINK])
    if (IA[p + sn::NUMBER] == n) return p;
  return 0;
}

// Returns the first node within the tolerance in list order, newest first, which need not be the
// closest. The <= lets an exact match succeed even with a tolerance of 0.
int32_t SNNEAR(Real* A, int32_t* IA, double x, double y) {
  const double tol = stw.sntol;
  for (int32_t p = SNFIRST(A, IA); p != 0; p = IA[p + sn::LINK])
    if (std::hypot(double(A[p + sn::X]) - x, double(A[p + sn::Y]) - y) <= tol) return p;
  return 0;
}

// The kind test matters because SNHOST stores zone indices in the same two words of other nodes.
int32_t SNGRID(Real* A, int32_t* IA, int32_t i, int32_t j) {
  for (int32_t n = SNFIRST(A, IA); n != 0; n = IA[n + sn::LINK])
    if (IA[n + sn::KIND] == nt::TIED && IA[n + sn::GPI] == i && IA[n + sn::GPJ] == j) return n;
  return 0;
}

int32_t SELPFIND(Real*, int32_t* IA, int32_t p) {
  if (mp.istpnt == 0) return 0;
  for (int32_t r = IA[mp.istpnt + stb::PROPS]; r != 0; r = IA[r + spw::LINK])
    if (IA[r + spw::NUMBER] == p) return r;
  return 0;
}

// An untyped node takes the kind of the element that first uses it; later elements of another kind
// do not change it. With status 2 the node is also linked and numbered one above the highest, and
// that number is returned; otherwise number comes back unchanged.
int32_t SNTYPE(Real*, int32_t* IA, int32_t node, int32_t kind, int status, int32_t number) {
  if (IA[node + sn::KIND] == nt::NONE) {
    const ElementKind& k = KindRow(kind);
    IA[node + sn::KIND] = k.nodeType;
    IA[node + sn::OVERRIDE] = k.override;
    if (k.family == ef::CABLE) IA[node + sn::PIN] = 1;
    if (k.sstate != 0) IA[node + sn::SSTATE] = k.sstate;
    if (k.nstate != 0) IA[node + sn::NSTATE] = k.nstate;
  }
  if (status != 2) return number;
  const int32_t b = mp.istpnt;
  IA[node + sn::LINK] = IA[b + stb::NODES];
  IA[b + stb::NODES] = node;
  IA[b + stb::MAXNODE] += 1;
  IA[node + sn::NUMBER] = IA[b + stb::MAXNODE];
  return IA[b + stb::MAXNODE];
}

// Uses the larger of the element's x and y extents and can only raise the tolerance: an element
// from (0, 0) to (3, 4) asks for 1e-5 * 4 = 4e-5.
void SntolRaise(double x1, double y1, double x2, double y2) {
  const double span = 1.0e-5 * std::max(std::fabs(x2 - x1), std::fabs(y2 - y1));
  if (span > stw.sntol) stw.sntol = static_cast<Real>(span);
}

void SntolRebuild(Real* A, int32_t* IA) {
  // SntolRaise cannot lower the tolerance, so the old value must be reset before the elements are
  // gone through again.
  stw = StructWork{};
  if (mp.istpnt == 0) return;
  for (int32_t e = IA[mp.istpnt + stb::ELEMS]; e != 0; e = IA[e + se::LINK]) {
    const int32_t n1 = IA[e + se::END1], n2 = IA[e + se::END2];
    if (n1 == 0 || n2 == 0) continue;
    SntolRaise(A[n1 + sn::X], A[n1 + sn::Y], A[n2 + sn::X], A[n2 + sn::Y]);
  }
}
