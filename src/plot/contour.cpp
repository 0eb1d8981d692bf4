// Contour plots of a grid-record word: the value range, the interval and levels, the
// legend lines, and the cells of four corners and a centre cut into four triangles, drawn
// as contour lines (with letters where they cross scan lines) or as filled bands.
#include <algorithm>
#include <iterator>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "frame/alloc.h"
#include "frame/console.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "graphics/appearance.h"
#include "graphics/graphics.h"
#include "graphics/kernel.h"
#include "graphics/legend.h"
#include "grid/recaddr.h"
#include "grid/zonegeom.h"
#include "listing/zonequant.h"
#include "plot/contour.h"
#include "plot/items.h"
#include "plot/plot.h"
#include "records/gridrec.h"
#include "records/gpb.h"

namespace {

constexpr int32_t kGridPointValues = 1;  // CONTOUR mode of grid-point words (else zone words)
constexpr double kNoMax = -1e25, kNoMin = 1e25;
constexpr double kQuotientLimit = 1e9;   // levels further from 0 than this are not drawn
// Filled contours list every level in their colour scale (12 colours cycling): an interval
// that asks for more levels than this is refused rather than drawn for hours.
constexpr int64_t kMaxFillLevels = 1000;

// The field of the current CONTOUR call.
struct ContourRun {
  double pltint = 0;
  int64_t first = 0, last = 0;
  bool fill = false, zero = false, tension = false, scan = false;
  bool maxGiven = false, minGiven = false;
  double pltmax = 0, pltmin = 0;
  int32_t cycle = 12;  // entries of the colour order that fills run through
  // The cell: corners 1-4 counter-clockwise from the upper right, 5 the centre.
  double x[6] = {}, y[6] = {}, v[6] = {};
};
ContourRun run;

std::string Num(double v) { return ff::E(v, 10, 2, 1); }

void Line(Real* A, int32_t* IA, const std::string& text, int32_t colour = -1) {
  LEGLINE(A, IA, text, colour < 0 ? gks.ipncol : colour, 1, 27);
}

bool Valid(Real* A, int32_t* IA, int32_t rs) {
  if (ZNULL(A, IA, rs)) return false;
  return zqs.ivalchk == 0 || A[rs + gw::SCRATCH + 1] >= 0;
}

// The zone's own centroid stands in for a neighbour beyond the grid edge.
void NeighbourCentroid(Real* A, int32_t* IA, int32_t i, int32_t j, int32_t di, int32_t dj, double& x, double& y) {
  int32_t ni = i + di, nj = j + dj;
  if (ni < 1 || ni > grd.izones || nj < 1 || nj > grd.jzones) ni = i, nj = j;
  ZONECG(A, IA, GPINDEX(ni, nj), x, y);
}

bool ReachesWindow(const double* x, const double* y, int n) {
  bool a = false, b = false, c = false, d = false;
  for (int k = 0; k < n; ++k) {
    a = a || x[k] <= pwl.xmax;
    b = b || x[k] >= pwl.xmin;
    c = c || y[k] <= pwl.ymax;
    d = d || y[k] >= pwl.ymin;
  }
  return a && b && c && d;
}

// Levels from ilo to ihi of a value range clamped to the drawn levels; false when a
// quotient is beyond the limit.
bool LevelRange(double lo, double hi, int64_t& ilo, int64_t& ihi, double& loClamped) {
  loClamped = std::max(lo, double(run.first - 1) * run.pltint);
  const double hiClamped = std::min(hi, double(run.last + 1) * run.pltint);
  const double qlo = loClamped / run.pltint, qhi = hiClamped / run.pltint;
  if (!(std::abs(qlo) <= kQuotientLimit) || !(std::abs(qhi) <= kQuotientLimit)) return false;
  ilo = int64_t(std::trunc(qlo));
  ihi = int64_t(std::trunc(qhi));
  return true;
}

// Colour walk of a fill: position p in the order (1..cycle), shade s, and the colour and
// shade of the band below the level being visited.
struct FillColour {
  int64_t p = 1, s = 1;
  int32_t colour = 0, shade = 0;

