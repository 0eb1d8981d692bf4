// Interface contact: locating a node against the opposite side and the Coulomb law.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <vector>

#include "frame/errors.h"
#include "interface/interface.h"
#include "interface/intnode.h"
#include "records/gpb.h"

namespace {

using intnode::IsBeam;
using intnode::Pos;

double Sign(double a, double b) { return b >= 0 ? std::fabs(a) : -std::fabs(a); }

// How far from a node of the other side a node shares its contact length with it, as a
// fraction of the shortest segment at either node: within it the two hand the length over
// linearly, so a length follows the sliding geometry without a jump.
constexpr double kShareWidth = 0.25;

// Contact length of a node in large-strain dynamic stepping, as the merged nodes of both
// sides share the overlap: every stretch between neighbouring nodes of either side, where
// both sides lie, goes half to each of its two nodes. E is the node of the other side
// nearest to n along the segment it touches, at distance delta; dToward and dAway are n's
// own segments towards E and away from it (0 where missing); lSeg the other side's segment
// that n touches, lBeyond the other side's segment on E's far side (0 where missing).
// Within width of E the stretches beyond the pair (from n away from E, and from E away from
// n) go to n and E by shares that run linearly from a half each where they meet to the
// whole to the nearer one at the width's end: n and E then hold together what the sharp
// split gives them, each length is continuous, and the lengths of both sides sum to the
// overlap. hanging: n lies beyond E, the end of the other side; it holds a share of the
// stretch beyond E and none at delta >= width.
double SharedLength(double delta, double dToward, double dAway, double lSeg, double lBeyond,
                    double width, bool hanging) {
  const double near = width > 0 ? 0.5 * (1 + std::min(1.0, delta / width)) : 1.0;
  if (hanging) return 0.5 * (1 - near) * std::min(lSeg, std::max(0.0, dToward - delta));
  const double between = std::min(delta, dToward);
  const double away = std::min(lSeg - delta, dAway);
  const double beyond = std::min(lBeyond, std::max(0.0, dToward - delta));
  return 0.5 * (between + near * away + (1 - near) * beyond);
}

// Distance from node a to its neighbour b (0 when b is missing).
double Dist(Real* A, int32_t* IA, int32_t a, int32_t b) {
  if (a == 0 || b == 0) return 0.0;
  return INTNDIST(A, IA, a, b);
}

// Sets the contact length, raising ilenchg when it was 0. In large-strain dynamic stepping,
// outside the pooled pass (which hands the lengths over with their forces itself), the
// forces are kept per unit length: they scale with the length, both ways.
void SetLen(const ContactPass& pass, Real* A, int32_t n, double len) {
  const double old = A[n + inw::LEN];
  if (old == 0) {
    ilenchg = 1;
  } else if (pass.DynamicLarge() && len > 0 && !pass.pooled) {
    const double r = len / old;
    A[n + inw::FN] = static_cast<Real>(A[n + inw::FN] * r);
    A[n + inw::FS] = static_cast<Real>(A[n + inw::FS] * r);
  }
  A[n + inw::LEN] = static_cast<Real>(len);
}

// A node of a glued or bonded interface fixed with a length beyond the end e of the other
// side: what it holds over what e, fixed with its own length, leaves of their half of the
// stretch from e to the next node of either side, where that is more than the least end
// share (kLeastEndShare) of the stretch; else 0. Such a node holds a quarter segment in
// vertex contact with e while e holds its whole half.
double EndExcess(Real* A, int32_t* IA, bool glued, int32_t k) {
  const auto holds = [&](int32_t m) { return GluedOrBonded(IA, m, glued); };
  const int32_t e = IA[k + inw::TARGET];
  if (A[k + inw::LEN] == 0 || !holds(k) || e == 0 || A[e + inw::LEN] == 0 || !holds(e)) return 0.0;
  const int32_t enext = IA[e + inw::NEXT], eprev = IA[e + inw::PREV];
  if ((enext == 0) == (eprev == 0)) return 0.0;  // e ends no side of two nodes or more
  double ex = 0, ey = 0, fx = 0, fy = 0, kx = 0, ky = 0;
  Pos(A, IA, e, ex, ey);
  Pos(A, IA, enext != 0 ? enext : eprev, fx, fy);
  Pos(A, IA, k, kx, ky);
  const double l = std::hypot(fx - ex, fy - ey);
  if (!(l > 0)) return 0.0;
  const double s = ((fx - ex) * (kx - ex) + (fy - ey) * (ky - ey)) / l;
  if (s >= 0) return 0.0;  // not beyond e
  // The sides run opposite: k's neighbour towards the overlap is its previous node where e
  // heads its side, its next where e ends it.
  const double own = Dist(A, IA, k, enext != 0 ? IA[k + inw::PREV] : IA[k + inw::NEXT]);
  const double stretch = std::min(l, std::max(0.0, own + s));
  const double excess = A[k + inw::LEN] - std::max(0.0, 0.5 * stretch - A[e + inw::LEN]);
  return excess > kLeastEndShare * stretch ? excess : 0.0;
}

// The EndExcess of the nodes of the two sides that n and t belong to.
double SettledEndExcess(Real* A, int32_t* IA, bool glued, int32_t n, int32_t t) {
  double sum = 0;
  for (int32_t side : {n, t}) {
    int32_t head = side;
    while (IA[head + inw::PREV] != 0) head = IA[head + inw::PREV];
    for (int32_t k = head; k != 0; k = IA[k + inw::NEXT]) sum += EndExcess(A, IA, glued, k);
  }
  return sum;
}

}  // namespace

double INTNDIST(Real* A, int32_t* IA, int32_t a, int32_t b) {
  double xa = 0, ya = 0, xb = 0, yb = 0;
  Pos(A, IA, a, xa, ya);
  Pos(A, IA, b, xb, yb);
  return std::hypot(xb - xa, yb - ya);
}

