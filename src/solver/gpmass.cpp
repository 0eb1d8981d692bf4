// Grid-point masses: inertial masses scaled from the zone stiffness so that the unit
// static step is stable, gravity and constant loads, zone geometry checks.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "boundary/boundary.h"
#include "flow/flow.h"
#include "frame/alloc.h"
#include "frame/errors.h"
#include "grid/recaddr.h"
#include "grid/zonegeom.h"
#include "interface/interface.h"
#include "records/gridrec.h"
#include "models/modelif.h"
#include "models/modeltraits.h"
#include "solver/mechsolve.h"
#include "records/mechstate.h"
#include "records/gpb.h"
#include "solver/threads.h"

namespace {

inline double Sq(double v) { return v * v; }

// Largest squared side of the triangle (p, q, r).
inline double LongestSq(const double* x, const double* y, int p, int q, int r) {
  return std::max({Sq(x[q] - x[p]) + Sq(y[q] - y[p]), Sq(x[r] - x[q]) + Sq(y[r] - y[q]),
                   Sq(x[p] - x[r]) + Sq(y[p] - y[r])});
}

// Corners in the order c, d, a, b; triangles A (c,d,a), B (c,a,b), C (c,d,b), D (d,a,b).
constexpr int kC = 0, kD = 1, kA = 2, kB = 3;
constexpr int kTri[4][3] = {{kC, kD, kA}, {kC, kA, kB}, {kC, kD, kB}, {kD, kA, kB}};

// Gravity mass terms of the four corners in axisymmetry (all four triangles).
void AxiMasses(const double* x, const double* y, const double* area, double rhot, double* mk) {
  double t[4] = {0, 0, 0, 0};
  for (int tri = 0; tri < 4; ++tri) {
    const int* v = kTri[tri];
    const double rbar = (x[v[0]] + x[v[1]] + x[v[2]]) / 3.0;
    const double ybar = (y[v[0]] + y[v[1]] + y[v[2]]) / 3.0;
    double sxx = 0, sxy = 0;
    for (int q = 0; q < 3; ++q) {
      sxx += Sq(x[v[q]] - rbar);
      sxy += (x[v[q]] - rbar) * (y[v[q]] - ybar);
    }
    sxx /= 8.0;
    sxy /= 8.0;
    for (int q = 0; q < 3; ++q) {
      // The side opposite corner q, counterclockwise.
      const int p1 = v[(q + 1) % 3], p2 = v[(q + 2) % 3];
      const double dx = x[p2] - x[p1], dy = y[p2] - y[p1];
      t[v[q]] += area[tri] * rbar - sxx * dy + sxy * dx;
    }
  }
  const double rz = 0.25 * (x[0] + x[1] + x[2] + x[3]);
  for (int k = 0; k < 4; ++k) {
    const double wk = (x[k] <= axtol) ? 2.0 / rz : 1.0 / x[k];
    mk[k] = rhot / 6.0 * wk * t[k];
  }
}

// Interface stiffness added to the masses of the grid points on interface sides: that of
// the lengths the contact rules give the mass (MassLength).
void InterfaceMasses(Real* A, int32_t* IA) {
  for (int32_t ir = mp.intpnt; ir != 0; ir = IA[ir + irw::NEXT]) {
    const double ks = A[ir + irw::KS], kn = A[ir + irw::KN];
    const double stiff = std::sqrt(kn * kn + ks * ks);
    const ContactPass pass = ContactPass::For(A, IA, ir, false);
    for (int side = 0; side < 2; ++side) {
      if (IA[ir + irw::BEAMA + side] == 1) continue;  // side built on beam nodes
      for (int32_t nd = IA[ir + irw::HEADA + side]; nd != 0; nd = IA[nd + inw::NEXT]) {
        double own = 0, target = 0;
        MassLength(pass, A, IA, nd, own, target);
        const double f = own * stiff, h = target * stiff;
        const double k = std::max(f, h);
        const int32_t s = GPRECOF(IA[nd + inw::REC]);
        const double j = A[s + gw::RMASS];
        if (j != 0.0)
          A[s + gw::RMASS] = static_cast<Real>(1.0 / (1.0 / j + 4.0 * k));
        else if (f != 0.0)
          A[s + gw::RMASS] = static_cast<Real>(1.0 / (4.0 * k));
      }
    }
  }
}

// What the masses read that stepping itself may change, and the run in which the last
// pass found it. Everything else they read changes only by commands or TALO code, and the
// models taken here (mt::MASS_CACHE) get their moduli from words stepping leaves alone.
struct MassInputs {
  std::vector<uint64_t> words;  // integers as they are, reals by their bits
  int64_t run = 0;
};
MassInputs massInputs;

// Walks the words in a fixed order, each to put(word); false when the masses must be
// made again whatever they are (geometry, heat, dynamics or two-phase flow that change
// them, TALO code, interfaces, structures, free field, or a model without mt::MASS_CACHE),
// or when put returns false.
template <class Put>
bool WalkMassInputs(Real* A, int32_t* IA, Put put) {
  auto word = [&](int32_t v) { return put(static_cast<uint32_t>(v)); };
  auto real = [&](double v) {
    uint64_t b = 0;
    std::memcpy(&b, &v, sizeof v);
    return put(b);
  };
  if (sc.ilarge != 0 || cfg.iaxsym != 0 || cfg.idynam != 0 || cfg.itherm != 0 || cfg.itpflo != 0 ||
      mp.ipcpnt != 0 || mp.intpnt != 0 || mp.istpnt != 0 || mp.ifflpt != 0 || mp.iatpnt != 0)
    return false;
  const bool gwf = cfg.igwflo != 0;
  const int32_t nx = grd.izones, ny = grd.jzones;
  const int32_t ofgwmod = OPTW(cfg.ofgwmod), ofsat = OPTW(cfg.ofsat), offmod = OPTW(cfg.offmod);
  for (int32_t j = 1; j <= ny; ++j) {
    for (int32_t i = 1; i <= nx; ++i) {
      const int32_t zs = GPREC(i, j);
      const int32_t m = IA[zs + gw::MODEL];
      if (m < 1 || m > kBuiltinModels || !ModelRow(m).Has(mt::MASS_CACHE)) return false;
      if (!word(m) || !word(IA[zs + gw::PROPS]) || !word(IA[zs + gw::FLAGS] & (gf::OFFAB | gf::OFFCD)) ||
          !real(A[zs + gw::DENS]))
        return false;
      if (gwf && (!word(IA[zs + ofgwmod]) || !real(GWPOROS(A, IA, zs)) || !real(BIOTCOEF(A, IA, zs))))
        return false;
    }
  }
  if (gwf) {
    for (int32_t j = 1; j <= ny + 1; ++j) {
      for (int32_t i = 1; i <= nx + 1; ++i) {
        const int32_t s = GPREC(i, j);
        if (!real(A[s + ofsat]) || !real(A[s + offmod])) return false;
      }
    }
  }
  return true;
}

}  // namespace

