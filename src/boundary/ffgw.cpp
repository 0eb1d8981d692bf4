// Pore fluid in the free-field columns: conductances, pore volumes and the flow-step check,
// 1-D Darcy flow between the two grid points of each column zone (with gravity and the
// unsaturated weighting), the pore-pressure update of a flow sub-step, the undrained
// response to the column's volume change, and the vertical discharge of a column zone.
#include <algorithm>
#include <cmath>
#include <string>

#include "boundary/boundary.h"
#include "boundary/ffield.h"
#include "flow/flow.h"
#include "flow/gwflow.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/pager.h"
#include "grid/recaddr.h"
#include "models/modelif.h"
#include "records/gridrec.h"
#include "records/gpb.h"

namespace {

// Moves pore fluid through the free-field columns and turns volume changes into pressure and
// saturation. One flow-sum word per grid point is shared by the routines: FFGWCHK gathers
// conductances in it, FFGWFLOW flow rates and the column stress step volume changes. Each must
// therefore find it cleared, and FFGWPP or FFGWSAT uses the sums up. Both divide by the pore
// volumes that FFGWCHK builds, so that check has to run first. A positive sum means fluid leaving
// the grid point, or pore space opening there.
inline Real& W(Real* A, int32_t rs, int32_t of) { return A[rs + OPTW(of)]; }
inline Real& Pp(Real* A, int32_t rs) { return W(A, rs, cfg.ofgpp); }
inline Real& Qsum(Real* A, int32_t rs) { return W(A, rs, cfg.offlow); }
inline Real& PoreVol(Real* A, int32_t rs) { return W(A, rs, cfg.ofgw3); }
inline Real& Sat(Real* A, int32_t rs) { return W(A, rs, cfg.ofsat); }
inline Real& Fmod(Real* A, int32_t rs) { return W(A, rs, cfg.offmod); }
inline int32_t FluidModel(const int32_t* IA, int32_t rs) { return IA[rs + OPTW(cfg.ofgwmod)]; }
inline int32_t FluidBlock(const int32_t* IA, int32_t rs) { return IA[rs + OPTW(cfg.ofgwblk)]; }
inline double PosY(const Real* A, int32_t rs) { return double(A[rs + gw::Y]) + A[rs + gw::YLS]; }
inline int32_t Rows(int side) { return side == 1 ? ffg.nffl : ffg.nffr; }

// The constants of the column update are held in single precision.
const double kBig = double(float(1.0e20));
const double kSatFlow = double(float(0.9999));
// Lies just below kSaturated, so a grid point that FFGWSAT desaturates takes the unsaturated
// branch at its next update.
const double kSatCap = double(float(0.99998));
constexpr double kSaturated = 0.99999;
constexpr int32_t kLinear = 2;  // gw_linear

inline double Tiny0(double s) { return s <= 1.0e-8 ? 0.0 : s; }
inline double Clamp01(double s) { return std::min(std::max(s, 0.0), 1.0); }

// Darcy conductance k22/dy of the zone whose fluid block is blk (model service 1).
double Conductance(Real* A, int32_t* IA, int32_t blk, double dy) {
  // A unit pressure difference over dy goes in as the gradient, so the returned flux is the
  // conductance itself. The caller must rule out dy = 0; ftmp is shared scratch and is
  // overwritten.
  ftmp.g0 = 1.0 / dy;
  ftmp.g1 = 0;
  GWMODEL(A, IA, blk, ModelService::kFlux);
  return ftmp.qy;
}

// Covers every record up to last in both columns, even those above a shorter column's own top row,
// which EachColumnRow leaves out.
template <class Fn>
void EachRow(int32_t last, Fn fn) {
  for (int side = 1; side <= 2; ++side)
    for (int32_t j = 1; j <= last; ++j) fn(side, j, FFROW(side, j));
}

// Rows 1..n of both columns.
template <class Fn>
void EachColumnRow(Fn fn) {
  for (int side = 1; side <= 2; ++side)
    for (int32_t j = 1; j <= Rows(side); ++j) fn(side, j, FFROW(side, j));
}

// Zones 1..n-1 of both columns: fn(side, j, zone record, record above).
template <class Fn>
void EachColumnZone(Fn fn) {
  for (int side = 1; side <= 2; ++side)
    for (int32_t j = 1; j < Rows(side); ++j) fn(side, j, FFROW(side, j), FFROW(side, j + 1));
}

// Flow of one column zone into the flow sums of its grid points (out of the lower one
// when the upper one holds less head).
void FFGWQ(Real* A, int32_t* IA, int32_t r, int32_t u) {
  const int32_t blk = FluidBlock(IA, r);
  const double p1 = Pp(A, r);
  double p2 = Pp(A, u);
  const double s1 = Sat(A, r), s2 = Sat(A, u);
  const double sbar = 0.5 * (s1 + s2);
  const double dy = PosY(A, u) - PosY(A, r);
  if (dy == 0 || blk == 0) return;
  // Takes the hydrostatic difference off the upper pressure, so a column at rest gives q = 0. The
  // mean saturation scales the fluid weight.
  if (gwgrav.igwgrav != 0) p2 -= dy * sbar * gwgrav.rhogy;
  const double q = (p2 - p1) * A[blk + gfb::K22] / dy;
  double Q[2] = {-q, q};
  if (sbar > kSatFlow) {
    Qsum(A, r) = static_cast<Real>(Qsum(A, r) + Q[0]);
    Qsum(A, u) = static_cast<Real>(Qsum(A, u) + Q[1]);
    return;
  }
  // Only the grid point that loses fluid has a positive entry in Q, so S / T is the saturation of
  // the donor, and the rescaling returns its flow unchanged.
  const double s[2] = {s1, s2};
  double S = 0, T = 0;
  for (int k = 0; k < 2; ++k)
    if (Q[k] > 0) {
      S += Q[k] * s[k];
      T += Q[k];
    }
  if (S > 0)
    for (int k = 0; k < 2; ++k)
      if (Q[k] > 0) Q[k] = s[k] * Q[k] * T / S;
  const double rr = T > 0 ? S / T : 0.0;
  // Smooth reduction from 1 at full saturation to 0 for a dry donor: saturation 0.5 gives 0.25 * 2
  // = 0.5, and 0.8 gives 0.64 * 1.4 = 0.896. Both ends get the same factor, so no fluid is lost
  // between them.
  const double w = rr * rr * (3 - 2 * rr);
  Qsum(A, r) = static_cast<Real>(Qsum(A, r) + w * Q[0]);
  Qsum(A, u) = static_cast<Real>(Qsum(A, u) + w * Q[1]);
}

}  // namespace

