// Vector plots: one arrow per grid point or per zone for a pair of grid-record words,
// thinned by SET vector and scaled so that the largest drawn vector has a fixed length.
#include <cmath>
#include <cstdlib>
#include <string>

#include "boundary/boundary.h"
#include "bridge/bridge.h"
#include "frame/console.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "graphics/device.h"
#include "graphics/graphics.h"
#include "graphics/kernel.h"
#include "graphics/plotlife.h"
#include "grid/recaddr.h"
#include "grid/zonegeom.h"
#include "plot/items.h"
#include "plot/plot.h"
#include "records/gridrec.h"
#include "records/mechstate.h"
#include "records/gpb.h"

namespace {

constexpr int32_t kLegendLength = 27;

void Line(Real* A, int32_t* IA, const std::string& text) { LEGLINE(A, IA, text, gks.ipncol, 1, kLegendLength); }

// The points of one vector plot: grid points (i <= nx+1, j <= ny+1) or zone centroids
// (i <= nx, j <= ny), null ones left out.
struct VectorField {
  bool zones = false;
  int32_t kx = 0, ky = 0;  // the words of the components
  int32_t ni = 0, nj = 0;

  bool Point(Real* A, int32_t* IA, int32_t i, int32_t j, int32_t& rs, double& x, double& y) const {
    rs = GPREC(i, j);
    if (zones) {
      if (ZNULL(A, IA, rs)) return false;
      ZONECG(A, IA, rs - 1, x, y);
      return true;
    }
    if ((IA[rs + gw::FLAGS] & gf::NULLGP) != 0) return false;
    x = double(A[rs + gw::X]) + A[rs + gw::XLS];
    y = double(A[rs + gw::Y]) + A[rs + gw::YLS];
    return true;
  }
};

bool InWindow(double x, double y) { return x >= pwl.xmin && x <= pwl.xmax && y >= pwl.ymin && y <= pwl.ymax; }
bool StrictlyInside(double x, double y) { return x > pwl.xmin && x < pwl.xmax && y > pwl.ymin && y < pwl.ymax; }

// Visits the thinned points: column i takes the rows j0, j0 + s, ... with j0 stepping
// 1, 2, ..., s, 1, ... from column to column. f returns false to stop.
template <class F>
void Visit(const VectorField& vf, int32_t s, F f) {
  for (int32_t i = 1; i <= vf.ni; ++i) {
    const int32_t j0 = (i - 1) % s + 1;
    for (int32_t j = j0; j <= vf.nj; j += s)
      if (!f(i, j)) return;
  }
}

// The global components of a vector stored in the local (s, n) axes of a grid point with
// skewed axes. A grid point without an applied node has no axes of its own: it keeps its
// components.
void ToGlobal(Real* A, int32_t* IA, int32_t rs, double& vx, double& vy) {
  const int32_t node = IA[rs + gw::APPREC];
  if (node <= 0) return;
  const CurGridPoint kept = cgp;
  cgp.iapnd = node;
  GETAPND(A, IA);
  const double c = cgp.cosa, sn = cgp.sina;
  cgp = kept;
  // The inverse of the law of motion's turn into the local axes.
  const double s = vx, n = vy;
  vx = c * s + sn * n;
  vy = c * n - sn * s;
}

}  // namespace

void VECPLOT(Real* A, int32_t* IA, int32_t wx, int32_t wy, std::string_view caption, int32_t flag) {
  if (ERRFLG()) return;
  const bool frontEnd = cdev.ipldev == kDevFrontEnd;
  const double unit = frontEnd ? 1.0 : (pwl.xmax - pwl.xmin) / 11.0;

  if (plmod.ialias != 0) {
    LEGLINE(A, IA, plmod.aliastx, gks.ipncol, gks.ipnsty, 80);
  } else {
    std::string title(caption.substr(0, std::min<size_t>(caption.size(), kLegendLength)));
    title.resize(kLegendLength, ' ');
    LEGLINE(A, IA, title, gks.ipncol, gks.ipnsty, kLegendLength);
  }

  VectorField vf;
  vf.zones = wx < 0;
  vf.kx = std::abs(wx) - 1;
  vf.ky = wy - 1;
  vf.ni = vf.zones ? grd.izones : grd.igpts;
  vf.nj = vf.zones ? grd.jzones : grd.jgpts;

  // Stride from the points strictly inside the window; 1 on the front end, and 1 for a
  // SET vector of 0 or less.
  int32_t stride = 1;
  if (!frontEnd && plset.nvecmx > 0) {
    int64_t count = 0;
    for (int32_t i = 1; i <= vf.ni; ++i)
      for (int32_t j = 1; j <= vf.nj; ++j) {
        int32_t rs = 0;
        double x = 0, y = 0;
        if (vf.Point(A, IA, i, j, rs, x, y) && StrictlyInside(x, y)) ++count;
      }
    stride = int32_t(count / plset.nvecmx + 1);
  }

  double vmax = 0;
  Visit(vf, stride, [&](int32_t i, int32_t j) {
    int32_t rs = 0;
    double x = 0, y = 0;
    if (!vf.Point(A, IA, i, j, rs, x, y) || (!frontEnd && !InWindow(x, y))) return true;
    const double vx = A[rs + vf.kx], vy = A[rs + vf.ky];
    if (!FinitePoint(vx, vy) || (vx == 0.0 && vy == 0.0)) return true;
    double m = std::sqrt(vx * vx + vy * vy);
    if (std::isinf(m)) m = std::hypot(vx, vy);  // the squares overflow
    vmax = std::max(vmax, m);
    return true;
  });

  if (vmax == 0.0) {
    Line(A, IA, "* vectors of zero length * ");
    return;
  }
  if (plmod.pltmax > 0) Line(A, IA, "scaled to max = " + ff::E(plmod.pltmax, 11, 3, 1));
  else plmod.pltmax = vmax;
  const double scale = unit / plmod.pltmax;
  Line(A, IA, "max vector =  " + ff::E(vmax, 11, 3, 1) + "  ");
  PLTSCBAR(A, IA, scale);

  const bool local = flag != 0 && !vf.zones;
  Visit(vf, stride, [&](int32_t i, int32_t j) {
    if (ERRFLG()) return false;
    ESCCHK();
    if (ERRFLG()) return false;
    int32_t rs = 0;
    double x = 0, y = 0;
    if (!vf.Point(A, IA, i, j, rs, x, y) || (!frontEnd && !InWindow(x, y))) return true;
    double vx = A[rs + vf.kx], vy = A[rs + vf.ky];
    if (local && (IA[rs + gw::FLAGS] & gf::LOCALAX) != 0) ToGlobal(A, IA, rs, vx, vy);
    const double dx = vx * scale, dy = vy * scale;
    if (frontEnd) DrawDravVector(x, y, dx, dy);
    else DRARROW(A, IA, x, y, dx, dy);
    return true;
  });
}
