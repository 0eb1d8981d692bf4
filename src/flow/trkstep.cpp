// Particle tracks: seeding, the moves after each flow and mechanical sub-step, the stored
// path points and the discharge at a point.
#include <cmath>

#include "flow/flow.h"
#include "flow/gwflow.h"
#include "flow/track.h"
#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/geometry.h"
#include "grid/recaddr.h"
#include "grid/zonegeom.h"
#include "models/modelif.h"
#include "records/gridrec.h"
#include "records/solvecontrol.h"
#include "records/gpb.h"

namespace {

// Discharge of zone (i,j): from its scratch words, or computed.
void ZoneDischarge(Real* A, int32_t* IA, int32_t i, int32_t j, int stored, double& qx, double& qy) {
  const int32_t zs = GPREC(i, j);
  if (stored == 1) {
    qx = A[zs + gw::SCRATCH];
    qy = A[zs + gw::SCRATCH + 1];
  } else {
    ZQFLOW(A, IA, zs, qx, qy);
  }
}

}  // namespace

void TRKPTADD(Real* A, int32_t* IA, int32_t record, double x, double y, double s) {
  const int32_t last = IA[record + trk::LASTPT];
  if (s > 0.0 && last != 0 && DIST2D(x, y, A[last + tpt::X], A[last + tpt::Y]) < s) return;
  int32_t p = 0;
  GETMEM(A, IA, tpt::SIZE, p);
  if (ERRFLG()) return;
  A[p + tpt::X] = static_cast<Real>(x);
  A[p + tpt::Y] = static_cast<Real>(y);
  A[p + tpt::TIME] = sc.gwtime;
  if (last != 0)
    IA[last + tpt::NEXT] = p;
  else
    IA[record + trk::FIRSTPT] = p;
  IA[record + trk::LASTPT] = p;
}

void TRKSEED(Real* A, int32_t* IA, int32_t list, double x, double y) {
  // Nearest grid point; the first strict minimum wins.
  double best = 1e20;
  int32_t gi = 0, gj = 0;
  for (int32_t j = 1; j <= grd.jzones + 1; ++j)
    for (int32_t i = 1; i <= grd.izones + 1; ++i) {
      const int32_t rs = GPREC(i, j);
      const double d = DIST2D(x, y, double(A[rs + gw::X]) + A[rs + gw::XLS],
                              double(A[rs + gw::Y]) + A[rs + gw::YLS]);
      if (d < best) {
        best = d;
        gi = i;
        gj = j;
      }
    }
  const int32_t tries[4][2] = {{gi, gj}, {gi - 1, gj}, {gi - 1, gj - 1}, {gi, gj - 1}};
  int32_t zi = 0, zj = 0;
  for (const auto& t : tries)
    if (PTINZONE(A, IA, t[0], t[1], x, y)) {
      zi = t[0];
      zj = t[1];
      break;
    }
  if (zi == 0) {
    RAISE(err::kParticleOutside);
    return;
  }
  int32_t p = 0;
  GETMEM(A, IA, trk::SIZE, p);
  if (ERRFLG()) return;
  A[p + trk::X] = static_cast<Real>(x);
  A[p + trk::Y] = static_cast<Real>(y);
  IA[p + trk::I] = zi;
  IA[p + trk::J] = zj;
  TRKPTADD(A, IA, p, x, y, 0.0);
  if (ERRFLG()) {
    FREEMEM(A, IA, trk::SIZE, p);
    return;
  }
  IA[p + trk::NEXT] = IA[list + trl::FIRST];
  IA[list + trl::FIRST] = p;
  IA[list + trl::COUNT] += 1;
}

// Moves the particle at `track` by (dx, dy), finding its zone among the recorded one and its
// neighbours; stores a point once it has moved f times the corner distances' sum since the
// last one. A particle that leaves the grid goes back to its last point, inactive.
static void TRKSUBST(Real* A, int32_t* IA, int32_t track, double dx, double dy, double f) {
  const double x = double(A[track + trk::X]) + dx;
  const double y = double(A[track + trk::Y]) + dy;
  const int32_t i = IA[track + trk::I], j = IA[track + trk::J];
  if (!PTINZONE(A, IA, i, j, x, y)) {
    const int32_t near[8][2] = {{i + 1, j},     {i - 1, j},     {i, j - 1},     {i + 1, j - 1},
                                {i - 1, j - 1}, {i, j + 1},     {i - 1, j + 1}, {i + 1, j + 1}};
    bool found = false;
    for (const auto& n : near)
      if (PTINZONE(A, IA, n[0], n[1], x, y)) {
        IA[track + trk::I] = n[0];
        IA[track + trk::J] = n[1];
        found = true;
        break;
      }
    if (!found) {
      // Left the grid: back to the last stored point, inactive.
      const int32_t last = IA[track + trk::LASTPT];
      if (last != 0) {
        A[track + trk::X] = A[last + tpt::X];
        A[track + trk::Y] = A[last + tpt::Y];
      }
      IA[track + trk::INACTIVE] = 1;
      IA[track + trk::I] = 0;
      IA[track + trk::J] = 0;
      return;
    }
  }
  // zcd holds the distances to the corners of the zone that took the point.
  const double h = std::sqrt(dx * dx + dy * dy);
  A[track + trk::PATH] = static_cast<Real>(A[track + trk::PATH] + h);
  const double since = double(A[track + trk::SINCE]) + h;
  A[track + trk::SINCE] = static_cast<Real>(since);
  if (since >= f * 0.5 * (zcd.d[0] + zcd.d[1] + zcd.d[2] + zcd.d[3])) {
    TRKPTADD(A, IA, track, x, y, 0.0);
    if (ERRFLG()) return;
    A[track + trk::SINCE] = 0;
  }
  A[track + trk::X] = static_cast<Real>(x);
  A[track + trk::Y] = static_cast<Real>(y);
}

