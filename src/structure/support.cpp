// Supports: compression-only props across an opening, between the nearest grid
// boundaries on either side of a point. STRUCTURE SUPPORT, the property look-up before
// stepping and the force law of every step.
#include <algorithm>
#include <cmath>
#include <string>

#include "frame/alloc.h"
#include "frame/console.h"
#include "frame/constants.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "frame/tokens.h"
#include "grid/recaddr.h"
#include "grid/table.h"
#include "grid/zonegeom.h"
#include "records/gridrec.h"
#include "records/gpb.h"
#include "structure/strcmd.h"
#include "structure/structure.h"

namespace {

// SUPPCMD pushes a head record on the support list and chains further parallel members to it
// through NEXTSUB. SUPPGEO fixes each end as a boundary edge and a weight between its two grid
// points, so the ends move with the grid. SUPPROP must turn property numbers into record addresses
// before SUPPFORC runs, as a head without one is skipped. Coordinates are the sum of two stored
// words, taken in double.
double GX(const Real* A, int32_t rs) { return double(A[rs + gw::X]) + A[rs + gw::XLS]; }
double GY(const Real* A, int32_t rs) { return double(A[rs + gw::Y]) + A[rs + gw::YLS]; }

// Record start of the second grid point of an edge.
int32_t Second(int32_t rs, int32_t dir) { return rs + (dir == 0 ? grd.ioffi : grd.ioffj); }

// One crossing of the support line with a boundary edge.
struct Crossing {
  // Signed distance along the axis from the support point. An rs of 0 means no crossing yet, and w
  // is the share of the edge's first grid point.
  double c;
  int32_t rs = 0, dir = 0;
  double w = 0;
};

// Options of a new support.
struct SupportOptions {
  // A width of 0 gives a single member, and segment then has no effect.
  double angle = 90, width = 0;
  int32_t segment = 5, prop = 1;
};

bool ReadOptions(Real* A, int32_t* IA, SupportOptions& o) {
  // Words are taken in pairs, so "---" skips the token after it as well.
  for (int k = 5; !TOKEN(k).empty(); k += 2) {
    const int n = StrWord("angle width segment property --- %", k);
    bool ok = true;
    switch (n) {
      case 1: ok = StrReal(A, IA, k + 1, o.angle); break;
      case 2: ok = StrReal(A, IA, k + 1, o.width); break;
      case 3: ok = StrInt(A, IA, k + 1, o.segment); break;
      case 4: ok = StrInt(A, IA, k + 1, o.prop); break;
      case 5: break;
      default:
        tok.lstarg = k - 1;
        RAISE(err::kBadKeyword);
        return false;
    }
    if (!ok) return false;
  }
  return true;
}

// The support group whose centre is nearest (x, y); 0 when there is none.
int32_t Nearest(Real* A, int32_t* IA, double x, double y) {
  int32_t best = 0;
  double dbest = 0;
  for (int32_t s = IA[mp.istpnt + stb::SUPPORTS]; s != 0; s = IA[s + sup::LINK]) {
    double x1, y1, x2, y2;
    SUPPENDS(A, IA, s, x1, y1, x2, y2);
    const double d = std::hypot(0.5 * (x1 + x2) - x, 0.5 * (y1 + y2) - y);
    // Strictly less, so on a tie the support met first, which is the newer one, is kept.
    if (best == 0 || d < dbest) {
      best = s;
      dbest = d;
    }
  }
  return best;
}

void Remove(Real* A, int32_t* IA, int32_t s) {
  for (int32_t sub = IA[s + sup::NEXTSUB]; sub != 0;) {
    // Read before its record is freed. The head goes last because it holds the start of this
    // chain.
    const int32_t next = IA[sub + sup::NEXTSUB];
    FREEMEM(A, IA, sup::SIZE, sub);
    sub = next;
  }
  LNKFREE(A, IA, s, IA[mp.istpnt + stb::SUPPORTS], sup::SIZE);
}

}  // namespace

