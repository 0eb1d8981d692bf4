// The grid items: grid, boundary, and both drawn with magnified displacements.
#include <algorithm>
#include <cmath>
#include <string>

#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "graphics/graphics.h"
#include "graphics/kernel.h"
#include "graphics/plotlife.h"
#include "records/gridrec.h"
#include "grid/recaddr.h"
#include "plot/items.h"
#include "plot/plot.h"
#include "records/gpb.h"

static bool GPINTERI(Real* A, int32_t* IA, int32_t i, int32_t j);
static void BNDEDGE(Real* A, int32_t* IA, int32_t i, int32_t j, int32_t side, int32_t& drawn,
                    int32_t& seen, int32_t penUp);
static void GRIDLINE(Real* A, int32_t* IA, int32_t i, int32_t j, int32_t side);

namespace {

// The boundary tracing marks a drawn side in the zone plot scratch, as integers: sides 1
// and 3 in word 30 (tens top, ones bottom), sides 2 and 4 in word 31 (tens right, ones left).
constexpr int kMarkTopBottom = 30;
constexpr int kMarkRightLeft = 31;

const char* const kCaption[7] = {"",
                                 "Grid plot                  ",
                                 "Boundary plot              ",
                                 "Exaggerated Grid Distortion",
                                 "Exaggerated Grid Distortion",
                                 "Exaggerated Boundary Disp. ",
                                 "Exaggerated Boundary Disp. "};

bool ZoneInGrid(int32_t i, int32_t j) { return i >= 1 && i <= grd.izones && j >= 1 && j <= grd.jzones; }

void Caption(Real* A, int32_t* IA, int32_t kind) {
  if (plmod.ialias != 0) LEGLINE(A, IA, plmod.aliastx, gks.ipncol, gks.ipnsty, 80);
  else LEGLINE(A, IA, kCaption[kind], gks.ipncol, gks.ipnsty, 27);
}

void Grid(Real* A, int32_t* IA) {
  for (int32_t i = 1; i <= grd.izones; ++i)
    for (int32_t j = 1; j <= grd.jzones; ++j) {
      if (ERRFLG()) return;
      const int32_t rs = GPREC(i, j);
      if (ZNULL(A, IA, rs)) continue;
      ZCORNER(A, IA, rs);
      PENPLOT(A, IA, gks.zx[4], gks.zy[4], kPenUp);
      for (int c : {1, 2, 3, 4}) PENPLOT(A, IA, gks.zx[c], gks.zy[c], kPenDown);
    }
}

void Boundary(Real* A, int32_t* IA) {
  for (int32_t j = 1; j <= grd.jzones; ++j)
    for (int32_t i = 1; i <= grd.izones; ++i) {
      const int32_t rs = GPREC(i, j);
      IA[rs + kMarkTopBottom] = 0;
      IA[rs + kMarkRightLeft] = 0;
    }
  for (int32_t i = 1; i <= grd.izones; ++i)
    for (int32_t j = 1; j <= grd.jzones; ++j) {
      if (ERRFLG()) return;
      if (ZNULL(A, IA, GPREC(i, j))) continue;
      for (int32_t side = 1; side <= 4; ++side) {
        int32_t drawn = 0, seen = 0;
        BNDEDGE(A, IA, i, j, side, drawn, seen, 1);
        if (drawn != 0) GRIDLINE(A, IA, i, j, side);
      }
    }
}

// The position a grid point would have with its displacement magnified by f. In large
// strain the position has moved with the displacement already. A displacement that is not
// finite leaves the grid point where it is.
void Displaced(Real* A, int32_t i, int32_t j, double f, double& x, double& y) {
  const int32_t rs = GPREC(i, j);
  const double u = A[rs + gw::XDISP], v = A[rs + gw::YDISP];
  x = double(A[rs + gw::X]) + A[rs + gw::XLS];
  y = double(A[rs + gw::Y]) + A[rs + gw::YLS];
  if (!FinitePoint(u, v)) return;
  if (sc.ilarge != 0) {
    x -= u;
    y -= v;
  }
  x += f * u;
  y += f * v;
}

void Exaggerated(Real* A, int32_t* IA, int32_t kind) {
  const bool boundary = kind >= 5;
  double dmax = 0.0;
  for (int32_t j = 1; j <= grd.jgpts; ++j)
    for (int32_t i = 1; i <= grd.igpts; ++i) {
      const int32_t rs = GPREC(i, j);
      if ((IA[rs + gw::FLAGS] & gf::NULLGP) != 0) continue;
      if (boundary && !GPINTERI(A, IA, i, j)) continue;
      const double x = double(A[rs + gw::X]) + A[rs + gw::XLS];
      const double y = double(A[rs + gw::Y]) + A[rs + gw::YLS];
      if (x < pwl.xmin || x > pwl.xmax || y < pwl.ymin || y > pwl.ymax) continue;
      const double u = A[rs + gw::XDISP], v = A[rs + gw::YDISP];
      if (!FinitePoint(u, v)) continue;
      double d = std::sqrt(u * u + v * v);
      if (std::isinf(d)) d = std::hypot(u, v);  // the squares overflow
      dmax = std::max(dmax, d);
    }
  if (dmax <= 1e-25) {
    LEGLINE(A, IA, "* Disp. of zero length *   ", gks.ipncol, gks.ipnsty, 27);
    return;
  }
  double f = plmod.pltmax;
  if (kind == 3 || kind == 5) {
    f = ((pwl.xmax - pwl.xmin) / 14.0) / dmax;
    plmod.pltmax = dmax;
  }
  Caption(A, IA, kind);
  LEGLINE(A, IA, "Magnification = " + ff::E(f, 11, 3, 1), gks.ipncol, 1, 27);
  LEGLINE(A, IA, "Max Disp =  " + ff::E(dmax, 11, 3, 1) + "    ", gks.ipncol, 1, 27);

  for (int32_t i = 1; i <= grd.izones; ++i)
    for (int32_t j = 1; j <= grd.jzones; ++j) {
      if (ERRFLG()) return;
      if (ZNULL(A, IA, GPREC(i, j))) continue;
      // Corners d (i,j+1), c (i+1,j+1), b (i+1,j), a (i,j), walked d-c-b-a-d.
      const int32_t ci[5] = {i, i + 1, i + 1, i, i};
      const int32_t cj[5] = {j + 1, j + 1, j, j, j + 1};
      double px[5], py[5];
      for (int k = 0; k < 5; ++k) Displaced(A, ci[k], cj[k], f, px[k], py[k]);
      if (!boundary) {
        PENPLOT(A, IA, px[0], py[0], kPenUp);
        for (int k = 1; k < 5; ++k) PENPLOT(A, IA, px[k], py[k], kPenDown);
        continue;
      }
      for (int k = 0; k < 4; ++k) {
        if (!GPINTERI(A, IA, ci[k], cj[k]) || !GPINTERI(A, IA, ci[k + 1], cj[k + 1])) continue;
        PENPLOT(A, IA, px[k], py[k], kPenUp);
        PENPLOT(A, IA, px[k + 1], py[k + 1], kPenDown);
      }
    }
}

}  // namespace

