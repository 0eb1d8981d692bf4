// Zone update in plane geometry: strain increments on the two overlays of constant-strain
// triangles with mixed volumetric treatment, one model call per active triangle in the
// order A, B, C, D, coupling terms, and the forces the zone exerts on its corners.
//
// Corner and triangle indices are compile-time constants (the corner and pair loops are
// unrolled), so the corner values live in registers. The step constants are read once per
// loop; the zone loop sums the stress measures in locals and writes nothing global while
// it runs the inline elastic path.
//
// With several threads the zone loop runs in bands of rows (solver/zonebands.h): the zones
// of a band's first row hold the terms they add to their lower corners, and every zone's
// outputs go to its band's ZoneLoopOut, as they go to the loop's own on one thread.
#include <algorithm>
#include <cmath>
#include <type_traits>

#include "boundary/boundary.h"
#include "flow/flow.h"
#include "flow/tpflow.h"
#include "frame/alloc.h"
#include "frame/errors.h"
#include "grid/recaddr.h"
#include "records/gridrec.h"
#include "models/elastic.h"
#include "models/hyst.h"
#include "models/modelif.h"
#include "models/modeltraits.h"
#include "solver/mechsolve.h"
#include "records/mechstate.h"
#include "solver/threads.h"
#include "solver/zkernend.h"
#include "solver/zonebands.h"
#include "records/gpb.h"

namespace {

// Corners in the order c, d, a, b; triangles A (c,d,a), B (c,a,b), C (c,d,b), D (d,a,b).
constexpr int kC = 0, kD = 1, kA = 2, kB = 3;
constexpr int kTri[4][3] = {{kC, kD, kA}, {kC, kA, kB}, {kC, kD, kB}, {kD, kA, kB}};

template <int N>
using Ix = std::integral_constant<int, N>;

// f(Ix<0>) .. f(Ix<3>) in that order: a corner or triangle loop with constant indices.
template <class F>
inline void Each4(F&& f) {
  f(Ix<0>{});
  f(Ix<1>{});
  f(Ix<2>{});
  f(Ix<3>{});
}

// Step constants of the zone loop, read once.
struct StepConsts {
  int32_t ioffi = 0, ioffj = 0, ioffij = 0;
  bool dyn = false, gwf = false, tpf = false, large = false, pp = false, fast = false,
       therm = false, multist = false, measure = true;
  double dyndt = 0;

