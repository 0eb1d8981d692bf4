#include <cmath>
#include <string>
#include <vector>

#include "grid/grid_fixture.h"
#include "grid/recaddr.h"
#include "testutil.h"

namespace {

constexpr double kTol = kDoubleBuild ? 1e-9 : 2e-5;

struct XY {
  int i, j;
  double x, y;
};

class Generate : public GridTest {
 protected:
  double X(int i, int j) { return RWord(i, j, gw::X) + RWord(i, j, gw::XLS); }
  double Y(int i, int j) { return RWord(i, j, gw::Y) + RWord(i, j, gw::YLS); }
  void Put(int i, int j, double x, double y) {
    A()[GPREC(i, j) + gw::X] = static_cast<Real>(x);
    A()[GPREC(i, j) + gw::Y] = static_cast<Real>(y);
  }
  void ExpectAt(const XY& p, const std::string& what) {
    EXPECT_NEAR(X(p.i, p.j), p.x, kTol * 10) << what << " (" << p.i << "," << p.j << ")";
    EXPECT_NEAR(Y(p.i, p.j), p.y, kTol * 10) << what << " (" << p.i << "," << p.j << ")";
  }
  // Positions (words 0 to 3) and flag words of every grid point.
  std::vector<double> State() {
    std::vector<double> v;
    for (int j = 1; j <= grd.jzones + 1; ++j)
      for (int i = 1; i <= grd.izones + 1; ++i) {
        for (int w = gw::X; w <= gw::YLS; ++w) v.push_back(RWord(i, j, w));
        v.push_back(Flags(i, j));
      }
    return v;
  }
  // The unit mesh scaled by h and shifted by (x0, y0): every zone non-null.
  void Lattice(int nx, int ny, double h = 1, double x0 = 0, double y0 = 0) {
    Build(nx, ny);
    for (int j = 1; j <= ny + 1; ++j)
      for (int i = 1; i <= nx + 1; ++i) Put(i, j, x0 + h * (i - 1), y0 + h * (j - 1));
  }
};

TEST_F(Generate, WholeGridCornersGiveTheIndexMesh) {
  Build(10, 10);
  for (int j = 1; j <= 11; ++j)
    for (int i = 1; i <= 11; ++i) Put(i, j, 0.3 * i * j, -i);  // scrambled
  ASSERT_EQ(Code("generate 0 0 0 10 10 10 10 0"), 0);
  for (int j = 1; j <= 11; ++j)
    for (int i = 1; i <= 11; ++i) ExpectAt({i, j, i - 1.0, j - 1.0}, "whole grid");
}

// Blocks by corners, edges and ratios; positions worked out by hand.
TEST_F(Generate, BlocksByCornersAndRatios) {
  struct Case {
    int nx, ny;
    const char* line;
    std::vector<XY> expect;
  } cases[] = {
      // Convex quadrilateral: edges at their midpoints, centre the blend of the edges.
      {2, 2, "gen 0 0 2 6 8 8 6 0",
       {{1, 1, 0, 0}, {1, 2, 1, 3}, {1, 3, 2, 6}, {2, 1, 3, 0}, {2, 2, 4, 3.5}, {2, 3, 5, 7},
        {3, 1, 6, 0}, {3, 2, 7, 4}, {3, 3, 8, 8}}},
      // Ratio 1 1 over straight edges is the same grid.
      {2, 2, "gen 0 0 2 6 8 8 6 0 ratio 1 1",
       {{1, 2, 1, 3}, {2, 1, 3, 0}, {2, 2, 4, 3.5}, {2, 3, 5, 7}, {3, 2, 7, 4}}},
      // Ratio 2 over 3 intervals of 7: 1, 2, 4; ratio 3 over 2 intervals of 8: 2, 6.
      {3, 2, "gen 0 0 0 8 7 8 7 0 ratio 2 3",
       {{1, 1, 0, 0}, {2, 1, 1, 0}, {3, 1, 3, 0}, {4, 1, 7, 0}, {2, 2, 1, 2}, {3, 2, 3, 2},
        {4, 2, 7, 2}, {1, 3, 0, 8}, {3, 3, 3, 8}, {4, 3, 7, 8}}},
      // Trapezoid: the row ends advance along the slanted right edge by the j ratio.
      {3, 2, "gen 0 0 0 8 7 8 14 0 ratio 2 3",
       {{2, 1, 2, 0}, {3, 1, 6, 0}, {4, 1, 14, 0}, {2, 2, 1.75, 2}, {3, 2, 5.25, 2},
        {4, 2, 12.25, 2}, {2, 3, 1, 8}, {3, 3, 3, 8}, {4, 3, 7, 8}}},
      // All corners "same" with ratio at token 2: the straight unit mesh regraded.
      {3, 1, "gen ratio 2 1",
       {{1, 1, 0, 0}, {2, 1, 3.0 / 7, 0}, {3, 1, 9.0 / 7, 0}, {4, 1, 3, 0}, {3, 2, 9.0 / 7, 1}}},
      // A single column: written from D to C, so the column lies on that line.
      {2, 4, "gen 1 0 1 4 5 4 5 0 i 2 2",
       {{2, 1, 5, 0}, {2, 3, 5, 2}, {2, 5, 5, 4}, {1, 3, 0, 2}, {3, 3, 2, 2}}},
  };
  for (const auto& c : cases) {
    s.Run("new");
    Build(c.nx, c.ny);
    ASSERT_EQ(Code(c.line), 0) << c.line;
    for (const auto& p : c.expect) ExpectAt(p, c.line);
  }
}

TEST_F(Generate, SameCornersKeepTheirEdges) {
  Build(2, 2);
  Put(1, 2, -0.5, 1);  // a bent left edge
  ASSERT_EQ(Code("gen same same 4 2 4 0"), 0);
  // Left edge kept, right edge straight, interior the blend of the edges.
  for (const XY& p : std::vector<XY>{{1, 2, -0.5, 1}, {3, 2, 4, 1}, {2, 1, 2, 0}, {2, 3, 2, 2},
                                     {2, 2, 1.875, 1}})
    ExpectAt(p, "left edge same");
  // Only the interior moves with all four corners "same".
  Put(2, 2, 9, 9);
  ASSERT_EQ(Code("gen same same same same"), 0);
  ExpectAt({2, 2, 1.875, 1}, "all same");
  ExpectAt({1, 2, -0.5, 1}, "all same");
}

TEST_F(Generate, LargeStrainPositionsAreReadWholeAndWrittenToTheBase) {
  Build(2, 2);
  A()[GPREC(3, 2) + gw::X] = 1.5;  // x = 1.5 + 0.5
  A()[GPREC(3, 2) + gw::XLS] = 0.5;
  A()[GPREC(2, 2) + gw::XLS] = 0.3;
  A()[GPREC(2, 2) + gw::YLS] = -0.2;
  ASSERT_EQ(Code("gen same same same same"), 0);
  EXPECT_NEAR(RWord(2, 2, gw::X), 1.0, kTol);  // 0.875 if only the base were read
  EXPECT_NEAR(RWord(2, 2, gw::Y), 1.0, kTol);
  EXPECT_EQ(RWord(2, 2, gw::XLS), 0.0);
  EXPECT_EQ(RWord(2, 2, gw::YLS), 0.0);
  EXPECT_EQ(RWord(3, 2, gw::XLS), 0.5);  // a "same" corner is not rewritten
}

TEST_F(Generate, RefusalsChangeNothing) {
  EXPECT_EQ(Code("gen 0 0 0 1 1 1 1 0"), 12);
  Build(2, 2);
  ASSERT_EQ(Code("table 1 0 0 1 1"), 0);
  ASSERT_EQ(Code("table 2 0 0 1 1 1 1 2 2"), 0);
  struct Case {
    const char* line;
    int code;
  } cases[] = {
      {"gen 0 0 2 0 2 2 0 2", 183},          // mirrored
      {"gen 0 0 1 1 2 2 3 3", 183},          // collinear
      {"gen 0 0 0 2 2 2 2 0 ratio 0 1", 34},
      {"gen ratio 1 -1", 34},
      {"gen 0 0 0 2 2 2 2 0 ratio 1", 8},
      {"gen 0 0 0 2 2 2 2", 8},
      {"gen 0 0 0 2 2 2 2 x", 3},
      {"gen 0", 8},
      {"gen", 8},
      {"gen curve 1", 3},                    // neither a corner nor a shape
      {"gen i 1 x", 2},
      {"gen circle 0 0", 8},
      {"gen line 0 0 0 0", 33},
      {"gen line 0 0 1e-6 0", 33},           // shorter than 1e-5 of the grid's extent
      {"gen arc 1 1 1 1 90", 43},
      {"gen table 4", 25},
      {"gen table x", 2},
      {"gen table 2", 55},                   // two coinciding points
  };
  const std::vector<double> before = State();
  for (const auto& c : cases) {
    EXPECT_EQ(Code(c.line), c.code) << c.line;
    EXPECT_EQ(State(), before) << c.line;
  }
  // A one-point table moves nothing and is no error.
  ASSERT_EQ(Code("table 3 1 1"), 0);
  EXPECT_EQ(Code("gen table 3"), 0);
  EXPECT_EQ(State(), before);
}

// Each pass moves a free interior point half-way to the mean of its four neighbours: after
// 20 passes it is 2^-20 of its offset from there.
TEST_F(Generate, AdjustSmoothsFreeInteriorPoints) {
  struct Case {
    const char* why;
    IJSet nullZones;
    bool marked;
    double factor;
  } cases[] = {
      {"free", {}, false, std::ldexp(1.0, -20)},
      {"marked", {}, true, 1.0},
      {"next to a null zone", {{1, 1}}, false, 1.0},
  };
  for (const auto& c : cases) {
    s.Run("new");
    Build(2, 2, c.nullZones);
    Put(2, 2, 1.5, 1.2);
    Put(3, 2, 2.2, 1.0);  // boundary points never move
    if (c.marked) Flags(2, 2) |= gf::MARKED;
    ASSERT_EQ(Code("gen adjust"), 0);
    // The neighbours' mean is (1.05, 1).
    EXPECT_NEAR(X(2, 2), 1.05 + 0.45 * c.factor, 1e-6) << c.why;
    EXPECT_NEAR(Y(2, 2), 1.0 + 0.2 * c.factor, 1e-6) << c.why;
    EXPECT_NEAR(X(3, 2), 2.2, kTol) << c.why;
  }
}

// A line between two rows moves the nearer row onto it (the lower one on a tie); a point
// marked beforehand stays.
TEST_F(Generate, LineMovesTheNearerRow) {
  struct Case {
    double y;
    int row;
  } cases[] = {{1.4, 2}, {1.5, 2}, {1.6, 3}};
  for (const auto& c : cases) {
    s.Run("new");
    Lattice(4, 4);
    Flags(3, c.row) |= gf::MARKED;
    const std::string y = std::to_string(c.y);
    ASSERT_EQ(Code("gen line 0 " + y + " 4 " + y), 0) << c.y;
    for (int j = 1; j <= 5; ++j)
      for (int i = 1; i <= 5; ++i) {
        const bool moved = j == c.row && i != 3;
        ExpectAt({i, j, i - 1.0, moved ? c.y : j - 1.0}, "line y " + y);
        EXPECT_EQ((Flags(i, j) & gf::MARKED) != 0, j == c.row) << c.y << " " << i << "," << j;
      }
  }
}

// A quarter circle of radius 5 about the origin through a unit mesh.
TEST_F(Generate, ArcQuadrant) {
  Lattice(10, 10);
  ASSERT_EQ(Code("gen arc 0 0 5 0 90"), 0);
  // Mesh points on the arc stay where they are, and are marked.
  for (const XY& p : std::vector<XY>{{6, 1, 5, 0}, {5, 4, 4, 3}, {4, 5, 3, 4}, {1, 6, 0, 5}}) {
    ExpectAt(p, "on the arc");
    EXPECT_TRUE(Flags(p.i, p.j) & gf::MARKED) << p.i << "," << p.j;
  }
  // (2,5) and (1,5) are the outer ends of edges that the arc crosses nearer to them than
  // to (2,4) and (1,4): they go radially onto the arc.
  ExpectAt({3, 6, 10 / std::sqrt(29.0), 25 / std::sqrt(29.0)}, "outer end");
  ExpectAt({2, 6, 5 / std::sqrt(26.0), 25 / std::sqrt(26.0)}, "outer end");
  // Zone (3,5) is then cut along its diagonal (3,4)-(2,5) on the arc: its corner (2,4), the
  // nearer of the other two, goes to the arc point nearest the middle of that diagonal.
  const double mx = 0.5 * (3 + 10 / std::sqrt(29.0)), my = 0.5 * (4 + 25 / std::sqrt(29.0));
  ExpectAt({3, 5, 5 * mx / std::hypot(mx, my), 5 * my / std::hypot(mx, my)}, "cut zone");
  // Marked points lie on the arc; the others are where they were.
  int marked = 0;
  for (int j = 1; j <= 11; ++j)
    for (int i = 1; i <= 11; ++i) {
      if (Flags(i, j) & gf::MARKED) {
        ++marked;
        EXPECT_NEAR(std::hypot(X(i, j), Y(i, j)), 5.0, 10 * kTol) << i << "," << j;
      } else {
        ExpectAt({i, j, i - 1.0, j - 1.0}, "unmarked");
      }
    }
  EXPECT_GE(marked, 8);
  // The arc and the grid edges close a region: a fill from zone (1,1) takes exactly the
  // zones inside the arc.
  ASSERT_EQ(Code("model null region 1 1"), 0);
  for (int j = 1; j <= 10; ++j)
    for (int i = 1; i <= 10; ++i) {
      double r = 0;
      for (auto [di, dj] : {IJ{0, 0}, IJ{1, 0}, IJ{1, 1}, IJ{0, 1}})
        r = std::max(r, std::hypot(X(i + di, j + dj), Y(i + di, j + dj)));
      EXPECT_EQ(Word(i, j, gw::MODEL) == gm::NULLMODEL, r <= 5 + 1e-5) << i << "," << j;
    }
}

// A negative sweep turns the arc round: -90 from (5,0) covers the quadrant below the x
// axis, the mirror image of +90 above it.
TEST_F(Generate, NegativeArcIsTheMirrorImage) {
  Lattice(10, 10);
  ASSERT_EQ(Code("gen arc 0 0 5 0 90"), 0);
  std::vector<std::vector<double>> up(11, std::vector<double>(33));
  for (int j = 1; j <= 11; ++j)
    for (int i = 1; i <= 11; ++i)
      up[j - 1][3 * (i - 1)] = X(i, j), up[j - 1][3 * (i - 1) + 1] = Y(i, j),
                    up[j - 1][3 * (i - 1) + 2] = (Flags(i, j) & gf::MARKED) != 0;
  s.Run("new");
  Lattice(10, 10, 1, 0, -10);
  ASSERT_EQ(Code("gen arc 0 0 5 0 -90"), 0);
  for (int j = 1; j <= 11; ++j)
    for (int i = 1; i <= 11; ++i) {
      const auto& m = up[11 - j];  // row j mirrors row 12 - j
      EXPECT_NEAR(X(i, j), m[3 * (i - 1)], 10 * kTol) << i << "," << j;
      EXPECT_NEAR(Y(i, j), -m[3 * (i - 1) + 1], 10 * kTol) << i << "," << j;
      EXPECT_EQ((Flags(i, j) & gf::MARKED) != 0, m[3 * (i - 1) + 2] != 0) << i << "," << j;
    }
}

// A closed square polyline between mesh lines: the mesh lines just outside it move onto
// its sides, and its corners take the mesh corners next to them.
TEST_F(Generate, ClosedPolylineSquare) {
  Lattice(10, 10);
  ASSERT_EQ(Code("table 1 2.4 2.4 7.6 2.4 7.6 7.6 2.4 7.6 2.4 2.4"), 0);
  ASSERT_EQ(Code("gen table 1"), 0);
  int moved = 0;
  for (int j = 1; j <= 11; ++j)
    for (int i = 1; i <= 11; ++i) {
      const double x = i - 1.0, y = j - 1.0;
      const bool onX = x == 2 || x == 8, onY = y == 2 || y == 8;
      const bool inX = x >= 2 && x <= 8, inY = y >= 2 && y <= 8;
      XY p{i, j, x, y};
      if (onX && inY) p.x = x == 2 ? 2.4 : 7.6;
      if (onY && inX) p.y = y == 2 ? 2.4 : 7.6;
      const bool expectMoved = (onX && inY) || (onY && inX);
      moved += expectMoved;
      ExpectAt(p, "square");
      EXPECT_EQ((Flags(i, j) & gf::MARKED) != 0, expectMoved) << i << "," << j;
    }
  EXPECT_EQ(moved, 24);
  ASSERT_EQ(Code("model null region 5 5"), 0);
  for (int j = 1; j <= 10; ++j)
    for (int i = 1; i <= 10; ++i)
      EXPECT_EQ(Word(i, j, gw::MODEL) == gm::NULLMODEL, i >= 3 && i <= 8 && j >= 3 && j <= 8)
          << i << "," << j;
}

// A zone whose diagonal lies on the shape needs one of its other corners on it too; when
// both are marked the fit fails with error 42 and no grid point is left moved or marked,
// although the other segment had already pulled points onto itself.
TEST_F(Generate, FailedFitLeavesTheGridAsItWas) {
  Lattice(4, 4);
  Flags(2, 1) |= gf::MARKED;
  Flags(1, 2) |= gf::MARKED;
  ASSERT_EQ(Code("table 1 0 0 2 2 4 2.4"), 0);
  const std::vector<double> before = State();
  EXPECT_EQ(Code("gen table 1"), 42);
  EXPECT_EQ(errs.ierri, 1);
  EXPECT_EQ(errs.ierrj, 1);
  EXPECT_EQ(State(), before);
  // Without the marks the same fit goes through.
  Flags(2, 1) &= ~gf::MARKED;
  Flags(1, 2) &= ~gf::MARKED;
  EXPECT_EQ(Code("gen table 1"), 0);
  EXPECT_NE(State(), before);
}

}  // namespace
