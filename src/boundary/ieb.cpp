// Infinite elastic boundary: IEBOUNDARY builds the boundary on a circle, IEBPREP sets its
// relaxation factor before a run and IEBVEL drives its grid points every mechanical
// sub-step from the closed-form response of an infinite elastic medium to the chord forces.
#include "boundary/ieb.h"

#include <cmath>

#include "boundary/boundary.h"
#include "frame/alloc.h"
#include "frame/constants.h"
#include "frame/errors.h"
#include "frame/tokens.h"
#include "grid/bpath.h"
#include "grid/recaddr.h"
#include "grid/zonegeom.h"
#include "models/modelif.h"
#include "records/gridrec.h"
#include "records/gpb.h"

namespace {

double PosX(const Real* A, int32_t rs) { return double(A[rs + gw::X]) + A[rs + gw::XLS]; }
double PosY(const Real* A, int32_t rs) { return double(A[rs + gw::Y]) + A[rs + gw::YLS]; }

// Polar angle about the centre, in [0, 2 pi).
double Angle(double x, double y) {
  const double t = std::atan2(y, x);
  return t < 0 ? t + 2.0 * double(pi) : t;
}

// Frees blocks even while an error is pending, keeping that error.
template <class F>
void KeepingError(F&& free) {
  const int32_t flag = errs.ierflg, code = errs.iercod;
  errs.ierflg = 0;
  free();
  errs.ierflg = flag;
  errs.iercod = code;
}

// Releases the record and every node made for it.
void ReleaseIeb(Real* A, int32_t* IA) {
  KeepingError([&] {
    const int32_t r = mp.iebpnt;
    int32_t node = IA[r + ieb::FIRST];
    while (node != 0) {
      const int32_t next = IA[node + iebn::NEXT];
      FREEMEM(A, IA, iebn::SIZE, node);
      node = next;
    }
    FREEMEM(A, IA, ieb::SIZE, r);
    mp.iebpnt = 0;
  });
}

void FixIebPoints(int32_t* IA) {
  for (int32_t n = IA[mp.iebpnt + ieb::FIRST]; n != 0; n = IA[n + iebn::NEXT])
    IA[GPRECOF(IA[n + iebn::GP]) + gw::FLAGS] |= gf::FIXX | gf::FIXY;
}

// Triangles of the zone next to a chord by side code (1..4): the two of each pair.
constexpr int32_t kBitsAB[5] = {0, 1, 1, 2, 2};  // from pair A-B
constexpr int32_t kBitsCD[5] = {0, 8, 4, 4, 8};  // from pair C-D

// One node for the chord from (i,j) to (in,jn); false with the error raised.
bool MakeNode(Real* A, int32_t* IA, int32_t i, int32_t j, int32_t in, int32_t jn, double xc,
              double yc) {
  int32_t zi = 0, zj = 0, side = 0;
  if (in == i) {
    if (jn < j) zi = i - 1, zj = j - 1, side = 3;
    else zi = i, zj = j, side = 1;
  } else if (jn == j) {
    if (in > i) zi = i, zj = j - 1, side = 2;
    else zi = i - 1, zj = j, side = 4;
  }
  if (side == 0 || zi < 1 || zj < 1 || zi > grd.izones || zj > grd.jzones) {
    RAISE(err::kCircleMatch);
    return false;
  }
  const int32_t zs = GPREC(zi, zj);
  double tri[4];
  ZTRIAREA(A, IA, zs, tri[0], tri[1], tri[2], tri[3]);
  const double area = 0.5 * (tri[0] + tri[1] + tri[2] + tri[3]);
  if (area <= 0) {
    RAISEIJ(err::kBadGeometry, zi, zj);
    return false;
  }
  const double t = 0.2 * area;
  const bool ab = tri[0] >= t && tri[1] >= t, cd = tri[2] >= t && tri[3] >= t;
  if (!ab && !cd) {
    RAISEIJ(err::kBadGeometry, zi, zj);
    return false;
  }
  const int32_t bits = (ab ? kBitsAB[side] : 0) | (cd ? kBitsCD[side] : 0);
  double sxx = 0, syy = 0, sxy = 0;
  int used = 0;
  for (int k = 0; k < 4; ++k) {
    if ((bits & (1 << k)) == 0) continue;
    sxx += A[zs + gw::TRI_SXX(k)];
    syy += A[zs + gw::TRI_SYY(k)];
    sxy += A[zs + gw::TRI_SXY(k)];
    ++used;
  }
  const int32_t rs = GPREC(i, j), rn = GPREC(in, jn);
  const double x = PosX(A, rs), y = PosY(A, rs), xn = PosX(A, rn), yn = PosY(A, rn);
  int32_t node = 0;
  GETMEM(A, IA, iebn::SIZE, node);
  if (ERRFLG()) return false;
  const int32_t r = mp.iebpnt;
  if (IA[r + ieb::LAST] != 0) IA[IA[r + ieb::LAST] + iebn::NEXT] = node;
  else IA[r + ieb::FIRST] = node;
  IA[r + ieb::LAST] = node;
  IA[node + iebn::ZONE] = GPINDEX(zi, zj);
  IA[node + iebn::GP] = GPINDEX(i, j);
  IA[node + iebn::TRIS] = bits;
  A[node + iebn::DX] = static_cast<Real>(xn - x);
  A[node + iebn::DY] = static_cast<Real>(yn - y);
  A[node + iebn::THMID] = static_cast<Real>(Angle(0.5 * (x + xn) - xc, 0.5 * (y + yn) - yc));
  A[node + iebn::THGP] = static_cast<Real>(Angle(x - xc, y - yc));
  A[node + iebn::SXX0] = static_cast<Real>(sxx / used);
  A[node + iebn::SYY0] = static_cast<Real>(syy / used);
  A[node + iebn::SXY0] = static_cast<Real>(sxy / used);
  return true;
}

// Walks the chain from its head and makes the nodes; false with the error raised.
bool BuildNodes(Real* A, int32_t* IA, int32_t head, double xc, double yc, double radius,
                double scale) {
  for (int32_t n = head; n != 0; n = IA[n + bpn::LINK]) {
    const int32_t i = IA[n + bpn::I], j = IA[n + bpn::J];
    const int32_t rs = GPREC(i, j);
    const double dist = std::hypot(PosX(A, rs) - xc, PosY(A, rs) - yc);
    if (std::abs(dist - radius) > 1.0e-4 * scale) {
      RAISEIJ(err::kOffCircle, i, j);
      return false;
    }
    const int32_t next = IA[n + bpn::LINK];
    if (next == 0) return true;
    if (!MakeNode(A, IA, i, j, IA[next + bpn::I], IA[next + bpn::J], xc, yc)) return false;
  }
  return true;
}

}  // namespace

