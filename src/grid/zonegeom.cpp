// Zone areas, centres and area-weighted means.
#include "grid/zonegeom.h"

#include "frame/alloc.h"
#include "models/modelif.h"
#include "records/gridrec.h"
#include "records/gpb.h"

namespace {

// Corner positions held in double, so that one read serves both the area and the centroid sums.
struct Corners {
  double xa, ya, xb, yb, xc, yc, xd, yd;
};

// Corners through the zone-corner offsets (added to the zone's offset).
Corners ReadCorners(const Real* A, int32_t offset) {
  auto pos = [&](int32_t k) { return double(A[offset + k]) + A[offset + k + 1]; };
  return {pos(zco.ax), pos(zco.ay), pos(zco.bx), pos(zco.by),
          pos(zco.cx), pos(zco.cy), pos(zco.dx), pos(zco.dy)};
}

double Area(const Corners& q) {
  // For the unit square a = (0,0), b = (1,0), c = (1,1), d = (0,1) this gives 0.5 * (1 * 1 - 1 *
  // (-1)) = 1.
  return 0.5 * ((q.xb - q.xd) * (q.yc - q.ya) - (q.xc - q.xa) * (q.yb - q.yd));
}

}  // namespace

// The corner offsets count from the zone's offset, one less than its start.
double ZNAREA(Real* A, int32_t*, int32_t zone) { return Area(ReadCorners(A, zone - 1)); }

void ZONEMID(Real* A, int32_t*, int32_t zone, double& x, double& y) {
  // ZTRIAREA fills zcc in the same order, so the two must change together.
  const int32_t rec[4] = {zone + grd.ioffij, zone + grd.ioffj, zone, zone + grd.ioffi};  // c d a b
  for (int k = 0; k < 4; ++k) {
    zcc.x[k] = double(A[rec[k] + gw::X]) + A[rec[k] + gw::XLS];
    zcc.y[k] = double(A[rec[k] + gw::Y]) + A[rec[k] + gw::YLS];
  }
  x = 0.25 * (zcc.x[0] + zcc.x[1] + zcc.x[2] + zcc.x[3]);
  y = 0.25 * (zcc.y[0] + zcc.y[1] + zcc.y[2] + zcc.y[3]);
}

void ZONECG(Real* A, int32_t*, int32_t offset, double& x, double& y) {
  const Corners q = ReadCorners(A, offset);
  const double area = Area(q);
  x = 0.0;
  y = 0.0;
  // Leaves before the divisions below, which a zero area would break.
  if (area <= 0.0) return;
  // Area moments of the straight-sided quadrilateral, edge by edge: b-c, c-d, d-a, a-b.
  const double ex[5] = {q.xb, q.xc, q.xd, q.xa, q.xb};
  const double ey[5] = {q.yb, q.yc, q.yd, q.ya, q.yb};
  double mx = 0.0, my = 0.0;
  // The fifth entry repeats b, so the last pass closes the outline with edge a-b.
  for (int e = 0; e < 4; ++e) {
    const double x1 = ex[e], y1 = ey[e], x2 = ex[e + 1], y2 = ey[e + 1];
    mx += (x1 - x2) * (x2 * (y1 + 2.0 * y2) + x1 * (y2 + 2.0 * y1)) / 6.0;
    my += (y2 - y1) * (y1 * (2.0 * x1 + x2) + y2 * (x1 + 2.0 * x2)) / 6.0;
  }
  x = mx / area;
  y = my / area;
}

double ZONEAVG(Real* A, int32_t* IA, int32_t zone, int32_t kA, int32_t kB, int32_t kC, int32_t kD) {
  double area[4];
  ZTRIAREA(A, IA, zone, area[0], area[1], area[2], area[3]);
  if (zpf.ioffab) area[0] = area[1] = 0.0;
  if (zpf.ioffcd) area[2] = area[3] = 0.0;
  const double sum = area[0] + area[1] + area[2] + area[3];
  // Also catches both pairs being switched off.
  if (sum <= 0.0) return 0.0;
  const int32_t k[4] = {kA, kB, kC, kD};
  double v = 0.0;
  for (int t = 0; t < 4; ++t) v += area[t] * A[zone + k[t] - 1];
  // With both pairs on, sum is twice the plane zone area; triangles of 0.5 each holding 1, 2, 3, 4
  // give 5 / 2 = 2.5.
  return v / sum;
}

bool ZONEOUT(Real*, int32_t* IA, int32_t i, int32_t j) {
  // Must come before the record read, since GPINDEX is only meant for indices inside the grid
  // here.
  if (i < 1 || i > grd.izones || j < 1 || j > grd.jzones) return true;
  return IA[GPINDEX(i, j) + 1 + gw::MODEL] == gm::NULLMODEL;
}
