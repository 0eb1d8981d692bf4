// Zone corner and point-in-zone helpers.
#include <cmath>

#include "flow/flow.h"
#include "frame/alloc.h"
#include "frame/geometry.h"
#include "grid/recaddr.h"
#include "grid/zonegeom.h"
#include "records/gridrec.h"
#include "records/gpb.h"

// Decides whether a point lies in a grid zone, even when the quadrilateral is distorted. PTINZONE
// drops unusable zones through TRKZBAD, has ZCORNERS load the corners into the shared zcd, then
// tests the two triangles of a diagonal. A return before ZCORNERS leaves zcd as it was.
void ZCORNERS(Real* A, int32_t*, int32_t zone) {
  const int32_t rec[4] = {zone + grd.ioffij, zone + grd.ioffj, zone, zone + grd.ioffi};
  zcd.xmid = zcd.ymid = zcd.sat = 0.0;
  const bool flow = cfg.ofsat != 0 && (cfg.igwflo != 0 || cfg.itpflo != 0);
  for (int k = 0; k < 4; ++k) {
    zcd.x[k] = double(A[rec[k] + gw::X]) + A[rec[k] + gw::XLS];
    zcd.y[k] = double(A[rec[k] + gw::Y]) + A[rec[k] + gw::YLS];
    zcd.xmid += 0.25 * zcd.x[k];
    zcd.ymid += 0.25 * zcd.y[k];
    if (flow) zcd.sat += 0.25 * A[rec[k] + OPTW(cfg.ofsat)];
  }
}

int TRKZBAD(Real*, int32_t* IA, int32_t i, int32_t j) {
  // The range test must come first, so that no record is read for a zone off the grid.
  if (i < 1 || j < 1 || i > grd.izones || j > grd.jzones) return 1;
  return IA[GPREC(i, j) + gw::MODEL] == gm::NULLMODEL ? 1 : 0;
}

int PTINZONE(Real* A, int32_t* IA, int32_t i, int32_t j, double x, double y) {
  if (TRKZBAD(A, IA, i, j)) return 0;
  const int32_t zone = GPREC(i, j);
  double a = 0, b = 0, c = 0, d = 0;
  ZTRIAREA(A, IA, zone, a, b, c, d);
  // Each diagonal splits the same zone, so the four areas count it twice.
  const double s = 0.5 * (a + b + c + d);
  if (s <= 0.0) return 0;
  ZCORNERS(A, IA, zone);
  for (int k = 0; k < 4; ++k) zcd.d[k] = DIST2D(x, y, zcd.x[k], zcd.y[k]);
  // At the centre of a unit square the distances sum to 2.83, giving 0.00007.
  const double tol = 0.000025 * (zcd.d[0] + zcd.d[1] + zcd.d[2] + zcd.d[3]);
  // Outside the edge from corner p to corner q (1-based): right of it beyond the tolerance.
  auto out = [&](int p, int q) {
    const double xp = zcd.x[p - 1], yp = zcd.y[p - 1], xq = zcd.x[q - 1], yq = zcd.y[q - 1];
    const double e = (xq - xp) * (y - yp) - (x - xp) * (yq - yp);
    return e < 0.0 && std::fabs(e) > tol;
  };
  // A sliver or inverted triangle, as in a concave zone, rules this diagonal out and leaves the
  // choice to the other one.
  if (a / s > 0.0001 && b / s > 0.0001) {
    if (!out(1, 2) && !out(2, 3) && !out(3, 1)) return 1;  // triangle A
    if (out(1, 3) || out(3, 4)) return 0;                  // triangle B
    return out(4, 1) ? 0 : 1;
  }
  if (c / s > 0.0001 && d / s > 0.0001) {
    if (!out(1, 2) && !out(2, 4) && !out(4, 1)) return 1;  // triangle C
    if (out(4, 2)) return 0;                               // triangle D
    return (!out(2, 3) && !out(3, 4)) ? 1 : 0;
  }
  return 0;
}