void LocateGeometry(const ContactPass& pass, NodeRole role, const Real* A, const int32_t* IA,
                    int32_t n, int32_t t, ContactGeometry& g) {
  using Where = ContactGeometry::Where;
  g = ContactGeometry{};
  Pos(A, IA, n, g.px, g.py);
  Pos(A, IA, t, g.tx, g.ty);
  const double px = g.px, py = g.py, tx = g.tx, ty = g.ty;
  const bool pressed = A[n + inw::FN] != 0;
  const double sx = std::max(std::fabs(px), std::fabs(tx)), sy = std::max(std::fabs(py), std::fabs(ty));
  // Segment 1: target to its next node; segment 2: its previous node to the target.
  g.nn = IA[t + inw::NEXT];
  g.pp = IA[t + inw::PREV];
  // n against the segment from t to m; left: its normal is the left one of t to m (segment
  // 1), else the right one (segment 2, whose direction runs from m to t).
  const auto segment = [&](int32_t m, bool left, double& l, double& dx, double& dy, double& ex,
                           double& ey, double& s, double& h, bool& a, bool& b) {
    if (m == 0) return;
    double x = 0, y = 0;
    Pos(A, IA, m, x, y);
    l = std::hypot(x - tx, y - ty);
    if (!(l > 0)) return;
    dx = (x - tx) / l;
    dy = (y - ty) / l;
    ex = left ? -dy : dy;
    ey = left ? dx : -dx;
    s = dx * (px - tx) + dy * (py - ty);
    h = ex * (px - tx) + ey * (py - ty);
    a = s > -AlongSlack(pass, role, l, dx, dy);
    b = h <= TouchGap(pass, role, l, ex, ey, sx, sy) || pressed;
  };
  segment(g.nn, true, g.l1, g.d1x, g.d1y, g.e1x, g.e1y, g.s1, g.h1, g.a1, g.b1);
  segment(g.pp, false, g.l2, g.d2x, g.d2y, g.e2x, g.e2y, g.s2, g.h2, g.a2, g.b2);
  g.own = IA[n + inw::NEXT];
  g.ownPrev = IA[n + inw::PREV];
  const auto dist = [&](int32_t m) {
    if (m == 0) return 0.0;
    double x = 0, y = 0;
    Pos(A, IA, m, x, y);
    return std::hypot(x - px, y - py);
  };
  g.dn = dist(g.own);
  g.dp = dist(g.ownPrev);
  // The vertex chord, from the target's previous to its next node.
  g.ax = g.bx = tx;
  g.ay = g.by = ty;
  if (g.pp != 0) Pos(A, IA, g.pp, g.ax, g.ay);
  if (g.nn != 0) Pos(A, IA, g.nn, g.bx, g.by);
  g.lc = std::hypot(g.bx - g.ax, g.by - g.ay);

  // Facing test of two grid sides: the sides turn away from each other at n.
  const bool a1 = g.a1, b1 = g.b1, a2 = g.a2, b2 = g.b2;
  if (!IsBeam(IA, n) && !IsBeam(IA, t) && (a1 || b1 || a2 || b2)) {
    if (g.own == 0 && g.ownPrev == 0) {
      g.lone = true;
      return;
    }
    double mx = 0, my = 0;
    intnode::OwnSideNormal(A, IA, g.own, g.ownPrev, px, py, g.dn, g.dp, mx, my);
    g.facing = mx * (g.e1x + g.e2x) + my * (g.e1y + g.e2y) <= 0;
  }
  if (!g.facing) {
    g.where = Where::kNone;
  } else if ((a1 && b1 && a2 && b2) || (b1 && b2 && !a1 && !a2)) {
    g.where = Where::kVertex;
  } else {
    // Where either node of a glued or bonded joint ends its side, the static rule takes the
    // tolerance of the longest segment at either node, so that the two are in vertex
    // contact with each other or neither is. A node in vertex contact takes a quarter of
    // the stretch beside it and counts on the other for a quarter: alone, it would count
    // the stretch twice where it lies beyond the other's end (which holds its half on this
    // node's segment) and short where it lies within (the other, beyond this side's end,
    // has no contact). Other joints keep the rule of each node's own segments.
    const bool holds = role == NodeRole::kHeld || role == NodeRole::kHolding;
    const bool atEnd = holds && (g.nn == 0 || g.pp == 0 || g.own == 0 || g.ownPrev == 0);
    const double lmax = !pass.DynamicLarge() && atEnd ? std::max({g.l1, g.l2, g.dn, g.dp})
                                                       : std::max(g.l1, g.l2);
    bool near = false;
    if (!pass.Large()) {
      // The distance from the target, with the rounding along it.
      const double d = std::hypot(px - tx, py - ty);
      near = d <= AlongSlack(pass, role, lmax, d > 0 ? (px - tx) / d : 0.0,
                             d > 0 ? (py - ty) / d : 0.0);
    } else {
      near = (b2 && std::fabs(g.s2) <= AlongSlack(pass, role, lmax, g.d2x, g.d2y)) ||
             (b1 && std::fabs(g.s1) <= AlongSlack(pass, role, lmax, g.d1x, g.d1y));
    }
    if (near) g.where = Where::kVertex;
    else if (a1 && b1) g.where = Where::kSeg1;
    else if (a2 && b2) g.where = Where::kSeg2;
  }
  if (g.where == Where::kVertex && g.lc == 0) g.where = Where::kNone;
}

namespace {

// Node n loses its contact with target t: its length goes; in large-strain dynamic stepping
// (its length run down to nothing, or the sides parted or turned away) its forces go too and
// a contact found again starts from its overlap; in static stepping they go to t where t is
// in vertex contact with n.
void LoseContact(const ContactPass& pass, Real* A, int32_t* IA, int32_t n, int32_t t) {
  if (pass.DynamicLarge()) {
    A[n + inw::FN] = 0;
    A[n + inw::FS] = 0;
  } else if (A[n + inw::FN] != 0 && IA[t + inw::TARGET] == n && std::fabs(A[t + inw::Q]) > 0.99) {
    A[t + inw::FN] += A[n + inw::FN];
    A[t + inw::FS] += A[n + inw::FS];
    A[n + inw::FN] = 0;
    A[n + inw::FS] = 0;
  }
  A[n + inw::LEN] = 0;
}

}  // namespace

