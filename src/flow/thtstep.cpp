// The thermal time step: zone conductance matrices and thermal capacities, the flow data
// of th_ac zones, and the largest stable explicit thermal step with the user's step.
#include <algorithm>
#include <cmath>
#include <string>

#include "boundary/boundary.h"
#include "flow/flow.h"
#include "flow/gwfields.h"
#include "flow/gwflow.h"
#include "flow/thermal.h"
#include "flow/tpflow.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/pager.h"
#include "grid/zonegeom.h"
#include "models/modelif.h"
#include "records/gpb.h"

namespace {

// The least stable step: the single-precision value of 1e20.
constexpr double kNoStep = static_cast<double>(1.0e20f);

// Returns the corner positions through the shared ftmp.x and ftmp.y. Each sum of the two stored
// words is formed in double, so a small second word is not rounded away.
void CornerCoords(const Real* A, const int32_t rec[4]) {
  for (int k = 0; k < 4; ++k) {
    ftmp.x[k] = double(A[rec[k] + gw::X]) + A[rec[k] + gw::XLS];
    ftmp.y[k] = double(A[rec[k] + gw::Y]) + A[rec[k] + gw::YLS];
  }
}

// Puts the zone's overlay flags in zpf, where 1 means the pair is off. THZMAT and THZCAP read them
// there, so this has to run before both for the same zone.
void SetOverlays(const int32_t* IA, int32_t zs) {
  const int32_t flags = IA[zs + gw::FLAGS];
  zpf.ioffab = (flags & gf::OFFAB) != 0 ? 1 : 0;
  zpf.ioffcd = (flags & gf::OFFCD) != 0 ? 1 : 0;
}

}  // namespace

// Adds one triangle's corner flows to ftmp.q for the temperatures in ftmp.p. It accumulates, so
// the caller clears q first. The corners are numbered from 1.
static void THTRIMAT(Real* A, int32_t* IA, int a, int b, int c, int32_t blk, ThermalModelRoutine model) {
  const double* x = ftmp.x;
  const double* y = ftmp.y;
  const double* t = ftmp.p;
  --a, --b, --c;
  // The area is signed by the turning sense of a, b, c. The sign cancels in the gradient but not
  // in the corner flows, so the calls in THZMAT must list their corners in one sense.
  const double area = 0.5 * ((x[c] - x[b]) * y[a] + (x[a] - x[c]) * y[b] + (x[b] - x[a]) * y[c]);
  const double h = 0.5 / area;
  ftmp.g1 = h * ((t[a] + t[b]) * (y[b] - y[a]) + (t[b] + t[c]) * (y[c] - y[b]) +
                 (t[a] + t[c]) * (y[a] - y[c]));
  ftmp.g0 = h * ((x[b] - x[a]) * (t[a] + t[b]) + (x[c] - x[b]) * (t[b] + t[c]) +
                 (x[a] - x[c]) * (t[a] + t[c]));
  model(A, IA, blk, ModelService::kFlux);
  const double qx = ftmp.qx, qy = ftmp.qy;
  const int k[3] = {a, b, c};
  for (int n = 0; n < 3; ++n) {
    const int s = k[n], u = k[(n + 1) % 3], v = k[(n + 2) % 3];
    if (cfg.iaxsym == 0) {
      // A corner's flow depends on the side opposite it. The three sides close, so the three flows
      // sum to zero and the triangle neither gains nor loses heat.
      ftmp.q[s] += 0.5 * (qy * (x[u] - x[v]) - qx * (y[u] - y[v]));
    } else {
      // The corner's own radius counts twice: radii 1 (own), 2 and 3 give (2 + 2 + 3) / 4 = 1.75.
      // The area / 6 term below makes the three weighted flows sum to zero again.
      const double r = (2.0 * x[s] + x[u] + x[v]) / 4.0;
      ftmp.q[s] += 0.5 * (qy * (x[u] - x[v]) * r - qx * ((y[u] - y[v]) * r - area / 6.0));
    }
  }
}