void FFGWCHK(Real* A, int32_t* IA) {
  if (mp.ifflpt == 0 || cfg.igwflo == 0) return;
  const int32_t ny = grd.jzones;
  // The zone loop below only adds, and this check can run again during stepping, so old sums must
  // go first.
  EachRow(ny + 1, [&](int, int32_t, int32_t r) {
    Qsum(A, r) = 0;
    PoreVol(A, r) = 0;
  });
  EachColumnZone([&](int side, int32_t j, int32_t r, int32_t u) {
    const int32_t m = FluidModel(IA, r), blk = FluidBlock(IA, r);
    if (m <= 1 || blk == 0) return;
    double phi = 0;
    if (m == kLinear) {
      GWMODEL(A, IA, blk, ModelService::kCapacity);
      phi = A[blk + gfb::POROSITY];
    }
    const double dy = PosY(A, u) - PosY(A, r);
    if (dy <= 0) {
      PAGEBLNK();
      PAGELINE(" FFGWCHK  error : dy=0, i" + ff::I(side, 2) + " j" + ff::I(j, 4));
      return;
    }
    const double c = Conductance(A, IA, blk, dy);
    // Each grid point takes the full conductance of the zone but only half its pore volume; an
    // inner one collects from the zones below and above.
    for (int32_t g : {r, u}) {
      Qsum(A, g) = static_cast<Real>(Qsum(A, g) + c);
      PoreVol(A, g) = static_cast<Real>(PoreVol(A, g) + 0.5 * dy * phi);
    }
    // Equal weights by which ZoneStress shares the zone's volume change between its two grid
    // points.
    W(A, r, cfg.ofgwwt) = 0.5;
    W(A, r, cfg.ofgwwt + 1) = 0.5;
  });
  if (cfg.iflowon != 0) {
    double tmin = kBig;
    bool found = false;
    EachColumnRow([&](int, int32_t, int32_t r) {
      const int32_t flags = IA[r + gw::FLAGS];
      if ((flags & gf::NOFLUID) == 0) {
        const double q = Qsum(A, r), k = Fmod(A, r);
        if (q > 0 && k > 0) {
          found = true;
          // Explicit stability limit of a grid point: pore volume over conductance sum times fluid
          // modulus. With V = 0.3, q = 2e-10 and k = 2e9 it is 0.3 / 0.4 = 0.75, and the 0.8
          // factor below makes the step 0.6.
          tmin = std::min(tmin, PoreVol(A, r) / (q * k));
        }
        // A fixed pressure is first raised to the grid point's lower limit; when not zero it
        // implies full saturation. Conversely, a saturation fixed below 1 forces zero pressure.
        if (flags & gf::FIXPP) {
          Real& pp = Pp(A, r);
          pp = std::max(pp, W(A, r, cfg.ofgw10));
          if (pp != 0) Sat(A, r) = 1;
        }
        if ((flags & gf::FIXSAT) && Sat(A, r) < 1) Pp(A, r) = 0;
      }
      Qsum(A, r) = 0;
    });
    if (found && tmin != 0) {
      const double t = 0.8 * tmin;
      if (t < sc.flowdt) {
        sc.flowdt = static_cast<Real>(t);
        PAGEBLNK();
        PAGELINE(" Explicit Flow Timestep (reduced for FF) = " + ff::E(sc.flowdt, 11, 3, 1));
      }
    } else {
      RAISE(found ? err::kZeroPoreVolume : err::kZeroFluidModulus);
      PAGEBLNK();
      PAGELINE(" FF : GW error ");
      PAGECLR();
      return;
    }
  }
  // Conductances left here would be taken for flows by the next update; with flow off, nothing
  // above has cleared them.
  EachRow(ny + 1, [&](int, int32_t, int32_t r) { Qsum(A, r) = 0; });
  PAGECLR();
}