void INTLOCAT(const ContactPass& pass, Real* A, int32_t* IA, int32_t n, int32_t t, double& q,
              double& nx, double& ny) {
  using Where = ContactGeometry::Where;
  const NodeRole role = RoleOf(pass, A, IA, n);
  const bool fixed = role == NodeRole::kHeld;
  const bool holds = fixed || role == NodeRole::kHolding;
  const bool dynLarge = pass.DynamicLarge();
  const bool glued = pass.glued;
  const auto lose = [&] {
    LoseContact(pass, A, IA, n, t);
    q = 0;
    nx = ny = 0;
  };
  if (t == 0) {
    q = 0;
    nx = ny = 0;
    A[n + inw::LEN] = 0;
    return;
  }
  ContactGeometry g;
  LocateGeometry(pass, role, A, IA, n, t, g);
  A[n + inw::X] = static_cast<Real>(g.px);
  A[n + inw::Y] = static_cast<Real>(g.py);
  if (g.lone) {
    RAISE(err::kZeroInterface);
    return;
  }
  const int32_t nn = g.nn, pp = g.pp;
  const double l1 = g.l1, l2 = g.l2, s1 = g.s1, s2 = g.s2, dn = g.dn, dp = g.dp;

  // Large-strain dynamic stepping: the length the overlap gives n (SharedLength). The width
  // over which n shares with a node E of the other side is set by the segments at both, so
  // that E, located against n's side, shares over the same width.
  const auto widthAt = [&](double la, double lb) {
    double shortest = 0;
    for (const double l : {la, lb, dn, dp})
      if (l > 0 && (shortest == 0 || l < shortest)) shortest = l;
    return kShareWidth * shortest;
  };
  const double width = dynLarge ? widthAt(l1, l2) : 0.0;
  // n on segment 1 at s1, or segment 2 at s2, from the target: the nearer end of the
  // segment is the node it shares with; beyond a target that ends its side, n hangs and
  // a glued or bonded node takes its end share (EndShare): no more than t, fixed with a
  // length of its own (from a settle in other stepping, say), leaves of their half of the
  // stretch from t to the next node of either side, and nothing of what a settle's lengths
  // beyond the other end of the joint hold over theirs (SettledEndExcess). Its share of its
  // own falls below the least end share within the last 4 % of the width; beside t fixed
  // with its half at a settle, what is left is what the grid's strain along the joint
  // since then adds to the stretch, half of it n's, which reaches a hundredth of the
  // stretch at a strain of 2 %.
  const auto hangLen = [&](double share, double stretch) {
    if (!holds) return share;
    const double lt = A[t + inw::LEN];
    return EndShare(share, stretch, lt != 0 && GluedOrBonded(IA, t, glued) ? lt : 0.0,
                    [&] { return SettledEndExcess(A, IA, glued, n, t); });
  };
  const auto seg1Len = [&] {
    if (s1 < 0 && pp == 0)
      return hangLen(SharedLength(-s1, dp, dn, l1, 0, width, true),
                     std::min(l1, std::max(0.0, dp + s1)));
    if (s1 <= 0.5 * l1) return SharedLength(std::max(0.0, s1), dn, dp, l1, l2, width, false);
    const double beyond = Dist(A, IA, nn, IA[nn + inw::NEXT]);
    return SharedLength(l1 - s1, dp, dn, l1, beyond, widthAt(l1, beyond), false);
  };
  const auto seg2Len = [&] {
    if (s2 < 0 && nn == 0)
      return hangLen(SharedLength(-s2, dn, dp, l2, 0, width, true),
                     std::min(l2, std::max(0.0, dn + s2)));
    if (s2 <= 0.5 * l2) return SharedLength(std::max(0.0, s2), dp, dn, l2, l1, width, false);
    const double beyond = Dist(A, IA, pp, IA[pp + inw::PREV]);
    return SharedLength(l2 - s2, dn, dp, l2, beyond, widthAt(l2, beyond), false);
  };
  // A length of 0 holds nothing: the contact is lost.
  const auto setDynLen = [&](double len) {
    if (len > 0) SetLen(pass, A, n, len);
    else lose();
  };

  Where go = g.where;
  // No contact found: a fixed node keeps the one its weight gives, else it is lost; in
  // large-strain dynamic stepping a node just beyond a target that ends its side still
  // touches the target, while it holds a share of the length.
  if (go == Where::kNone) {
    if (!fixed && dynLarge && g.facing) {
      const bool hang1 = pp == 0 && nn != 0 && g.b1 && s1 < 0 && -s1 < width;
      const bool hang2 = nn == 0 && pp != 0 && g.b2 && s2 < 0 && -s2 < width;
      if (hang1 || hang2) {
        q = 1;
        nx = hang1 ? g.e1x : g.e2x;
        ny = hang1 ? g.e1y : g.e2y;
        setDynLen(hang1 ? seg1Len() : seg2Len());
        return;
      }
    }
    if (!fixed || q == 0 || (q == 1 && g.lc == 0)) {
      lose();
      return;
    }
    go = q == 1 ? Where::kVertex : q > 0 ? Where::kSeg1 : Where::kSeg2;
  }
  switch (go) {
    case Where::kSeg1:
      nx = g.e1x;
      ny = g.e1y;
      if (!fixed) {
        // Beyond the target's next node: out of contact until the next re-target.
        if (s1 > l1) {
          lose();
          return;
        }
        q = std::min(1.0, (l1 - s1) / l1);
        if (dynLarge) setDynLen(seg1Len());
        else SetLen(pass, A, n, 0.5 * (std::min(l1 - s1, dp) + std::min(s1, dn)));
      }
      return;
    case Where::kSeg2:
      nx = g.e2x;
      ny = g.e2y;
      if (!fixed) {
        if (s2 > l2) {
          lose();
          return;
        }
        q = -std::min(1.0, (l2 - s2) / l2);
        if (dynLarge) setDynLen(seg2Len());
        else SetLen(pass, A, n, 0.5 * (std::min(l2 - s2, dn) + std::min(s2, dp)));
      }
      return;
    default: break;
  }
  // Vertex contact: normal of the chord.
  nx = -(g.by - g.ay) / g.lc;
  ny = (g.bx - g.ax) / g.lc;
  if (!fixed) {
    q = 1;
    if (!dynLarge) SetLen(pass, A, n, 0.25 * (std::min(dn, l2) + std::min(dp, l1)));
    else if (nn != 0 && (s1 >= 0 || pp == 0)) setDynLen(seg1Len());
    else if (pp != 0 && (s2 >= 0 || nn == 0)) setDynLen(seg2Len());
    else setDynLen(SharedLength(0, dn, dp, l1, l2, width, false));
  }
}