namespace {

// The first zone of rows j0..j1, in zone order, of a model other than null with a triangle
// of a pair in use flat or inside out; false when there is none. clear falls to the
// clearance of each triangle in use, ta / (4 L): ta is twice its area, u x v for u and v
// its edges from the vertex the area is taken at, and L = |ux| + |uy| + |vx| + |vy|. While
// no vertex moves by more than d < ta / (4 L), summed as |dx| + |dy|, u x v changes by no
// more than 2 d L + 4 d^2 < ta / 2 + ta / 16 (as ta <= L^2 / 4): the triangle keeps at
// least 7/16 of its area.
bool FirstFlatZone(const Real* A, const int32_t* IA, int32_t j0, int32_t j1, int32_t& fi, int32_t& fj,
                   double& clear) {
  const int32_t nx = grd.izones;
  const int32_t oi = grd.ioffi, oj = grd.ioffj, oij = grd.ioffij;
  const auto l1 = [](double x, double y) { return std::fabs(x) + std::fabs(y); };
  for (int32_t j = j0; j <= j1; ++j) {
    int32_t zs = GPREC(1, j);
    for (int32_t i = 1; i <= nx; ++i, zs += oi) {
      if (IA[zs + gw::MODEL] == gm::NULLMODEL) continue;
      auto x = [&](int32_t r) { return double(A[r + gw::X]) + A[r + gw::XLS]; };
      auto y = [&](int32_t r) { return double(A[r + gw::Y]) + A[r + gw::YLS]; };
      const int32_t c = zs + oij, d = zs + oj, b = zs + oi;
      const double xc = x(c), yc = y(c);
      const double dx = x(d) - xc, dy = y(d) - yc, ax = x(zs) - xc, ay = y(zs) - yc;
      const double bx = x(b) - xc, by = y(b) - yc;
      // Twice the areas of triangles A (c,d,a), B (c,a,b), C (c,d,b) and D (d,a,b): the
      // two pairs cover the same quadrilateral.
      const double ta = dx * ay - ax * dy, tb = ax * by - bx * ay, tc = dx * by - bx * dy;
      const double td = ta + tb - tc;
      const int32_t flags = IA[zs + gw::FLAGS];
      const bool ab = (flags & gf::OFFAB) == 0, cd = (flags & gf::OFFCD) == 0;
      if ((ab && !(ta > 0.0 && tb > 0.0)) || (cd && !(tc > 0.0 && td > 0.0))) {
        fi = i;
        fj = j;
        return true;
      }
      const double ld = l1(dx, dy), la = l1(ax, ay), lb = l1(bx, by);
      if (ab) clear = std::min({clear, ta / (4.0 * (ld + la)), tb / (4.0 * (la + lb))});
      if (cd)
        clear = std::min({clear, tc / (4.0 * (ld + lb)),
                          td / (4.0 * (l1(ax - dx, ay - dy) + l1(bx - dx, by - dy)))});
    }
  }
  return false;
}

// The check in bands of rows, each band's first zone apart.
constexpr int kCheckBands = 64;
struct FlatCheckJob {
  const Real* A;
  const int32_t* IA;
  int32_t rows;
  int nb, threads;
  int32_t fi[kCheckBands], fj[kCheckBands];  // fj 0: none in the band
  double clear[kCheckBands];
};

void FlatCheckBands(void* p, int t) {
  FlatCheckJob& job = *static_cast<FlatCheckJob*>(p);
  int first, end;
  BandsOfThread(t, job.threads, job.nb, first, end);
  for (int b = first; b < end; ++b) {
    job.fj[b] = 0;
    job.clear[b] = std::numeric_limits<double>::infinity();
    FirstFlatZone(job.A, job.IA, BandStart(b, job.nb, job.rows), BandStart(b + 1, job.nb, job.rows) - 1,
                  job.fi[b], job.fj[b], job.clear[b]);
  }
}

// What the last full check found, for the steps after it in the same run: the least
// clearance of a triangle in use, and the sum since of each step's largest move of a grid
// point. While the sum stays below the clearance no triangle can have gone flat.
struct MoveClearance {
  int64_t run = 0;  // the stepping run it was found in; 0: none
  double clear = 0;
  double moved = 0;
  bool operator==(const MoveClearance&) const = default;
};
MoveClearance moveClear;

}  // namespace

