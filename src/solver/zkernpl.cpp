// Zone update in plane geometry: strain increments on the two overlays of constant-strain
// triangles with mixed volumetric treatment, one model call per active triangle in the
// order A, B, C, D, coupling terms, and the forces the zone exerts on its corners.
#include <algorithm>
#include <cmath>

#include "boundary/boundary.h"
#include "flow/flow.h"
#include "frame/alloc.h"
#include "grid/recaddr.h"
#include "records/gridrec.h"
#include "models/elastic.h"
#include "models/hyst.h"
#include "models/modelif.h"
#include "models/modeltraits.h"
#include "solver/mechsolve.h"
#include "solver/mechstate.h"
#include "state/gpb.h"

namespace {

// Corners in the order c, d, a, b; triangles A (c,d,a), B (c,a,b), C (c,d,b), D (d,a,b).
constexpr int kC = 0, kD = 1, kA = 2, kB = 3;
constexpr int kTri[4][3] = {{kC, kD, kA}, {kC, kA, kB}, {kC, kD, kB}, {kD, kA, kB}};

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
    routine(A, IA, blk, st);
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

// Gradients of the displacement increments over one triangle (corners p, q, r
// counterclockwise) by the contour integrals over its sides.
struct TriGrad {
  double area, uxx, uyy, uyx, uxy;
};

inline TriGrad Gradients(const double* x, const double* y, const double* ux, const double* uy,
                         int p, int q, int r) {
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

// kPlain: no flow, two-phase flow or dynamic calculation is configured, so their
// branches are left out.
template <bool kPlain, class Model>
inline void Kernel(Real* A, int32_t* IA, int32_t zs, const Model& model) {
  const int32_t rec[4] = {zs + grd.ioffij, zs + grd.ioffj, zs, zs + grd.ioffi};
  const bool dyn = !kPlain && cfg.idynon != 0 && cfg.idynam != 0;
  const bool gwf = !kPlain && cfg.igwflo != 0;
  const bool tpf = !kPlain && cfg.itpflo != 0;
  const bool large = sc.ilarge != 0;
  const bool pp = cfg.effpp != 0;
  const bool offab = zpf.ioffab != 0, offcd = zpf.ioffcd != 0;

  // 1. Displacement increments of the corners.
  double dt = 1.0;
  if (dyn) {
    dt = sc.dyndt;
    if (sc.imultst != 0) dt *= IA[zs + OPTW(cfg.ofzmstep)];
  }
  double ux[4], uy[4], x[4], y[4];
  for (int k = 0; k < 4; ++k) {
    const Real* r = A + rec[k];
    ux[k] = r[gw::XVEL];
    uy[k] = r[gw::YVEL];
    if (dyn) {
      ux[k] *= dt;
      uy[k] *= dt;
    }
  }
  if constexpr (Model::kViaState) {
    model.st.zvisc = 0;
    model.st.zdpp = 0;
    model.st.zdrot = 0;
    model.st.zde33 = 0;
  }
  const double p = A[zs + gw::PP];
  const double beta = dyn ? double(A[zs + OPTW(cfg.ofrayk)]) : 0.0;
  double vol = 0, cresp = 0, theta = 0, pfast[2] = {0, 0}, sbar = 1;

  // 2. Groundwater terms.
  double por = 0, alpha = 1, fm = 0, mz = 0, mp = 0, cf = 0, cs = 0;
  double dtemp[4] = {0, 0, 0, 0};
  bool freec[4] = {false, false, false, false};
  const bool fast = gwf && sc.ifastfl != 0;
  const bool therm = gwf && cfg.itherm != 0;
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
          const double f = s < 0.9999 ? 1.0 - s * g / (k1 * (1.0 - s)) : 100.0 * s + 1.0;
          const double h = f != 0.0 ? 1.0 / f : 0.0;
          hstiff += s * k1 * (1.0 - h);
        } else {
          const double gp = g / dd;
          hstiff += s * k1 + (1.0 - s) * k2 + ((k1 - k2) / 2.0) * (ee - 2.0 * s + 1.0) / (1.0 - s * gp);
        }
      }
      hstiff = -0.25 * hstiff * kappa / por;
    }
  }

  // 4. Geometry, at mid-step in large strain.
  for (int k = 0; k < 4; ++k) {
    const Real* r = A + rec[k];
    x[k] = double(r[gw::X]) + r[gw::XLS];
    y[k] = double(r[gw::Y]) + r[gw::YLS];
    if (large) {
      x[k] -= 0.5 * ux[k];
      y[k] -= 0.5 * uy[k];
    }
  }
  if constexpr (Model::kViaState) {
    model.st.zzarea =
        0.5 * ((x[kA] * y[kB] - x[kB] * y[kA]) + (x[kB] * y[kC] - x[kC] * y[kB]) +
               (x[kC] * y[kD] - x[kD] * y[kC]) + (x[kD] * y[kA] - x[kA] * y[kD]));
  }
  if (gwf || tpf) zmeanev = 0;

  // 5. Fast-flow corner terms.
  double wk[4] = {0, 0, 0, 0}, gk[4] = {0, 0, 0, 0}, f0 = 0, f1 = 0, wsum = 0, wfree = 0;
  if (gwf || tpf) {
    for (int k = 0; k < 4; ++k) {
      wk[k] = A[zs + OPTW(cfg.ofgwwt) + k];
      wsum += wk[k];
    }
  }
  if (fast) {
    const double zarea =
        0.5 * ((x[kA] * y[kB] - x[kB] * y[kA]) + (x[kB] * y[kC] - x[kC] * y[kB]) +
               (x[kC] * y[kD] - x[kD] * y[kC]) + (x[kD] * y[kA] - x[kA] * y[kD]));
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
  const int quad[4] = {kA, kB, kC, kD};
  double cux = 0, cuy = 0;
  for (int s = 0; s < 4; ++s) {
    const int i = quad[s], j = quad[(s + 1) & 3];
    cux += 0.5 * (ux[i] + ux[j]) * (y[j] - y[i]);
    cuy += 0.5 * (uy[i] + uy[j]) * (x[j] - x[i]);
  }
  const double contour = cux - cuy;
  double area[4] = {0, 0, 0, 0}, de11[4] = {0, 0, 0, 0}, de22[4] = {0, 0, 0, 0},
         de12[4] = {0, 0, 0, 0}, rot[4] = {0, 0, 0, 0}, epsp[2] = {0, 0}, apair[2] = {0, 0};
  for (int pair = 0; pair < 2; ++pair) {
    if (pair == 0 ? offab : offcd) continue;
    const int t0 = 2 * pair;
    const TriGrad g1 = Gradients(x, y, ux, uy, kTri[t0][0], kTri[t0][1], kTri[t0][2]);
    const TriGrad g2 = Gradients(x, y, ux, uy, kTri[t0 + 1][0], kTri[t0 + 1][1], kTri[t0 + 1][2]);
    apair[pair] = g1.area + g2.area;
    const double e = contour / apair[pair];
    epsp[pair] = e;
    const TriGrad* gs[2] = {&g1, &g2};
    for (int q = 0; q < 2; ++q) {
      const TriGrad& g = *gs[q];
      const int t = t0 + q;
      area[t] = g.area;
      const double delta = g.uxx - g.uyy;
      de11[t] = 0.5 * (e + delta);
      de22[t] = 0.5 * (e - delta);
      de12[t] = 0.5 * (g.uxy + g.uyx);
      if (large) rot[t] = 0.5 * (g.uyx - g.uxy);
    }
  }
  const int np = (offab ? 0 : 1) + (offcd ? 0 : 1);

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
  for (int pair = 0; pair < 2; ++pair) {
    if (pair == 0 ? offab : offcd) continue;
    ++handled;
    const int t0 = 2 * pair;
    double sxx[2], syy[2], sxy[2], szz[2], pre[2][4] = {}, zpp[2] = {0, 0};
    for (int q = 0; q < 2; ++q) {
      const int t = t0 + q;
      Real* w = A + zs + gw::TRI_SXX(t);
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
    }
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
      if (!fast) {
        double wfix = 0;
        for (int k = 0; k < 4; ++k)
          if ((IA[rec[k] + gw::FLAGS] & gf::FIXPP) != 0) wfix += wk[k];
        rr *= wsum != 0.0 ? 1.0 - wfix / wsum : 1.0;
      }
      const double ra = rr * alpha;
      for (int q = 0; q < 2; ++q) {
        sxx[q] += ra;
        syy[q] += ra;
        szz[q] += ra;
      }
      zmeanev += ep;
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
      zmeanev += ep;
    }

    // Store the new stresses.
    for (int q = 0; q < 2; ++q) {
      const int t = t0 + q;
      Real* w = A + zs + gw::TRI_SXX(t);
      w[0] = static_cast<Real>(sxx[q]);
      w[1] = static_cast<Real>(sxy[q]);
      w[2] = static_cast<Real>(syy[q]);
      A[zs + gw::TRI_SZZ(t)] = static_cast<Real>(szz[q]);
    }

    // 13. Forces on the corners: half the traction of the side opposite each corner.
    for (int q = 0; q < 2; ++q) {
      const int t = t0 + q;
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
      const int* v = kTri[t];
      for (int c = 0; c < 3; ++c) {
        const int k = v[c], i = v[(c + 1) % 3], j = v[(c + 2) % 3];
        const double dx = x[j] - x[i], dy = y[j] - y[i];
        accx[k] += 0.5 * (f12 * dx - f11 * dy);
        accy[k] += 0.5 * (f22 * dx - f12 * dy);
      }
    }
    const double m11 = (a1 * std::fabs(sxx[0]) + a2 * std::fabs(sxx[1])) / ap;
    const double m22 = (a1 * std::fabs(syy[0]) + a2 * std::fabs(syy[1])) / ap;
    const double m12 = (a1 * std::fabs(sxy[0]) + a2 * std::fabs(sxy[1])) / ap;
    smeas[pair] = std::max({m11, m22, m12});
  }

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
  const double sz = (smeas[0] + smeas[1]) * rnp;
  const double meas = 0.25 * sz * (aab + acd) * rnp;
  for (int k = 0; k < 4; ++k) {
    Real* r = A + rec[k];
    r[gw::XFORCE] = static_cast<Real>(r[gw::XFORCE] - accx[k] * rnp);
    r[gw::YFORCE] = static_cast<Real>(r[gw::YFORCE] - accy[k] * rnp);
    r[gw::FMEAS] = static_cast<Real>(r[gw::FMEAS] + meas);
  }
  ++nzupd;
  zsmsum += sz;

  // 17. Dynamic zone means of the force stresses.
  if (dyn) {
    double at = 0, m[4] = {0, 0, 0, 0};
    for (int t = 0; t < 4; ++t) {
      if ((t < 2 && offab) || (t >= 2 && offcd)) continue;
      at += area[t];
      for (int c = 0; c < 4; ++c) m[c] += area[t] * fsig[t][c];
    }
    for (int c = 0; c < 4; ++c) m[c] = at > 0.0 ? m[c] / at : 0.0;
    A[zs + OPTW(cfg.ofdsxx)] = static_cast<Real>(m[0]);
    A[zs + OPTW(cfg.ofdsxy)] = static_cast<Real>(m[1]);
    A[zs + OPTW(cfg.ofdsyy)] = static_cast<Real>(m[2]);
    A[zs + OPTW(cfg.ofdszz)] = static_cast<Real>(m[3]);
  }

  // 18. Groundwater end of zone.
  if (gwf) {
    if (fast) {
      A[zs + OPTW(cfg.ofgwzp)] = static_cast<Real>((pfast[0] + pfast[1]) * rnp);
      double norm = 0;
      for (int t = 0; t < 4; ++t) {
        const Real* w = A + zs + gw::TRI_SXX(t);
        const double s33 = A[zs + gw::TRI_SZZ(t)];
        norm += std::sqrt(double(w[0]) * w[0] + double(w[2]) * w[2] + s33 * s33 +
                          double(w[1]) * w[1]);
      }
      fsnmax = std::max(fsnmax, 0.25 * norm);
    }
    vol = (vol * alpha + cresp) * rnp;
    if (therm) vol -= theta * rnp * (por * thexpfl + (1.0 - por) * thexpgr);
    zmeanev *= rnp;
    if (wsum != 0.0) {
      for (int k = 0; k < 4; ++k)
        A[rec[k] + OPTW(cfg.offlow)] = static_cast<Real>(A[rec[k] + OPTW(cfg.offlow)] + wk[k] * vol / wsum);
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
    const int32_t fblk = IA[zs + OPTW(cfg.ofgwblk)];
    if (fblk != 0) {
      const ModelService old = mcmode;
      mcmode = ModelService::kZoneCoupling;
      GWMODEL(A, IA, fblk);
      mcmode = old;
    }
  }

  // 19. Two-phase end of zone.
  if (tpf) {
    vol *= rnp;
    zmeanev *= rnp;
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
}

}  // namespace

