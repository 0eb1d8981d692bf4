// Two-phase fluids in the free-field columns: conductances, pore volumes and the flow-step
// check; 1-D flow of both fluids between the two grid points of each column zone, with
// gravity and upstream relative permeabilities; the grid-point updates of a flow sub-step
// and of the mechanical coupling, and the zone pore pressures. The columns are one unit
// wide, as their masses and forces are.
#include <algorithm>
#include <cmath>
#include <string>

#include "boundary/boundary.h"
#include "boundary/ffield.h"
#include "flow/flow.h"
#include "flow/tpflow.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/pager.h"
#include "grid/recaddr.h"
#include "records/gridrec.h"
#include "records/gpb.h"

using namespace tpf;

namespace {

inline double PosY(const Real* A, int32_t rs) { return double(A[rs + gw::Y]) + A[rs + gw::YLS]; }
inline int32_t Rows(int side) { return side == 1 ? ffg.nffl : ffg.nffr; }
inline bool Live(const int32_t* IA, int32_t zs) { return IA[zs + gw::MODEL] != gm::NULLMODEL; }

// fn(row record) over rows 1..last of both columns.
template <class Fn>
void EachRow(int32_t last, Fn fn) {
  for (int side = 1; side <= 2; ++side)
    for (int32_t j = 1; j <= last; ++j) fn(FFROW(side, j));
}

// fn(row record) over the rows 1..n of both columns.
template <class Fn>
void EachColumnRow(Fn fn) {
  for (int side = 1; side <= 2; ++side)
    for (int32_t j = 1; j <= Rows(side); ++j) fn(FFROW(side, j));
}

// fn(zone record, record above) over the non-null zones 1..n-1 of both columns.
template <class Fn>
void EachColumnZone(const int32_t* IA, Fn fn) {
  for (int side = 1; side <= 2; ++side)
    for (int32_t j = 1; j < Rows(side); ++j) {
      const int32_t r = FFROW(side, j);
      if (Live(IA, r)) fn(r, FFROW(side, j + 1));
    }
}

void ZeroSums(Real* A) {
  EachRow(grd.jzones + 1, [&](int32_t r) {
    Qsum(A, r) = 0;
    Qsum2(A, r) = 0;
  });
}

// Pore pressure of the zone between rows r and u: the wetting pressure weighted by the
// mean saturation, the non-wetting one by the rest.
double ZonePp(Real* A, int32_t r, int32_t u) {
  const double s = 0.5 * (double(Sat(A, r)) + Sat(A, u));
  return s * 0.5 * (double(Pw(A, r)) + Pw(A, u)) + (1.0 - s) * 0.5 * (double(Pn(A, r)) + Pn(A, u));
}

// Upstream weighting of the two flows of a zone: the outflows (q > 0) shared in proportion
// to w; the outflow-weighted mean of w (0 without outflow).
double Upstream(double q[2], const double w[2]) {
  double s1 = 0, s2 = 0;
  for (int k = 0; k < 2; ++k)
    if (q[k] > 0.0) {
      s1 += q[k];
      s2 += q[k] * w[k];
    }
  if (s2 > 0.0)
    for (int k = 0; k < 2; ++k)
      if (q[k] > 0.0) q[k] = s1 / s2 * q[k] * w[k];
  return s1 > 0.0 ? s2 / s1 : 0.0;
}

// Flows of both fluids in the zone between rows r and u into their qsum and qsum2.
void ZoneFlow(Real* A, int32_t r, int32_t u, bool gravity) {
  const double dy = PosY(A, u) - PosY(A, r);
  if (!(dy > 0)) return;
  const double c = Wk22(A, r) / dy;
  const double sw[2] = {Sat(A, r), Sat(A, u)};
  const double sr = 0.5 * (double(Rsat(A, r)) + Rsat(A, u));
  const double m = 0.5 * (double(Vga(A, r)) + Vga(A, u));
  // Potentials with the lower grid point as the gravity reference.
  auto flows = [&](double p1, double p2, double rho, double q[2]) {
    if (gravity) p2 -= double(mset.gravy) * rho * dy;
    q[0] = c * (p1 - p2);
    q[1] = -q[0];
  };
  double q[2];
  flows(Pw(A, r), Pw(A, u), mset.rhow, q);
  const double su = Upstream(q, sw);
  const double krw = Krw(su, sr, m, 0.5 * (double(Vgpcw(A, r)) + Vgpcw(A, u)));
  Qsum(A, r) = static_cast<Real>(Qsum(A, r) + krw * q[0]);
  Qsum(A, u) = static_cast<Real>(Qsum(A, u) + krw * q[1]);
  if (fset.ionephs != 0) return;
  flows(Pn(A, r), Pn(A, u), wat.rhonw, q);
  const double sn[2] = {1.0 - sw[0], 1.0 - sw[1]};
  const double snu = Upstream(q, sn);
  const double f = Krn(snu, sr, m, 0.5 * (double(Vgpcnw(A, r)) + Vgpcnw(A, u))) * Visrat(A, r);
  Qsum2(A, r) = static_cast<Real>(Qsum2(A, r) + f * q[0]);
  Qsum2(A, u) = static_cast<Real>(Qsum2(A, u) + f * q[1]);
}

}  // namespace

