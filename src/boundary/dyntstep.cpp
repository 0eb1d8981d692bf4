// The dynamic time step: real grid-point masses from the zones' sub-triangle masses, the
// critical step with its damping correction and its bounds, inverse masses of grid points,
// structural nodes and attach groups, Rayleigh factors and multi-step ratios.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "boundary/applied.h"
#include "boundary/boundary.h"
#include "boundary/dynstep.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/pager.h"
#include "grid/recaddr.h"
#include "grid/zonegeom.h"
#include "interface/attach.h"
#include "interface/interface.h"
#include "models/modelif.h"
#include "records/gridrec.h"
#include "records/structrec.h"
#include "records/mechstate.h"
#include "records/gpb.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kBig = 1.0e20;

// Corners 1 (i+1,j+1), 2 (i,j+1), 3 (i,j), 4 (i+1,j) as 0..3; triangles A (1,2,3),
// B (1,3,4), C (1,2,4), D (2,3,4).
constexpr int kTri[4][3] = {{0, 1, 2}, {0, 2, 3}, {0, 1, 3}, {1, 2, 3}};

inline int32_t Opt(int32_t of) { return OPTW(of); }

// The factor sqrt(lam^2 + 1) - lam by which stiffness damping of coefficient b shortens a
// step t (lam = 0.4 b / t). For a large lam the difference cancels to nothing (or beyond
// the reals to a NaN); it equals 1/(lam + sqrt(lam^2 + 1)), which is taken there. Below
// lam = 1e4 the difference loses no more than half the digits and stays as it was.
double StiffDampingFactor(double b, double t) {
  const double lam = 0.4 * b / t;
  if (lam < 1.0e4) return std::sqrt(lam * lam + 1.0) - lam;
  return 1.0 / (lam + std::hypot(lam, 1.0));
}

// Corner shares of the zone's triangle masses (plane geometry).
void PlaneShares(const double m[4], bool offab, bool offcd, double s[4]) {
  for (int t = 0; t < 4; ++t) {
    if ((t < 2 && offab) || (t >= 2 && offcd)) continue;
    for (int q = 0; q < 3; ++q) s[kTri[t][q]] += m[t];
  }
  const double e = (offab || offcd) ? 1.0 / 3.0 : 1.0 / 6.0;
  for (int k = 0; k < 4; ++k) s[k] *= e;
}

// Corner shares in axisymmetric geometry, each per unit radius of its corner.
void AxiShares(Real* A, int32_t* IA, int32_t zs, const double m[4], bool offab, bool offcd,
               double s[4]) {
  double at[4];
  ZTRIAREA(A, IA, zs, at[0], at[1], at[2], at[3]);
  const double* r = zcc.x;
  const double* z = zcc.y;
  for (int t = 0; t < 4; ++t) {
    const int* v = kTri[t];
    const bool absent = t < 2 ? offab : offcd;
    if (absent) {
      for (int q = 0; q < 3; ++q) {
        const int a = v[q], b = v[(q + 1) % 3], c = v[(q + 2) % 3];
        s[a] += m[t] * (22.0 * r[a] + 7.0 * r[b] + 7.0 * r[c]) / 36.0;
      }
      continue;
    }
    if (at[t] == 0.0) continue;
    const double rbar = (r[v[0]] + r[v[1]] + r[v[2]]) / 3.0;
    const double zbar = (z[v[0]] + z[v[1]] + z[v[2]]) / 3.0;
    double sxx = 0, sxy = 0;
    for (int q = 0; q < 3; ++q) {
      sxx += (r[v[q]] - rbar) * (r[v[q]] - rbar);
      sxy += (r[v[q]] - rbar) * (z[v[q]] - zbar);
    }
    sxx /= 8.0;
    sxy /= 8.0;
    for (int q = 0; q < 3; ++q) {
      const int a = v[q], b = v[(q + 1) % 3], c = v[(q + 2) % 3];
      s[a] += m[t] * (rbar * at[t] + sxx * (z[b] - z[c]) - sxy * (r[b] - r[c])) / at[t];
    }
  }
  const double rz = 0.25 * (r[0] + r[1] + r[2] + r[3]);
  for (int k = 0; k < 4; ++k) {
    const double w = r[k] <= axtol ? 2.0 / rz : 1.0 / r[k];
    s[k] *= w / 6.0;
  }
}