void ShareTheOverlap(const ContactPass& pass, Real* A, int32_t* IA, std::vector<PassNode>& nodes) {
  const auto touching = [&](int32_t m) { return A[m + inw::Q] != 0 && A[m + inw::LEN] > 0; };
  const auto position = [&](int32_t m) {
    double x = 0, y = 0;
    Pos(A, IA, m, x, y);
    return std::pair<double, double>{x, y};
  };
  // The end rule, in list order on the lengths as the locator and the rule so far left them.
  // Where a node x or its target ends its side, the two are the end pair of the joint there:
  // e the node that ends its side (the target where both do), o the other. Along e's
  // segment inward (e at 0, o at s), the pair holds between them what the merged nodes of
  // both sides give them of the overlap: from where it begins (e, or o where o ends its side
  // and lies inward) to o, and half the stretch from there to the next node of either side
  // inward. x takes no more than its partner leaves of that (EndShare), whichever branch
  // caught it, so an end is never counted twice; a node of o's side lying between e and o
  // makes o no partner of e. Lengths shared as the sides slide (Length::kShared) keep the
  // pair's sum by themselves, but beside a partner fixed with a length of its own (from a
  // settle in other stepping).
  const auto ends = [&](int32_t m) { return (IA[m + inw::NEXT] == 0) != (IA[m + inw::PREV] == 0); };
  for (size_t k = 0; k < nodes.size(); ++k) {
    const int32_t x = nodes[k].n, y = IA[x + inw::TARGET];
    if (nodes[k].role == NodeRole::kHeld || y == 0 || !touching(x)) continue;
    const Length rule = RuleOf(pass, nodes[k].role).length;
    if (rule != Length::kHalves && rule != Length::kShared) continue;
    const int32_t e = ends(y) ? y : ends(x) ? x : 0;
    if (e == 0) continue;
    const int32_t o = e == y ? x : y;
    const int32_t partner = x == e ? o : e;
    if (rule == Length::kShared) {
      const auto p = std::find_if(nodes.begin(), nodes.end(),
                                  [&](const PassNode& m) { return m.n == partner; });
      if (p == nodes.end() || p->role != NodeRole::kHeld) continue;
    }
    const int32_t f = IA[e + inw::NEXT] + IA[e + inw::PREV];  // e's one neighbour
    const auto [ex, ey] = position(e);
    const auto [fx, fy] = position(f);
    const double le = std::hypot(fx - ex, fy - ey);
    if (!(le > 0)) continue;
    const double dx = (fx - ex) / le, dy = (fy - ey) / le;
    const auto along = [&](int32_t m) {
      const auto [px, py] = position(m);
      return dx * (px - ex) + dy * (py - ey);
    };
    const double s = along(o);
    double inward = 0, far = s;
    bool between = false;
    for (const int32_t w : {IA[o + inw::NEXT], IA[o + inw::PREV]}) {
      if (w == 0) continue;
      const double sw = along(w);
      if ((sw > 0 && sw < s) || (sw < 0 && sw > s)) between = true;
      if (sw > far) {
        far = sw;
        inward = INTNDIST(A, IA, o, w);
      }
    }
    if (between) continue;
    const double inner = std::max(0.0, s);
    const double begin = ends(o) ? inner : 0.0;
    const double next = inward > 0 ? std::max(inner, std::min(le, s + inward)) : le;
    const double held = (inner - begin) + 0.5 * (next - inner);
    const double len = A[x + inw::LEN];
    const double share = EndShare(len, 2 * held, touching(partner) ? double(A[partner + inw::LEN]) : 0.0,
                                  [] { return 0.0; });
    // A trim below the least end share is none: the locator's length stands.
    if (share > 0 && len - share <= 2 * kLeastEndShare * held) continue;
    if (share > 0) {
      SetLen(pass, A, x, share);
      continue;
    }
    LoseContact(pass, A, IA, x, y);
    A[x + inw::Q] = 0;
    nodes[k].lost = true;
  }
  if (!pass.Large()) return;
  // Where one side's node is open within a stretch the sides touch (its gap no more than the
  // tolerance, on a segment of the other side whose nodes bear), those nodes take the length
  // it would hold, in shares by its weight on the segment: the overlap is carried whole.
  std::vector<std::pair<int32_t, double>> gifts;
  for (PassNode& k : nodes) k.gift = 0;
  for (const PassNode& k : nodes) {
    const int32_t m = k.n, t = IA[m + inw::TARGET];
    if (t == 0 || A[m + inw::Q] != 0 || GluedOrBonded(IA, m, pass.glued)) continue;
    ContactGeometry g;
    LocateGeometry(pass, k.role, A, IA, m, t, g);
    if (g.lone || !g.facing) continue;
    // Under the halves rule the target may hold a quarter in vertex contact with m, counting
    // on m for the other: so it does where m lies just beyond it, past the end of t's side.
    bool paired = false;
    if (IA[t + inw::TARGET] == m && touching(t)) {
      const NodeRole tr = RoleOf(pass, A, IA, t);
      ContactGeometry gt;
      if (RuleOf(pass, tr).length == Length::kHalves) {
        LocateGeometry(pass, tr, A, IA, t, m, gt);
        paired = gt.where == ContactGeometry::Where::kVertex;
      }
    }
    for (const int seg : {1, 2}) {
      const double l = seg == 1 ? g.l1 : g.l2, s = seg == 1 ? g.s1 : g.s2;
      const double h = seg == 1 ? g.h1 : g.h2;
      const int32_t other = seg == 1 ? g.nn : g.pp;
      if (!(l > 0) || (s < 0 && !paired) || s > l || h > pass.tol * l + pass.offset) continue;
      // At the target, as in vertex contact: a quarter of the stretches beside it, all to t.
      const bool vertex = s <= pass.tol * std::max(g.l1, g.l2);
      const double w = vertex      ? 0.25 * (std::min(g.dn, g.l2) + std::min(g.dp, g.l1))
                       : seg == 1 ? 0.5 * (std::min(l - s, g.dp) + std::min(s, g.dn))
                                  : 0.5 * (std::min(l - s, g.dn) + std::min(s, g.dp));
      const double q = vertex ? 1.0 : (l - s) / l;
      // A node of the segment that bears nothing (beyond the end of the overlap) leaves its
      // part to the other: the stretch lies in the overlap all the same.
      const auto takes = [&](int32_t r) { return r != 0 && touching(r) && !GluedOrBonded(IA, r, pass.glued); };
      const double qt = takes(t) ? q : 0.0, qo = takes(other) ? 1 - q : 0.0;
      if (qt + qo > 0)
        for (const auto& [r, part] : {std::pair<int32_t, double>{t, qt}, {other, qo}})
          if (part > 0) gifts.emplace_back(r, part / (qt + qo) * w);
      break;
    }
  }
  for (const auto& [r, add] : gifts) {
    SetLen(pass, A, r, A[r + inw::LEN] + add);
    const auto p = std::find_if(nodes.begin(), nodes.end(), [&](const PassNode& m) { return m.n == r; });
    if (p != nodes.end()) p->gift += add;
  }
}

