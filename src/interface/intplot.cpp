// The interface plot item: dispatch, node values and the distance list along side A.
#include "interface/intplot.h"

#include <cmath>
#include <unordered_map>

#include "frame/errors.h"
#include "interface/interface.h"
#include "interface/intnode.h"
#include "plot/plot.h"
#include "records/gpb.h"

namespace {

// Serves the interface plot item from the contact state stored in the interface nodes. INTPLOT
// passes a code on to ids, graph or model drawing; INTNVAL turns one node's forces, displacements
// or slip flag into a value; INTDIST orders both sides along side A. The last two read the weight,
// target and normal of each node, so contacts must be located first.
void Disp(const Real* A, const int32_t* IA, int32_t n, double& dx, double& dy) {
  if (intnode::IsBeam(IA, n)) {
    const int32_t s = IA[n + inw::REC];
    dx = A[s + sn::XDISP];
    dy = A[s + sn::YDISP];
  } else {
    const int32_t rs = intnode::Rs(IA, n);
    dx = A[rs + gw::XDISP];
    dy = A[rs + gw::YDISP];
  }
}

// Displacement of n relative to its contact point on the other side.
bool Relative(const Real* A, const int32_t* IA, int32_t n, double q, double& rx, double& ry) {
  const int32_t t = IA[n + inw::TARGET];
  if (t == 0) return false;
  double dx = 0, dy = 0, tx = 0, ty = 0;
  Disp(A, IA, n, dx, dy);
  Disp(A, IA, t, tx, ty);
  // The sign of q picks the target's neighbour and its size is the target's share: q = -0.25 takes
  // 0.25 of the target and 0.75 of its previous node.
  const int32_t u = q > 0 ? IA[t + inw::NEXT] : IA[t + inw::PREV];
  if (q == 1 || u == 0) {
    rx = dx - tx;
    ry = dy - ty;
    return true;
  }
  double ux = 0, uy = 0;
  Disp(A, IA, u, ux, uy);
  const double w = std::fabs(q);
  rx = dx - w * tx - (1 - w) * ux;
  ry = dy - w * ty - (1 - w) * uy;
  return true;
}

}  // namespace

void INTPLOT(Real* A, int32_t* IA, int32_t number, int32_t code) {
  if (number < 0 || code > 8) {
    RAISE(err::kBadInteger);
    return;
  }
  // Ids are handled before the line modifier is looked at, so code 8 never reaches the graph.
  if (code == 8) {
    INTPLID(A, IA, number);
    return;
  }
  if (plps.iline != 0) {
    if (code >= 1 && code <= 7) INTGRAPH(A, IA, number, code);
    return;
  }
  if (code >= 0 && code <= 7) INTDRAW(A, IA, number, code);
}

double INTNVAL(Real* A, int32_t* IA, int32_t n, int32_t code, int32_t side) {
  if (n == 0 || code < 1 || code > 7) return 0.0;
  const double q = A[n + inw::Q], len = A[n + inw::LEN];
  const double nx = A[n + inw::NX], ny = A[n + inw::NY];
  switch (code) {
    case 1:
    case 2:
      // A zero weight means no contact; the length test guards the division below.
      if (q == 0 || len == 0) return 0.0;
      return -double(A[n + (code == 1 ? inw::FN : inw::FS)]) / len;
    case 3:
    case 4: {
      double dx = 0, dy = 0;
      Disp(A, IA, n, dx, dy);
      // Side A is negated so that both sides share one sign sense, the one the relative values of
      // codes 5 and 6 use.
      const double v = code == 3 ? nx * dx + ny * dy : ny * dx - nx * dy;
      return side == 1 ? -v : v;
    }
    case 5:
    case 6: {
      double rx = 0, ry = 0;
      if (q == 0 || !Relative(A, IA, n, q, rx, ry)) return 0.0;
      return code == 5 ? -(nx * rx + ny * ry) : nx * ry - ny * rx;
    }
    default: return IA[n + inw::SLIP] == 1 ? 1.0 : 0.0;
  }
}

void INTDIST(Real* A, int32_t* IA, int32_t number, int32_t, IfaceDistList& list, int32_t& F, int32_t& E) {
  list.clear();
  F = E = 0;
  int32_t ir = mp.intpnt;
  while (ir != 0 && IA[ir + irw::ID] != number) ir = IA[ir + irw::NEXT];
  if (ir == 0 || IA[ir + irw::HEADA] == 0) return;

  // Side A: the length along its straight segments.
  std::unordered_map<int32_t, int32_t> position;  // side A node -> its place 1..F
  double length = 0, px = 0, py = 0;
  for (int32_t n = IA[ir + irw::HEADA]; n != 0; n = IA[n + inw::NEXT]) {
    const double x = A[n + inw::X], y = A[n + inw::Y];
    if (!list.empty()) length += std::hypot(x - px, y - py);
    px = x;
    py = y;
    list.push_back({n, length});
    position.emplace(n, int32_t(list.size()));
  }
  F = int32_t(list.size());
  // No side A node at distance 0.
  if (F >= 2) list[0].dist += 1e-7 * list[1].dist;
  const auto d = [&](int32_t i) { return list[size_t(i - 1)].dist; };

  // Side B: each node placed at its contact point on side A.
  int32_t i0 = 0;
  bool pending = false;
  for (int32_t n = IA[ir + irw::HEADB]; n != 0; n = IA[n + inw::NEXT]) {
    const double q = A[n + inw::Q];
    if (q == 0) {
      double dist = 0;
      // A node out of contact gets a provisional place: just past the end of side A before any
      // contact is found, later just short of the node before the last target.
      if (i0 == 0) dist = d(F) * (1 + 1e-8);
      else if (i0 > 2) dist = d(i0 - 1) * (1 - 1e-7);
      list.push_back({n, dist});
      pending = true;
      continue;
    }
    const auto it = position.find(IA[n + inw::TARGET]);
    if (it == position.end()) break;
    const int32_t i = it->second;
    // The next contact settles the place of the last waiting node: one side A node beyond the new
    // target.
    if (pending && i != F) list.back().dist = d(i + 1);
    const double di = d(i);
    double dn = di;
    if (q > 0) dn = i == F ? di : d(i + 1);
    else dn = i == 1 ? 0.0 : d(i - 1);
    // Interpolates from the target towards its neighbour: target at 4, next at 6 and q = 0.75 give
    // 4 + 0.25 * 2 = 4.5.
    list.push_back({n, di + (1 - std::fabs(q)) * (dn - di)});
    pending = false;
    i0 = i;
  }
  E = int32_t(list.size());
}