  StepConsts() {
    ioffi = grd.ioffi;
    ioffj = grd.ioffj;
    ioffij = grd.ioffij;
    dyn = cfg.idynon != 0 && cfg.idynam != 0;
    gwf = cfg.igwflo != 0;
    tpf = cfg.itpflo != 0;
    large = sc.ilarge != 0;
    pp = cfg.effpp != 0;
    fast = gwf && sc.ifastfl != 0;
    therm = gwf && cfg.itherm != 0;
    multist = sc.imultst != 0;
    measure = imeasure != 0;
    dyndt = sc.dyndt;
  }
};

// A model routine run through the caller's call state.
struct RoutineCall {
  Real* A;
  int32_t* IA;
  int32_t blk;
  ModelRoutine routine;
  ZoneModelState& st;
  void operator()(double& s11, double& s22, double& s33, double& s12, double de11, double de22,
                  double de12, double rot, double sub, double area, double& dpp) const {
    st.zart = area;
    st.zartc = area;
    st.zsubno = sub;
    st.zde11 = de11;
    st.zde22 = de22;
    st.zde12 = de12;
    st.zdrot = rot;
    st.zs11 = s11;
    st.zs22 = s22;
    st.zs33 = s33;
    st.zs12 = s12;
    routine(A, IA, blk, ModelService::kStressUpdate, st);
    s11 = st.zs11;
    s22 = st.zs22;
    s33 = st.zs33;
    s12 = st.zs12;
    dpp = st.zdpp;
    st.zdpp = 0;
  }
  double Visc() const { return st.zvisc; }
  static constexpr bool kViaState = true;
};

// The elastic model inline: the same arithmetic as CMELAS in its update service.
struct ElasticInline {
  ElasticStep e;
  void operator()(double& s11, double& s22, double& s33, double& s12, double de11, double de22,
                  double de12, double, double, double, double& dpp) const {
    ElasticUpdate(e, de11, de22, 0.0, de12, s11, s22, s33, s12);
    dpp = 0;
  }
  double Visc() const { return 1.0; }
  static constexpr bool kViaState = false;
};

// Gradients of the displacement increments over triangle t (corners p, q, r
// counterclockwise) by the contour integrals over its sides.
struct TriGrad {
  double area, uxx, uyy, uyx, uxy;
};

template <int t>
inline TriGrad Gradients(const double* __restrict x, const double* __restrict y,
                         const double* __restrict ux, const double* __restrict uy) {
  constexpr int p = kTri[t][0], q = kTri[t][1], r = kTri[t][2];
  TriGrad g;
  g.area = 0.5 * ((x[q] - x[p]) * (y[r] - y[p]) - (x[r] - x[p]) * (y[q] - y[p]));
  const double yqp = y[q] - y[p], yrq = y[r] - y[q], ypr = y[p] - y[r];
  const double xqp = x[q] - x[p], xrq = x[r] - x[q], xpr = x[p] - x[r];
  const double upq = ux[p] + ux[q], uqr = ux[q] + ux[r], urp = ux[r] + ux[p];
  const double vpq = uy[p] + uy[q], vqr = uy[q] + uy[r], vrp = uy[r] + uy[p];
  const double f = 0.5 / g.area;
  g.uxx = f * (upq * yqp + uqr * yrq + urp * ypr);
  g.uyy = -f * (vpq * xqp + vqr * xrq + vrp * xpr);
  g.uyx = f * (vpq * yqp + vqr * yrq + vrp * ypr);
  g.uxy = -f * (upq * xqp + uqr * xrq + urp * xpr);
  return g;
}

// Half the traction of side (i, j) under the force stresses acts on the opposite corner k.
// The corner values are the kernel's own local arrays: none of them overlaps another.
template <int k, int i, int j>
inline void SideForce(const double* __restrict x, const double* __restrict y, double f11,
                      double f12, double f22, double* __restrict accx, double* __restrict accy) {
  const double dx = x[j] - x[i], dy = y[j] - y[i];
  accx[k] += 0.5 * (f12 * dx - f11 * dy);
  accy[k] += 0.5 * (f22 * dx - f12 * dy);
}

template <int t>
inline void TriangleForces(const double* __restrict x, const double* __restrict y, double f11,
                           double f12, double f22, double* __restrict accx,
                           double* __restrict accy) {
  constexpr int a = kTri[t][0], b = kTri[t][1], c = kTri[t][2];
  SideForce<a, b, c>(x, y, f11, f12, f22, accx, accy);
  SideForce<b, c, a>(x, y, f11, f12, f22, accx, accy);
  SideForce<c, a, b>(x, y, f11, f12, f22, accx, accy);
}

// One zone; returns its stress measure (the caller counts the zone and sums the measure).
// Large strain: a zone whose increment flattens it or leaves it no volume is left alone,
// named in out.badZone.
// kPlain: no flow, two-phase flow or dynamic calculation is configured, so their
// branches are left out. offab/offcd: the zone's pair switches.
// out: the loop's or the band's outputs (its flow terms, fast-flow stress norm).
// kHold: a zone of a band's first row, whose lower-corner terms go to its slot held.
// kFlow: groundwater flow alone (no dynamic, two-phase, fast-flow or thermal terms).
template <bool kPlain, class Model, bool kHold = false, bool kFlow = false>
inline double Kernel(Real* A, int32_t* IA, int32_t zs, bool offab, bool offcd,
                     const Model& model, const StepConsts& kc, ZoneLoopOut& out,
                     HeldCorners* held = nullptr) {
  const int32_t rec[4] = {zs + kc.ioffij, zs + kc.ioffj, zs, zs + kc.ioffi};
  const bool dyn = !kPlain && !kFlow && kc.dyn;
  const bool gwf = !kPlain && kc.gwf;
  const bool tpf = !kPlain && !kFlow && kc.tpf;
  const bool large = kc.large;
  const bool pp = kc.pp;

  // 1. Displacement increments of the corners.
  double dt = 1.0;
  if (dyn) {
    dt = kc.dyndt;
    if (kc.multist) dt *= std::max<int32_t>(IA[zs + OPTW(cfg.ofzmstep)], 1);
  }
  double ux[4], uy[4], x[4], y[4];
  Each4([&](auto kk) {
    constexpr int k = kk;
    const Real* r = A + rec[k];
    ux[k] = r[gw::XVEL];
    uy[k] = r[gw::YVEL];
    if (dyn) {
      ux[k] *= dt;
      uy[k] *= dt;
    }
  });
  if constexpr (Model::kViaState) {
    model.st.zvisc = 0;
    model.st.zdpp = 0;
    model.st.zdrot = 0;
    model.st.zde33 = 0;
  }
  const double p = pp ? double(A[zs + gw::PP]) : 0.0;
  const double beta = dyn ? double(A[zs + OPTW(cfg.ofrayk)]) : 0.0;
  double vol = 0, cresp = 0, theta = 0, pfast[2] = {0, 0}, sbar = 1;

  // 2. Groundwater terms.
  double por = 0, alpha = 1, fm = 0, mz = 0, mp = 0, cf = 0, cs = 0;
  double dtemp[4] = {0, 0, 0, 0};
  bool freec[4] = {false, false, false, false};
  const bool fast = !kPlain && !kFlow && kc.fast;
  const bool therm = !kPlain && !kFlow && kc.therm;
  if (gwf) {
    por = GWPOROS(A, IA, zs);
    if constexpr (Model::kViaState) model.st.zporos = por;
    alpha = BIOTCOEF(A, IA, zs);
    if (fast) {
      mz = A[zs + OPTW(cfg.ofgwzm)];
      mp = mz * fset.fpcoef;
      double kf = 0, s = 0;
      for (int k = 0; k < 4; ++k) {
        const double sat = A[rec[k] + OPTW(cfg.ofsat)];
        freec[k] = (IA[rec[k] + gw::FLAGS] & gf::FIXPP) == 0 && sat >= 0.99999;
        kf += A[rec[k] + OPTW(cfg.offmod)];
        s += sat;
      }
      fm = 0.25 * kf;
      sbar = 0.25 * s;
    } else if (por > 0.0) {  // a zone without fluid block has no fluid stiffness
      for (int k = 0; k < 4; ++k)
        if (A[rec[k] + OPTW(cfg.ofsat)] >= 0.99999) fm += A[rec[k] + OPTW(cfg.offmod)] / (4.0 * por);
    }
    if (therm) {
      for (int k = 0; k < 4; ++k) dtemp[k] = A[rec[k] + OPTW(cfg.ofdtemp)];
      cf = thexpfl * por * fm;
      cs = thexpgr * (1.0 - por) * fm;
    }
  }

  // 3. Two-phase terms.
  double kappa = 0, hstiff = 0;
  if (tpf) {
    por = A[zs + OPTW(cfg.oftpor)];
    if constexpr (Model::kViaState) model.st.zporos = por;
    kappa = A[zs + OPTW(cfg.oftpco)];
    if (kappa != 0.0) {
      const int order[4] = {kA, kB, kD, kC};
      for (int k : order) {
        const int32_t r = rec[k];
        const double s = A[r + OPTW(cfg.ofsat)], sr = A[r + OPTW(cfg.ofsres)];
        const double k1 = A[r + OPTW(cfg.offmod)], k2 = A[r + OPTW(cfg.offmod2)];
        const double m = A[r + OPTW(cfg.ofvgn)], p0 = A[r + OPTW(cfg.ofvgp)];
        hstiff += tpf::UndrainedTerm(s, sr, k1, k2, m, p0);
      }
      hstiff = -0.25 * hstiff * kappa / por;
    }
  }

  // 4. Geometry, at mid-step in large strain; the zone area once, where it is used.
  Each4([&](auto kk) {
    constexpr int k = kk;
    const Real* r = A + rec[k];
    x[k] = double(r[gw::X]) + r[gw::XLS];
    y[k] = double(r[gw::Y]) + r[gw::YLS];
    if (large) {
      x[k] -= 0.5 * ux[k];
      y[k] -= 0.5 * uy[k];
    }
  });
  double zarea = 0;
  if (Model::kViaState || fast) {
    zarea = 0.5 * ((x[kA] * y[kB] - x[kB] * y[kA]) + (x[kB] * y[kC] - x[kC] * y[kB]) +
                   (x[kC] * y[kD] - x[kD] * y[kC]) + (x[kD] * y[kA] - x[kA] * y[kD]));
  }
  if constexpr (Model::kViaState) model.st.zzarea = zarea;
  double meanev = 0;  // the zone's mean volumetric strain increment

  // 5. Fast-flow corner terms.
  double wk[4] = {0, 0, 0, 0}, gk[4] = {0, 0, 0, 0}, f0 = 0, f1 = 0, wsum = 0, wfree = 0;
  if (gwf || tpf) {
    for (int k = 0; k < 4; ++k) {
      wk[k] = A[zs + OPTW(cfg.ofgwwt) + k];
      wsum += wk[k];
    }
  }
  // Share of the weights on corners whose pore pressure is not fixed (ordinary flow).
  double freeShare = 1.0;
  if (gwf && !fast) {
    double wfix = 0;
    for (int k = 0; k < 4; ++k)
      if ((IA[rec[k] + gw::FLAGS] & gf::FIXPP) != 0) wfix += wk[k];
    freeShare = wsum != 0.0 ? 1.0 - wfix / wsum : 1.0;
  }
  // Whether step 11 turns a returned pore-pressure change into pore pressure: only through
  // the fluid stiffness M, to corners whose pore pressure is free.
  if constexpr (Model::kViaState)
    model.st.zfluid = gwf && !fast && fm != 0.0 && wsum != 0.0 && freeShare > 0.0 ? 1.0 : 0.0;
  if (fast) {
    for (int k = 0; k < 4; ++k) {
      gk[k] = zarea * wk[k] / A[rec[k] + OPTW(cfg.ofgwdv)];
      if (freec[k]) {
        const double v = gk[k] * A[rec[k] + OPTW(cfg.ofgwfs)];
        f0 += v;
        f1 += std::fabs(v);
        wfree += wk[k];
      }
    }
  }

  // 6. Artificial-viscosity sums.
  const bool avisc = dyn && dmp.iavisc != 0;
  double av11 = 0, av22 = 0, av33 = 0;

  // 7. Strain increments. The in-plane volumetric part of a pair is that of the whole
  // quadrilateral (contour a, b, c, d), the deviatoric part the triangle's own.
  double cux = 0, cuy = 0;
  Each4([&](auto ss) {
    constexpr int quad[4] = {kA, kB, kC, kD};
    constexpr int i = quad[ss], j = quad[(ss + 1) & 3];
    cux += 0.5 * (ux[i] + ux[j]) * (y[j] - y[i]);
    cuy += 0.5 * (uy[i] + uy[j]) * (x[j] - x[i]);
  });
  const double contour = cux - cuy;
  double area[4] = {0, 0, 0, 0}, de11[4] = {0, 0, 0, 0}, de22[4] = {0, 0, 0, 0},
         de12[4] = {0, 0, 0, 0}, rot[4] = {0, 0, 0, 0}, epsp[2] = {0, 0}, apair[2] = {0, 0};
  const bool off[2] = {offab, offcd};
  bool flat = false;  // large strain: the increment lays a triangle of a pair in use flat
  auto strains = [&](auto pc) {
    constexpr int pair = pc;
    if (off[pair]) return;
    constexpr int t0 = 2 * pair;
    const TriGrad g1 = Gradients<t0>(x, y, ux, uy);
    const TriGrad g2 = Gradients<t0 + 1>(x, y, ux, uy);
    apair[pair] = g1.area + g2.area;
    const double e = contour / apair[pair];
    epsp[pair] = e;
    auto one = [&](const TriGrad& g, int t) {
      area[t] = g.area;
      const double delta = g.uxx - g.uyy;
      de11[t] = 0.5 * (e + delta);
      de22[t] = 0.5 * (e - delta);
      de12[t] = 0.5 * (g.uxy + g.uyx);
      if (large) {
        rot[t] = 0.5 * (g.uyx - g.uxy);
        flat = flat || IncrementFlattensTriangle(g.area, g.uxx, g.uxy, g.uyx, g.uyy);
      }
    };
    one(g1, t0);
    one(g2, t0 + 1);
  };
  strains(Ix<0>{});
  strains(Ix<1>{});
  const int np = (offab ? 0 : 1) + (offcd ? 0 : 1);
  // Nothing is written before here: a zone the increment lays flat or leaves no volume is
  // left as it was (its strains may not be finite).
  if (large && (flat || IncrementEmptiesZone((epsp[0] + epsp[1]) * (1.0 / np)))) {
    if (out.badZone == 0) out.badZone = zs;
    return 0.0;
  }

  // 8. Hysteretic damping factor.
  if constexpr (Model::kViaState) {
    model.st.zhfac = 1.0;
    if (dyn && IA[zs + OPTW(cfg.ofhyst)] != 0) {
      double at = 0, m11 = 0, m22 = 0, m12 = 0;
      for (int t = 0; t < 4; ++t) {
        at += area[t];
        m11 += area[t] * de11[t];
        m22 += area[t] * de22[t];
        m12 += area[t] * de12[t];
      }
      if (at != 0.0) {
        m11 /= at;
        m22 /= at;
        m12 /= at;
      }
      model.st.zhfac = std::max(UpdateHystPlane(IA[zs + OPTW(cfg.ofhyst)], m11, m22, m12), 0.001);
    }
  }

  // 9-14. Each active pair: model calls, mixed stress, coupling, forces.
  double accx[4] = {0, 0, 0, 0}, accy[4] = {0, 0, 0, 0};
  double fsig[4][4] = {};  // force stresses sxx, sxy, syy, szz of each triangle (dynamic)
  double smeas[2] = {0, 0};
  int handled = 0;
  auto pairUpdate = [&](auto pc) {
    constexpr int pair = pc;
    if (off[pair]) return;
    ++handled;
    constexpr int t0 = 2 * pair;
    double sxx[2], syy[2], sxy[2], szz[2], pre[2][4] = {}, zpp[2] = {0, 0};
    auto update = [&](auto qc) {
      constexpr int q = qc;
      constexpr int t = t0 + q;
      const Real* w = A + zs + gw::TRI_SXX(t);
      if (avisc) {
        av11 += area[t] * de11[t];
        av22 += area[t] * de22[t];
      }
      double s11 = w[0], s12 = w[1], s22 = w[2];
      const double s33w = A[zs + gw::TRI_SZZ(t)];
      if (large) {
        const double om = rot[t];
        const double r11 = s11 - 2.0 * om * s12;
        const double r22 = s22 + 2.0 * om * s12;
        const double r12 = s12 + om * (s11 - s22);
        s11 = r11;
        s22 = r22;
        s12 = r12;
      }
      if (dyn) {
        pre[q][0] = s11;
        pre[q][1] = s12;
        pre[q][2] = s22;
        pre[q][3] = s33w;
      }
      double s33;
      if (pp) {
        s11 += p;
        s22 += p;
        s33 = s33w + p;
        model(s11, s22, s33, s12, de11[t], de22[t], de12[t], rot[t], double(t + 1), area[t], zpp[q]);
        s11 -= p;
        s22 -= p;
        s33 -= p;
      } else {
        s33 = s33w;
        model(s11, s22, s33, s12, de11[t], de22[t], de12[t], rot[t], double(t + 1), area[t], zpp[q]);
      }
      sxx[q] = s11;
      syy[q] = s22;
      sxy[q] = s12;
      szz[q] = s33;
    };
    update(Ix<0>{});
    update(Ix<1>{});
    const double visc = model.Visc();

    // 10. The pair shares its in-plane isotropic stress.
    const double a1 = area[t0], a2 = area[t0 + 1], ap = apair[pair];
    const double sm = (a1 * (sxx[0] + syy[0]) + a2 * (sxx[1] + syy[1])) / ap;
    for (int q = 0; q < 2; ++q) {
      const double dev = sxx[q] - syy[q];
      sxx[q] = 0.5 * (sm + dev);
      syy[q] = 0.5 * (sm - dev);
    }

    // 11. Groundwater coupling.
    const double ep = epsp[pair];
    if (gwf) {
      vol += ap * ep;
      const double qq = -(a1 * zpp[0] + a2 * zpp[1]) / ap;
      double rr;
      if (fast) {
        double pf = 0;
        if (fm > 0.0) {
          const double zeta = A[zs + OPTW(cfg.ofgwzp)];
          const double vbar = vol / handled;
          double xx = -(zeta / fm + 1.0) * vbar - ap * por * zeta / fm;
          xx = wsum != 0.0 ? xx * wfree / wsum : 0.0;
          pf = (f0 + xx) * mp / ap;
        }
        pfast[pair] = pf;
        rr = qq - pf;
      } else {
        rr = fm * alpha * ep + qq;
      }
      if (therm) {
        double tb[2];
        for (int q = 0; q < 2; ++q) {
          const int* v = kTri[t0 + q];
          tb[q] = (dtemp[v[0]] + dtemp[v[1]] + dtemp[v[2]]) / 3.0;
        }
        const double dtp = (a1 * tb[0] + a2 * tb[1]) / ap;
        theta += ap * dtp;
        rr -= dtp * (cf + cs);
      }
      if (!fast) rr *= freeShare;
      const double ra = rr * alpha;
      for (int q = 0; q < 2; ++q) {
        sxx[q] += ra;
        syy[q] += ra;
        szz[q] += ra;
      }
      meanev += ep;
      if (!fast && fm != 0.0) cresp += ap * qq / fm;
    }

    // 12. Two-phase coupling.
    if (tpf) {
      vol += ap * ep;
      if (kappa != 0.0) {
        const double rr = kappa * (-(a1 * zpp[0] + a2 * zpp[1]) / ap - ep * hstiff);
        for (int q = 0; q < 2; ++q) {
          sxx[q] += rr;
          syy[q] += rr;
          szz[q] += rr;
        }
      }
      meanev += ep;
    }

    // Store the new stresses; 13. forces on the corners: half the traction of the side
    // opposite each corner.
    auto finish = [&](auto qc) {
      constexpr int q = qc;
      constexpr int t = t0 + q;
      Real* w = A + zs + gw::TRI_SXX(t);
      w[0] = static_cast<Real>(sxx[q]);
      w[1] = static_cast<Real>(sxy[q]);
      w[2] = static_cast<Real>(syy[q]);
      A[zs + gw::TRI_SZZ(t)] = static_cast<Real>(szz[q]);
    };
    finish(Ix<0>{});
    finish(Ix<1>{});
    auto forces = [&](auto qc) {
      constexpr int q = qc;
      constexpr int t = t0 + q;
      double f11 = sxx[q], f12 = sxy[q], f22 = syy[q], f33 = szz[q];
      if (dyn) {
        if (visc != 0.0) {
          f11 += beta * (f11 - pre[q][0]);
          f12 += beta * (f12 - pre[q][1]);
          f22 += beta * (f22 - pre[q][2]);
          f33 += beta * (f33 - pre[q][3]);
        }
        fsig[t][0] = f11;
        fsig[t][1] = f12;
        fsig[t][2] = f22;
        fsig[t][3] = f33;
      }
      TriangleForces<t>(x, y, f11, f12, f22, accx, accy);
    };
    forces(Ix<0>{});
    forces(Ix<1>{});
    if (kc.measure) {
      const double m11 = (a1 * std::fabs(sxx[0]) + a2 * std::fabs(sxx[1])) / ap;
      const double m22 = (a1 * std::fabs(syy[0]) + a2 * std::fabs(syy[1])) / ap;
      const double m12 = (a1 * std::fabs(sxy[0]) + a2 * std::fabs(sxy[1])) / ap;
      smeas[pair] = std::max({m11, m22, m12});
    }
  };
  pairUpdate(Ix<0>{});
  pairUpdate(Ix<1>{});

  // 15. Artificial viscosity.
  const double aab = offab ? 0.0 : apair[0], acd = offcd ? 0.0 : apair[1];
  if (avisc) {
    const double r = (av11 + av22 + av33) / ((aab + acd) * dt);
    if (r != 0.0) {
      const double len = std::sqrt((aab + acd) / np);
      const double u = len * std::fabs(r);
      double q = 4.0 * zrho * u * u * A[zs + OPTW(cfg.ofavq)] + zimpp * u * A[zs + OPTW(cfg.ofavl)];
      if (r > 0.0) q = -q;
      const double h = 0.5 * q;
      accx[kC] += h * (y[kB] - y[kD]) / 2;
      accy[kC] -= h * (x[kB] - x[kD]) / 2;
      accx[kD] += h * (y[kC] - y[kA]) / 2;
      accy[kD] -= h * (x[kC] - x[kA]) / 2;
      accx[kA] -= h * (y[kB] - y[kD]) / 2;
      accy[kA] += h * (x[kB] - x[kD]) / 2;
      accx[kB] -= h * (y[kC] - y[kA]) / 2;
      accy[kB] += h * (x[kC] - x[kA]) / 2;
    }
  }

  // 16. Corner forces and force measures.
  const double rnp = 1.0 / np;
  double sz = 0, meas = 0;
  if (kc.measure) {
    sz = (smeas[0] + smeas[1]) * rnp;
    meas = 0.25 * sz * (aab + acd) * rnp;
  }
  Each4([&](auto kk) {
    constexpr int k = kk;
    if constexpr (kHold && (k == kA || k == kB)) {
      constexpr int h = k == kA ? 0 : 1;
      held->fx[h] = accx[k] * rnp;
      held->fy[h] = accy[k] * rnp;
      return;
    }
    Real* r = A + rec[k];
    r[gw::XFORCE] = static_cast<Real>(r[gw::XFORCE] - accx[k] * rnp);
    r[gw::YFORCE] = static_cast<Real>(r[gw::YFORCE] - accy[k] * rnp);
    if (kc.measure) r[gw::FMEAS] = static_cast<Real>(r[gw::FMEAS] + meas);
  });
  if constexpr (kHold) {
    held->meas = meas;
    held->used = true;
  }

  // 17. Dynamic zone means of the force stresses.
  if (dyn) {
    double at = 0, m[4] = {0, 0, 0, 0};
    for (int t = 0; t < 4; ++t) {
      if ((t < 2 && offab) || (t >= 2 && offcd)) continue;
      at += area[t];
      for (int c = 0; c < 4; ++c) m[c] += area[t] * fsig[t][c];
    }
    for (int c = 0; c < 4; ++c) m[c] = at > 0.0 ? m[c] / at : 0.0;
    StoreDynamicMeans(A, zs, m);
  }

  // 18. Groundwater end of zone.
  if (gwf) {
    if (fast) {
      A[zs + OPTW(cfg.ofgwzp)] = static_cast<Real>((pfast[0] + pfast[1]) * rnp);
      out.snmax = std::max(out.snmax, ZoneStressNorm(A, zs));
    }
    vol = (vol * alpha + cresp) * rnp;
    if (therm) vol -= theta * rnp * (por * thexpfl + (1.0 - por) * thexpgr);
    meanev *= rnp;
    if (wsum != 0.0) {
      for (int k = 0; k < 4; ++k) {
        const double v = wk[k] * vol / wsum;
        if (kHold && (k == kA || k == kB)) {
          held->q[k == kA ? 0 : 1] = v;
          continue;
        }
        A[rec[k] + OPTW(cfg.offlow)] = static_cast<Real>(A[rec[k] + OPTW(cfg.offlow)] + v);
      }
      if constexpr (kHold) held->flow = true;
    }
    if (fast) {
      if (sbar >= 1.0 && std::fabs(f0) < f1) {
        double yy = 0;
        for (int k = 0; k < 4; ++k) {
          const double fs = A[rec[k] + OPTW(cfg.ofgwfs)];
          if (freec[k] && fs * f0 > 0.0) yy += fs * gk[k];
        }
        for (int k = 0; k < 4; ++k) {
          if (!freec[k]) continue;
          Real& fs = A[rec[k] + OPTW(cfg.ofgwfs)];
          const double mult = (double(fs) * f0 > 0.0 && yy != 0.0) ? 1.0 - gk[k] * (1.0 - f0 / yy)
                                                                  : 1.0 - gk[k];
          fs = static_cast<Real>(fs * mult);
        }
      }
      for (int k = 0; k < 4; ++k)
        A[rec[k] + OPTW(cfg.ofgwac)] = static_cast<Real>(A[rec[k] + OPTW(cfg.ofgwac)] + gk[k] * mz);
    }
    // The fluid model's zone-coupling service.
    const int32_t fblk = IA[zs + OPTW(cfg.ofgwblk)];
    if (fblk != 0) GWZSTRAIN(A, IA, fblk, meanev, out.perc);
  }

  // 19. Two-phase end of zone.
  if (tpf) {
    vol *= rnp;
    meanev *= rnp;
    if (kappa != 0.0 && wsum != 0.0) {
      for (int k = 0; k < 4; ++k)
        A[rec[k] + OPTW(cfg.offlow)] =
            static_cast<Real>(A[rec[k] + OPTW(cfg.offlow)] + wk[k] * kappa * vol / wsum);
    }
  }

  // 20. Large strain: the density follows the volume change.
  if (large) {
    const double eb = (epsp[0] + epsp[1]) * rnp;
    A[zs + gw::DENS] = static_cast<Real>(A[zs + gw::DENS] / (1.0 + eb));
  }
  if (gwf || tpf) {
    out.meanev = meanev;
    out.flowZone = true;
  }
  return sz;
}

// The outputs of the last zone loop.
ZoneLoopOut lastLoop;

// The globals from what zones left in out: the last zone taken through its model routine
// and its pair switches, the last flow zone's mean volumetric strain increment, the
// permeability flag and the fast-flow stress norm. (The counts are the caller's.)
void LeaveOutputs(const ZoneLoopOut& out) {
  if (out.lastZone != 0) {
    icurrec = out.lastZone;
    zpf = out.pairs;
  }
  if (out.flowZone) zmeanev = out.meanev;
  if (out.perc != 0) igwperc = 1;
  fsnmax = std::max(fsnmax, out.snmax);
  if (out.badZone != 0) BadZoneGeometry(out.badZone);
}

}  // namespace

