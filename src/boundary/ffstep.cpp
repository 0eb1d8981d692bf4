// Free-field step: both columns advanced as 1-D columns in shear and vertical
// compression; the boundary beside them is loaded with the column stresses, the
// equilibrium forces and the coupling dashpots; 3-D damping of the inner grid points.
#include <algorithm>
#include <cmath>

#include "boundary/boundary.h"
#include "boundary/ffield.h"
#include "flow/flow.h"
#include "flow/gwflow.h"
#include "flow/tpflow.h"
#include "frame/alloc.h"
#include "frame/errors.h"
#include "grid/recaddr.h"
#include "models/hyst.h"
#include "models/modelif.h"
#include "records/gridrec.h"
#include "records/mechstate.h"
#include "records/gpb.h"

namespace {

inline double PosY(Real* A, int32_t rs) { return double(A[rs + gw::Y]) + A[rs + gw::YLS]; }
inline int32_t Opt(int32_t of) { return OPTW(of); }
inline int32_t Rows(int side) { return side == 1 ? ffg.nffl : ffg.nffr; }
inline int32_t BoundaryColumn(int side) { return side == 1 ? 1 : ffg.iffir + 1; }

inline void Add(Real* A, int32_t r, int k, double v) { A[r + k] = static_cast<Real>(A[r + k] + v); }

// Stress update of the column zone in row r (grid points r and u above it) and its
// forces on the two column grid points.
void ZoneStress(Real* A, int32_t* IA, int32_t r, int32_t u) {
  ZoneModelState st;
  st.zsubno = 5;
  zpf.ioffab = zpf.ioffcd = 0;
  st.zvisc = 0;
  st.zdpp = 0;
  zmeanev = 0;
  double e = 0, f = 0;
  const bool gwater = cfg.igwflo != 0;
  // Undrained stiffness of the pore fluid: Kf/(2 porosity) from each saturated grid point.
  double g = 0;
  // The volume change goes to the grid points whose pore pressure is free, by weights w.
  const double w[2] = {gwater ? double(A[r + Opt(cfg.ofgwwt)]) : 0.0,
                       gwater ? double(A[r + Opt(cfg.ofgwwt) + 1]) : 0.0};
  const int32_t at[2] = {r, u};
  double b = 0;
  if (gwater) {
    const double phi = GWPOROS(A, IA, r);
    st.zporos = phi;
    for (int32_t p : {r, u})
      if (phi > 0 && A[p + Opt(cfg.ofsat)] >= 0.99999) g += A[p + Opt(cfg.offmod)] / (2 * phi);
    for (int k = 0; k < 2; ++k)
      if ((IA[at[k] + gw::FLAGS] & gf::FIXPP) == 0) b += w[k];
  }
  // The fluid takes a returned pore-pressure change as a plane grid zone's does: ordinary
  // flow, a fluid stiffness, a grid point whose pore pressure is free.
  st.zfluid = gwater && sc.ifastfl == 0 && cfg.iaxsym == 0 && g != 0 && b != 0 ? 1.0 : 0.0;
  // Two fluids: the undrained stiffness H of the zone from its two grid points, scaled by
  // the coupling coefficient kappa (no coupling when it is 0).
  const bool tpflow = cfg.itpflo != 0;
  double kappa = 0, hstiff = 0;
  if (tpflow) {
    kappa = A[r + Opt(cfg.oftpco)];
    const double por = A[r + Opt(cfg.oftpor)];
    if (!(por > 0)) kappa = 0;
    if (kappa != 0) {
      for (int32_t p : {r, u})
        hstiff += tpf::UndrainedTerm(tpf::Sat(A, p), tpf::Rsat(A, p), tpf::Kw(A, p), tpf::Kn(A, p),
                                     tpf::Vga(A, p), tpf::Vgp0(A, p));
      hstiff = -0.5 * hstiff * kappa / por;
    }
  }
  const double dt = sc.dyndt;
  const double dy = PosY(A, u) - PosY(A, r);
  // The zone is a slice of the column of unit width.
  st.zart = st.zartc = st.zzarea = dy;
  st.zde11 = 0;
  st.zde22 = dt * (double(A[u + gw::YVEL]) - A[r + gw::YVEL]) / dy;
  st.zde33 = 0;
  st.zde12 = 0.5 * dt * (double(A[u + gw::XVEL]) - A[r + gw::XVEL]) / dy;
  st.zdrot = 0;
  st.zhfac = 1.0;
  if (cfg.idynon != 0 && cfg.idynam != 0) {
    const int32_t h = IA[r + Opt(cfg.ofhyst)];
    if (h != 0) st.zhfac = std::max(UpdateHystPlane(h, st.zde11, st.zde22, st.zde12), 0.001);
  }
  const double sxyOld = A[r + gw::TRI_SXY(0)], syyOld = A[r + gw::TRI_SYY(0)];
  st.zs11 = A[r + gw::TRI_SXX(0)];
  st.zs22 = syyOld;
  st.zs12 = sxyOld;
  st.zs33 = A[r + gw::SZZ];
  const double pp = cfg.effpp != 0 ? double(A[r + gw::PP]) : 0.0;
  st.zs11 += pp;
  st.zs22 += pp;
  st.zs33 += pp;
  int32_t blk = 0;
  const ModelRoutine model = ZMODSEL(A, IA, r, blk);
  if (model != nullptr) model(A, IA, blk, ModelService::kStressUpdate, st);
  st.zs11 -= pp;
  st.zs22 -= pp;
  st.zs33 -= pp;
  A[r + gw::TRI_SXX(0)] = static_cast<Real>(st.zs11);
  A[r + gw::TRI_SYY(0)] = static_cast<Real>(st.zs22);
  A[r + gw::TRI_SXY(0)] = static_cast<Real>(st.zs12);
  A[r + gw::SZZ] = static_cast<Real>(st.zs33);
  if (gwater) {
    const double dev = st.zde11 + st.zde22;
    const double q = st.zdpp;
    const double load = g * dev - q;
    for (int k : {gw::TRI_SXX(0), gw::TRI_SYY(0), gw::SZZ}) Add(A, r, k, load);
    zmeanev += dev;
    e = dy * dev;
    f = g != 0 ? dy * (-q / g) : 0.0;
  }
  if (tpflow) {
    const double dev = st.zde11 + st.zde22;
    zmeanev += dev;
    if (kappa != 0) {
      const double load = kappa * (-st.zdpp - dev * hstiff);
      for (int k : {gw::TRI_SXX(0), gw::TRI_SYY(0), gw::SZZ}) Add(A, r, k, load);
      // The pore-volume change goes to the grid points by their shares of the zone.
      const Real* w = tpf::Cshare(A, r);
      const double wsum = double(w[0]) + w[1];
      if (wsum != 0) {
        const double dv = kappa * dy * dev / wsum;
        Add(A, r, Opt(cfg.offlow), w[0] * dv);
        Add(A, u, Opt(cfg.offlow), w[1] * dv);
      }
    }
  }
  double sxy = A[r + gw::TRI_SXY(0)], syy = A[r + gw::TRI_SYY(0)];
  // Stiffness-proportional damping only while the zone is elastic.
  if (st.zvisc != 0) {
    const double d20 = A[r + Opt(cfg.ofrayk)];
    sxy += (sxy - sxyOld) * d20;
    syy += (syy - syyOld) * d20;
  }
  Add(A, r, gw::XFORCE, sxy);
  Add(A, u, gw::XFORCE, -sxy);
  Add(A, r, gw::YFORCE, syy);
  Add(A, u, gw::YFORCE, -syy);
  if (!gwater) return;
  if (b != 0)
    for (int k = 0; k < 2; ++k)
      if ((IA[at[k] + gw::FLAGS] & gf::FIXPP) == 0) Add(A, at[k], Opt(cfg.offlow), (e + f) * w[k] / b);
  const int32_t fblk = IA[r + Opt(cfg.ofgwblk)];
  if (IA[r + Opt(cfg.ofgwmod)] > 1 && fblk != 0) {
    GWMODEL(A, IA, fblk, ModelService::kZoneCoupling);
  }
}

// Law of motion of column row r, then the coupling dashpots onto boundary grid point b.
void ColumnMotion(Real* A, int32_t* IA, int32_t r, int32_t b, GridPointMotion motion) {
  const double vxo = A[r + gw::XVEL], vyo = A[r + gw::YVEL];
  A[r + ffw::XVOLD] = static_cast<Real>(vxo);
  A[r + ffw::YVOLD] = static_cast<Real>(vyo);
  const int32_t flags = IA[r + gw::FLAGS];
  CurGridPoint g;
  g.ifixx = (flags & gf::FIXX) != 0;
  g.ifixy = (flags & gf::FIXY) != 0;
  g.iquietx = (flags & gf::QUIETX) != 0;
  g.iquiety = (flags & gf::QUIETY) != 0;
  g.iskew = (flags & gf::LOCALAX) != 0;
  g.iapnd = IA[r + gw::APPREC];
  cgp = g;
  GETAPND(A, IA);
  motion(A, IA, r);
  const double vx = 0.5 * (double(A[r + gw::XVEL]) + vxo);
  const double vy = 0.5 * (double(A[r + gw::YVEL]) + vyo);
  Add(A, b, gw::XFORCE, vx * A[b + Opt(cfg.ofdy9)]);
  Add(A, b, gw::YFORCE, vy * A[b + Opt(cfg.ofdy10)]);
}

// Mean of the latest two velocities of column row r.
inline double MeanVel(Real* A, int32_t r, int k, int old) { return 0.5 * (double(A[r + k]) + A[r + old]); }

// 3-D damping of the inner grid points towards the column velocity at their height.
void Damp3D(Real* A, int32_t* IA) {
  const int side = fset.iffsid == 2 ? 2 : 1;
  if ((side == 1 ? mp.ifflpt : mp.iffrpt) == 0) return;
  const int32_t nx = grd.izones, ny = grd.jzones;
  for (int32_t j = 1; j <= ny + 1; ++j) {
    for (int32_t i = 2; i <= nx; ++i) {
      const int32_t s = GPREC(i, j);
      if ((IA[s + gw::FLAGS] & gf::NULLGP) != 0) continue;
      const int32_t k = IA[s + Opt(cfg.ofdy11)];
      if (k <= 0 || k > ny) continue;
      const int32_t ra = FFROW(side, k), rb = FFROW(side, k + 1);
      const double ya = PosY(A, ra), yb = PosY(A, rb);
      if (ya == yb) continue;
      // At the grid point's present height.
      const double t = (PosY(A, s) - ya) / (yb - ya);
      const double vx = (1 - t) * MeanVel(A, ra, gw::XVEL, 15) + t * MeanVel(A, rb, gw::XVEL, 15);
      const double vy = (1 - t) * MeanVel(A, ra, gw::YVEL, 17) + t * MeanVel(A, rb, gw::YVEL, 17);
      Add(A, s, gw::XFORCE, vx * A[s + Opt(cfg.ofdy9)]);
      Add(A, s, gw::YFORCE, vy * A[s + Opt(cfg.ofdy10)]);
    }
  }
}

}  // namespace

