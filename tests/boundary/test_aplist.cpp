#include <string>
#include <vector>

#include "boundary/applied_fixture.h"
#include "boundary/boundary.h"
#include "frame/mainarray.h"
#include "grid/recaddr.h"
#include "records/mechstate.h"
#include "testutil.h"

namespace {

class AppliedItems : public AppliedTest {
 protected:
  int32_t Kgapv(int i, int j) { return Word(i, j, gw::APPREC); }
  // A velocity (or other) item with the kinds of its two components.
  int32_t Motion(const std::vector<IJ>& pts, int32_t k1, int32_t k2, int32_t loc = 0) {
    const int32_t it = Item(pts);
    IA()[it + ai::IX] = k1;
    IA()[it + ai::IY] = k2;
    IA()[it + ai::LOC] = loc;
    return it;
  }
  void Bits() {
    APLFAMILY(apf::MECH);
    APPBITS(A(), IA());
  }
  // Deletes every item of the mechanical list.
  void Clear() {
    while (mp.iappnt != 0) APPDEL(A(), IA(), mp.iappnt, mp.iappnt, 0);
    aps.iapcur = 0;
  }
};

TEST_F(AppliedItems, NewItemFollowsThePathItIsGiven) {
  Build(4, 2);
  int32_t head = 0, sense = 0;
  BNDPATH(A(), IA(), 1, 1, 4, 1, 1, head, sense);  // the chain starts at its end point
  aps.iappth = head;
  int32_t item = 0;
  const int32_t mfree = mp.mfree;
  APPNEW(A(), IA(), 2, item, 1, 1, 4, 1, mp.iappnt);
  EXPECT_EQ(mp.iappnt, item);
  EXPECT_EQ(Nodes(item), Row(4, 1, 1));
  EXPECT_EQ(Range(item), (std::vector<int32_t>{4, 1, 1, 1}));
  EXPECT_EQ(mp.mfree, mfree + ai::SIZE + 4 * an::SIZE);
  // Handed over from its start, the range is the request.
  APLREV(A(), IA(), head, bpn::SIZE, bpn::LINK);
  aps.iappth = head;
  int32_t second = 0;
  APPNEW(A(), IA(), 2, second, 1, 1, 4, 1, mp.iappnt);
  EXPECT_EQ(List(mp.iappnt), (std::vector<int32_t>{second, item}));
  EXPECT_EQ(Range(second), (std::vector<int32_t>{1, 1, 4, 1}));
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(IA()[NodeAt(second, i, 1) + an::GP], GPINDEX(i, 1));
  FREELIST(A(), IA(), head, bpn::SIZE, bpn::LINK);
  // Any other kind: one node at the first grid point (an INTERIOR item).
  int32_t point = 0;
  APPNEW(A(), IA(), 1, point, 3, 2, 0, 0, mp.iappnt);
  EXPECT_EQ(Nodes(point), (std::vector<IJ>{{3, 2}}));
  EXPECT_EQ(Range(point), (std::vector<int32_t>{3, 2, 0, 0}));
  EXPECT_EQ(IA()[point + ai::HEAD], IA()[point + ai::TAIL]);
}

TEST_F(AppliedItems, NoPartItemStaysWhenMemoryRunsOut) {
  Build(2, 2);
  int32_t first = 0;
  APPNEW(A(), IA(), 1, first, 1, 1, 0, 0, mp.iappnt);
  // Room for an item record but not for its node.
  int32_t fill = 0;
  GETMEM(A(), IA(), static_cast<int32_t>(marr.mainsz - mp.mfree - ai::SIZE), fill);
  ASSERT_FALSE(ERRFLG());
  int32_t item = -1;
  APPNEW(A(), IA(), 1, item, 2, 1, 0, 0, mp.iappnt);
  EXPECT_EQ(errs.iercod, 9);
  EXPECT_EQ(item, 0);
  EXPECT_EQ(List(mp.iappnt), (std::vector<int32_t>{first}));
  CLRERR();
}

TEST_F(AppliedItems, FindNodeOfAnotherItem) {
  Build(4, 2);
  const int32_t a = Item(Row(1, 4, 1));
  const int32_t b = Item({{3, 1}});
  int32_t found = -1;
  APPFIND(A(), IA(), a, IA()[b + ai::HEAD], found);
  EXPECT_EQ(found, NodeAt(a, 3, 1));
  const int32_t c = Item({{5, 1}});
  APPFIND(A(), IA(), a, IA()[c + ai::HEAD], found);
  EXPECT_EQ(found, 0);
}

TEST_F(AppliedItems, FixityBitsOfFlowAndHeatItems) {
  Build(2, 1);
  using enum FixityMode;
  struct Case {
    int family;
    int32_t kind;
    FixityMode mode;
    int32_t before, after;
  } cases[] = {
      {apf::THERM, 5, kSet, 0, gf::FIXTEMP},            // temperature fixes
      {apf::THERM, 5, kClear, gf::FIXTEMP, 0},
      {apf::THERM, 3, kSet, gf::FIXTEMP, gf::FIXTEMP},  // a flux leaves it
      {apf::GW, 3, kSet, 0, gf::FIXPP},
      {apf::GW, 2, kSet, gf::FIXPP, 0},                 // discharge frees
      {apf::GW, 4, kSet, gf::FIXPP, 0},                 // leakage frees
      {apf::GW, 1, kSet, gf::FIXPP, gf::FIXPP},         // a well leaves it
      {apf::GW, 2, kClear, gf::FIXPP, gf::FIXPP},       // clearing only undoes a pressure
      {apf::GW, 3, kClear, gf::FIXPP, 0},
      {apf::TWOPH, 3, kSet, 0, gf::FIXNWPP},
      {apf::TWOPH, 2, kSet, gf::FIXNWPP, 0},
      {apf::TWOPH, 1, kSet, gf::FIXNWPP, gf::FIXNWPP},
      {apf::MECH, 3, kSet, gf::FIXPP, gf::FIXPP},       // mechanical items: nothing
  };
  const int32_t mask = gf::FIXTEMP | gf::FIXPP | gf::FIXNWPP;
  for (const Case& c : cases) {
    const int32_t it = Item(Row(1, 2, 1), c.family);
    IA()[it + ai::IX] = c.kind;
    for (int i = 1; i <= 3; ++i) Flags(i, 1) = (Flags(i, 1) & ~mask) | c.before;
    APPFLAGS(A(), IA(), c.mode, it);
    EXPECT_EQ(Flags(1, 1) & mask, c.after)
        << c.family << " " << c.kind << " " << static_cast<int>(c.mode);
    EXPECT_EQ(Flags(2, 1) & mask, c.after);
    EXPECT_EQ(Flags(3, 1) & mask, c.before);  // not on the item
  }
}

TEST_F(AppliedItems, LaterItemControlsASharedGridPoint) {
  Build(4, 2);
  const int32_t older = Motion(Row(1, 3, 1), apk::VEL, 0);
  const int32_t newer = Motion(Row(3, 5, 1), 0, apk::ACC);  // in front of the list
  Bits();
  // In list order the newer item comes first, so the older one keeps (3,1).
  EXPECT_EQ(Kgapv(3, 1), NodeAt(older, 3, 1));
  EXPECT_EQ(Kgapv(4, 1), NodeAt(newer, 4, 1));
  EXPECT_EQ(Flags(3, 1) & (gf::FIXX | gf::FIXY), gf::FIXX);
  EXPECT_EQ(Flags(4, 1) & (gf::FIXX | gf::FIXY), gf::FIXY);
  EXPECT_EQ(IA()[NodeAt(newer, 4, 1) + an::KY], apk::ACC);
  EXPECT_EQ(IA()[NodeAt(newer, 4, 1) + an::KX], 0);
  EXPECT_EQ(IA()[NodeAt(older, 1, 1) + an::KX], apk::VEL);
  // A force item takes no control and leaves the grid points alone.
  const int32_t force = Motion({{2, 3}, {1, 3}}, apk::FORCE, apk::FORCE);
  IA()[IA()[force + ai::HEAD] + an::KX] = 7;
  Bits();
  EXPECT_EQ(IA()[IA()[force + ai::HEAD] + an::KX], 0);
  EXPECT_EQ(Kgapv(2, 3), 0);
  EXPECT_EQ(Flags(2, 3) & (gf::FIXX | gf::FIXY), 0);
  // Local axes mark the controlled grid points.
  Clear();
  Bits();
  Motion(Row(1, 2, 1), apk::VEL, apk::VEL, 1);
  Bits();
  EXPECT_EQ(With(gf::LOCALAX), IJSet({{1, 1}, {2, 1}}));
  EXPECT_EQ(With(gf::FIXX), IJSet({{1, 1}, {2, 1}}));
}

// An applied velocity takes over the FIX of its own axis, which goes with it; a FIX of the
// other axis stays while it is applied and after it is removed, also when the velocity is
// replaced (its nodes freed) before the bits are rebuilt. A local-axes velocity takes both.
// No bit outside the velocity bits and local axes changes.
TEST_F(AppliedItems, VelocityKeepsTheFixOfTheOtherAxis) {
  Build(4, 2);
  const int32_t fix = gf::FIXX | gf::FIXY, others = ~(fix | gf::LOCALAX);
  struct Case {
    const char* what;
    int32_t k1, k2, loc;
    int32_t during2, during3;  // x/y fixity of (2,1) and (3,1) while applied
    int32_t after2, after3;    // and after the velocity is gone
  } cases[] = {
      {"x-velocity", apk::VEL, 0, 0, fix, fix, gf::FIXY, gf::FIXY},
      {"y-acceleration", 0, apk::ACC, 0, fix, gf::FIXY, gf::FIXX, 0},
      {"s-velocity", apk::VEL, 0, 1, gf::FIXX, gf::FIXX, 0, 0},
  };
  for (const Case& c : cases) {
    for (int way = 0; way < 3; ++way) {
      SCOPED_TRACE(std::string(c.what) + " " + std::to_string(way));
      s.Run("free x y j 1");
      s.Run("fix x y i 2 j 1");
      s.Run("fix y i 3 j 1");
      const int32_t rest2 = Flags(2, 1) & others, rest3 = Flags(3, 1) & others;
      int32_t it = Motion(Row(1, 4, 1), c.k1, c.k2, c.loc);
      Bits();
      EXPECT_EQ(Flags(2, 1) & fix, c.during2);
      EXPECT_EQ(Flags(3, 1) & fix, c.during3);
      EXPECT_EQ(Kgapv(2, 1), NodeAt(it, 2, 1));
      if (way == 2) {
        // The same velocity again over the grid points: new nodes.
        Clear();
        it = Motion(Row(1, 4, 1), c.k1, c.k2, c.loc);
        Bits();
        EXPECT_EQ(Flags(2, 1) & fix, c.during2);
        EXPECT_EQ(Flags(3, 1) & fix, c.during3);
      }
      if (way != 1) {
        // Deleted with the rest of the list, then the bits rebuilt.
        Clear();
        Bits();
      } else {
        // Grid points taken off one by one, clearing their control.
        int32_t item = it, part = 0;
        for (int i = 1; i <= 4; ++i) {
          int32_t head = mp.iappnt;
          APPGPDEL(A(), IA(), item, i, 1, part, head, 1);
          mp.iappnt = head;
          if (part != 0) item = part;
        }
        EXPECT_EQ(mp.iappnt, 0);
      }
      EXPECT_EQ(Flags(2, 1) & (fix | gf::LOCALAX), c.after2);
      EXPECT_EQ(Flags(3, 1) & (fix | gf::LOCALAX), c.after3);
      EXPECT_EQ(Flags(1, 1) & (fix | gf::LOCALAX), 0);
      EXPECT_EQ(Flags(2, 1) & others, rest2);
      EXPECT_EQ(Flags(3, 1) & others, rest3);
      EXPECT_EQ(Kgapv(2, 1), 0);
      // FIX and FREE work there again.
      EXPECT_EQ(Code("fix x i 2 j 1"), 0);
      EXPECT_EQ(Flags(2, 1) & gf::FIXX, gf::FIXX);
    }
  }
}

TEST_F(AppliedItems, QuietConditionReleasesFixityAndKeepsTheReaction) {
  Build(3, 2);
  s.Run("fix x y j 1");
  A()[GPREC(2, 1) + gw::XUNBAL] = 5;
  A()[GPREC(2, 1) + gw::YUNBAL] = -2.5;
  const int32_t it = Item(Row(1, 3, 1));
  IA()[it + ai::QX] = 2;
  const std::string out = Out([&] { Bits(); });
  EXPECT_EQ(IA()[it + ai::QX], 1);
  EXPECT_EQ(With(gf::FIXX), IJSet({{4, 1}}));
  EXPECT_EQ(With(gf::FIXY), Box(1, 4, 1, 1));
  EXPECT_EQ(A()[NodeAt(it, 2, 1) + an::RX], -5.0);
  EXPECT_EQ(A()[NodeAt(it, 2, 1) + an::RY], 0.0);
  EXPECT_NE(out.find("   applied x-reaction = -0.500E+01 at       2       1\n"), std::string::npos);
  EXPECT_EQ(testutil::Count(out, "reaction"), 3);
  // Established: no second release.
  EXPECT_EQ(Out([&] { Bits(); }), "");
  IA()[it + ai::QY] = 2;
  const std::string y = Out([&] { Bits(); });
  EXPECT_NE(y.find("   applied y-reaction =  0.250E+01 at       2       1\n"), std::string::npos);
  EXPECT_TRUE(With(gf::FIXY).count({4, 1}));
  EXPECT_FALSE(With(gf::FIXY).count({2, 1}));
}

TEST_F(AppliedItems, QuietOverAnAppliedVelocityAlsoDropsTheFix) {
  Build(3, 2);
  s.Run("fix x i 2 j 1");
  const int32_t it = Motion(Row(1, 3, 1), apk::VEL, 0);
  Bits();
  // The quiet x component replaces the velocity on the same item.
  IA()[it + ai::IX] = 0;
  IA()[it + ai::QX] = 2;
  Out([&] { Bits(); });
  EXPECT_TRUE(With(gf::FIXX).empty());
  Clear();
  Bits();
  EXPECT_TRUE(With(gf::FIXX).empty());
}

TEST_F(AppliedItems, FreeFieldSequenceReleasesWithoutReactions) {
  Build(2, 3);
  s.Run("fix x y i 1");
  const int32_t it = Item({{1, 1}, {1, 2}, {1, 3}, {1, 4}});
  IA()[it + ai::QX] = 2;
  IA()[it + ai::QY] = 2;
  A()[GPREC(1, 2) + gw::XUNBAL] = 5;
  aps.iapffc = 4;
  EXPECT_EQ(Out([&] { Bits(); }), "");
  EXPECT_TRUE(With(gf::FIXX).empty());
  EXPECT_EQ(With(gf::FIXY), IJSet({{1, 1}}));  // the bottom keeps its y-fixity
  EXPECT_EQ(A()[NodeAt(it, 1, 2) + an::RX], 0.0);
}

TEST_F(AppliedItems, NodeHandedToTheLawOfMotion) {
  Build(2, 1);
  const int32_t it = Motion(Row(1, 2, 1), apk::VEL, apk::ACC);
  const int32_t n = NodeAt(it, 2, 1);
  IA()[n + an::KX] = 1;
  IA()[n + an::KY] = 2;
  A()[n + an::COS] = 0.6;
  A()[n + an::SIN] = 0.8;
  A()[n + an::VX] = -1.5;
  A()[n + an::VY] = 4;
  cgp = CurGridPoint{};
  cgp.iapnd = n;
  GETAPND(A(), IA());
  EXPECT_EQ(cgp.kindx, 1);
  EXPECT_EQ(cgp.kindy, 2);
  EXPECT_NEAR(cgp.cosa, 0.6, kTol);
  EXPECT_NEAR(cgp.sina, 0.8, kTol);
  EXPECT_EQ(cgp.appx, -1.5);
  EXPECT_EQ(cgp.appy, 4.0);
  cgp = CurGridPoint{};
}

TEST_F(AppliedItems, FreeFieldItemsOfAList) {
  Build(2, 1);
  const int32_t a = Item({{1, 1}});
  Item({{3, 1}});
  EXPECT_EQ(APPHASFF(A(), IA(), 1), 0);
  IA()[a + ai::FFSIDE] = 2;
  EXPECT_EQ(APPHASFF(A(), IA(), 1), 0);
  EXPECT_EQ(APPHASFF(A(), IA(), 2), 1);
  aps.iapcur = 0;
  EXPECT_EQ(APPHASFF(A(), IA(), 2), 0);
}

}  // namespace