// Per-zone routines of the time step (zone record zs, block blk, its model routine).
// THZMAT raises the error flag (no code) when neither triangle pair is on.
static void THZMAT(Real* A, int32_t* IA, int32_t zs, int32_t blk, ThermalModelRoutine model) {
  int32_t rec[4];
  gwf::Corners(zs, rec);
  CornerCoords(A, rec);
  const bool ab = zpf.ioffab == 0, cd = zpf.ioffcd == 0;
  const int n = (ab ? 1 : 0) + (cd ? 1 : 0);
  if (n == 0) {
    errs.ierflg = 1;
    return;
  }
  // Builds the matrix one column at a time: a temperature of 1 at corner c and 0 at the others
  // makes the resulting corner flows column c.
  for (int c = 1; c <= 4; ++c) {
    for (int k = 0; k < 4; ++k) ftmp.q[k] = ftmp.p[k] = 0;
    ftmp.p[c - 1] = 1;
    if (ab) {
      THTRIMAT(A, IA, 1, 2, 3, blk, model);
      THTRIMAT(A, IA, 3, 4, 1, blk, model);
    }
    if (cd) {
      THTRIMAT(A, IA, 2, 4, 1, blk, model);
      THTRIMAT(A, IA, 4, 2, 3, blk, model);
    }
    // With both pairs on the zone has been covered twice, so dividing by n averages the two
    // overlays.
    for (int l = 0; l < 4; ++l) ftmp.m[4 * (c - 1) + l] = ftmp.q[l] / n;
  }
  // Entries 0, 5, 10 and 15 are the diagonal. During this routine the heat word holds the sum of
  // conductances at a grid point, not a heat flow.
  for (int k = 0; k < 4; ++k) thf::Heat(A, rec[k]) = static_cast<Real>(thf::Heat(A, rec[k]) + ftmp.m[5 * k]);
  model(A, IA, blk, ModelService::kStoreMatrix);
}

static void THZCAP(Real* A, int32_t* IA, int32_t zs, int32_t blk, ThermalModelRoutine model) {
  double s[4];
  ZTRIAREA(A, IA, zs, s[0], s[1], s[2], s[3]);
  int32_t rec[4];
  gwf::Corners(zs, rec);
  CornerCoords(A, rec);
  // Corners of the triangles A {1,2,3}, B {1,3,4} (pair A-B), C {1,2,4}, D {2,3,4} (pair C-D).
  static constexpr int kTri[4][3] = {{1, 2, 3}, {1, 3, 4}, {1, 2, 4}, {2, 3, 4}};
  const bool on[2] = {zpf.ioffab == 0, zpf.ioffcd == 0};
  const int h = (on[0] ? 1 : 0) + (on[1] ? 1 : 0);
  if (h == 0) return;
  double share[4] = {};
  for (int t = 0; t < 4; ++t) {
    // Triangles 0 and 1 belong to pair A-B, 2 and 3 to pair C-D, hence t / 2.
    if (!on[t / 2]) continue;
    for (int n = 0; n < 3; ++n) {
      const int k = kTri[t][n] - 1;
      if (cfg.iaxsym == 0) {
        share[k] += s[t];
      } else {
        const double xo1 = ftmp.x[kTri[t][(n + 1) % 3] - 1], xo2 = ftmp.x[kTri[t][(n + 2) % 3] - 1];
        // The weights 22, 7 and 7 add up to 36, so the three corners together receive the area
        // times the sum of the radii; the later division by 3 makes that the mean radius.
        share[k] += s[t] * (22.0 * ftmp.x[k] + 7.0 * xo1 + 7.0 * xo2) / 36.0;
      }
    }
  }
  model(A, IA, blk, ModelService::kCapacity);
  // Must follow the capacity call, which supplies ftmp.por. In a plane unit square with both pairs
  // on, a corner lies in three triangles of area 0.5, so its share is 1.5 / (3 * 2) = 0.25 of the
  // zone.
  const double f = double(A[zs + gw::DENS]) * ftmp.por / (3.0 * h);
  for (int k = 0; k < 4; ++k) thf::Cap(A, rec[k]) = static_cast<Real>(thf::Cap(A, rec[k]) + f * share[k]);
}

