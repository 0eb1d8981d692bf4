// Two-phase flow set-up and time step: the fields clamped before stepping, the zone
// conductance matrices and pore-volume shares, and the largest stable explicit flow step.
#include <algorithm>
#include <cmath>
#include <string>

#include "flow/flow.h"
#include "flow/gwfields.h"
#include "flow/gwflow.h"
#include "flow/tpflow.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/pager.h"
#include "grid/zonegeom.h"
#include "models/modelif.h"

using namespace tpf;

namespace tpf {

// sr must stay below 1 or the divisor vanishes; TPPTINIT caps it at 0.9. The result is not
// clamped, so callers bound it themselves: with sr = 0.2, sw = 0.6 gives 0.5 but sw = 0.1 gives
// -0.125.
double Effective(double sw, double sr) { return (sw - sr) / (1.0 - sr); }

// With m = 1 or p0 = 0 the result is the constant p0 even at full saturation, because that test
// comes first. step picks the cutoff to zero: kSaturated on sw, or Se >= 1 for the set-up. With p0
// = 1000, m = 0.5 and Se = 0.5 the result is 1000 * sqrt(4 - 1) = 1732.
double Capillary(double sw, double sr, double m, double p0, bool step) {
  if (m == 1.0 || p0 == 0.0) return p0;
  double se = Effective(sw, sr);
  if (step ? sw >= kSaturated : se >= 1.0) return 0.0;
  // The wsecap floor keeps the negative power below finite as sw falls to sr.
  se = std::clamp(se, double(wat.wsecap), 1.0);
  return p0 * std::pow(std::max(std::pow(se, -1.0 / m) - 1.0, 0.0), 1.0 - m);
}

double CapSlope(double sw, double sr, double m, double p0) {
  if (p0 == 0.0 || m == 1.0 || sw >= kSaturated) return 0.0;
  const double se = std::clamp(Effective(sw, sr), double(wat.wsecap), 1.0);
  const double x = std::pow(se, 1.0 / m);
  // x = 1 only at Se = 1, where the slope has no finite value.
  if (1.0 - x <= 0.0) return 0.0;
  // Since (1 - se)(1 - sr) = 1 - sw, the factor (1 - se) turns the slope dpc/dsw into that slope
  // times (1 - sw). FlowUpdate relies on this and divides by 1 - sw where it needs the plain
  // slope.
  return -(1.0 / m - 1.0) * p0 * (1.0 - se) / (x * std::pow(1.0 - x, m));
}

// With two phases, dd and gp match k and c of FlowUpdate, and s = 1 gives ee = 1 and a result of
// exactly k1. With one phase k2 plays no part and the result is a fraction of s * k1.
double UndrainedTerm(double s, double sr, double k1, double k2, double m, double p0) {
  double dd = 0, ee = 0;
  if (fset.ionephs == 0) {
    dd = s * k2 + (1.0 - s) * k1;
    ee = (s * k2 - (1.0 - s) * k1) / dd;
  }
  double g = 0;
  if (p0 != 0.0 && m != 1.0 && s < 0.9999) {
    double se = std::min(1.0, (s - sr) / (1.0 - sr));
    se = std::max(se, double(wat.wsecap));
    const double t = 1.0 - std::pow(se, 1.0 / m);
    if (t >= 0.0)
      g = -((1.0 - se) / (std::pow(t, m) * std::pow(se, 1.0 / m))) * (1.0 / m - 1.0) * p0;
  }
  if (fset.ionephs != 0) {
    // The cutoff keeps 1 - s away from zero. At s = 1, f = 101 and the result is k1 * 100 / 101;
    // without a capillary slope f = 1 and the result is 0.
    const double f = s < 0.9999 ? 1.0 - s * g / (k1 * (1.0 - s)) : 100.0 * s + 1.0;
    const double h = f != 0.0 ? 1.0 / f : 0.0;
    return s * k1 * (1.0 - h);
  }
  const double gp = g / dd;
  return s * k1 + (1.0 - s) * k2 + ((k1 - k2) / 2.0) * (ee - 2.0 * s + 1.0) / (1.0 - s * gp);
}

}  // namespace tpf

namespace {

std::string Value(double v, int d) { return ff::E(v, 11, d, 1); }

// TPTSTEP borrows both accumulators for conductances and weighted pore volumes, while TPZFLOW adds
// corner flows to whatever they hold, so they have to be cleared in between.
void ZeroAccumulators(Real* A) {
  gwf::EachGridPoint([&](int32_t rs) {
    Qsum(A, rs) = 0;
    Qsum2(A, rs) = 0;
  });
}

}  // namespace

