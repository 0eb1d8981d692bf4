// The contact rules: the pass over an interface, node roles and the routines of the table
// kContactRules (interface.h).
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "interface/interface.h"
#include "interface/intnode.h"
#include "records/gpb.h"

namespace {

// How much deeper the springs of interface ir in contact are pressed than their sides
// overlap, on average: the settlement a model settled in small strain carries in its
// springs, not in its coordinates (0 for one settled in large strain).
double SettledOffset(Real* A, int32_t* IA, int32_t ir) {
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
      sum += std::max(0.0, fn / (kn * len) - std::max(0.0, -gap));
      ++count;
    }
  return count > 0 ? sum / count : 0.0;
}

}  // namespace

double CoordRounding(double scale) { return 4 * std::numeric_limits<Real>::epsilon() * scale; }

Stepping CurrentStepping() {
  const bool dynamic = cfg.idynam != 0 && cfg.idynon != 0, large = sc.ilarge != 0;
  if (dynamic) return large ? Stepping::kDynamicLarge : Stepping::kDynamicSmall;
  return large ? Stepping::kStaticLarge : Stepping::kStaticSmall;
}

bool DynamicLargeContact() { return CurrentStepping() == Stepping::kDynamicLarge; }

ContactPass ContactPass::For(Real* A, int32_t* IA, int32_t ir, bool locates) {
  ContactPass p;
  p.ir = ir;
  p.stepping = CurrentStepping();
  p.tol = mset.tolint;
  if (ir == 0) return p;
  p.glued = (IA[ir + irw::FLAGS] & irw::GLUED) != 0;
  if (!locates) return p;
  double scale = 0, shortest = 0;
  for (int side = 0; side < 2; ++side)
    for (int32_t n = IA[ir + irw::HEADA + side]; n != 0; n = IA[n + inw::NEXT]) {
      double x = 0, y = 0;
      intnode::Pos(A, IA, n, x, y);
      scale = std::max({scale, std::fabs(x), std::fabs(y)});
      const int32_t next = IA[n + inw::NEXT];
      const double l = next != 0 ? INTNDIST(A, IA, n, next) : 0.0;
      if (l > 0 && (shortest == 0 || l < shortest)) shortest = l;
    }
  const Real r = static_cast<Real>(scale);
  p.rounding = 2.0 * (std::nextafter(r, std::numeric_limits<Real>::infinity()) - r);
  p.shortest = shortest;
  if (p.DynamicLarge()) p.offset = SettledOffset(A, IA, ir);
  return p;
}

NodeRole RoleOf(const ContactPass& pass, const Real* A, const int32_t* IA, int32_t n) {
  const bool length = A[n + inw::LEN] != 0;
  if (GluedOrBonded(IA, n, pass.glued)) return length ? NodeRole::kHeld : NodeRole::kHolding;
  return length ? NodeRole::kTouching : NodeRole::kOpen;
}

double TouchGap(const ContactPass& pass, NodeRole role, double l, double scale) {
  const bool holds = role == NodeRole::kHeld || role == NodeRole::kHolding;
  const double held = holds ? pass.rounding : 0.0;
  switch (RuleOf(pass, role).touch) {
    case Touch::kTolerance: return pass.tol * l + held + pass.offset;
    case Touch::kJoint:
      return pass.pooled ? pass.tol * l + held + pass.offset
                         : pass.tol * pass.shortest + held + pass.offset;
    case Touch::kOverlap: return 0.0;
    case Touch::kOverlapOrRounding: return kTouchShare * l + CoordRounding(scale) + pass.offset;
  }
  return 0.0;
}

double AlongSlack(const ContactPass& pass, NodeRole role, double l) {
  const bool holds = role == NodeRole::kHeld || role == NodeRole::kHolding;
  return pass.tol * l + (holds ? pass.rounding : 0.0);
}

bool ClosesFromOverlap(const ContactPass& pass, NodeRole role) {
  return RuleOf(pass, role).closing == Closing::kOverlap;
}

double FullContactLength(Real* A, int32_t* IA, int32_t nd) {
  double d = 0;
  for (const int32_t m : {IA[nd + inw::NEXT], IA[nd + inw::PREV]})
    if (m != 0) d += INTNDIST(A, IA, nd, m);
  return std::max(0.25 * d, std::fabs(double(A[nd + inw::LEN])));
}

void MassLength(const ContactPass& pass, Real* A, int32_t* IA, int32_t n, double& own,
                double& target) {
  const int32_t t = IA[n + inw::TARGET];
  bool full = t != 0 && RuleOf(pass, RoleOf(pass, A, IA, n)).mass == Mass::kFull;
  // A beam node takes its own length in dynamic stepping.
  if (intnode::IsBeam(IA, n) && pass.Dynamic()) full = false;
  own = full ? FullContactLength(A, IA, n) : std::fabs(double(A[n + inw::LEN]));
  target = t == 0 ? 0.0 : full ? FullContactLength(A, IA, t) : std::fabs(double(A[t + inw::LEN]));
}
