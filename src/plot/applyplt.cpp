// The apply item. Every kind evaluates the applied lists with the calculation's own
// evaluator, so the plot shows what the next step would apply. The evaluator writes into
// the model (load words, node values, pore pressures and the stresses they reach, the
// flow and heat sums); the plot works on those words and then puts them back, so that a
// plot between two steps changes nothing of the run. The plotted values go to the plot
// scratch (words 30, 31), which the drawers read.
#include "plot/applyplt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "boundary/applied.h"
#include "boundary/boundary.h"
#include "bridge/bridge.h"
#include "bridge/dravplot.h"
#include "frame/alloc.h"
#include "records/config.h"
#include "frame/console.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "graphics/device.h"
#include "graphics/graphics.h"
#include "graphics/kernel.h"
#include "grid/recaddr.h"
#include "plot/items.h"
#include "plot/plot.h"
#include "records/gridrec.h"
#include "records/mechstate.h"
#include "records/gpb.h"

static void APFLUID(Real* A, int32_t* IA, int32_t& kind);
static void APNWFL(Real* A, int32_t* IA, int32_t& kind);
static void APPPRES(Real* A, int32_t* IA, int32_t& kind);
static void APMARK(Real* A, int32_t* IA, double x, double y, double s);
static void APNETF(Real* A, int32_t* IA, int32_t& kind);
static void APDYNPLT(Real* A, int32_t* IA, int32_t& kind);
static void APHEAT(Real* A, int32_t* IA, int32_t& kind);
static void APSCALAR(Real* A, int32_t* IA, int32_t w, std::string_view title, int32_t mask);
static void APNWPP(Real* A, int32_t* IA, int32_t& kind);
static void APVELV(Real* A, int32_t* IA, int32_t& kind);
static void APACCV(Real* A, int32_t* IA, int32_t& kind);

namespace {

constexpr int32_t kLegendLength = 27;

std::string Field(std::string_view text) {
  std::string s(text.substr(0, std::min<size_t>(text.size(), kLegendLength)));
  s.resize(kLegendLength, ' ');
  return s;
}

void Line(Real* A, int32_t* IA, const std::string& text) { LEGLINE(A, IA, text, gks.ipncol, 1, kLegendLength); }
void Title(Real* A, int32_t* IA, std::string_view text) {
  LEGLINE(A, IA, Field(text), gks.ipncol, gks.ipnsty, kLegendLength);
}

bool FrontEnd() { return cdev.ipldev == kDevFrontEnd; }
bool InWindow(double x, double y) { return x >= pwl.xmin && x <= pwl.xmax && y >= pwl.ymin && y <= pwl.ymax; }

struct XY {
  double x = 0, y = 0;
};
XY Pos(const Real* A, int32_t rs) {
  return {double(A[rs + gw::X]) + A[rs + gw::XLS], double(A[rs + gw::Y]) + A[rs + gw::YLS]};
}

// Grid points in plot order: i = 1..nx+1 outer, j = 1..ny+1 inner.
template <class F>
void EachGridPoint(F f) {
  for (int32_t i = 1; i <= grd.izones + 1; ++i)
    for (int32_t j = 1; j <= grd.jzones + 1; ++j) f(i, j, GPREC(i, j));
}

// What an evaluation of the applied lists may change: every word of the grid records
// (loads, pore pressures, zone stresses, temperatures, flow and heat sums), the axes and
// current values of the mechanical nodes, and the working state of the evaluator.
class ModelKeep {
 public:
  ModelKeep(Real* A, int32_t* IA) : A_(A), IA_(IA), aps_(aps), cgp_(cgp) {
    const int32_t first = GPREC(1, 1);
    grid_.assign(A + first, A + first + Count());
    for (int32_t it = mp.iappnt; it != 0; it = IA[it + ai::LINK])
      for (int32_t n = IA[it + ai::HEAD]; n != 0; n = IA[n + an::LINK])
        nodes_.push_back({A[n + an::SIN], A[n + an::COS], A[n + an::VX], A[n + an::VY]});
  }
  ModelKeep(const ModelKeep&) = delete;
  ModelKeep& operator=(const ModelKeep&) = delete;
  ~ModelKeep() {
    std::copy(grid_.begin(), grid_.end(), A_ + GPREC(1, 1));
    size_t k = 0;
    for (int32_t it = mp.iappnt; it != 0; it = IA_[it + ai::LINK])
      for (int32_t n = IA_[it + ai::HEAD]; n != 0 && k < nodes_.size(); n = IA_[n + an::LINK], ++k) {
        A_[n + an::SIN] = nodes_[k][0];
        A_[n + an::COS] = nodes_[k][1];
        A_[n + an::VX] = nodes_[k][2];
        A_[n + an::VY] = nodes_[k][3];
      }
    aps = aps_;
    cgp = cgp_;
  }

