// The zone half of a groundwater flow sub-step: Darcy flows of every flow zone into the
// net outflow (qsum) of its corners, then the applied groundwater conditions; and the
// specific discharge of one zone from the same corner flows.
#include <cmath>
#include <cstdlib>

#include "boundary/apstate.h"
#include "boundary/boundary.h"
#include "flow/flow.h"
#include "flow/gwfields.h"
#include "flow/gwflow.h"
#include "flow/ifcontact.h"
#include "flow/thermal.h"
#include "interface/interface.h"
#include "models/modelif.h"

namespace {

// Where corner flows go: into qsum of the grid points, or (local) only into q of the
// zone's own four corners, the grid untouched.
struct Sink {
  bool local = false;
  int32_t rec[4] = {};
  double q[4] = {};
};

void AddQ(Real* A, Sink& sink, int32_t rs, double v) {
  if (!sink.local) {
    gwf::Qsum(A, rs) = static_cast<Real>(gwf::Qsum(A, rs) + v);
    return;
  }
  for (int k = 0; k < 4; ++k)
    if (sink.rec[k] == rs) sink.q[k] += v;
}

// Outflows for the corner pressures p through the zone's matrix.
void Matrix(Real* A, int32_t* IA, int32_t blk, FluidModelRoutine model, const double p[4],
            double q[4]) {
  for (int k = 0; k < 4; ++k) ftmp.p[k] = p[k];
  if (model == GWMODEL) {
    GwOutflows(A, blk, cfg.iaxsym != 0, ftmp.p, ftmp.q);  // gw_linear's matrix service, inline
  } else {
    model(A, IA, blk, ModelService::kCornerFlows);
  }
  for (int k = 0; k < 4; ++k) q[k] = ftmp.q[k];
}

// Outflows of an unsaturated zone: moved towards the wetter corners (total kept), then all
// scaled by H^2 (3 - 2H), H the outflow-weighted saturation.
void SaturationWeighting(double q[4], const double s[4]) {
  double sum = 0, sums = 0;
  for (int k = 0; k < 4; ++k)
    if (q[k] > 0.0) {
      sum += q[k];
      sums += q[k] * s[k];
    }
  if (sums > 0.0)
    for (int k = 0; k < 4; ++k)
      if (q[k] > 0.0) q[k] = s[k] * q[k] * sum / sums;
  const double h = sum > 0.0 ? sums / sum : 0.0;
  const double f = h * h * (3.0 - 2.0 * h);
  for (int k = 0; k < 4; ++k) q[k] *= f;
}

using ifcontact::Contact;
using ifcontact::ContactOf;
using ifcontact::NodeGrid;

void ZoneFlow(Real* A, int32_t* IA, int32_t zs, int32_t blk, FluidModelRoutine model, Sink& sink) {
  int32_t rec[4];
  gwf::Corners(zs, rec);
  for (int k = 0; k < 4; ++k) sink.rec[k] = rec[k];
  const bool weighted = fset.lambda > 0 && sc.ifastfl != 0;
  const double lam = fset.lambda;
  double p[4], s[4], x[4], y[4], sbar = 0;
  bool iface = false;
  for (int k = 0; k < 4; ++k) {
    p[k] = gwf::Pp(A, rec[k]);
    if (weighted) p[k] = lam * p[k] + (1.0 - lam) * gwf::PpKeep(A, rec[k]);
    s[k] = gwf::Sat(A, rec[k]);
    sbar += 0.25 * s[k];
    x[k] = double(A[rec[k] + gw::X]) + A[rec[k] + gw::XLS];
    y[k] = double(A[rec[k] + gw::Y]) + A[rec[k] + gw::YLS];
    if (gwf::Inode(IA, rec[k]) != 0) iface = true;
  }
  // The zone threshold 0.9999 is held in single precision.
  const bool unsat = sbar <= static_cast<double>(0.9999f);
  const bool grav = gwgrav.igwgrav != 0;
  double c = 0, d = 0;
  if (grav) {
    c = gwgrav.rhogx;
    d = gwgrav.rhogy;
    if (cfg.itherm != 0 && thf::Model(IA, zs) == thm::AC) {
      // Fluid density of a th_ac zone follows its mean temperature.
      double t = 0;
      for (int k = 0; k < 4; ++k) t += thf::Temp(A, rec[k]);
      thx.dtemp = 0.25 * t;
      THADVCON(A, IA, thf::Block(IA, zs), ModelService::kFluidDensity);
      c *= thx.dratio;
      d *= thx.dratio;
    } else if (sc.ifastfl == 0) {
      c *= sbar;
      d *= sbar;
    }
  }
  const bool anyP = p[0] != 0.0 || p[1] != 0.0 || p[2] != 0.0 || p[3] != 0.0;
  double q[4] = {0, 0, 0, 0};
  auto reduce = [&](int k) { p[k] -= (x[k] - x[2]) * c + (y[k] - y[2]) * d; };
  if (grav && unsat && anyP && !iface) {
    // Unsaturated flux path: edge pressures of a partly wet zone.
    const double ss = (x[0] - x[2]) * (y[1] - y[3]) - (y[0] - y[2]) * (x[1] - x[3]);
    auto edge = [&](int a, int b) {
      const double pa = p[a - 1], pb = p[b - 1];
      if (pa != 0.0 && pb != 0.0) return 0.5 * (pa + pb);
      if (pa != 0.0) return pa * (s[b - 1] + 1.0) / 4.0;
      if (pb != 0.0) return pb * (s[a - 1] + 1.0) / 4.0;
      return 0.0;
    };
    const double e14 = edge(1, 4), e21 = edge(2, 1), e32 = edge(3, 2), e43 = edge(4, 3);
    const double r = -(((y[0] - y[3]) * e14 + (y[1] - y[0]) * e21 + (y[2] - y[1]) * e32 +
                        (y[3] - y[2]) * e43) / ss - c / 2.0);
    const double t = ((x[0] - x[3]) * e14 + (x[1] - x[0]) * e21 + (x[2] - x[1]) * e32 +
                      (x[3] - x[2]) * e43) / ss + d / 2.0;
    const double k11 = A[blk + gfb::K11], k22 = A[blk + gfb::K22], k12 = A[blk + gfb::K12];
    const double u = r * k11 + t * k12, v = r * k12 + t * k22;
    q[0] = (y[3] - y[1]) * u - (x[3] - x[1]) * v;
    q[1] = (y[0] - y[2]) * u - (x[0] - x[2]) * v;
    q[2] = (y[1] - y[3]) * u - (x[1] - x[3]) * v;
    q[3] = (y[2] - y[0]) * u - (x[2] - x[0]) * v;
    SaturationWeighting(q, s);
    for (int k = 0; k < 4; ++k) AddQ(A, sink, rec[k], q[k]);
    return;
  }
  if (grav) {
    reduce(0);
    reduce(1);
    reduce(3);
  }
  Matrix(A, IA, blk, model, p, q);
  if (unsat) SaturationWeighting(q, s);
  if (!iface) {
    for (int k = 0; k < 4; ++k) AddQ(A, sink, rec[k], q[k]);
    return;
  }
  // Interface corners: half the flow from the own pressures, half from the pressures of
  // the grid points the corners are in contact with, which also take that half.
  for (int k = 0; k < 4; ++k) AddQ(A, sink, rec[k], 0.5 * q[k]);
  Contact ct[4];
  for (int k = 0; k < 4; ++k) {
    const int32_t n = gwf::Inode(IA, rec[k]);
    if (n == 0) continue;
    ct[k] = ContactOf(A, IA, n);
    if (ct[k].g1 == 0) continue;
    p[k] = ct[k].w1 * double(gwf::Pp(A, ct[k].g1));
    if (ct[k].g2 != 0) p[k] += ct[k].w2 * double(gwf::Pp(A, ct[k].g2));
    if (grav && k != 2) reduce(k);
  }
  Matrix(A, IA, blk, model, p, q);
  if (unsat) SaturationWeighting(q, s);
  for (int k = 0; k < 4; ++k) {
    const double h = 0.5 * q[k];
    if (ct[k].g1 == 0) {
      AddQ(A, sink, rec[k], h);
      continue;
    }
    AddQ(A, sink, ct[k].g1, h * ct[k].w1);
    if (ct[k].g2 != 0) AddQ(A, sink, ct[k].g2, h * ct[k].w2);
  }
}

}  // namespace

