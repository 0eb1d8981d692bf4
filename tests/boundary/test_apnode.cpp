#include <vector>

#include "boundary/applied_fixture.h"

namespace {

class AppliedNodes : public AppliedTest {
 protected:
  std::vector<IJ> Coll(int mode, int i1, int j1, int i2, int j2) {
    int32_t head = 0;
    APNCOLL(A(), IA(), mode, i1, j1, i2, j2, head);
    std::vector<IJ> r;
    for (int32_t n = head; n != 0; n = IA()[n + bpn::LINK])
      r.push_back({IA()[n + bpn::I], IA()[n + bpn::J]});
    FREELIST(A(), IA(), head, bpn::SIZE, bpn::LINK);
    return r;
  }
};

TEST_F(AppliedNodes, ChainCountEndsAndPrevious) {
  Build(4, 2);
  const int32_t item = Item(Row(1, 4, 1));
  EXPECT_EQ(APNCOUNT(A(), IA(), item), 4);
  EXPECT_EQ(APNCOUNT(A(), IA(), 0), 0);
  int32_t f = 0, l = 0, gf1 = 0, gl = 0;
  APNENDS(A(), IA(), item, f, l, gf1, gl);
  EXPECT_EQ(f, NodeAt(item, 1, 1));
  EXPECT_EQ(l, NodeAt(item, 4, 1));
  EXPECT_EQ(gf1, GPINDEX(1, 1));
  EXPECT_EQ(gl, GPINDEX(4, 1));
  APNENDS(A(), IA(), 0, f, l, gf1, gl);
  EXPECT_EQ(f | l | gf1 | gl, 0);
  EXPECT_EQ(APNPREV(A(), IA(), item, NodeAt(item, 3, 1)), NodeAt(item, 2, 1));
  EXPECT_EQ(APNPREV(A(), IA(), item, NodeAt(item, 1, 1)), 0);
  // A node of another item: the last node.
  const int32_t other = Item({{5, 1}});
  EXPECT_EQ(APNPREV(A(), IA(), item, NodeAt(other, 5, 1)), NodeAt(item, 4, 1));
  EXPECT_EQ(APNCOUNT(A(), IA(), other), 1);
}

TEST_F(AppliedNodes, ChainReversal) {
  Build(4, 2);
  const int32_t item = Item(Row(1, 4, 1));
  int32_t head = IA()[item + ai::HEAD];
  APLREV(A(), IA(), head, an::SIZE, an::LINK);
  std::vector<IJ> got;
  for (int32_t p = head; p != 0; p = IA()[p + an::LINK]) got.push_back({IA()[p + an::I], IA()[p + an::J]});
  EXPECT_EQ(got, Row(4, 1, 1));
  int32_t none = 0;
  APLREV(A(), IA(), none, an::SIZE, an::LINK);
  EXPECT_EQ(none, 0);
}

TEST_F(AppliedNodes, ScratchStackIsLastInFirstOut) {
  Build(2, 2);
  EXPECT_EQ(POPINT(A(), IA()), 0);
  EXPECT_EQ(aps.istkpt, 0);
  for (int v : {7, -3, 11}) PUSHINT(A(), IA(), v);
  EXPECT_EQ(POPINT(A(), IA()), 11);
  EXPECT_EQ(POPINT(A(), IA()), -3);
  EXPECT_EQ(POPINT(A(), IA()), 7);
  EXPECT_EQ(POPINT(A(), IA()), 0);
  // Popped nodes are reused.
  const int32_t mfree = mp.mfree;
  PUSHINT(A(), IA(), 1);
  PUSHINT(A(), IA(), 2);
  EXPECT_EQ(mp.mfree, mfree);
  EXPECT_EQ(POPINT(A(), IA()), 2);
}

TEST_F(AppliedNodes, FullStackRaisesMemoryOverflow) {
  Build(2, 2);
  int32_t pushed = 0;
  while (!ERRFLG() && pushed < 200000) {
    PUSHINT(A(), IA(), pushed + 1);
    if (!ERRFLG()) ++pushed;
  }
  EXPECT_EQ(errs.iercod, 9);
  CLRERR();
  EXPECT_EQ(POPINT(A(), IA()), pushed);  // the failed push left nothing
}

TEST_F(AppliedNodes, BoundaryNeighbours) {
  Build(3, 2, {{3, 2}});
  struct Case {
    int i, j;
    std::vector<int> want;
  } cases[] = {
      {1, 1, {2, 1, 1, 2}},  // corner: along the bottom, then up the left side
      {2, 1, {3, 1, 1, 1}},
      {4, 1, {4, 2, 3, 1}},
      {2, 2, {0, 0, 0, 0}},  // inner
      {4, 3, {0, 0, 0, 0}},  // only null zones around it
      {4, 2, {3, 2, 4, 1}},  // below the null zone
      {3, 3, {2, 3, 3, 2}},  // top edge beside the null zone
  };
  for (const Case& c : cases) {
    int32_t r[4] = {-1, -1, -1, -1};
    GPBNDNB(A(), IA(), c.i, c.j, r[0], r[1], r[2], r[3]);
    EXPECT_EQ(std::vector<int>(r, r + 4), c.want) << c.i << "," << c.j;
  }
}

TEST_F(AppliedNodes, CornerTouchEndsTheSearch) {
  // Zones (1,2) and (2,1) null: at (2,2) two zones touch only at a corner.
  Build(2, 2, {{1, 2}, {2, 1}});
  int32_t r[4] = {-1, -1, -1, -1};
  GPBNDNB(A(), IA(), 2, 2, r[0], r[1], r[2], r[3]);
  EXPECT_EQ(std::vector<int>(r, r + 4), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(AppliedNodes, RangeCollections) {
  Build(3, 3, {{1, 1}});
  // Inner grid points only, the last walked first.
  EXPECT_EQ(Coll(1, 1, 1, 4, 4), (std::vector<IJ>{{3, 3}, {2, 3}, {3, 2}}));
  // Non-null zones; a range given downwards is walked downwards.
  EXPECT_EQ(Coll(2, 1, 1, 2, 2), (std::vector<IJ>{{2, 2}, {1, 2}, {2, 1}}));
  EXPECT_EQ(Coll(2, 2, 2, 1, 1), (std::vector<IJ>{{2, 1}, {1, 2}, {2, 2}}));
  // Every grid point.
  EXPECT_EQ(Coll(0, 1, 1, 2, 1), (std::vector<IJ>{{2, 1}, {1, 1}}));
}

}  // namespace