void GRIDPLOT(Real* A, int32_t* IA, int32_t kind) {
  if (ERRFLG() || kind < 1 || kind > 6) return;
  if (kind >= 3) {
    Exaggerated(A, IA, kind);
    return;
  }
  Caption(A, IA, kind);
  PLTSCBAR(A, IA, 1.0);
  if (kind == 1) Grid(A, IA);
  else Boundary(A, IA);
}

// Steps (i,j) to the zone across a side: 1 j+1, 2 i+1, 3 j-1, 4 i-1, any other j+1.
static void BNDSTEP(int32_t& i, int32_t& j, int32_t side) {
  switch (side) {
    case 2: i += 1; break;
    case 3: j -= 1; break;
    case 4: i -= 1; break;
    default: j += 1; break;
  }
}

// Draws side 1-4 (top, right, bottom, left) of zone (i,j) when it is a boundary side not yet
// drawn, with a move to its start first when penUp is set; drawn = 1 when drawn now,
// seen = 1 when drawn before; both 0 for a side that is no boundary side.
static void BNDEDGE(Real* A, int32_t* IA, int32_t i, int32_t j, int32_t side, int32_t& drawn, int32_t& seen,
                    int32_t penUp) {
  drawn = 0;
  seen = 0;
  if (side < 1 || side > 4 || !ZoneInGrid(i, j)) return;
  const int32_t rs = GPREC(i, j);
  if (ZNULL(A, IA, rs)) return;
  int32_t ni = i, nj = j;
  BNDSTEP(ni, nj, side);
  if (ZoneInGrid(ni, nj) && !ZNULL(A, IA, GPREC(ni, nj))) return;
  int32_t& mark = IA[rs + (side == 1 || side == 3 ? kMarkTopBottom : kMarkRightLeft)];
  const int32_t unit = side <= 2 ? 10 : 1;
  if ((mark / unit) % 10 != 0) {
    seen = 1;
    return;
  }
  // Each side runs clockwise round the zone: top 2->1, right 1->4, bottom 4->3, left 3->2.
  static constexpr int kFrom[5] = {0, 2, 1, 4, 3};
  static constexpr int kTo[5] = {0, 1, 4, 3, 2};
  ZCORNER(A, IA, rs);
  const double x1 = gks.zx[kFrom[side]], y1 = gks.zy[kFrom[side]];
  const double x2 = gks.zx[kTo[side]], y2 = gks.zy[kTo[side]];
  if (penUp != 0) PENPLOT(A, IA, x1, y1, kPenUp);
  PENPLOT(A, IA, x2, y2, kPenDown);
  mark += unit;
  drawn = 1;
}

