// Triangle areas of a zone's two overlays.
#include "boundary/boundary.h"

#include "frame/geometry.h"
#include "state/gpb.h"

namespace {

double Tri(double x1, double y1, double x2, double y2, double x3, double y3) {
  return 0.5 * ((x2 - x1) * (y3 - y1) - (x3 - x1) * (y2 - y1));
}

}  // namespace

void ZTRIAREA(Real* A, int32_t*, int32_t zone, double& areaA, double& areaB, double& areaC,
              double& areaD) {
  const int32_t a = zone, b = zone + grd.ioffi, c = zone + grd.ioffij, d = zone + grd.ioffj;
  // A position is the base word plus the large-strain word after it.
  const double xa = double(A[a]) + A[a + 1], ya = double(A[a + 2]) + A[a + 3];
  const double xb = double(A[b]) + A[b + 1], yb = double(A[b + 2]) + A[b + 3];
  const double xc = double(A[c]) + A[c + 1], yc = double(A[c + 2]) + A[c + 3];
  const double xd = double(A[d]) + A[d + 1], yd = double(A[d + 2]) + A[d + 3];
  zcc = ZoneCornerCoords{{xc, xd, xa, xb}, {yc, yd, ya, yb}};
  areaA = Tri(xc, yc, xd, yd, xa, ya);
  areaB = Tri(xc, yc, xa, ya, xb, yb);
  areaC = Tri(xc, yc, xd, yd, xb, yb);
  areaD = Tri(xd, yd, xa, ya, xb, yb);
}