void IEBCMD(Real* A, int32_t* IA) {
  if (cfg.iaxsym != 0) {
    RAISE(err::kIebAxisym);
    return;
  }
  if (mp.iebpnt != 0) {
    RAISE(err::kIebExists);
    return;
  }
  double v[5];
  for (int k = 0; k < 5; ++k)
    if (GETREAL(A, IA, k + 2, v[k]) != 0) {
      errs.ierflg = 1;
      return;
    }
  const double xc = v[0], yc = v[1], radius = v[2], bulk = v[3], shear = v[4];
  if (bulk <= 0 || shear <= 0) {
    RAISE(err::kBadModuli);
    return;
  }
  // The start: the last boundary grid point on the circle, within a scale taken from
  // the boundary points met so far (the first one is never tested).
  double sum = 0, scale = 0;
  int32_t met = 0, i0 = 0, j0 = 0;
  for (int32_t j = 1; j <= grd.jzones + 1; ++j)
    for (int32_t i = 1; i <= grd.izones + 1; ++i) {
      const int32_t mask = GPZMASK(A, IA, i, j);
      if (mask == 0 || mask == 15) continue;
      const int32_t rs = GPREC(i, j);
      const double x = PosX(A, rs), y = PosY(A, rs);
      sum += std::abs(x) + std::abs(y);
      if (met > 0) {
        scale = sum / (2.0 * met);
        if (std::abs(std::hypot(x - xc, y - yc) - radius) < 1.0e-5 * scale) i0 = i, j0 = j;
      }
      ++met;
    }
  if (i0 == 0) {
    RAISE(err::kCircleMatch);
    return;
  }
  // The chain read from its head runs with the material on the right.
  int32_t count = 0, head = 0;
  if (BNDWALK(A, IA, i0, j0, i0, j0, i0, j0, 0, true, count, head) != 0) {
    if (!ERRFLG()) RAISE(err::kCircleMatch);
    return;
  }
  GETMEM(A, IA, ieb::SIZE, mp.iebpnt);
  if (ERRFLG()) {
    mp.iebpnt = 0;
    KeepingError([&] { FREELIST(A, IA, head, bpn::SIZE, bpn::LINK); });
    return;
  }
  const int32_t r = mp.iebpnt;
  const double nu = (3.0 * bulk / shear - 2.0) / (6.0 * bulk / shear + 2.0);
  A[r + ieb::RADIUS] = static_cast<Real>(radius);
  A[r + ieb::NU] = static_cast<Real>(nu);
  A[r + ieb::SHEAR] = static_cast<Real>(shear);
  A[r + ieb::C1] = static_cast<Real>((1.0 - 2.0 * nu) / (4.0 * double(pi) * shear));
  A[r + ieb::C2] = static_cast<Real>((1.0 - nu) / (double(pi) * shear));
  const bool ok = BuildNodes(A, IA, head, xc, yc, radius, scale);
  KeepingError([&] { FREELIST(A, IA, head, bpn::SIZE, bpn::LINK); });
  if (!ok) {
    ReleaseIeb(A, IA);
    return;
  }
  FixIebPoints(IA);
}

