// The fail item: zone and sub-triangle effective stress states, compression positive,
// plotted as an x-y graph against the failure envelope of the SET strength values.
#include "plot/failplot.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>

#include "frame/console.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/keywords.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "graphics/device.h"
#include "graphics/graph.h"
#include "graphics/graphics.h"
#include "graphics/kernel.h"
#include "graphics/screen.h"
#include "grid/range.h"
#include "grid/recaddr.h"
#include "listing/zonequant.h"
#include "plot/items.h"
#include "plot/plot.h"
#include "plot/pstress.h"
#include "records/gridrec.h"
#include "records/gpb.h"

static void FAILMAP(double sa, double sb, double a, double& x, double& y);

namespace {

constexpr std::string_view kFailDictionary = "principal normal triangle hoek ubiquitous %";
constexpr double kRad = std::numbers::pi / 180.0;
constexpr double kBig = 1e20;

// Square root with a negative argument taken as 0 (Hoek-Brown curves outside their domain).
double Root(double v) { return v > 0.0 ? std::sqrt(v) : 0.0; }

void Legend(Real* A, int32_t* IA, std::string_view text) { LEGLINE(A, IA, txt::Pad(text, 27), 2, 1, 27); }

// A setting in the legend's 1PE11.4 form, from its 4-byte value.
std::string Value(double v) { return ff::E(double(float(v)), 11, 4, 1); }

// The tension limit of the envelope: minus the magnitude of the SET value.
double Tension() { return -std::fabs(plset.pltten); }

// Mohr-Coulomb strength terms of the drawn friction angle.
struct Coulomb {
  double phi = 0, c = 0, tanphi = 0, sinphi = 0, cosphi = 0;
};
Coulomb MohrCoulomb() {
  Coulomb m;
  m.phi = FailFriction() * kRad;
  m.c = plset.pltcoh;
  m.tanphi = std::tan(m.phi);
  m.sinphi = std::sin(m.phi);
  m.cosphi = std::cos(m.phi);
  return m;
}

// Tension limit of the shear-normal line: raised to the apex -c/tan(phi) when that is larger.
double LineTension(const Coulomb& m) {
  double t = Tension();
  if (m.phi != 0.0) t = std::max(t, -m.c / m.tanphi);
  return t;
}

// Principal-space Mohr-Coulomb: s1 = nphi s3 + sigc.
void PrincipalCoulomb(const Coulomb& m, double& nphi, double& sigc) {
  nphi = (1.0 + m.sinphi) / (1.0 - m.sinphi);
  sigc = 2.0 * m.c * m.cosphi / (1.0 - m.sinphi);
}

// Hoek-Brown tensile strength in principal space; -1e20 when m = 0.
double HoekTension() {
  const double m = plset.hbm, s = plset.hbs, uc = plset.ucs;
  if (m == 0.0) return -kBig;
  return (m * uc / 2.0) * (1.0 - Root(1.0 + 4.0 * s / (m * m)));
}

// Principal-space Hoek-Brown: s1 = s3 + sqrt(m sigc s3 + s sigc^2).
double HoekMajor(double x) {
  const double m = plset.hbm, s = plset.hbs, uc = plset.ucs;
  return x + Root(m * uc * x + s * uc * uc);
}

// Shear-normal Hoek-Brown: maximum shear q against mean stress p.
struct HoekPQ {
  double k1 = 0, k2 = 0, k3 = 0, p0 = 0;
  double Q(double p) const { return std::fabs(k1 * (1.0 - Root(k2 + 1.0 + k3 * p))); }
};
HoekPQ HoekCurve() {
  const double m = plset.hbm, s = plset.hbs, uc = plset.ucs;
  HoekPQ h;
  h.k1 = -m * uc / 8.0;
  h.k2 = m == 0.0 ? kBig : 16.0 * s / (m * m);
  h.k3 = (m == 0.0 || uc == 0.0) ? kBig : 16.0 / (m * uc);
  h.p0 = m == 0.0 ? -kBig : -s * uc / m;
  return h;
}

void Widen(double x, double y) {
  glim.xmin = std::min(glim.xmin, x);
  glim.xmax = std::max(glim.xmax, x);
  glim.ymin = std::min(glim.ymin, y);
  glim.ymax = std::max(glim.ymax, y);
}

// Plot point of the stress state in prstr (effective stresses already in it).
void StatePoint(double& x, double& y) {
  ZPSTRESS();
  PRSORDER();
  FAILMAP(prstr.s1, prstr.s2, prstr.a, x, y);
}

// Runs f(x, y, zone) for the zone point and, with triangle, f for each present triangle's
// point (zone false). Stops at ESC; false then.
template <class F>
bool EachPoint(Real* A, int32_t* IA, F f) {
  const int32_t nx = grd.izones, ny = grd.jzones;
  for (int32_t j = 1; j <= ny; ++j)
    for (int32_t i = 1; i <= nx; ++i) {
      ESCCHK();
      if (ERRFLG()) return false;
      const int32_t rs = GPREC(i, j);
      if (ZNULL(A, IA, rs)) continue;
      const int32_t flags = IA[rs + gw::FLAGS];
      if ((flags & gf::SELECTED) == 0) continue;
      const ZoneStress s = ZSTRAVG(A, IA, rs);
      const double pp = A[rs + gw::PP];
      prstr.sxx = s.sxx + pp;
      prstr.syy = s.syy + pp;
      prstr.sxy = s.sxy;
      prstr.szz = s.szz + pp;
      double x = 0, y = 0;
      StatePoint(x, y);
      f(x, y, true);
      if (fpo.triangle == 0) continue;
      for (int32_t t = 0; t < 4; ++t) {
        const int32_t off = t < 2 ? gf::OFFAB : gf::OFFCD;
        if ((flags & off) != 0) continue;
        prstr.sxx = double(A[rs + gw::TRI_SXX(t)]) + pp;
        prstr.syy = double(A[rs + gw::TRI_SYY(t)]) + pp;
        prstr.sxy = A[rs + gw::TRI_SXY(t)];
        prstr.szz = double(A[rs + gw::TRI_SZZ(t)]) + pp;
        StatePoint(x, y);
        f(x, y, false);
      }
    }
  return true;
}

// Number of points of a curve from x0 to x1 in steps of a hundredth; 1 for an empty span.
int32_t CurvePoints(double x0, double x1, double& h) {
  h = (x1 - x0) / 100.0;
  if (!(h != 0.0) || !std::isfinite(h)) {
    h = 0.0;
    return 1;
  }
  const double n = std::trunc((x1 - x0 + h) / h);
  return n < 0.0 ? 0 : int32_t(std::min(n, 1000.0));
}

}  // namespace

