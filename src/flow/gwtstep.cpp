// The groundwater flow time step: zone flow matrices, grid-point pore volumes and volume
// shares, the fluid moduli of the funsat, fastwb and fast-flow schemes, and the largest
// stable explicit flow step with the user's step or the implicit scheme.
#include <algorithm>
#include <cmath>
#include <string>

#include "boundary/boundary.h"
#include "flow/flow.h"
#include "flow/gwflow.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/pager.h"
#include "grid/recaddr.h"
#include "grid/water.h"
#include "grid/zonegeom.h"
#include "models/modelif.h"
#include "records/gridrec.h"
#include "records/gpb.h"

namespace {

// Words of an attachment record as ATTACH keeps them: a group heads a list of 2-word
// member records (link, grid point); a tied point names its two masters and their weights.
// Grid points are held by their GPINDEX offset.
namespace atr {
inline constexpr int LINK = 0;
inline constexpr int MEMBERS = 1;  // group: first member record
inline constexpr int TIED = 7;     // tied grid point; 0 for a group
inline constexpr int MASTER1 = 8;
inline constexpr int MASTER2 = 9;
inline constexpr int WEIGHT1 = 10;  // real
inline constexpr int WEIGHT2 = 11;  // real
}  // namespace atr

// Records of the four corners of the zone at zs (corner k at index k - 1).
void Corners(int32_t zs, int32_t rec[4]) {
  rec[0] = zs + grd.ioffij;
  rec[1] = zs + grd.ioffj;
  rec[2] = zs;
  rec[3] = zs + grd.ioffi;
}

Real& F(Real* A, int32_t rs, int32_t of) { return A[rs + OPTW(of)]; }

template <class Fn>
void EachGridPoint(Fn fn) {
  for (int32_t j = 1; j <= grd.jzones + 1; ++j)
    for (int32_t i = 1; i <= grd.izones + 1; ++i) fn(GPREC(i, j));
}

std::string Value(double v) { return ff::E(v, 11, 3, 1); }

void Warn(std::initializer_list<std::string> lines) {
  for (const std::string& l : lines) PAGELINE(l);
}

// Clears qsum of every grid point.
void Exit(Real* A) {
  EachGridPoint([&](int32_t rs) { F(A, rs, cfg.offlow) = 0; });
}

// Tied attachments: each master gets its share of word `of` of the tied point.
void TiedToMasters(Real* A, int32_t* IA, int32_t of) {
  for (int32_t r = mp.iatpnt; r != 0; r = IA[r + atr::LINK]) {
    if (IA[r + atr::TIED] == 0) continue;
    const double v = F(A, GPRECOF(IA[r + atr::TIED]), of);
    const int32_t m1 = GPRECOF(IA[r + atr::MASTER1]), m2 = GPRECOF(IA[r + atr::MASTER2]);
    F(A, m1, of) = static_cast<Real>(F(A, m1, of) + v * A[r + atr::WEIGHT1]);
    F(A, m2, of) = static_cast<Real>(F(A, m2, of) + v * A[r + atr::WEIGHT2]);
  }
}

}  // namespace

