// Line profiles: the "line" arguments of PRINT, the profile table, the sampler and its
// plane fit, and the zone scratch a plotted profile reads.
#include "listing/profile.h"

#include <cmath>
#include <string>

#include "frame/alloc.h"
#include "frame/console.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/keywords.h"
#include "frame/pager.h"
#include "frame/tokens.h"
#include "graphics/kernel.h"
#include "grid/recaddr.h"
#include "grid/zonegeom.h"
#include "listing/listing.h"
#include "listing/zonequant.h"
#include "models/modelif.h"
#include "records/gridrec.h"
#include "records/gpb.h"

namespace {

// Samples a grid quantity along a straight line. PROFPARS reads the line into the global ppl, and
// PROFLIST then steps along it and prints one row per point. For each point PROFSAMP scans the
// whole grid, using PTINQUAD to see whether a live zone holds the point and Insert to collect
// nearby candidates, from which PLANEFIT interpolates. PROFPREP is a separate step that computes
// derived quantities into the scratch words; it and the sampler choose between grid points and
// zones by the same code test.
constexpr double kEmpty = 1e20;

// A zone is null by its model number, whereas a grid point is null by a flag bit, so the two tests
// are not interchangeable.
bool NullZone(const int32_t* IA, int32_t rs) { return IA[rs + gw::MODEL] == gm::NULLMODEL; }
bool NullGridPoint(const int32_t* IA, int32_t rs) { return (IA[rs + gw::FLAGS] & gf::NULLGP) != 0; }

// Positive when b lies counter-clockwise from a: (1,0) with (0,1) gives 1. PTINQUAD relies on the
// sign to tell the sides of an edge apart.
double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// Puts a candidate into the slots: before the first slot farther away; slots 1-4 stay in
// order (the old slot 4 drops out), slots 5-10 are replaced in place.
void Insert(ProfileSlots& s, double d, double x, double y, double q) {
  // Only a strictly farther slot stops the search, so among equal distances the earlier candidate
  // keeps its place.
  int k = 1;
  while (k <= 10 && !(s.d[k] > d)) ++k;
  if (k > 10) return;
  // With distances 1, 2, 3, 4 in the first slots, a candidate at 2.5 takes slot 3, the 3 moves to
  // slot 4 and the 4 is lost. The copy runs downward so that no slot is overwritten before it has
  // been moved.
  if (k <= 3) {
    for (int m = 4; m > k; --m) {
      s.d[m] = s.d[m - 1];
      s.x[m] = s.x[m - 1];
      s.y[m] = s.y[m - 1];
      s.q[m] = s.q[m - 1];
    }
  }
  s.d[k] = d;
  s.x[k] = x;
  s.y[k] = y;
  s.q[k] = q;
}

std::string E13(double v) { return ff::E(v, 13, 4, 1); }

}  // namespace

// Decides both the loop bounds and the record words read by PROFSAMP and PROFPREP. A grid-point
// code left out of this list would be treated as a zone quantity.
static bool ProfileOnGridPoints(int32_t code) {
  switch (code) {
    case 1: case 2: case 6: case 7: case 8: case 9: case 12: case 13: case 26: case 27:
    case 28: case 38: case 40: case 47: case 48: case 57: case 58: case 59: case 60: case 61:
    case 69: case 70: case 71: case 72: case 73:
      return true;
    default:
      return false;
  }
}

// Clears ppl first and sets valid last, so a partly read line is not marked valid.
void PROFPARS(Real* A, int32_t* IA, int& k) {
  ppl = PrintProfileLine{};
  int n = 0;
  KWGET("line %", k + 1, n);
  // The keyword is optional: when it is absent the parser flags are reset and k is left alone, so
  // the caller can go on with the same token.
  if (tok.badtok != 0 || tok.nomore != 0 || n != 1) {
    tok.badtok = 0;
    tok.nomore = 0;
    return;
  }
  // x1 y1 x2 y2 at tokens k+2..k+5, n at k+6; k ends on the last token tried.
  const int base = k;
  double* reals[4] = {&ppl.x1, &ppl.y1, &ppl.x2, &ppl.y2};
  for (int m = 0; m < 4; ++m) {
    k = base + 2 + m;
    if (GETREAL(A, IA, k, *reals[m]) != 0) {
      errs.ierflg = 1;
      return;
    }
  }
  k = base + 6;
  if (GETINT(A, IA, k, ppl.n) != 0) {
    errs.ierflg = 1;
    return;
  }
  ppl.valid = 1;
}