static void THACFLOW(Real* A, int32_t* IA, int32_t zs, int32_t blk, ThermalModelRoutine model) {
  // Cleared first so that nothing from the previous zone is left in the fields a branch does not
  // set.
  thx.fqx = thx.fqy = thx.fpor = thx.fsat = 0;
  thx.frho = A[zs + gw::DENS];
  thx.frhof = mset.rhow;
  gwgrav.igwgrav = (mset.gravx != 0 || mset.gravy != 0) ? 1 : 0;
  gwgrav.rhogx = double(mset.gravx) * mset.rhow;
  gwgrav.rhogy = double(mset.gravy) * mset.rhow;
  if (cfg.igwflo != 0) {
    int32_t rec[4];
    gwf::Corners(zs, rec);
    double s = 0;
    for (int32_t r : rec) s += gwf::Sat(A, r);
    thx.fsat = 0.25 * s;
    thx.fpor = gwf::FluidModel(IA, zs) > 1 ? GWPOROS(A, IA, zs) : 0.0;
    ZQFLOW(A, IA, zs, thx.fqx, thx.fqy);
  } else if (cfg.itpflo != 0) {
    // Wetting-fluid discharge of the two-phase grid.
    tpgrav.igrav = gwgrav.igwgrav;
    tpgrav.wgx = gwgrav.rhogx;
    tpgrav.wgy = gwgrav.rhogy;
    tpgrav.nwgx = double(mset.gravx) * wat.rhonw;
    tpgrav.nwgy = double(mset.gravy) * wat.rhonw;
    int32_t rec[4];
    gwf::Corners(zs, rec);
    double s = 0;
    for (int32_t r : rec) s += tpf::Sat(A, r);
    thx.fsat = 0.25 * s;
    thx.fpor = tpf::Poro(A, zs);
    ZQFLOW2(A, IA, zs, thx.fqx, thx.fqy, 1);
  }
  model(A, IA, blk, ModelService::kAdvectionUpdate);
}