// Step 3: the sum of the triangle masses at every grid point, in D7.
void GridPointMasses(Real* A, int32_t* IA) {
  const int32_t oi = grd.ioffi, oj = grd.ioffj, oij = grd.ioffij;
  const bool axi = cfg.iaxsym != 0;
  for (int32_t j = 1; j <= grd.jzones; ++j) {
    for (int32_t i = 1; i <= grd.izones; ++i) {
      const int32_t zs = GPREC(i, j);
      if (IA[zs + gw::MODEL] == gm::NULLMODEL) continue;
      const int32_t flags = IA[zs + gw::FLAGS];
      const bool offab = (flags & gf::OFFAB) != 0, offcd = (flags & gf::OFFCD) != 0;
      zpf.ioffab = offab ? 1 : 0;
      zpf.ioffcd = offcd ? 1 : 0;
      double m[4];
      for (int t = 0; t < 4; ++t) m[t] = A[zs + Opt(cfg.oftmass[t])];
      double s[4] = {0, 0, 0, 0};
      if (axi)
        AxiShares(A, IA, zs, m, offab, offcd, s);
      else
        PlaneShares(m, offab, offcd, s);
      const int32_t rec[4] = {zs + oij, zs + oj, zs, zs + oi};
      for (int k = 0; k < 4; ++k) {
        Real& d7 = A[rec[k] + Opt(cfg.ofquietx)];
        d7 = static_cast<Real>(d7 + s[k]);
      }
    }
  }
}

// The non-zero one of two stiffness terms, the smaller when both are.
double NodeStiffness(double w11, double w12) {
  if (w11 != 0 && w12 != 0) return std::min(w11, w12);
  return w11 != 0 ? w11 : w12;
}

// Step 9: structural nodes. tg is the step before its damping correction; dt may be lowered.
void StructuralNodes(Real* A, int32_t* IA, double tg, double& dt) {
  const int32_t head = IA[mp.istpnt + stb::NODES];
  double ts = kBig;
  for (int32_t n = head; n != 0; n = IA[n + sn::LINK]) {
    const double m41 = A[n + sn::XDMASS], m42 = A[n + sn::YDMASS], m43 = A[n + sn::RDMASS];
    if (m41 == 0 || m42 == 0 || m43 == 0) continue;
    double m1 = m41, m2 = m42;
    bool fx = IA[n + sn::FIXX] > 0, fy = IA[n + sn::FIXY] > 0;
    const bool fr = IA[n + sn::FIXR] > 0 || IA[n + sn::PIN] > 0;
    if (IA[n + sn::KIND] == 2) {
      const int32_t g = GPRECOF(IA[n + sn::HOST]);
      const double w23 = A[g + gw::RMASS];
      const double gm = w23 != 0 ? 1.0 / w23 : 0.0;
      m1 += gm;
      m2 += gm;
      if ((IA[g + gw::FLAGS] & gf::FIXX) != 0) fx = true;
      if ((IA[g + gw::FLAGS] & gf::FIXY) != 0) fy = true;
    }
    const double w = NodeStiffness(A[n + sn::XMASS], A[n + sn::YMASS]);
    const double old13 = A[n + sn::RMASS];
    A[n + sn::XMASS] = A[n + sn::YMASS] = A[n + sn::RMASS] = 0;
    double e = kBig;
    if (w != 0) {
      e = std::min({kBig, w * m1, w * m2});
      A[n + sn::XMASS] = static_cast<Real>(1.0 / m1);
      A[n + sn::YMASS] = static_cast<Real>(1.0 / m2);
    }
    if (old13 != 0) {
      e = std::min(e, m43 * old13);
      A[n + sn::RMASS] = static_cast<Real>(1.0 / m43);
    }
    if (fx && fy && fr) continue;
    ts = std::min(ts, std::sqrt(e));
  }
  const double tsRaw = ts;
  if (dmp.raybs > 0 && ts > 0 && ts < kBig) ts *= StiffDampingFactor(dmp.raybs, ts);
  if (ts < dt) {
    dt = ts;
    if (dygrun.istmsg != 5) {
      PAGELINE(std::string(" time step required by structural") + " elements =" +
               ff::E(ts, 11, 3, 1));
      dygrun.istmsg = 5;
    }
  }
  double d = tg;
  if (tsRaw < kBig) d = std::min(tg, tsRaw);
  const double l = d != 0 ? 1.0 / (d * d) : 0.0;
  for (int32_t n = head; n != 0; n = IA[n + sn::LINK]) {
    if (A[n + sn::XDMASS] != 0 && A[n + sn::YDMASS] != 0 && A[n + sn::RDMASS] != 0) continue;
    const double w = NodeStiffness(A[n + sn::XMASS], A[n + sn::YMASS]);
    A[n + sn::XMASS] = A[n + sn::YMASS] = static_cast<Real>(l * w);
    A[n + sn::RMASS] = static_cast<Real>(l * A[n + sn::RMASS]);
  }
}