// Prints x, y, distance and value for p.n points, both ends included. w selects the word to read;
// gp only says whether that word belongs to grid points.
void PROFLIST(Real* A, int32_t* IA, int32_t w, int32_t gp, std::string_view title) {
  const PrintProfileLine p = ppl;
  if (std::fabs(p.x1 - p.x2) + std::fabs(p.y1 - p.y2) == 0.0) {
    RAISE(err::kZeroSegment);
    return;
  }
  // One point would make the divisor n - 1 below zero.
  if (p.n <= 1) {
    RAISE(err::kSegmentPoints);
    return;
  }
  // Has to precede the loop, because PROFSAMP calls PTINQUAD for the containment test.
  CORNOFF(A, IA);
  // From x = 0 to 10 with n = 5 the step is 2.5, giving 0, 2.5, 5, 7.5 and 10.
  const double dx = (p.x2 - p.x1) / (p.n - 1), dy = (p.y2 - p.y1) / (p.n - 1);
  // PROFSAMP uses the code just to pick the domain, so 1 stands for any grid-point quantity and 3
  // for any zone quantity.
  const int32_t code = gp != 0 ? 1 : 3;
  PAGELINE("      X            Y         Distance   " + ff::A(title, 12), 1, 1);
  PAGEBLNK();
  PAGELINE(" ------------ ------------ ------------ ------------", 1, 2);
  for (int32_t s = 0; s < p.n; ++s) {
    const double x = p.x1 + s * dx, y = p.y1 + s * dy;
    const double d = std::sqrt((x - p.x1) * (x - p.x1) + (y - p.y1) * (y - p.y1));
    double value = 0;
    int32_t none = 1;
    PROFSAMP(A, IA, w, code, x, y, value, none);
    // An ESC (or any error) ends the table: the rows after it would have no sample.
    if (ERRFLG()) break;
    std::string line = E13(x) + E13(y) + E13(d);
    // A point without a sample keeps its row but leaves the value column blank, which sets it
    // apart from a true 0.
    if (none == 0) line += E13(value);
    PAGELINE(line);
  }
  PAGECLR();
}

// found = 1 when (x, y) lies in zone (i, j), edges included; unchanged otherwise. Needs
// CORNOFF.
static void PTINQUAD(Real* A, int32_t* IA, double x, double y, int32_t i, int32_t j, int32_t& found) {
  ZCORNER(A, IA, GPREC(i, j));
  // Kernel corners 1 (i+1,j+1), 2 (i,j+1), 3 (i,j), 4 (i+1,j): c1..c4 from (i,j) round.
  const double cx[5] = {0, gks.zx[3], gks.zx[4], gks.zx[1], gks.zx[2]};
  const double cy[5] = {0, gks.zy[3], gks.zy[4], gks.zy[1], gks.zy[2]};
  // Cheap bounding-box rejection before the cross products. The comparisons are strict, so a point
  // level with an extreme corner goes on to the edge test.
  bool allAbove = true, allBelow = true, allRight = true, allLeft = true;
  for (int c = 1; c <= 4; ++c) {
    allAbove = allAbove && x > cx[c];
    allBelow = allBelow && x < cx[c];
    allRight = allRight && y > cy[c];
    allLeft = allLeft && y < cy[c];
  }
  if (allAbove || allBelow || allRight || allLeft) return;
  // The side of edge 4-1 is the reference, and a point on the opposite side of another edge is
  // rejected. Comparing signs with each other, not with zero, makes the direction of the corners
  // irrelevant. For the unit square and (0.5, 0.5) all four products are 0.5.
  const double r = Cross(cx[1] - cx[4], cy[1] - cy[4], x - cx[4], y - cy[4]);
  for (int e = 1; e <= 3; ++e) {
    const double t = Cross(cx[e + 1] - cx[e], cy[e + 1] - cy[e], x - cx[e], y - cy[e]);
    if (t * r < 0.0) return;
  }
  found = 1;
}

