// Two-phase mechanical coupling: the pore-volume change of a mechanical sub-step (qsum, as
// the zone update leaves it) turned into saturation and pressure changes.
#include "flow/flow.h"
#include "flow/gwfields.h"
#include "flow/tpflow.h"
#include "flow/tppoint.h"

using namespace tpf;

// Attached grid points in the mechanical coupling.
static void TPMATT(Real* A, int32_t* IA) {
  // A tied point's volume change goes to its masters, which carry it into their update.
  gwf::TiedQsumToMasters(A, IA);
  gwf::EachGroup(IA, [&](int32_t r) {
    int n = 0;
    Point g = SumGroupPoint(A, IA, r, n);
    if (n == 0 || !(g.v > 0)) return;
    if (g.kn == 0.0) g.kn = 0.001 * g.kw;
    if (!(g.kw > 0)) return;
    Result res;
    if (MechUpdate(g, res)) StoreGroup(A, IA, r, res);
  });
  TiedFromMasters(A, IA);
}

void TPPTMECH(Real* A, int32_t* IA, int32_t rs) {
  const int32_t flags = IA[rs + gw::FLAGS];
  // A fixed wetting pressure keeps its volume change for the next flow sub-step.
  if (flags & (gf::NULLGP | gf::ATTACHED | gf::FIXPP)) return;
  Point p = LoadPoint(A, IA, rs);
  p.qw = Qsum(A, rs);
  Qsum(A, rs) = 0;
  // Without pore volume or fluid stiffness the change has no pressure to go to.
  if (!(p.v > 0) || !(p.kw > 0) || !(p.sw * p.kn + (1.0 - p.sw) * p.kw > 0)) return;
  Result res;
  MechUpdate(p, res);
  Pw(A, rs) = static_cast<Real>(res.pw);
  Pn(A, rs) = static_cast<Real>(res.pn);
  Sat(A, rs) = static_cast<Real>(res.sw);
}

void TPMECH(Real* A, int32_t* IA) {
  gwf::EachGridPoint([&](int32_t rs) { TPPTMECH(A, IA, rs); });
  TPMATT(A, IA);
  ZPP2PH(A, IA);
}