// Outflows of triangle (a, b, c) (corners 1 to 4) from the corner pressures into ftmp.q.
static void GWTRIFLW(Real* A, int32_t* IA, int a, int b, int c, int32_t blk, FluidModelRoutine model,
                     bool axi) {
  const double* x = ftmp.x;
  const double* y = ftmp.y;
  const double* p = ftmp.p;
  --a, --b, --c;
  const double area = 0.5 * ((x[c] - x[b]) * y[a] + (x[a] - x[c]) * y[b] + (x[b] - x[a]) * y[c]);
  const double h = 0.5 / area;
  ftmp.g1 = h * ((p[a] + p[b]) * (y[b] - y[a]) + (p[b] + p[c]) * (y[c] - y[b]) +
                 (p[a] + p[c]) * (y[a] - y[c]));
  ftmp.g0 = h * ((x[b] - x[a]) * (p[a] + p[b]) + (x[c] - x[b]) * (p[b] + p[c]) +
                 (x[a] - x[c]) * (p[a] + p[c]));
  if (model == GWMODEL)  // gw_linear's flux, inline
    GwFlux(A, blk, ftmp.g0, ftmp.g1, ftmp.qx, ftmp.qy);
  else
    model(A, IA, blk, ModelService::kFlux);
  const double qx = ftmp.qx, qy = ftmp.qy;
  const int k[3] = {a, b, c};
  for (int n = 0; n < 3; ++n) {
    const int s = k[n], u = k[(n + 1) % 3], v = k[(n + 2) % 3];
    if (!axi) {
      ftmp.q[s] += 0.5 * (qy * (x[u] - x[v]) - qx * (y[u] - y[v]));
    } else {
      const double r = (x[a] + x[b] + x[c] + x[s]) / 8.0;
      ftmp.q[s] += 0.5 * (qy * 2.0 * r * (x[u] - x[v]) - qx * 2.0 * (r * (y[u] - y[v]) - area / 12.0));
    }
  }
}

// Flow matrix of zone zs into its block (through model), diagonal into qsum of its
// corners; dmin2 the smaller squared diagonal under fastwb, else 0. Error 21 (zone i, j)
// when both triangle pairs are off.
static void GWZMATRX(Real* A, int32_t* IA, int32_t zs, int32_t blk, FluidModelRoutine model,
                     double& dmin2) {
  zmeanev = 0;
  model(A, IA, blk, ModelService::kZoneCoupling);
  int32_t rec[4];
  Corners(zs, rec);
  for (int k = 0; k < 4; ++k) {
    ftmp.x[k] = double(A[rec[k] + gw::X]) + A[rec[k] + gw::XLS];
    ftmp.y[k] = double(A[rec[k] + gw::Y]) + A[rec[k] + gw::Y + 1];
  }
  dmin2 = 0;
  if (fset.ifastw != 0) {
    const double d13 = std::pow(ftmp.x[0] - ftmp.x[2], 2) + std::pow(ftmp.y[0] - ftmp.y[2], 2);
    const double d24 = std::pow(ftmp.x[1] - ftmp.x[3], 2) + std::pow(ftmp.y[1] - ftmp.y[3], 2);
    dmin2 = std::min({1e20, d13, d24});
  }
  const bool axi = cfg.iaxsym != 0;
  const bool ab = zpf.ioffab == 0, cd = zpf.ioffcd == 0;
  const int n = (ab ? 1 : 0) + (cd ? 1 : 0);
  for (int i = 1; i <= 4; ++i) {
    for (int k = 0; k < 4; ++k) ftmp.q[k] = ftmp.p[k] = 0;
    ftmp.p[i - 1] = 1;
    if (ab) {
      GWTRIFLW(A, IA, 1, 2, 3, blk, model, axi);
      GWTRIFLW(A, IA, 3, 4, 1, blk, model, axi);
    }
    if (cd) {
      GWTRIFLW(A, IA, 2, 4, 1, blk, model, axi);
      GWTRIFLW(A, IA, 4, 2, 3, blk, model, axi);
    }
    if (n == 0) {
      errs.ierflg = 1;
      return;
    }
    for (int l = 0; l < 4; ++l) ftmp.m[4 * (i - 1) + l] = ftmp.q[l] / n;
  }
  for (int k = 0; k < 4; ++k)
    F(A, rec[k], cfg.offlow) = static_cast<Real>(F(A, rec[k], cfg.offlow) + ftmp.m[5 * k]);
  model(A, IA, blk, ModelService::kStoreMatrix);
}