void SUPPENDS(Real* A, int32_t* IA, int32_t s, double& x1, double& y1, double& x2,
              double& y2) {
  // The weight belongs to the first grid point: 0.25 puts the end three quarters of the way to the
  // second.
  const auto end = [&](int wGp, int wW, int wDir, double& x, double& y) {
    const int32_t p = IA[s + wGp], q = Second(p, IA[s + wDir]);
    const double w = A[s + wW];
    x = w * GX(A, p) + (1 - w) * GX(A, q);
    y = w * GY(A, p) + (1 - w) * GY(A, q);
  };
  end(sup::GPPOS, sup::WPOS, sup::DIRPOS, x1, y1);
  end(sup::GPNEG, sup::WNEG, sup::DIRNEG, x2, y2);
}

static bool SUPPGEO(Real* A, int32_t* IA, int32_t s, double x, double y, double c, double sn,
                    int32_t prop) {
  IA[s + sup::PROPNO] = prop;
  A[s + sup::COS] = static_cast<Real>(c);
  A[s + sup::SIN] = static_cast<Real>(sn);
  // Unit vector across the axis; the sign of a point's component along it tells the side of the
  // support line.
  const double tx = -sn, ty = c;
  Crossing pos{1.0e20}, neg{-1.0e20};
  // Tests the edge from (i,j) in direction dir, with the two zones beside it.
  const auto test = [&](int32_t i, int32_t j, int32_t dir, bool out1, bool out2) {
    if (out1 == out2) return false;
    const int32_t r1 = GPREC(i, j), r2 = Second(r1, dir);
    const double g1x = GX(A, r1) - x, g1y = GY(A, r1) - y;
    const double g2x = GX(A, r2) - x, g2y = GY(A, r2) - y;
    const double t1 = g1x * tx + g1y * ty, t2 = g2x * tx + g2y * ty;
    // Equal signs mean the edge lies on one side of the line. A zero passes, so an edge that just
    // touches the line counts.
    if (t1 * t2 > 0) return false;
    const double c1 = g1x * c + g1y * sn, c2 = g2x * c + g2y * sn;
    const double a1 = std::fabs(t1), a2 = std::fabs(t2);
    double cc = c1, w = 1;
    // With t1 -1 and t2 3 the crossing lies a quarter of the way along the edge and w is 0.75.
    // When both are 0 the edge runs along the line and its first point is taken.
    if (a1 + a2 != 0) {
      cc = c1 + (c2 - c1) * a1 / (a1 + a2);
      w = a2 / (a1 + a2);
    }
    // The nearest crossing on either side is kept; one exactly at the point counts as positive.
    if (cc >= 0) {
      if (cc < pos.c) pos = {cc, r1, dir, w};
    } else if (cc > neg.c) {
      neg = {cc, r1, dir, w};
    }
    return true;
  };
  for (int32_t i = 1; i <= grd.igpts; ++i) {
    for (int32_t j = 1; j <= grd.jgpts; ++j) {
      if (i < grd.igpts &&
          test(i, j, 0, ZONEOUT(A, IA, i, j), ZONEOUT(A, IA, i, j - 1)))
        continue;
      if (j < grd.jgpts) test(i, j, 1, ZONEOUT(A, IA, i, j), ZONEOUT(A, IA, i - 1, j));
    }
  }
  // PROPNO, COS and SIN are already written here, so on false the caller has to give the record
  // back.
  if (pos.rs == 0 || neg.rs == 0) return false;
  IA[s + sup::GPPOS] = pos.rs;
  A[s + sup::WPOS] = static_cast<Real>(pos.w);
  IA[s + sup::DIRPOS] = pos.dir;
  IA[s + sup::GPNEG] = neg.rs;
  A[s + sup::WNEG] = static_cast<Real>(neg.w);
  IA[s + sup::DIRNEG] = neg.dir;
  return true;
}

