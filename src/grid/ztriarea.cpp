// Triangle areas of a zone's two overlays.
#include "grid/zonegeom.h"

#include "models/modelif.h"
#include "records/gridrec.h"
#include "records/gpb.h"

namespace {

double Tri(double x1, double y1, double x2, double y2, double x3, double y3) {
  return 0.5 * ((x2 - x1) * (y3 - y1) - (x3 - x1) * (y2 - y1));
}

}  // namespace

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
  zcc = ZoneCornerCoords{{xc, xd, xa, xb}, {yc, yd, ya, yb}};
  areaA = Tri(xc, yc, xd, yd, xa, ya);
  areaB = Tri(xc, yc, xa, ya, xb, yb);
  areaC = Tri(xc, yc, xd, yd, xb, yb);
  areaD = Tri(xd, yd, xa, ya, xb, yb);
}

void AXIWGT(Real* A, int32_t* IA, int32_t zone, double w[4]) {
  double area[4] = {};
  ZTRIAREA(A, IA, zone, area[0], area[1], area[2], area[3]);
  // Corners 1 (i+1,j+1), 2 (i,j+1), 3 (i,j), 4 (i+1,j) of triangles A to D.
  static constexpr int kTri[4][3] = {{0, 1, 2}, {0, 2, 3}, {0, 1, 3}, {1, 2, 3}};
  const bool axi = cfg.iaxsym != 0;
  const bool onAB = zpf.ioffab == 0, onCD = zpf.ioffcd == 0;
  const int overlays = (onAB ? 1 : 0) + (onCD ? 1 : 0);
  for (int k = 0; k < 4; ++k) w[k] = 0;
  if (overlays == 0) return;
  for (int t = 0; t < 4; ++t) {
    if ((t < 2 && !onAB) || (t >= 2 && !onCD)) continue;
    for (int q = 0; q < 3; ++q) {
      const int p = kTri[t][q], o1 = kTri[t][(q + 1) % 3], o2 = kTri[t][(q + 2) % 3];
      // A corner's share of the triangle: the area, weighted towards its own radius.
      w[p] += axi ? area[t] * (22.0 * zcc.x[p] + 7.0 * zcc.x[o1] + 7.0 * zcc.x[o2]) / 36.0
                  : area[t];
    }
  }
  for (int k = 0; k < 4; ++k) w[k] /= 3.0 * overlays;
}