// Volume and pore-volume shares of zone zs to its corners.
static void GWZVOL(Real* A, int32_t* IA, int32_t zs, int32_t blk, FluidModelRoutine model) {
  double s[4];
  ZTRIAREA(A, IA, zs, s[0], s[1], s[2], s[3]);
  // Corners (1 to 4) of triangles 1 to 4: pair A-B is {1,2,3}, {1,3,4}; C-D {1,2,4}, {2,3,4}.
  static constexpr int kTri[4][3] = {{1, 2, 3}, {1, 3, 4}, {1, 2, 4}, {2, 3, 4}};
  const bool axi = cfg.iaxsym != 0;
  const bool on[2] = {zpf.ioffab == 0, zpf.ioffcd == 0};
  const int np = (on[0] ? 1 : 0) + (on[1] ? 1 : 0);
  if (np == 0) return;
  double v[4] = {};
  for (int t = 0; t < 4; ++t) {
    if (!on[t / 2]) continue;
    for (int n = 0; n < 3; ++n) {
      const int k = kTri[t][n] - 1;
      if (!axi) {
        v[k] += s[t];
      } else {
        const double r = ftmp.x[k];
        const double r1 = ftmp.x[kTri[t][(n + 1) % 3] - 1], r2 = ftmp.x[kTri[t][(n + 2) % 3] - 1];
        v[k] += s[t] * (22.0 * r + 7.0 * r1 + 7.0 * r2) / 36.0;
      }
    }
  }
  model(A, IA, blk, ModelService::kCapacity);
  const double por = ftmp.por;
  int32_t rec[4];
  Corners(zs, rec);
  double w[4], wsum = 0;
  for (int k = 0; k < 4; ++k) {
    w[k] = por * v[k] / (3.0 * np);
    wsum += w[k];
    F(A, rec[k], cfg.ofgw3) = static_cast<Real>(F(A, rec[k], cfg.ofgw3) + w[k]);
    F(A, rec[k], cfg.ofgwdv) = static_cast<Real>(F(A, rec[k], cfg.ofgwdv) + v[k] / (3.0 * np));
  }
  for (int k = 0; k < 4; ++k)
    A[zs + OPTW(cfg.ofgwwt) + k] = static_cast<Real>(wsum != 0.0 ? w[k] / wsum : 0.0);
  // This zone in each corner's zshare: corner 3 its word 0, 4 word 1, 1 word 2, 2 word 3.
  static constexpr int kShare[4] = {2, 3, 0, 1};
  for (int k = 0; k < 4; ++k) {
    Real& z = A[rec[k] + OPTW(cfg.ofgw18) + kShare[k]];
    z = static_cast<Real>(z + w[k]);
  }
}

// Adds the zone's unit-gradient flux scale to gwts.flxscale and counts it in gwts.nflx.
static void GWFLXSUM(Real* A, int32_t* IA, int32_t zs, int32_t blk, FluidModelRoutine model) {
  ftmp.g0 = ftmp.g1 = 1;
  model(A, IA, blk, ModelService::kFlux);
  gwts.flxscale += std::fabs(double(A[zs + gw::PP])) * std::max(std::fabs(ftmp.qx), std::fabs(ftmp.qy));
  ++gwts.nflx;
}

// Grid-point volumes over attachments (fast flow).
static void GWATTVOL(Real* A, int32_t* IA) {
  if (mp.iatpnt == 0) return;
  TiedToMasters(A, IA, cfg.ofgwdv);
  for (int32_t r = mp.iatpnt; r != 0; r = IA[r + atr::LINK]) {
    if (IA[r + atr::TIED] != 0) continue;
    bool fixed = false, live = false;
    double sum = 0;
    for (int32_t m = IA[r + atr::MEMBERS]; m != 0; m = IA[m]) {
      const int32_t rs = GPRECOF(IA[m + 1]);
      const int32_t flags = IA[rs + gw::FLAGS];
      if (flags & gf::FIXPP) fixed = true;
      if (!(flags & gf::NULLGP)) {
        live = true;
        sum += F(A, rs, cfg.ofgwdv);
      }
    }
    if (fixed || !live) continue;
    for (int32_t m = IA[r + atr::MEMBERS]; m != 0; m = IA[m])
      F(A, GPRECOF(IA[m + 1]), cfg.ofgwdv) = static_cast<Real>(sum);
  }
  for (int32_t r = mp.iatpnt; r != 0; r = IA[r + atr::LINK]) {
    if (IA[r + atr::TIED] == 0) continue;
    const double v = A[r + atr::WEIGHT1] * F(A, GPRECOF(IA[r + atr::MASTER1]), cfg.ofgwdv) +
                     A[r + atr::WEIGHT2] * F(A, GPRECOF(IA[r + atr::MASTER2]), cfg.ofgwdv);
    F(A, GPRECOF(IA[r + atr::TIED]), cfg.ofgwdv) = static_cast<Real>(v);
  }
}