void FFGWFLOW(Real* A, int32_t* IA) {
  if (mp.ifflpt == 0 || cfg.igwflo == 0) return;
  GWGRAVSET();
  EachColumnZone([&](int, int32_t, int32_t r, int32_t u) {
    if (FluidModel(IA, r) > 1) FFGWQ(A, IA, r, u);
  });
}

void FFGWPP(Real* A, int32_t* IA) {
  if (mp.ifflpt == 0 || cfg.igwflo == 0) return;
  const double dt = sc.flowdt;
  EachColumnRow([&](int, int32_t, int32_t r) {
    Real& qs = Qsum(A, r);
    // The flow sum is saved before the word is reused below for the pressure change.
    W(A, r, cfg.ofgw8) = qs;
    const int32_t flags = IA[r + gw::FLAGS];
    const bool free = (flags & gf::FIXSAT) == 0;
    if (flags & (gf::ATTACHED | gf::NULLGP)) return;
    // The sum counts outflow, so the sign is turned to give the volume gained in this sub-step.
    const double dV = -double(qs) * dt;
    const double s = Sat(A, r), V = PoreVol(A, r), kf = Fmod(A, r), pl = W(A, r, cfg.ofgw10);
    Real& p = Pp(A, r);
    if (flags & gf::FIXPP) {
      if (free) {
        if (p != 0) Sat(A, r) = 1;
        else if (V > 0) Sat(A, r) = static_cast<Real>(Clamp01(Tiny0((s * V + dV) / V)));
      }
      qs = 0;
      return;
    }
    // A grid point without pore volume (no fluid zone beside it) keeps its state.
    if (!(V > 0)) {
      qs = 0;
      return;
    }
    if (s >= kSaturated) {
      const double p0 = p;
      double dp = kf * dV / V;
      double pn = p0 + dp;
      // Below the limit the fluid cannot hold the tension, so the deficit becomes lost saturation.
      // With kf = 1000, V = 0.5, dV = -0.05, p0 = 20 and a limit of 0: dp = -100, pn = -80,
      // saturation 0.92, pressure 0, and the change passed on is -20.
      if (pn < pl && kf > 0) {
        const double sn = Tiny0(pn / kf + 1);
        if (free) Sat(A, r) = static_cast<Real>(Clamp01(sn));
        pn = 0;
        dp = -p0;
      }
      p = static_cast<Real>(pn);
      qs = static_cast<Real>(dp);
      return;
    }
    const double vn = s * V + dV;
    if (vn < 0) {
      if (free) Sat(A, r) = 0;
      qs = 0;
    } else if (vn < V) {
      if (free) Sat(A, r) = static_cast<Real>(Tiny0(vn / V));
      qs = 0;
    } else {
      if (free) Sat(A, r) = 1;
      // Fluid beyond the pore volume is compressed into pressure: s = 0.9, V = 0.5, dV = 0.06 give
      // vn = 0.51, and with kf = 1000 the pressure is 0.01 * 1000 / 0.5 = 20.
      p = static_cast<Real>((vn - V) * kf / V);
      qs = p;
    }
  });
  EachColumnZone([&](int, int32_t, int32_t r, int32_t u) {
    if (IA[r + gw::MODEL] == gm::NULLMODEL) return;
    A[r + gw::PP] = static_cast<Real>(0.5 * (double(Pp(A, r)) + Pp(A, u)));
    const double d = 0.5 * (double(Qsum(A, r)) + Qsum(A, u));
    // Stresses are total and compression is negative, so taking the mean pressure rise off the
    // normal stresses leaves the effective stresses unchanged.
    for (int k : {gw::TRI_SXX(0), gw::TRI_SYY(0), gw::SZZ}) A[r + k] = static_cast<Real>(A[r + k] - d);
  });
  EachRow(grd.jzones + 1, [&](int, int32_t, int32_t r) { Qsum(A, r) = 0; });
}