  explicit FillColour(int64_t ilo) {
    int64_t n = ilo - run.first + 1;
    if (run.zero && ilo > 0) n = ilo - run.first;
    p = ((n % run.cycle) + run.cycle) % run.cycle + 1;
    s = n + 1;
  }
  // Sets the band colour for level L at value c.
  void AtLevel(int64_t L, double c) {
    if (run.tension) {
      colour = shade = L <= 0 ? 1 : 4;
      return;
    }
    if ((run.maxGiven && run.pltmax < c) || (run.minGiven && run.pltmin >= c)) {
      colour = 0;
      shade = 0;
      s = 0;
      return;
    }
    colour = plps.icntcol[p - 1];
    shade = int32_t(std::clamp<int64_t>(s, INT32_MIN, INT32_MAX));
  }
  void Advance(int64_t L) {
    if (run.zero && L == 0) return;
    p = p % run.cycle + 1;
    s += 1;
  }
};

void Fill(Real* A, int32_t* IA, std::initializer_list<std::pair<double, double>> pts, const FillColour& fc) {
  double x[5], y[5];
  int32_t n = 0;
  for (const auto& q : pts) {
    x[n] = q.first;
    y[n] = q.second;
    ++n;
  }
  FILLPOLY(A, IA, x, y, n, fc.colour, fc.shade);
}

double CELLAVG(const double* v, int32_t n) {
  double s = 0;
  for (int32_t k = 0; k < n; ++k) s += v[k];
  return s / n;
}

// Letters where the segment crosses the scan lines.
void CTRLABEL(Real* A, int32_t* IA, double x1, double y1, double x2, double y2) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const int32_t n = std::clamp(scl.nscan, 0, 5);
  for (int32_t s = 0; s < n; ++s) {
    double xi = 0, yi = 0;
    if (!SEGCROSS(x1, y1, x2, y2, scl.x1[s], scl.y1[s], scl.x2[s], scl.y2[s], xi, yi)) continue;
    if (xi < pwl.xmin || xi > pwl.xmax || yi < pwl.ymin || yi > pwl.ymax) continue;
    const int64_t m = ctl.letter;
    if (m <= 0 || m > 26) return;
    const int32_t letter = int32_t(m);
    if (ctl.highest == 0) {
      ctl.highest = ctl.lowest = letter;
      ctl.highPen = ctl.lowPen = gks.ipncol;
    } else if (letter > ctl.highest) {
      ctl.highest = letter;
      ctl.highPen = gks.ipncol;
    } else if (letter < ctl.lowest) {
      ctl.lowest = letter;
      ctl.lowPen = gks.ipncol;
    }
    TEXTAT(A, IA, xi, yi, std::string(1, kLetters[letter - 1]));
    if (ERRFLG()) return;
  }
}

// The crossings of level c on edges q-r (P1) and q-s (P2); in line mode the segment is
// drawn. False when an edge has no value difference.
bool CTRSEG(Real* A, int32_t* IA, int q, int r, int s, double c, double& x1, double& y1, double& x2,
            double& y2) {
  if (ERRFLG()) return false;
  ESCCHK();
  if (ERRFLG()) return false;
  const double dr = run.v[r] - run.v[q], ds = run.v[s] - run.v[q];
  if (dr == 0.0 || ds == 0.0) return false;
  const double t1 = (c - run.v[q]) / dr, t2 = (c - run.v[q]) / ds;
  x1 = run.x[q] + t1 * (run.x[r] - run.x[q]);
  y1 = run.y[q] + t1 * (run.y[r] - run.y[q]);
  x2 = run.x[q] + t2 * (run.x[s] - run.x[q]);
  y2 = run.y[q] + t2 * (run.y[s] - run.y[q]);
  if (run.fill) return true;
  PENPLOT(A, IA, x1, y1, kPenUp);
  PENPLOT(A, IA, x2, y2, kPenDown);
  if (run.scan) CTRLABEL(A, IA, x1, y1, x2, y2);
  return true;
}

bool OutsideLimits(double c) {
  return (run.maxGiven && run.pltmax < c) || (run.minGiven && run.pltmin >= c);
}

