// Interfaces drawn on the model: geometry, slipping nodes, value bands and the alternate
// stress bars.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/text.h"
#include "graphics/device.h"
#include "graphics/graphics.h"
#include "graphics/kernel.h"
#include "graphics/pspage.h"
#include "grid/recaddr.h"
#include "interface/interface.h"
#include "interface/intnode.h"
#include "interface/intplot.h"
#include "plot/plot.h"
#include "records/gridrec.h"
#include "records/solvecontrol.h"
#include "records/gpb.h"
#include "records/settings.h"

static void INTALT(Real* A, int32_t* IA, double scale, int32_t code, int32_t colour, int32_t style,
                   int32_t number);
static void INTALTB(const ContactPass& pass, Real* A, int32_t* IA, int32_t node, double height,
                    int32_t colour, int32_t style);
static void INTBAND(Real* A, int32_t* IA, const IfaceDistList& list, int32_t k, int32_t code,
                    double scale, int32_t colour, int32_t style);
static void INTRECT(Real* A, int32_t* IA, double b1x, double b1y, double b2x, double b2y, double mx,
                    double my, double height, int32_t colour, int32_t style);

namespace {

const char* const kBandTitle[7] = {"",
                                   "normal stress",
                                   "shear stress",
                                   "normal displacement",
                                   "shear displacement",
                                   "closure",
                                   "rel. shear displacement"};

std::string Caption(std::string_view text) { return txt::Pad(text, 27); }

// The first caption line: the alias when one is given.
void Title(Real* A, int32_t* IA, std::string_view text, int32_t colour, int32_t style) {
  if (plmod.ialias != 0) LEGLINE(A, IA, plmod.aliastx, colour, style, 80);
  else LEGLINE(A, IA, Caption(text), colour, style, 27);
}

void Stored(const Real* A, int32_t n, double& x, double& y) {
  x = A[n + inw::X];
  y = A[n + inw::Y];
}

bool Drawable(const int32_t* IA, int32_t ir, int32_t number) {
  if (number != 0 && IA[ir + irw::ID] != number) return false;
  return IA[ir + irw::HEADA] != 0 && IA[ir + irw::HEADB] != 0;
}

// Both sides as lines, then a diamond on side A's first node and crosses elsewhere.
// With label, the interface number beside the diamond.
void Outline(Real* A, int32_t* IA, int32_t ir, bool label) {
  for (int side = 0; side < 2; ++side) {
    int32_t pen = kPenUp;
    for (int32_t n = IA[ir + irw::HEADA + side]; n != 0; n = IA[n + inw::NEXT]) {
      double x = 0, y = 0;
      Stored(A, n, x, y);
      PENPLOT(A, IA, x, y, pen);
      pen = kPenDown;
    }
  }
  for (int side = 0; side < 2; ++side)
    for (int32_t n = IA[ir + irw::HEADA + side]; n != 0; n = IA[n + inw::NEXT]) {
      if (ERRFLG()) return;
      double x = 0, y = 0;
      Stored(A, n, x, y);
      if (side == 0 && n == IA[ir + irw::HEADA]) {
        MKDIAMND(A, IA, x, y, gks.ipncol, gks.ipnsty);
        if (ERRFLG()) return;
        if (label) {
          const double lx = x + (pwl.xmax - pwl.xmin) / 60.0, ly = y + (pwl.ymax - pwl.ymin) / 60.0;
          if (lx >= pwl.xmin && lx < pwl.xmax && ly >= pwl.ymin && ly < pwl.ymax) {
            const std::string id = std::to_string(IA[ir + irw::ID]);
            TEXTCOL(A, IA, lx, ly, int32_t(id.size()), id, gks.ipncol);
          }
        }
      } else {
        MKCROSS(A, IA, x, y, gks.ipncol, gks.ipnsty);
      }
    }
}

void Slip(Real* A, int32_t* IA, int32_t ir) {
  for (int side = 0; side < 2; ++side)
    for (int32_t n = IA[ir + irw::HEADA + side]; n != 0; n = IA[n + inw::NEXT]) {
      if (ERRFLG()) return;
      if (IA[n + inw::SLIP] != 1) continue;
      double x = 0, y = 0;
      Stored(A, n, x, y);
      if (cdev.ipldev == kDevPostScript || cdev.ipldev == kDevHardCopy) {
        // The page devices take the marker as a centred '*'.
        double mx = x, my = y;
        CHARMARK(A, IA, mx, my, 1, gks.ipncol, 1);
      } else {
        MKCROSS(A, IA, x, y, gks.ipncol, 1);
      }
      for (int32_t m : {IA[n + inw::PREV], IA[n + inw::NEXT]}) {
        if (m == 0) continue;
        double ox = 0, oy = 0;
        Stored(A, m, ox, oy);
        PENPLOT(A, IA, 0.5 * (ox + x), 0.5 * (oy + y), kPenUp);
        PENPLOT(A, IA, x, y, kPenDown);
      }
    }
}

// One fourteenth of the larger of the window width and the grid's x range (with 0).
double FullLength(const Real* A) {
  double gx1 = 0, gx2 = 0;
  for (int32_t j = 1; j <= grd.jgpts; ++j)
    for (int32_t i = 1; i <= grd.igpts; ++i) {
      const int32_t rs = GPREC(i, j);
      const double x = double(A[rs + gw::X]) + A[rs + gw::XLS];
      gx1 = std::min(gx1, x);
      gx2 = std::max(gx2, x);
    }
  return std::max((pwl.xmax - pwl.xmin) / 14.0, (gx2 - gx1) / 14.0);
}

// The value band of one interface with its captions; only the captions when its values
// are all zero.
void Band(Real* A, int32_t* IA, int32_t ir, int32_t code) {
  double M = 0;
  for (int side = 0; side < 2; ++side)
    for (int32_t n = IA[ir + irw::HEADA + side]; n != 0; n = IA[n + inw::NEXT]) {
      double x = 0, y = 0;
      Stored(A, n, x, y);
      if (x < pwl.xmin || x > pwl.xmax || y < pwl.ymin || y > pwl.ymax) continue;
      M = std::max(M, std::fabs(INTNVAL(A, IA, n, code, side + 1)));
    }
  if (!(plmod.pltmax > 0)) plmod.pltmax = M;
  const double K = FullLength(A) / plmod.pltmax;
  const int32_t number = IA[ir + irw::ID];
  IfaceDistList list;
  int32_t F = 0, E = 0;
  INTDIST(A, IA, number, code, list, F, E);
  if (ERRFLG()) return;

  int32_t c = gks.ipncol;
  if (plmod.ifill != 0) c = cdev.ipldev == kDevScreen ? 10 : 2;
  if (plmod.ifill != 0) plmod.iblock = 1;
  if (plmod.ialtst != 0 && code <= 2)
    Title(A, IA, code == 1 ? "Normal Stress (alternate)" : "Shear Stress (alternate)", gks.ipncol, gks.ipnsty);
  else
    Title(A, IA, kBandTitle[code], gks.ipncol, gks.ipnsty);
  if (plmod.ifill != 0) plmod.iblock = 0;
  LEGLINE(A, IA, Caption("on Interface #" + ff::I(number, 3)), c, 1, 27);
  if (!(M > 1e-15)) {
    LEGLINE(A, IA, Caption("*** All Zero Values"), c, 1, 27);
    return;
  }
  LEGLINE(A, IA, Caption("Max Value =  " + ff::E(M, 11, 3, 1)), c, 1, 27);
  if (ERRFLG()) return;

  for (int32_t k = F; k < E; ++k) list[size_t(k)].node = -list[size_t(k)].node;
  if (code == 3 || code == 4) {
    for (int32_t k = 2; k <= E && !ERRFLG(); ++k)
      if (k != F + 1) INTBAND(A, IA, list, k, code, K, c, gks.ipnsty);
    return;
  }
  std::stable_sort(list.begin(), list.end(),
                   [](const IfaceDistEntry& a, const IfaceDistEntry& b) { return a.dist < b.dist; });
  if (plmod.ialtst != 0) {
    INTALT(A, IA, K, code, c, gks.ipnsty, number);
    return;
  }
  for (int32_t k = 2; k <= E && !ERRFLG(); ++k) INTBAND(A, IA, list, k, code, K, c, gks.ipnsty);
}

// Where a node of the list stands on side A: its own position, or for a side B node
// (negative entry) its contact point; false when it has none.
bool Base(const Real* A, const int32_t* IA, int32_t entry, double& x, double& y) {
  const int32_t n = std::abs(entry);
  if (entry > 0) {
    Stored(A, n, x, y);
    return true;
  }
  const double q = A[n + inw::Q];
  const int32_t t = IA[n + inw::TARGET];
  if (t == 0) return false;
  Stored(A, t, x, y);
  if (q == 1) return true;
  const int32_t u = q > 0 ? IA[t + inw::NEXT] : IA[t + inw::PREV];
  if (u == 0) return false;
  double ux = 0, uy = 0;
  Stored(A, u, ux, uy);
  const double w = std::fabs(q);
  x = w * x + (1 - w) * ux;
  y = w * y + (1 - w) * uy;
  return true;
}

void Poly(Real* A, int32_t* IA, std::initializer_list<std::pair<double, double>> pts, int32_t colour,
          int32_t style) {
  double x[4], y[4];
  int32_t n = 0;
  for (const auto& [px, py] : pts) {
    x[n] = px;
    y[n] = py;
    ++n;
  }
  FILLPOLY(A, IA, x, y, n, colour, style);
}

// Ordered points of the current contact of n against its target, as the locator finds it
// without changing the node: base B1-B2 and its normal. False when the node has no contact
// now.
bool AltBase(const ContactPass& pass, Real* A, int32_t* IA, int32_t n, double& b1x, double& b1y,
             double& b2x, double& b2y, double& mx, double& my) {
  using Where = ContactGeometry::Where;
  const int32_t t = IA[n + inw::TARGET];
  if (t == 0) return false;
  ContactGeometry g;
  LocateGeometry(pass, RoleOf(pass, A, IA, n), A, IA, n, t, g);
  if (g.lone || g.where == Where::kNone) return false;
  const double px = g.px, py = g.py, tx = g.tx, ty = g.ty, dn = g.dn, dp = g.dp;
  const double l1 = g.l1, l2 = g.l2, s1 = g.s1, s2 = g.s2;
  // On a segment of length l at s, direction (dx, dy) and normal (ex, ey): the base runs half
  // the way to the nearer of the segment's far end and n's own neighbour dFar, and back half
  // the way to the nearer of the target and dNear.
  const auto onSegment = [&](double l, double s, double dx, double dy, double ex, double ey,
                             double dFar, double dNear) {
    const double f = 0.5 * std::min(l - s, dFar), b = 0.5 * std::min(s, dNear);
    if (!(f + b > 0)) return false;
    b1x = px + f * dx;
    b1y = py + f * dy;
    b2x = px - b * dx;
    b2y = py - b * dy;
    mx = ex;
    my = ey;
    return true;
  };
  if (g.where == Where::kSeg1) return onSegment(l1, s1, g.d1x, g.d1y, g.e1x, g.e1y, dp, dn);
  if (g.where == Where::kSeg2) return onSegment(l2, s2, g.d2x, g.d2y, g.e2x, g.e2y, dn, dp);
  // Vertex: the chord from the target's previous to its next node.
  const double cx = (g.bx - g.ax) / g.lc, cy = (g.by - g.ay) / g.lc;
  const double f = 0.5 * std::min(dp, l1), b = 0.5 * std::min(dn, l2);
  if (!(0.5 * (f + b) > 0)) return false;
  b1x = tx + f * cx;
  b1y = ty + f * cy;
  b2x = tx - b * cx;
  b2y = ty - b * cy;
  mx = -cy;
  my = cx;
  return true;
}

}  // namespace

