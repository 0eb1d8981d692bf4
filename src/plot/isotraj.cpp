// Principal-stress trajectories: seeding in the boundary zones, then in every zone no curve
// has crossed; each curve is stepped through the grid along the principal direction
// interpolated between neighbouring zone centres.
#include "plot/isotraj.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "flow/flow.h"
#include "flow/track.h"
#include "frame/alloc.h"
#include "frame/console.h"
#include "frame/errors.h"
#include "frame/geometry.h"
#include "graphics/kernel.h"
#include "grid/recaddr.h"
#include "listing/zonequant.h"
#include "plot/items.h"
#include "plot/plot.h"
#include "records/gridrec.h"
#include "records/gpb.h"

static void ISOINTRP(Real* A, int32_t* IA, int32_t i, int32_t j, double x, double y, double u,
                     double& dx, double& dy, int32_t which);
static void ISODIR(Real* A, int32_t* IA, int32_t i, int32_t j, double& angle, int32_t which);
static void ISODRAW(Real* A, int32_t* IA, int32_t head);

namespace {

constexpr double kPi = std::numbers::pi;

// Visit mark of zone (i, j): first word of the plot scratch.
Real& Mark(Real* A, int32_t i, int32_t j) { return A[GPREC(i, j) + gw::SCRATCH]; }

// Gives the chain's points back; an error already raised stays pending.
void FreePoints(Real* A, int32_t* IA, int32_t head) {
  int32_t first = IA[head + trk::FIRSTPT];
  IA[head + trk::FIRSTPT] = 0;
  IA[head + trk::LASTPT] = 0;
  if (first == 0) return;
  const ErrorState pending = errs;
  errs.ierflg = 0;
  FREELIST(A, IA, first, tpt::SIZE, tpt::NEXT);
  if (pending.ierflg != 0) errs = pending;
}

bool Boundary(Real* A, int32_t* IA, int32_t i, int32_t j) {
  return TRKZBAD(A, IA, i, j + 1) != 0 || TRKZBAD(A, IA, i - 1, j) != 0 || TRKZBAD(A, IA, i, j - 1) != 0 ||
         TRKZBAD(A, IA, i + 1, j) != 0;
}

class Tracer {
 public:
  Tracer(Real* A, int32_t* IA, int32_t head, int32_t which, int32_t reversed)
      : A_(A), IA_(IA), head_(head), which_(which), reversed_(reversed) {}

  // Both senses of the curve through the centre of zone (i0, j0); false after an error.
  bool FromSeed(int32_t i0, int32_t j0) {
    closed_ = false;
    for (int t = 1; t <= 2; ++t) {
      if (t == 2 && closed_) break;
      double u = 0;
      ISODIR(A_, IA_, i0, j0, u, which_);
      if (t == 2) Mark(A_, i0, j0) = 1;
      // The reversed items take the opposite sense first.
      if ((t == 2) != (reversed_ != 0)) u += kPi;
      Curve(i0, j0, u);
      if (ERRFLG()) return false;
    }
    return true;
  }

 private:
  // Step and point spacing from the corner distances of the last PTINZONE.
  void Size() {
    const double m = 0.25 * (zcd.d[0] + zcd.d[1] + zcd.d[2] + zcd.d[3]);
    step_ = 0.02 * m;
    spacing_ = 0.5 * m;
    sized_ = true;
  }

  void Add(double x, double y, double s) { TRKPTADD(A_, IA_, head_, x, y, s); }

