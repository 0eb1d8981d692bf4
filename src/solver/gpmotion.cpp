// Grid-point law of motion: velocity change from the unbalanced force, damping, fixity,
// applied velocities, skewed axes, displacements, unbalanced force and force ratio.
// With several threads the grid-point loop runs in bands of rows; each point is moved as
// by one thread, and the bands' maxima are taken in row order.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "boundary/boundary.h"
#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/tokens.h"
#include "grid/recaddr.h"
#include "records/gridrec.h"
#include "solver/mechsolve.h"
#include "records/mechstate.h"
#include "records/gpb.h"
#include "solver/threads.h"
#include "structure/structure.h"

namespace {

inline double Sgn(double v) { return v >= 0.0 ? 1.0 : -1.0; }

// 0 when all four values are finite, NaN otherwise: added to a point's unbalanced force,
// it carries an overflow of its forces or velocities into the maxima of the step.
inline double NotFinite(double a, double b, double c, double d) {
  return (a - a) + (b - b) + (c - c) + (d - d);
}

// The larger of m and v; a NaN, once met, is kept (std::max would drop it).
inline double MaxKeepNaN(double m, double v) { return (v > m || v != v) ? v : m; }

struct MotionOut {
  double unb = 0;    // unbalanced force of the point
  double ratio = 0;  // its force ratio
  double move = 0;   // large strain: a bound on how far the step moved its stored position
};

// New velocity of one component in the (possibly local) axes.
inline double Component(bool fixed, int32_t kind, double app, bool quiet, double q, double f,
                        double v, double rmass, double dt, bool dyn, int32_t dkind, double alpha,
                        double g1, double g2, double fold, double& unb, bool hasNode) {
  if (fixed) {
    if (!hasNode) return v;
    if (kind == 1) return app;
    return v + app * (dyn ? dt : 1.0);
  }
  unb = f;
  double dv = f * rmass;
  if (dyn) dv *= dt;
  if (quiet) {
    const double b = std::min(1.0, q * rmass * 0.5 * dt);
    return ((1.0 - b) * v + dv) / (1.0 + b);
  }
  if (dkind == 3) return (dv + v * g1) * g2;
  const double u = v + dv;
  double d;
  if (dkind == 2)
    d = u - 0.5 * alpha * std::fabs(dv) * Sgn(v) + 0.5 * alpha * std::fabs(dv) * Sgn(f - fold);
  else
    d = u - alpha * std::fabs(dv) * Sgn(v);
  return d * v > 0.0 ? d : u;
}

// Step constants of the law of motion, read once per loop.
struct MotionConsts {
  double dyndt = sc.dyndt;
  bool multist = sc.imultst != 0;
  bool large = sc.ilarge != 0;
  bool measure = imeasure != 0;
};

// The force ratio of a point (FRATIO with the reference already raised).
inline double Ratio(double f, double m, double n, double r) {
  if (r == 0.0) return 0.0;
  if (m >= 0.0001 * r) return f / (m * n);
  return 0.0;
}

// Law of motion of the point at s; the force ratio is taken against the reference ref.
template <bool kDyn>
inline MotionOut Motion(Real* A, int32_t* IA, int32_t s, const CurGridPoint& g, double ref,
                        const MotionConsts& mc) {
  // Every real word of the point is reached through r; the integer words read (damping
  // kind, step multiple) are never written here.
  Real* __restrict r = A + s;
  double dt = 0.0;
  int32_t dkind;
  double alpha, g1 = 1.0, g2 = 1.0;
  if constexpr (kDyn) {
    dt = mc.dyndt;
    if (mc.multist) dt *= std::max<int32_t>(IA[s + OPTW(cfg.ofgmstep)], 1);  // ratio 0 steps as 1
    dkind = IA[s + OPTW(cfg.ofdmpknd)];
    alpha = r[OPTW(cfg.ofdmpcof)];
    g1 = r[OPTW(cfg.ofrayv1)];
    g2 = r[OPTW(cfg.ofrayv2)];
  } else {
    dkind = IA[s + gw::DAMPK];
    alpha = r[gw::DAMPC];
  }
  const double fx = double(r[gw::XFORCE]) + r[gw::XLOAD] + r[gw::XAPPF];
  const double fy = double(r[gw::YFORCE]) + r[gw::YLOAD] + r[gw::YAPPF];
  const double vx = r[gw::XVEL], vy = r[gw::YVEL];
  const bool skew = g.iskew != 0;
  const double c = g.cosa, sn = g.sina;
  double fxl = fx, fyl = fy, vxl = vx, vyl = vy;
  if (skew) {
    fxl = c * fx - sn * fy;
    fyl = sn * fx + c * fy;
    vxl = c * vx - sn * vy;
    vyl = sn * vx + c * vy;
  }
  const double rmass = r[gw::RMASS];
  const bool node = g.iapnd != 0;
  double ux = 0, uy = 0;
  double qx = 0, qy = 0;
  if constexpr (kDyn) {
    if (g.iquietx != 0) qx = r[OPTW(cfg.ofquietx)];
    if (g.iquiety != 0) qy = r[OPTW(cfg.ofquiety)];
  }
  const double nvx = Component(g.ifixx != 0, g.kindx, g.appx, kDyn && g.iquietx != 0, qx, fxl, vxl,
                               rmass, dt, kDyn, dkind, alpha, g1, g2, r[gw::XUNBAL], ux, node);
  const double nvy = Component(g.ifixy != 0, g.kindy, g.appy, kDyn && g.iquiety != 0, qy, fyl, vyl,
                               rmass, dt, kDyn, dkind, alpha, g1, g2, r[gw::YUNBAL], uy, node);
  double vxn = nvx, vyn = nvy;
  if (skew) {
    vxn = c * nvx + sn * nvy;
    vyn = c * nvy - sn * nvx;
  }
  r[gw::XFORCE] = 0;
  r[gw::YFORCE] = 0;
  const Real svx = static_cast<Real>(vxn), svy = static_cast<Real>(vyn);
  r[gw::XVEL] = svx;
  r[gw::YVEL] = svy;
  double dx = vxn, dy = vyn;
  if constexpr (kDyn) {
    dx *= dt;
    dy *= dt;
    r[OPTW(cfg.ofaccx)] = static_cast<Real>((vxn - vx) / dt);
    r[OPTW(cfg.ofaccy)] = static_cast<Real>((vyn - vy) / dt);
  }
  r[gw::XDISP] = static_cast<Real>(r[gw::XDISP] + dx);
  r[gw::YDISP] = static_cast<Real>(r[gw::YDISP] + dy);
  MotionOut out;
  if (mc.large) {
    const Real xls = static_cast<Real>(r[gw::XLS] + dx), yls = static_cast<Real>(r[gw::YLS] + dy);
    r[gw::XLS] = xls;
    r[gw::YLS] = yls;
    // The move with the rounding of the stored offsets.
    constexpr double eps = std::numeric_limits<Real>::epsilon();
    out.move = std::fabs(dx) + std::fabs(dy) + eps * (std::fabs(xls) + std::fabs(yls));
  }
  r[gw::XUNBAL] = static_cast<Real>(fxl);
  r[gw::YUNBAL] = static_cast<Real>(fyl);
  out.unb = std::max(std::fabs(ux), std::fabs(uy)) + NotFinite(fxl, fyl, svx, svy);
  if (mc.measure) {
    const double n = r[gw::FNORM];
    const double m = n != 0.0 ? r[gw::FMEAS] / n : 0.0;
    out.ratio = Ratio(out.unb, m, n, ref);
    r[gw::FRATIO] = static_cast<Real>(out.ratio);
    r[gw::FMEAS] = 0;
  }
  return out;
}

// The reference of the force ratio: zsmmean, raised to selmean when a structural
// reference exists (FRATIO keeps the raised value in its reference).
inline double RaisedReference() {
  if (selmean != 0.0) zsmmean = std::max(zsmmean, selmean);
  return zsmmean;
}

}  // namespace

