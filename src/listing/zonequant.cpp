// Zone-derived quantities and the zone plot scratch.
#include "listing/zonequant.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "models/fluidnames.h"
#include "frame/alloc.h"
#include "frame/geometry.h"
#include "frame/tokens.h"
#include "grid/recaddr.h"
#include "grid/zonegeom.h"
#include "records/gridrec.h"
#include "models/modelif.h"
#include "records/gpb.h"
#include "records/plotsettings.h"

namespace {

// Derives stresses, strains, strength ratios and heads from zone records and stores one chosen
// quantity in the scratch words. ZCONVAL walks the grid and dispatches on zqs.icntqty; for zones
// it first calls ZSTRAVG, whose averages feed ZPRINC and ZSRATIO. ZSTRAVG also leaves the pair
// flags in the global zpf, and ZSTRAIN depends on them, so stress must be averaged before strain
// for the same zone. ZPRINS works from the record alone and sets the flags itself.
constexpr double kRadToDeg = 180.0 / std::numbers::pi;
constexpr double kDegToRad = std::numbers::pi / 180.0;

// A value of 1 means the triangle pair is switched off. The flags describe the last zone handled,
// so they go stale as soon as the caller moves on.
void SetPairFlags(const int32_t* IA, int32_t zs) {
  const int32_t flags = IA[zs + gw::FLAGS];
  zpf.ioffab = (flags & gf::OFFAB) ? 1 : 0;
  zpf.ioffcd = (flags & gf::OFFCD) ? 1 : 0;
}

// Gradients of a linear field over a triangle (corners counter-clockwise for a positive
// area), by the edge sums of the divergence theorem.
struct TriGrad {
  double area = 0;
  double dudx = 0, dudy = 0, dvdx = 0, dvdy = 0;
  double xbar = 0, ubar = 0;  // mean x and mean radial value of the corners
};

TriGrad Gradients(const double* x, const double* y, const double* u, const double* v, int p,
                  int q, int r) {
  const int c[3] = {p, q, r};
  TriGrad g;
  g.area = 0.5 * ((x[q] - x[p]) * (y[r] - y[p]) - (x[r] - x[p]) * (y[q] - y[p]));
  // A triangle of zero area gets a huge factor in place of a division by zero.
  const double inv = g.area == 0.0 ? 1e20 : 1.0 / g.area;
  for (int e = 0; e < 3; ++e) {
    const int a = c[e], b = c[(e + 1) % 3];
    const double um = 0.5 * (u[a] + u[b]), vm = 0.5 * (v[a] + v[b]);
    // The outward normal of a counter-clockwise edge is (dy, -dx), which is why the y gradients
    // are subtracted.
    const double dy = y[b] - y[a], dx = x[b] - x[a];
    g.dudx += um * dy;
    g.dudy -= um * dx;
    g.dvdx += vm * dy;
    g.dvdy -= vm * dx;
  }
  g.dudx *= inv;
  g.dudy *= inv;
  g.dvdx *= inv;
  g.dvdy *= inv;
  g.xbar = (x[p] + x[q] + x[r]) / 3.0;
  g.ubar = (u[p] + u[q] + u[r]) / 3.0;
  return g;
}

double Limit10(double v) {
  if (v > 10.0) return 10.0;
  if (v < -10.0) return -10.0;
  return v;
}

// Must agree with the grid-point switch in ZCONVAL, where any member other than the first three is
// handled as mass.
bool GridPointMember(int32_t q) {
  return q == zqXvelocity || q == zqYvelocity || q == zqSratio || q == zqMass;
}

// Position of "k11" in the zone's fluid model; not positive when it has none.
int32_t K11Position(Real* A, int32_t* IA, int32_t model) {
  int32_t k = 0, result = 0, flag = 0;
  std::string name = "k11";
  // The lookup sets the parser's flags; a plot may be between two of its tokens.
  const int32_t badtok = tok.badtok, nomore = tok.nomore;
  GWNAMES(A, IA, 6, model, k, result, name, flag);
  tok.badtok = badtok;
  tok.nomore = nomore;
  return result;
}

}  // namespace