void NoteGridMove(double move) { moveClear.moved += move; }

void MovedZoneCheck(Real* A, int32_t* IA, bool tracked) {
  const int64_t run = MechRun();
  if (tracked && run != 0 && moveClear.run == run && moveClear.moved < moveClear.clear) return;
  moveClear.run = 0;
  const int32_t ny = grd.jzones;
  int32_t fi = 0, fj = 0;
  double clear = std::numeric_limits<double>::infinity();
  const int threads = std::min(MechThreadsFor(ny, grd.izones), kCheckBands);
  if (threads <= 1) {
    if (FirstFlatZone(A, IA, 1, ny, fi, fj, clear)) {
      RAISEIJ(err::kBadGeometry, fi, fj);
      return;
    }
  } else {
    FlatCheckJob job{A, IA, ny, BandCount(threads, ny), threads, {}, {}, {}};
    MechParallel(threads, FlatCheckBands, &job);
    for (int b = 0; b < job.nb; ++b) {
      if (job.fj[b] != 0) {
        RAISEIJ(err::kBadGeometry, job.fi[b], job.fj[b]);
        return;
      }
      clear = std::min(clear, job.clear[b]);
    }
  }
  moveClear = {run, clear, 0.0};
}

bool MASSCURRENT(Real* A, int32_t* IA) {
  const int64_t run = MechRun();
  if (run == 0 || run != massInputs.run) return false;
  // Compared as they are read: the first difference ends the walk.
  const std::vector<uint64_t>& kept = massInputs.words;
  size_t n = 0;
  const bool same = WalkMassInputs(A, IA, [&](uint64_t w) { return n < kept.size() && kept[n++] == w; });
  return same && n == kept.size();
}