void GPMOTION(Real* A, int32_t* IA, int32_t s) {
  const bool dyn = cfg.idynon != 0 && cfg.idynam != 0;
  const MotionConsts mc;
  const double ref = RaisedReference();
  const MotionOut o = dyn ? Motion<true>(A, IA, s, cgp, ref, mc) : Motion<false>(A, IA, s, cgp, ref, mc);
  sc.unbmax = static_cast<Real>(MaxKeepNaN(sc.unbmax, o.unb));
  sc.ratmax = static_cast<Real>(MaxKeepNaN(sc.ratmax, o.ratio));
}

namespace {

// A force or velocity beyond the stored reals (or NaN) ends the run after this step: the
// error names the first such grid point and the step. The ratio is made non-finite too,
// so that no limit test of the step can take the point for equilibrium.
void NotFiniteStop(Real* A) {
  sc.ratmax = sc.unbmax;
  int32_t fi = 0, fj = 0;
  for (int32_t j = 1; j <= grd.jzones + 1 && fi == 0; ++j) {
    for (int32_t i = 1; i <= grd.izones + 1; ++i) {
      const Real* r = A + GPINDEX(i, j) + 1;
      if (!std::isfinite(r[gw::XUNBAL]) || !std::isfinite(r[gw::YUNBAL]) ||
          !std::isfinite(r[gw::XVEL]) || !std::isfinite(r[gw::YVEL])) {
        fi = i;
        fj = j;
        break;
      }
    }
  }
  tok.lstarg = sc.ncycle;
  RAISEIJ(err::kNotFinite, fi, fj);
}

// Maxima and the last point with applied conditions of a run of rows.
struct RowsOut {
  double umax = 0, rmax = 0;
  double move = 0;  // the largest move of a point (large strain)
  bool moved = false;
  int32_t appRec = 0;  // the last point whose applied conditions were read, and its values
  CurGridPoint app;
};

// The grid points of rows j0..j1 in order; the maxima start from out's.
template <bool kDyn>
void MoveRows(Real* A, int32_t* IA, int32_t j0, int32_t j1, double ref, const MotionConsts& mc,
              RowsOut& out) {
  const int32_t nx = grd.izones, ioffi = grd.ioffi;
  // Multi-stepping skips points as the zone loop skips zones, also after SET dynamic off.
  const bool multi = sc.imultst != 0 && cfg.idynam != 0;
  const int32_t ncycle = sc.ncycle;
  double umax = out.umax, rmax = out.rmax, move = out.move;
  CurGridPoint g;  // the point being moved
  for (int32_t j = j0; j <= j1; ++j) {
    int32_t s = GPREC(1, j);
    for (int32_t i = 1; i <= nx + 1; ++i, s += ioffi) {
      const int32_t flags = IA[s + gw::FLAGS];
      if (multi) {
        const int32_t k = IA[s + OPTW(cfg.ofgmstep)];
        if (k > 1 && (ncycle - 1) % k != 0) {
          A[s + gw::XFORCE] = 0;
          A[s + gw::YFORCE] = 0;
          continue;
        }
      }
      if ((flags & (gf::NULLGP | gf::STRUCT | gf::ATTACHED)) != 0) {
        if ((flags & gf::NULLGP) != 0) {
          A[s + gw::XUNBAL] = 0;
          A[s + gw::YUNBAL] = 0;
        }
        continue;
      }
      g.ifixx = (flags & gf::FIXX) != 0;
      g.ifixy = (flags & gf::FIXY) != 0;
      g.iskew = (flags & gf::LOCALAX) != 0;
      g.iapnd = IA[s + gw::APPREC];
      g.kindx = g.kindy = 0;
      g.cosa = 1;
      g.sina = 0;
      g.appx = g.appy = 0;
      if (g.iapnd != 0) {
        GETAPND(A, IA, g);
        out.appRec = s;
        out.app = g;
      }
      g.iquietx = kDyn && (flags & gf::QUIETX) != 0;
      g.iquiety = kDyn && (flags & gf::QUIETY) != 0;
      const MotionOut o = Motion<kDyn>(A, IA, s, g, ref, mc);
      out.moved = true;
      umax = MaxKeepNaN(umax, o.unb);
      rmax = MaxKeepNaN(rmax, o.ratio);
      move = MaxKeepNaN(move, o.move);
    }
  }
  out.umax = umax;
  out.rmax = rmax;
  out.move = move;
}

std::vector<RowsOut> pointBands;

template <bool kDyn>
void Loop(Real* A, int32_t* IA) {
  const int32_t nx = grd.izones, ny = grd.jzones;
  const MotionConsts mc;
  const double ref = selmean != 0.0 ? std::max(zsmmean, selmean) : zsmmean;
  RowsOut start;
  start.umax = sc.unbmax;
  start.rmax = sc.ratmax;
  // Bands need no order but that of the maxima; the quiet flags of a dynamic step are
  // carried from point to point into cgp, so dynamic steps keep one thread.
  int threads = kDyn ? 1 : MechThreadsFor(ny + 1, nx + 1);
  int teams = 1;
  const int32_t rows = ny + 1;
  if (threads > 1 && !MechScratch(pointBands, size_t(BandCount(threads, rows)))) threads = 1;
  if (threads > 1) {
    // One band per thread, the same rows every step.
    teams = BandCount(threads, rows);
    struct Job {
      Real* A;
      int32_t* IA;
      double ref;
      const MotionConsts* mc;
      const RowsOut* start;
      int32_t rows;
      int nb;
      int threads;
    } job{A, IA, ref, &mc, &start, rows, teams, threads};
    MechParallel(threads, [](void* p, int t) {
      Job& j = *static_cast<Job*>(p);
      int first, end;
      BandsOfThread(t, j.threads, j.nb, first, end);
      for (int b = first; b < end; ++b) {
        RowsOut out = *j.start;  // the band's own, copied out once
        MoveRows<kDyn>(j.A, j.IA, BandStart(b, j.nb, j.rows), BandStart(b + 1, j.nb, j.rows) - 1,
                       j.ref, *j.mc, out);
        pointBands[b] = out;
      }
    }, &job);
  } else {
    if (pointBands.empty()) pointBands.resize(1);
    pointBands[0] = start;
    MoveRows<kDyn>(A, IA, 1, ny + 1, ref, mc, pointBands[0]);
  }
  // The maxima over the bands in row order are those of one pass over the rows.
  double umax = start.umax, rmax = start.rmax, move = 0;
  bool moved = false;  // the reference is raised (and kept) once a point is moved
  for (int b = 0; b < teams; ++b) {
    const RowsOut& out = pointBands[b];
    umax = MaxKeepNaN(umax, out.umax);
    rmax = MaxKeepNaN(rmax, out.rmax);
    move = MaxKeepNaN(move, out.move);
    moved = moved || out.moved;
    if (out.appRec != 0) {
      icurrec = out.appRec;
      cgp = out.app;
    }
  }
  if (moved) zsmmean = ref;
  if (mc.large) NoteGridMove(move);
  sc.unbmax = static_cast<Real>(umax);
  sc.ratmax = static_cast<Real>(rmax);
  if (!std::isfinite(sc.unbmax)) NotFiniteStop(A);
}

}  // namespace

void GPLOOP(Real* A, int32_t* IA) {
  if (cfg.idynon != 0 && cfg.idynam != 0)
    Loop<true>(A, IA);
  else
    Loop<false>(A, IA);
}