ZoneStress ZSTRAVG(Real* A, int32_t* IA, int32_t zs) {
  SetPairFlags(IA, zs);
  // ZONEAVG takes word numbers plus one.
  auto mean = [&](int w0, int step) {
    // Collects the same component from four triangles. In-plane components repeat every three
    // words, while the szz values sit next to each other, hence the steps 3 and 1.
    return ZONEAVG(A, IA, zs, w0 + 1, w0 + step + 1, w0 + 2 * step + 1, w0 + 3 * step + 1);
  };
  ZoneStress s;
  s.sxx = mean(gw::TRI_SXX(0), 3);
  s.syy = mean(gw::TRI_SYY(0), 3);
  s.sxy = mean(gw::TRI_SXY(0), 3);
  s.szz = mean(gw::SZZ, 1);
  return s;
}

// sig1 is the algebraically smaller stress. For sxx = -10, syy = -2, sxy = 3 the centre is -6 and
// the radius 5, giving sig1 = -11 and sig2 = -1.
PrincipalStress ZPRINC(double sxx, double syy, double sxy) {
  double d = sxx - syy;
  // Nearly equal normal stresses are treated as 1e-5 apart, so the radius does not reach zero.
  // ZPRINS has no such floor, and the two can differ slightly for an isotropic state.
  if (std::fabs(d) <= 1e-5) d = 1e-5;
  const double c = 0.5 * (sxx + syy);
  const double r = 0.5 * std::sqrt(d * d + 4.0 * sxy * sxy);
  PrincipalStress p;
  p.sig1 = c - r;
  p.sig2 = c + r;
  const double dx = sxx - c;
  // With no shear and no offset from the centre there is no principal direction, so the angle is
  // set to 0. Otherwise it is half the angle on the stress circle.
  p.theta = (dx == 0.0 && sxy == 0.0) ? 0.0 : 0.5 * VECANGLE(sxy, dx) * kRadToDeg;
  return p;
}

// Kind 2 returns the larger principal stress, 3 the angle in degrees, and any other kind the
// smaller principal stress.
double ZPRINS(Real* A, int32_t* IA, int32_t zone, int kind) {
  const int32_t flags = IA[zone + gw::FLAGS];
  zpf.ioffab = (flags & gf::OFFAB) ? 1 : 0;
  zpf.ioffcd = (flags & gf::OFFCD) ? 1 : 0;
  // Word k of the record is passed as k+1.
  auto mean = [&](int w) {
    return ZONEAVG(A, IA, zone, gw::SIG + w + 1, gw::SIG + w + 4, gw::SIG + w + 7, gw::SIG + w + 10);
  };
  const double sxx = mean(0), sxy = mean(1), syy = mean(2);
  const double m = 0.5 * (sxx + syy);
  const double h = 0.5 * (sxx - syy);
  const double r = std::sqrt(h * h + sxy * sxy);
  if (kind == 2) return m + r;
  if (kind == 3) {
    if (sxx - m == 0.0 && sxy == 0.0) return 0.0;
    return 0.5 * VECANGLE(sxy, sxx - m) * (180.0 / std::numbers::pi);
  }
  return m - r;
}