double FailFriction() {
  const double f = plset.pltfri;
  if (std::fmod(std::fabs(f), 180.0) == 90.0) return std::copysign(std::fabs(f) - 5.0, f);
  return f;
}

// Plot point of one stress state: sa >= sb, a the angle (radians) of the in-plane major
// direction.
static void FAILMAP(double sa, double sb, double a, double& x, double& y) {
  if (fpo.principal != 0) {
    x = -sa;
    y = -sb;
  } else if (fpo.ubiquitous != 0) {
    const double th = plset.pltang * kRad - a;
    const double sn = std::sin(th), cs = std::cos(th);
    x = -(sa * sn * sn + sb * cs * cs);
    y = std::fabs(sn * cs * (sa - sb));
  } else if (fpo.hoek != 0) {
    x = -(sa + sb) / 2.0;
    y = std::fabs(sb - sa) / 2.0;
  } else {
    const Coulomb m = MohrCoulomb();
    const double t = LineTension(m);
    const double v = (sa + sb) / 2.0, w = (sa - sb) / 2.0;
    if (m.c * m.cosphi - v * m.sinphi - w >= -sa - t) {
      x = -sa;
      y = 0.0;
    } else {
      x = -v - w * m.sinphi;
      y = w * m.cosphi;
    }
  }
}

// Widens GraphLimits so that the envelope shows.
static void FAILLIM() {
  GraphLimits& g = glim;
  g.xmin = std::min(g.xmin, 0.0);
  g.ymin = std::min(g.ymin, 0.0);
  if (fpo.principal != 0) {
    if (fpo.hoek != 0) {
      const double st = HoekTension();
      if (g.xmin > st) g.ymin = std::min(g.ymin, HoekMajor(g.xmin));
      if (g.xmax > st) g.ymax = std::max(g.ymax, HoekMajor(g.xmax));
    } else {
      // A vertical envelope has no principal-space line: 90 degrees is stored as 85.
      if (plset.pltfri == 90.0) plset.pltfri = 85.0;
      const Coulomb m = MohrCoulomb();
      double nphi = 0, sigc = 0;
      PrincipalCoulomb(m, nphi, sigc);
      g.ymax = std::max(g.ymax, sigc + nphi * g.xmax);
      if (g.xmin > Tension()) g.ymin = std::min(g.ymin, sigc + nphi * g.xmin);
    }
  } else if (fpo.hoek != 0) {
    const HoekPQ h = HoekCurve();
    if (g.xmax > h.p0) g.ymax = std::max(g.ymax, h.Q(g.xmax));
    if (g.xmin > h.p0) g.ymin = std::min(g.ymin, h.Q(g.xmin));
  } else {
    const Coulomb m = MohrCoulomb();
    g.ymax = std::max(g.ymax, m.c + g.xmax * m.tanphi);
    if (g.xmin > Tension()) g.ymin = std::min(g.ymin, m.c + g.xmin * m.tanphi);
  }
}

