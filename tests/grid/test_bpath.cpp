/*
 * Paths along the boundary between null and non-null zones are requested from BNDPATH and compared
 * point by point. The result is a linked chain in the session's memory that starts at the end
 * point and leads back to the start point. Path copies such a chain and frees it, while Refusal
 * expects an error code, no chain and no memory kept. A sense of 1 means clockwise from start to
 * end, 0 the other way.
 */
#include <vector>

#include "grid/bpath.h"
#include "grid/grid_fixture.h"

namespace {

class BoundaryPath : public GridTest {
 protected:
  // The chain head first; frees it.
  std::vector<IJ> Path(int is, int js, int ie, int je, int shortWay, int& sense) {
    int32_t head = 0;
    BNDPATH(A(), IA(), is, js, ie, je, shortWay, head, sense);
    std::vector<IJ> r;
    // Links are indices into IA, and 0 ends the chain.
    for (int32_t n = head; n != 0; n = IA()[n + bpn::LINK]) r.push_back({IA()[n + bpn::I], IA()[n + bpn::J]});
    FREELIST(A(), IA(), head, bpn::SIZE, bpn::LINK);
    return r;
  }
  int Refusal(int is, int js, int ie, int je) {
    int sense = 0;
    int32_t head = 0;
    // Taken before the call, so that the check below catches a partly built chain left allocated.
    const int32_t mfree = mp.mfree;
    CLRERR();
    BNDPATH(A(), IA(), is, js, ie, je, 1, head, sense);
    EXPECT_EQ(head, 0);
    EXPECT_EQ(mp.mfree, mfree);
    const int code = ERRFLG() ? errs.iercod : 0;
    CLRERR();
    return code;
  }
};

// Each non-null zone touching the point adds a bit: 1 for upper right, 2 upper left, 4 lower left,
// 8 lower right. At (2,2) the upper right zone is null, which leaves 2 + 4 + 8 = 14.
TEST_F(BoundaryPath, ZoneMasks) {
  Build(3, 3, {{2, 2}});
  EXPECT_EQ(GPZMASK(A(), IA(), 1, 1), 1);
  EXPECT_EQ(GPZMASK(A(), IA(), 4, 1), 2);
  EXPECT_EQ(GPZMASK(A(), IA(), 4, 4), 4);
  EXPECT_EQ(GPZMASK(A(), IA(), 1, 4), 8);
  EXPECT_EQ(GPZMASK(A(), IA(), 2, 1), 3);
  EXPECT_EQ(GPZMASK(A(), IA(), 2, 2), 14);  // rim of the hole
  EXPECT_EQ(GPZMASK(A(), IA(), 3, 3), 11);
  EXPECT_EQ(GPZMASK(A(), IA(), 0, 1), 0);
}

TEST_F(BoundaryPath, ShortAndLongWayAlongTheBottom) {
  Build(4, 4);
  int sense = -1;
  EXPECT_EQ(Path(1, 1, 5, 1, 1, sense), (std::vector<IJ>{{5, 1}, {4, 1}, {3, 1}, {2, 1}, {1, 1}}));
  EXPECT_EQ(sense, 0);
  std::vector<IJ> expect = {{5, 1}};
  for (int j = 2; j <= 5; ++j) expect.push_back({5, j});
  for (int i = 4; i >= 1; --i) expect.push_back({i, 5});
  for (int j = 4; j >= 1; --j) expect.push_back({1, j});
  // The outline has 16 steps; 4 go along the bottom, so the long way takes 12 steps and 13 points.
  EXPECT_EQ(Path(1, 1, 5, 1, 0, sense), expect);
  EXPECT_EQ(sense, 1);
}

TEST_F(BoundaryPath, HalfWayRoundTiesGoClockwiseTheShortWay) {
  Build(4, 4);
  int sense = -1;
  auto p = Path(1, 1, 5, 5, 1, sense);
  EXPECT_EQ(sense, 1);
  // Both ways take 8 steps, hence 9 points. The last entry is the start, so p[7] is the first step
  // away from it.
  ASSERT_EQ(p.size(), 9u);
  EXPECT_EQ(p[7], IJ(1, 2));  // north from (1,1) first
  p = Path(1, 1, 5, 5, 0, sense);
  EXPECT_EQ(sense, 0);
  EXPECT_EQ(p[7], IJ(2, 1));
}

TEST_F(BoundaryPath, StartEqualsEnd) {
  Build(4, 4);
  int sense = -1;
  EXPECT_EQ(Path(3, 1, 3, 1, 1, sense), (std::vector<IJ>{{3, 1}}));
  EXPECT_EQ(sense, 1);
  auto loop = Path(3, 1, 3, 1, 0, sense);
  // The long way from a point to itself is the full round of 16 steps, with the point at both
  // ends.
  ASSERT_EQ(loop.size(), 17u);
  EXPECT_EQ(loop.front(), IJ(3, 1));
  EXPECT_EQ(loop.back(), IJ(3, 1));
}

TEST_F(BoundaryPath, RoundConcaveAndConvexCorners) {
  // An L: the upper right quarter is null.
  Build(4, 4, {{3, 3}, {4, 3}, {3, 4}, {4, 4}});
  int sense = -1;
  auto p = Path(1, 1, 1, 5, 1, sense);  // 4 steps north against 12 round the L
  EXPECT_EQ(p.size(), 5u);
  EXPECT_EQ(sense, 1);
  p = Path(1, 1, 1, 5, 0, sense);
  EXPECT_EQ(sense, 0);
  EXPECT_EQ(p, (std::vector<IJ>{{1, 5}, {2, 5}, {3, 5}, {3, 4}, {3, 3}, {4, 3}, {5, 3}, {5, 2},
                                {5, 1}, {4, 1}, {3, 1}, {2, 1}, {1, 1}}));
}

TEST_F(BoundaryPath, Refusals) {
  Build(5, 5, {{3, 3}, {1, 5}});
  EXPECT_EQ(Refusal(3, 2, 1, 1), 51);  // interior
  EXPECT_EQ(Refusal(1, 6, 1, 1), 51);  // every touching zone null
  // The end point has its own code, 52, where a bad start gives 51.
  EXPECT_EQ(Refusal(1, 1, 2, 2), 52);
  EXPECT_EQ(Refusal(3, 3, 1, 1), 32);  // rim of the hole to the outer boundary
  int sense = -1;
  // The hole's rim has four points, and opposite corners are two steps apart.
  EXPECT_EQ(Path(3, 3, 4, 4, 1, sense).size(), 3u);  // round the hole
}

TEST_F(BoundaryPath, PointsWhereTheBoundaryTouchesItself) {
  Build(2, 2, {{2, 1}, {1, 2}});  // zones (1,1) and (2,2) meet at grid point (2,2)
  // 1 + 4: only the two diagonal zones are non-null, so four boundary edges meet here and the way
  // on is ambiguous.
  EXPECT_EQ(GPZMASK(A(), IA(), 2, 2), 5);
  EXPECT_EQ(Refusal(2, 2, 1, 1), 32);
  EXPECT_EQ(Refusal(1, 1, 2, 2), 32);
  EXPECT_EQ(Refusal(1, 1, 3, 3), 32);  // the walk meets (2,2)
}

}  // namespace