 private:
  static size_t Count() { return size_t(grd.izones + 1) * size_t(grd.jzones + 1) * size_t(cfg.igrwid); }
  Real* A_;
  int32_t* IA_;
  std::vector<Real> grid_;
  std::vector<std::array<Real, 4>> nodes_;
  ApplyState aps_;
  CurGridPoint cgp_;
};

// One value pair per grid point, in EachGridPoint order.
using Values = std::vector<std::array<double, 2>>;

// The values into the plot scratch of every grid point.
void ToScratch(Real* A, const Values& v) {
  size_t k = 0;
  EachGridPoint([&](int32_t, int32_t, int32_t rs) {
    A[rs + gw::SCRATCH] = static_cast<Real>(v[k][0]);
    A[rs + gw::SCRATCH + 1] = static_cast<Real>(v[k][1]);
    ++k;
  });
}

// Both passes of the mechanical list, as the plot evaluates it.
bool EvalMechanical(Real* A, int32_t* IA) {
  APPEVAL(A, IA, 4, 1);
  if (ERRFLG()) return false;
  APPEVAL(A, IA, 4, 2);
  return !ERRFLG();
}

// Applied velocities (kind 1) or accelerations (kind 2) of the grid points' nodes, turned
// to x-y at grid points with skewed axes.
void MotionVectors(Real* A, int32_t* IA, int32_t kind, std::string_view title) {
  if (ERRFLG()) return;
  Values v;
  {
    ModelKeep keep(A, IA);
    if (!EvalMechanical(A, IA)) return;
    EachGridPoint([&](int32_t, int32_t, int32_t rs) {
      double vx = 0, vy = 0;
      const int32_t node = IA[rs + gw::APPREC];
      if (node > 0) {
        cgp.iapnd = node;
        GETAPND(A, IA);
        const double c1 = cgp.sina, c2 = cgp.cosa;
        const bool skewed = (IA[rs + gw::FLAGS] & gf::LOCALAX) != 0;
        if (cgp.kindx == kind) {
          vx += skewed ? cgp.appx * c2 : cgp.appx;
          vy += skewed ? -cgp.appx * c1 : 0.0;
        }
        if (cgp.kindy == kind) {
          vx += skewed ? cgp.appy * c1 : 0.0;
          vy += skewed ? cgp.appy * c2 : cgp.appy;
        }
      }
      v.push_back({vx, vy});
    });
  }
  ToScratch(A, v);
  VECPLOT(A, IA, gw::SCRATCH + 1, gw::SCRATCH + 2, Field(title), 0);
}

// A scalar kind: the option word `of` cleared, its list evaluated in the set-up pass, the
// result (negated for a pressure) marked; the model is put back before the marks.
void ScalarKind(Real* A, int32_t* IA, int32_t of, bool pressure, int32_t list, std::string_view title,
                int32_t mask) {
  if (ERRFLG()) return;
  Values v;
  {
    ModelKeep keep(A, IA);
    EachGridPoint([&](int32_t, int32_t, int32_t rs) { A[rs + OPTW(of)] = 0; });
    APPEVAL(A, IA, list, 2);
    if (ERRFLG()) return;
    EachGridPoint([&](int32_t, int32_t, int32_t rs) {
      const double w = A[rs + OPTW(of)];
      v.push_back({pressure ? -w : w, 0.0});
    });
  }
  ToScratch(A, v);
  APSCALAR(A, IA, gw::SCRATCH, title, mask);
}

bool GroundwaterOrTwoPhase() { return cfg.igwflo != 0 || cfg.itpflo != 0; }

// An item of the list has component-1 kind k1 or k2 (either component when both is set).
bool ListHas(const int32_t* IA, int32_t head, int32_t k1, int32_t k2, bool both) {
  for (int32_t it = head; it != 0; it = IA[it + ai::LINK]) {
    const int32_t a = IA[it + ai::IX], b = IA[it + ai::IY];
    if (a == k1 || a == k2 || (both && (b == k1 || b == k2))) return true;
  }
  return false;
}

bool HasQuietOrFreeField(const int32_t* IA) {
  for (int32_t it = mp.iappnt; it != 0; it = IA[it + ai::LINK])
    if (IA[it + ai::QX] != 0 || IA[it + ai::QY] != 0 || IA[it + ai::FFSIDE] > 0) return true;
  return false;
}

double SignOf(double v) { return v < 0 ? -1.0 : 1.0; }

// The routines of one kind, and whether the all-kinds item shows them.
struct KindRoutine {
  int32_t kind;
  void (*routine)(Real*, int32_t*, int32_t&);
  bool (*shown)(const int32_t*);
};

const KindRoutine kRoutines[] = {
    {1, APNETF, [](const int32_t* IA) {
       return ListHas(IA, mp.iappnt, apk::FORCE, apk::TRACT, true) ||
              ListHas(IA, mp.iappnt, apk::STRESS, apk::STRESS, true);
     }},
    {2, APVELV, [](const int32_t* IA) { return ListHas(IA, mp.iappnt, apk::VEL, apk::VEL, true); }},
    {3, APACCV,
     [](const int32_t* IA) { return cfg.idynon != 0 && ListHas(IA, mp.iappnt, apk::ACC, apk::ACC, true); }},
    {4, APHEAT, [](const int32_t*) { return cfg.itherm != 0 && mp.ithpnt != 0; }},
    {5, APFLUID, [](const int32_t* IA) { return GroundwaterOrTwoPhase() && ListHas(IA, mp.igwpnt, 1, 2, false); }},
    {5, APNWFL, [](const int32_t* IA) { return cfg.itpflo != 0 && ListHas(IA, mp.inwpnt, 1, 2, false); }},
    {6, APPPRES, [](const int32_t* IA) { return GroundwaterOrTwoPhase() && ListHas(IA, mp.igwpnt, 3, 3, false); }},
    {6, APNWPP, [](const int32_t* IA) { return cfg.itpflo != 0 && ListHas(IA, mp.inwpnt, 3, 3, false); }},
    {7, APDYNPLT, [](const int32_t* IA) { return cfg.idynon != 0 && HasQuietOrFreeField(IA); }},
};

}  // namespace