void INTDRAW(Real* A, int32_t* IA, int32_t number, int32_t code) {
  for (int32_t ir = mp.intpnt; ir != 0 && !ERRFLG(); ir = IA[ir + irw::NEXT]) {
    if (!Drawable(IA, ir, number)) continue;
    if (code == 0) {
      Title(A, IA, "Interface #" + ff::I(IA[ir + irw::ID], 3), gks.ipncol, gks.ipnsty);
      Outline(A, IA, ir, false);
    } else if (code == 7) {
      Title(A, IA, "Interface Slip", gks.ipncol, 1);
      Slip(A, IA, ir);
    } else {
      Band(A, IA, ir, code);
    }
  }
}

void INTPLID(Real* A, int32_t* IA, int32_t number) {
  Title(A, IA, "interface id#'s", gks.ipncol, gks.ipnsty);
  for (int32_t ir = mp.intpnt; ir != 0 && !ERRFLG(); ir = IA[ir + irw::NEXT]) {
    if (!Drawable(IA, ir, number)) continue;
    Outline(A, IA, ir, true);
  }
}

// The band section between entries k-1 and k (1-based) of a marked list at scale K.
static void INTBAND(Real* A, int32_t* IA, const IfaceDistList& list, int32_t k, int32_t code, double K,
                    int32_t colour, int32_t style) {
  if (ERRFLG() || k < 2 || k > int32_t(list.size())) return;
  const int32_t ea = list[size_t(k - 2)].node, eb = list[size_t(k - 1)].node;
  const int32_t a = std::abs(ea), b = std::abs(eb);
  if (a == 0 || b == 0 || A[a + inw::Q] == 0 || A[b + inw::Q] == 0) return;
  double p1x = 0, p1y = 0, p4x = 0, p4y = 0;
  if (!Base(A, IA, ea, p1x, p1y) || !Base(A, IA, eb, p4x, p4y)) return;
  const double va = K * INTNVAL(A, IA, a, code, ea > 0 ? 1 : 2);
  const double vb = K * INTNVAL(A, IA, b, code, eb > 0 ? 1 : 2);
  const double sa = ea > 0 ? 1.0 : -1.0, sb = eb > 0 ? 1.0 : -1.0;
  const double p2x = p1x + va * sa * A[a + inw::NX], p2y = p1y + va * sa * A[a + inw::NY];
  const double p3x = p4x + vb * sb * A[b + inw::NX], p3y = p4y + vb * sb * A[b + inw::NY];
  if (plmod.ifill == 0) {
    PENPLOT(A, IA, p1x, p1y, kPenUp);
    PENPLOT(A, IA, p2x, p2y, kPenDown);
    PENPLOT(A, IA, p3x, p3y, kPenDown);
    PENPLOT(A, IA, p4x, p4y, kPenDown);
    PENPLOT(A, IA, p1x, p1y, kPenDown);
    return;
  }
  if (va * vb >= 0) {
    Poly(A, IA, {{p1x, p1y}, {p2x, p2y}, {p3x, p3y}, {p4x, p4y}}, colour, style);
  } else {
    // Where the value line P2-P3 crosses the base line P1-P4.
    double xx = p1x, xy = p1y;
    const bool baseVertical = p1x == p4x, valueVertical = p2x == p3x;
    if (baseVertical && !valueVertical) {
      xx = p1x;
      xy = p2y + (p3y - p2y) * (xx - p2x) / (p3x - p2x);
    } else if (valueVertical && !baseVertical) {
      xx = p2x;
      xy = p1y + (p4y - p1y) * (xx - p1x) / (p4x - p1x);
    } else if (!baseVertical) {
      const double m1 = (p4y - p1y) / (p4x - p1x), m2 = (p3y - p2y) / (p3x - p2x);
      if (m1 != m2) {
        xx = (p2y - p1y + m1 * p1x - m2 * p2x) / (m1 - m2);
        xy = p1y + m1 * (xx - p1x);
      }
    }
    Poly(A, IA, {{p1x, p1y}, {p2x, p2y}, {xx, xy}}, colour, style);
    Poly(A, IA, {{xx, xy}, {p3x, p3y}, {p4x, p4y}}, colour, style);
  }
  int32_t oc = 0, os = 0;
  GETPEN(oc, os);
  SETPEN(A, IA, 0, 0);
  PENPLOT(A, IA, p1x, p1y, kPenUp);
  PENPLOT(A, IA, p2x, p2y, kPenDown);
  PENPLOT(A, IA, p4x, p4y, kPenUp);
  PENPLOT(A, IA, p3x, p3y, kPenDown);
  SETPEN(A, IA, oc, os);
}