void TPPTINIT(Real* A, int32_t* IA, int32_t rs) {
  const int32_t flags = IA[rs + gw::FLAGS];
  if (flags & gf::NULLGP) return;
  if (Kn(A, rs) == 0) Kn(A, rs) = static_cast<Real>(0.001 * Kw(A, rs));
  // Rsat is capped before Sat is raised to it, so that Sat >= Rsat holds for the final value and 1
  // - sr stays at least 0.1 in Effective.
  Rsat(A, rs) = std::min(Rsat(A, rs), static_cast<Real>(0.9));
  Sat(A, rs) = std::max(Sat(A, rs), Rsat(A, rs));
  if (!(flags & gf::FIXSAT)) Sat(A, rs) = std::min(Sat(A, rs), static_cast<Real>(1));
  Vga(A, rs) = std::max(std::min(Vga(A, rs), static_cast<Real>(1)), static_cast<Real>(0.1));
  Vgpcw(A, rs) = std::max(Vgpcw(A, rs), static_cast<Real>(0));
  Vgpcnw(A, rs) = std::max(Vgpcnw(A, rs), static_cast<Real>(0));
  Vgp0(A, rs) = std::fabs(Vgp0(A, rs));
  // A fixed non-wetting pressure is kept as given, so neither pressure is derived from the
  // capillary law here.
  if (flags & gf::FIXNWPP) return;
  if (flags & gf::FIXSAT) {
    Pn(A, rs) = 0;
    Sat(A, rs) = 1;
    return;
  }
  // The capillary law ties the two pressures: a seepage point has Pn = 0 and hence Pw = -pc, while
  // other points keep Pw and get Pn = Pw + pc. In one-phase mode Pn is left alone, as TPZFLOW does
  // not read it.
  const double pc = Capillary(Sat(A, rs), Rsat(A, rs), Vga(A, rs), Vgp0(A, rs), false);
  if (flags & gf::SEEPAGE) {
    Pn(A, rs) = 0;
    Pw(A, rs) = static_cast<Real>(-pc);
  } else if (fset.ionephs == 0) {
    Pn(A, rs) = static_cast<Real>(double(Pw(A, rs)) + pc);
  }
}

void TPFINIT(Real* A, int32_t* IA) {
  gwf::EachGridPoint([&](int32_t rs) { TPPTINIT(A, IA, rs); });
}

// Adds the corner flows of triangle (p, q, r) (corners 1 to 4) for the potentials ftmp.p
// into ftmp.q, with the mobility tensor of zone zs.
static void TPTRIQ(Real* A, int32_t*, int p, int q, int r, int32_t zs) {
  const double* x = ftmp.x;
  const double* y = ftmp.y;
  const double* P = ftmp.p;
  --p, --q, --r;
  // Twice the signed area. Its sign cancels in the gradients but not in the corner flows, so all
  // triangles of a zone must run round it in the same sense. g1 is dP/dx and g0 is -dP/dy.
  const double d = (x[r] - x[q]) * y[p] + (x[p] - x[r]) * y[q] + (x[q] - x[p]) * y[r];
  ftmp.g1 = ((P[p] + P[q]) * (y[q] - y[p]) + (P[q] + P[r]) * (y[r] - y[q]) +
             (P[p] + P[r]) * (y[p] - y[r])) / d;
  ftmp.g0 = ((P[p] + P[q]) * (x[q] - x[p]) + (P[q] + P[r]) * (x[r] - x[q]) +
             (P[p] + P[r]) * (x[p] - x[r])) / d;
  const double k11 = Wk11(A, zs), k12 = Wk12(A, zs), k22 = Wk22(A, zs);
  ftmp.qx = ftmp.g0 * k12 - ftmp.g1 * k11;
  ftmp.qy = ftmp.g0 * k22 - ftmp.g1 * k12;
  const double qx = ftmp.qx, qy = ftmp.qy;
  // Each corner gets half the flux across its opposite edge, positive for outflow, and the three
  // sum to zero. For (0,0), (1,0), (0,1) with unit mobility and P = x, the flows are -0.5, 0.5 and
  // 0.
  ftmp.q[p] += 0.5 * (qy * (x[q] - x[r]) - qx * (y[q] - y[r]));
  ftmp.q[q] += 0.5 * (qy * (x[r] - x[p]) - qx * (y[r] - y[p]));
  ftmp.q[r] += 0.5 * (qy * (x[p] - x[q]) - qx * (y[p] - y[q]));
}