void APPLYPLT(Real* A, int32_t* IA, int32_t kind) {
  if (kind < 0 || kind > 7) kind = 0;
  const double pltmax = plmod.pltmax;
  for (const KindRoutine& r : kRoutines) {
    if (ERRFLG()) return;
    if (kind == 0) {
      if (!r.shown(IA)) continue;
      plmod.pltmax = pltmax;
    } else if (r.kind != kind) {
      continue;
    }
    r.routine(A, IA, kind);
  }
}

// One kind each: net applied forces, applied velocities, applied accelerations, heat
// sources, fluid sources (wetting, non-wetting), applied pore pressures (wetting,
// non-wetting), quiet and free-field boundaries. Each evaluates the applied lists on a
// copy of what they change and puts the model back before it draws.
static void APNETF(Real* A, int32_t* IA, int32_t&) {
  if (ERRFLG()) return;
  Values v;
  {
    ModelKeep keep(A, IA);
    EachGridPoint([&](int32_t, int32_t, int32_t rs) { A[rs + gw::XLOAD] = A[rs + gw::YLOAD] = 0; });
    if (!EvalMechanical(A, IA)) return;
    EachGridPoint([&](int32_t, int32_t, int32_t rs) {
      v.push_back({double(A[rs + gw::XLOAD]) + A[rs + gw::XAPPF], double(A[rs + gw::YLOAD]) + A[rs + gw::YAPPF]});
    });
  }
  ToScratch(A, v);
  VECPLOT(A, IA, gw::SCRATCH + 1, gw::SCRATCH + 2, "Net Applied Forces         ", 0);
}

