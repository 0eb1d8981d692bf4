// The zone half of a two-phase flow sub-step: the wetting and non-wetting corner flows of
// every zone with upstream relative permeabilities, then the applied conditions; and the
// specific discharge of one zone for either fluid.
#include <algorithm>
#include <cmath>

#include "boundary/apstate.h"
#include "boundary/boundary.h"
#include "flow/flow.h"
#include "flow/gwfields.h"
#include "flow/gwflow.h"
#include "flow/tpflow.h"
#include "frame/errors.h"

using namespace tpf;

namespace {

// Upstream weighting: the outflows (q > 0) are shared out in proportion to w, keeping their
// sum; returns the outflow-weighted mean of w (0 without outflow).
double Upstream(double q[4], const double w[4]) {
  // For outflows 2 and 1 with w = 1 and 0.5, s1 = 3 and s2 = 2.5: the flows become 2.4 and 0.6,
  // still 3 in all, and the mean is 0.833. If w is zero at every outflow corner, q stays as it is
  // and the mean is 0.
  double s1 = 0, s2 = 0;
  for (int k = 0; k < 4; ++k)
    if (q[k] > 0.0) {
      s1 += q[k];
      s2 += q[k] * w[k];
    }
  if (s2 > 0.0)
    for (int k = 0; k < 4; ++k)
      if (q[k] > 0.0) q[k] = s1 / s2 * q[k] * w[k];
  return s1 > 0.0 ? s2 / s1 : 0.0;
}

}  // namespace

namespace tpf {

// In the igardn form h is the capillary pressure over p0, so the result is exp(-1) for m = 1 and 1
// at full saturation. The other form gives, for se = m = pcw = 0.5, 0.707 * 0.134^2 = 0.0127.
double Krw(double su, double sr, double m, double pcw) {
  if (fset.igardn != 0) {
    double h = 0;
    if (m == 1.0) {
      h = 1.0;
    } else if (su != 1.0) {
      const double se = std::clamp(Effective(su, sr), double(wat.wsecap), 1.0);
      h = std::pow(std::max(std::pow(se, -1.0 / m) - 1.0, 0.0), 1.0 - m);
    }
    return std::exp(-h);
  }
  const double se = std::clamp(Effective(su, sr), 0.0, 1.0);
  const double t = 1.0 - std::pow(std::max(1.0 - std::pow(se, 1.0 / m), 0.0), m);
  return std::pow(se, pcw) * t * t;
}

// Takes the non-wetting saturation and turns it back into the wetting se. At sn = 0, se = 1 and
// the result is 0; at se = m = pcnw = 0.5 it is 0.707 * 0.75 = 0.53.
double Krn(double sn, double sr, double m, double pcnw) {
  const double se = std::clamp(Effective(1.0 - sn, sr), 0.0, 1.0);
  return std::pow(1.0 - se, pcnw) * std::pow(std::max(1.0 - std::pow(se, 1.0 / m), 0.0), 2.0 * m);
}

}  // namespace tpf

void TPGRAVW() {
  tpgrav.igrav = (mset.gravx != 0 || mset.gravy != 0) && mset.rhow != 0 ? 1 : 0;
  tpgrav.wgx = double(mset.gravx) * mset.rhow;
  tpgrav.wgy = double(mset.gravy) * mset.rhow;
}

// Adds to Qsum and Qsum2 without clearing them, so zones sharing a grid point accumulate there. It
// needs the zone's matrix and the gravity terms in tpgrav to be set beforehand.
void TPZFLOW(Real* A, int32_t* IA, int32_t zs) {
  const bool onephase = fset.ionephs != 0;
  int32_t rec[4];
  gwf::Corners(zs, rec);
  double pw[4], pn[4] = {}, sw[4], x[4], y[4];
  double sr = 0, m = 0, pcw = 0, pcnw = 0;
  for (int k = 0; k < 4; ++k) {
    const int32_t r = rec[k];
    pw[k] = Pw(A, r);
    if (!onephase) pn[k] = Pn(A, r);
    sw[k] = Sat(A, r);
    sr += 0.25 * Rsat(A, r);
    m += 0.25 * Vga(A, r);
    pcw += 0.25 * Vgpcw(A, r);
    pcnw += 0.25 * Vgpcnw(A, r);
    x[k] = double(A[r + gw::X]) + A[r + gw::XLS];
    y[k] = double(A[r + gw::Y]) + A[r + gw::YLS];
  }
  // Potentials with corner 3 as the gravity reference.
  auto potentials = [&](const double p[4], double gx, double gy) {
    for (int k = 0; k < 4; ++k) {
      ftmp.p[k] = p[k];
      // Subtracting the fluid's weight leaves equal potentials at rest: with gy = -10 and density
      // 1000, a corner 2 above corner 3 has 20000 less pressure and gets 20000 back, so nothing
      // flows.
      if (tpgrav.igrav != 0 && k != 2) ftmp.p[k] -= gx * (x[k] - x[2]) + gy * (y[k] - y[2]);
    }
  };
  double q[4];
  potentials(pw, tpgrav.wgx, tpgrav.wgy);
  TPZQMAT(A, IA, zs);
  // Copied out because the non-wetting pass reuses ftmp.p and ftmp.q.
  for (int k = 0; k < 4; ++k) q[k] = ftmp.q[k];
  const double su = Upstream(q, sw);
  const double krw = Krw(su, sr, m, pcw);
  for (int k = 0; k < 4; ++k) Qsum(A, rec[k]) = static_cast<Real>(Qsum(A, rec[k]) + krw * q[k]);
  if (onephase) return;

  potentials(pn, tpgrav.nwgx, tpgrav.nwgy);
  TPZQMAT(A, IA, zs);
  double sn[4];
  for (int k = 0; k < 4; ++k) {
    q[k] = ftmp.q[k];
    sn[k] = 1.0 - sw[k];
  }
  const double snu = Upstream(q, sn);
  // The stored matrix holds the wetting mobility; Visrat converts it for the non-wetting fluid.
  const double f = Krn(snu, sr, m, pcnw) * Visrat(A, zs);
  for (int k = 0; k < 4; ++k) Qsum2(A, rec[k]) = static_cast<Real>(Qsum2(A, rec[k]) + f * q[k]);
}