// Conductance matrix of zone zs into its tpmat words, diagonal added to qsum of its
// corners; raises the error flag alone when both triangle pairs are off (zpf flags).
static void TPZCOND(Real* A, int32_t* IA, int32_t zs) {
  int32_t rec[4];
  gwf::Corners(zs, rec);
  for (int k = 0; k < 4; ++k) {
    ftmp.x[k] = double(A[rec[k] + gw::X]) + A[rec[k] + gw::XLS];
    ftmp.y[k] = double(A[rec[k] + gw::Y]) + A[rec[k] + gw::YLS];
  }
  const bool ab = zpf.ioffab == 0, cd = zpf.ioffcd == 0;
  // Column by column: a unit potential at corner c alone makes the four corner flows the matrix
  // entries of c. With both triangle pairs on, n = 2 averages them.
  for (int c = 1; c <= 4; ++c) {
    for (int k = 0; k < 4; ++k) ftmp.p[k] = ftmp.q[k] = 0;
    ftmp.p[c - 1] = 1;
    int n = 0;
    if (ab) {
      ++n;
      TPTRIQ(A, IA, 1, 2, 3, zs);
      TPTRIQ(A, IA, 3, 4, 1, zs);
    }
    if (cd) {
      ++n;
      TPTRIQ(A, IA, 2, 4, 1, zs);
      TPTRIQ(A, IA, 4, 2, 3, zs);
    }
    if (n == 0) {
      errs.ierflg = 1;
      return;
    }
    for (int k = 0; k < 4; ++k) ftmp.m[4 * (c - 1) + k] = ftmp.q[k] / n;
  }
  Real* m = Mat(A, zs);
  // One triangle of the matrix is enough because Wk12 serves both off-diagonal terms of the
  // tensor, which makes the matrix symmetric.
  for (int c = 1; c <= 4; ++c)
    for (int r = c; r <= 4; ++r) m[MWORD(r, c)] = static_cast<Real>(ftmp.m[4 * (r - 1) + (c - 1)]);
  for (int k = 0; k < 4; ++k) Qsum(A, rec[k]) = static_cast<Real>(Qsum(A, rec[k]) + ftmp.m[5 * k]);
}

// Pore-volume shares of zone zs into porevol (and times visrat into qsum2) of its corners,
// and its cshare fractions.
static void TPZPVOL(Real* A, int32_t* IA, int32_t zs) {
  double a = 0, b = 0, c = 0, d = 0;
  ZTRIAREA(A, IA, zs, a, b, c, d);
  const bool ab = zpf.ioffab == 0, cd = zpf.ioffcd == 0;
  const int n = (ab ? 1 : 0) + (cd ? 1 : 0);
  if (n == 0) return;
  // Each triangle gives a third of its pore volume to each of its corners, averaged over the
  // active pairs. A unit square with four triangles of 0.5 and porosity 0.3 has s = 0.05 and 0.075
  // per corner, 0.3 in all.
  const double s = Poro(A, zs) / (3.0 * n);
  const double share[4] = {
      s * ((ab ? a + b : 0.0) + (cd ? c : 0.0)),
      s * ((ab ? a : 0.0) + (cd ? c + d : 0.0)),
      s * ((ab ? a + b : 0.0) + (cd ? d : 0.0)),
      s * ((ab ? b : 0.0) + (cd ? c + d : 0.0)),
  };
  int32_t rec[4];
  gwf::Corners(zs, rec);
  const double visrat = Visrat(A, zs);
  double sum = 0;
  for (int k = 0; k < 4; ++k) {
    PoreVol(A, rec[k]) = static_cast<Real>(PoreVol(A, rec[k]) + share[k]);
    Qsum2(A, rec[k]) = static_cast<Real>(Qsum2(A, rec[k]) + share[k] * visrat);
    sum += share[k];
  }
  Real* cs = Cshare(A, zs);
  for (int k = 0; k < 4; ++k) cs[k] = static_cast<Real>(sum != 0.0 ? share[k] / sum : 0.0);
}