static void APVELV(Real* A, int32_t* IA, int32_t&) { MotionVectors(A, IA, apk::VEL, "Applied Velocities"); }

static void APACCV(Real* A, int32_t* IA, int32_t&) {
  if (cfg.idynon == 0) return;
  MotionVectors(A, IA, apk::ACC, "Applied Accelerations");
}

static void APHEAT(Real* A, int32_t* IA, int32_t&) {
  if (cfg.itherm == 0) return;
  ScalarKind(A, IA, cfg.ofth2, false, 2, "Applied Heat Sources", gf::FIXTEMP | gf::NOTHERM);
}

static void APFLUID(Real* A, int32_t* IA, int32_t&) {
  if (!GroundwaterOrTwoPhase()) return;
  ScalarKind(A, IA, cfg.offlow, false, 3, "Applied Fluid Sources", gf::NULLGP | gf::ATTACHED | gf::FIXPP);
}

static void APNWFL(Real* A, int32_t* IA, int32_t&) {
  if (cfg.itpflo == 0) return;
  ScalarKind(A, IA, cfg.oftp4, false, 5, "Applied NW Fluid Sources", gf::NULLGP | gf::ATTACHED | gf::FIXPP);
}

static void APPPRES(Real* A, int32_t* IA, int32_t&) {
  if (!GroundwaterOrTwoPhase()) return;
  ScalarKind(A, IA, cfg.ofgpp, true, 3, "Applied Pore Pressures",
             cfg.itpflo != 0 ? gf::FIXTEMP : gf::NOFLUID);
}

static void APNWPP(Real* A, int32_t* IA, int32_t&) {
  if (cfg.itpflo == 0) return;
  ScalarKind(A, IA, cfg.oftp2, true, 5, "Applied NW Pore Pressures", gf::FIXTEMP);
}

// Marks of grid-record word w (0-based) of every grid point whose flags have no bit of
// mask: a circle for a negative word, a cross for a positive one, sized by the value.
static void APSCALAR(Real* A, int32_t* IA, int32_t w, std::string_view title, int32_t mask) {
  if (ERRFLG()) return;
  Title(A, IA, title);
  const bool frontEnd = FrontEnd();
  const double unit = frontEnd ? 1.0 : (pwl.xmax - pwl.xmin) / 44.0;

  struct Point {
    double x, y, v;
  };
  std::vector<Point> pts;
  EachGridPoint([&](int32_t, int32_t, int32_t rs) {
    if ((IA[rs + gw::FLAGS] & mask) != 0) return;
    const XY p = Pos(A, rs);
    if (!frontEnd && !InWindow(p.x, p.y)) return;
    pts.push_back({p.x, p.y, -double(A[rs + w])});
  });
  double vmax = 0, vmin = 0;
  for (const Point& p : pts) {
    vmax = std::max(vmax, p.v);
    vmin = std::min(vmin, p.v);
  }

  if (plmod.pltmax > 0) Line(A, IA, "Scaled to Max = " + ff::E(plmod.pltmax, 11, 3, 1));
  else plmod.pltmax = std::max(std::fabs(vmax), std::fabs(vmin));
  const double scale = plmod.pltmax != 0 ? unit / plmod.pltmax : 0.0;
  if (vmax > 0) Line(A, IA, " O  Max Value  =" + ff::E(vmax, 11, 3, 1));
  if (vmin < 0) Line(A, IA, " X  Min Value  =" + ff::E(std::fabs(vmin), 11, 3, 1));
  if (std::fabs(plmod.pltmax) < 1e-25) return;

  for (const Point& p : pts) {
    if (ERRFLG()) return;
    ESCCHK();
    if (ERRFLG()) return;
    APMARK(A, IA, p.x, p.y, p.v * scale);
  }
}