// The alternate stress bars of code 1 or 2 at scale K of the interfaces with the number.
static void INTALT(Real* A, int32_t* IA, double K, int32_t code, int32_t colour, int32_t style, int32_t number) {
  for (int32_t ir = mp.intpnt; ir != 0 && !ERRFLG(); ir = IA[ir + irw::NEXT]) {
    if (number != 0 && IA[ir + irw::ID] != number) continue;
    const ContactPass pass = ContactPass::For(A, IA, ir, true);
    for (int side = 0; side < 2; ++side)
      for (int32_t n = IA[ir + irw::HEADA + side]; n != 0 && !ERRFLG(); n = IA[n + inw::NEXT]) {
        const double len = A[n + inw::LEN];
        if (!(len > 0)) continue;
        const double s = A[n + (code == 1 ? inw::FN : inw::FS)] / len;
        INTALTB(pass, A, IA, n, side == 0 ? -K * s : K * s, colour, style);
      }
  }
}

// One alternate bar of height h at node n against its target, on the contact the node
// would have now; nothing when the node has none.
static void INTALTB(const ContactPass& pass, Real* A, int32_t* IA, int32_t n, double h,
                    int32_t colour, int32_t style) {
  double b1x = 0, b1y = 0, b2x = 0, b2y = 0, mx = 0, my = 0;
  if (AltBase(pass, A, IA, n, b1x, b1y, b2x, b2y, mx, my)) INTRECT(A, IA, b1x, b1y, b2x, b2y, mx, my, h, colour, style);
}

// The bar on base B1-B2 with normal m and height h: outlined, or filled with fill.
static void INTRECT(Real* A, int32_t* IA, double b1x, double b1y, double b2x, double b2y, double mx, double my,
                    double h, int32_t colour, int32_t style) {
  const double c3x = b2x + h * mx, c3y = b2y + h * my, c4x = b1x + h * mx, c4y = b1y + h * my;
  if (plmod.ifill != 0) {
    Poly(A, IA, {{b1x, b1y}, {b2x, b2y}, {c3x, c3y}, {c4x, c4y}}, colour, style);
    return;
  }
  PENPLOT(A, IA, b1x, b1y, kPenUp);
  PENPLOT(A, IA, b2x, b2y, kPenDown);
  PENPLOT(A, IA, c3x, c3y, kPenDown);
  PENPLOT(A, IA, c4x, c4y, kPenDown);
  PENPLOT(A, IA, b1x, b1y, kPenDown);
}
