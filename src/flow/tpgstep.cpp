// The grid-point half of a two-phase flow sub-step: new saturations and pressures from the
// net outflows of both fluids, the attachments, the flow-imbalance ratio, and the zone pore
// pressures with the total-stress correction.
#include <cmath>

#include "boundary/apstate.h"
#include "flow/flow.h"
#include "flow/gwfields.h"
#include "flow/tpflow.h"
#include "flow/tppoint.h"

using namespace tpf;

namespace {

// A fixed or seeping grid point's net outflow is fluid let into the grid.
void Tally(double q) {
  if (q >= 0.0) aps.apqin += q;
  else aps.apqout -= q;
}

}  // namespace

// Attached grid points in the flow sub-step.
static void TPGATT(Real* A, int32_t* IA) {
  const double dt = sc.flowdt;
  gwf::EachGroup(IA, [&](int32_t r) {
    int n = 0;
    Point g = SumGroupPoint(A, IA, r, n);
    if (n == 0 || !(g.v > 0)) return;
    const Result res = FlowUpdate(g, dt);
    if (res.tally) Tally(res.qw);
    StoreGroup(A, IA, r, res);
  });
  TiedFromMasters(A, IA);
}

namespace {

// New saturation and pressures of one free grid point from its net outflows (its kept
// outflows already set); false, and nothing changed, for a point left alone.
bool UpdatePoint(Real* A, int32_t* IA, int32_t rs, double dt, Result& res) {
  if (IA[rs + gw::FLAGS] & (gf::NULLGP | gf::ATTACHED)) return false;
  Point p = LoadPoint(A, IA, rs);
  // A grid point without pore volume has nothing to update.
  if (!(p.v > 0)) return false;
  p.qw = Qsum(A, rs);
  p.qn = Qsum2(A, rs);
  res = FlowUpdate(p, dt);
  Qkeep(A, rs) = static_cast<Real>(Qkeep(A, rs) + res.dqkeep);
  Qkeep2(A, rs) = static_cast<Real>(Qkeep2(A, rs) + res.dqkeep2);
  Pw(A, rs) = static_cast<Real>(res.pw);
  Pn(A, rs) = static_cast<Real>(res.pn);
  Sat(A, rs) = static_cast<Real>(res.sw);
  return true;
}

}  // namespace

void TPPTFLOW(Real* A, int32_t* IA, int32_t rs, double dt) {
  Qkeep(A, rs) = Qsum(A, rs);
  Qkeep2(A, rs) = Qsum2(A, rs);
  Result res;
  UpdatePoint(A, IA, rs, dt, res);
}

void TPGSTEP(Real* A, int32_t* IA) {
  const double dt = sc.flowdt;
  gwf::EachGridPoint([&](int32_t rs) {
    Qkeep(A, rs) = Qsum(A, rs);
    Qkeep2(A, rs) = Qsum2(A, rs);
  });
  gwf::EachGridPoint([&](int32_t rs) {
    Result res;
    if (UpdatePoint(A, IA, rs, dt, res) && res.tally) Tally(res.qw);
  });
  TPGATT(A, IA);
  const double mean = 0.5 * (aps.apqin + aps.apqout);
  if (mean != 0.0) flowrat = std::fabs(aps.apqin - aps.apqout) / mean;

  gwf::EachZone([&](int32_t zs) {
    if (IA[zs + gw::MODEL] == gm::NULLMODEL) return;
    int32_t rec[4];
    gwf::Corners(zs, rec);
    double s = 0, pw = 0, pn = 0;
    for (int32_t r : rec) {
      s += 0.25 * Sat(A, r);
      pw += 0.25 * Pw(A, r);
      pn += 0.25 * Pn(A, r);
    }
    const double p = (1.0 - s) * pn + s * pw;
    const double dp = p - A[zs + gw::PP];
    A[zs + gw::PP] = static_cast<Real>(p);
    const int32_t flags = IA[zs + gw::FLAGS];
    for (int t = 0; t < 4; ++t) {
      if ((t < 2 && (flags & gf::OFFAB)) || (t >= 2 && (flags & gf::OFFCD))) continue;
      for (int w : {gw::TRI_SXX(t), gw::TRI_SYY(t), gw::TRI_SZZ(t)})
        A[zs + w] = static_cast<Real>(A[zs + w] - dp);
    }
  });
  gwf::EachGridPoint([&](int32_t rs) {
    Qsum(A, rs) = 0;
    Qsum2(A, rs) = 0;
  });
}