void SUPPCMD(Real* A, int32_t* IA) {
  BUSYMSG(A, IA, 1);
  double x = 0, y = 0;
  if (!StrReal(A, IA, 3, x) || !StrReal(A, IA, 4, y)) return;
  if (StrWord("remove delete %", 5) != 0) {
    const int32_t s = Nearest(A, IA, x, y);
    if (s == 0) {
      RAISE(err::kNoSupport);
      return;
    }
    Remove(A, IA, s);
    BUSYMSG(A, IA, 2);
    return;
  }
  SupportOptions o;
  if (!ReadOptions(A, IA, o)) return;
  int32_t s = 0;
  GETMEM(A, IA, sup::SIZE, s);
  if (ERRFLG()) return;
  IA[s + sup::LINK] = IA[mp.istpnt + stb::SUPPORTS];
  IA[mp.istpnt + stb::SUPPORTS] = s;
  const double a = o.angle * double(dgtord);
  const double c = std::cos(a), sn = std::sin(a);
  if (!SUPPGEO(A, IA, s, x, y, c, sn, o.prop)) {
    LNKFREE(A, IA, s, IA[mp.istpnt + stb::SUPPORTS], sup::SIZE);
    RAISE(err::kSupportNotCreated);
    return;
  }
  IA[s + sup::COUNT] = 1;
  if (o.width != 0 && o.segment >= 2) {
    // Halving rounds down, so 4 and 5 both give h 2: with width 4 the offsets are -2, -1, 1 and 2.
    // The skipped k == h is the head itself.
    const int32_t h = o.segment / 2;
    const double d = o.width / (2.0 * h);
    for (int32_t k = 0; k <= 2 * h; ++k) {
      if (k == h) continue;
      int32_t sub = 0;
      GETMEM(A, IA, sup::SIZE, sub);
      if (ERRFLG()) return;
      const double off = (k - h) * d;
      // A member without a boundary on both sides is dropped with no error and not counted, so
      // COUNT matches the chain that SUPPFORC divides by.
      if (!SUPPGEO(A, IA, sub, x - off * sn, y + off * c, c, sn, o.prop)) {
        FREEMEM(A, IA, sup::SIZE, sub);
        continue;
      }
      IA[sub + sup::NEXTSUB] = IA[s + sup::NEXTSUB];
      IA[s + sup::NEXTSUB] = sub;
      IA[s + sup::COUNT] += 1;
    }
  }
  BUSYMSG(A, IA, 2);
}

void SUPPROP(Real* A, int32_t* IA) {
  if (mp.istpnt == 0) return;
  for (int32_t s = IA[mp.istpnt + stb::SUPPORTS]; s != 0; s = IA[s + sup::LINK]) {
    // Only heads receive the address; SUPPFORC uses it for the whole chain.
    const int32_t r = SELPFIND(A, IA, IA[s + sup::PROPNO]);
    if (r == 0) {
      RAISE(err::kNoStructProps);
      return;
    }
    IA[s + sup::PROPREC] = r;
  }
}