// Turns clockwise round the zone while its sides are boundary sides; at a side that is
// none, pivots into the neighbour and turns back, so the line stays continuous.
static void GRIDLINE(Real* A, int32_t* IA, int32_t i, int32_t j, int32_t side) {
  // Every try either draws a side or pivots round a grid point; the bound only guards
  // against records that are not a grid.
  int64_t tries = 8 * (int64_t(grd.izones) * grd.jzones + 1);
  int32_t drawn = 0, seen = 0;
  while (!ERRFLG() && tries-- > 0) {
    side = side % 4 + 1;
    BNDEDGE(A, IA, i, j, side, drawn, seen, 0);
    if (seen != 0) break;
    if (drawn != 0) continue;
    do {
      BNDSTEP(i, j, side);
      side = side == 1 ? 4 : side - 1;
      BNDEDGE(A, IA, i, j, side, drawn, seen, 0);
    } while (drawn == 0 && seen == 0 && tries-- > 0);
    if (seen != 0) break;
  }
  if (!ZoneInGrid(i, j)) return;
  ZCORNER(A, IA, GPREC(i, j));
  PENPLOT(A, IA, gks.zx[1], gks.zy[1], kPenUp);
}

// True when grid point (i,j) lies on a boundary: the outer rows and columns, and non-null
// grid points next to a null zone.
static bool GPINTERI(Real*, int32_t* IA, int32_t i, int32_t j) {
  if (i == 1 || j == 1 || i == grd.igpts || j == grd.jgpts) return true;
  if ((IA[GPREC(i, j) + gw::FLAGS] & gf::NULLGP) != 0) return false;
  for (int32_t zi : {i - 1, i})
    for (int32_t zj : {j - 1, j})
      if (IA[GPREC(zi, zj) + gw::MODEL] == gm::NULLMODEL) return true;
  return false;
}