void THTSTEP(Real* A, int32_t* IA) {
  // Kept because sc.thermdt is overwritten with the stable step further down, and the two are then
  // compared.
  const double dtu = sc.thermdt;
  const bool on = cfg.ithermon != 0;
  auto finish = []() { PAGECLR(); };

  // 1-3. Implicit scheme without a step; sums cleared.
  if (sc.implic != 0 && dtu == 0 && on) {
    PAGELINE(" Warning! Timestep must be set for implicit logic");
    PAGELINE(" Explicit solution scheme used");
    sc.implic = 0;
  }
  // Both words serve as accumulators here: capacity in Cap, conductance in Heat.
  gwf::EachGridPoint([&](int32_t rs) {
    thf::Cap(A, rs) = 0;
    thf::Heat(A, rs) = 0;
  });
  if (sc.implic != 0) {
    THIMINIT(A, IA);
    if (ERRFLG()) {
      finish();
      return;
    }
  }

  // 5. Zone matrices and capacities.
  for (int32_t j = 1; j <= grd.jzones; ++j) {
    for (int32_t i = 1; i <= grd.izones; ++i) {
      const int32_t zs = GPREC(i, j);
      const int32_t m = thf::Model(IA, zs);
      if (m < thm::ISOTROPIC) continue;
      const int32_t blk = thf::Block(IA, zs);
      const ThermalModelRoutine routine = THROUTINE(m);
      SetOverlays(IA, zs);
      // The mean corner temperature has to be in thx before THZMAT and THZCAP call the model for
      // this zone.
      if (m == thm::GENERAL) {
        int32_t rec[4];
        gwf::Corners(zs, rec);
        double t = 0;
        for (int32_t r : rec) t += thf::Temp(A, r);
        thx.thzmean = 0.25 * t;
      } else if (m == thm::AC && (cfg.igwflo != 0 || cfg.itpflo != 0)) {
        THACFLOW(A, IA, zs, blk, routine);
        if (ERRFLG()) {
          finish();
          return;
        }
      }
      THZMAT(A, IA, zs, blk, routine);
      if (ERRFLG()) {
        RAISEIJ(err::kBadGeometry, i, j);
        // The heat words hold partial conductance sums at this point; left in place, the next
        // THSTEP would add to them as if they were heat.
        gwf::EachGridPoint([&](int32_t rs) { thf::Heat(A, rs) = 0; });
        finish();
        return;
      }
      THZCAP(A, IA, zs, blk, routine);
    }
  }

  // 6-7. Tied grid points lend their capacity to their masters; boundary conductances.
  gwf::EachTied(A, IA, [&](int32_t, int32_t t, int32_t m1, int32_t m2, double w1, double w2) {
    const double c = thf::Cap(A, t);
    thf::Cap(A, m1) = static_cast<Real>(thf::Cap(A, m1) + c * w1);
    thf::Cap(A, m2) = static_cast<Real>(thf::Cap(A, m2) + c * w2);
  });
  // Comes after the zone matrices and before the step search, so that boundary conductances count
  // in the local limits.
  APPCONDS(A, IA, 3);

  // 8-10. The least local step (capacity over conductance sum) and, for the implicit
  // scheme, each grid point's relaxation factor; inverse capacities.
  double dtmin = kNoStep;
  int32_t slot = imp.ithimwk;
  gwf::EachGridPoint([&](int32_t rs) {
    const int32_t flags = IA[rs + gw::FLAGS];
    const double heat = thf::Heat(A, rs);
    double g = 0;
    // Fixed and thermal-null points set no limit, and the test on heat also avoids a division by
    // zero. A capacity of 500 over a conductance of 10 gives a local step of 50.
    if (!(flags & (gf::FIXTEMP | gf::NOTHERM)) && heat > 0.0) {
      g = double(thf::Cap(A, rs)) / heat;
      dtmin = std::min(dtmin, g);
    }
    if (sc.implic != 0) {
      // With g = 3 and a user step of 2, den is 4 and the factor is 0.75 omegaw. Points that set
      // no limit have g = 0 and so get 0.
      const double den = 0.5 * dtu + g;
      A[slot + imw::W2] = static_cast<Real>(den != 0.0 ? sc.omegaw * g / den : 0.0);
      // Advances for skipped points too, so slots stay in step with the grid-point order.
      slot += imw::SLOT;
    }
    Real& cap = thf::Cap(A, rs);
    // From here on Cap holds the inverse. A zero stays zero, which makes THSTEP's temperature
    // increment vanish at a point without capacity.
    if (cap != 0) cap = static_cast<Real>(1.0 / cap);
    thf::Heat(A, rs) = 0;
  });
  if (sc.implic != 0) THIMATT(A, IA, 1);  // thermdt is still the user's step
  // Takes 80 percent of the least local step; if no grid point set a limit, this is 0.8 of
  // kNoStep.
  sc.thermdt = static_cast<Real>(0.8 * dtmin);

  // 11-12. The implicit scheme when it is needed; the user's step.
  if (sc.implic != 0 && on && (fset.ithdtu == 0 || dtu <= sc.thermdt)) {
    PAGELINE(" *** Warning! Implicit method not needed for this timestep");
    PAGELINE(" ***          Explicit method used");
    sc.implic = 0;
  }
  if (fset.ithdtu != 0) {
    // The user's step stands if thermal is off, if it is within the limit, or if the implicit
    // scheme is still on. Otherwise the computed step stays, and clearing ithdtu drops the user's
    // setting.
    if (!on || dtu <= sc.thermdt || sc.implic != 0) {
      sc.thermdt = static_cast<Real>(dtu);
    } else {
      PAGELINE(" *** Warning! Thermal Timestep has been set to " + ff::E(sc.thermdt, 11, 4, 1) +
               " to ensure stability");
      fset.ithdtu = 0;
    }
  }
  // 13-14.
  if (on && sc.isynch == 0) {
    PAGELINE(" Thermal time-step = " + ff::E(sc.thermdt, 11, 3, 1));
    PAGEBLNK();
  }
  finish();
}