void IEBPREP(Real* A, int32_t* IA) {
  if (mp.iebpnt == 0) return;
  const int32_t r = mp.iebpnt;
  const double a = (1.0 - A[r + ieb::NU]) * A[r + ieb::RADIUS] / A[r + ieb::SHEAR];
  double b = 0;
  for (int32_t n = IA[r + ieb::FIRST]; n != 0; n = IA[n + iebn::NEXT]) {
    const int32_t zs = GPRECOF(IA[n + iebn::ZONE]);
    ZMODULI(A, IA, zs, 0);
    if (ERRFLG()) return;
    double tri[4];
    ZTRIAREA(A, IA, zs, tri[0], tri[1], tri[2], tri[3]);
    const double area = 0.5 * (tri[0] + tri[1] + tri[2] + tri[3]);
    const double d = area / std::hypot(double(A[n + iebn::DX]), double(A[n + iebn::DY]));
    if (d > 0) b = std::max(b, mmod.cmod / d);
    IA[GPRECOF(IA[n + iebn::GP]) + gw::FLAGS] |= gf::FIXX | gf::FIXY;
  }
  if (b != 0 && a != 0) A[r + ieb::RELAX] = static_cast<Real>(0.95 / (b * a));
  else RAISE(err::kBadIeb);
}

void IEBVEL(Real* A, int32_t* IA) {
  if (mp.iebpnt == 0) return;
  const int32_t r = mp.iebpnt;
  const int32_t first = IA[r + ieb::FIRST];
  // Chord forces: the stress change of the zone on the chord's normal (-dy, dx).
  for (int32_t n = first; n != 0; n = IA[n + iebn::NEXT]) {
    const int32_t zs = GPRECOF(IA[n + iebn::ZONE]);
    const int32_t bits = IA[n + iebn::TRIS];
    const double dx = A[n + iebn::DX], dy = A[n + iebn::DY];
    const double s0xx = A[n + iebn::SXX0], s0yy = A[n + iebn::SYY0], s0xy = A[n + iebn::SXY0];
    double tx = 0, ty = 0;
    int used = 0;
    for (int k = 0; k < 4; ++k) {
      if ((bits & (1 << k)) == 0) continue;
      const double dxx = A[zs + gw::TRI_SXX(k)] - s0xx;
      const double dyy = A[zs + gw::TRI_SYY(k)] - s0yy;
      const double dxy = A[zs + gw::TRI_SXY(k)] - s0xy;
      tx += dxy * dx - dxx * dy;
      ty += dyy * dx - dxy * dy;
      ++used;
    }
    if (used > 0) {
      tx /= used;
      ty /= used;
    }
    A[n + iebn::FX] = static_cast<Real>(-tx);
    A[n + iebn::FY] = static_cast<Real>(-ty);
  }
  // Displacements of the infinite medium under those forces, relaxed into velocities.
  const double c1 = A[r + ieb::C1], c2 = A[r + ieb::C2], f = A[r + ieb::RELAX];
  const double p = pi, twopi = 2.0 * double(pi);
  for (int32_t m = first; m != 0; m = IA[m + iebn::NEXT]) {
    const double theta = A[m + iebn::THGP];
    double ux = 0, uy = 0;
    for (int32_t k = first; k != 0; k = IA[k + iebn::NEXT]) {
      double dt = theta - A[k + iebn::THMID];
      if (std::abs(dt) > p) dt += dt > 0 ? -twopi : twopi;
      const double ca = ((dt >= 0 ? p : -p) - dt) * c1;
      const double cb = std::log(std::abs(std::sin(0.5 * dt))) * c2;
      const double fx = A[k + iebn::FX], fy = A[k + iebn::FY];
      ux += ca * fy - cb * fx;
      uy += -ca * fx - cb * fy;
    }
    const double vx = (ux - A[m + iebn::UX]) * f, vy = (uy - A[m + iebn::UY]) * f;
    const int32_t rs = GPRECOF(IA[m + iebn::GP]);
    A[rs + gw::XVEL] = static_cast<Real>(vx);
    A[rs + gw::YVEL] = static_cast<Real>(vy);
    A[m + iebn::UX] = static_cast<Real>(A[m + iebn::UX] + vx);
    A[m + iebn::UY] = static_cast<Real>(A[m + iebn::UY] + vy);
  }
}