// One mark at (x, y): a circle of radius s for s > 0, a cross for s < 0, nothing for 0.
static void APMARK(Real* A, int32_t* IA, double x, double y, double s) {
  if (s == 0.0 || ERRFLG()) return;
  if (FrontEnd()) {
    DrawDravSymbol(4, x, y, s);
    return;
  }
  if (s > 0) {
    PENPLOT(A, IA, x + s, y, kPenUp);
    for (int k = 1; k <= 12; ++k) {
      const double a = k * std::numbers::pi / 6.0;
      PENPLOT(A, IA, x + s * std::cos(a), y + s * std::sin(a), kPenDown);
    }
    return;
  }
  const double d = 0.3048106211022167 * std::fabs(s);
  PENPLOT(A, IA, x + d, y + d, kPenUp);
  PENPLOT(A, IA, x - d, y - d, kPenDown);
  PENPLOT(A, IA, x + d, y - d, kPenUp);
  PENPLOT(A, IA, x - d, y + d, kPenDown);
}

static void APDYNPLT(Real* A, int32_t* IA, int32_t&) {
  if (ERRFLG() || cfg.idynon == 0) return;
  const bool frontEnd = FrontEnd();
  const double unit = frontEnd ? 1.0 : ((pwl.xmax - pwl.xmin) + (pwl.ymax - pwl.ymin)) / 2.0 / 20.0;
  Title(A, IA, "Dynamic Apply Conditions");
  bool arrows = false, circles = false, stars = false;
  for (int32_t it = mp.iappnt; it != 0; it = IA[it + ai::LINK]) {
    const bool q1 = IA[it + ai::QX] != 0, q2 = IA[it + ai::QY] != 0;
    const bool ff = IA[it + ai::FFSIDE] > 0;
    if (!q1 && !q2 && !ff) continue;
    const bool local = IA[it + ai::LOC] > 0;
    int32_t prev = 0;
    for (int32_t n = IA[it + ai::HEAD]; n != 0; prev = n, n = IA[n + an::LINK]) {
      if (ERRFLG()) return;
      ESCCHK();
      if (ERRFLG()) return;
      const XY p = Pos(A, IA[n + an::GP] + 1);
      if (ff) {
        MKSTAR(A, IA, p.x, p.y, gks.ipncol, gks.ipnsty);
        stars = true;
        continue;
      }
      if (q1 && q2) {
        MKCIRCLE(A, IA, p.x, p.y, gks.ipncol, gks.ipnsty);
        circles = true;
        continue;
      }
      const int32_t next = IA[n + an::LINK];
      const XY a = Pos(A, IA[(prev != 0 ? prev : n) + an::GP] + 1);
      const XY b = Pos(A, IA[(next != 0 ? next : n) + an::GP] + 1);
      const double len = std::hypot(b.x - a.x, b.y - a.y);
      XY nrm{0.0, 1.0};
      if (len > 0.0) nrm = {-(b.y - a.y) / len, (b.x - a.x) / len};
      const double f1 = q1 ? 1.0 : 0.0, f2 = q2 ? 1.0 : 0.0;
      XY e;
      if (local) {
        e = {p.x + unit * f2 * nrm.x - unit * f1 * nrm.y, p.y + unit * f2 * nrm.y + unit * f1 * nrm.x};
      } else {
        e = {p.x + unit * f1 * SignOf(nrm.x), p.y + unit * f2 * SignOf(nrm.y)};
      }
      if (frontEnd) DrawDravVector(e.x, e.y, p.x - e.x, p.y - e.y);
      else DRARROW(A, IA, e.x, e.y, p.x - e.x, p.y - e.y);
      arrows = true;
    }
  }
  if (arrows) {
    Line(A, IA, "  Vector = Direction of    ");
    Line(A, IA, "    DOF Quieted            ");
  }
  if (circles) Line(A, IA, "  O = Both DOFs Quieted    ");
  if (stars) Line(A, IA, "  * = Free Field Boundary  ");
}
