// The contact rules: the pass over an interface, node roles and the routines of the table
// kContactRules (interface.h).
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <tuple>

#include "frame/pager.h"
#include "interface/interface.h"
#include "interface/intnode.h"
#include "records/gpb.h"

namespace {

// How much deeper the springs of interface ir in contact are pressed than their sides
// overlap, on average: the settlement a model settled in small strain carries in its
// springs, not in its coordinates (0 for one settled in large strain).
double SettledOffset(Real* A, int32_t* IA, int32_t ir) {
  // The offset is the mean, over nodes that carry force, of the spring's depth fn / (kn * len)
  // less the overlap seen in the coordinates. With kn 1e9, len 0.5 and fn 1e6 the spring is
  // pressed 0.002; an overlap of 0.0005 leaves 0.0015. Without a positive kn no depth can be
  // derived.
  const double kn = A[ir + irw::KN];
  if (!(kn > 0)) return 0.0;
  double sum = 0;
  int32_t count = 0;
  for (int side = 0; side < 2; ++side)
    for (int32_t n = IA[ir + irw::HEADA + side]; n != 0; n = IA[n + inw::NEXT]) {
      const double len = A[n + inw::LEN], fn = A[n + inw::FN];
      const int32_t t = IA[n + inw::TARGET];
      if (!(len > 0) || !(fn > 0) || t == 0) continue;
      double q = A[n + inw::Q];
      const int32_t second = intnode::SecondNode(IA, t, q);
      if (q != 1 && second == 0) continue;
      const double gap = intnode::Gap(A, IA, n, t, second, q, A[n + inw::NX], A[n + inw::NY]);
      // A node that overlaps deeper than its spring is pressed adds 0, not a negative value, but
      // still counts in the mean.
      sum += std::max(0.0, fn / (kn * len) - std::max(0.0, -gap));
      ++count;
    }
  return count > 0 ? sum / count : 0.0;
}

}  // namespace

// Projects the coordinate errors ru and rv on the direction (ux, uy). The cap at kRoundingShare of
// l keeps the slack from outgrowing a short segment far from the origin; JointTooFarOut looks for
// segments where that cap would take effect.
double Rounding(double ru, double rv, double ux, double uy, double l) {
  return std::min(std::fabs(ux) * ru + std::fabs(uy) * rv, kRoundingShare * l);
}

double CoordRounding(double sx, double sy, double ux, double uy, double l) {
  const double eps = std::numeric_limits<Real>::epsilon();
  return Rounding(4 * eps * sx, 4 * eps * sy, ux, uy, l);
}

Stepping CurrentStepping() {
  // Both switches must be on for dynamic stepping; either one alone counts as static.
  const bool dynamic = cfg.idynam != 0 && cfg.idynon != 0, large = sc.ilarge != 0;
  if (dynamic) return large ? Stepping::kDynamicLarge : Stepping::kDynamicSmall;
  return large ? Stepping::kStaticLarge : Stepping::kStaticSmall;
}

bool DynamicLargeContact() { return CurrentStepping() == Stepping::kDynamicLarge; }

// With ir 0 only the stepping and the tolerance are filled in. With locates false the glued flag
// is added but the walk over the nodes is skipped, so the rounding, shortest segment and offset
// keep their initial values: ask for locates before a pass is used for gaps.
ContactPass ContactPass::For(Real* A, int32_t* IA, int32_t ir, bool locates) {
  ContactPass p;
  p.ir = ir;
  p.stepping = CurrentStepping();
  p.tol = mset.tolint;
  if (ir == 0) return p;
  p.glued = (IA[ir + irw::FLAGS] & irw::GLUED) != 0;
  if (!locates) return p;
  double sx = 0, sy = 0, shortest = 0;
  for (int side = 0; side < 2; ++side)
    for (int32_t n = IA[ir + irw::HEADA + side]; n != 0; n = IA[n + inw::NEXT]) {
      double x = 0, y = 0;
      intnode::Pos(A, IA, n, x, y);
      sx = std::max(sx, std::fabs(x));
      sy = std::max(sy, std::fabs(y));
      const int32_t next = IA[n + inw::NEXT];
      const double l = next != 0 ? INTNDIST(A, IA, n, next) : 0.0;
      // Coincident neighbours are passed over, since a zero length would make the joint's
      // tolerance vanish. Without any segment shortest stays 0.
      if (l > 0 && (shortest == 0 || l < shortest)) shortest = l;
    }
  // Twice the step from s to the next larger Real. The step grows with magnitude, so taking it at
  // the largest coordinate bounds the rounding of every node of the interface.
  const auto ulps = [](double s) {
    const Real r = static_cast<Real>(s);
    return 2.0 * (std::nextafter(r, std::numeric_limits<Real>::infinity()) - r);
  };
  p.roundX = ulps(sx);
  p.roundY = ulps(sy);
  p.shortest = shortest;
  if (p.DynamicLarge()) p.offset = SettledOffset(A, IA, ir);
  return p;
}

// Glue or bond decides between the holding and the free roles, and a nonzero contact length
// between bearing and not bearing: a bonded node with length 0 is kHolding, an unbonded one kOpen.
NodeRole RoleOf(const ContactPass& pass, const Real* A, const int32_t* IA, int32_t n) {
  const bool length = A[n + inw::LEN] != 0;
  if (GluedOrBonded(IA, n, pass.glued)) return length ? NodeRole::kHeld : NodeRole::kHolding;
  return length ? NodeRole::kTouching : NodeRole::kOpen;
}

