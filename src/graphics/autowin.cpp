// The automatic plot window: a square around the model.
#include <algorithm>
#include <cmath>

#include "grid/recaddr.h"
#include "records/gridrec.h"
#include "graphics/graphics.h"
#include "graphics/kernel.h"
#include "graphics/plotlife.h"
#include "records/gpb.h"
#include "structure/structure.h"

// The model's x extent fills 90% of the side, or its y extent 75% (0.9 / 1.2).
void AUTOWIN(Real* A, int32_t* IA) {
  // The bounds start inverted, so the first point that widen accepts sets both ends of each axis.
  // While no point is accepted, any stays false and the unit square below is used.
  double xmin = 1e20, xmax = -1e20, ymin = 1e20, ymax = -1e20;
  bool any = false;
  auto widen = [&](double x, double y) {
    if (!FinitePoint(x, y)) return;
    xmin = std::min(xmin, x);
    xmax = std::max(xmax, x);
    ymin = std::min(ymin, y);
    ymax = std::max(ymax, y);
    any = true;
  };
  if (grd.izones > 0) {
    for (int32_t j = 1; j <= grd.jgpts; ++j)
      for (int32_t i = 1; i <= grd.igpts; ++i) {
        const int32_t rs = GPREC(i, j);
        if ((IA[rs + gw::FLAGS] & gf::NULLGP) != 0) continue;
        widen(double(A[rs + gw::X]) + A[rs + gw::XLS], double(A[rs + gw::Y]) + A[rs + gw::YLS]);
      }
  }
  if (mp.istpnt != 0)
    for (int32_t e = IA[mp.istpnt + stb::ELEMS]; e != 0; e = IA[e + se::LINK])
      for (int32_t node : {IA[e + se::END1], IA[e + se::END2]})
        if (node != 0) widen(A[node + sn::X], A[node + sn::Y]);
  if (!any) {
    xmin = ymin = 0.0;
    xmax = ymax = 1.0;
  }
  // Both extents are zero when the accepted points coincide. Widening x to 1 gives a side of 1 /
  // 0.9, about 1.11, where a zero side would leave a window without area.
  if (xmax == xmin && ymax == ymin) {
    xmin -= 0.5;
    xmax += 0.5;
  }
  const double dx = xmax - xmin;
  const double dy = std::max(ymax - ymin, 1e-6 * dx);
  // The larger demand wins: a model 9 wide and 3 high asks for 10 and 4, so the side is 10, and x
  // from 0 to 9 ends up centred in -0.5 to 9.5.
  const double side = std::max(dx / 0.9, dy / 0.75);
  pwl.xmin = (xmin + xmax - side) / 2.0;
  pwl.xmax = pwl.xmin + side;
  pwl.ymin = (ymin + ymax - side) / 2.0;
  pwl.ymax = pwl.ymin + side;
}