// Mass of a grid point from its inverse (0 for none).
inline double GpMass(Real* A, int32_t rs) {
  const double w = A[rs + gw::RMASS];
  return w != 0 ? 1.0 / w : 0.0;
}

// Step 10: inverse masses of the attach groups, with the tied points' shares.
void AttachMasses(Real* A, int32_t* IA) {
  for (int32_t r = mp.iatpnt; r != 0; r = IA[r + atw::LINK]) {
    if (IA[r + atw::MEMBERS] == 0) continue;
    double sum = 0;
    for (int32_t m = IA[r + atw::MEMBERS]; m != 0; m = IA[m + amw::LINK])
      sum += GpMass(A, GPRECOF(IA[m + amw::GP]));
    A[r + atw::RMASS] = static_cast<Real>(sum != 0 ? 1.0 / sum : 0.0);
  }
  for (int32_t r = mp.iatpnt; r != 0; r = IA[r + atw::LINK]) {
    if (IA[r + atw::SLAVE] == 0) continue;
    const double m = GpMass(A, GPRECOF(IA[r + atw::SLAVE]));
    const int32_t groups[2] = {IA[r + atw::G1], IA[r + atw::G2]};
    const double weights[2] = {A[r + atw::W1], A[r + atw::W2]};
    for (int k = 0; k < 2; ++k) {
      const int32_t g = groups[k];
      if (g == 0) continue;
      const double inv = A[g + atw::RMASS];
      const double mm = weights[k] * m + (inv != 0 ? 1.0 / inv : 0.0);
      if (mm != 0) A[g + atw::RMASS] = static_cast<Real>(1.0 / mm);
    }
  }
}

// Step 17: the multi-step ratios of grid points and zones; c is the damping correction.
void MultiStepRatios(Real* A, int32_t* IA, double c, double dt) {
  const int32_t nx = grd.izones, ny = grd.jzones;
  for (int32_t j = 1; j <= ny + 1; ++j) {
    for (int32_t i = 1; i <= nx + 1; ++i) {
      const int32_t s = GPREC(i, j);
      double d = A[s + Opt(cfg.ofdy23)] * 0.5 * dt;
      const double local = A[s + Opt(cfg.ofgmstep)];
      int32_t ratio = 1;
      if ((IA[s + gw::FLAGS] & (gf::NOMOTION | gf::QUIETX | gf::QUIETY)) == 0) {
        ratio = MSTPRAT(local * c, dt, fset.mstmax);
        if (ratio * d > 1.0)
          ratio = 1;
        else
          d *= ratio;
      }
      IA[s + Opt(cfg.ofgmstep)] = ratio;
      A[s + Opt(cfg.ofrayv1)] = static_cast<Real>(1.0 - d);
      A[s + Opt(cfg.ofrayv2)] = static_cast<Real>(1.0 / (1.0 + d));
    }
  }
  for (int32_t j = 1; j <= ny; ++j) {
    for (int32_t i = 1; i <= nx; ++i) {
      const int32_t zs = GPREC(i, j);
      const int32_t rec[4] = {zs, zs + grd.ioffi, zs + grd.ioffij, zs + grd.ioffj};
      int32_t r = IA[rec[0] + Opt(cfg.ofgmstep)];
      for (int k = 1; k < 4; ++k) r = std::min(r, IA[rec[k] + Opt(cfg.ofgmstep)]);
      IA[zs + Opt(cfg.ofzmstep)] = r;
      // A ratio of 0 steps every step, as 1 does.
      A[zs + Opt(cfg.ofrayk)] =
          static_cast<Real>(A[zs + Opt(cfg.ofdy24)] / (dt * std::max<int32_t>(r, 1)));
    }
  }
}