void TPZSTEP(Real* A, int32_t* IA) {
  aps.apqin = 0;
  aps.apqout = 0;
  flowrat = 0;
  sc.gwtime = static_cast<Real>(sc.gwtime + sc.flowdt);
  // Unlike TPGRAVW, this ignores rhow, since the non-wetting fluid may have weight when rhow is 0.
  tpgrav.igrav = mset.gravx != 0 || mset.gravy != 0 ? 1 : 0;
  tpgrav.wgx = double(mset.gravx) * mset.rhow;
  tpgrav.wgy = double(mset.gravy) * mset.rhow;
  if (fset.ionephs == 0) {
    tpgrav.nwgx = double(mset.gravx) * wat.rhonw;
    tpgrav.nwgy = double(mset.gravy) * wat.rhonw;
  }
  gwf::EachZone([&](int32_t zs) {
    if (IA[zs + gw::MODEL] != gm::NULLMODEL) TPZFLOW(A, IA, zs);
  });
  APPEVAL(A, IA, 3, 2);
  if (ERRFLG()) return;
  APPEVAL(A, IA, 5, 2);
}

// Borrows the corners' accumulators: it saves and clears them, lets TPZFLOW fill them with this
// zone's flows alone, then restores them. The restore comes before the early return, so a null
// zone yields zero discharge and leaves the accumulators intact.
void ZQFLOW2(Real* A, int32_t* IA, int32_t zs, double& qx, double& qy, int phase) {
  qx = qy = 0;
  int32_t rec[4];
  gwf::Corners(zs, rec);
  double keep[4], keep2[4];
  for (int k = 0; k < 4; ++k) {
    keep[k] = Qsum(A, rec[k]);
    keep2[k] = Qsum2(A, rec[k]);
    Qsum(A, rec[k]) = 0;
    Qsum2(A, rec[k]) = 0;
  }
  const bool live = IA[zs + gw::MODEL] != gm::NULLMODEL;
  if (live) TPZFLOW(A, IA, zs);
  double n[4], x[4], y[4];
  for (int k = 0; k < 4; ++k) {
    n[k] = phase == 1 ? Qsum(A, rec[k]) : Qsum2(A, rec[k]);
    x[k] = double(A[rec[k] + gw::X]) + A[rec[k] + gw::XLS];
    y[k] = double(A[rec[k] + gw::Y]) + A[rec[k] + gw::YLS];
    Qsum(A, rec[k]) = static_cast<Real>(keep[k]);
    Qsum2(A, rec[k]) = static_cast<Real>(keep2[k]);
  }
  if (!live) return;
  const double x1 = x[0], x2 = x[1], x3 = x[2], x4 = x[3];
  const double y1 = y[0], y2 = y[1], y3 = y[2], y4 = y[3];
  // Each entry is the determinant for solving qx and qy from two neighbouring corner flows. All
  // four expand to the same cross product of the diagonals, so a zero dmax means a zone without
  // area.
  const double d[4] = {
      (x2 - x4) * (y1 - y3) - (x3 - x1) * (y4 - y2),
      (x3 - x1) * (y2 - y4) - (y1 - y3) * (x4 - x2),
      (x4 - x2) * (y3 - y1) - (y2 - y4) * (x1 - x3),
      (y4 - y2) * (x1 - x3) - (x2 - x4) * (y3 - y1),
  };
  double dmax = 0;
  for (double v : d) dmax = std::max(dmax, std::fabs(v));
  if (dmax == 0.0) return;
  const double n1 = n[0], n2 = n[1], n3 = n[2], n4 = n[3];
  const double ax[4] = {
      n1 * (x3 - x1) - n2 * (x2 - x4), n2 * (x4 - x2) - n3 * (x3 - x1),
      n3 * (x1 - x3) - n4 * (x4 - x2), n4 * (x2 - x4) - n1 * (x1 - x3),
  };
  const double ay[4] = {
      n2 * (y4 - y2) - n1 * (y1 - y3), n3 * (y1 - y3) - n2 * (y2 - y4),
      n4 * (y2 - y4) - n3 * (y3 - y1), n1 * (y3 - y1) - n4 * (y4 - y2),
  };
  double sx = 0, sy = 0;
  int u = 0;
  for (int k = 0; k < 4; ++k) {
    if (!(std::fabs(d[k]) > 0.1 * dmax)) continue;
    sx += ax[k] / d[k];
    sy += ay[k] / d[k];
    ++u;
  }
  if (u == 0) return;
  // On a unit square with corners in counterclockwise order from (0,0), flows 1, -1, -1, 1 give ax
  // / d = 2 / -2 = -1 four times, so qx = 2.
  qx = -2.0 * sx / u;
  qy = -2.0 * sy / u;
}
