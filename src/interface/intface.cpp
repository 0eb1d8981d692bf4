// Which way the sides of an interface face: a beam side makes contact on its left, so the
// other side must lie there. A grid side has its material on its right by construction.
#include <cmath>
#include <string>
#include <vector>

#include "frame/pager.h"
#include "interface/interface.h"
#include "interface/intnode.h"

namespace {

struct Point {
  double x = 0, y = 0;
};

std::vector<Point> Points(const Real* A, const int32_t* IA, int32_t head) {
  std::vector<Point> out;
  for (int32_t n = head; n != 0; n = IA[n + inw::NEXT]) {
    Point p;
    intnode::Pos(A, IA, n, p.x, p.y);
    out.push_back(p);
  }
  return out;
}

// Unit direction of a side at its node k: from its previous node to its next one.
Point Tangent(const std::vector<Point>& s, size_t k) {
  const Point& a = s[k > 0 ? k - 1 : k];
  const Point& b = s[k + 1 < s.size() ? k + 1 : k];
  const double dx = b.x - a.x, dy = b.y - a.y, l = std::hypot(dx, dy);
  return l > 0 ? Point{dx / l, dy / l} : Point{};
}

// The foot of p on the nearest segment of s that p lies across: the segment's index, or -1
// when p lies across none.
int Foot(const std::vector<Point>& s, const Point& p, Point& foot) {
  int best = -1;
  double bestDist = 0;
  for (size_t k = 0; k + 1 < s.size(); ++k) {
    const double dx = s[k + 1].x - s[k].x, dy = s[k + 1].y - s[k].y;
    const double l2 = dx * dx + dy * dy;
    if (!(l2 > 0)) continue;
    const double u = ((p.x - s[k].x) * dx + (p.y - s[k].y) * dy) / l2;
    if (u < -1e-9 || u > 1 + 1e-9) continue;
    const Point f{s[k].x + u * dx, s[k].y + u * dy};
    const double d = std::hypot(p.x - f.x, p.y - f.y);
    if (best < 0 || d < bestDist) {
      best = static_cast<int>(k);
      bestDist = d;
      foot = f;
    }
  }
  return best;
}

// Apart by more than this fraction of the segment, the sides' positions tell which way a
// side faces; nearer, they are taken to touch, and facing sides then run opposite ways.
constexpr double kApart = 0.1;

struct Votes {
  int facing = 0, away = 0;
  // A point of the other side at q, seen from the point p of side s with s's direction ts
  // there; the other side runs along to there; l is the segment's length.
  void Add(const Point& p, const Point& ts, const Point& q, const Point& to, double l) {
    const double h = -ts.y * (q.x - p.x) + ts.x * (q.y - p.y);  // along the left normal
    if (std::fabs(h) > kApart * l) {
      ++(h > 0 ? facing : away);
      return;
    }
    const double c = ts.x * to.x + ts.y * to.y;
    if (c < -0.5) ++facing;
    else if (c > 0.5) ++away;
  }
};

// True when the other side lies nowhere on the left of side s: every node of either side
// that lies across the other finds it on s's right, or touching it and running the same way.
bool FacesAway(const std::vector<Point>& s, const std::vector<Point>& o) {
  if (s.size() < 2 || o.size() < 2) return false;
  Votes v;
  // Each node of `from` across a segment of `onto`: the foot, the segment's direction and
  // length, to `vote` with the node's own direction.
  const auto across = [](const std::vector<Point>& from, const std::vector<Point>& onto,
                         auto vote) {
    for (size_t k = 0; k < from.size(); ++k) {
      Point f;
      const int seg = Foot(onto, from[k], f);
      if (seg < 0) continue;
      const Point a = onto[seg], b = onto[seg + 1];
      const double l = std::hypot(b.x - a.x, b.y - a.y);
      vote(from[k], Tangent(from, k), f, Point{(b.x - a.x) / l, (b.y - a.y) / l}, l);
    }
  };
  across(o, s, [&](Point q, Point to, Point f, Point ts, double l) { v.Add(f, ts, q, to, l); });
  across(s, o, [&](Point p, Point ts, Point f, Point to, double l) { v.Add(p, ts, f, to, l); });
  return v.away > 0 && v.facing == 0;
}

int32_t LastNode(const int32_t* IA, int32_t head) {
  int32_t n = head;
  while (IA[n + inw::NEXT] != 0) n = IA[n + inw::NEXT];
  return n;
}

}  // namespace

bool BeamSideFacesAway(const Real* A, const int32_t* IA, int32_t ir, int side) {
  const int32_t own = IA[ir + irw::HEADA + side], other = IA[ir + irw::HEADA + 1 - side];
  if (own == 0 || other == 0 || IA[ir + irw::BEAMA + side] != 1) return false;
  return FacesAway(Points(A, IA, own), Points(A, IA, other));
}

void WarnIfSidesFaceAway(const Real* A, const int32_t* IA, int32_t ir) {
  const bool away[2] = {BeamSideFacesAway(A, IA, ir, 0), BeamSideFacesAway(A, IA, ir, 1)};
  if (!away[0] && !away[1]) return;
  PAGEBLNK();
  std::string id = std::to_string(IA[ir + irw::ID]);
  if (id.size() < 4) id.insert(0, 4 - id.size(), ' ');
  PAGELINE(" Warning! Interface " + id + " sides face away from each other");
  for (int side = 0; side < 2; ++side) {
    if (!away[side]) continue;
    const int32_t head = IA[ir + irw::HEADA + side];
    const std::string lead = side == 1 && away[0] ? "          and/or " : "          reverse ";
    PAGELINE(lead + "beam side " + (side == 0 ? "A" : "B") + ": from node " +
             std::to_string(IA[LastNode(IA, head) + inw::I]) + " to node " +
             std::to_string(IA[head + inw::I]));
  }
}