// Clears the page-header slots on every way out.
struct PageKeeper {
  ~PageKeeper() { PAGECLR(); }
};

}  // namespace

int32_t MSTPRAT(double local, double global, int32_t limit) {
  if (global <= 0) return 1;
  const double l = std::log(local / global) / 0.6931472;
  if (!(l > -1.0e9)) return 0;  // no local step: no power of two below it
  int64_t k = l < 1.0e9 ? static_cast<int64_t>(l) : int64_t{1000000000};
  const double frac = l - static_cast<double>(k);
  if (frac > 0.9999999 && frac <= 1.0) ++k;
  if (k < 0) return 0;
  if (limit == 0) return int32_t{1} << std::min<int64_t>(k, 5);
  // 2^k in 64 bits, k at most 62: never beyond the limit, which fits 32 bits.
  const int64_t p = int64_t{1} << std::min<int64_t>(k, 62);
  return p >= limit ? limit : static_cast<int32_t>(p);
}

// 1 when an item of the applied list in iapcur has a quiet component.
static int APPHASQT(Real*, int32_t* IA) {
  for (int32_t it = aps.iapcur; it != 0; it = IA[it + ai::LINK])
    if (IA[it + ai::QX] != 0 || IA[it + ai::QY] != 0) return 1;
  return 0;
}

