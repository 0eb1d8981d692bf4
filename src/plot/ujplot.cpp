// The ubiquitous-joint orientation item: one line per joint zone along its weakness plane.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>

#include "frame/console.h"
#include "frame/errors.h"
#include "frame/geometry.h"
#include "graphics/graphics.h"
#include "graphics/kernel.h"
#include "graphics/plotlife.h"
#include "grid/recaddr.h"
#include "grid/zonegeom.h"
#include "plot/items.h"
#include "plot/plot.h"
#include "records/gridrec.h"
#include "records/gpb.h"

// Writes the caption into the legend, then scans the zones row by row and draws a line through the
// middle of those with a joint model. UJPLOT hands UJDRAW the record word that holds the joint
// angle. Both return early once the error flag is up, which is also how ESC ends the scan.
static void UJDRAW(Real* A, int32_t* IA, int32_t word);

namespace {

// Zone models that carry a joint angle: ubiquitous and strain-softening ubiquitous.
constexpr int32_t kUbiquitous = 5;
constexpr int32_t kSubiquitous = 16;

}  // namespace

void UJPLOT(Real* A, int32_t* IA, int32_t word, std::string_view title) {
  if (ERRFLG()) return;
  if (plmod.ialias != 0) {
    LEGLINE(A, IA, plmod.aliastx, gks.ipncol, 1, 80);
  } else {
    std::string caption(title.substr(0, std::min<size_t>(title.size(), 27)));
    caption.resize(27, ' ');
    LEGLINE(A, IA, caption, gks.ipncol, 1, 27);
  }
  if (ERRFLG()) return;
  PLTLEGSTP(A, IA);
  UJDRAW(A, IA, word);
}

static void UJDRAW(Real* A, int32_t* IA, int32_t word) {
  for (int32_t j = 1; j <= grd.jzones; ++j)
    for (int32_t i = 1; i <= grd.izones; ++i) {
      if (ERRFLG()) return;
      ESCCHK();
      if (ERRFLG()) return;
      const int32_t rs = GPREC(i, j);
      const int32_t m = IA[rs + gw::MODEL];
      if (m != kUbiquitous && m != kSubiquitous) continue;
      double xc = 0, yc = 0;
      ZONEMID(A, IA, rs, xc, yc);
      // Only the middle is tested, so a line near the edge can reach past the window.
      if (xc < pwl.xmin || xc > pwl.xmax || yc < pwl.ymin || yc > pwl.ymax) continue;
      // Corners in zcc: c, d, a, b.
      const double ac = DIST2D(zcc.x[2], zcc.y[2], zcc.x[0], zcc.y[0]);
      const double bd = DIST2D(zcc.x[3], zcc.y[3], zcc.x[1], zcc.y[1]);
      const double h = 0.5 * std::min(ac, bd);
      // The angle is in degrees from the x axis; 90 gives dx = 0 and dy = h.
      const double theta = double(A[rs + word]) * std::numbers::pi / 180.0;
      const double dx = h * std::cos(theta), dy = h * std::sin(theta);
      PENPLOT(A, IA, xc + dx, yc + dy, kPenUp);
      PENPLOT(A, IA, xc - dx, yc - dy, kPenDown);
    }
}