// Odd kinds use velocities and give rates; even kinds use displacements. Kinds 1 and 2 return
// shear, 3 and 4 volume change, 5 and 6 fill zstrten and return 0, and 7 and 8 are the
// three-dimensional forms of 1 and 2. The flags in zpf must already belong to this zone.
double ZSTRAIN(Real* A, int32_t* IA, int32_t zs, int kind) {
  bool threeD = false;
  if (kind == 7 || kind == 8) {
    threeD = true;
    kind -= 6;
  }
  // Returns before zstrten is written, so after kinds 5 and 6 on a null zone it still holds the
  // previous tensor.
  if (IA[zs + gw::MODEL] == gm::NULLMODEL) return 0.0;
  const bool rate = (kind % 2) == 1;
  const double factor = (rate && cfg.idynon) ? sc.dyndt : 1.0;
  const int wu = rate ? gw::XVEL : gw::XDISP;
  // Corners a, b, c, d.
  const int32_t rec[4] = {zs, zs + grd.ioffi, zs + grd.ioffij, zs + grd.ioffj};
  double x[4], y[4], u[4], v[4];
  for (int n = 0; n < 4; ++n) {
    x[n] = double(A[rec[n] + gw::X]) + A[rec[n] + gw::XLS];
    y[n] = double(A[rec[n] + gw::Y]) + A[rec[n] + gw::YLS];
    u[n] = A[rec[n] + wu] * factor;
    v[n] = A[rec[n] + wu + 1] * factor;
  }
  const bool axi = cfg.iaxsym != 0;
  // Pair A-B splits along a-c, pair C-D along b-d.
  static constexpr int kTri[2][2][3] = {{{0, 1, 2}, {0, 2, 3}}, {{0, 1, 3}, {1, 2, 3}}};
  // With both pairs off nothing is summed, and the ntri test further down keeps the averages at 0
  // instead of dividing by zero.
  const bool active[2] = {zpf.ioffab == 0, zpf.ioffcd == 0};
  double exx = 0, eyy = 0, ezz = 0, exy = 0, vol = 0;
  int ntri = 0, npair = 0;
  for (int pr = 0; pr < 2; ++pr) {
    if (!active[pr]) continue;
    TriGrad g[2];
    double alpha[2], beta[2], gamma[2], eta[2] = {0, 0};
    double num = 0, den = 0;
    for (int t = 0; t < 2; ++t) {
      g[t] = Gradients(x, y, u, v, kTri[pr][t][0], kTri[pr][t][1], kTri[pr][t][2]);
      alpha[t] = g[t].dudx;
      beta[t] = g[t].dvdy;
      gamma[t] = g[t].dudy + g[t].dvdx;
      if (axi) {
        // The hoop strain in axisymmetry is radial movement over radius, taken at the triangle's
        // centroid. On the axis, where the radius is 0, it is set to 0.
        eta[t] = g[t].xbar != 0.0 ? g[t].ubar / g[t].xbar : 0.0;
        // Mean radius times area is proportional to the volume swept by the triangle, so it
        // replaces plain area as the weight.
        const double wgt = g[t].xbar * g[t].area;
        num += wgt * (alpha[t] + beta[t] + eta[t]);
        den += wgt;
      } else {
        num += g[t].area * (alpha[t] + beta[t]);
        den += g[t].area;
      }
    }
    // Both triangles of a pair share this averaged volumetric strain while each keeps its own
    // deviatoric part.
    const double vp = den == 0.0 ? 1e20 : num / den;
    for (int t = 0; t < 2; ++t) {
      if (axi) {
        // The three deviatoric terms cancel in the sum, so the normal strains add up to vp.
        exx += (2.0 * alpha[t] - beta[t] - eta[t]) / 3.0 + vp / 3.0;
        eyy += (2.0 * beta[t] - alpha[t] - eta[t]) / 3.0 + vp / 3.0;
        ezz += (2.0 * eta[t] - alpha[t] - beta[t]) / 3.0 + vp / 3.0;
      } else {
        // With alpha = 3, beta = 1 and vp = 2 this adds 2 to exx and 0 to eyy: the difference of 2
        // is kept, and the sum becomes the shared 2 instead of 4.
        const double dev = alpha[t] - beta[t];
        exx += 0.5 * (dev + vp);
        eyy += 0.5 * (vp - dev);
      }
      // gamma is the full shear angle, and the tensor component is half of it.
      exy += 0.5 * gamma[t];
      ++ntri;
    }
    vol += vp;
    ++npair;
  }
  // Strain components were added once per triangle but volume once per pair, so the divisors
  // differ: 4 and 2 when both pairs are active.
  if (ntri > 0) {
    exx /= ntri;
    eyy /= ntri;
    ezz /= ntri;
    exy /= ntri;
    vol /= npair;
  }
  switch (kind) {
    case 1:
    case 2: {
      // Radius of the in-plane strain circle: exx = 4, eyy = 0, exy = 1.5 gives 2.5. Axisymmetric
      // grids skip it, as their out-of-plane strain is not zero.
      if (!threeD && !axi) return 0.5 * std::sqrt((exx - eyy) * (exx - eyy) + 4.0 * exy * exy);
      const double m = (exx + eyy + ezz) / 3.0;
      const double sq = (exx - m) * (exx - m) + (eyy - m) * (eyy - m) + (ezz - m) * (ezz - m);
      // Square root of the second invariant of the deviatoric strain: normal strains 3, 0, 0
      // without shear have mean 1 and give the root of 3.
      return std::sqrt(0.5 * sq + exy * exy);
    }
    case 3:
    case 4:
      return vol;
    case 5:
    case 6:
      zstrten[0] = exx;
      zstrten[1] = eyy;
      zstrten[2] = ezz;
      zstrten[3] = exy;
      zstrten[4] = 0.0;
      zstrten[5] = 0.0;
      return 0.0;
    default:
      return 0.0;
  }
}

