// Zone area from the corner positions by grid-point index.
#include "grid/zonegeom.h"

#include "frame/alloc.h"
#include "grid/recaddr.h"
#include "records/gridrec.h"

double ZONEAREA(Real* A, int32_t*, int32_t i, int32_t j) {
  auto x = [&](int32_t ii, int32_t jj) {
    const int32_t s = GPREC(ii, jj);
    return double(A[s + gw::X]) + A[s + gw::XLS];
  };
  auto y = [&](int32_t ii, int32_t jj) {
    const int32_t s = GPREC(ii, jj);
    return double(A[s + gw::Y]) + A[s + gw::YLS];
  };
  // Half the cross product of the diagonals a-c and b-d.
  return 0.5 * ((x(i + 1, j + 1) - x(i, j)) * (y(i, j + 1) - y(i + 1, j)) -
                (x(i, j + 1) - x(i + 1, j)) * (y(i + 1, j + 1) - y(i, j)));
}