void FAILRANGE() {
  GraphLimits& g = glim;
  // No zone point (no grid, or nothing selected): the graph starts from the origin alone.
  if (g.xmin > g.xmax) g = GraphLimits{0, 0, 0, 0};
  FAILLIM();
  g.xmin = std::min(g.xmin, 0.0);
  g.ymin = std::min(g.ymin, 0.0);
  if (fpo.principal != 0) return;
  // The smaller range: its top rises by half the difference, then its bottom falls by half
  // of what remains.
  const double dx = g.xmax - g.xmin, dy = g.ymax - g.ymin;
  const double d = std::fabs(dx - dy);
  double& lo = dx < dy ? g.xmin : g.ymin;
  double& hi = dx < dy ? g.xmax : g.ymax;
  hi += d / 2.0;
  lo -= d / 4.0;
}

// Draws the envelope inside the current graph.
static void FAILENV(Real* A, int32_t* IA) {
  if (ERRFLG()) return;
  GRPLOT(A, IA, 0, 0, -1);
  SETPEN(A, IA, 6, 2);
  const double xmin = glim.xmin, xmax = glim.xmax, ymin = glim.ymin, ymax = glim.ymax;
  const double t = Tension();
  if (fpo.principal != 0 && fpo.hoek != 0) {
    const double s = plset.hbs, uc = plset.ucs;
    const double st = plset.hbm != 0.0 ? HoekTension() : Root(s * uc * uc);
    const double x0 = std::max(t, st);
    if (xmin < x0) {
      GRPLOT(A, IA, x0, 0, 0);
      GRPLOT(A, IA, x0, std::min(ymax, HoekMajor(x0)), 1);
    }
    double h = 0;
    const int32_t n = CurvePoints(x0, xmax, h);
    for (int32_t k = 0; k < n && !ERRFLG(); ++k) {
      const double x = x0 + k * h;
      GRPLOT(A, IA, x, HoekMajor(x), 1);
    }
  } else if (fpo.principal != 0) {
    const Coulomb m = MohrCoulomb();
    double nphi = 0, sigc = 0;
    PrincipalCoulomb(m, nphi, sigc);
    const double xt = (t - sigc) / nphi, xy = (ymin - sigc) / nphi;
    const double xs = std::max({t, xt, xy, xmin});
    double sx = 0, sy = 0;
    if (xs == t) {
      GRPLOT(A, IA, t, t, 0);
      GRPLOT(A, IA, t, nphi * t + sigc, 1);
      sx = t;
      sy = nphi * t + sigc;
    } else if (xs == xy) {
      sx = xy;
      sy = ymin;
    } else if (xs == xt) {
      sx = xt;
      sy = t;
    } else {
      sx = xmin;
      sy = nphi * xmin + sigc;
    }
    GRPLOT(A, IA, sx, sy, 0);
    GRPLOT(A, IA, xmax, nphi * xmax + sigc, 1);
    if (ymin < t) {
      GRPLOT(A, IA, sx, t, 0);
      GRPLOT(A, IA, xmax, t, 1);
    }
  } else if (fpo.hoek != 0) {
    HoekPQ hc = HoekCurve();
    const double tt = std::fabs(plset.pltten) < 0.00001 ? -0.00001 : t;
    double p0 = std::max(hc.p0, xmin);
    if (p0 < tt) {
      GRPLOT(A, IA, tt, 0, 0);
      GRPLOT(A, IA, tt, hc.Q(tt), 1);
      p0 = tt;
    }
    double h = 0;
    const int32_t n = CurvePoints(p0, xmax, h);
    for (int32_t k = 0; k < n && !ERRFLG(); ++k) {
      const double p = p0 + k * h;
      GRPLOT(A, IA, p, hc.Q(p), 1);
    }
  } else {
    const Coulomb m = MohrCoulomb();
    const double tl = LineTension(m);
    GRPLOT(A, IA, xmax, m.c + xmax * m.tanphi, 0);
    if (xmin > tl) {
      GRPLOT(A, IA, xmin, m.c + xmin * m.tanphi, 1);
    } else {
      GRPLOT(A, IA, tl, m.c + tl * m.tanphi, 1);
      GRPLOT(A, IA, tl, 0, 1);
    }
  }
}