namespace {

// Normal and shear increments of node n against its contact point (the target t, or the
// point at weight q between t and second) for the normal (nx, ny): the relative velocity,
// times the dynamic time step in dynamic stepping.
void Increments(Real* A, int32_t* IA, int32_t n, int32_t t, int32_t second, double q, double nx,
                double ny, double& un, double& us) {
  double vx = 0, vy = 0, tvx = 0, tvy = 0;
  intnode::Vel(A, IA, n, vx, vy);
  intnode::Vel(A, IA, t, tvx, tvy);
  double dvx = vx - tvx, dvy = vy - tvy;
  if (second != 0) {
    double svx = 0, svy = 0;
    intnode::Vel(A, IA, second, svx, svy);
    dvx = vx - (q * tvx + (1 - q) * svx);
    dvy = vy - (q * tvy + (1 - q) * svy);
  }
  un = nx * dvx + ny * dvy;
  us = ny * dvx - nx * dvy;
  if (cfg.idynon != 0 && cfg.idynam != 0) {
    un *= sc.dyndt;
    us *= sc.dyndt;
  }
}

// Energy the springs of a node hold.
double SpringEnergy(double fn, double fs, double kn, double ks, double len) {
  if (!(len > 0)) return 0.0;
  double e = 0;
  if (kn > 0) e += fn * fn / (2 * kn * len);
  if (ks > 0) e += fs * fs / (2 * ks * len);
  return e;
}

// The ledger's account of one node's contact step (all no-ops while the ledger is off).
class NodeAccount {
 public:
  NodeAccount(Real* A, int32_t* IA, int32_t n, double kn, double ks)
      : A_(A), n_(n), kn_(kn), ks_(ks), on_(contactLedger.on) {
    if (!on_) return;
    ContactLedger& lg = contactLedger;
    start_ = Balance();
    e_ = Energy();
    const auto it = lg.last.find(n);
    if (it == lg.last.end()) {
      lg.initial += e_;
      lg.spring += e_;
      return;
    }
    const ContactLedger::Snap& s = it->second;
    double un = 0, us = 0;
    Increments(A, IA, n, s.t, s.second, s.q, s.nx, s.ny, un, us);
    // The second half of the last step's force's work, over this step's increment.
    const double we = 0.5 * (s.fn * un + s.fs * us), wd = 0.5 * (s.fdn * un + s.fds * us);
    lg.work += we + wd;
    lg.damping -= wd;
    lg.frame += we;
    lg.reset += e_ - s.energy;
    lg.spring += e_ - s.energy;
  }
  bool On() const { return on_; }
  // The forces now held, after a relocation: a changed length scales them, a lost contact
  // drops them.
  void Located() {
    if (!on_) return;
    const double e = Energy();
    if (A_[n_ + inw::LEN] == 0 || (A_[n_ + inw::FN] == 0 && A_[n_ + inw::FS] == 0 && e_ > 0))
      contactLedger.dropped += e - e_;
    else
      contactLedger.scaled += e - e_;
    contactLedger.spring += e - e_;
    e_ = e;
  }
  // Forces dropped outright.
  void Drop() {
    if (!on_) return;
    contactLedger.dropped -= e_;
    contactLedger.spring -= e_;
    e_ = 0;
  }
  // A force change from (fn, fs) to (gn, gs) at length len under the actual increments
  // (un, us): its change of spring energy plus the change of the work the grid is given.
  double Change(double fn, double fs, double gn, double gs, double len, double un, double us) const {
    return SpringEnergy(gn, gs, kn_, ks_, len) - SpringEnergy(fn, fs, kn_, ks_, len) +
           0.5 * ((gn - fn) * un + (gs - fs) * us);
  }
  // The step ends with the forces (fn, fs) and dashpot forces (fdn, fds) on the grid for the
  // frame given, over the actual increments (un, us); (0, 0) when the node takes no part.
  void End(int32_t t, int32_t second, double q, double nx, double ny, double fn, double fs,
           double fdn, double fds, double un, double us) {
    if (!on_) return;
    ContactLedger& lg = contactLedger;
    const double wd = 0.5 * (fdn * un + fds * us);
    lg.work += 0.5 * (fn * un + fs * us) + wd;
    lg.damping -= wd;
    const double e = Energy();
    lg.spring += e - e_;
    lg.last[n_] = ContactLedger::Snap{t, second, q, nx, ny, fn, fs, fdn, fds, e};
    // What the terms of this node's step leave unexplained (the rounding of the reals).
    if (alone_) lg.unexplained += Balance() - start_;
  }
  void EndApart() { End(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); }
  // The energy held now, as the step moves it on.
  void Held(double e) {
    if (!on_) return;
    contactLedger.spring += e - e_;
    e_ = e;
  }

  // Accounts kept side by side (the pool) leave the check to their pass.
  void Together() { alone_ = false; }
  // The ledger's identity, work + spring - initial + taken - made, which each step keeps.
  static double Balance() {
    const ContactLedger& lg = contactLedger;
    return lg.work + lg.spring - lg.initial + lg.friction + lg.opened + lg.damping - lg.Made();
  }