void LineTriangle(Real* A, int32_t* IA, const int k[3], int64_t ilo, int64_t ihi) {
  for (int64_t L = ilo; L <= ihi; ++L) {
    if (ERRFLG()) return;
    if (L == 0 && run.zero) continue;
    if (run.tension && L != 0) continue;
    ctl.letter = L - run.first + 1;
    const double c = double(L) * run.pltint;
    if (OutsideLimits(c) && !(run.minGiven && c == run.pltmin)) continue;
    bool below[3];
    int nb = 0;
    for (int t = 0; t < 3; ++t) nb += (below[t] = run.v[k[t]] < c) ? 1 : 0;
    if (nb == 3) return;
    if (nb != 1 && nb != 2) continue;
    const bool lone = nb == 1;  // the lone vertex is the one below, else the one not below
    for (int t = 0; t < 3; ++t) {
      if (below[t] != lone) continue;
      double x1, y1, x2, y2;
      CTRSEG(A, IA, k[t], k[(t + 1) % 3], k[(t + 2) % 3], c, x1, y1, x2, y2);
      break;
    }
  }
}

void FillTriangle(Real* A, int32_t* IA, const int k[3], int64_t ilo, int64_t ihi) {
  // A the smallest value (ties k2, k3, k1), C the largest (ties k1, k2, k3), B the other.
  const double* v = run.v;
  const double lo = std::min({v[k[0]], v[k[1]], v[k[2]]}), hi = std::max({v[k[0]], v[k[1]], v[k[2]]});
  int a = 0, cc = 0;
  for (int t : {k[1], k[2], k[0]})
    if (v[t] == lo) {
      a = t;
      break;
    }
  for (int t : {k[0], k[1], k[2]})
    if (v[t] == hi && t != a) {
      cc = t;
      break;
    }
  if (a == 0 || cc == 0) return;  // no order among the values
  int b = k[0] + k[1] + k[2] - a - cc;
  using P = std::pair<double, double>;
  const P pa{run.x[a], run.y[a]}, pb{run.x[b], run.y[b]}, pc{run.x[cc], run.y[cc]};
  P out[4] = {pa, pb, pc, pc};
  int outN = 3;
  int prevCut = 0;  // 1: the last cut lay below B (points on A-B, A-C); 2: above B (C-A, C-B)
  P q1{}, q2{};
  FillColour fc(ilo);
  for (int64_t L = ilo; L <= ihi + 1; ++L) {
    if (ERRFLG()) return;
    ctl.letter = L - run.first + 1;
    const double c = double(L) * run.pltint;
    fc.AtLevel(L, c);
    if (c <= v[a]) {
      fc.Advance(L);
    } else if (c <= v[b]) {
      double x1, y1, x2, y2;
      if (!CTRSEG(A, IA, a, b, cc, c, x1, y1, x2, y2)) return;
      const P p1{x1, y1}, p2{x2, y2};
      if (prevCut == 0) Fill(A, IA, {pa, p1, p2}, fc);
      else Fill(A, IA, {q1, q2, p2, p1}, fc);
      fc.Advance(L);
      out[0] = p2, out[1] = p1, out[2] = pb, out[3] = pc;
      outN = 4;
      prevCut = 1;
      q1 = p1;
      q2 = p2;
    } else if (c <= v[cc]) {
      double x1, y1, x2, y2;
      if (!CTRSEG(A, IA, cc, a, b, c, x1, y1, x2, y2)) return;
      const P p1{x1, y1}, p2{x2, y2};
      if (prevCut == 0) Fill(A, IA, {pa, pb, p2, p1}, fc);
      else if (prevCut == 1) Fill(A, IA, {q2, q1, pb, p2, p1}, fc);
      else Fill(A, IA, {q1, q2, p2, p1}, fc);
      fc.Advance(L);
      out[0] = p1, out[1] = p2, out[2] = pc;
      outN = 3;
      prevCut = 2;
      q1 = p1;
      q2 = p2;
    } else {
      if (outN == 3) Fill(A, IA, {out[0], out[1], out[2]}, fc);
      else Fill(A, IA, {out[0], out[1], out[2], out[3]}, fc);
      return;
    }
  }
}