void GWTSTEP(Real* A, int32_t* IA, int print) {
  const double u = sc.flowdt;
  const bool flowOn = cfg.iflowon != 0;
  const bool fastf = sc.ifastfl != 0, fastw = fset.ifastw != 0, funst = fset.ifunst != 0;
  const bool incfl = fset.iincfl != 0;

  // 1-3. Implicit scheme without a flow step; fields cleared; implicit set-up.
  if (sc.implic != 0 && sc.flowdt == 0 && flowOn) {
    PAGELINE(" *** Warning! Flow timestep must be set for implicit logic");
    PAGELINE(" ***          Explicit solution scheme used");
    sc.implic = 0;
  }
  EachGridPoint([&](int32_t rs) {
    for (int32_t of : {cfg.offlow, cfg.ofgw3, cfg.ofgwac, cfg.ofgwdv, cfg.ofgw26}) F(A, rs, of) = 0;
    for (int k = 0; k < 4; ++k) A[rs + OPTW(cfg.ofgw18) + k] = 0;
  });
  if (sc.implic != 0) {
    GWIMINIT(A, IA);
    if (ERRFLG()) {
      Exit(A);
      return;
    }
  }

  // 4-6. Zone pass.
  gwts.flxscale = 0;
  gwts.nflx = 0;
  gwts.stifmod = 0;
  for (int32_t j = 1; j <= grd.jzones; ++j) {
    for (int32_t i = 1; i <= grd.izones; ++i) {
      const int32_t zs = GPREC(i, j);
      if (IA[zs + OPTW(cfg.ofgwmod)] <= 1) continue;
      const int32_t blk = IA[zs + OPTW(cfg.ofgwblk)];
      const int32_t flags = IA[zs + gw::FLAGS];
      zpf.ioffab = (flags & gf::OFFAB) != 0 ? 1 : 0;
      zpf.ioffcd = (flags & gf::OFFCD) != 0 ? 1 : 0;
      double dmin2 = 0;
      GWZMATRX(A, IA, zs, blk, GWMODEL, dmin2);
      if (ERRFLG()) {
        RAISEIJ(err::kBadGeometry, i, j);
        Exit(A);
        return;
      }
      const double d = dmin2 > 0 ? std::sqrt(dmin2) : 0.0;
      const double n = GWPOROS(A, IA, zs);
      if (!(n > 0)) {
        RAISE(err::kBadPorosity);
        Exit(A);
        return;
      }
      if (n > 1.0 + 1e-6) {
        RAISE(err::kPorosityAboveOne);
        Exit(A);
        return;
      }
      // Both principal permeabilities at least 0: flow runs down the pressure gradient.
      const double k11 = A[blk + gfb::K11], k22 = A[blk + gfb::K22], k12 = A[blk + gfb::K12];
      if (k11 < 0 || k22 < 0 || k12 * k12 > k11 * k22 * (1 + 1e-12)) {
        RAISEIJ(err::kNegativePermeability, i, j);
        Exit(A);
        return;
      }
      if (funst || (incfl && fastf))
        gwts.stifmod = std::max(gwts.stifmod, 20.0 * n * A[zs + OPTW(cfg.ofgwzm)]);
      if (fastw) {
        double c = GWKQTR(A, IA, zs);
        if (d > 0) c /= d;
        int32_t rec[4];
        Corners(zs, rec);
        for (int32_t r : rec) F(A, r, cfg.ofgw26) = static_cast<Real>(F(A, r, cfg.ofgw26) + c);
      }
      GWFLXSUM(A, IA, zs, blk, GWMODEL);
      GWZVOL(A, IA, zs, blk, GWMODEL);
    }
  }
  if (gwts.nflx > 0) gwts.flxscale /= gwts.nflx;

  // 7. Volume shares normalised; funsat volume; fastwb scales and their mean.
  gwts.funsmod = 1e20;
  double wbsum = 0;
  int32_t wbcount = 0;
  EachGridPoint([&](int32_t rs) {
    Real* z = &A[rs + OPTW(cfg.ofgw18)];
    const double sum = double(z[0]) + z[1] + z[2] + z[3];
    if (sum != 0.0)
      for (int k = 0; k < 4; ++k) z[k] = static_cast<Real>(z[k] / sum);
    if (funst && !(IA[rs + gw::FLAGS] & gf::NOFLUID))
      gwts.funsmod = std::min(gwts.funsmod, double(F(A, rs, cfg.ofgwdv)));
    Real& wb = F(A, rs, cfg.ofgw26);
    if (fastw && wb > 0) {
      wb = static_cast<Real>(F(A, rs, cfg.ofgw3) / wb);
      wbsum += wb;
      ++wbcount;
    }
  });
  const double wbmean = wbcount > 0 ? wbsum / wbcount : 0.0;
  auto scaleWb = [&](int32_t rs) {
    Real& wb = F(A, rs, cfg.ofgw26);
    if (wbmean > 0) wb = static_cast<Real>(wb / wbmean);
    return double(wb);
  };

  // 8. Fluid moduli. Inside the funsat loop the loop's own modulus stays.
  if (funst) {
    const double g = std::sqrt(double(mset.gravx) * mset.gravx + double(mset.gravy) * mset.gravy);
    gwts.funsmod = std::sqrt(gwts.funsmod) * 5.0 * g * mset.rhow;
    EachGridPoint([&](int32_t rs) {
      const double scale = fastw ? scaleWb(rs) : 1.0;
      if (sc.ifunix == 0) F(A, rs, cfg.offmod) = static_cast<Real>(gwts.funsmod * scale);
    });
  } else if (fastw && !fastf) {
    EachGridPoint([&](int32_t rs) { F(A, rs, cfg.offmod) = static_cast<Real>(wat.wbulk0 * scaleWb(rs)); });
  } else if (incfl && fastf) {
    EachGridPoint([&](int32_t rs) { F(A, rs, cfg.offmod) = static_cast<Real>(10.0 * gwts.stifmod); });
  }

  // 9-11. Attachments; fluid tension for the implicit and fast-flow schemes.
  if (mp.iatpnt != 0) TiedToMasters(A, IA, cfg.ofgw3);
  if (fastf) GWATTVOL(A, IA);
  if (sc.implic != 0 || fastf) WTENSDEF(A, IA);

  if (flowOn) {
    // 12a-b. Leakage conductances; skeleton stiffness at the grid points (fast flow).
    APPCONDS(A, IA, 2);
    if (ERRFLG()) {
      Exit(A);
      return;
    }
    if (fastf) {
      for (int32_t j = 1; j <= grd.jzones; ++j)
        for (int32_t i = 1; i <= grd.izones; ++i) {
          const int32_t zs = GPREC(i, j);
          const double zk = A[zs + OPTW(cfg.ofgwzm)];
          const int32_t at[4] = {zs, zs + grd.ioffi, zs + grd.ioffij, zs + grd.ioffj};
          for (int k = 0; k < 4; ++k) {
            Real& fs = F(A, at[k], cfg.ofgwac);
            fs = static_cast<Real>(fs + A[at[k] + OPTW(cfg.ofgw18) + k] * zk);
          }
        }
    }
    // 12c. Candidate steps; for the implicit scheme each grid point's relaxation factor
    // from its candidate (0 without one).
    double tmin = 1e20;
    bool any = false, noVolume = false;
    int32_t slot = imp.igwimwk;
    EachGridPoint([&](int32_t rs) {
      const int32_t flags = IA[rs + gw::FLAGS];
      Real* w2 = sc.implic != 0 ? &A[slot + imw::W2] : nullptr;
      slot += imw::SLOT;
      if (flags & gf::NOFLUID) return;
      const double qsum = F(A, rs, cfg.offlow), fmod = F(A, rs, cfg.offmod);
      if (qsum > 0 && fmod > 0) {
        const double pv = F(A, rs, cfg.ofgw3);
        double t = 0;
        if (!fastf) {
          t = pv / (qsum * fmod);
        } else {
          const double gv = F(A, rs, cfg.ofgwdv);
          t = (0.2 / F(A, rs, cfg.ofgwac) + pv / (fmod * gv)) * gv / qsum;
        }
        tmin = std::min(tmin, t);
        any = true;
        if (pv == 0) noVolume = true;
        const double den = 0.5 * u + t;
        if (w2 != nullptr && den != 0.0) *w2 = static_cast<Real>(sc.omegaw * t / den);
      }
      if (flags & gf::FIXPP) {
        Real& pp = F(A, rs, cfg.ofgpp);
        pp = std::max(pp, F(A, rs, cfg.ofgw10));
        if (pp != 0) F(A, rs, cfg.ofsat) = 1;
      }
      if ((flags & gf::FIXSAT) && F(A, rs, cfg.ofsat) < 1) F(A, rs, cfg.ofgpp) = 0;
    });
    EachGridPoint([&](int32_t rs) {
      F(A, rs, cfg.offlow) = 0;
      F(A, rs, cfg.ofgwac) = 0;
    });
    // 12f (before flowdt is replaced: the groups use the user's step).
    if (sc.implic != 0) GWIMATT(A, IA, 1);
    // 12d-e. Errors; the stable step.
    if (!any) {
      RAISE(err::kZeroFluidModulus);
      return;
    }
    if (tmin == 0 && noVolume) {
      RAISE(err::kZeroPoreVolume);
      return;
    }
    // A conductance or modulus so large that the step is lost below the smallest real.
    if (static_cast<Real>(0.8 * tmin) == 0) {
      RAISE(err::kFlowStepUnderflow);
      return;
    }
    sc.flowdt = static_cast<Real>(0.8 * tmin);
    if (print != 0) {
      PAGEBLNK();
      PAGELINE(" Stable Explicit Flow Timestep = " + Value(sc.flowdt));
      PAGEBLNK();
    }
    // 12g-h. Implicit scheme not needed; the user's step.
    if (sc.implic != 0 && (fset.iflwdt == 0 || u <= sc.flowdt)) {
      PAGELINE(" *** Warning! Implicit method not needed for the user");
      PAGELINE(" ***          specified flow timestep");
      PAGELINE(" ***          Explicit method used");
      sc.implic = 0;
    }
    if (fset.iflwdt != 0) {
      if (u <= sc.flowdt || sc.implic != 0) {
        sc.flowdt = static_cast<Real>(u);
      } else {
        Warn({" *** Warning! User specified flow timestep",
              " ***          has been set to " + Value(sc.flowdt), " ***          to ensure stability"});
        fset.iflwdt = 0;
      }
    }
    // 12i-j.
    if (funst && sc.ifunix < 2) gwts.funsdt = sc.flowdt;
    if (print != 0 && cfg.idynon == 0 && !funst) {
      PAGELINE(" Flow Timestep Used = " + Value(sc.flowdt));
      PAGEBLNK();
    }
  }
  Exit(A);
}

void GWMSCALE(Real* A, int32_t*) {
  double k = wat.wbulk0;
  if (cfg.iflowon != 0 && sc.ifunix == 1) k = gwts.funsmod;
  else if (sc.imechon != 0) k = std::max(std::min(double(wat.wbulk0), gwts.stifmod), gwts.funsmod);
  const bool fastw = fset.ifastw != 0;
  EachGridPoint([&](int32_t rs) {
    F(A, rs, cfg.offmod) = static_cast<Real>(fastw ? k * F(A, rs, cfg.ofgw26) : k);
  });
  sc.flowdt = static_cast<Real>(k > 0 ? gwts.funsdt * gwts.funsmod / k : 0.0);
}
