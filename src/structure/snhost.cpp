// Host zones of structural nodes: corner weights of a point in a zone, the search for the
// zone holding a cable, pile or free node, and the grid velocity at a node.
#include <algorithm>
#include <cstdint>

#include "frame/alloc.h"
#include "grid/recaddr.h"
#include "models/modelif.h"
#include "records/gridrec.h"
#include "records/structrec.h"
#include "records/gpb.h"
#include "structure/selforce.h"
#include "structure/structure.h"

namespace {

// Position of grid point (i,j).
void Corner(const Real* A, int32_t rs, double& x, double& y) {
  x = double(A[rs + gw::X]) + A[rs + gw::XLS];
  y = double(A[rs + gw::Y]) + A[rs + gw::YLS];
}

// Searches the non-null zones for the first one holding the node; true when found, with
// i, j, the zone's record offset and its weights.
bool FindHost(Real* A, int32_t* IA, int32_t node, int32_t& hi, int32_t& hj, double w[4]) {
  const double x = A[node + sn::X], y = A[node + sn::Y];
  for (int32_t j = 1; j <= grd.jzones; ++j) {
    for (int32_t i = 1; i <= grd.izones; ++i) {
      const int32_t zs = GPREC(i, j);
      if (IA[zs + gw::MODEL] == gm::NULLMODEL) continue;
      if (ZONEWGTF(A, IA, x, y, zs, w) == 0) {
        hi = i;
        hj = j;
        return true;
      }
    }
  }
  return false;
}

void PutWeights(Real* A, int32_t node, const double w[4]) {
  for (int k = 0; k < 4; ++k) A[node + sn::HWEIGHT + k] = static_cast<Real>(w[k]);
}

}  // namespace

// Weights of a point in a triangle from the corner positions relative to the point;
// returns the smallest weight.
static double TRIWGT(const double d1[2], const double d2[2], const double d3[2], double w[3]) {
  auto cross = [](const double* a, const double* b) { return a[0] * b[1] - a[1] * b[0]; };
  const double c1 = cross(d2, d3), c2 = cross(d3, d1), c3 = cross(d1, d2);
  const double d = c1 + c2 + c3;
  if (d == 0.0) {
    w[0] = w[1] = w[2] = -1.0;  // a degenerate triangle holds no point
    return -1.0;
  }
  w[0] = c1 / d;
  w[1] = c2 / d;
  w[2] = c3 / d;
  return std::min(w[0], std::min(w[1], w[2]));
}

static int ZONEWGT(Real* A, int32_t*, double x, double y, int32_t zone, double w[4]) {
  // Corners k = 0..3: (i,j), (i+1,j), (i+1,j+1), (i,j+1).
  const int32_t rec[4] = {zone, zone + grd.ioffi, zone + grd.ioffij, zone + grd.ioffj};
  double d[4][2];
  for (int k = 0; k < 4; ++k) {
    double cx = 0, cy = 0;
    Corner(A, rec[k], cx, cy);
    d[k][0] = cx - x;
    d[k][1] = cy - y;
  }
  for (int k = 0; k < 4; ++k) w[k] = 0.0;
  int n = 0;
  // Two triangles of a pair; the one with the larger smallest weight gives its weights.
  auto pair = [&](const int (&t1)[3], const int (&t2)[3]) {
    double w1[3], w2[3];
    const double m1 = TRIWGT(d[t1[0]], d[t1[1]], d[t1[2]], w1);
    const double m2 = TRIWGT(d[t2[0]], d[t2[1]], d[t2[2]], w2);
    const int(&t)[3] = m1 >= m2 ? t1 : t2;
    const double* wt = m1 >= m2 ? w1 : w2;
    for (int k = 0; k < 3; ++k) w[t[k]] += wt[k];
    ++n;
  };
  if (zpf.ioffab == 0) pair({2, 3, 0}, {0, 1, 2});
  if (zpf.ioffcd == 0) pair({3, 1, 2}, {1, 3, 0});
  if (n == 0) return 1;
  int outside = 0;
  for (int k = 0; k < 4; ++k)
    if (w[k] < -1.0e-7) outside = 1;
  for (int k = 0; k < 4; ++k) w[k] /= n;
  return outside;
}

int ZONEWGTF(Real* A, int32_t* IA, double x, double y, int32_t zone, double w[4]) {
  const int32_t flags = IA[zone + gw::FLAGS];
  zpf.ioffab = (flags & gf::OFFAB) ? 1 : 0;
  zpf.ioffcd = (flags & gf::OFFCD) ? 1 : 0;
  return ZONEWGT(A, IA, x, y, zone, w);
}

void SNHOST(Real* A, int32_t* IA, int32_t node) {
  IA[node + sn::GPI] = IA[node + sn::GPJ] = IA[node + sn::HOST] = 0;
  int32_t i = 0, j = 0;
  double w[4];
  if (FindHost(A, IA, node, i, j, w)) {
    IA[node + sn::GPI] = i;
    IA[node + sn::GPJ] = j;
    IA[node + sn::HOST] = GPINDEX(i, j);
    PutWeights(A, node, w);
    if (IA[node + sn::SSTATE] == 3) IA[node + sn::SSTATE] = 1;
    if (IA[node + sn::NSTATE] == 3) IA[node + sn::NSTATE] = 1;
    return;
  }
  IA[node + sn::SSTATE] = 3;
  IA[node + sn::NSTATE] = 3;
  A[node + sn::SFORCE] = 0;
  A[node + sn::NFORCE] = 0;
}

void SNHOST2(Real* A, int32_t* IA, int32_t node) {
  int32_t i = 0, j = 0;
  double w[4];
  if (FindHost(A, IA, node, i, j, w)) {
    IA[node + sn::GPI] = i;
    IA[node + sn::GPJ] = j;
    IA[node + sn::HOST2] = GPINDEX(i, j);
    PutWeights(A, node, w);
    return;
  }
  IA[node + sn::GPI] = IA[node + sn::GPJ] = IA[node + sn::HOST2] = 0;
}

void SELZVEL(Real* A, int32_t* IA, int32_t node, double& vx, double& vy) {
  vx = vy = 0;
  if (IA[node + sn::GPI] == 0) return;
  const int32_t zs = GPRECOF(IA[node + sn::HOST]);
  const int32_t rec[4] = {zs, zs + grd.ioffi, zs + grd.ioffij, zs + grd.ioffj};
  for (int k = 0; k < 4; ++k) {
    const double wk = A[node + sn::HWEIGHT + k];
    vx += wk * A[rec[k] + gw::XVEL];
    vy += wk * A[rec[k] + gw::YVEL];
  }
}