 private:
  double Energy() const {
    return SpringEnergy(A_[n_ + inw::FN], A_[n_ + inw::FS], kn_, ks_, A_[n_ + inw::LEN]);
  }
  double start_ = 0;
  bool alone_ = true;
  Real* A_;
  int32_t n_;
  double kn_, ks_;
  bool on_;
  double e_ = 0;  // energy held at the point the step has reached
};

// Node n takes no part in this step: its forces are dropped.
void DropForces(Real* A, int32_t n, NodeAccount& acct) {
  A[n + inw::FN] = 0;
  A[n + inw::FS] = 0;
  acct.Drop();
  acct.EndApart();
}

// Large strain: locates node n against its target; its normal becomes the mean of the last
// one and the new one. False when it is out of contact (its forces dropped).
bool LocateNode(const ContactPass& pass, Real* A, int32_t* IA, int32_t n, NodeAccount& acct) {
  double q = A[n + inw::Q], mx = 0, my = 0;
  INTLOCAT(pass, A, IA, n, IA[n + inw::TARGET], q, mx, my);
  A[n + inw::Q] = static_cast<Real>(q);
  double ax = static_cast<double>(A[n + inw::NX]) + mx;
  double ay = static_cast<double>(A[n + inw::NY]) + my;
  const double len = std::hypot(ax, ay);
  if (len > 0) {
    ax /= len;
    ay /= len;
  } else {
    ax = mx;
    ay = my;
  }
  A[n + inw::NX] = static_cast<Real>(ax);
  A[n + inw::NY] = static_cast<Real>(ay);
  const bool in = A[n + inw::Q] != 0;
  if (!in) {
    acct.Located();
    DropForces(A, n, acct);
  }
  return in;
}

// The Coulomb law of node n in contact (weight q != 0); closing: a spring that bears
// nothing yet counts only the motion after the sides meet (ClosesFromOverlap).
void ContactLaw(const ContactPass& pass, Real* A, int32_t* IA, int32_t n, bool closing,
                NodeAccount& acct, double given = 0) {
  const int32_t ir = pass.ir;
  const bool glued = pass.glued;
  const int32_t t = IA[n + inw::TARGET];
  const double kn = A[ir + irw::KN], ks = A[ir + irw::KS];
  const bool dynLarge = pass.DynamicLarge();
  double q = A[n + inw::Q];
  const int32_t second = intnode::SecondNode(IA, t, q);
  if (q != 1 && second == 0) {
    DropForces(A, n, acct);
    return;
  }
  const double nx = A[n + inw::NX], ny = A[n + inw::NY];
  double un = 0, us = 0;
  Increments(A, IA, n, t, second, q, nx, ny, un, us);
  const double una = un, usa = us;  // the actual increments, before a closing contact's
  const double len = A[n + inw::LEN];
  // The length whose stiffness the springs take: in static stepping, where forces are kept
  // as lengths change, not the length the pass gave for the other side's open nodes
  // (ShareTheOverlap), which comes and goes with them and would leave force behind; it
  // counts for the strength and the stresses.
  const double stiff = pass.Dynamic() ? len : len - given;
  double fp = 0;
  if (cfg.igwflo != 0) {
    double p = 0;
    if (!IsBeam(IA, n)) {
      p = intnode::Pp(A, IA, n);
    } else if (!IsBeam(IA, t)) {
      p = intnode::Pp(A, IA, t);
      if (second != 0 && !IsBeam(IA, second)) p = q * p + (1 - q) * intnode::Pp(A, IA, second);
    }
    fp = p * len;
  }
  const bool dyn = pass.Dynamic();
  if (closing && A[n + inw::FN] == 0) {
    // (Measured from where the interface's springs are pressed beyond the overlap, as in a
    // model settled in small strain, whose coordinates never took the settlement.)
    const double overlap = std::min(0.0, intnode::Gap(A, IA, n, t, second, q, nx, ny) - pass.offset);
    if (un < 0 && overlap > un) {
      // The sides met within the step: only the motion after they met presses the
      // spring; the approach of the whole step would hand the contact energy that no
      // motion paid for (an impact would throw the node back).
      us *= overlap / un;
      un = overlap;
    } else {
      // n comes to share a stretch of contact the other side already bears (a node that
      // slides in over the end of the other side, or is found again): it is pressed in by
      // the overlap, but by no more than the target's own spring is, so a node beside the
      // end of the other side is not thrown off it.
      const double lt = A[t + inw::LEN], ft = A[t + inw::FN];
      const double borne = lt > 0 && ft > 0 && kn > 0 ? -ft / (kn * lt) : 0.0;
      const double deeper = std::max(overlap, borne);
      if (deeper < 0 && deeper < un) un = deeper;
    }
  }
  A[n + inw::USUM] = static_cast<Real>(A[n + inw::USUM] + us);
  A[n + inw::UNSUM] = static_cast<Real>(A[n + inw::UNSUM] + un);

  const double coh = A[ir + irw::COH], tbond = A[ir + irw::TBOND];
  const double tanf = A[ir + irw::TANFRIC], tand = A[ir + irw::TANDIL];
  const double sbratio = A[ir + irw::SBRATIO];
  const bool bslip = (IA[ir + irw::FLAGS] & irw::BSLIP) != 0;
  const double fn0 = A[n + inw::FN], fs0 = A[n + inw::FS];
  double fn = fn0;
  double s = A[n + inw::PSHEAR];
  // The work the last step's force is given in this step, as the spring sees it.
  if (acct.On()) contactLedger.frame -= 0.5 * (fn0 * una + fs0 * usa);
  // A shear reversal takes back the dilation the slip caused.
  if (s * us < 0) {
    double s2 = s + us;
    if (s2 * s < 0) s2 = 0;
    fn -= std::fabs(std::fabs(s) - std::fabs(s2)) * tand * kn * stiff;
    s = s2;
  }
  if (acct.On() && fn != fn0) {
    contactLedger.dilation += SpringEnergy(fn, fs0, kn, ks, len) - SpringEnergy(fn0, fs0, kn, ks, len) -
                              0.5 * (fn - fn0) * una;
  }
  const double dfn = -kn * un * stiff, dfs = -ks * us * stiff;  // the elastic increments
  fn += dfn;
  double fs = fs0 + dfs;
  if (acct.On()) {
    // A closing contact's increment that is not the motion of the step.
    contactLedger.closing += 0.5 * ((2 * fn - dfn) * (una - un) + (2 * fs - dfs) * (usa - us));
    acct.Held(SpringEnergy(fn, fs, kn, ks, len));
  }
  // A change of the trial forces by the law, in the ledger's account `to`.
  double tn = fn, ts = fs;
  const auto account = [&](double& to) {
    if (!acct.On()) return;
    to += acct.Change(tn, ts, fn, fs, len, una, usa);
    tn = fn;
    ts = fs;
    acct.Held(SpringEnergy(fn, fs, kn, ks, len));
  };
  // An unbonded joint that bears no normal force opens where its sides part, not where the
  // rounding of a tilted normal stretches its spring as it slips: in large-strain dynamic
  // stepping where the sides are no further apart than they touch; in small-strain dynamic
  // stepping (the geometry stands still) where the step opens it by no more than the tilt
  // that rounding gives a normal, times its slip (a step that does not part them, whose
  // tension a shear reversal left by taking back dilation, opens it). A glued or bonded
  // joint holds its tension; static stepping has no such rule.
  if (dyn && fn < 0 && !GluedOrBonded(IA, n, glued) && len > 0) {
    double xn = 0, yn = 0, xt = 0, yt = 0;
    Pos(A, IA, n, xn, yn);
    Pos(A, IA, t, xt, yt);
    const double rounded = CoordRounding(std::max(std::fabs(xn), std::fabs(xt)),
                                         std::max(std::fabs(yn), std::fabs(yt)), nx, ny, len);
    const bool rounding = dynLarge ? intnode::Gap(A, IA, n, t, second, q, nx, ny) <= kTouchShare * len + rounded
                                   : una > 0 && una <= 2 * rounded / len * std::fabs(usa);
    if (rounding) {
      fn = 0;
      account(contactLedger.rounding);
    }
  }
  const double fe = fn - fp;
  int32_t slip = 0;
  // The slip beyond the limit, added to the plastic shear displacement.
  const auto slipBy = [&](double fmax) {
    const double ksl = ks * stiff;
    const double ds = ksl > 0 ? Sign((std::fabs(fs) - fmax) / ksl, us) : us;
    s += ds;
    return ds;
  };
  double taken = 0;  // the ledger's change by the limits, < 0 where they take energy
  bool opened = false;
  const auto open = [&] {
    fs = 0;
    slip = 1;
    if (fn < 0) fn = 0;
    opened = true;
  };
  double slipWork = 0;  // the limit times the slip, what friction takes
  const auto friction = [&](double fmax, bool dilate) {
    const double ds = us * s >= 0 ? slipBy(fmax) : 0.0;
    slipWork = fmax * std::fabs(ds);
    fs = Sign(fmax, fs);
    account(taken);
    if (dilate && ds != 0) {
      fn += std::fabs(ds) * tand * kn * stiff;
      account(contactLedger.dilation);
    }
    slip = 1;
  };
  if (glued) {
    // glued: the trial forces stand
  } else if (IA[n + inw::BOND] != 1) {
    if (fe >= 0) {
      const double fmax = coh * len + tanf * fe;
      if (std::fabs(fs) >= fmax) friction(fmax, true);
    } else {
      open();
    }
  } else if (-fe >= tbond * len) {
    IA[n + inw::BOND] = 0;
    open();
  } else if (std::fabs(fs) >= sbratio * tbond * len) {
    IA[n + inw::BOND] = 0;
    if (-fe > 0) open();
  } else if (bslip) {
    const double fmax = coh * len + tanf * std::fabs(fe);
    if (std::fabs(fs) >= fmax) friction(fmax, false);
  }
  if (acct.On()) {
    if (opened) {
      account(taken);
      contactLedger.opened -= taken;
    } else {
      // The rest of the clip's change is the central difference's share of the slip step.
      contactLedger.friction += slipWork;
      contactLedger.limit += taken + slipWork;
    }
  }
  IA[n + inw::SLIP] = slip;
  A[n + inw::PSHEAR] = static_cast<Real>(s);
  A[n + inw::FN] = static_cast<Real>(fn);
  A[n + inw::FS] = static_cast<Real>(fs);

  // Stiffness-proportional damping: a dashpot force beta/dt times the elastic increment,
  // unstored; normal while the contact bears, shear while it does not slip. It never pulls
  // an unbonded contact into tension.
  double fdn = 0, fds = 0;
  if (dyn && !opened) {
    const double beta = ContactDamping(A, IA, n);
    if (beta > 0 && sc.dyndt > 0) {
      const double c = beta / sc.dyndt;
      fdn = c * dfn;
      if (!GluedOrBonded(IA, n, glued)) fdn = std::max(fdn, -fn);
      if (slip == 0) fds = c * dfs;
    }
  }
  const double gn = fn + fdn, gs = fs + fds;
  const double fx = gn * nx + gs * ny, fy = gn * ny - gs * nx;
  intnode::AddForce(A, IA, n, fx, fy);
  if (IsBeam(IA, n)) {
    const int32_t rec = IA[n + inw::REC];
    A[rec + sn::IFMEAS] =
        static_cast<Real>(A[rec + sn::IFMEAS] + std::max(std::fabs(fx), std::fabs(fy)));
  }
  if (second == 0) {
    intnode::AddForce(A, IA, t, -fx, -fy);
  } else {
    intnode::AddForce(A, IA, t, -q * fx, -q * fy);
    intnode::AddForce(A, IA, second, -(1 - q) * fx, -(1 - q) * fy);
  }
  acct.End(t, second, q, nx, ny, fn, fs, fdn, fds, una, usa);
}

// Small strain: the contact of node n as the reset located it.
void NodeContact(const ContactPass& pass, Real* A, int32_t* IA, int32_t n) {
  NodeAccount acct(A, IA, n, A[pass.ir + irw::KN], A[pass.ir + irw::KS]);
  if (A[n + inw::Q] == 0) {
    acct.EndApart();
    return;
  }
  ContactLaw(pass, A, IA, n, ClosesFromOverlap(pass, RoleOf(pass, A, IA, n)), acct);
}

// A node of the pooled pass: its account, its length and forces before it was located.
struct Located {
  int32_t n;
  NodeAccount acct;
  double len, fn, fs;
  bool closing;
  bool in;
};

// Large strain: every node of the interface is located first, the pass shares the overlap
// (ShareTheOverlap), then each node in contact takes its law. The pooled pass (the first of
// large-strain dynamic stepping) hands the lengths the shrinking contacts give up, with
// their forces, to the contacts whose lengths grow, at the mean stress of what was given
// up, so that a change of length keeps the interface's forces and never adds to the energy
// its springs hold.
void LargeStrainContacts(const ContactPass& pass, Real* A, int32_t* IA) {
  const int32_t ir = pass.ir;
  static std::vector<Located> nodes;
  static std::vector<PassNode> placed;
  nodes.clear();
  placed.clear();
  const bool books = contactLedger.on;
  const double start = books ? NodeAccount::Balance() : 0.0;
  const double kn = A[ir + irw::KN], ks = A[ir + irw::KS];
  for (int side = 0; side < 2; ++side)
    for (int32_t n = IA[ir + irw::HEADA + side]; n != 0; n = IA[n + inw::NEXT]) {
      const NodeRole role = RoleOf(pass, A, IA, n);
      nodes.push_back(Located{n, NodeAccount(A, IA, n, kn, ks), A[n + inw::LEN], A[n + inw::FN],
                              A[n + inw::FS], ClosesFromOverlap(pass, role), false});
      nodes.back().acct.Together();
      nodes.back().in = LocateNode(pass, A, IA, n, nodes.back().acct);
      placed.push_back(PassNode{n, role, false});
    }
  ShareTheOverlap(pass, A, IA, placed);
  // In dynamic stepping a length the hand-over grows keeps its force: the stretch it takes
  // from an open node bears nothing yet. Scaled with the length, as other lengths are, the
  // force would jump each time a neighbour opens, and a rocking footing would ring on it.
  if (pass.DynamicLarge() && !pass.pooled)
    for (size_t k = 0; k < nodes.size(); ++k) {
      const Located& m = nodes[k];
      if (m.in && placed[k].gift > 0 && m.len > 0 && A[m.n + inw::LEN] > m.len) {
        A[m.n + inw::FN] = static_cast<Real>(m.fn);
        A[m.n + inw::FS] = static_cast<Real>(m.fs);
      }
    }
  for (size_t k = 0; k < nodes.size(); ++k)
    if (placed[k].lost && nodes[k].in) {
      nodes[k].in = false;
      nodes[k].acct.Located();
      DropForces(A, nodes[k].n, nodes[k].acct);
    }
  if (pass.pooled) {
    double givenN = 0, givenS = 0, given = 0, taken = 0;
    for (Located& k : nodes) {
      const double len = A[k.n + inw::LEN];
      if (!k.in || k.len == 0 || len == k.len) continue;
      if (len < k.len) {
        const double r = len / k.len;
        A[k.n + inw::FN] = static_cast<Real>(k.fn * r);
        A[k.n + inw::FS] = static_cast<Real>(k.fs * r);
        givenN += k.fn * (1 - r);
        givenS += k.fs * (1 - r);
        given += k.len - len;
      } else {
        taken += len - k.len;
      }
    }
    const double spread = std::max(given, taken);
    const double sn = spread > 0 ? givenN / spread : 0.0, ss = spread > 0 ? givenS / spread : 0.0;
    for (Located& k : nodes) {
      const double len = A[k.n + inw::LEN];
      if (k.in && k.len != 0 && len > k.len) {
        A[k.n + inw::FN] = static_cast<Real>(k.fn + sn * (len - k.len));
        A[k.n + inw::FS] = static_cast<Real>(k.fs + ss * (len - k.len));
      }
    }
  }
  for (Located& k : nodes)
    if (k.in) k.acct.Located();
  for (size_t k = 0; k < nodes.size(); ++k)
    if (nodes[k].in) ContactLaw(pass, A, IA, nodes[k].n, nodes[k].closing, nodes[k].acct, placed[k].gift);
  if (books) contactLedger.unexplained += NodeAccount::Balance() - start;
}

}  // namespace