  void Curve(int32_t i0, int32_t j0, double u) {
    double dx = std::cos(u), dy = std::sin(u);
    ZCORNERS(A_, IA_, GPREC(i0, j0));
    const double xc = zcd.xmid, yc = zcd.ymid;
    double x = xc, y = yc;
    if (PTINZONE(A_, IA_, i0, j0, x, y) != 0) {
      Size();
      Add(x, y, spacing_);
    } else {
      // A centre outside its own (distorted) zone: the interpolation below still reads
      // this zone's corner distances, and a first seed takes its step from them too.
      ZCORNERS(A_, IA_, GPREC(i0, j0));
      for (int k = 0; k < 4; ++k) zcd.d[k] = DIST2D(x, y, zcd.x[k], zcd.y[k]);
      if (!sized_) Size();
    }
    int32_t i = i0, j = j0;
    for (int n = 0; n < kIsoMaxSteps && !ERRFLG(); ++n) {
      ESCCHK();
      if (ERRFLG()) break;
      ISOINTRP(A_, IA_, i, j, x, y, u, dx, dy, which_);
      x += step_ * dx;
      y += step_ * dy;
      if (PTINZONE(A_, IA_, i, j, x, y) != 0) {
        Size();
        Add(x, y, spacing_);
        continue;
      }
      static constexpr int kDi[8] = {1, 0, -1, -1, -1, 0, 1, 1};
      static constexpr int kDj[8] = {1, 1, 1, 0, -1, -1, -1, 0};
      int found = -1;
      for (int k = 0; k < 8 && found < 0; ++k)
        if (PTINZONE(A_, IA_, i + kDi[k], j + kDj[k], x, y) != 0) found = k;
      if (found < 0) break;
      i += kDi[found];
      j += kDj[found];
      if (i == i0 && j == j0) {
        x = xc;
        y = yc;
        closed_ = true;
        break;
      }
      Mark(A_, i, j) = 1;
      Add(x, y, spacing_);
      if (ERRFLG()) break;
      Size();
      double a = 0;
      ISODIR(A_, IA_, i, j, a, which_);
      ISOALIGN(u, a);
      u = a;
      dx = std::cos(u);
      dy = std::sin(u);
    }
    if (!ERRFLG()) Add(x, y, 0.0);
    if (!ERRFLG()) ISODRAW(A_, IA_, head_);
    FreePoints(A_, IA_, head_);
  }

  Real* A_;
  int32_t* IA_;
  int32_t head_, which_, reversed_;
  double step_ = 0, spacing_ = 0;
  bool sized_ = false;
  bool closed_ = false;
};

}  // namespace

void ISOANGLE(double sxx, double syy, double sxy, double& angle, int32_t which) {
  const double h = 0.5 * (sxx - syy), m = sxy;
  double t = 0;
  if (m == 0.0) {
    t = h >= 0.0 ? 0.0 : 0.5 * kPi;
  } else if (h == 0.0) {
    t = m > 0.0 ? 0.25 * kPi : 0.75 * kPi;
  } else {
    t = 0.5 * std::atan(m / h);
    if (h < 0.0) t += 0.5 * kPi;
    else if (m < 0.0) t += kPi;
  }
  if (which == 0) t = t >= 0.5 * kPi ? t - 0.5 * kPi : t + 0.5 * kPi;
  angle = t;
}

// Principal direction in [0, pi) of the mean stresses of zone (i, j).
static void ISODIR(Real* A, int32_t* IA, int32_t i, int32_t j, double& angle, int32_t which) {
  const ZoneStress s = ZSTRAVG(A, IA, GPREC(i, j));
  ISOANGLE(s.sxx, s.syy, s.sxy, angle, which);
}

void ISOALIGN(double p, double& q) {
  if (p < kPi) {
    if (std::fabs(p - q) > 0.5 * kPi) q += kPi;
  } else if (p < 1.5 * kPi) {
    if (q <= 0.5 * kPi || std::fabs(p - q) > 0.5 * kPi) q += kPi;
  } else {
    if (q >= 0.5 * kPi || std::fabs(p - 2.0 * kPi - q) > 0.5 * kPi) q += kPi;
  }
}

// Direction (dx, dy) at (x, y) in zone (i, j), interpolated from the zone and the two zones
// sharing its corner nearest the point; travel angle u. PTINZONE must have been called for
// (i, j) and (x, y) last. (dx, dy) stays when no interpolation is possible.
static void ISOINTRP(Real* A, int32_t* IA, int32_t i, int32_t j, double x, double y, double u, double& dx,
                     double& dy, int32_t which) {
  const double h = 1.0001 * std::min({zcd.d[0], zcd.d[1], zcd.d[2], zcd.d[3]});
  // Per corner (i+1,j+1), (i,j+1), (i,j), (i+1,j): the two zones sharing it.
  static constexpr int kN[4][4] = {{1, 0, 0, 1}, {0, 1, -1, 0}, {-1, 0, 0, -1}, {0, -1, 1, 0}};
  int c = -1;
  for (int k = 0; k < 4 && c < 0; ++k)
    if (zcd.d[k] < h) c = k;
  if (c < 0) return;
  const int32_t i1 = i + kN[c][0], j1 = j + kN[c][1], i2 = i + kN[c][2], j2 = j + kN[c][3];
  if (TRKZBAD(A, IA, i1, j1) != 0 || TRKZBAD(A, IA, i2, j2) != 0) return;
  ZCORNERS(A, IA, GPREC(i, j));
  const double c0x = zcd.xmid, c0y = zcd.ymid;
  ZCORNERS(A, IA, GPREC(i1, j1));
  const double dx1 = zcd.xmid - c0x, dy1 = zcd.ymid - c0y;
  ZCORNERS(A, IA, GPREC(i2, j2));
  const double dx2 = zcd.xmid - c0x, dy2 = zcd.ymid - c0y;
  const double det = dx2 * dy1 - dx1 * dy2;
  if (std::fabs(det) < 0.001 * std::max({dx1 * dx1, dy1 * dy1, dx2 * dx2, dy2 * dy2})) return;
  double a0 = 0, a1 = 0, a2 = 0;
  ISODIR(A, IA, i, j, a0, which);
  ISOALIGN(u, a0);
  ISODIR(A, IA, i1, j1, a1, which);
  ISOALIGN(a0, a1);
  ISODIR(A, IA, i2, j2, a2, which);
  ISOALIGN(a0, a2);
  auto plane = [&](double p, double q, double r) {
    return p + ((r - p) * dy1 - (q - p) * dy2) / det * (x - c0x) - ((r - p) * dx1 - (q - p) * dx2) / det * (y - c0y);
  };
  const double cx = plane(std::cos(a0), std::cos(a1), std::cos(a2));
  const double cy = plane(std::sin(a0), std::sin(a1), std::sin(a2));
  const double l = std::hypot(cx, cy);
  if (l == 0.0) return;
  dx = cx / l;
  dy = cy / l;
}

