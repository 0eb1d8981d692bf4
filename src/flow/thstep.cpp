// One thermal step: conduction (and advection in th_ac zones) into the heat sums of the
// grid points, the applied thermal conditions, attached grid points, then the explicit
// temperature increments; and the clearing of the temperature change that the thermal
// strain has consumed.
#include <algorithm>
#include <cmath>

#include "boundary/apstate.h"
#include "boundary/boundary.h"
#include "flow/flow.h"
#include "flow/gwfields.h"
#include "flow/gwflow.h"
#include "flow/ifcontact.h"
#include "flow/thermal.h"
#include "frame/errors.h"
#include "interface/interface.h"
#include "models/modelif.h"
#include "records/gpb.h"

namespace {

void AddHeat(Real* A, int32_t rs, double q) {
  thf::Heat(A, rs) = static_cast<Real>(thf::Heat(A, rs) + q);
}

using ifcontact::Contact;
using ifcontact::ContactOf;
using ifcontact::NodeGrid;

void Conduct(Real* A, int32_t* IA, int32_t blk, ThermalModelRoutine model) {
  model(A, IA, blk, ModelService::kCornerFlows);
}

// Adds a third of the signed area of triangle (a, b, c) to its corners' area sums and its
// gradient pair (-dT/dy, dT/dx) to the sums.
void THTRIGRD(int a, int b, int c, double area[4], double& g0, double& g1) {
  const double* x = ftmp.x;
  const double* y = ftmp.y;
  const double* t = ftmp.p;
  --a, --b, --c;
  const double s = 0.5 * ((x[c] - x[b]) * y[a] + (x[a] - x[c]) * y[b] + (x[b] - x[a]) * y[c]);
  const double h = 0.5 / s;
  g1 += h * ((t[a] + t[b]) * (y[b] - y[a]) + (t[b] + t[c]) * (y[c] - y[b]) + (t[a] + t[c]) * (y[a] - y[c]));
  g0 += h * ((x[b] - x[a]) * (t[a] + t[b]) + (x[c] - x[b]) * (t[b] + t[c]) + (x[a] - x[c]) * (t[a] + t[c]));
  for (int k : {a, b, c}) area[k] += s / 3.0;
}

}  // namespace

// Per-zone routines of the thermal step.
static void THZCOND(Real* A, int32_t* IA, int32_t zs, int32_t blk, ThermalModelRoutine model) {
  int32_t rec[4];
  gwf::Corners(zs, rec);
  int32_t link[4];
  bool linked = false;
  for (int k = 0; k < 4; ++k) {
    ftmp.p[k] = thf::Temp(A, rec[k]);
    link[k] = thf::Inode(IA, rec[k]);
    if (link[k] != 0) linked = true;
  }
  Conduct(A, IA, blk, model);
  if (!linked) {
    for (int k = 0; k < 4; ++k) AddHeat(A, rec[k], ftmp.q[k]);
    return;
  }
  // Interface corners: half the heat from the own temperatures, half from those of the
  // grid points in contact, which also take that half.
  for (int k = 0; k < 4; ++k) AddHeat(A, rec[k], 0.5 * ftmp.q[k]);
  Contact ct[4];
  for (int k = 0; k < 4; ++k) {
    if (link[k] == 0) continue;
    ct[k] = ContactOf(A, IA, link[k]);
    if (ct[k].g1 == 0) continue;
    double t = ct[k].w1 * double(thf::Temp(A, ct[k].g1));
    if (ct[k].g2 != 0) t += ct[k].w2 * double(thf::Temp(A, ct[k].g2));
    ftmp.p[k] = t;
  }
  Conduct(A, IA, blk, model);
  for (int k = 0; k < 4; ++k) {
    const double h = 0.5 * ftmp.q[k];
    if (ct[k].g1 == 0) {
      AddHeat(A, rec[k], h);
      continue;
    }
    AddHeat(A, ct[k].g1, h * ct[k].w1);
    if (ct[k].g2 != 0) AddHeat(A, ct[k].g2, h * ct[k].w2);
  }
}

static void THZADV(Real* A, int32_t* IA, int32_t zs, int32_t blk, ThermalModelRoutine model) {
  int32_t rec[4];
  gwf::Corners(zs, rec);
  for (int k = 0; k < 4; ++k) {
    ftmp.p[k] = thf::Temp(A, rec[k]);
    ftmp.x[k] = double(A[rec[k] + gw::X]) + A[rec[k] + gw::XLS];
    ftmp.y[k] = double(A[rec[k] + gw::Y]) + A[rec[k] + gw::YLS];
  }
  double area[4] = {}, g0 = 0, g1 = 0;
  const int32_t flags = IA[zs + gw::FLAGS];
  const bool ab = (flags & gf::OFFAB) == 0, cd = (flags & gf::OFFCD) == 0;
  if (ab) {
    THTRIGRD(1, 2, 3, area, g0, g1);
    THTRIGRD(3, 4, 1, area, g0, g1);
  }
  if (cd) {
    THTRIGRD(2, 4, 1, area, g0, g1);
    THTRIGRD(4, 2, 3, area, g0, g1);
  }
  const int h = (ab ? 1 : 0) + (cd ? 1 : 0);
  if (h == 0) {
    errs.ierflg = 1;
    return;
  }
  // Mean gradient over the 2h triangles, negated: (-dT/dx, -dT/dy).
  thx.adva = -g1 / (2.0 * h);
  thx.advb = g0 / (2.0 * h);
  model(A, IA, blk, ModelService::kAdvection);
  const double t = thx.advq * mset.rhow / h;
  for (int k = 0; k < 4; ++k) AddHeat(A, rec[k], t * area[k]);
}

