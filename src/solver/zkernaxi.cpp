// Zone update in axisymmetric geometry: x is the radius and szz the hoop stress. The plan
// is that of the plane kernel, with the hoop strain ur/r in every triangle, the whole
// volumetric part (hoop included) shared by a pair with volume weights, and forces formed
// per radian, then divided by the radius of each corner.
#include <algorithm>
#include <cmath>

#include "boundary/boundary.h"
#include "flow/flow.h"
#include "grid/recaddr.h"
#include "models/hyst.h"
#include "models/modelif.h"
#include "records/gridrec.h"
#include "solver/mechsolve.h"
#include "records/mechstate.h"
#include "solver/zkernend.h"
#include "records/gpb.h"

namespace {

// Corners in the order c, d, a, b; triangles A (c,d,a), B (c,a,b), C (c,d,b), D (d,a,b).
constexpr int kC = 0, kD = 1, kA = 2, kB = 3;
constexpr int kTri[4][3] = {{kC, kD, kA}, {kC, kA, kB}, {kC, kD, kB}, {kD, kA, kB}};

// One triangle (corners counterclockwise): area, mean radius, and the gradients of the
// displacement increments by the contour integrals over its sides.
struct AxiTri {
  double area = 0, rbar = 0, vol = 0;  // vol: volume per radian, area times mean radius
  double uxx = 0, uyy = 0, uyx = 0, uxy = 0, hoop = 0;
};

AxiTri Triangle(const double* x, const double* y, int t) {
  const int p = kTri[t][0], q = kTri[t][1], r = kTri[t][2];
  AxiTri g;
  g.area = 0.5 * ((x[q] - x[p]) * (y[r] - y[p]) - (x[r] - x[p]) * (y[q] - y[p]));
  g.rbar = (x[p] + x[q] + x[r]) / 3.0;
  g.vol = g.area * g.rbar;
  return g;
}

void Gradients(const double* x, const double* y, const double* ux, const double* uy, int t,
               AxiTri& g) {
  const int p = kTri[t][0], q = kTri[t][1], r = kTri[t][2];
  const double yqp = y[q] - y[p], yrq = y[r] - y[q], ypr = y[p] - y[r];
  const double xqp = x[q] - x[p], xrq = x[r] - x[q], xpr = x[p] - x[r];
  const double upq = ux[p] + ux[q], uqr = ux[q] + ux[r], urp = ux[r] + ux[p];
  const double vpq = uy[p] + uy[q], vqr = uy[q] + uy[r], vrp = uy[r] + uy[p];
  const double f = 0.5 / g.area;
  g.uxx = f * (upq * yqp + uqr * yrq + urp * ypr);
  g.uyy = -f * (vpq * xqp + vqr * xrq + vrp * xpr);
  g.uyx = f * (vpq * yqp + vqr * yrq + vrp * ypr);
  g.uxy = -f * (upq * xqp + uqr * xrq + urp * xpr);
  g.hoop = (ux[p] + ux[q] + ux[r]) / 3.0 / g.rbar;  // mean radial increment over radius
}

}  // namespace

