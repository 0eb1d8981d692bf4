// GENERATE ADJUST: smoothing of the grid interior ("adjust"), and fitting of the grid to
// a circle, a line segment, an arc or the polyline of an x-y table: grid points near the
// shape are moved onto it and marked, so that the shape becomes a boundary of zones.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/keywords.h"
#include "frame/tokens.h"
#include "grid/bpath.h"
#include "grid/generate.h"
#include "grid/recaddr.h"
#include "grid/zonegeom.h"
#include "records/gridrec.h"
#include "grid/table.h"
#include "records/gpb.h"

namespace {

constexpr double kPi = std::numbers::pi;

struct Point {
  double x = 0, y = 0;
};

// Tests a token against a dictionary and lowers the lookup flags afterwards, so a miss is no error
// and the next dictionary can be tried on the same token.
bool IsWord(const char* dict, int k, int& n) {
  KWMATCH(dict, k, n);
  const bool hit = tok.badtok == 0 && tok.nomore == 0;
  tok.nomore = 0;
  tok.badtok = 0;
  return hit;
}

// Grid records by (i,j); positions read as base + large-strain part.
struct GridView {
  Real* A;
  int32_t* IA;
  // These count zones; grid points run to nx + 1 and ny + 1.
  int32_t nx = grd.izones, ny = grd.jzones;