// Lines or filled bands of the triangle k1, k2, k3 of the cell.
void CTRTRI(Real* A, int32_t* IA, int k1, int k2, int k3) {
  if (ERRFLG()) return;
  ESCCHK();
  if (ERRFLG() || run.pltint <= 0) return;
  const int k[3] = {k1, k2, k3};
  const double lo = std::min({run.v[k1], run.v[k2], run.v[k3]});
  const double hi = std::max({run.v[k1], run.v[k2], run.v[k3]});
  int64_t ilo = 0, ihi = 0;
  double loClamped = 0;
  if (!LevelRange(lo, hi, ilo, ihi, loClamped)) return;
  if (ihi - ilo >= 51) return;
  if (run.fill) FillTriangle(A, IA, k, ilo, ihi);
  else LineTriangle(A, IA, k, ilo, ihi);
}

// Fills the whole cell when it lies within one band; 1 when done.
int CTRFILL(Real* A, int32_t* IA) {
  if (ERRFLG() || run.pltint <= 0) return 0;
  static constexpr int kTri[4][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}};
  int64_t ilo = 0, ihi = 0;
  for (const auto& t : kTri) {
    const double a = run.v[t[0]], b = run.v[5], c = run.v[t[1]];
    double loClamped = 0;
    if (!LevelRange(std::min({a, b, c}), std::max({a, b, c}), ilo, ihi, loClamped)) return 0;
    if (ihi - ilo > 50 || ihi != ilo || (ihi == 0 && loClamped < 0)) return 0;
  }
  const double top = std::max({run.v[1], run.v[2], run.v[3], run.v[4]});
  FillColour fc(ilo);
  for (int64_t L = ilo; L <= ilo + 1; ++L) {
    ctl.letter = L - run.first + 1;
    const double c = double(L) * run.pltint;
    fc.AtLevel(L, c);
    if (c <= top) {
      fc.Advance(L);
      continue;
    }
    FILLPOLY(A, IA, run.x + 1, run.y + 1, 4, fc.colour, fc.shade);
    break;
  }
  return 1;
}

// One cell: its centre, then the whole-cell fill or the four triangles. A cell with a
// value or a corner that is not finite is left out.
void CTRCELL(Real* A, int32_t* IA) {
  for (int c = 1; c <= 4; ++c)
    if (!std::isfinite(run.v[c]) || !std::isfinite(run.x[c]) || !std::isfinite(run.y[c])) return;
  run.x[5] = CELLAVG(run.x + 1, 4);
  run.y[5] = CELLAVG(run.y + 1, 4);
  run.v[5] = CELLAVG(run.v + 1, 4);
  if (run.fill && CTRFILL(A, IA) == 1) return;
  CTRTRI(A, IA, 1, 5, 2);
  CTRTRI(A, IA, 2, 5, 3);
  CTRTRI(A, IA, 3, 5, 4);
  CTRTRI(A, IA, 4, 5, 1);
}

// The automatic interval: ncontr intervals over the range, rounded to 1, 2, 2.5 or 5
// times a power of ten.
double AutoInterval(double vmax, double vmin) {
  if (vmax > vmin) {
    const double d = (vmax - vmin) / std::max(plset.ncontr, 1);
    const double lg = std::log10(d);
    if (!std::isfinite(lg)) return 0;
    double e = std::trunc(lg);
    if (lg < 0) e -= 1;
    const double p = std::pow(10.0, e);
    const double r = d / p;
    const double f = r <= 2 ? 1 : r <= 2.5 ? 2 : r <= 5 ? 2.5 : 5;
    return f * p;
  }
  if (vmax == vmin) return vmax != 0 ? vmax : -1e20;
  return 0;
}