// Takes potentials from ftmp.p and overwrites ftmp.q with corner flows, positive out of the
// corner. The matrix must be current, so TPTSTEP has to run after a change of geometry or
// mobility.
void TPZQMAT(Real* A, int32_t*, int32_t zs) {
  const Real* m = Mat(A, zs);
  for (int k = 1; k <= 4; ++k) {
    double q = 0;
    for (int c = 1; c <= 4; ++c) q += double(m[MWORD(c, k)]) * ftmp.p[c - 1];
    ftmp.q[k - 1] = q;
  }
}

void TPTSTEP(Real* A, int32_t* IA, int print) {
  // Saved first, because sc.flowdt is overwritten with the stable step before the two are
  // compared.
  const double user = sc.flowdt;
  gwf::EachGridPoint([&](int32_t rs) {
    PoreVol(A, rs) = 0;
    Qsum(A, rs) = 0;
    Qsum2(A, rs) = 0;
  });
  for (int32_t j = 1; j <= grd.jzones; ++j) {
    for (int32_t i = 1; i <= grd.izones; ++i) {
      const int32_t zs = GPREC(i, j);
      if (IA[zs + gw::MODEL] == gm::NULLMODEL) continue;
      const int32_t flags = IA[zs + gw::FLAGS];
      zpf.ioffab = (flags & gf::OFFAB) != 0 ? 1 : 0;
      zpf.ioffcd = (flags & gf::OFFCD) != 0 ? 1 : 0;
      TPZCOND(A, IA, zs);
      // TPZCOND sets only the flag; the code and the zone's indices are added here, where i and j
      // are known.
      if (ERRFLG()) {
        RAISEIJ(err::kBadGeometry, i, j);
        ZeroAccumulators(A);
        return;
      }
      TPZPVOL(A, IA, zs);
    }
  }
  // With flow off, the matrices and pore volumes are still refreshed but the time step stays as it
  // was.
  if (cfg.iflowon == 0) {
    ZeroAccumulators(A);
    return;
  }

  // Stable step. A grid point whose wetting modulus is not positive is refused too: its
  // update divides by the fluid stiffness.
  double tmin = 1e20;
  bool any = false, zeroModulus = false;
  gwf::EachGridPoint([&](int32_t rs) {
    if (IA[rs + gw::FLAGS] & gf::NULLGP) return;
    const double kw = Kw(A, rs), qs = Qsum(A, rs), pv = PoreVol(A, rs);
    if (!(kw > 0)) zeroModulus = true;
    if (!(qs > 0 && kw > 0)) return;
    any = true;
    if (!(pv > 0)) {
      tmin = 0;
      return;
    }
    // Qsum2 / pv is the pore-volume-weighted mean of Visrat, which scales Kn to the wetting
    // mobility used in Qsum. With pv = 0.5, qs = 4e-10 and kw = 2e9 governing, the limit is 0.5 /
    // 0.8 = 0.625, and the step below becomes 0.5.
    const double kn = double(Kn(A, rs)) * Qsum2(A, rs) / pv;
    tmin = std::min(tmin, pv / (qs * std::max(kw, kn)));
  });
  if (!any || zeroModulus) {
    RAISE(err::kZeroFluidModulus);
    return;
  }
  if (tmin == 0) {
    RAISE(err::kZeroPoreVolume);
    return;
  }
  sc.flowdt = static_cast<Real>(0.8 * tmin);
  if (print != 0) {
    PAGEBLNK();
    PAGELINE(" Stable Explicit Flow Timestep = " + Value(sc.flowdt, 3));
    PAGEBLNK();
  }
  // The user's step is checked whatever SET implicit holds: two-phase flow has no implicit
  // scheme, so an unstable explicit step would run unnoticed.
  if (fset.iflwdt != 0) {
    // With a stable step of 0.5, a user step of 0.6 is dropped and its flag cleared, while 0.1 is
    // kept.
    if (user > sc.flowdt) {
      PAGELINE(" *** Warning! User specified flow timestep");
      PAGELINE(" ***          has been set to " + Value(sc.flowdt, 4));
      PAGELINE(" ***          to ensure stability");
      PAGEBLNK();
      fset.iflwdt = 0;
    } else {
      sc.flowdt = static_cast<Real>(user);
    }
  }
  if (print != 0 && cfg.idynon == 0) {
    PAGELINE(" Flow Timestep Used = " + Value(sc.flowdt, 3));
    PAGEBLNK();
  }
  ZeroAccumulators(A);
}
