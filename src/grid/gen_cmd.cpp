// GENERATE corners [i i1 i2] [j j1 j2] [ratio rx ry]: places the grid points of a block
// by linear interpolation between its corners and edges, or by geometric spacing.
#include <cmath>

#include "frame/alloc.h"
#include "frame/console.h"
#include "frame/errors.h"
#include "frame/keywords.h"
#include "frame/tokens.h"
#include "grid/generate.h"
#include "records/gridrec.h"
#include "grid/range.h"
#include "grid/recaddr.h"
#include "records/gpb.h"

static bool GENSAME(Real* A, int32_t* IA, int& k, double& x, double& y, int& given);

namespace {

struct Point {
  double x = 0, y = 0;
};
Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
Point operator*(double s, Point a) { return {s * a.x, s * a.y}; }
double Cross(Point u, Point v) { return u.x * v.y - u.y * v.x; }

Point Pos(const Real* A, int32_t i, int32_t j) {
  const int32_t s = GPREC(i, j);
  return {double(A[s + gw::X]) + A[s + gw::XLS], double(A[s + gw::Y]) + A[s + gw::YLS]};
}

// A position is written to the base words; the large-strain words are cleared.
void Put(Real* A, int32_t i, int32_t j, Point p) {
  const int32_t s = GPREC(i, j);
  A[s + gw::X] = static_cast<Real>(p.x);
  A[s + gw::XLS] = 0;
  A[s + gw::Y] = static_cast<Real>(p.y);
  A[s + gw::YLS] = 0;
}

bool IsWord(const char* dict, int k) {
  int n = 0;
  KWMATCH(dict, k, n);
  const bool hit = tok.badtok == 0 && tok.nomore == 0;
  tok.nomore = 0;
  tok.badtok = 0;
  return hit;
}

// Fraction of the run taken by the first of n intervals that grow by the ratio q.
double FirstFraction(double q, int32_t n) {
  if (n <= 0) return 0.0;
  if (q == 1.0) return 1.0 / n;
  return (q - 1.0) / (std::pow(q, n) - 1.0);
}

// Corners A (i1,j1), B (i1,j2), C (i2,j2), D (i2,j1).
struct Block {
  int32_t i1, i2, j1, j2;
  Point c[4];
  bool given[4];
};

void Linear(Real* A, const Block& b) {
  const Point pa = b.c[0], pb = b.c[1], pc = b.c[2], pd = b.c[3];
  const double di = b.i2 - b.i1, dj = b.j2 - b.j1;
  if (b.j2 - b.j1 > 1)
    for (int32_t j = b.j1 + 1; j < b.j2; ++j) {
      const double s = (j - b.j1) / dj;
      if (b.given[0] || b.given[1]) Put(A, b.i1, j, (1 - s) * pa + s * pb);
      if (b.given[2] || b.given[3]) Put(A, b.i2, j, (1 - s) * pd + s * pc);
    }
  if (b.i2 - b.i1 > 1)
    for (int32_t i = b.i1 + 1; i < b.i2; ++i) {
      const double r = (i - b.i1) / di;
      if (b.given[0] || b.given[3]) Put(A, i, b.j1, (1 - r) * pa + r * pd);
      if (b.given[1] || b.given[2]) Put(A, i, b.j2, (1 - r) * pb + r * pc);
    }
  if (b.i2 - b.i1 > 1 && b.j2 - b.j1 > 1)
    for (int32_t j = b.j1 + 1; j < b.j2; ++j) {
      const double s = (j - b.j1) / dj;
      for (int32_t i = b.i1 + 1; i < b.i2; ++i) {
        const double r = (i - b.i1) / di;
        const Point p = (1 - s) * Pos(A, i, b.j1) + s * Pos(A, i, b.j2) +
                        (1 - r) * Pos(A, b.i1, j) + r * Pos(A, b.i2, j);
        Put(A, i, j, 0.5 * p);
      }
    }
}

void Graded(Real* A, const Block& b, double rx, double ry) {
  const double fj = FirstFraction(ry, b.j2 - b.j1);
  const double fi = FirstFraction(rx, b.i2 - b.i1);
  Point left = b.c[0], right = b.c[3];
  Point stepL = fj * (b.c[1] - b.c[0]), stepR = fj * (b.c[2] - b.c[3]);
  for (int32_t j = b.j1; j <= b.j2; ++j) {
    Point p = left, step = fi * (right - left);
    for (int32_t i = b.i1; i <= b.i2; ++i) {
      Put(A, i, j, p);
      p = p + step;
      step = rx * step;
    }
    left = left + stepL;
    right = right + stepR;
    stepL = ry * stepL;
    stepR = ry * stepR;
  }
}

void Generate(Real* A, int32_t* IA) {
  Block b{};
  int32_t firsttok = 0;
  RNGIJ(A, IA, b.i1, b.i2, b.j1, b.j2, firsttok);
  if (ERRFLG()) return;
  {
    int n = 0;  // help lists the words that may start the line
    KWGET("ratio same arc circle line table %", 2, n);
    tok.nomore = 0;
    tok.badtok = 0;
  }
  int ratioPos = 0;
  KWFIND("ratio %", ratioPos);
  tok.nomore = 0;
  tok.badtok = 0;
  double rx = 1, ry = 1;
  if (ratioPos != 0) {
    if (!ArgReal(A, IA, ratioPos + 1, rx) || !ArgReal(A, IA, ratioPos + 2, ry)) return;
    if (rx <= 0 || ry <= 0) {
      RAISE(err::kBadRatio);
      return;
    }
  }
  if (ratioPos != 2) {
    int k = 2;
    for (int n = 0; n < 4; ++n) {
      int given = 0;
      if (GENSAME(A, IA, k, b.c[n].x, b.c[n].y, given)) {
        b.given[n] = given != 0;
        continue;
      }
      if (n == 0) {  // not a corner: perhaps a GENERATE ADJUST line
        const int32_t code = errs.iercod, lstarg = tok.lstarg;
        CLRERR();
        if (GENADJ(A, IA)) return;
        if (!ERRFLG()) {
          errs.iercod = code;
          tok.lstarg = lstarg;
        }
      }
      errs.ierflg = 1;
      return;
    }
  }
  const int32_t ci[4] = {b.i1, b.i1, b.i2, b.i2}, cj[4] = {b.j1, b.j2, b.j2, b.j1};
  for (int n = 0; n < 4; ++n)
    if (!b.given[n]) b.c[n] = Pos(A, ci[n], cj[n]);
  if (b.i1 != b.i2 && b.j1 != b.j2) {
    const Point pa = b.c[0], pb = b.c[1], pc = b.c[2], pd = b.c[3];
    // Clockwise A, B, C, D and strictly convex, as the GRID mesh runs.
    if (!(Cross(pc - pa, pb - pa) > 0 && Cross(pd - pb, pc - pb) > 0 &&
          Cross(pa - pc, pd - pc) > 0 && Cross(pb - pd, pa - pd) > 0)) {
      RAISE(err::kBadGenGeometry);
      return;
    }
  }
  for (int n = 0; n < 4; ++n)
    if (b.given[n]) Put(A, ci[n], cj[n], b.c[n]);
  for (int n = 0; n < 4; ++n)
    if (!b.given[n]) b.c[n] = Pos(A, ci[n], cj[n]);
  if (ratioPos != 0) Graded(A, b, rx, ry);
  else Linear(A, b);
}

}  // namespace

// Reads a corner item at token k: "same" (given = 0, k + 1) or two reals x y (given = 1,
// k + 2). False when a real cannot be read (iercod 3 or 8, flag not raised).
static bool GENSAME(Real* A, int32_t* IA, int& k, double& x, double& y, int& given) {
  if (IsWord("same %", k)) {
    given = 0;
    ++k;
    return true;
  }
  for (int n = 0; n < 2; ++n) {
    tok.nomore = 0;
    tok.badtok = 0;
    if (GETREAL(A, IA, k + n, n == 0 ? x : y)) return false;
  }
  given = 1;
  k += 2;
  return true;
}

void GENCMD(Real* A, int32_t* IA) {
  BUSYMSG(A, IA, 1);
  Generate(A, IA);
  BUSYMSG(A, IA, 2);
}