void GWGRAVSET() {
  gwgrav.igwgrav = (mset.gravx != 0 || mset.gravy != 0) && mset.rhow != 0 ? 1 : 0;
  gwgrav.rhogx = double(mset.gravx) * mset.rhow;
  gwgrav.rhogy = double(mset.gravy) * mset.rhow;
}

void GWZFLOW(Real* A, int32_t* IA, int32_t zs, int32_t blk, FluidModelRoutine model) {
  Sink sink;
  ZoneFlow(A, IA, zs, blk, model, sink);
}

void GwZoneHalfBegin(Real* A) {
  // flowin and flowout are the applied-condition tallies, which also take the fixed-pressure
  // flows of the grid-point half.
  aps.apqin = 0;
  aps.apqout = 0;
  flowrat = 0;
  sc.gwtime = static_cast<Real>(sc.gwtime + sc.flowdt);
  GWGRAVSET();
  if (fset.lambda > 0 && sc.ifastfl != 0)
    gwf::EachGridPoint([&](int32_t rs) { gwf::PpKeep(A, rs) = gwf::Pp(A, rs); });
}

void GwZoneFlowRow(Real* A, int32_t* IA, int32_t j) {
  for (int32_t i = 1; i <= grd.izones; ++i) {
    const int32_t zs = GPREC(i, j);
    if (gwf::FluidModel(IA, zs) > 1) GWZFLOW(A, IA, zs, gwf::FluidBlock(IA, zs), GWMODEL);
  }
}