void ZKERNPL(Real* A, int32_t* IA, int32_t zs, int32_t blk, ModelRoutine model,
             ZoneModelState& st) {
  const StepConsts kc;
  ZoneLoopOut out;
  zsmsum += Kernel<false>(A, IA, zs, zpf.ioffab != 0, zpf.ioffcd != 0,
                          RoutineCall{A, IA, blk, model, st}, kc, out);
  ++nzupd;
  LeaveOutputs(out);
}

const ZoneLoopOut& LastZoneLoop() { return lastLoop; }

StateObject LastZoneLoopState() { return StateObjectOf<lastLoop>(); }

namespace {

// Constants of one pass of the zone loop.
struct LoopConsts {
  StepConsts kc;
  int32_t nx = grd.izones, ny = grd.jzones;
  bool plain = !kc.gwf && !kc.tpf && !kc.dyn;
  bool multi = kc.multist && cfg.idynam != 0;
  int32_t ncycle = sc.ncycle;
  bool therm = cfg.itherm != 0;
  bool thgw = therm && kc.gwf;
  bool moduli = cfg.idynon != 0 && dmp.iavisc != 0;
  bool axi = cfg.iaxsym != 0;
  bool pstress = cfg.ipstrs != 0;
  // Elastic zones need no routine outside the kernel: no zone temperature, moduli or
  // thermal coupling, plane geometry.
  bool bare = plain && !therm && !moduli && !axi;
  // Elastic zones keep the inline path under flow; hysteretic damping (dynamic) asks for
  // the routine.
  bool inlineElastic = !kc.dyn;
  // Groundwater flow is the only coupling.
  bool flowOnly = kc.gwf && !kc.dyn && !kc.tpf && !kc.fast && !kc.therm;
};

// Whether the pass may run in bands: plane geometry, no heat, dynamic, two-phase or fast
// flow (their zone terms are read and written across zones or kept in globals), no
// error pending. ZoneBands checks the zones' models.
bool BandsPossible(const LoopConsts& lc) {
  const StepConsts& kc = lc.kc;
  return !lc.axi && !lc.therm && !lc.moduli && !lc.multi && !kc.dyn && !kc.tpf && !kc.fast &&
         errs.ierflg == 0;
}

// The zones of row j of a band, in order (ZoneRowRoutine); kHold: the band's first row.
template <bool kHold>
void RowZones(Real* A, int32_t* IA, const LoopConsts& lc, int32_t j, HeldCorners* held,
              double* zm, ZoneModelState& st, ZoneLoopOut& out) {
  const StepConsts& kc = lc.kc;
  int32_t zs = GPREC(1, j);
  for (int32_t i = 1; i <= lc.nx; ++i, zs += kc.ioffi) {
    HeldCorners* slot = nullptr;
    if constexpr (kHold) {
      slot = &held[i - 1];
      slot->used = slot->flow = false;
    }
    double v = 0;
    const int32_t flags = IA[zs + gw::FLAGS];
    const bool offab = (flags & gf::OFFAB) != 0, offcd = (flags & gf::OFFCD) != 0;
    const int32_t m = IA[zs + gw::MODEL];
    if (lc.bare && m != gm::NULLMODEL && ModelRow(m).routine == CMELAS) {
      v = Kernel<true, ElasticInline, kHold>(
          A, IA, zs, offab, offcd,
          ElasticInline{ElasticConstants(A + IA[zs + gw::PROPS], lc.pstress, 1.0)}, kc, out, slot);
      ++out.updated;
    } else {
      zpf.ioffab = offab ? 1 : 0;
      zpf.ioffcd = offcd ? 1 : 0;
      out.lastZone = zs;
      out.pairs = zpf;
      if (m != gm::NULLMODEL) {
        const int32_t blk = IA[zs + gw::PROPS];
        const ModelRoutine routine = ModelRow(m).routine;
        if (lc.plain && routine == CMELAS) {
          v = Kernel<true, ElasticInline, kHold>(
              A, IA, zs, offab, offcd, ElasticInline{ElasticConstants(A + blk, lc.pstress, 1.0)},
              kc, out, slot);
        } else if (lc.plain) {
          v = Kernel<true, RoutineCall, kHold>(A, IA, zs, offab, offcd,
                                               RoutineCall{A, IA, blk, routine, st}, kc, out, slot);
        } else if (routine == CMELAS) {  // the bands' only coupling is groundwater flow
          v = Kernel<false, ElasticInline, kHold, true>(
              A, IA, zs, offab, offcd, ElasticInline{ElasticConstants(A + blk, lc.pstress, 1.0)},
              kc, out, slot);
        } else {
          v = Kernel<false, RoutineCall, kHold, true>(
              A, IA, zs, offab, offcd, RoutineCall{A, IA, blk, routine, st}, kc, out, slot);
        }
        ++out.updated;
      }
    }
    if (zm != nullptr) zm[i - 1] = v;
  }
}

void BandRow(const void* ctx, Real* A, int32_t* IA, int32_t j, HeldCorners* held, double* zm,
             ZoneModelState& st, ZoneLoopOut& out) {
  const LoopConsts& lc = *static_cast<const LoopConsts*>(ctx);
  if (held != nullptr)
    RowZones<true>(A, IA, lc, j, held, zm, st, out);
  else
    RowZones<false>(A, IA, lc, j, held, zm, st, out);
}

// The globals from the outputs of a whole loop, which are kept as the last loop's.
void Publish(const ZoneLoopOut& out, bool measured) {
  LeaveOutputs(out);
  nzupd = out.updated;
  if (measured) {
    zsmsum = out.smsum;
    zsmmean = out.updated < 1 ? 0.0 : out.smsum / out.updated;
  }
  lastLoop = out;
}

}  // namespace