void INV3X3(const double m[3][3], double inv[3][3]) {
  const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
  const double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
  const double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
  const double det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
  // A zero factor turns every entry below into 0, which is how a singular matrix yields the zero
  // matrix.
  const double f = det == 0.0 ? 0.0 : 1.0 / det;
  inv[0][0] = c00 * f;
  inv[1][0] = c01 * f;
  inv[2][0] = c02 * f;
  inv[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * f;
  inv[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * f;
  inv[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * f;
  inv[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * f;
  inv[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * f;
  inv[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * f;
}

// Plane a x + b y + c through slots 1, 2 and the first later slot not nearly in line with
// them (|cos| <= 0.85). status 0 fitted, 1 slot 1 or 2 empty, 2 no third slot.
static void PLANEFIT(const ProfileSlots& s, double& a, double& b, double& c, int32_t& status) {
  a = b = c = 0;
  // Two real candidates are the minimum, because both serve as fixed corners of the plane.
  if (s.d[1] >= kEmpty || s.d[2] >= kEmpty) {
    status = 1;
    return;
  }
  const double ux = s.x[2] - s.x[1], uy = s.y[2] - s.y[1];
  const double ulen = std::sqrt(ux * ux + uy * uy);
  // Insert fills slots from the front, so the first empty one ends the candidates.
  for (int k = 3; k <= 10 && s.d[k] < kEmpty; ++k) {
    const double gx = s.x[k] - s.x[1], gy = s.y[k] - s.y[1];
    const double lens = ulen * std::sqrt(gx * gx + gy * gy);
    // Compares directions from slot 1. With slot 2 along (1,0), a candidate along (2,1) has cosine
    // 0.89 and is skipped, while (1,1) has 0.71 and is used. A narrow triangle would make the
    // slope across the line unreliable.
    if (lens != 0.0 && std::fabs(ux * gx + uy * gy) / lens > 0.85) continue;
    // Each row states a x + b y + c = q for one slot, so the inverse times the three values gives
    // the coefficients.
    const double m[3][3] = {{s.x[1], s.y[1], 1}, {s.x[2], s.y[2], 1}, {s.x[k], s.y[k], 1}};
    double inv[3][3];
    INV3X3(m, inv);
    const double q[3] = {s.q[1], s.q[2], s.q[k]};
    a = inv[0][0] * q[0] + inv[0][1] * q[1] + inv[0][2] * q[2];
    b = inv[1][0] * q[0] + inv[1][1] * q[1] + inv[1][2] * q[2];
    c = inv[2][0] * q[0] + inv[2][1] * q[1] + inv[2][2] * q[2];
    status = 0;
    return;
  }
  status = 2;
}

// One pass over the grid does both jobs, containment and candidate search. The outputs are preset
// to "no value", so the early returns need no further setting.
void PROFSAMP(Real* A, int32_t* IA, int32_t w, int32_t code, double x, double y, double& value,
              int32_t& none) {
  value = 0;
  none = 1;
  ProfileSlots s;
  for (int k = 0; k <= 10; ++k) s.d[k] = kEmpty, s.x[k] = s.y[k] = s.q[k] = 0;
  const bool gp = ProfileOnGridPoints(code);
  const int32_t h = gp ? 1 : 0, nx = grd.izones, ny = grd.jzones;
  int32_t found = 0;
  for (int32_t i = 1; i <= nx + h; ++i)
    for (int32_t j = 1; j <= ny + h; ++j) {
      // Checked on both sides of ESCCHK: the first test respects an error already pending, the
      // second catches one set by the poll.
      if (ERRFLG()) return;
      ESCCHK();
      if (ERRFLG()) return;
      const int32_t rs = GPREC(i, j);
      // The extra row and column visited for grid-point codes have no zone, so the index tests
      // must come before the model lookup.
      const bool zoneLive = i <= nx && j <= ny && !NullZone(IA, rs);
      if (zoneLive && found == 0) PTINQUAD(A, IA, x, y, i, j, found);
      double px = 0, py = 0;
      if (gp) {
        if (NullGridPoint(IA, rs)) continue;
        // Widened to double before adding, so the small second part is not rounded away in single
        // precision.
        px = double(A[rs + gw::X]) + A[rs + gw::XLS];
        py = double(A[rs + gw::Y]) + A[rs + gw::YLS];
      } else {
        if (!zoneLive) continue;
        ZONEMID(A, IA, rs, px, py);
      }
      // Distance is |dx| + |dy|, not the straight-line length: an offset of (3,4) counts as 7.
      // Since w is the word number plus one, the value is read at w - 1.
      Insert(s, std::fabs(px - x) + std::fabs(py - y), px, py, A[rs + w - 1]);
    }
  // Without this test the plane would extrapolate to points outside the grid or inside null zones.
  if (found == 0) return;
  // Distances 0.05 and 0.6 pass, since 0.5 <= 0.6, and the nearest value is used as it is. An
  // exact hit passes with 0, and a lone candidate passes because slot 2 is still at 1E20.
  if (10.0 * s.d[1] <= s.d[2]) {
    value = s.q[1];
    none = 0;
    return;
  }
  double a = 0, b = 0, c = 0;
  int32_t status = 0;
  PLANEFIT(s, a, b, c, status);
  if (status == 2) {
    // Every candidate in line with the first two: a third point a quarter turn off the
    // line, carrying the nearest value, makes the plane constant across the line.
    s.x[3] = s.x[1] - (s.y[2] - s.y[1]);
    // For slots 1 and 2 at (0,0) and (2,0) the made-up point is (0,2), at a right angle and so
    // within the cosine limit.
    s.y[3] = s.y[1] + (s.x[2] - s.x[1]);
    s.q[3] = s.q[1];
    PLANEFIT(s, a, b, c, status);
  }
  if (status != 0) return;
  value = a * x + b * y + c;
  none = 0;
}

void PROFPREP(Real* A, int32_t* IA, int32_t code) {
  const bool gp = ProfileOnGridPoints(code);
  const int32_t h = gp ? 1 : 0;
  for (int32_t i = 1; i <= grd.izones + h; ++i)
    for (int32_t j = 1; j <= grd.jzones + h; ++j) {
      const int32_t rs = GPREC(i, j);
      Real& w30 = A[rs + gw::SCRATCH];
      int32_t& mark = IA[rs + gw::SCRATCH + 1];
      if (gp) {
        if (NullGridPoint(IA, rs)) {
          mark = 1;
          continue;
        }
        // Velocities are divided by crdt only when creep is configured and the step is not zero,
        // which keeps the division defined.
        if ((code == 8 || code == 9) && cfg.icreep != 0 && sc.crdt != 0.0) {
          w30 = static_cast<Real>(A[rs + (code == 8 ? gw::XVEL : gw::YVEL)] / sc.crdt);
        } else if (code != 8 && code != 9) {
          mark = 0;
        }
        continue;
      }
      if (NullZone(IA, rs)) {
        mark = 1;
        continue;
      }
      mark = 0;
      // Needed even for codes that ignore st: ZSTRAIN reads the two pair flags set here and does
      // not set them itself.
      const ZoneStress st = ZSTRAVG(A, IA, rs);  // sets ioffab, ioffcd
      const double pp = A[rs + gw::PP];
      auto put = [&](double v) { w30 = static_cast<Real>(v); };
      switch (code) {
        // ZSRATIO adds pore pressure to the szz it is given, so it gets a local copy.
        case -1: {
          double szz = st.szz, v = 0;
          ZSRATIO(A, IA, rs, st.sxx, st.syy, st.sxy, szz, v);
          put(v);
          break;
        }
        case 3: put(st.sxx); break;
        case 4: put(st.syy); break;
        case 5: put(st.sxy); break;
        case 10: put(st.szz); break;
        case 11: put(std::fabs(ZPRINS(A, IA, rs, 1) - ZPRINS(A, IA, rs, 2))); break;
        // Maps codes 29, 30 and 31 to kinds 1, 2 and 3 of ZPRINS: smaller principal stress, larger
        // one, and angle.
        case 29: case 30: case 31: put(ZPRINS(A, IA, rs, code - 28)); break;
        case 32: put(ZSTRAIN(A, IA, rs, zqs.i3dstr ? 7 : 1)); break;
        case 33: put(ZSTRAIN(A, IA, rs, zqs.i3dstr ? 8 : 2)); break;
        case 34: put(ZSTRAIN(A, IA, rs, 3)); break;
        case 35: put(ZSTRAIN(A, IA, rs, 4)); break;
        case 39: put(ZHEAD(A, IA, rs)); break;
        case 49: case 50: case 51: case 52:
          if (cfg.idynam != 0) {
            const int32_t f = code == 49 ? cfg.ofdsxx : code == 50 ? cfg.ofdsxy : code == 51 ? cfg.ofdsyy : cfg.ofdszz;
            w30 = A[rs + OPTW(f)];
          }
          break;
        // Codes 53, 55 and 56 add pore pressure to a normal stress, so -100 with a pressure of 30
        // gives -70. Shear, code 54, is unaffected by it.
        case 53: put(st.sxx + pp); break;
        case 54: put(st.sxy); break;
        case 55: put(st.syy + pp); break;
        case 56: put(st.szz + pp); break;
        default: break;
      }
    }
  // The request for the three-dimensional measure lasts for one fill and must be set again before
  // the next.
  zqs.i3dstr = 0;
}
