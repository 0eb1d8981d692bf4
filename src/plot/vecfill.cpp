// Vector-plot fillers: creep velocities, two-phase specific discharges and reaction forces
// into the scratch words 30 and 31.
#include "flow/tpflow.h"
#include "records/config.h"
#include "grid/recaddr.h"
#include "listing/zonequant.h"
#include "models/modelif.h"
#include "plot/items.h"
#include "plot/vecfill.h"
#include "records/gridrec.h"
#include "records/gpb.h"

// Each filler writes one vector per grid point or zone into the two scratch words, replacing what
// was there, so its result must be used before another filler or a calculation step reuses them.
// Velocities and reactions cover the grid points, discharges the zones.
void VELVEC(Real* A, int32_t*) {
  // A zero creep step would divide by zero, so the stored words are then copied unchanged.
  const bool creep = cfg.icreep != 0 && sc.crdt != 0;
  const double dt = sc.crdt;
  for (int32_t i = 1; i <= grd.igpts; ++i)
    for (int32_t j = 1; j <= grd.jgpts; ++j) {
      const int32_t rs = GPREC(i, j);
      double vx = A[rs + gw::XVEL], vy = A[rs + gw::YVEL];
      if (creep) {
        vx /= dt;
        vy /= dt;
      }
      A[rs + gw::SCRATCH] = static_cast<Real>(vx);
      A[rs + gw::SCRATCH + 1] = static_cast<Real>(vy);
    }
}

void NWFLOWV(Real* A, int32_t* IA, int32_t fluid) {
  // The gravity terms of both fluids are set before the loop calls ZQFLOW2.
  tpgrav.igrav = mset.gravx != 0 || mset.gravy != 0 ? 1 : 0;
  tpgrav.wgx = double(mset.gravx) * mset.rhow;
  tpgrav.wgy = double(mset.gravy) * mset.rhow;
  tpgrav.nwgx = double(mset.gravx) * wat.rhonw;
  tpgrav.nwgy = double(mset.gravy) * wat.rhonw;
  const bool on = cfg.itpflo != 0 && cfg.iflowon != 0;
  for (int32_t j = 1; j <= grd.jzones; ++j)
    for (int32_t i = 1; i <= grd.izones; ++i) {
      const int32_t zs = GPREC(i, j);
      double qx = 0, qy = 0;
      // With flow off the zeros are still stored, clearing old scratch values.
      if (on) ZQFLOW2(A, IA, zs, qx, qy, fluid);
      A[zs + gw::SCRATCH] = static_cast<Real>(qx);
      A[zs + gw::SCRATCH + 1] = static_cast<Real>(qy);
    }
}

void ReactionForceVectors(Real* A, int32_t* IA) {
  // Has to come first: the loop only clears and scales what the scratch words already hold.
  GPSLOTCP(A, IA);
  const bool axi = cfg.iaxsym != 0;
  for (int32_t i = 1; i <= grd.igpts; ++i)
    for (int32_t j = 1; j <= grd.jgpts; ++j) {
      const int32_t rs = GPREC(i, j);
      const int32_t flags = IA[rs + gw::FLAGS];
      if ((flags & gf::STRUCT) == 0) {
        if ((flags & gf::FIXX) == 0) A[rs + gw::SCRATCH] = 0;
        if ((flags & gf::FIXY) == 0) A[rs + gw::SCRATCH + 1] = 0;
      }
      if (!axi) continue;
      double r = double(A[rs + gw::X]) + A[rs + gw::XLS];
      // A zero radius would wipe out the reactions on the axis; with the next point at 2 the
      // factor is 0.5. The last column has no next point.
      if (r == 0.0 && i < grd.igpts) {
        const int32_t next = GPREC(i + 1, j);
        r = 0.25 * (double(A[next + gw::X]) + A[next + gw::XLS]);
      }
      A[rs + gw::SCRATCH] = static_cast<Real>(A[rs + gw::SCRATCH] * r);
      A[rs + gw::SCRATCH + 1] = static_cast<Real>(A[rs + gw::SCRATCH + 1] * r);
    }
}