void Cells(Real* A, int32_t* IA, int32_t word, bool gridPoints) {
  const int32_t nx = grd.izones, ny = grd.jzones;
  if (gridPoints) {
    for (int32_t i = 1; i <= nx; ++i)
      for (int32_t j = 1; j <= ny; ++j) {
        if (ERRFLG()) return;
        ESCCHK();
        if (ERRFLG()) return;
        const int32_t rs = GPREC(i, j);
        if (!Valid(A, IA, rs)) continue;
        ZCORNER(A, IA, rs);
        const int32_t corner[5] = {0, GPREC(i + 1, j + 1), GPREC(i, j + 1), rs, GPREC(i + 1, j)};
        for (int c = 1; c <= 4; ++c) {
          run.x[c] = gks.zx[c];
          run.y[c] = gks.zy[c];
          run.v[c] = A[corner[c] + word];
          if (plps.iabsol != 0) run.v[c] = std::abs(run.v[c]);
        }
        CTRCELL(A, IA);
      }
    return;
  }
  for (int32_t i = 2; i <= nx; ++i)
    for (int32_t j = 2; j <= ny; ++j) {
      if (ERRFLG()) return;
      ESCCHK();
      if (ERRFLG()) return;
      const int32_t zone[5] = {0, GPREC(i, j), GPREC(i - 1, j), GPREC(i - 1, j - 1), GPREC(i, j - 1)};
      bool ok = true;
      for (int c = 1; c <= 4 && ok; ++c) ok = Valid(A, IA, zone[c]);
      if (!ok) continue;
      for (int c = 1; c <= 4; ++c) {
        ZONECG(A, IA, zone[c] - 1, run.x[c], run.y[c]);
        run.v[c] = A[zone[c] + word];
        if (plps.iabsol != 0) run.v[c] = std::abs(run.v[c]);
      }
      CTRCELL(A, IA);
    }
}

}  // namespace

void PALSEL(Real*, int32_t*, int32_t code) {
  if (code > 0) return;
  if (code == 0) {
    std::copy(std::begin(pap.ifilcol), std::end(pap.ifilcol), std::begin(plps.icntcol));
    return;
  }
  if (code < -3) {
    errs.ierflg = 1;
    return;
  }
  std::copy(std::begin(kContourOrders[-code - 1]), std::end(kContourOrders[-code - 1]), std::begin(plps.icntcol));
}

// Legend lines of the lowest and highest letters placed (nothing without scan lines or
// letters).
static void CONLEG(Real* A, int32_t* IA) {
  if (plset.iscan == 0 || ctl.highest == 0) return;
  auto line = [&](int32_t letter, int32_t pen) {
    const double value = double(ctl.first) * plmod.pltint + (letter - 1) * plmod.pltint;
    std::string text = " ";
    text += char('A' + letter - 1);
    text += ": " + ff::E(value, 12, 3, 1) + ff::X(11);
    LEGLINE(A, IA, text, pen, 1, 27);
  };
  line(ctl.lowest, ctl.lowPen);
  if (ctl.highest != ctl.lowest) line(ctl.highest, ctl.highPen);
}