void FFTPINIT(Real* A, int32_t* IA) {
  if (mp.ifflpt == 0 || cfg.itpflo == 0) return;
  EachColumnRow([&](int32_t r) { TPPTINIT(A, IA, r); });
  EachColumnZone(IA, [&](int32_t r, int32_t u) {
    A[r + gw::PP] = static_cast<Real>(ZonePp(A, r, u));
  });
}

void FFTPCHK(Real* A, int32_t* IA) {
  if (mp.ifflpt == 0 || cfg.itpflo == 0) return;
  EachRow(grd.jzones + 1, [&](int32_t r) {
    Qsum(A, r) = 0;
    Qsum2(A, r) = 0;
    PoreVol(A, r) = 0;
  });
  // Conductance sums in qsum, pore volumes, and their viscosity-weighted sums in qsum2.
  EachColumnZone(IA, [&](int32_t r, int32_t u) {
    const double dy = PosY(A, u) - PosY(A, r);
    if (!(dy > 0)) return;  // the set-up has refused such a zone already (error 21)
    const double c = Wk22(A, r) / dy, v = 0.5 * dy * Poro(A, r), vis = Visrat(A, r);
    for (int32_t g : {r, u}) {
      Qsum(A, g) = static_cast<Real>(Qsum(A, g) + c);
      PoreVol(A, g) = static_cast<Real>(PoreVol(A, g) + v);
      Qsum2(A, g) = static_cast<Real>(Qsum2(A, g) + v * vis);
    }
    Real* cs = Cshare(A, r);
    cs[0] = 0.5;
    cs[1] = 0.5;
  });
  if (cfg.iflowon != 0) {
    double tmin = 1e20;
    bool found = false, zeroModulus = false;
    EachColumnRow([&](int32_t r) {
      if (IA[r + gw::FLAGS] & gf::NULLGP) return;
      const double kw = Kw(A, r), qs = Qsum(A, r), pv = PoreVol(A, r);
      // The grid-point update divides by the fluid stiffness.
      if (!(kw > 0)) zeroModulus = true;
      if (!(qs > 0 && kw > 0)) return;
      found = true;
      if (!(pv > 0)) {
        tmin = 0;
        return;
      }
      const double kn = double(Kn(A, r)) * Qsum2(A, r) / pv;
      tmin = std::min(tmin, pv / (qs * std::max(kw, kn)));
    });
    if (!found || zeroModulus || tmin == 0) {
      RAISE(found && !zeroModulus ? err::kZeroPoreVolume : err::kZeroFluidModulus);
      ZeroSums(A);
      PAGEBLNK();
      PAGELINE(" FF : GW error ");
      PAGECLR();
      return;
    }
    const double t = 0.8 * tmin;
    if (t < sc.flowdt) {
      sc.flowdt = static_cast<Real>(t);
      PAGEBLNK();
      PAGELINE(" Explicit Flow Timestep (reduced for FF) = " + ff::E(sc.flowdt, 11, 3, 1));
    }
  }
  ZeroSums(A);
  PAGECLR();
}

void FFTPFLOW(Real* A, int32_t* IA) {
  if (mp.ifflpt == 0 || cfg.itpflo == 0) return;
  const bool gravity = mset.gravx != 0 || mset.gravy != 0;
  EachColumnZone(IA, [&](int32_t r, int32_t u) { ZoneFlow(A, r, u, gravity); });
}

void FFTPPP(Real* A, int32_t* IA) {
  if (mp.ifflpt == 0 || cfg.itpflo == 0) return;
  const double dt = sc.flowdt;
  EachColumnRow([&](int32_t r) { TPPTFLOW(A, IA, r, dt); });
  // The zone pressures follow, and the total stresses with them.
  EachColumnZone(IA, [&](int32_t r, int32_t u) {
    const double p = ZonePp(A, r, u);
    const double dp = p - A[r + gw::PP];
    A[r + gw::PP] = static_cast<Real>(p);
    for (int k : {gw::TRI_SXX(0), gw::TRI_SYY(0), gw::SZZ})
      A[r + k] = static_cast<Real>(A[r + k] - dp);
  });
  ZeroSums(A);
}

void FFTPMECH(Real* A, int32_t* IA) {
  if (mp.ifflpt == 0 || cfg.itpflo == 0) return;
  EachColumnRow([&](int32_t r) { TPPTMECH(A, IA, r); });
  // The column step has put the undrained stress change into the stresses already.
  EachColumnZone(IA, [&](int32_t r, int32_t u) {
    A[r + gw::PP] = static_cast<Real>(ZonePp(A, r, u));
  });
}
