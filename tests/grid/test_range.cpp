#include <string>

#include "grid/grid_fixture.h"
#include "grid/range.h"
#include "grid/recaddr.h"
#include "grid/table.h"
#include "testutil.h"

namespace {

using testutil::Tok;

class Range : public GridTest {
 protected:
  int32_t i1 = 0, i2 = 0, j1 = 0, j2 = 0, first = 0;
  // Parses the range of a command line "x ..." (filters on); returns the error code.
  int Parse(const std::string& args) {
    Tok(s, "x " + args);
    RNGPARSE(A(), IA(), i1, i2, j1, j2, first, 1);
    const int code = ERRFLG() ? errs.iercod : 0;
    CLRERR();
    return code;
  }
  struct Case {
    const char* args;
    IJSet selected;
    int firsttok;
  };
  void Check(const Case& c) {
    const size_t before = s.Output().size();
    EXPECT_EQ(Parse(c.args), 0) << c.args;
    EXPECT_EQ(Selected(), c.selected) << c.args;
    EXPECT_EQ(first, c.firsttok) << c.args;
    // Every selected record lies in the box.
    for (auto [i, j] : Selected()) {
      EXPECT_TRUE(i >= i1 && i <= i2 && j >= j1 && j <= j2) << c.args << " (" << i << "," << j << ")";
    }
    EXPECT_EQ(s.Output().size(), before) << c.args << ": unexpected output";
  }
  static IJSet Union(IJSet a, const IJSet& b) {
    a.insert(b.begin(), b.end());
    return a;
  }
};

TEST_F(Range, IndexForms) {
  Build(4, 4);
  const Case cases[] = {
      {"", Box(1, 5, 1, 5), 40},
      {"i 3 j 2", {{3, 2}}, 2},
      {"i=3,5", Box(3, 5, 1, 5), 2},
      {"j 2 4 i 1", Box(1, 1, 2, 4), 2},
      {"i 2 j 4 5", Box(2, 2, 4, 5), 2},
      {"i 5 3", {}, 2},
      {"7.5 j 5", Box(1, 5, 5, 5), 3},
  };
  for (const auto& c : cases) Check(c);
  // The grid points of an index range are its box.
  const SelectionGridPoints pts = GridPointBounds(i2, j2);
  EXPECT_FALSE(pts.zones);
  EXPECT_EQ(pts.i2, i2);
  EXPECT_EQ(pts.j2, j2);
}

TEST_F(Range, ClampedIndicesWarnAndAreUsed) {
  Build(10, 10);
  const size_t before = s.Output().size();
  EXPECT_EQ(Parse("i 0 20"), 0);
  EXPECT_EQ(Selected(), Box(1, 11, 1, 11));
  EXPECT_EQ(s.Output().substr(before), " Warning! i or j should not be outside grid limits\n\n");
}

TEST_F(Range, IndexErrors) {
  Build(4, 4);
  struct E {
    const char* args;
    int code;
  } cases[] = {
      {"i 3 j 4 group g", 2}, {"i", 8}, {"i x", 2}, {"j 1 2.5", 2}, {"i 1 q j 2", 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Parse(c.args), c.code) << c.args;
    EXPECT_EQ(first, 0) << c.args;
  }
}

TEST_F(Range, NoGrid) {
  EXPECT_EQ(Parse("i 1"), 12);
  Tok(s, "x i 1");
  RNGIJ(A(), IA(), i1, i2, j1, j2, first);
  EXPECT_EQ(errs.iercod, 12);
}

TEST_F(Range, RegionsInsideMarkedOutlines) {
  Build(6, 6, {{1, 1}, {2, 1}});
  // An outline of marked grid points round the zones (2..4, 2..4).
  s.Run(std::vector<std::string>{"mark i 2 5 j 2", "mark i 2 5 j 5", "mark i 2 j 2 5", "mark i 5 j 2 5"});
  const IJSet inside = Box(2, 4, 2, 4);
  IJSet outside;  // the non-null zones beyond the outline
  for (auto z : Box(1, 6, 1, 6))
    if (!inside.count(z) && z != IJ(1, 1) && z != IJ(2, 1)) outside.insert(z);
  const Case cases[] = {
      {"region 3 3", inside, 2},
      {"region i 4 j 2", inside, 2},
      {"reg 3 4", inside, 2},
      {"region 6 6", outside, 2},
      {"nmregion 3 3", Union(inside, outside), 2},
      {"region 1 1", {{1, 1}, {2, 1}}, 2},  // a null seed spreads over null zones only
  };
  for (const auto& c : cases) {
    Check(c);
    EXPECT_TRUE(GridPointBounds(i2, j2).zones) << c.args;
    EXPECT_EQ(rng.ifstk, 0) << c.args;
  }
  EXPECT_EQ(Parse("region 3 3"), 0);
  EXPECT_EQ(i1, 2);
  EXPECT_EQ(i2, 4);
  EXPECT_EQ(j1, 2);
  EXPECT_EQ(j2, 4);
  // The zones' grid points reach one column and one row past the box, to their far corners.
  const SelectionGridPoints pts = GridPointBounds(i2, j2);
  EXPECT_EQ(pts.i2, 5);
  EXPECT_EQ(pts.j2, 5);
}

TEST_F(Range, AZoneWithAllFourCornersMarkedCanBeEntered) {
  Build(3, 3);
  s.Run(std::vector<std::string>{"mark i 2 3 j 2", "mark i 2 3 j 3"});  // corners of zone (2,2)
  Check({"region 1 1", Box(1, 3, 1, 3), 2});
}

TEST_F(Range, RegionErrors) {
  Build(4, 4);
  struct E {
    const char* args;
    int code;
  } cases[] = {
      {"region", 8}, {"region x", 2}, {"region 2", 8}, {"region 0 1", 31}, {"region 2 5", 31},
      {"region i 5 j 1", 31},  // column nx+1 holds no zone
      {"region table 3", 25},  {"region table", 8}, {"nmreg 1 1", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Parse(c.args), c.code) << c.args;
}

TEST_F(Range, PolygonOfATable) {
  Build(4, 4);
  s.Run(std::vector<std::string>{"table 1 0.9 0.9 3.1 0.9 3.1 2.1 0.9 2.1", "table 2 0 0 4 4",
                                 "table 3 4 4 4 0 0 0 0 4"});
  Check({"region table 1", {{2, 2}, {3, 2}}, 2});
  EXPECT_EQ(i1, 1);
  EXPECT_EQ(i2, 4);
  EXPECT_EQ(j2, 4);
  // A polygon selects zones: its grid points reach the last column and row of the grid.
  const SelectionGridPoints pts = GridPointBounds(i2, j2);
  EXPECT_TRUE(pts.zones);
  EXPECT_EQ(pts.i2, 5);
  EXPECT_EQ(pts.j2, 5);
  Check({"region table 2", {}, 2});  // two points
  Check({"region table 3", Box(1, 4, 1, 4), 2});  // clockwise polygon round the grid
}

// A zone whose centroid lies exactly on a side or a corner of the polygon is never
// selected, on any side and in either sense of the polygon.
TEST_F(Range, PolygonSidesThroughCentroidsSelectNothing) {
  Build(4, 4);  // centroids at (i - 0.5, j - 0.5)
  const char* polygons[] = {
      "0.5 0.5 2.5 0.5 2.5 2.5 0.5 2.5",  // square, anticlockwise
      "0.5 2.5 2.5 2.5 2.5 0.5 0.5 0.5",  // clockwise
      "2.5 2.5 0.5 2.5 0.5 0.5 2.5 0.5",  // anticlockwise from another corner
      "0.5 0.5 3.5 0.5 0.5 3.5",          // triangle with a diagonal side
      "0.5 3.5 3.5 0.5 0.5 0.5",
  };
  for (const char* p : polygons) {
    SCOPED_TRACE(p);
    s.Run(std::string("table 4 delete ") + p);
    Check({"region table 4", {{2, 2}}, 2});
  }
}

TEST_F(Range, BoundaryPaths) {
  Build(4, 4);
  IJSet bottom = Box(1, 5, 1, 1);
  IJSet rest = Union(Union(Box(5, 5, 1, 5), Box(1, 5, 5, 5)), Box(1, 1, 1, 5));
  const Case cases[] = {
      {"from 1 1 to 5 1", bottom, 2},
      {"from 5 1 to 1 1", bottom, 2},  // end points high to low
      {"long from 1 1 to 5 1", rest, 3},
      {"from 1 1 to 5 1 both", Union(bottom, rest), 2},
      {"from 1 1 to 5 1 long both", Union(bottom, rest), 2},
      {"from xy 0.2 0.1 to xy 3.9 0.2", bottom, 2},
      {"from xy -1 -1 to 5 1", bottom, 2},  // outside every zone: the nearest grid point
      {"from 1 1", Box(1, 5, 1, 5), 40},    // no "to": the index form
  };
  for (const auto& c : cases) Check(c);
  EXPECT_EQ(rest.size(), 13u);
  Parse("from 1 1 to 5 1 long");
  EXPECT_EQ(i1, 1);
  EXPECT_EQ(i2, 5);
  EXPECT_EQ(j1, 1);
  EXPECT_EQ(j2, 5);
  // A filter acts over the whole path: records of row 5 and column 5 carry no zone.
  Check({"from 1 1 to 5 1 long notnull", Box(1, 1, 1, 4), 2});
}

TEST_F(Range, PathErrors) {
  Build(4, 4, {{2, 2}});
  struct E {
    const char* args;
    int code;
  } cases[] = {
      {"from 1 1 at 5 1", 4}, {"from 1 1 6 1", 4}, {"from 1 x to 5 1", 2},
      {"from xy 1 q to 5 1", 3}, {"from 1 1 to 5", 8}, {"from 4 4 to 5 1", 51},
      {"from 1 1 to 4 4", 52}, {"from 2 2 to 1 1", 32},
  };
  for (const auto& c : cases) EXPECT_EQ(Parse(c.args), c.code) << c.args;
  const size_t before = s.Output().size();
  EXPECT_EQ(Parse("from 1 1 to 9 1"), 22);
  EXPECT_EQ(s.Output().substr(before), " Warning! i or j should not be outside grid limits\n\n");
}

TEST_F(Range, NearestGridPoint) {
  Build(3, 3, {{3, 3}});
  int32_t i = 0, j = 0;
  EXPECT_EQ(GPNEAR(A(), IA(), 1.6, 1.7, i, j), 0);
  EXPECT_EQ(IJ(i, j), IJ(3, 3));
  EXPECT_EQ(GPNEAR(A(), IA(), 1.5, 1.5, i, j), 0);  // a tie keeps corner (i+1,j+1)
  EXPECT_EQ(IJ(i, j), IJ(3, 3));
  // In a null zone: the nearest non-null grid point; (4,3) and (3,4) tie, the first found wins.
  EXPECT_EQ(GPNEAR(A(), IA(), 2.9, 2.9, i, j), 0);
  EXPECT_EQ(IJ(i, j), IJ(4, 3));
  EXPECT_EQ(GPNEAR(A(), IA(), 10, -1, i, j), 0);
  EXPECT_EQ(IJ(i, j), IJ(4, 1));
  for (int jj = 1; jj <= 4; ++jj)
    for (int ii = 1; ii <= 4; ++ii) {
      Flags(ii, jj) |= gf::NULLGP;
      IA()[GPREC(ii, jj) + gw::MODEL] = gm::NULLMODEL;
    }
  EXPECT_EQ(GPNEAR(A(), IA(), 1, 1, i, j), 1);
  EXPECT_EQ(Parse("from xy 1 1 to 2 1"), 12);
}

TEST_F(Range, Filters) {
  Build(4, 4, {{2, 1}, {2, 2}});
  IJSet nonNull;
  for (auto z : Box(1, 3, 1, 4))
    if (z != IJ(2, 1) && z != IJ(2, 2)) nonNull.insert(z);
  Check({"i 1 3 notnull", nonNull, 2});
  Check({"notnull", Union(Union(Box(1, 1, 1, 4), Box(3, 4, 1, 4)), Box(2, 2, 3, 4)), 2});
  struct E {
    const char* args;
    int code;
  } cases[] = {
      {"group soil", 200}, {"group 'soil' i 1", 200}, {"group 'a b'", 200}, {"group @name", 200},
      {"group ''", 217},   {"group 'a''b'", 217},     {"group", 8},
  };
  for (const auto& c : cases) EXPECT_EQ(Parse(c.args), c.code) << c.args;
}

TEST_F(Range, NodeChains) {
  Build(2, 2);
  struct N {
    const char* line;
    int result, code, first, last, next;
  } cases[] = {
      {"x from node 3 to node 7", 0, 0, 3, 7, 0},
      {"x from node 3 4 to node 7", 0, 0, 3, 7, 4},
      {"x from 1 1 to 2 2", 1, 0, 0, 0, 0},
      {"x from node 3 node 7", 0, 4, 3, 0, 0},
      {"x from node 3", 0, 8, 3, 0, 0},
      {"x from node 3 to 7", 0, 8, 3, 0, 0},
      {"x from node x", 0, 2, 0, 0, 0},
      {"x from node 3 to node", 0, 8, 3, 0, 0},
  };
  for (const auto& c : cases) {
    Tok(s, c.line);
    int32_t a = -1, b = -1, n = -1;
    EXPECT_EQ(RNGNODE(A(), IA(), a, b, n, 2), c.result) << c.line;
    EXPECT_EQ(ERRFLG() ? errs.iercod : 0, c.code) << c.line;
    if (c.code == 0) {
      EXPECT_EQ(a, c.first) << c.line;
      EXPECT_EQ(b, c.last) << c.line;
      EXPECT_EQ(n, c.next) << c.line;
    }
    CLRERR();
  }
}

TEST_F(Range, ValueModifiers) {
  Tok(s, "x var 1.5 -2 y rdev 0.25 var 1 q rdev");
  int32_t pos = 2;
  double a = 9, b = 9;
  EXPECT_EQ(RNGVAR(A(), IA(), pos, a, b), 0);
  EXPECT_EQ(pos, 5);
  EXPECT_EQ(a, 1.5);
  EXPECT_EQ(b, -2.0);
  EXPECT_NE(RNGVAR(A(), IA(), pos, a, b), 0);  // "y" is not var
  EXPECT_EQ(a, 0.0);
  EXPECT_EQ(pos, 5);
  pos = 6;
  EXPECT_EQ(RNGRDEV(A(), IA(), pos, a), 0);
  EXPECT_EQ(pos, 8);
  EXPECT_EQ(a, 0.25);
  EXPECT_EQ(RNGVAR(A(), IA(), pos, a, b), 0);
  EXPECT_EQ(errs.iercod, 3);
  EXPECT_EQ(pos, 8);
  CLRERR();
  pos = 11;
  EXPECT_EQ(RNGRDEV(A(), IA(), pos, a), 0);
  EXPECT_EQ(errs.iercod, 8);
  CLRERR();
}

}  // namespace