// Heat over attached grid points in the step.
static void THATTHT(Real* A, int32_t* IA) {
  if (mp.iatpnt == 0) return;
  gwf::EachTied(A, IA, [&](int32_t, int32_t t, int32_t m1, int32_t m2, double w1, double w2) {
    const double q = thf::Heat(A, t);
    AddHeat(A, m1, q * w1);
    AddHeat(A, m2, q * w2);
  });
  gwf::EachGroup(IA, [&](int32_t r) {
    double c = 0, q = 0;
    bool fixed = false;
    gwf::EachMember(IA, r, [&](int32_t rs) {
      const int32_t flags = IA[rs + gw::FLAGS];
      if (flags & gf::NOTHERM) return;
      if (flags & gf::FIXTEMP) fixed = true;
      const double inv = thf::Cap(A, rs);
      if (inv != 0.0) c += 1.0 / inv;
      q += thf::Heat(A, rs);
    });
    if (fixed || c == 0.0) return;
    gwf::EachMember(IA, r, [&](int32_t rs) {
      if (IA[rs + gw::FLAGS] & gf::NOTHERM) return;
      const double inv = thf::Cap(A, rs);
      thf::Heat(A, rs) = static_cast<Real>(inv != 0.0 ? (q / c) / inv : 0.0);
    });
  });
}

void THSTEP(Real* A, int32_t* IA) {
  aps.aphin = 0;
  aps.aphout = 0;
  thermrat = 0;
  sc.thtime = static_cast<Real>(sc.thtime + sc.thermdt);
  auto clear = [&]() { gwf::EachGridPoint([&](int32_t rs) { thf::Heat(A, rs) = 0; }); };

  // 2. Conduction and advection.
  for (int32_t j = 1; j <= grd.jzones; ++j) {
    for (int32_t i = 1; i <= grd.izones; ++i) {
      const int32_t zs = GPREC(i, j);
      const int32_t m = thf::Model(IA, zs);
      if (m < thm::ISOTROPIC) continue;
      const int32_t blk = thf::Block(IA, zs);
      const ThermalModelRoutine routine = THROUTINE(m);
      THZCOND(A, IA, zs, blk, routine);
      if (m != thm::AC) continue;
      THZADV(A, IA, zs, blk, routine);
      if (ERRFLG()) {
        // A zone with no triangle pair on cannot carry heat.
        RAISEIJ(err::kBadGeometry, i, j);
        clear();
        return;
      }
    }
  }

  // 3-4. Applied conditions; attached grid points.
  APPEVAL(A, IA, 2, 2);
  if (ERRFLG()) {
    clear();
    return;
  }
  THATTHT(A, IA);

  // 5-6. Heat at fixed and thermal-null grid points leaves the balance; increments.
  const double dt = sc.thermdt;
  gwf::EachGridPoint([&](int32_t rs) {
    double q = thf::Heat(A, rs);
    thf::HeatOut(A, rs) = static_cast<Real>(q);
    if (IA[rs + gw::FLAGS] & (gf::FIXTEMP | gf::NOTHERM)) {
      if (q >= 0.0) aps.aphin += q;
      else aps.aphout -= q;
      q = 0;
    }
    thf::Heat(A, rs) = static_cast<Real>(-dt * q * thf::Cap(A, rs));
  });
  const double mean = 0.5 * (aps.aphin + aps.aphout);
  if (mean != 0.0) thermrat = std::fabs(aps.aphin - aps.aphout) / mean;
  if (sc.implic != 0) THIMSOLV(A, IA);

  // 8-9. Temperatures; tied grid points follow their masters.
  double dmax = sc.dtempmx;
  gwf::EachGridPoint([&](int32_t rs) {
    const double d = thf::Heat(A, rs);
    thf::Temp(A, rs) = static_cast<Real>(thf::Temp(A, rs) + d);
    thf::DTemp(A, rs) = static_cast<Real>(thf::DTemp(A, rs) + d);
    thf::Heat(A, rs) = 0;
    dmax = std::max(dmax, std::fabs(double(thf::DTemp(A, rs))));
  });
  sc.dtempmx = static_cast<Real>(dmax);
  gwf::EachTied(A, IA, [&](int32_t, int32_t t, int32_t m1, int32_t m2, double w1, double w2) {
    thf::Temp(A, t) = static_cast<Real>(w1 * thf::Temp(A, m1) + w2 * thf::Temp(A, m2));
    thf::DTemp(A, t) = static_cast<Real>(w1 * thf::DTemp(A, m1) + w2 * thf::DTemp(A, m2));
    thf::Heat(A, t) = 0;
  });
}

void THDTCLR(Real* A, int32_t*) {
  gwf::EachGridPoint([&](int32_t rs) { thf::DTemp(A, rs) = 0; });
}