  int32_t S(int32_t i, int32_t j) const { return GPREC(i, j); }
  // Index into the work arrays, counted from 0 row by row, unlike S, which is an address in the
  // main arrays. With nx = 4, point (2,3) gives 1 + 2 * 5 = 11.
  size_t R(int32_t i, int32_t j) const { return size_t(i - 1) + size_t(j - 1) * size_t(nx + 1); }
  size_t Records() const { return size_t(nx + 1) * size_t(ny + 1); }
  Point Pos(int32_t i, int32_t j) const {
    const int32_t s = S(i, j);
    return {double(A[s + gw::X]) + A[s + gw::XLS], double(A[s + gw::Y]) + A[s + gw::YLS]};
  }
  // The whole position goes into the base words and the large-strain words are zeroed; otherwise
  // Pos would add the old part to the new position.
  void Put(int32_t i, int32_t j, Point p) const {
    const int32_t s = S(i, j);
    A[s + gw::X] = static_cast<Real>(p.x);
    A[s + gw::XLS] = 0;
    A[s + gw::Y] = static_cast<Real>(p.y);
    A[s + gw::YLS] = 0;
  }
  int32_t& Flags(int32_t i, int32_t j) const { return IA[S(i, j) + gw::FLAGS]; }
  bool Marked(int32_t i, int32_t j) const { return (Flags(i, j) & gf::MARKED) != 0; }
  bool NullZone(int32_t i, int32_t j) const { return IA[S(i, j) + gw::MODEL] == gm::NULLMODEL; }
};

// ---------------------------------------------------------------------------------------
// Smoothing.

void Smooth(const GridView& g) {
  // Only points with four non-null zones around them and no mark may move, so outlines and marked
  // shapes keep their form. This is settled once, since smoothing changes neither masks nor marks.
  std::vector<char> movable(g.Records(), 0);
  for (int32_t j = 2; j <= g.ny; ++j)
    for (int32_t i = 2; i <= g.nx; ++i)
      movable[g.R(i, j)] = GPZMASK(g.A, g.IA, i, j) == 15 && !g.Marked(i, j);
  std::vector<Point> change(g.Records());
  // Each pass moves a point half way to the mean of its four neighbours: x = 1.0 with a mean of
  // 1.4 becomes 1.2. All changes are worked out before any is applied, so the result does not
  // depend on the order of the loops.
  for (int pass = 0; pass < 20; ++pass) {
    for (int32_t j = 2; j <= g.ny; ++j)
      for (int32_t i = 2; i <= g.nx; ++i) {
        if (!movable[g.R(i, j)]) continue;
        const Point p = g.Pos(i, j), l = g.Pos(i - 1, j), r = g.Pos(i + 1, j),
                    d = g.Pos(i, j - 1), u = g.Pos(i, j + 1);
        change[g.R(i, j)] = {0.5 * (0.25 * (l.x + r.x + d.x + u.x) - p.x),
                             0.5 * (0.25 * (l.y + r.y + d.y + u.y) - p.y)};
      }
    for (int32_t j = 2; j <= g.ny; ++j)
      for (int32_t i = 2; i <= g.nx; ++i) {
        if (!movable[g.R(i, j)]) continue;
        const Point p = g.Pos(i, j), c = change[g.R(i, j)];
        g.Put(i, j, {p.x + c.x, p.y + c.y});
      }
  }
}

// ---------------------------------------------------------------------------------------
// Shapes and their queries.

enum class Kind { kNone, kCircle, kLine, kArc, kPoly };

// The target of the fit, filled by SetUp except for tol, which must be set beforehand. A kind left
// at kNone means there is nothing to fit.
struct Shape {
  Kind kind = Kind::kNone;
  Point c;                  // circle or arc centre; line start
  Point p2;                 // line end
  Point start, end;         // arc end points
  double len = 0;           // radius; line length
  Point u, n;               // line direction and left normal; arc: u to the start point
  double sweep = 0;         // arc sweep (radians)
  std::vector<Point> pts;   // polyline points
  std::vector<Point> tan, nrm;  // polyline segment tangents and left normals
  std::vector<double> seg;  // polyline segment lengths
  bool closed = false;
  bool zeroSegment = false;
  double tol = 0;
};

// The answer to one query. The sign of normal tells the side: negative inside a circle or arc
// radius, or to the right of a line's direction. A zero beyond means the point lies alongside the
// shape, and a negative vdist means no interior vertex was involved.
struct Hit {
  Point nearest;
  double normal = 0;     // signed distance across the shape
  double beyond = 0;     // distance past the shape's ends
  double vdist = -1;     // polyline: distance to the interior vertex that is nearest
  Point vertex;
};

double Dist(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// For centre (0,0) and radius 5, the point (6,8) has d = 10, so normal is 5 and nearest is (3,4).
void QueryCircle(const Shape& s, double radius, Point p, Hit& h) {
  const double d = Dist(p, s.c);
  // The centre has no direction to the rim, so it is given itself as the nearest point and a move
  // would leave it in place.
  if (d == 0) {
    h.normal = -radius;
    h.nearest = s.c;
    return;
  }
  h.normal = d - radius;
  h.nearest = {s.c.x + radius * (p.x - s.c.x) / d, s.c.y + radius * (p.y - s.c.y) / d};
}

// Splits the offset from the start into a part along the line and a part across it. For the line
// (0,0) to (4,0), the point (6,1) gives normal 1, beyond 2 and nearest (4,0); normal stays the
// distance to the endless line.
void QueryLine(const Shape& s, Point p, Hit& h) {
  const double dx = p.x - s.c.x, dy = p.y - s.c.y;
  h.normal = dx * s.n.x + dy * s.n.y;
  const double t = dx * s.u.x + dy * s.u.y;
  if (t < 0) {
    h.nearest = s.c;
    h.beyond = -t;
  } else if (t > s.len) {
    h.nearest = s.p2;
    h.beyond = t - s.len;
  } else {
    h.nearest = {s.c.x + t * s.u.x, s.c.y + t * s.u.y};
  }
}

void QueryArc(const Shape& s, Point p, Hit& h) {
  const double dx = p.x - s.c.x, dy = p.y - s.c.y;
  const double d = std::hypot(dx, dy);
  if (d == 0) {
    h.normal = -s.len;
    h.beyond = s.len;
    h.nearest = s.c;
    return;
  }
  h.normal = d - s.len;
  // Angle from the start direction, anticlockwise, from the cross and dot products. Wrapping it
  // into 0 to 2 pi lets it be compared directly with the sweep.
  double r = std::atan2(s.u.x * dy - s.u.y * dx, s.u.x * dx + s.u.y * dy);
  if (r < 0) r += 2 * kPi;
  // Outside the sweep the nearer end is chosen by splitting the gap at its middle. For a 90 degree
  // sweep that is 45 + 180 = 225: a point at 200 goes to the end, 110 degrees beyond it, and one
  // at 300 to the start, 60 degrees beyond.
  if (r <= s.sweep) {
    h.nearest = {s.c.x + s.len * dx / d, s.c.y + s.len * dy / d};
  } else if (r < s.sweep / 2 + kPi) {
    h.nearest = s.end;
    h.beyond = s.len * (r - s.sweep);
  } else {
    h.nearest = s.start;
    h.beyond = s.len * (2 * kPi - r);
  }
}

// Works in two steps: find the polyline point closest in the sense below, then measure against the
// one or two segments that meet there. False means an error has been raised.
bool QueryPoly(const Shape& s, Point p, Hit& h) {
  // A segment without length has no direction to measure against. SetUp only notes it; the error
  // comes with the first query.
  if (s.zeroSegment) {
    RAISE(err::kTablePointsCoincide);
    return false;
  }
  const int m = static_cast<int>(s.pts.size());
  // Nearest feature: a point, or a segment standing for its nearer end.
  double best = 1e20;
  int v = -1;
  for (int k = 0; k < m; ++k) {
    const double dx = p.x - s.pts[k].x, dy = p.y - s.pts[k].y;
    const double d = std::hypot(dx, dy);
    double dist = d;
    int cand = k;
    if (k < m - 1) {
      const double e = dx * s.tan[k].x + dy * s.tan[k].y;
      const double b = std::fabs(dx * s.nrm[k].x + dy * s.nrm[k].y);
      // A segment competes only when the foot of the perpendicular falls strictly inside it and is
      // closer than the segment's start. It then stands for its nearer end: with length 10 and e =
      // 6 the far end is taken, with e = 3 the start.
      if (!(e <= 0 || e >= s.seg[k] || d <= b)) {
        dist = b;
        cand = s.seg[k] - e <= e ? k + 1 : k;
      }
    }
    if (dist < best) {
      best = dist;
      v = cand;
    }
  }
  // No feature was closer than the starting limit; a polyline without points ends here too.
  if (v < 0) {
    RAISE(err::kRezoneGeometry);
    return false;
  }
  int sb = -1, sa = -1;  // segments ending and starting at the chosen point
  // The first and last points of a closed polyline are the same corner, so it is handled as a
  // joint between the last segment and the first, without free ends.
  if (s.closed && (v == 0 || v == m - 1)) {
    v = 0;
    sb = m - 2;
    sa = 0;
  } else {
    if (v > 0) sb = v - 1;
    if (v < m - 1) sa = v;
  }
  const Point V = s.pts[v];
  // p is the distance along a segment and q the signed distance across it. Those for sb count from
  // that segment's start, those for sa from V, so V is at pb = seg[sb] and at pa = 0.
  double pb = 0, qb = 0, pa = 0, qa = 0;
  if (sb >= 0) {
    const Point o = s.pts[sb];
    pb = (p.x - o.x) * s.tan[sb].x + (p.y - o.y) * s.tan[sb].y;
    qb = (p.x - o.x) * s.nrm[sb].x + (p.y - o.y) * s.nrm[sb].y;
  }
  if (sa >= 0) {
    pa = (p.x - V.x) * s.tan[sa].x + (p.y - V.y) * s.tan[sa].y;
    qa = (p.x - V.x) * s.nrm[sa].x + (p.y - V.y) * s.nrm[sa].y;
  }
  auto footB = [&] { return Point{s.pts[sb].x + pb * s.tan[sb].x, s.pts[sb].y + pb * s.tan[sb].y}; };
  auto footA = [&] { return Point{V.x + pa * s.tan[sa].x, V.y + pa * s.tan[sa].y}; };
  // Only one segment meets here, so this is a free end: passing it sets beyond, and normal still
  // refers to the segment's endless line.
  if (sa < 0) {
    h.normal = qb;
    if (pb > s.seg[sb]) {
      h.nearest = V;
      h.beyond = pb - s.seg[sb];
    } else {
      h.nearest = footB();
    }
  } else if (sb < 0) {
    h.normal = qa;
    if (pa < 0) {
      h.nearest = V;
      h.beyond = -pa;
    } else {
      h.nearest = footA();
    }
  } else {
    h.vdist = Dist(p, V);
    h.vertex = V;
    const bool onB = pb >= 0 && pb <= s.seg[sb];
    const bool onA = pa >= 0 && pa <= s.seg[sa];
    // Inside a bend the point projects onto both segments; the closer one wins, and a tie goes to
    // the segment that starts at V.
    if (onA && onB) {
      if (std::fabs(qb) < std::fabs(qa)) {
        h.nearest = footB();
        h.normal = qb;
      } else {
        h.nearest = footA();
        h.normal = qa;
      }
    } else if (!onA && !onB) {  // outside a convex corner
      h.nearest = V;
      // The distance is that to the corner itself. Its sign comes from the segment whose end the
      // point overshoots less.
      const double sign = std::fabs(pa) <= pb - s.seg[sb] ? qa : qb;
      h.normal = sign < 0 ? -h.vdist : h.vdist;
    } else if (onA) {
      h.nearest = footA();
      h.normal = qa;
    } else {
      h.nearest = footB();
      h.normal = qb;
    }
  }
  return true;
}

bool Query(const Shape& s, Point p, Hit& h) {
  // Clears values from an earlier query; the shape queries set beyond and vdist only in some
  // branches.
  h = Hit{};
  switch (s.kind) {
    case Kind::kCircle: QueryCircle(s, s.len, p, h); return true;
    case Kind::kLine: QueryLine(s, p, h); return true;
    case Kind::kArc: QueryArc(s, p, h); return true;
    case Kind::kPoly: return QueryPoly(s, p, h);
    default: return true;
  }
}

// Reads the reals of tokens first.. into v; false with the getter's code raised.
bool ReadReals(Real* A, int32_t* IA, int first, double* v, int count) {
  for (int k = 0; k < count; ++k) {
    // Flags left by an earlier lookup are lowered before each token.
    tok.nomore = 0;
    tok.badtok = 0;
    if (GETREAL(A, IA, first + k, v[k])) {
      errs.ierflg = 1;
      return false;
    }
  }
  return true;
}

// Reads the shape of the line (word 1 circle, 2 line, 3 arc, 4 table); false with the
// error raised.
bool SetUp(Real* A, int32_t* IA, int word, Shape& s) {
  double v[5] = {};
  switch (word) {
    case 1:
      // Token 2 is the shape word, so the numbers start at token 3.
      if (!ReadReals(A, IA, 3, v, 3)) return false;
      s.kind = Kind::kCircle;
      s.c = {v[0], v[1]};
      s.len = v[2];
      return true;
    case 2: {
      if (!ReadReals(A, IA, 3, v, 4)) return false;
      s.c = {v[0], v[1]};
      s.p2 = {v[2], v[3]};
      s.len = Dist(s.c, s.p2);
      // A line shorter than the tolerance gives no usable direction for u and n.
      if (s.len < s.tol) {
        RAISE(err::kZeroSegment);
        return false;
      }
      s.kind = Kind::kLine;
      s.u = {(v[2] - v[0]) / s.len, (v[3] - v[1]) / s.len};
      // The direction turned a quarter anticlockwise: u = (1,0) gives n = (0,1), so points to the
      // left have a positive normal.
      s.n = {-s.u.y, s.u.x};
      return true;
    }
    case 3: {
      if (!ReadReals(A, IA, 3, v, 5)) return false;
      s.c = {v[0], v[1]};
      const Point st{v[2], v[3]};
      const double theta = v[4];
      s.len = Dist(st, s.c);
      // A full turn has no ends, so the arc becomes a circle through the given point.
      if (theta >= 360) {
        s.kind = Kind::kCircle;
        return true;
      }
      if (!(s.len > 0)) {
        RAISE(err::kBadRadius);
        return false;
      }
      double a0 = std::atan2(st.y - s.c.y, st.x - s.c.x);
      double sweep = theta;
      // QueryArc expects an anticlockwise sweep, so the arc is described from its other end. With
      // the typed point at 90 degrees and an angle of -90, a0 becomes 0 and the sweep 90; start is
      // then computed from a0 and the typed point becomes the end.
      if (theta <= 0) {  // turned round: a negative angle sweeps clockwise from the point
        a0 += theta * kPi / 180.0;
        sweep = std::fabs(theta);
      }
      s.kind = Kind::kArc;
      s.sweep = sweep * kPi / 180.0;
      s.u = {std::cos(a0), std::sin(a0)};
      s.start = theta <= 0 ? Point{s.c.x + s.len * s.u.x, s.c.y + s.len * s.u.y} : st;
      const double a1 = a0 + s.sweep;
      s.end = {s.c.x + s.len * std::cos(a1), s.c.y + s.len * std::sin(a1)};
      return true;
    }
    default: {
      int32_t n = 0;
      tok.nomore = 0;
      tok.badtok = 0;
      if (GETINT(A, IA, 3, n)) {
        errs.ierflg = 1;
        return false;
      }
      int32_t header = 0;
      int32_t p = TABFIND(A, IA, n, header);
      if (header == 0) {
        RAISE(err::kTableRange);
        return false;
      }
      // The points are copied in the order of the table's links, which becomes the direction of
      // the polyline.
      for (; p != 0; p = IA[p + tbp::LINK]) s.pts.push_back({A[p + tbp::X], A[p + tbp::Y]});
      // The kind is still kNone here, and GENADJ then reports success without touching the grid.
      if (s.pts.size() == 1) return true;  // a single point moves nothing
      s.kind = Kind::kPoly;
      for (size_t k = 0; k + 1 < s.pts.size(); ++k) {
        const double l = Dist(s.pts[k], s.pts[k + 1]);
        s.seg.push_back(l);
        if (l == 0) {
          s.zeroSegment = true;
          // Empty entries keep tan and nrm in step with seg, since all three are read with the
          // same segment number.
          s.tan.push_back({});
          s.nrm.push_back({});
          continue;
        }
        const Point t{(s.pts[k + 1].x - s.pts[k].x) / l, (s.pts[k + 1].y - s.pts[k].y) / l};
        s.tan.push_back(t);
        s.nrm.push_back({-t.y, t.x});
      }
      s.closed = s.pts.size() >= 2 && Dist(s.pts.back(), s.pts.front()) < s.tol;
      return true;
    }
  }
}

// ---------------------------------------------------------------------------------------
// Fitting.

class Fitter {
 public:
  // Keeps references to the view and the shape, which must outlive it. The work arrays have one
  // entry per grid point, addressed with GridView::R.
  Fitter(const GridView& g, const Shape& s)
      : g_(g), s_(s), cand_(g.Records(), 0), moved_(g.Records(), 0), count_(g.Records(), 0) {}

  // Runs the fit; false with the error raised (the caller puts the grid back).
  bool Run() {
    // The order matters: the moves need the candidates, the counts need the moved positions, and
    // Diagonals needs the counts of all zones before it picks a corner. Squashed comes last and
    // repeats, since moving one corner changes the zones around it.
    if (!Candidates()) return false;
    MoveCandidates();
    Unfold();
    Count();
    if (!Diagonals()) return false;
    for (int pass = 0; pass < 6; ++pass)
      if (!Squashed()) return false;
    return true;
  }

 private:
  const GridView& g_;
  const Shape& s_;
  std::vector<char> cand_, moved_;
  std::vector<int32_t> count_;

  bool QueryAt(int32_t i, int32_t j, Hit& h) { return Query(s_, g_.Pos(i, j), h); }

  // Places a grid point for good: the mark keeps later phases from choosing it again, and moved_
  // tells this command's points from those marked earlier.
  void MoveTo(int32_t i, int32_t j, Point p) {
    g_.Put(i, j, p);
    g_.Flags(i, j) |= gf::MARKED;
    moved_[g_.R(i, j)] = 1;
  }

  // Phase 1: grid points on the shape, and the nearer end of every zone edge it crosses.
  bool Candidates() {
    for (int32_t j = 1; j <= g_.ny; ++j)
      for (int32_t i = 1; i <= g_.nx; ++i) {
        if (g_.NullZone(i, j)) continue;
        // a, d, b, c
        const int32_t ci[4] = {i, i, i + 1, i + 1}, cj[4] = {j, j + 1, j, j + 1};
        Hit h[4];
        for (int k = 0; k < 4; ++k)
          if (!QueryAt(ci[k], cj[k], h[k])) {
            // The zone being examined goes with the error that the query raised.
            errs.ierri = i;
            errs.ierrj = j;
            return false;
          }
        // A grid point already on the shape needs no crossing edge, but it must lie within the
        // ends as well as close across.
        for (int k = 0; k < 4; ++k)
          if (std::fabs(h[k].normal) < s_.tol && h[k].beyond < s_.tol) cand_[g_.R(ci[k], cj[k])] = 1;
        // Edges a-d, a-b, d-c, b-c; a tie takes the first end.
        const int edge[4][2] = {{0, 1}, {0, 2}, {1, 3}, {2, 3}};
        for (const auto& e : edge) {
          const Hit &h1 = h[e[0]], &h2 = h[e[1]];
          // The signs must differ strictly; an end with normal 0 does not count as a crossing.
          // Edges with an end past the shape are left out.
          const bool opposite = (h1.normal < 0 && h2.normal > 0) || (h1.normal > 0 && h2.normal < 0);
          if (!opposite || h1.beyond != 0 || h2.beyond != 0) continue;
          const double length = Dist(g_.Pos(ci[e[0]], cj[e[0]]), g_.Pos(ci[e[1]], cj[e[1]]));
          // If the edge really crosses the shape, the two distances cannot add up to more than its
          // length. Normals of -3 and 4 on an edge of length 5 make 7, so the signs come from
          // different parts of the shape and the edge is skipped.
          if (std::fabs(h1.normal) + std::fabs(h2.normal) > length + s_.tol) continue;
          const int k = std::fabs(h2.normal) < std::fabs(h1.normal) ? e[1] : e[0];
          cand_[g_.R(ci[k], cj[k])] = 1;
        }
      }
    return true;
  }

  // Phase 2: candidates that the user did not mark go onto the shape.
  void MoveCandidates() {
    for (int32_t j = 1; j <= g_.ny + 1; ++j)
      for (int32_t i = 1; i <= g_.nx + 1; ++i) {
        // Points marked beforehand stay where they are but remain candidates, so Count and
        // Diagonals still treat them as corners on the shape.
        if (!cand_[g_.R(i, j)] || g_.Marked(i, j)) continue;
        Hit h;
        if (QueryAt(i, j, h)) MoveTo(i, j, h.nearest);
      }
  }

  void Swap(int32_t i1, int32_t j1, int32_t i2, int32_t j2) {
    // Only the coordinate words change places; flags, candidates and counts stay with their (i,j).
    const int32_t s1 = g_.S(i1, j1), s2 = g_.S(i2, j2);
    for (int w = gw::X; w <= gw::YLS; ++w) std::swap(g_.A[s1 + w], g_.A[s2 + w]);
  }

  // Phase 3: a zone folded by the moves gets a pair of its marked corners exchanged.
  void Unfold() {
    for (int32_t j = 1; j <= g_.ny; ++j)
      for (int32_t i = 1; i <= g_.nx; ++i) {
        // A negative area means the corners run the wrong way round. One diagonal pair is swapped
        // if both its corners are marked, otherwise the other pair; with neither marked the zone
        // is left as it is.
        if (g_.NullZone(i, j) || ZONEAREA(g_.A, g_.IA, i, j) >= 0) continue;
        if (g_.Marked(i, j) && g_.Marked(i + 1, j + 1)) Swap(i, j, i + 1, j + 1);
        else if (g_.Marked(i + 1, j) && g_.Marked(i, j + 1)) Swap(i + 1, j, i, j + 1);
      }
  }

  bool Cand(int32_t i, int32_t j) const { return cand_[g_.R(i, j)] != 0; }
  double AbsNormal(int32_t i, int32_t j) {
    Hit h;
    QueryAt(i, j, h);
    return std::fabs(h.normal);
  }

  // Phase 4: each zone cut along a diagonal counts against the off-diagonal corner nearer
  // to the shape.
  void Count() {
    for (int32_t j = 1; j <= g_.ny; ++j)
      for (int32_t i = 1; i <= g_.nx; ++i) {
        // Only zones whose candidates are exactly two opposite corners count. The other two
        // corners are compared by distance, and a tie goes to (i,j+1) or (i,j).
        if (g_.NullZone(i, j)) continue;
        const bool a = Cand(i, j), b = Cand(i + 1, j), c = Cand(i + 1, j + 1), d = Cand(i, j + 1);
        if (a && c && !b && !d) {
          if (AbsNormal(i + 1, j) < AbsNormal(i, j + 1)) ++count_[g_.R(i + 1, j)];
          else ++count_[g_.R(i, j + 1)];
        } else if (b && d && !a && !c) {
          if (AbsNormal(i + 1, j + 1) < AbsNormal(i, j)) ++count_[g_.R(i + 1, j + 1)];
          else ++count_[g_.R(i, j)];
        }
      }
  }

  // A corner that two or more zones counted against is not moved, nor is one with a mark, whether
  // set earlier or by MoveTo in this run.
  bool Eligible(int32_t i, int32_t j) const {
    return count_[g_.R(i, j)] < 2 && !g_.Marked(i, j);
  }

  // One zone whose diagonal e1-e2 lies on the shape: the off-diagonal corner f (tried
  // first) or o goes onto the shape too.
  bool CutZone(int32_t zi, int32_t zj, const int32_t e1[2], const int32_t e2[2], const int32_t f[2],
               const int32_t o[2]) {
    // Three distances guide the choice: that of the diagonal's midpoint and those of the two
    // corners off the diagonal.
    const Point p1 = g_.Pos(e1[0], e1[1]), p2 = g_.Pos(e2[0], e2[1]);
    Hit hm, hf, ho;
    Query(s_, {0.5 * (p1.x + p2.x), 0.5 * (p1.y + p2.y)}, hm);
    QueryAt(f[0], f[1], hf);
    QueryAt(o[0], o[1], ho);
    const bool fOk = Eligible(f[0], f[1]), oOk = Eligible(o[0], o[1]);
    if (hf.vdist >= 0 && ho.vdist >= 0) {  // both near a polyline vertex
      // A corner close to a polyline vertex goes onto the vertex, so that the bend gets a grid
      // point. With normals 0.3, 0.4 and 0.5, m is 0.3 and the vertex must be within 0.6 of the
      // corner and no farther than the other corner's.
      const double m = std::min({std::fabs(hm.normal), std::fabs(hf.normal), std::fabs(ho.normal)});
      if (fOk && hf.vdist <= 2 * m && hf.vdist <= ho.vdist) {
        MoveTo(f[0], f[1], hf.vertex);
        return true;
      }
      if (oOk && ho.vdist <= 2 * m && ho.vdist <= hf.vdist) {
        MoveTo(o[0], o[1], ho.vertex);
        return true;
      }
    }
    // The corner closer to the shape is preferred, with f on a tie. If it may not move the other
    // one is tried, and if neither may the fit fails with this zone's numbers.
    bool takeO = std::fabs(ho.normal) < std::fabs(hf.normal);
    if (takeO ? !oOk : !fOk) takeO = !takeO;
    if (takeO ? !oOk : !fOk) {
      RAISEIJ(err::kRezoneGeometry, zi, zj);
      return false;
    }
    const int32_t* c = takeO ? o : f;
    const Hit& h = takeO ? ho : hf;
    // The corner goes to its own nearest point unless the diagonal's midpoint is closer to the
    // shape. With the midpoint at 0.5, a corner at 0.2 uses its own and one at 0.9 uses the
    // midpoint's.
    MoveTo(c[0], c[1], std::fabs(h.normal) <= std::fabs(hm.normal) ? h.nearest : hm.nearest);
    return true;
  }

  // Phase 5.
  bool Diagonals() {
    for (int32_t j = 1; j <= g_.ny; ++j)
      for (int32_t i = 1; i <= g_.nx; ++i) {
        if (g_.NullZone(i, j)) continue;
        const int32_t a[2] = {i, j}, b[2] = {i + 1, j}, c[2] = {i + 1, j + 1}, d[2] = {i, j + 1};
        // Corners moved by CutZone are not added to the candidates, so each zone is still judged
        // by the result of phase 1.
        const bool ca = Cand(i, j), cb = Cand(i + 1, j), cc = Cand(i + 1, j + 1), cd = Cand(i, j + 1);
        if (ca && cc && !cb && !cd) {
          if (!CutZone(i, j, a, c, d, b)) return false;
        } else if (cb && cd && !ca && !cc) {
          if (!CutZone(i, j, b, d, a, c)) return false;
        }
      }
    return true;
  }

  // One squashed-zone pass: a corner left on a diagonal between two corners moved by this
  // command goes to the middle of that diagonal.
  bool Squashed() {
    for (int32_t j = 1; j <= g_.ny; ++j)
      for (int32_t i = 1; i <= g_.nx; ++i) {
        if (g_.NullZone(i, j)) continue;
        double ta = 0, tb = 0, tc = 0, td = 0;
        ZTRIAREA(g_.A, g_.IA, g_.S(i, j), ta, tb, tc, td);
        // The four triangles are the two halves of the zone for each of its diagonals, so they
        // cover it twice and half their sum is its area.
        const double area = 0.5 * (ta + tb + tc + td);
        if (area <= 0) {
          RAISEIJ(err::kRezoneGeometry, i, j);
          return false;
        }
        // The limit scales with the zone: an area of 50 gives 0.01.
        const double t = 0.0002 * area;
        const int32_t a[2] = {i, j}, b[2] = {i + 1, j}, c[2] = {i + 1, j + 1}, d[2] = {i, j + 1};
        const int32_t *corner = nullptr, *e1 = nullptr, *e2 = nullptr;
        // A triangle with almost no area means its corner lies on the diagonal joining e1 and e2:
        // ta and tb belong to diagonal a-c, tc and td to d-b.
        if (std::fabs(ta) < t) corner = d, e1 = a, e2 = c;
        else if (std::fabs(tb) < t) corner = b, e1 = a, e2 = c;
        else if (std::fabs(tc) >= t && std::fabs(td) < t) corner = a, e1 = d, e2 = b;
        else if (std::fabs(tc) < t) corner = c, e1 = d, e2 = b;
        else continue;
        auto wasMoved = [&](const int32_t* p) { return moved_[g_.R(p[0], p[1])] != 0; };
        // All three points must have been placed by MoveTo in this run; a flat corner involving
        // any other point is left alone.
        if (!wasMoved(corner) || !wasMoved(e1) || !wasMoved(e2)) continue;
        const Point p1 = g_.Pos(e1[0], e1[1]), p2 = g_.Pos(e2[0], e2[1]);
        g_.Put(corner[0], corner[1], {0.5 * (p1.x + p2.x), 0.5 * (p1.y + p2.y)});
      }
    return true;
  }
};

// Positions and flags of every grid point, to put the grid back after a failed fit.
struct Snapshot {
  // Four coordinate words per grid point, in the order of the loops; Restore must run through them
  // in the same order.
  std::vector<Real> words;
  std::vector<int32_t> flags;

  explicit Snapshot(const GridView& g) {
    for (int32_t j = 1; j <= g.ny + 1; ++j)
      for (int32_t i = 1; i <= g.nx + 1; ++i) {
        const int32_t s = g.S(i, j);
        for (int w = gw::X; w <= gw::YLS; ++w) words.push_back(g.A[s + w]);
        // The flags are kept as well because MoveTo sets marks, which a failed fit must not leave
        // behind.
        flags.push_back(g.IA[s + gw::FLAGS]);
      }
  }
  void Restore(const GridView& g) const {
    size_t k = 0, f = 0;
    for (int32_t j = 1; j <= g.ny + 1; ++j)
      for (int32_t i = 1; i <= g.nx + 1; ++i) {
        const int32_t s = g.S(i, j);
        for (int w = gw::X; w <= gw::YLS; ++w) g.A[s + w] = words[k++];
        g.IA[s + gw::FLAGS] = flags[f++];
      }
  }
};

}  // namespace

bool GENADJ(Real* A, int32_t* IA) {
  GridView g{A, IA};
  int word = 0;
  if (IsWord("adjust %", 2, word)) {
    Smooth(g);
    return true;
  }
  // False without an error means that token 2 is none of these words; false after a failed set-up
  // or fit comes with the error raised.
  if (!IsWord("circle line arc table %", 2, word)) return false;
  Shape s;
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  for (int32_t j = 1; j <= g.ny + 1; ++j)
    for (int32_t i = 1; i <= g.nx + 1; ++i) {
      const Point p = g.Pos(i, j);
      if (i == 1 && j == 1) {
        xmin = xmax = p.x;
        ymin = ymax = p.y;
      }
      xmin = std::min(xmin, p.x);
      xmax = std::max(xmax, p.x);
      ymin = std::min(ymin, p.y);
      ymax = std::max(ymax, p.y);
    }
  // The tolerance follows the size of the coordinates: x and y both from 0 to 10 give 20 * 1e-5 =
  // 0.0002. It must be known before SetUp, which uses it for short lines and closed polylines.
  s.tol = 1e-5 * (std::fabs(xmin) + std::fabs(xmax) + std::fabs(ymin) + std::fabs(ymax));
  if (!SetUp(A, IA, word, s)) return false;
  if (s.kind == Kind::kNone) return true;
  // Taken before the fit moves anything, since Run can fail in a late phase with many grid points
  // already moved and marked.
  const Snapshot before(g);
  Fitter fit(g, s);
  if (fit.Run()) return true;
  before.Restore(g);
  return false;
}