void ZONELOOP(Real* A, int32_t* IA) {
  if (sc.ifastfl != 0) fsnmax = 0;
  const LoopConsts lc;
  const StepConsts& kc = lc.kc;
  const int32_t nx = lc.nx, ny = lc.ny, ioffi = kc.ioffi;
  ZoneLoopOut out;
  if (BandsPossible(lc)) {
    const int threads = MechThreadsFor(ny, nx);
    const ZoneBandPass pass{A, IA, nx, ny, ioffi, kc.measure, &BandRow, &lc};
    if (threads > 1 && ZoneBands(pass, threads, out)) {
      Publish(out, kc.measure);
      return;
    }
  }
  SetLastZoneThreads(1);
  const bool plain = lc.plain, multi = lc.multi, therm = lc.therm, thgw = lc.thgw;
  const bool moduli = lc.moduli, axi = lc.axi, pstress = lc.pstress, bare = lc.bare;
  const int32_t ncycle = lc.ncycle;
  // Running sums of the loop, its out's at its end.
  int32_t updated = 0;
  double smsum = 0;
  ZoneModelState st;  // one call state for the loop: the zones are run one after another
  for (int32_t j = 1; j <= ny; ++j) {
    int32_t zs = GPREC(1, j);
    for (int32_t i = 1; i <= nx; ++i, zs += ioffi) {
      if (multi) {
        const int32_t k = IA[zs + OPTW(cfg.ofzmstep)];
        if (k > 1 && (ncycle - 1) % k != 0) continue;
      }
      const int32_t flags = IA[zs + gw::FLAGS];
      const bool offab = (flags & gf::OFFAB) != 0, offcd = (flags & gf::OFFCD) != 0;
      const int32_t m = IA[zs + gw::MODEL];
      if (bare && m >= 0 && m != gm::NULLMODEL && ModelRow(m).routine == CMELAS) {
        // The inline elastic path changes nothing but the zone's and its corners' words.
        smsum += Kernel<true>(A, IA, zs, offab, offcd,
                              ElasticInline{ElasticConstants(A + IA[zs + gw::PROPS], pstress, 1.0)},
                              kc, out);
        ++updated;
        continue;
      }
      // Routines outside the kernel read the current zone and its pair switches.
      icurrec = zs;
      if (thgw) THZONEM(A, IA, zs);
      zpf.ioffab = offab ? 1 : 0;
      zpf.ioffcd = offcd ? 1 : 0;
      out.lastZone = zs;
      if (m == gm::NULLMODEL) continue;
      int32_t blk = 0;
      const ModelRoutine routine = ZMODSEL(A, IA, zs, blk);
      if (m >= 2) {
        if (moduli) ZMODULI(A, IA, zs, 1);
        if (therm && ModelRow(m).Has(mt::TEMPERATURE)) {
          const int32_t rec[4] = {zs, zs + kc.ioffi, zs + kc.ioffij, zs + kc.ioffj};
          double t = 0;
          for (int32_t r : rec) t += A[r + OPTW(cfg.oftemp)];
          st.ztemp = 0.25 * t;
        }
      }
      if (axi) {
        // The axisymmetric kernel leaves its flow terms and fast-flow stress norm in the
        // globals themselves (its fluid model's coupling service reads them there).
        smsum += ZoneKernelAxi(A, IA, zs, blk, routine, st, out.badZone);
      } else if (plain && routine == CMELAS) {
        smsum += Kernel<true>(A, IA, zs, offab, offcd,
                              ElasticInline{ElasticConstants(A + blk, pstress, 1.0)}, kc, out);
      } else if (plain) {
        smsum += Kernel<true>(A, IA, zs, offab, offcd, RoutineCall{A, IA, blk, routine, st}, kc, out);
      } else if (lc.inlineElastic && routine == CMELAS) {
        const ElasticInline e{ElasticConstants(A + blk, pstress, 1.0)};
        smsum += lc.flowOnly
                     ? Kernel<false, ElasticInline, false, true>(A, IA, zs, offab, offcd, e, kc, out)
                     : Kernel<false>(A, IA, zs, offab, offcd, e, kc, out);
      } else {
        const RoutineCall call{A, IA, blk, routine, st};
        smsum += lc.flowOnly
                     ? Kernel<false, RoutineCall, false, true>(A, IA, zs, offab, offcd, call, kc, out)
                     : Kernel<false>(A, IA, zs, offab, offcd, call, kc, out);
      }
      ++updated;
    }
  }
  // The last zone's pair switches as the routines it ran left them.
  if (out.lastZone != 0) out.pairs = zpf;
  out.updated = updated;
  out.smsum = smsum;
  Publish(out, kc.measure);
}