double ZoneKernelAxi(Real* A, int32_t* IA, int32_t zs, int32_t blk, ModelRoutine model,
                     ZoneModelState& st, int32_t& badZone) {
  const int32_t rec[4] = {zs + grd.ioffij, zs + grd.ioffj, zs, zs + grd.ioffi};
  const bool dyn = cfg.idynon != 0 && cfg.idynam != 0;
  const bool gwf = cfg.igwflo != 0;
  const bool large = sc.ilarge != 0;
  const bool pp = cfg.effpp != 0;
  const bool off[2] = {zpf.ioffab != 0, zpf.ioffcd != 0};

  // Displacement increments of the corners.
  double dt = 1.0;
  if (dyn) {
    dt = sc.dyndt;
    if (sc.imultst != 0) dt *= std::max<int32_t>(IA[zs + OPTW(cfg.ofzmstep)], 1);
  }
  double ux[4], uy[4], x[4], y[4];
  for (int k = 0; k < 4; ++k) {
    ux[k] = A[rec[k] + gw::XVEL];
    uy[k] = A[rec[k] + gw::YVEL];
    if (dyn) {
      ux[k] *= dt;
      uy[k] *= dt;
    }
  }
  st.zvisc = 0;
  st.zdpp = 0;
  st.zdrot = 0;
  const double p = A[zs + gw::PP];
  const double beta = dyn ? double(A[zs + OPTW(cfg.ofrayk)]) : 0.0;

  // Groundwater terms.
  const bool fast = gwf && sc.ifastfl != 0;
  const bool therm = gwf && cfg.itherm != 0;
  double por = 0, alpha = 1, fm = 0, mz = 0, mp = 0, cf = 0, cs = 0;
  double dtemp[4] = {0, 0, 0, 0};
  if (gwf) {
    por = GWPOROS(A, IA, zs);
    st.zporos = por;
    alpha = BIOTCOEF(A, IA, zs);
    if (fast) {
      mz = A[zs + OPTW(cfg.ofgwzm)];
      mp = mz * fset.fpcoef;
      for (int k = 0; k < 4; ++k)
        if (A[rec[k] + OPTW(cfg.ofsat)] >= 0.99999) fm += 0.25 * A[rec[k] + OPTW(cfg.offmod)];
    } else if (por > 0.0) {  // a zone without fluid block has no fluid stiffness
      for (int k = 0; k < 4; ++k)
        if (A[rec[k] + OPTW(cfg.ofsat)] >= 0.99999)
          fm += A[rec[k] + OPTW(cfg.offmod)] / (4.0 * por);
    }
    if (therm) {
      for (int k = 0; k < 4; ++k) dtemp[k] = A[rec[k] + OPTW(cfg.ofdtemp)];
      if (fast) {
        cf = thexpfl * fm;
        cs = por != 0.0 ? thexpgr * (1.0 - por) * fm / por : 0.0;
      } else {
        cf = thexpfl * por * fm;
        cs = thexpgr * (1.0 - por) * fm;
      }
    }
  }

  // Geometry, at mid-step in large strain. The zone volume per radian is that of
  // triangles A and B, whether or not their pair is on.
  for (int k = 0; k < 4; ++k) {
    const Real* r = A + rec[k];
    x[k] = double(r[gw::X]) + r[gw::XLS];
    y[k] = double(r[gw::Y]) + r[gw::YLS];
    if (large) {
      x[k] -= 0.5 * ux[k];
      y[k] -= 0.5 * uy[k];
    }
  }
  AxiTri tri[4];
  for (int t = 0; t < 4; ++t) tri[t] = Triangle(x, y, t);
  const double vz = tri[0].vol + tri[1].vol;
  st.zzarea = vz;
  if (gwf || cfg.itpflo != 0) zmeanev = 0;

  // Corner weights and fast-flow corner terms (all four corners).
  double wk[4] = {0, 0, 0, 0}, gk[4] = {0, 0, 0, 0}, f0 = 0, f1 = 0;
  if (gwf) {
    for (int k = 0; k < 4; ++k) wk[k] = A[zs + OPTW(cfg.ofgwwt) + k];
    if (fast) {
      for (int k = 0; k < 4; ++k) {
        gk[k] = vz * wk[k] / A[rec[k] + OPTW(cfg.ofgwdv)];
        const double v = gk[k] * A[rec[k] + OPTW(cfg.ofgwfs)];
        f0 += v;
        f1 += std::fabs(v);
      }
    }
  }

  // Strain increments: the volumetric part of a pair is the volume-weighted mean of its
  // triangles' (hoop included), the deviatoric part the triangle's own.
  double de11[4] = {0, 0, 0, 0}, de22[4] = {0, 0, 0, 0}, de33[4] = {0, 0, 0, 0},
         de12[4] = {0, 0, 0, 0}, rot[4] = {0, 0, 0, 0}, epsp[2] = {0, 0}, vpair[2] = {0, 0},
         apair[2] = {0, 0};
  bool flat = false;  // large strain: the increment lays a triangle of a pair in use flat
  for (int pair = 0; pair < 2; ++pair) {
    if (off[pair]) continue;
    const int t0 = 2 * pair;
    double ev = 0;
    for (int t = t0; t < t0 + 2; ++t) {
      AxiTri& g = tri[t];
      Gradients(x, y, ux, uy, t, g);
      ev += g.vol * (g.uxx + g.uyy + g.hoop);
      if (large) flat = flat || IncrementFlattensTriangle(g.area, g.uxx, g.uxy, g.uyx, g.uyy);
    }
    vpair[pair] = tri[t0].vol + tri[t0 + 1].vol;
    apair[pair] = tri[t0].area + tri[t0 + 1].area;
    const double e = ev / vpair[pair];
    epsp[pair] = e;
    for (int t = t0; t < t0 + 2; ++t) {
      const AxiTri& g = tri[t];
      de11[t] = (e + 2.0 * g.uxx - g.uyy - g.hoop) / 3.0;
      de22[t] = (e + 2.0 * g.uyy - g.uxx - g.hoop) / 3.0;
      de33[t] = (e + 2.0 * g.hoop - g.uxx - g.uyy) / 3.0;
      de12[t] = 0.5 * (g.uxy + g.uyx);
      if (large) rot[t] = 0.5 * (g.uyx - g.uxy);
    }
  }
  const int np = (off[0] ? 0 : 1) + (off[1] ? 0 : 1);
  // Nothing is written before here: a zone the increment lays flat or leaves no volume is
  // left as it was (its strains may not be finite).
  if (large && (flat || IncrementEmptiesZone((epsp[0] + epsp[1]) * (1.0 / np)))) {
    if (badZone == 0) badZone = zs;
    return 0.0;
  }

  // Hysteretic damping factor from the volume-weighted mean increments.
  st.zhfac = 1.0;
  if (dyn && IA[zs + OPTW(cfg.ofhyst)] != 0) {
    double vt = 0, m11 = 0, m22 = 0, m12 = 0, m33 = 0;
    for (int t = 0; t < 4; ++t) {
      if (off[t / 2]) continue;
      const double v = tri[t].vol;
      vt += v;
      m11 += v * de11[t];
      m22 += v * de22[t];
      m12 += v * de12[t];
      m33 += v * de33[t];
    }
    if (vt != 0.0) {
      m11 /= vt;
      m22 /= vt;
      m12 /= vt;
      m33 /= vt;
    }
    st.zhfac = std::max(UpdateHystAxi(IA[zs + OPTW(cfg.ofhyst)], m11, m22, m12, m33), 0.001);
  }

  // Each active pair: model calls, mixed stress, coupling, forces.
  const bool avisc = dyn && dmp.iavisc != 0;
  double av11 = 0, av22 = 0, av33 = 0;
  double accx[4] = {0, 0, 0, 0}, accy[4] = {0, 0, 0, 0};
  double fsig[4][4] = {};  // force stresses sxx, sxy, syy, szz of each triangle (dynamic)
  double smeas[2] = {0, 0}, pfast[2] = {0, 0};
  double vol = 0, theta = 0, vfast = 0;
  int handled = 0;
  for (int pair = 0; pair < 2; ++pair) {
    if (off[pair]) continue;
    ++handled;
    const int t0 = 2 * pair;
    const double vp = vpair[pair];
    double sxx[2], syy[2], sxy[2], szz[2], pre[2][4] = {};
    for (int q = 0; q < 2; ++q) {
      const int t = t0 + q;
      const AxiTri& g = tri[t];
      if (avisc) {
        const double f = g.vol / vp;
        av11 += f * de11[t];
        av22 += f * de22[t];
        av33 += f * de33[t];
      }
      const Real* w = A + zs + gw::TRI_SXX(t);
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
      const double shift = pp ? p : 0.0;
      st.zart = g.area;
      st.zartc = g.vol;
      st.zxbar = g.rbar;
      st.zsubno = t + 1.0;
      st.zde11 = de11[t];
      st.zde22 = de22[t];
      st.zde33 = de33[t];
      st.zde12 = de12[t];
      st.zdrot = rot[t];
      st.zs11 = s11 + shift;
      st.zs22 = s22 + shift;
      st.zs33 = s33w + shift;
      st.zs12 = s12;
      model(A, IA, blk, ModelService::kStressUpdate, st);
      sxx[q] = st.zs11 - shift;
      syy[q] = st.zs22 - shift;
      szz[q] = st.zs33 - shift;
      sxy[q] = st.zs12;
      st.zdpp = 0;  // no pore-pressure term is taken from the model here
    }
    const double visc = st.zvisc;

    // The pair shares its mean stress, hoop included, with volume weights.
    const double v1 = tri[t0].vol, v2 = tri[t0 + 1].vol;
    double mt[2];
    for (int q = 0; q < 2; ++q) mt[q] = (sxx[q] + syy[q] + szz[q]) / 3.0;
    const double mbar = (v1 * mt[0] + v2 * mt[1]) / vp;
    for (int q = 0; q < 2; ++q) {
      const double d = mbar - mt[q];
      sxx[q] += d;
      syy[q] += d;
      szz[q] += d;
    }

    // Groundwater coupling.
    const double ep = epsp[pair];
    if (gwf) {
      double rr = 0;
      if (fast) {
        double pf = 0;
        if (fm > 0.0) {
          const double zeta = A[zs + OPTW(cfg.ofgwzp)];
          vfast = (vfast + ep * vz) / handled;
          pf = (mp / vz) * (f0 - vfast - (vz * por + vfast) * zeta / fm);
        }
        pfast[pair] = pf;
        rr = -pf;
      } else {
        rr = alpha * ep * fm;
      }
      if (therm) {
        double tb[2];
        for (int q = 0; q < 2; ++q) {
          const int* v = kTri[t0 + q];
          tb[q] = (dtemp[v[0]] + dtemp[v[1]] + dtemp[v[2]]) / 3.0;
        }
        const double dtp = (v1 * tb[0] + v2 * tb[1]) / vp;
        theta += dtp * vp;
        rr -= dtp * (cf + cs);
      }
      const double ra = rr * alpha;
      for (int q = 0; q < 2; ++q) {
        sxx[q] += ra;
        syy[q] += ra;
        szz[q] += ra;
      }
      vol += vp * ep;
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

    // Forces per radian: half the traction of the side opposite each corner times the
    // triangle's mean radius, and a third of the hoop force of the triangle radially.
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
      const double rb = tri[t].rbar, hoop = tri[t].area / 3.0 * f33;
      const int* v = kTri[t];
      for (int c = 0; c < 3; ++c) {
        const int k = v[c], i = v[(c + 1) % 3], j = v[(c + 2) % 3];
        const double dx = x[j] - x[i], dy = y[j] - y[i];
        accx[k] += rb * 0.5 * (f12 * dx - f11 * dy) + hoop;
        accy[k] += rb * 0.5 * (f22 * dx - f12 * dy);
      }
    }
    const double a1 = tri[t0].area, a2 = tri[t0 + 1].area, ap = apair[pair];
    const double m11 = (a1 * std::fabs(sxx[0]) + a2 * std::fabs(sxx[1])) / ap;
    const double m22 = (a1 * std::fabs(syy[0]) + a2 * std::fabs(syy[1])) / ap;
    const double m12 = (a1 * std::fabs(sxy[0]) + a2 * std::fabs(sxy[1])) / ap;
    smeas[pair] = std::max({m11, m22, m12});
  }

  // Artificial viscosity: an isotropic viscous stress, hoop included.
  const double aab = apair[0], acd = apair[1];
  if (avisc) {
    const double r = (av11 + av22 + av33) / (np * dt);
    if (r != 0.0) {
      const double len = std::sqrt((aab + acd) / np);
      const double u = len * std::fabs(r);
      double q = 4.0 * zrho * u * u * A[zs + OPTW(cfg.ofavq)] + zimpp * u * A[zs + OPTW(cfg.ofavl)];
      if (r > 0.0) q = -q;
      const double h = 0.5 * q;
      for (int t = 0; t < 4; ++t) {
        if (off[t / 2]) continue;
        const int* v = kTri[t];
        for (int c = 0; c < 3; ++c) {
          const int k = v[c], i = v[(c + 1) % 3], j = v[(c + 2) % 3];
          accx[k] += h * (tri[t].rbar * (y[j] - y[i]) / 2.0 - tri[t].area / 3.0);
          accy[k] -= h * tri[t].rbar * (x[j] - x[i]) / 2.0;
        }
      }
    }
  }

  // Corner forces, divided by the corner's radius; on the axis by an eighth of the sum of
  // the four corner radii.
  const double rnp = 1.0 / np;
  const double raxis = (x[0] + x[1] + x[2] + x[3]) / 8.0;
  const double sz = (smeas[0] + smeas[1]) * rnp;
  const double meas = 0.25 * sz * (aab + acd) * rnp;
  for (int k = 0; k < 4; ++k) {
    Real* r = A + rec[k];
    const double rk = x[k] <= axtol ? raxis : x[k];
    r[gw::XFORCE] = static_cast<Real>(r[gw::XFORCE] - accx[k] * rnp / rk);
    r[gw::YFORCE] = static_cast<Real>(r[gw::YFORCE] - accy[k] * rnp / rk);
    if (imeasure != 0) r[gw::FMEAS] = static_cast<Real>(r[gw::FMEAS] + meas);
  }

  // Dynamic zone means of the force stresses (area weights).
  if (dyn) {
    double at = 0, m[4] = {0, 0, 0, 0};
    for (int t = 0; t < 4; ++t) {
      if (off[t / 2]) continue;
      at += tri[t].area;
      for (int c = 0; c < 4; ++c) m[c] += tri[t].area * fsig[t][c];
    }
    for (int c = 0; c < 4; ++c) m[c] = at > 0.0 ? m[c] / at : 0.0;
    StoreDynamicMeans(A, zs, m);
  }

  // Groundwater end of zone: the volume change goes to the corners whose pore pressure
  // is free.
  if (gwf) {
    if (fast) {
      A[zs + OPTW(cfg.ofgwzp)] = static_cast<Real>((pfast[0] + pfast[1]) * rnp);
      fsnmax = std::max(fsnmax, ZoneStressNorm(A, zs));
    }
    vol = alpha * rnp * vol;
    if (therm) vol -= theta * rnp * (por * thexpfl + (1.0 - por) * thexpgr);
    bool anyFree = false;
    double wfree = 0;
    for (int k = 0; k < 4; ++k) {
      if ((IA[rec[k] + gw::FLAGS] & gf::FIXPP) != 0) continue;
      anyFree = true;
      wfree += wk[k];
    }
    if (anyFree) {
      zmeanev *= rnp;
      if (wfree != 0.0) {
        for (int k = 0; k < 4; ++k) {
          if ((IA[rec[k] + gw::FLAGS] & gf::FIXPP) != 0) continue;
          Real& fl = A[rec[k] + OPTW(cfg.offlow)];
          fl = static_cast<Real>(fl + wk[k] * vol / wfree);
        }
      }
    }
    if (fast) {
      if (std::fabs(f0) < f1) {
        double yy = 0;
        for (int k = 0; k < 4; ++k) {
          const double fs = A[rec[k] + OPTW(cfg.ofgwfs)];
          if (fs * f0 > 0.0) yy += fs * gk[k];
        }
        for (int k = 0; k < 4; ++k) {
          Real& fs = A[rec[k] + OPTW(cfg.ofgwfs)];
          const double mult = (double(fs) * f0 > 0.0 && yy != 0.0) ? 1.0 - gk[k] * (1.0 - f0 / yy)
                                                                  : 1.0 - gk[k];
          fs = static_cast<Real>(fs * mult);
        }
      }
      for (int k = 0; k < 4; ++k) {
        Real& ac = A[rec[k] + OPTW(cfg.ofgwac)];
        ac = static_cast<Real>(ac + gk[k] * mz);
      }
    }
    const int32_t fblk = IA[zs + OPTW(cfg.ofgwblk)];
    if (fblk != 0) {
      GWMODEL(A, IA, fblk, ModelService::kZoneCoupling);
    }
  }

  // Large strain: the density follows the volume change.
  if (large) {
    const double eb = (epsp[0] + epsp[1]) * rnp;
    A[zs + gw::DENS] = static_cast<Real>(A[zs + gw::DENS] / (1.0 + eb));
  }
  return sz;
}

void ZKERNAXI(Real* A, int32_t* IA, int32_t zs, int32_t blk, ModelRoutine model,
              ZoneModelState& st) {
  int32_t bad = 0;
  zsmsum += ZoneKernelAxi(A, IA, zs, blk, model, st, bad);
  ++nzupd;
  if (bad != 0) BadZoneGeometry(bad);
}