// Computes the ratio named by zqs.icntqty on effective stresses. szz is changed in place by adding
// pore pressure, so callers pass a copy they can spare.
void ZSRATIO(Real* A, int32_t*, int32_t zs, double sxx, double syy, double sxy, double& szz,
             double& value) {
  const double pp = A[zs + gw::PP];
  double d = sxx - syy;
  if (std::fabs(d) <= 1e-5) d = 1e-5;
  // Pore pressure shifts the centre of the circle and leaves the radius alone.
  const double c = 0.5 * (sxx + syy) + pp;
  const double r = 0.5 * std::sqrt(d * d + 4.0 * sxy * sxy);
  szz += pp;
  // The out-of-plane stress takes part, as it may be the largest or the smallest of the three.
  const double smax = std::max({c + r, c - r, szz});
  const double smin = std::min({c + r, c - r, szz});
  const double tau = 0.5 * (smax - smin);
  const int32_t q = zqs.icntqty;
  double v = 0.0;
  if (q == zqTcont) {
    v = smax;
  } else if (q == zqMohr || q == zqSandia) {
    // Replaces near-zero inputs by 1e-5. A friction of 0 becomes 1e-5 degrees, whose tangent is
    // under the threshold below, so coh / tphi is not used and the tension setting alone sets the
    // limit.
    auto floor5 = [](double a) { return std::fabs(a) < 1e-5 ? 1e-5 : a; };
    const double phi = floor5(plset.pltfri) * kDegToRad;
    const double coh = floor5(plset.pltcoh);
    const double ten = floor5(plset.pltten);
    const double sphi = std::sin(phi);
    const double nphi = (1.0 + sphi) / (1.0 - sphi);
    const double tphi = std::tan(phi);
    // The strength envelope closes at coh / tan(phi), so a larger tension setting is cut back to
    // that point.
    const double tlim = tphi > 1e-5 ? std::min(ten, coh / tphi) : ten;
    if (smax >= tlim) {
      v = 0.0;
    } else if (q == zqMohr) {
      // An almost isotropic state has no circle to divide by and gets the upper limit of 10.
      if (tau <= 1e-5) {
        v = 10.0;
      } else {
        // Strength over actual stress difference, with smax held fixed. For friction 30 (nphi =
        // 3), cohesion 2, smax = -1 and smin = -5, failure would need smin = -9.93, so the ratio
        // is 8.93 / 4 = 2.23.
        v = (smax - (nphi * smax - 2.0 * coh * std::sqrt(nphi))) / (2.0 * tau);
        if (v <= 1e-5) v = 0.0;
      }
    } else {
      // Here the sum smin + smax is held fixed instead of smax. With friction 30, ucs = 12 and
      // stresses -5 and -1 the ratio is (6 + 3) / 4 = 2.25.
      v = (smax - smin <= 1e-5)
              ? 10.0
              : ((1.0 - sphi) * plset.ucs - (smin + smax) * sphi) / (smax - smin);
    }
  } else if (q == zqHoek) {
    const double m = plset.hbm, s = plset.hbs, ucs = plset.ucs;
    double ten = std::max(std::fabs(plset.pltten), 1e-5);
    // Caps the tension at the envelope's own uniaxial tensile strength: m = 10, s = 1, ucs = 100
    // gives about 9.9. A near-zero m skips the cap.
    if (std::fabs(m) > 1e-5) ten = std::min(ten, ucs * (std::sqrt(m * m + 4.0 * s) - m) / 2.0);
    if (smax >= ten) {
      v = 0.0;
    } else if (tau <= 1e-5) {
      v = 10.0;
    } else {
      // The strength is real below the tensile limit; a negative radicand (m near 0 with
      // a tension above the envelope's) counts as no strength.
      v = std::sqrt(std::max(0.0, s * ucs * ucs - m * ucs * smax)) / (2.0 * tau);
    }
  }
  value = Limit10(v);
}