void GWZSTEP(Real* A, int32_t* IA) {
  GwZoneHalfBegin(A);
  for (int32_t j = 1; j <= grd.jzones; ++j) GwZoneFlowRow(A, IA, j);
  APPEVAL(A, IA, 3, 2);
  if (sc.implic == 0) return;
  // Implicit scheme: the explicit pore-pressure increments, then the solve.
  GWATTIMP(A, IA);
  gwf::EachGridPoint([&](int32_t rs) {
    const int32_t flags = gwf::Flags(IA, rs);
    Real& q = gwf::Qsum(A, rs);
    gwf::Qkeep(A, rs) = (flags & gf::NOFLUID) ? Real(0) : q;
    const double v = gwf::PoreVol(A, rs);
    if (!(flags & (gf::NOFLUID | gf::FIXPP)) && v > 0.0)
      q = static_cast<Real>(-(double(q) * gwf::Fmod(A, rs) * sc.flowdt) / v);
    else
      q = 0;
  });
  GWIMSOLV(A, IA);
}

void ZQFLOW(Real* A, int32_t* IA, int32_t zs, double& qx, double& qy) {
  qx = qy = 0;
  if (gwf::FluidModel(IA, zs) <= 1) return;
  Sink sink;
  sink.local = true;
  ZoneFlow(A, IA, zs, gwf::FluidBlock(IA, zs), GWMODEL, sink);
  const double* q = sink.q;
  double x[4], y[4];
  for (int k = 0; k < 4; ++k) {
    x[k] = double(A[sink.rec[k] + gw::X]) + A[sink.rec[k] + gw::XLS];
    y[k] = double(A[sink.rec[k] + gw::Y]) + A[sink.rec[k] + gw::YLS];
  }
  const double a = x[1] - x[3], b = y[3] - y[1], c = x[2] - x[0], d = y[0] - y[2];
  const double e = x[3] - x[1], f = y[1] - y[3], g = x[0] - x[2], h = y[2] - y[0];
  const double det[4] = {a * d - c * b, c * f - d * e, e * h - f * g, g * b - a * h};
  double dmax = 0;
  for (double v : det) dmax = std::max(dmax, std::fabs(v));
  if (dmax == 0.0) return;
  const double tol = dmax / 10.0;
  double sx = 0, sy = 0;
  int n = 0;
  if (std::fabs(det[0]) > tol) {
    ++n;
    sx += (q[0] * c - q[1] * a) / det[0];
    sy += (q[1] * b - q[0] * d) / det[0];
  }
  if (std::fabs(det[1]) > tol) {
    ++n;
    sx += (q[1] * e - q[2] * c) / det[1];
    sy += (q[2] * d - q[1] * f) / det[1];
  }
  if (std::fabs(det[2]) > tol) {
    ++n;
    sx += (q[2] * g - q[3] * e) / det[2];
    sy += (q[3] * f - q[2] * h) / det[2];
  }
  if (std::fabs(det[3]) > tol) {
    ++n;
    sx += (q[3] * a - q[0] * g) / det[3];
    sy += (q[0] * h - q[3] * b) / det[3];
  }
  if (n == 0) return;
  qx = -2.0 * sx / n;
  qy = -2.0 * sy / n;
}