void CONTOUR(Real* A, int32_t* IA, int32_t source, int32_t mode, std::string_view caption) {
  if (ERRFLG()) return;
  CORNOFF(A, IA);
  if (zqs.icntreq != 0) {
    ZCONVAL(A, IA);
    if (ERRFLG()) return;
  }
  const bool gridPoints = mode == kGridPointValues;
  const int32_t nx = grd.izones, ny = grd.jzones;

  // The value range of the zones that reach the window.
  double vmax = kNoMax, vmin = kNoMin;
  for (int32_t j = 1; j <= ny; ++j)
    for (int32_t i = 1; i <= nx; ++i) {
      if (ERRFLG()) return;
      ESCCHK();
      if (ERRFLG()) return;
      const int32_t rs = GPREC(i, j);
      if (!Valid(A, IA, rs)) continue;
      double bx[4], by[4];
      if (gridPoints) {
        ZCORNER(A, IA, rs);
        for (int c = 0; c < 4; ++c) bx[c] = gks.zx[c + 1], by[c] = gks.zy[c + 1];
      } else {
        NeighbourCentroid(A, IA, i, j, 1, 0, bx[0], by[0]);
        NeighbourCentroid(A, IA, i, j, -1, 0, bx[1], by[1]);
        NeighbourCentroid(A, IA, i, j, 0, -1, bx[2], by[2]);
        NeighbourCentroid(A, IA, i, j, 0, 1, bx[3], by[3]);
      }
      if (!ReachesWindow(bx, by, 4)) continue;
      auto take = [&](double v) {
        if (!std::isfinite(v)) return;
        if (plps.iabsol != 0) v = std::abs(v);
        vmax = std::max(vmax, v);
        vmin = std::min(vmin, v);
      };
      if (gridPoints) {
        for (int32_t p : {GPREC(i + 1, j + 1), GPREC(i, j + 1), rs, GPREC(i + 1, j)}) take(A[p + source]);
      } else {
        take(A[rs + source]);
      }
    }
  const bool none = vmax == kNoMax && vmin == kNoMin;

  // Interval and levels.
  run = ContourRun{};
  run.maxGiven = plmod.pltmax != -1e20;
  run.minGiven = plmod.pltmin != 1e20;
  run.pltmax = plmod.pltmax;
  run.pltmin = plmod.pltmin;
  if (run.maxGiven) vmax = plmod.pltmax;
  if (run.minGiven) vmin = plmod.pltmin;
  if (plmod.pltint == 0) plmod.pltint = AutoInterval(vmax, vmin);
  run.pltint = plmod.pltint;
  // Levels further than the limit from 0 are never drawn: first and last are then kept
  // as reals only for the legend.
  double firstLevel = 0, lastLevel = 0;
  bool drawable = false;
  if (run.pltint != 0) {
    const double qf = std::trunc(vmin / run.pltint), ql = std::trunc(vmax / run.pltint);
    firstLevel = qf * run.pltint;
    lastLevel = ql * run.pltint;
    drawable = std::abs(qf) <= kQuotientLimit && std::abs(ql) <= kQuotientLimit;
    if (drawable) {
      run.first = int64_t(qf);
      run.last = int64_t(ql);
    }
  }
  run.fill = plmod.ifill != 0;
  run.zero = plmod.izero != 0;
  run.tension = plmod.itcont != 0;
  run.scan = plset.iscan != 0;
  run.cycle = gdev.icolsc != 0 ? 12 : 3;
  ctl.first = run.first;

  // Legend lines.
  if (plmod.ialias != 0) LEGLINE(A, IA, plmod.aliastx, gks.ipncol, gks.ipnsty, 80);
  else LEGLINE(A, IA, caption, gks.ipncol, gks.ipnsty, int32_t(caption.size()));
  if (none) {
    Line(A, IA, "*** No Contour Values      ");
    return;
  }
  if (vmax - vmin <= std::abs(vmax + vmin) * 1e-7) {
    Line(A, IA, "*** All values = " + Num(vmax));
    return;
  }
  if (drawable && run.fill && !run.tension && run.last - run.first + 1 > kMaxFillLevels) {
    RAISE(err::kBadContourInterval);
    return;
  }
  if (!run.tension) {
    if (run.fill) {
      if (drawable) {
        csleg.levelBelow = int32_t(run.first - 1);
        csleg.levelAbove = int32_t(run.last + 1);
        csleg.skipZero = plmod.izero;
        csleg.colourPos = plmod.izero != 0 && run.first > 0 ? -1 : 0;
        csleg.pending = 1;
        Line(A, IA, std::string(27, ' '));
      }
      Line(A, IA, "Contour interval=" + Num(run.pltint));
    } else {
      Line(A, IA, "Contour interval=" + Num(run.pltint));
      if (!run.scan) {
        Line(A, IA, "Minimum: " + Num(firstLevel) + ff::X(8));
        Line(A, IA, "Maximum: " + Num(lastLevel) + ff::X(8));
      }
    }
  } else if (run.fill) {
    plmod.iblock = 1;
    Line(A, IA, "Tension" + ff::X(20), 4);
    Line(A, IA, "Compression" + ff::X(16), 1);
    plmod.iblock = 0;
  }
  const int32_t q = zqs.icntqty;
  if ((q == zqMohr || q == zqHoek || q == zqSandia) && (vmax == 10 || vmin == -10))
    Line(A, IA, " stress rat. > 10 set to 10");
  if (run.zero) Line(A, IA, "(zero contour omitted)     ");
  if (ERRFLG() || !drawable || run.pltint <= 0) return;

  Cells(A, IA, source, gridPoints);
  if (ERRFLG()) return;
  if (run.scan) CONLEG(A, IA);
}