void GPMASS(Real* A, int32_t* IA) {
  massInputs.run = 0;
  moveClear.run = 0;  // the pairs in use may change
  if (cfg.igwflo != 0 || cfg.itpflo != 0) cfg.effpp = 1;
  const int32_t nx = grd.izones, ny = grd.jzones;
  const int32_t oi = grd.ioffi, oj = grd.ioffj, oij = grd.ioffij;

  // Mean half-widths; axisymmetric grids put corners near the axis on it.
  double hmin = 1e20;
  for (int32_t j = 1; j <= ny; ++j) {
    for (int32_t i = 1; i <= nx; ++i) {
      const int32_t zs = GPREC(i, j);
      if (IA[zs + gw::MODEL] == 1) continue;
      const int32_t rec[4] = {zs + oij, zs + oj, zs, zs + oi};
      double x[4], xm = 0;
      for (int k = 0; k < 4; ++k) {
        x[k] = double(A[rec[k] + gw::X]) + A[rec[k] + gw::XLS];
        xm += x[k];
      }
      xm *= 0.25;
      const double h = 0.25 * (std::fabs(x[0] - xm) + std::fabs(x[1] - xm) +
                               std::fabs(x[2] - xm) + std::fabs(x[3] - xm));
      hmin = std::max(1e-23, std::min(hmin, h));
      if (cfg.iaxsym != 0) {
        for (int k = 0; k < 4; ++k) {
          if (x[k] < h / 100.0) {
            IA[rec[k] + gw::FLAGS] |= gf::FIXX;
            A[rec[k] + gw::X] = 0;
            A[rec[k] + gw::XLS] = 0;
            A[rec[k] + gw::XVEL] = 0;
          }
        }
      }
    }
  }
  axtol = static_cast<Real>(0.0025 * hmin);

  for (int32_t j = 1; j <= ny + 1; ++j) {
    for (int32_t i = 1; i <= nx + 1; ++i) {
      const int32_t s = GPREC(i, j);
      A[s + gw::RMASS] = 0;
      A[s + gw::XLOAD] = 0;
      A[s + gw::YLOAD] = 0;
      A[s + gw::FNORM] = 0;
    }
  }

  ZoneModelState st;
  double gmr = 1e20;
  gmratio = static_cast<Real>(gmr);
  const bool dynfields = cfg.idynam != 0;

  for (int32_t j = 1; j <= ny; ++j) {
    for (int32_t i = 1; i <= nx; ++i) {
      const int32_t zs = GPREC(i, j);
      const bool null = IA[zs + gw::MODEL] == 1;
      const int32_t rec[4] = {zs + oij, zs + oj, zs, zs + oi};  // c, d, a, b

      // Stiffness of the zone, with the pore fluid where it adds to it.
      double mm = 0, por = 0, sbar = 0, alpha = 1;
      if (!null) {
        ZMODCALL(A, IA, zs, ModelService::kModuli, st);
        mm = mmod.cmod;
        if (cfg.igwflo != 0) {
          if (sc.ifastfl != 0 || fset.ifunst != 0) A[zs + OPTW(cfg.ofgwzm)] = static_cast<Real>(mm);
          double kf = 0;
          for (int k = 0; k < 4; ++k) {
            sbar += A[rec[k] + OPTW(cfg.ofsat)];
            kf += A[rec[k] + OPTW(cfg.offmod)];
          }
          sbar *= 0.25;
          kf *= 0.25;
          if (IA[zs + OPTW(cfg.ofgwmod)] != 1) {
            por = GWPOROS(A, IA, zs);
            alpha = BIOTCOEF(A, IA, zs);
            if (sc.ifastfl == 0) mm += alpha * alpha * kf / por;
          }
        } else if (cfg.itpflo != 0) {
          double k1 = 0, k2 = 0;
          for (int k = 0; k < 4; ++k) {
            sbar += A[rec[k] + OPTW(cfg.ofsat)];
            k1 += A[rec[k] + OPTW(cfg.offmod)];
            k2 += A[rec[k] + OPTW(cfg.offmod2)];
          }
          sbar *= 0.25;
          const double kf = 0.25 * std::max(k1, k2);
          por = A[zs + OPTW(cfg.oftpor)];
          mm += kf / por;
        }
      }

      bool geometry = !null;
      if (cfg.itherm != 0 && IA[zs + OPTW(cfg.ofthmod)] != 1) geometry = true;
      if (cfg.igwflo != 0 && IA[zs + OPTW(cfg.ofgwmod)] != 1) geometry = true;

      double rhot = A[zs + gw::DENS];
      if (!null) {
        rhot += sbar * por * mset.rhow;
        if (cfg.itpflo != 0) rhot += por * wat.rhonw * (1.0 - sbar);
      }

      double area[4] = {0, 0, 0, 0};
      bool offab = false, offcd = false;
      if (geometry) {
        ZTRIAREA(A, IA, zs, area[0], area[1], area[2], area[3]);
        const double zi = 0.5 * (area[0] + area[1] + area[2] + area[3]);
        if (zi <= 0.0) {
          RAISEIJ(err::kBadGeometry, i, j);
          return;
        }
        double r[4];
        for (int t = 0; t < 4; ++t) r[t] = area[t] / zi;
        int32_t& flags = IA[zs + gw::FLAGS];
        const bool ab0 = (flags & gf::OFFAB) != 0, cd0 = (flags & gf::OFFCD) != 0;
        const double rab = std::min(r[0], r[1]), rcd = std::min(r[2], r[3]);
        double ratio;
        if (ab0)
          ratio = rcd;
        else if (cd0)
          ratio = rab;
        else
          ratio = std::max(rab, rcd);
        gmr = std::min(gmr, ratio);
        gmratio = static_cast<Real>(gmr);
        offab = ab0 || r[0] < 0.2 || r[1] < 0.2;
        offcd = cd0 || r[2] < 0.2 || r[3] < 0.2;
        if (offab) flags |= gf::OFFAB;
        if (offcd) flags |= gf::OFFCD;
        zpf.ioffab = offab ? 1 : 0;
        zpf.ioffcd = offcd ? 1 : 0;
        if (offab && offcd) {
          RAISEIJ(err::kBadGeometry, i, j);
          return;
        }
        if (!null) {
          for (int k = 0; k < 4; ++k) A[rec[k] + gw::FNORM] += static_cast<Real>(0.25 * zi);
        }
      }

      if (dynfields) {
        if (null || cfg.idynon == 0) {
          for (int t = 0; t < 4; ++t) A[zs + OPTW(cfg.oftmass[t])] = 0;
        } else if (A[zs + OPTW(cfg.oftmass[0])] == 0) {
          for (int t = 0; t < 4; ++t) A[zs + OPTW(cfg.oftmass[t])] = static_cast<Real>(rhot * area[t]);
        }
      }

      if (null) continue;

      // Inertial masses from the stiffness of the active triangles.
      double x[4], y[4];
      for (int k = 0; k < 4; ++k) {
        x[k] = double(A[rec[k] + gw::X]) + A[rec[k] + gw::XLS];
        y[k] = double(A[rec[k] + gw::Y]) + A[rec[k] + gw::YLS];
      }
      double sum[4] = {0, 0, 0, 0};
      for (int pair = 0; pair < 2; ++pair) {
        const bool off = pair == 0 ? offab : offcd;
        if (off) {
          for (int w = 0; w < 6; ++w) A[zs + gw::SIG + 6 * pair + w] = 0;
          if (pair == 1) IA[zs + gw::FLAGS] |= gf::OFFCD;
          continue;
        }
        for (int t = 2 * pair; t < 2 * pair + 2; ++t) {
          const int* v = kTri[t];
          const double mt = LongestSq(x, y, v[0], v[1], v[2]) * mm / area[t];
          for (int q = 0; q < 3; ++q) sum[v[q]] += mt;
        }
      }
      if (!(rhot / 6.0 > 0.0)) {
        RAISE(err::kZeroDensity);
        return;
      }
      const double e = (offab || offcd) ? 1.0 / 3.0 : 1.0 / 6.0;
      for (int k = 0; k < 4; ++k) A[rec[k] + gw::RMASS] += static_cast<Real>(e * sum[k]);

      // Gravity.
      double mk[4] = {0, 0, 0, 0};
      if (cfg.iaxsym != 0) {
        AxiMasses(x, y, area, rhot, mk);
      } else {
        const double f = (offab || offcd) ? rhot / 3.0 : rhot / 6.0;
        for (int t = 0; t < 4; ++t) {
          if ((t < 2 && offab) || (t >= 2 && offcd)) continue;
          for (int q = 0; q < 3; ++q) mk[kTri[t][q]] += f * area[t];
        }
      }
      for (int k = 0; k < 4; ++k) {
        A[rec[k] + gw::XLOAD] += static_cast<Real>(mk[k] * mset.gravx);
        A[rec[k] + gw::YLOAD] += static_cast<Real>(mk[k] * mset.gravy);
      }
    }
  }

  APPEVAL(A, IA, 1, 2);

  // The sums become reciprocal masses, scaled by an extra grid variable if asked.
  const bool scale = cfg.iextra != 0 && mset.nexgpm >= 1 && mset.nexgpm <= cfg.nextra;
  for (int32_t j = 1; j <= ny + 1; ++j) {
    for (int32_t i = 1; i <= nx + 1; ++i) {
      const int32_t s = GPREC(i, j);
      const double m = A[s + gw::RMASS];
      if (m == 0.0) continue;
      double f = 1.0;
      if (scale) {
        const double v = A[s + OPTW(cfg.ofextra) + mset.nexgpm - 1];
        if (v > 0.0) f = v;
      }
      A[s + gw::RMASS] = static_cast<Real>(1.0 / (m * f));
    }
  }

  InterfaceMasses(A, IA);
  if (MechRun() != 0) {
    std::vector<uint64_t>& words = massInputs.words;
    words.clear();
    if (WalkMassInputs(A, IA, [&](uint64_t w) {
          words.push_back(w);
          return true;
        }))
      massInputs.run = MechRun();
  }
}