double ContactDamping(Real* A, int32_t* IA, int32_t n) {
  if (cfg.idynam == 0 || cfg.idynon == 0) return 0.0;
  if (IsBeam(IA, n)) return dmp.ldmps3 != 0 && dmp.raybs > 0 ? double(dmp.raybs) : 0.0;
  const int32_t rs = intnode::Rs(IA, n);
  const double f = A[rs + OPTW(cfg.ofdy27)];
  if (IA[rs + OPTW(cfg.ofdmpknd)] != 3 || !(f > 0) || IA[rs + OPTW(cfg.ofdy25)] == 1) return 0.0;
  return A[rs + OPTW(cfg.ofdy26)] / (2 * std::numbers::pi * f);
}

double ContactDampingMax(Real* A, int32_t* IA) {
  double b = 0;
  for (int32_t ir = mp.intpnt; ir != 0; ir = IA[ir + irw::NEXT])
    for (int side = 0; side < 2; ++side)
      for (int32_t n = IA[ir + irw::HEADA + side]; n != 0; n = IA[n + inw::NEXT])
        b = std::max(b, ContactDamping(A, IA, n));
  return b;
}

void INTMECH(Real* A, int32_t* IA) {
  const bool large = sc.ilarge != 0;
  const bool dynLarge = DynamicLargeContact();
  for (int32_t ir = mp.intpnt; ir != 0; ir = IA[ir + irw::NEXT]) {
    ContactPass pass = ContactPass::For(A, IA, ir, large);  // small strain locates nothing here
    // The first pass of large-strain dynamic stepping takes the forces other stepping left,
    // which need not be even per unit length: it hands the lengths over by its pool, and
    // takes the joint as it stands.
    if (dynLarge && cpw.lastdynlarge == 0) pass.pooled = pass.typed = true;
    if (large) {
      LargeStrainContacts(pass, A, IA);
      continue;
    }
    for (int side = 0; side < 2; ++side)
      for (int32_t n = IA[ir + irw::HEADA + side]; n != 0; n = IA[n + inw::NEXT])
        NodeContact(pass, A, IA, n);
  }
  cpw.lastdynlarge = dynLarge ? 1 : 0;
}