void ZKERNPL(Real* A, int32_t* IA, int32_t zs, int32_t blk, ModelRoutine model,
             ZoneModelState& st) {
  Kernel<false>(A, IA, zs, RoutineCall{A, IA, blk, model, st});
}

void ZONELOOP(Real* A, int32_t* IA) {
  nzupd = 0;
  zsmsum = 0;
  if (sc.ifastfl != 0) fsnmax = 0;
  const int32_t nx = grd.izones, ny = grd.jzones;
  const bool plain = cfg.igwflo == 0 && cfg.itpflo == 0 && !(cfg.idynon != 0 && cfg.idynam != 0);
  const bool multi = sc.imultst != 0 && cfg.idynam != 0;
  const bool thgw = cfg.itherm != 0 && cfg.igwflo != 0;
  const bool axi = cfg.iaxsym != 0;
  const bool pstress = cfg.ipstrs != 0;
  ZoneModelState st;  // one call state for the loop: the zones are run one after another
  for (int32_t j = 1; j <= ny; ++j) {
    int32_t zs = GPREC(1, j);
    for (int32_t i = 1; i <= nx; ++i, zs += grd.ioffi) {
      icurrec = zs;
      if (multi) {
        const int32_t k = IA[zs + OPTW(cfg.ofzmstep)];
        if (k > 1 && (sc.ncycle - 1) % k != 0) continue;
      }
      if (thgw) THZONEM(A, IA, zs);
      const int32_t flags = IA[zs + gw::FLAGS];
      zpf.ioffab = (flags & gf::OFFAB) != 0 ? 1 : 0;
      zpf.ioffcd = (flags & gf::OFFCD) != 0 ? 1 : 0;
      const int32_t m = IA[zs + gw::MODEL];
      if (m == gm::NULLMODEL) continue;
      int32_t blk = 0;
      const ModelRoutine routine = ZMODSEL(A, IA, zs, blk);
      if (m >= 2) {
        if (cfg.idynon != 0 && dmp.iavisc != 0) ZMODULI(A, IA, zs, 1);
        if (cfg.itherm != 0 && ModelRow(m).Has(mt::TEMPERATURE)) {
          const int32_t rec[4] = {zs, zs + grd.ioffi, zs + grd.ioffij, zs + grd.ioffj};
          double t = 0;
          for (int32_t r : rec) t += A[r + OPTW(cfg.oftemp)];
          zmtemp = 0.25 * t;
        }
      }
      if (axi) {
        ZKERNAXI(A, IA, zs, blk, routine, st);
      } else if (plain && routine == CMELAS) {
        Kernel<true>(A, IA, zs, ElasticInline{ElasticConstants(A + blk, pstress, 1.0)});
      } else if (plain) {
        Kernel<true>(A, IA, zs, RoutineCall{A, IA, blk, routine, st});
      } else {
        Kernel<false>(A, IA, zs, RoutineCall{A, IA, blk, routine, st});
      }
    }
  }
  zsmmean = nzupd < 1 ? 0.0 : zsmsum / nzupd;
}