// Draws the point chain of the header record as one line.
static void ISODRAW(Real* A, int32_t* IA, int32_t head) {
  int32_t p = IA[head + trk::FIRSTPT];
  if (p == 0 || ERRFLG()) return;
  PENPLOT(A, IA, A[p + tpt::X], A[p + tpt::Y], kPenUp);
  for (p = IA[p + tpt::NEXT]; p != 0 && !ERRFLG(); p = IA[p + tpt::NEXT])
    PENPLOT(A, IA, A[p + tpt::X], A[p + tpt::Y], kPenDown);
}

// The legend line of the item (the alias caption when set).
static void ISOTITLE(Real* A, int32_t* IA, int32_t which, int32_t reversed) {
  if (plmod.ialias != 0) {
    LEGLINE(A, IA, plmod.aliastx, gks.ipncol, gks.ipnsty, 80);
    return;
  }
  const std::string title = std::string(which == 1 ? "sig1" : "sig2") + " isostatics " + (reversed != 0 ? "R" : " ");
  LEGLINE(A, IA, title, gks.ipncol, gks.ipnsty, 17);
}

// Legend line, seeding, tracing and drawing of all curves. which: 1 the algebraically
// larger principal stress, 0 the smaller; reversed: 1 seeds from the far end of the grid
// (zone (nx, ny) backwards) and traces every curve in its opposite sense first.
static void ISOSTAT(Real* A, int32_t* IA, int32_t which, int32_t reversed) {
  if (ERRFLG()) return;
  int32_t head = 0;
  GETMEM(A, IA, trk::SIZE, head);
  if (ERRFLG()) return;
  ISOTITLE(A, IA, which, reversed);
  const int32_t nx = grd.izones, ny = grd.jzones;
  for (int32_t i = 1; i <= nx; ++i)
    for (int32_t j = 1; j <= ny; ++j) Mark(A, i, j) = 0;
  Tracer tracer(A, IA, head, which, reversed);
  // Sweep 1 seeds the boundary zones, sweep 2 the interior zones no curve has crossed.
  for (int sweep = 1; sweep <= 2; ++sweep)
    for (int32_t n = 0; n < nx && !ERRFLG(); ++n)
      for (int32_t m = 0; m < ny && !ERRFLG(); ++m) {
        const int32_t i = reversed != 0 ? nx - n : n + 1;
        const int32_t j = reversed != 0 ? ny - m : m + 1;
        if (TRKZBAD(A, IA, i, j) != 0) continue;
        const bool edge = Boundary(A, IA, i, j);
        const double mark = Mark(A, i, j);
        if (sweep == 1 ? (edge && mark != 1) : (!edge && mark == 0)) tracer.FromSeed(i, j);
      }
  FreePoints(A, IA, head);
  const ErrorState pending = errs;
  errs.ierflg = 0;
  FREEMEM(A, IA, trk::SIZE, head);
  if (pending.ierflg != 0) errs = pending;
}

void ISOMAX(Real* A, int32_t* IA) { ISOSTAT(A, IA, 1, 0); }
void ISOMIN(Real* A, int32_t* IA) { ISOSTAT(A, IA, 0, 0); }
void ISOMAXR(Real* A, int32_t* IA) { ISOSTAT(A, IA, 1, 1); }
void ISOMINR(Real* A, int32_t* IA) { ISOSTAT(A, IA, 0, 1); }