void PTDISCH(Real* A, int32_t* IA, int32_t i, int32_t j, double x, double y, double& qx,
             double& qy, int stored) {
  // The corner data of (i,j) from the caller's PTINZONE, kept before ZCORNERS reuses them.
  const ZoneCornerData z0 = zcd;
  ZoneDischarge(A, IA, i, j, stored, qx, qy);
  const double dmin = std::fmin(std::fmin(z0.d[0], z0.d[1]), std::fmin(z0.d[2], z0.d[3]));
  const double g = 1.0001 * dmin;
  int corner = 0;
  for (int k = 0; k < 4; ++k)
    if (z0.d[k] < g) {
      corner = k + 1;
      break;
    }
  if (corner == 0) return;
  // The zones across the two edges that meet at the corner.
  static constexpr int32_t kAcross[4][2][2] = {
      {{1, 0}, {0, 1}}, {{0, 1}, {-1, 0}}, {{-1, 0}, {0, -1}}, {{0, -1}, {1, 0}}};
  const auto& a = kAcross[corner - 1];
  const int32_t i1 = i + a[0][0], j1 = j + a[0][1], i2 = i + a[1][0], j2 = j + a[1][1];
  if (TRKZBAD(A, IA, i1, j1) || TRKZBAD(A, IA, i2, j2)) return;
  ZCORNERS(A, IA, GPREC(i1, j1));
  const double dx1 = zcd.xmid - z0.xmid, dy1 = zcd.ymid - z0.ymid;
  ZCORNERS(A, IA, GPREC(i2, j2));
  const double dx2 = zcd.xmid - z0.xmid, dy2 = zcd.ymid - z0.ymid;
  const double jac = dx2 * dy1 - dx1 * dy2;
  const double big = std::fmax(std::fmax(dx1 * dx1, dy1 * dy1), std::fmax(dx2 * dx2, dy2 * dy2));
  if (std::fabs(jac) < 0.001 * big) return;
  double q1x = 0, q1y = 0, q2x = 0, q2y = 0;
  ZoneDischarge(A, IA, i1, j1, stored, q1x, q1y);
  ZoneDischarge(A, IA, i2, j2, stored, q2x, q2y);
  const double rx = x - z0.xmid, ry = y - z0.ymid;
  auto interp = [&](double q0, double d1, double d2) {
    return q0 + ((dy1 * d2 - dy2 * d1) / jac) * rx - ((dx1 * d2 - dx2 * d1) / jac) * ry;
  };
  const double q0x = qx, q0y = qy;
  qx = interp(q0x, q1x - q0x, q2x - q0x);
  qy = interp(q0y, q1y - q0y, q2y - q0y);
}

void TRKSTEP(Real* A, int32_t* IA, int mode) {
  const int32_t list = mp.itrpnt;
  if (list == 0) return;
  GWGRAVSET();
  const double f = double(A[list + trl::TORTUOSITY]) * sc.flowdt;
  const bool move = mode == 2 && cfg.iflowon != 0;
  for (int32_t p = IA[list + trl::FIRST]; p != 0; p = IA[p + trk::NEXT]) {
    if (IA[p + trk::INACTIVE] != 0) continue;
    const int32_t i = IA[p + trk::I], j = IA[p + trk::J];
    const double x = A[p + trk::X], y = A[p + trk::Y];
    // A particle its recorded zone no longer holds stops; the others still move.
    if (!PTINZONE(A, IA, i, j, x, y)) {
      IA[p + trk::INACTIVE] = 1;
      continue;
    }
    if (mode == 1) {
      TRKSUBST(A, IA, p, 0.0, 0.0, 0.5);
    } else if (move) {
      double qx = 0, qy = 0;
      PTDISCH(A, IA, i, j, x, y, qx, qy, 0);
      if (cfg.iaxsym != 0) {
        double xc = 0, yc = 0;
        ZONECG(A, IA, GPINDEX(i, j), xc, yc);
        if (xc != 0.0) {
          qx /= xc;
          qy /= xc;
        }
      }
      const double n = GWPOROS(A, IA, GPREC(i, j));
      if (n > 0.0) TRKSUBST(A, IA, p, qx * f / n, qy * f / n, 0.5);
    }
    if (ERRFLG()) break;
  }
}