double ZHEAD(Real* A, int32_t* IA, int32_t zs) {
  const double rw = mset.rhow, gy = mset.gravy;
  // Both factors form the divisor of the pressure term, so without density or vertical gravity the
  // head is reported as 0.
  if (rw == 0.0 || gy == 0.0) return 0.0;
  double xc = 0, yc = 0;
  ZONEMID(A, IA, zs, xc, yc);
  double h0 = 0.0;  // outside every datum box
  // The first box in the list that holds the zone centre wins, edges included, so list order
  // matters where boxes overlap.
  for (int32_t b = fset.idatpt; b != 0; b = IA[b + dbw::NEXT]) {
    if (A[b + dbw::XMIN] <= xc && xc <= A[b + dbw::XMAX] && A[b + dbw::YMIN] <= yc &&
        yc <= A[b + dbw::YMAX]) {
      h0 = A[b + dbw::DATUM];
      break;
    }
  }
  // The minus sign suits a negative gy for downward gravity: yc = 5, datum 0, pressure 2E4,
  // density 1000 and gy = -10 give 5 + 2 = 7.
  return yc - h0 - A[zs + gw::PP] / (rw * gy);
}

void ZCONVAL(Real* A, int32_t* IA) {
  const int32_t q = zqs.icntqty;
  // Grid points outnumber zones by one in each direction, so t both widens the loops and selects
  // the branch.
  const int32_t t = GridPointMember(q) ? 1 : 0;
  const int32_t nx = grd.izones, ny = grd.jzones;
  // Raised for the two quantities that write word 31 below, where 0 marks a usable value and -1 an
  // unusable one.
  if (q == zqHead || q == zqPermeability) zqs.ivalchk = 1;
  const bool gwflow = cfg.igwflo != 0;
  for (int32_t j = 1; j <= ny + t; ++j) {
    for (int32_t i = 1; i <= nx + t; ++i) {
      const int32_t zs = GPREC(i, j);
      Real& w30 = A[zs + gw::SCRATCH];
      Real& w31 = A[zs + gw::SCRATCH + 1];
      if (t == 1) {
        switch (q) {
          case zqXvelocity:
          case zqYvelocity: {
            const double dt = sc.crdt;
            const double vel = A[zs + (q == zqXvelocity ? gw::XVEL : gw::YVEL)];
            w30 = static_cast<Real>(dt != 0.0 ? vel / dt : vel);
            break;
          }
          case zqSratio:
            w30 = A[zs + gw::FRATIO];
            break;
          default: {  // mass
            const double rm = A[zs + gw::RMASS];
            // The plotted mass is the reciprocal of the stored word, and a stored 0 stays 0.
            w30 = static_cast<Real>(rm != 0.0 ? 1.0 / rm : 0.0);
            break;
          }
        }
        continue;
      }
      // Also required by the strain cases, which ignore s but need the pair flags this call sets.
      const ZoneStress s = ZSTRAVG(A, IA, zs);
      const double pp = A[zs + gw::PP];
      switch (q) {
        case zqSxx: w30 = static_cast<Real>(s.sxx); break;
        case zqSyy: w30 = static_cast<Real>(s.syy); break;
        // Pore pressure does not act on shear, so total and effective shear share one case.
        case zqSxy:
        case zqEsxy: w30 = static_cast<Real>(s.sxy); break;
        case zqSzz: w30 = static_cast<Real>(s.szz); break;
        case zqEsxx: w30 = static_cast<Real>(s.sxx + pp); break;
        case zqEsyy: w30 = static_cast<Real>(s.syy + pp); break;
        case zqEszz: w30 = static_cast<Real>(s.szz + pp); break;
        case zqSig1: w30 = static_cast<Real>(ZPRINC(s.sxx, s.syy, s.sxy).sig1); break;
        case zqSig2: w30 = static_cast<Real>(ZPRINC(s.sxx, s.syy, s.sxy).sig2); break;
        case zqTheta: w30 = static_cast<Real>(ZPRINC(s.sxx, s.syy, s.sxy).theta); break;
        case zqSdif: {
          const PrincipalStress p = ZPRINC(s.sxx, s.syy, s.sxy);
          w30 = static_cast<Real>(p.sig2 - p.sig1);
          break;
        }
        case zqMohr:
        case zqHoek:
        case zqTcont:
        case zqSandia: {
          double szz = s.szz, v = 0;
          ZSRATIO(A, IA, zs, s.sxx, s.syy, s.sxy, szz, v);
          w30 = static_cast<Real>(v);
          break;
        }
        case zqSsr: w30 = static_cast<Real>(ZSTRAIN(A, IA, zs, zqs.i3dstr ? 7 : 1)); break;
        case zqSsi: w30 = static_cast<Real>(ZSTRAIN(A, IA, zs, zqs.i3dstr ? 8 : 2)); break;
        case zqVsr: w30 = static_cast<Real>(ZSTRAIN(A, IA, zs, 3)); break;
        case zqVsi: w30 = static_cast<Real>(ZSTRAIN(A, IA, zs, 4)); break;
        case zqHead:
          if (gwflow) {
            w30 = static_cast<Real>(ZHEAD(A, IA, zs));
            // Head counts as usable only where the word at ofsat exceeds 0.99; elsewhere the value
            // is stored but marked -1.
            w31 = A[zs + OPTW(cfg.ofsat)] > 0.99 ? Real(0) : Real(-1);
          } else {
            w31 = -1;
          }
          break;
        case zqPermeability: {
          // The configuration test comes first, so the fluid model word is not looked up without
          // groundwater. A position of 0 or less means no k11, and the zone is marked unusable.
          const int32_t p = gwflow ? K11Position(A, IA, IA[zs + OPTW(cfg.ofgwmod)]) : 0;
          if (p > 0) {
            const int32_t b = IA[zs + OPTW(cfg.ofgwblk)];
            w30 = static_cast<Real>(0.5 * (double(A[b + p - 1]) + A[b + p]));
            w31 = 0;
          } else {
            w31 = -1;
          }
          break;
        }
        case zqVsxx:
        case zqVsxy:
        case zqVsyy:
        case zqVszz:
          if (cfg.idynam) {
            const int32_t f = q == zqVsxx ? cfg.ofdsxx
                            : q == zqVsxy ? cfg.ofdsxy
                            : q == zqVsyy ? cfg.ofdsyy
                                          : cfg.ofdszz;
            w30 = A[zs + OPTW(f)];
          }
          break;
        default:
          break;
      }
    }
  }
  // Cleared after each fill, as in PROFPREP, so a later plot falls back to the plane measure
  // unless it asks again.
  zqs.i3dstr = 0;
}

// Copies both unbalanced components into the two scratch words that ZCONVAL also uses, so
// whichever runs last determines what a reader finds there.
void GPSLOTCP(Real* A, int32_t*) {
  for (int32_t j = 1; j <= grd.jzones + 1; ++j)
    for (int32_t i = 1; i <= grd.izones + 1; ++i) {
      const int32_t zs = GPREC(i, j);
      A[zs + gw::SCRATCH] = A[zs + gw::XUNBAL];
      A[zs + gw::SCRATCH + 1] = A[zs + gw::YUNBAL];
    }
}