void FFGWSAT(Real* A, int32_t* IA) {
  if (mp.ifflpt == 0 || cfg.igwflo == 0) return;
  EachColumnRow([&](int, int32_t, int32_t r) {
    const int32_t flags = IA[r + gw::FLAGS];
    if (flags & (gf::NULLGP | gf::ATTACHED | gf::FIXPP)) return;
    const bool free = (flags & gf::FIXSAT) == 0;
    // Here the word holds the volume change from ZoneStress, positive for expansion; a is thus
    // positive in compression and raises the pressure.
    const double a = -double(Qsum(A, r));
    const double s = Sat(A, r), V = PoreVol(A, r), kf = Fmod(A, r), pl = W(A, r, cfg.ofgw10);
    if (s >= kSaturated) {
      if (V > 0) {
        double p = double(Pp(A, r)) + a * kf / V;
        if (p < pl) {
          if (free && kf > 0) Sat(A, r) = static_cast<Real>(std::min(Tiny0(std::max(p / kf + 1, 0.0)), kSatCap));
          p = 0;
        }
        Pp(A, r) = static_cast<Real>(p);
      }
    } else if (free) {
      // The fluid volume s * V stays while the pore space becomes V - a: s = 0.8, V = 0.5 and an
      // expansion of 0.3 give 0.4 / 0.8 = 0.5. If the pores close entirely, the point counts as
      // saturated.
      if (V - a > 0) Sat(A, r) = static_cast<Real>(std::min(Tiny0(s * V / (V - a)), 1.0));
      else Sat(A, r) = 1;
    }
    Qsum(A, r) = 0;
  });
  EachColumnZone([&](int, int32_t, int32_t r, int32_t u) {
    if (IA[r + gw::MODEL] == gm::NULLMODEL) return;
    // Only the zone mean is refreshed; unlike in FFGWPP no stress is corrected, as ZoneStress has
    // already added the fluid's share.
    A[r + gw::PP] = static_cast<Real>(0.5 * (double(Pp(A, r)) + Pp(A, u)));
  });
}

void FFZDISCH(Real* A, int32_t* IA, int32_t r, double& q) {
  q = 0;
  if (mp.ifflpt == 0 || cfg.igwflo == 0) return;
  const int32_t blk = FluidBlock(IA, r);
  if (FluidModel(IA, r) != kLinear || blk == 0) return;
  // The row above is one grid-record row further on, so r must be a column zone's record, not the
  // top grid point's.
  const int32_t u = r + cfg.igrwid;
  const double dy = PosY(A, u) - PosY(A, r);
  if (!(dy > 0)) return;
  const double c = Conductance(A, IA, blk, dy);
  double p2 = Pp(A, u);
  if (mset.gravy != 0) p2 -= dy * double(mset.gravy) * mset.rhow * 0.5 * (double(Sat(A, r)) + Sat(A, u));
  // Positive upwards, when the lower grid point has the greater head. No saturation factor reduces
  // it, unlike the flow in FFGWQ.
  q = -(p2 - double(Pp(A, r))) * c;
}