void DYNTSTEP(Real* A, int32_t* IA) {
  if (cfg.idynon == 0) {
    const int32_t kept = aps.iapcur;
    aps.iapcur = mp.iappnt;
    const int quiet = APPHASQT(A, IA);
    aps.iapcur = kept;
    if (quiet != 0) RAISE(err::kQuietNeedsDyn);
    return;
  }
  PageKeeper keep;
  const int32_t nx = grd.izones, ny = grd.jzones;
  const bool multi = sc.imultst != 0;

  // 2-3. Masses.
  for (int32_t j = 1; j <= ny + 1; ++j)
    for (int32_t i = 1; i <= nx + 1; ++i) A[GPREC(i, j) + Opt(cfg.ofquietx)] = 0;
  GridPointMasses(A, IA);

  // 4. Critical step of every grid point; word 23 becomes the inverse mass.
  double dt = kBig;
  for (int32_t j = 1; j <= ny + 1; ++j) {
    for (int32_t i = 1; i <= nx + 1; ++i) {
      const int32_t s = GPREC(i, j);
      const double m = A[s + Opt(cfg.ofquietx)];
      if (m == 0) {
        A[s + gw::RMASS] = 0;
        if (multi) {
          A[s + Opt(cfg.ofgmstep)] = 0;
          IA[s + Opt(cfg.ofgmstep)] = 0;
        }
        continue;
      }
      const double w23 = A[s + gw::RMASS];
      if (w23 == 0) continue;
      const double st = std::sqrt(m * w23);
      if (multi) A[s + Opt(cfg.ofgmstep)] = static_cast<Real>(st);
      A[s + gw::RMASS] = static_cast<Real>(1.0 / m);
      const int32_t flags = IA[s + gw::FLAGS];
      if ((flags & gf::FIXX) != 0 && (flags & gf::FIXY) != 0) continue;
      if (st < dt) {
        fset.icritgp = s - 1;
        dt = st;
      }
    }
  }
  // 5. Free-field columns.
  if (mp.ifflpt != 0) dt = std::min(dt, dyg.ffdt);

  // 6-7. Rayleigh mass and stiffness terms.
  for (int32_t j = 1; j <= ny + 1; ++j) {
    for (int32_t i = 1; i <= nx + 1; ++i) {
      const int32_t s = GPREC(i, j);
      if ((IA[s + gw::FLAGS] & gf::NULLGP) != 0) continue;
      const bool mass = IA[s + Opt(cfg.ofdmpknd)] == 3 && IA[s + Opt(cfg.ofdy25)] != 2;
      A[s + Opt(cfg.ofdy23)] = static_cast<Real>(
          mass ? double(A[s + Opt(cfg.ofdy26)]) * kTwoPi * A[s + Opt(cfg.ofdy27)] : 0.0);
    }
  }
  double betaMax = 0;
  for (int32_t j = 1; j <= ny; ++j) {
    for (int32_t i = 1; i <= nx; ++i) {
      const int32_t zs = GPREC(i, j);
      if (IA[zs + gw::MODEL] == gm::NULLMODEL) continue;
      const int32_t rec[4] = {zs + grd.ioffij, zs + grd.ioffj, zs, zs + grd.ioffi};
      double beta = 0;
      for (int32_t r : rec) {
        const double f = A[r + Opt(cfg.ofdy27)];
        if (IA[r + Opt(cfg.ofdmpknd)] == 3 && f > 0 && IA[r + Opt(cfg.ofdy25)] != 1)
          beta += A[r + Opt(cfg.ofdy26)] / (kTwoPi * f);
      }
      beta *= 0.25;
      A[zs + Opt(cfg.ofdy24)] = static_cast<Real>(beta);
      betaMax = std::max(betaMax, beta);
    }
  }

  // 8. Stiffness damping shortens the step (of the zones, the structures and the contact
  // springs).
  const double tg = dt;
  double c = 1.0;
  const double b = std::max({betaMax, double(dmp.raybs), ContactDampingMax(A, IA)});
  if (b > 0 && dt > 0) {
    c = StiffDampingFactor(b, dt);
    dt *= c;
    // A damping the stored reals cannot step: no step, or a damping per step beyond them.
    if (!(dt >= std::numeric_limits<Real>::min() && b / dt <= std::numeric_limits<Real>::max())) {
      RAISE(err::kDampingFrequency);
      return;
    }
  }

  // 9-10. Structural nodes and attach groups.
  if (mp.istpnt != 0) StructuralNodes(A, IA, tg, dt);
  AttachMasses(A, IA);

  // 11. The step asked for with SET dydt.
  if (fset.dydtus > 0) {
    if (fset.dydtus > dt) {
      PAGELINE(" **** Warning! Requested time-step is larger than", 3);
      PAGELINE("          time-step calculated for stability:" + ff::E(dt, 11, 3, 1), 3);
      PAGELINE(" ", 3);
      PAGEBLNK();
    }
    dt = fset.dydtus;
  }
  // 12. The flow step and the dynamic step end equal.
  if ((cfg.igwflo != 0 || cfg.itpflo != 0) && cfg.iflowon != 0) {
    if (sc.flowdt > 0 && dt > sc.flowdt)
      dt = sc.flowdt;
    else
      sc.flowdt = static_cast<Real>(dt);
  }
  sc.dyndt = static_cast<Real>(dt);
  dt = sc.dyndt;

  // 13-15. Damping factors of the step.
  if (dmp.rayag * 0.5 * dt > 1.0) {
    RAISE(err::kMassDamping);
    return;
  }
  const double h = dmp.rayas * 0.5 * dt;
  if (h > 1.0) {
    RAISE(err::kMassDamping);
    return;
  }
  dyg.sdmpa = 1.0 - h;
  dyg.sdmpb = 1.0 / (1.0 + h);
  for (int32_t j = 1; j <= ny + 1; ++j) {
    for (int32_t i = 1; i <= nx + 1; ++i) {
      const int32_t s = GPREC(i, j);
      if ((IA[s + gw::FLAGS] & gf::NULLGP) != 0) continue;
      const double d = A[s + Opt(cfg.ofdy23)] * 0.5 * dt;
      if (d > 1.0) {
        RAISE(err::kMassDamping);
        return;
      }
      A[s + Opt(cfg.ofrayv1)] = static_cast<Real>(1.0 - d);
      A[s + Opt(cfg.ofrayv2)] = static_cast<Real>(1.0 / (1.0 + d));
    }
  }
  for (int32_t j = 1; j <= ny; ++j) {
    for (int32_t i = 1; i <= nx; ++i) {
      const int32_t zs = GPREC(i, j);
      if (IA[zs + gw::MODEL] == gm::NULLMODEL) continue;
      A[zs + Opt(cfg.ofrayk)] = static_cast<Real>(A[zs + Opt(cfg.ofdy24)] / dt);
    }
  }

  // 16. Quiet boundaries.
  APPQET(A, IA);
  if (ERRFLG()) return;

  // 17. Multi-stepping.
  if (multi && dt > 0) MultiStepRatios(A, IA, c, dt);
}