void FAILPLOT(Real* A, int32_t* IA) {
  if (ERRFLG()) return;
  scrf.igraph = 1;
  LEGLINE(A, IA, std::string(27, ' '), gks.ipncol, 1, 27);
  if (plmod.ialias != 0) LEGLINE(A, IA, plmod.aliastx, 2, 1, 80);
  else Legend(A, IA, "Failure Surface Plot");
  if (fpo.principal != 0) {
    Legend(A, IA, "  Major Prin. Stress vs.");
    Legend(A, IA, "    Minor Prin. Stress");
  } else {
    Legend(A, IA, "  Shear Stress vs");
    Legend(A, IA, "     Normal Stress");
  }
  Legend(A, IA, fpo.triangle != 0 ? "  Zone and Triangle Stress" : "  Zone Stress States");
  Legend(A, IA, fpo.hoek != 0 ? "  Hoek-Brown Failure Surf." : "  Mohr-Coulomb Fail. Surf.");
  if (fpo.ubiquitous != 0) Legend(A, IA, "  At Ubiquitous Joint Angle");
  if (fpo.hoek != 0) {
    Legend(A, IA, "    s   = " + Value(plset.hbs) + ff::X(6));
    Legend(A, IA, "    UCS = " + Value(plset.ucs) + ff::X(6));
    Legend(A, IA, "    m   = " + Value(plset.hbm) + ff::X(6));
  } else {
    Legend(A, IA, "    Friction = " + Value(plset.pltfri) + " ");
    Legend(A, IA, "    Cohesion = " + Value(plset.pltcoh) + " ");
  }
  Legend(A, IA, "    Tension  = " + Value(plset.pltten >= 0.0 ? plset.pltten : 0.0) + " ");
  if (fpo.ubiquitous != 0) Legend(A, IA, " Joint Angle = " + Value(plset.pltang) + " ");
  if (ERRFLG()) return;

  glim = GraphLimits{kBig, -kBig, kBig, -kBig};
  if (!EachPoint(A, IA, [](double x, double y, bool) { Widen(x, y); })) return;

  FAILRANGE();
  if (cdev.ipldev == kDevScreen && gdev.igrmod == 4) GRMODE(6);
  GRAXES(A, IA);
  if (ERRFLG()) return;
  if (gdev.icolsc != 0) SETPEN(A, IA, 14, 1);
  GRPLOT(A, IA, 0, 0, -1);

  if (!EachPoint(A, IA, [&](double x, double y, bool zone) { GRPLOT(A, IA, x, y, zone ? 2 : 5); })) return;
  FAILENV(A, IA);
  GRPLOT(A, IA, 0, 0, 4);
}

void FAILOPT(Real* A, int32_t* IA, int32_t& k) {
  if (ISHELP(k)) {
    int n = 0;
    KWGET(kFailDictionary, k, n);
    return;
  }
  tok.badtok = 0;
  tok.nomore = 0;
  fpo = FailPlotOptions{};
  int32_t i1 = 0, i2 = 0, j1 = 0, j2 = 0, first = 40;
  RNGPARSE(A, IA, i1, i2, j1, j2, first, 0);
  if (ERRFLG()) {
    if (errs.iercod != err::kNoGrid) return;
    CLRERR();
    first = 40;
  }
  for (int32_t kk = k + 1; kk < first; ++kk) {
    int n = 0;
    KWMATCH(kFailDictionary, kk, n);
    if (tok.badtok != 0) break;
    switch (n) {
      case 1: fpo.principal = 1; break;
      case 2: fpo.principal = 0; break;
      case 3: fpo.triangle = 1; break;
      case 4:
        fpo.hoek = 1;
        fpo.principal = 1;
        break;
      case 5: fpo.ubiquitous = 1; break;
      default: break;
    }
    k = kk;
  }
  tok.badtok = 0;
  tok.nomore = 0;
  if (fpo.ubiquitous != 0 && (fpo.principal != 0 || fpo.hoek != 0)) {
    RAISE(err::kFailKeywords);
    return;
  }
  plps.tokbnd = std::min(plps.tokbnd, first);
  FAILPLOT(A, IA);
}