double TouchGap(const ContactPass& pass, NodeRole role, double l, double ex, double ey, double sx,
                double sy) {
  const bool holds = role == NodeRole::kHeld || role == NodeRole::kHolding;
  // Only a holding role gets the rounding slack, so a glued or bonded contact is not lost to the
  // last digits of its coordinates.
  const double held = holds ? Rounding(pass.roundX, pass.roundY, ex, ey, l) : 0.0;
  switch (RuleOf(pass, role).touch) {
    case Touch::kTolerance: return pass.tol * l + held + pass.offset;
    // An untyped pass measures the joint by its shortest segment, so one threshold serves all its
    // nodes. With tol 0.05, a segment of 2 and a shortest of 0.5, the tolerance is 0.025 instead
    // of 0.1.
    case Touch::kJoint:
      return pass.typed ? pass.tol * l + held + pass.offset
                         : pass.tol * pass.shortest + held + pass.offset;
    case Touch::kOverlap: return 0.0;
    case Touch::kOverlapOrRounding:
      return kTouchShare * l + CoordRounding(sx, sy, ex, ey, l) + pass.offset;
  }
  return 0.0;
}

double AlongSlack(const ContactPass& pass, NodeRole role, double l, double dx, double dy) {
  const bool holds = role == NodeRole::kHeld || role == NodeRole::kHolding;
  return pass.tol * l + (holds ? Rounding(pass.roundX, pass.roundY, dx, dy, l) : 0.0);
}

bool JointTooFarOut(Real* A, int32_t* IA, int32_t ir) {
  const ContactPass p = ContactPass::For(A, IA, ir, true);
  for (int side = 0; side < 2; ++side)
    for (int32_t n = IA[ir + irw::HEADA + side]; n != 0; n = IA[n + inw::NEXT]) {
      const int32_t next = IA[n + inw::NEXT];
      if (next == 0) continue;
      double x = 0, y = 0, u = 0, v = 0;
      intnode::Pos(A, IA, n, x, y);
      intnode::Pos(A, IA, next, u, v);
      const double l = std::hypot(u - x, v - y);
      if (!(l > 0)) continue;
      const double dx = (u - x) / l, dy = (v - y) / l;
      // Projecting the errors on the segment and on its normal gives the two sums Rounding would
      // cap. One segment over the limit in either direction is enough.
      const double along = std::fabs(dx) * p.roundX + std::fabs(dy) * p.roundY;
      const double across = std::fabs(dy) * p.roundX + std::fabs(dx) * p.roundY;
      if (std::max(along, across) > kRoundingShare * l) return true;
    }
  return false;
}

void WarnIfTooFarOut(Real* A, int32_t* IA, int32_t ir) {
  // An interface with one side still empty has no gaps to judge, so the warning waits until both
  // sides have nodes.
  if (IA[ir + irw::HEADA] == 0 || IA[ir + irw::HEADB] == 0 || !JointTooFarOut(A, IA, ir)) return;
  std::string id = std::to_string(IA[ir + irw::ID]);
  if (id.size() < 4) id.insert(0, 4 - id.size(), ' ');
  PAGEBLNK();
  PAGELINE(" Warning! Interface " + id + " lies too far from the origin for its segments:");
  PAGELINE("          this program's reals cannot tell its gaps from contacts there;");
  PAGELINE("          move the model nearer the origin");
}

bool ClosesFromOverlap(const ContactPass& pass, NodeRole role) {
  return RuleOf(pass, role).closing == Closing::kOverlap;
}

double FullContactLength(Real* A, int32_t* IA, int32_t nd) {
  double d = 0;
  // An inner node with neighbours 1 and 3 away gets 0.25 * 4 = 1; an end node has one neighbour
  // and gets a quarter of that distance. A larger present contact length wins.
  for (const int32_t m : {IA[nd + inw::NEXT], IA[nd + inw::PREV]})
    if (m != 0) d += INTNDIST(A, IA, nd, m);
  return std::max(0.25 * d, std::fabs(double(A[nd + inw::LEN])));
}

void MassLength(const ContactPass& pass, Real* A, int32_t* IA, int32_t n, double& own,
                double& target) {
  const int32_t t = IA[n + inw::TARGET];
  const NodeRole role = RoleOf(pass, A, IA, n);
  double share = t != 0 && RuleOf(pass, role).mass == Mass::kFull ? 1.0 : 0.0;
  // In static stepping an open contact takes it by how near its node lies, from all of it
  // where the sides touch to none at the tolerance of the other side's segment, unless it
  // or its target bears: a joint
  // that stays open keeps the masses of its zones, and the mass of one that opens and closes
  // follows its gap without a jump.
  if (share > 0 && !pass.Dynamic() && A[n + inw::LEN] == 0 && A[t + inw::LEN] == 0) {
    ContactGeometry g;
    LocateGeometry(pass, role, A, IA, n, t, g);
    share = 0;
    // The nearer of the two segments decides. With a tolerance tol * l of 0.1, a gap of 0.025
    // gives 0.75, an overlap gives 1, and a gap past 0.1 goes negative and loses to the starting
    // 0.
    for (const auto& [l, a, h] : {std::tuple{g.l1, g.a1, g.h1}, std::tuple{g.l2, g.a2, g.h2}})
      if (!g.lone && l > 0 && a)
        share = std::max(share, 1 - std::max(0.0, h) / (pass.tol * l));
  }
  // With no share both nodes fall back on the lengths they bear now, which are 0 for an open pair.
  own = share > 0 ? share * FullContactLength(A, IA, n) : std::fabs(double(A[n + inw::LEN]));
  target = t == 0          ? 0.0
           : share > 0 ? share * FullContactLength(A, IA, t)
                           : std::fabs(double(A[t + inw::LEN]));
}