void FFSTEP(Real* A, int32_t* IA, GridPointMotion motion) {
  if (mp.ifflpt == 0) return;
  const int32_t kept = aps.iapcur;
  aps.iapcur = mp.iappnt;
  const bool on[3] = {false, APPHASFF(A, IA, 1) != 0, APPHASFF(A, IA, 2) != 0};
  aps.iapcur = kept;
  if (!on[1] && !on[2]) return;
  // The column forces and fixities follow the boundary; errors are met at set-up.
  {
    const ErrorState e = errs;
    FFCOUPLE(A, IA);
    errs = e;
  }
  for (int side = 1; side <= 2; ++side) {
    if (!on[side]) continue;
    const int32_t ib = BoundaryColumn(side);
    const double sgn = side == 1 ? -1.0 : 1.0;
    for (int32_t j = 1; j < Rows(side); ++j) {
      const int32_t r = FFROW(side, j), u = FFROW(side, j + 1);
      if (IA[r + gw::MODEL] == gm::NULLMODEL) continue;
      ZoneStress(A, IA, r, u);
      const double h = (PosY(A, u) - PosY(A, r)) / 2.0;
      const double fx = sgn * h * A[r + gw::TRI_SXX(0)], fy = sgn * h * A[r + gw::TRI_SXY(0)];
      for (int32_t b : {GPREC(ib, j), GPREC(ib, j + 1)}) {
        Add(A, b, gw::XFORCE, fx);
        Add(A, b, gw::YFORCE, fy);
      }
    }
  }
  for (int side = 1; side <= 2; ++side) {
    if (!on[side]) continue;
    const int32_t ib = BoundaryColumn(side);
    for (int32_t j = 1; j <= Rows(side); ++j) {
      const int32_t r = FFROW(side, j), b = GPREC(ib, j);
      Add(A, r, gw::XFORCE, A[r + ffw::XEQUIL]);
      Add(A, r, gw::YFORCE, A[r + ffw::YEQUIL]);
      Add(A, b, gw::XFORCE, A[r + ffw::XBOUND]);
      Add(A, b, gw::YFORCE, A[r + ffw::YBOUND]);
    }
  }
  if (cfg.igwflo != 0) {
    FFGWSAT(A, IA);
    if (igwperc != 0) FFGWCHK(A, IA);
  }
  FFTPMECH(A, IA);
  const int32_t rec = icurrec;
  for (int side = 1; side <= 2; ++side) {
    if (!on[side]) continue;
    const int32_t ib = BoundaryColumn(side);
    for (int32_t j = 1; j <= Rows(side); ++j) {
      const int32_t r = FFROW(side, j);
      if ((IA[r + gw::FLAGS] & gf::NULLGP) != 0) continue;
      icurrec = r;
      ColumnMotion(A, IA, r, GPREC(ib, j), motion);
    }
  }
  icurrec = rec;
  if (fset.i3ddmp != 0) Damp3D(A, IA);
}