void SUPPFORC(Real* A, int32_t* IA) {
  if (mp.istpnt == 0) return;
  for (int32_t m = IA[mp.istpnt + stb::SUPPORTS]; m != 0; m = IA[m + sup::LINK]) {
    const int32_t r = IA[m + sup::PROPREC];
    if (r == 0) continue;
    // Members share stiffness and yield force equally. COUNT starts at 1 in SUPPCMD, so the
    // division holds.
    const double a = 1.0 / IA[m + sup::COUNT];
    if (A[r + spw::SPACING] == 0) A[r + spw::SPACING] = 1;
    const double spacing = A[r + spw::SPACING];
    const double kn = A[r + spw::KN];
    double e = a * A[r + spw::YIELD] / spacing;
    // A yield of 0 stands for practically no limit.
    if (e == 0) e = 1.0e20;
    const bool table = kn < 0;
    const int32_t tabno = table ? static_cast<int32_t>(std::fabs(kn)) : 0;
    const double k = a * kn / spacing;
    for (int32_t s = m; s != 0; s = IA[s + sup::NEXTSUB]) {
      const int32_t a1 = IA[s + sup::GPPOS], b1 = Second(a1, IA[s + sup::DIRPOS]);
      const int32_t a2 = IA[s + sup::GPNEG], b2 = Second(a2, IA[s + sup::DIRNEG]);
      const double w1 = A[s + sup::WPOS], w2 = A[s + sup::WNEG];
      const auto mix = [&](int32_t p, int32_t q, double w, int word) {
        return w * A[p + word] + (1 - w) * A[q + word];
      };
      const double u1x = mix(a1, b1, w1, gw::XVEL), u1y = mix(a1, b1, w1, gw::YVEL);
      const double u2x = mix(a2, b2, w2, gw::XVEL), u2y = mix(a2, b2, w2, gw::YVEL);
      // With ilarge set the axis follows the current ends, pointing from the negative to the
      // positive one; otherwise it keeps the direction given at creation.
      if (sc.ilarge != 0) {
        const double px = w1 * GX(A, a1) + (1 - w1) * GX(A, b1) -
                          (w2 * GX(A, a2) + (1 - w2) * GX(A, b2));
        const double py = w1 * GY(A, a1) + (1 - w1) * GY(A, b1) -
                          (w2 * GY(A, a2) + (1 - w2) * GY(A, b2));
        const double len = std::hypot(px, py);
        if (len == 0) {
          RAISE(err::kZeroLength);
          return;
        }
        A[s + sup::COS] = static_cast<Real>(px / len);
        A[s + sup::SIN] = static_cast<Real>(py / len);
      }
      const double c = A[s + sup::COS], sn = A[s + sup::SIN];
      // Positive when the ends move apart, hence the subtraction below: NDISP grows as the opening
      // closes.
      double dn = (u1x - u2x) * c + (u1y - u2y) * sn;
      double ds = (u1x - u2x) * sn - (u1y - u2y) * c;
      // Without idynon the velocity itself serves as the displacement of one step.
      if (cfg.idynon != 0) {
        dn *= sc.dyndt;
        ds *= sc.dyndt;
      }
      const double old = A[s + sup::NFORCE];
      double un = A[s + sup::NDISP] - dn;
      double us = A[s + sup::SDISP] - ds;
      double f = 0, fs = 0;
      if (table) {
        // The table gives the force from the total closure; neither the spacing nor the yield
        // limit is applied to it.
        double t = 0;
        TABLOOK(A, IA, un, tabno, t);
        f = t * a;
      } else {
        // Works by increments: with k 100, old 3 and dn 0.01, f becomes 2.
        f = old - dn * k;
      }
      // An opening prop drops to zero force instead of pulling, while un goes on following the
      // movement.
      if (f <= 0) f = 0;
      if (!table) {
        f = std::min(f, e);
        // Compares the incremental force with that of the total closure. With k 100, old 0, stored
        // closure 0.05 and 0.01 more in this step, f is 1 but t is 6, so the step is undone and no
        // force acts. f > old also rules out k being 0 in e / k.
        if (f > 0 && f < e && f > old) {
          const double t = un <= e / k ? k * un : e;
          // Closing back to no closure gives t = 0: nothing to compare with.
          if (t > 0 && (t - f) / t > 0.01 && old == 0) {
            un = A[s + sup::NDISP];
            us = A[s + sup::SDISP];
            f = fs = 0;
          }
        }
      }
      A[s + sup::NFORCE] = static_cast<Real>(f);
      A[s + sup::SFORCE] = static_cast<Real>(fs);
      A[s + sup::NDISP] = static_cast<Real>(un);
      A[s + sup::SDISP] = static_cast<Real>(us);
      if (prg.ilogon != 0 && sc.ncycle % 10 == 0)
        LogWriteLine(" sup" + ff::I(s, 8) + " t=" + ff::E(sc.dytime, 11, 3, 1) + " un" +
                     ff::E(un, 11, 3, 1) + " fn" + ff::E(f, 11, 3, 1) + " us" +
                     ff::E(us, 11, 3, 1) + " fs" + ff::E(fs, 11, 3, 1));
      // The force pushes the positive end outward and the negative end the opposite way. Each
      // end's weights sum to 1, so the four shares cancel apart from rounding.
      const double fx = f * c + fs * sn, fy = f * sn - fs * c;
      const auto add = [&](int32_t p, double w) {
        A[p + gw::XFORCE] = static_cast<Real>(A[p + gw::XFORCE] + w * fx);
        A[p + gw::YFORCE] = static_cast<Real>(A[p + gw::YFORCE] + w * fy);
      };
      add(a1, w1);
      add(b1, 1 - w1);
      add(a2, -w2);
      add(b2, -(1 - w2));
    }
  }
}
