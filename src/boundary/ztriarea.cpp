// Triangle areas of a zone's two overlays.
#include "boundary/boundary.h"

#include "frame/geometry.h"
#include "records/gridrec.h"
#include "state/gpb.h"

namespace {

// Half the cross product of two edges, so the sign shows the order: anticlockwise corners give a
// positive area, clockwise ones a negative area.
double Tri(double x1, double y1, double x2, double y2, double x3, double y3) {
  return 0.5 * ((x2 - x1) * (y3 - y1) - (x3 - x1) * (y2 - y1));
}

}  // namespace

// A and B split the zone along diagonal a-c, C and D along b-d. Each pair covers the zone, so half
// the sum of all four is its area: a unit square gives 0.5 each.
void ZTRIAREA(Real* A, int32_t*, int32_t zone, double& areaA, double& areaB, double& areaC,
              double& areaD) {
  const int32_t a = zone, b = zone + grd.ioffi, c = zone + grd.ioffij, d = zone + grd.ioffj;
  // A position is the base word plus the large-strain word after it.
  const double xa = double(A[a + gw::X]) + A[a + gw::XLS];
  const double ya = double(A[a + gw::Y]) + A[a + gw::YLS];
  const double xb = double(A[b + gw::X]) + A[b + gw::XLS];
  const double yb = double(A[b + gw::Y]) + A[b + gw::YLS];
  const double xc = double(A[c + gw::X]) + A[c + gw::XLS];
  const double yc = double(A[c + gw::Y]) + A[c + gw::YLS];
  const double xd = double(A[d + gw::X]) + A[d + gw::XLS];
  const double yd = double(A[d + gw::Y]) + A[d + gw::YLS];
  // Each call overwrites these shared corner coordinates, in the order c, d, a, b.
  zcc = ZoneCornerCoords{{xc, xd, xa, xb}, {yc, yd, ya, yb}};
  areaA = Tri(xc, yc, xd, yd, xa, ya);
  areaB = Tri(xc, yc, xa, ya, xb, yb);
  areaC = Tri(xc, yc, xd, yd, xb, yb);
  areaD = Tri(xd, yd, xa, ya, xb, yb);
}
