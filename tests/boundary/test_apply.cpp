// APPLY and INTERIOR as typed: how new conditions combine with or replace those on their
// grid points, corners, APPLY REMOVE, refusals, INTERIOR points and pruning.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "boundary/applied_fixture.h"
#include "boundary/boundary.h"
#include "frame/fieldfmt.h"
#include "frame/text.h"
#include "testutil.h"

namespace {

class Apply : public AppliedTest {
 protected:
  // A 4 x 4 elastic grid of unit zones, after the configuration given.
  void Start(const std::string& config = "") {
    if (!config.empty()) s.Run(config);
    s.Run(std::vector<std::string>{"grid 4 4", "model elastic"});
  }
  std::string Run(const std::string& lines) {
    std::string out;
    for (const std::string& l : testutil::SplitLines(lines)) out += s.Run(l);
    return out;
  }
  // Every item of a list as "names (i,j) (i,j) ...", sorted.
  std::vector<std::string> Items(int family = apf::MECH) {
    APLFAMILY(family);
    std::vector<std::string> r;
    for (int32_t it = APLHEAD(family); it != 0; it = IA()[it + ai::LINK]) {
      int count = 0;
      int rows[8] = {};
      APPLTYPS(A(), IA(), 3, it, count, rows, 1);
      std::string d;
      for (int k = 0; k < count; ++k) d += (k ? "+" : "") + txt::TrimRight(LOADTYPENAME(rows[k]));
      for (const IJ& p : Nodes(it))
        d += " (" + std::to_string(p.first) + "," + std::to_string(p.second) + ")";
      r.push_back(d);
    }
    std::sort(r.begin(), r.end());
    return r;
  }
  // The set-up pass of the mechanical list into cleared load words.
  void SetUpPass() {
    for (int j = 1; j <= grd.jgpts; ++j)
      for (int i = 1; i <= grd.igpts; ++i) {
        A()[GPINDEX(i, j) + 1 + gw::XLOAD] = 0;
        A()[GPINDEX(i, j) + 1 + gw::YLOAD] = 0;
      }
    APPEVAL(A(), IA(), 1, 2);
  }
  // The item of the list whose first node is (fi,fj).
  int32_t ItemFrom(int fi, int fj, int family = apf::MECH) {
    for (int32_t it = APLHEAD(family); it != 0; it = IA()[it + ai::LINK])
      if (Nodes(it).front() == IJ{fi, fj}) return it;
    return 0;
  }
};

// How a second keyword meets the conditions already on its grid points.
TEST_F(Apply, CombineReplaceAndCorners) {
  struct Case {
    const char* lines;
    std::vector<std::string> items;
    std::vector<std::string> removed;  // removal lines printed (each must appear)
  } cases[] = {
      // An x-velocity over the middle of another replaces that stretch; the corner pass
      // then gives the shared ends to the new item.
      {"apply xvel 1 from 1 1 to 1 5;apply xvel 2 from 1 2 to 1 4",
       {"x-velocity (1,1)", "x-velocity (1,2) (1,3) (1,4)", "x-velocity (1,5)"},
       {"  removed x-velocity  from    1    2 to    1    4"}},
      // A y-velocity over the same grid points joins the x-velocity: one item.
      {"apply xvel 1 from 1 1 to 1 5;apply yvel 2 from 1 1 to 1 5",
       {"x-velocity+y-velocity (1,1) (1,2) (1,3) (1,4) (1,5)"},
       {}},
      // Over half of it: the old item is cut, the half under the new one takes it.
      {"apply xvel 1 from 1 1 to 1 5;apply yvel 2 from 1 1 to 1 3",
       {"x-velocity (1,4) (1,5)", "x-velocity+y-velocity (1,1) (1,2) (1,3)"},
       {"  removed x-velocity  at    1    3"}},
      // A second force joins a force; a force over a velocity replaces it.
      {"apply xforce 1 from 1 1 to 1 5;apply xforce 2 from 1 1 to 1 5",
       {"x-force (1,1) (1,2) (1,3) (1,4) (1,5)"},
       {}},
      {"apply xvel 1 from 1 1 to 1 5;apply xforce 2 from 1 1 to 1 5",
       {"x-force (1,1) (1,2) (1,3) (1,4) (1,5)"},
       {"  removed x-velocity  from    1    1 to    1    5"}},
      // Corner: the newer item fixes both velocities, the older has an x-velocity and a
      // y-traction; the older item's corner segment keeps only its traction.
      {"apply xvel 0 ytrac 5 from 5 1 to 5 5;apply xvel 0 yvel 0 from 1 1 to 5 1",
       {"x-velocity+y-traction (5,5) (5,4) (5,3) (5,2)",
        "x-velocity+y-velocity (5,1) (4,1) (3,1) (2,1) (1,1)", "y-traction (5,2) (5,1)"},
       {"  removed x-velocity  from    5    2 to    5    1"}},
      // Corner: x-velocity (newer) meets y-velocity (older): a corner item carries both.
      {"apply yvel 7 from 5 1 to 5 5;apply xvel 8 from 1 1 to 5 1",
       {"x-velocity (4,1) (3,1) (2,1) (1,1)", "x-velocity+y-velocity (5,1)",
        "y-velocity (5,5) (5,4) (5,3) (5,2)"},
       {"  removed y-velocity  at    5    1"}},
      // Corner of items in different axes: the older item gives the corner up.
      {"apply svel 7 from 5 1 to 5 5;apply xvel 8 from 1 1 to 5 1",
       {"s-velocity (5,5) (5,4) (5,3) (5,2)", "x-velocity (5,1) (4,1) (3,1) (2,1) (1,1)"},
       {"  removed s-velocity  at    5    1"}},
      // A pressure on one grid point is dropped at the end of its keyword.
      {"apply pressure 5 from 3 5 to 3 5", {}, {"  removed n-stress    from    3    5 to    3    5"}},
      // "both" goes round the whole boundary loop; the second way takes both corners.
      {"apply yvel 0 both from 1 1 to 5 1",
       {"y-velocity (1,1) (1,2) (1,3) (1,4) (1,5) (2,5) (3,5) (4,5) (5,5) (5,4) (5,3) (5,2) (5,1)",
        "y-velocity (4,1) (3,1) (2,1)"},
       {"  removed y-velocity  at    1    1", "  removed y-velocity  at    5    1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    s.Run("new");
    Start();
    const std::string out = Run(c.lines);
    EXPECT_EQ(Items(), c.items);
    EXPECT_EQ(testutil::Count(out, "removed") == 0, c.removed.empty()) << out;
    for (const std::string& line : c.removed) EXPECT_NE(out.find(line + "\n"), std::string::npos) << out;
    EXPECT_EQ(aps.iapnew, 0);
  }
}

// Two one-point items at the same grid point meeting in the corner pass become one item
// (both kept, a force would act twice there).
TEST_F(Apply, OnePointItemsAtACornerMerge) {
  Start();
  Run("apply xvel 1 from 1 1 to 1 5;apply xvel 2 from 1 2 to 1 4;apply yvel 3 from 1 1 to 1 3");
  int atOrigin = 0;
  for (int32_t it = mp.iappnt; it != 0; it = IA()[it + ai::LINK])
    for (const IJ& p : Nodes(it)) atOrigin += p == IJ{1, 1} ? 1 : 0;
  EXPECT_EQ(atOrigin, 1);
  // An older x-force and a newer y-force, each on (1,1) alone.
  s.Run("new");
  Start();
  const int32_t older = Item({{1, 1}});
  IA()[older + ai::IX] = apk::FORCE;
  A()[older + ai::VAL(3)] = 1;
  IA()[older + ai::AGE] = 1;
  const int32_t newer = Item({{1, 1}});
  IA()[newer + ai::IY] = apk::FORCE;
  A()[newer + ai::VAL(4)] = 3;
  IA()[newer + ai::AGE] = 2;
  Out([&] { APPCORN(A(), IA()); });
  EXPECT_EQ(List(mp.iappnt).size(), 1u);
  SetUpPass();
  EXPECT_NEAR(RWord(1, 1, gw::XLOAD), 1, kTol);
  EXPECT_NEAR(RWord(1, 1, gw::YLOAD), 3, kTol);
}

// APPLY REMOVE deletes what lies on its stretch, with removal lines, and keeps the rest
// with the values it had; a family word restricts it to one list.
TEST_F(Apply, RemoveOverPartOfAnItem) {
  Start("config gwflow");
  Run("apply xvel 1 var 0 4 from 1 1 to 1 5;apply pp 3 from 1 1 to 1 5");
  const std::string out = Run("apply remove mech from 1 2 to 1 4");
  EXPECT_EQ(testutil::Count(out, "removed"), 1) << out;
  EXPECT_NE(out.find("\n  removed x-velocity  from    1    2 to    1    4\n"), std::string::npos);
  EXPECT_EQ(Items(), (std::vector<std::string>{"x-velocity (1,1) (1,2)", "x-velocity (1,4) (1,5)"}));
  for (const IJ& p : {IJ{1, 1}, IJ{1, 2}}) EXPECT_NEAR(At(ItemFrom(1, 1), 1, p.first, p.second), p.second, kTol);
  for (const IJ& p : {IJ{1, 4}, IJ{1, 5}}) EXPECT_NEAR(At(ItemFrom(1, 4), 1, p.first, p.second), p.second, kTol);
  EXPECT_EQ(With(gf::FIXX), IJSet({{1, 1}, {1, 2}, {1, 4}, {1, 5}}));
  EXPECT_EQ(Items(apf::GW), (std::vector<std::string>{"pp (1,1) (1,2) (1,3) (1,4) (1,5)"}));
  // Without a family word every list goes, and the fixed pore pressures with it.
  Run("apply remove i 1");
  EXPECT_TRUE(Items().empty());
  EXPECT_TRUE(Items(apf::GW).empty());
  EXPECT_TRUE(With(gf::FIXX | gf::FIXPP).empty());
  EXPECT_EQ(Code("apply remove"), 132);
}

// Each refusal ends the command before its keyword sets anything; keywords handled
// before it on the line stay.
TEST_F(Apply, Refusals) {
  struct Case {
    const char* config;
    const char* line;
    int code;
  } cases[] = {
      {"", "apply", 8},
      {"", "apply xforce", 8},
      {"", "apply xforce i 1", 3},
      {"", "apply foo 1 i 1", 4},
      {"", "apply remove", 132},
      {"", "apply remove foo i 1", 4},
      {"", "apply xaccel 1 i 1", 117},
      {"", "apply xquiet i 1", 117},
      {"", "apply ffield", 117},
      {"", "apply xforce 1 hist table 3 i 1", 91},
      {"", "apply xforce 1 hist 7 i 1", 40},
      {"", "apply sxx 1 from 1 1 to 1 1", 138},
      {"", "apply xforce 1 from 2 2 to 1 1", 51},
      {"", "apply xforce 1 from 1 1 to 3 3", 52},
      {"", "apply temp 1 i 1", 86},
      {"", "apply pp 1 i 1", 78},
      {"", "apply nwpp 1 i 1", 78},
      {"", "interior pressure 1 i 2 j 2", 136},
      {"config gwflow", "apply well 1 i 1", 137},
      {"config gwflow", "interior leak 1 i 2 j 2", 136},
      {"config gwflow", "apply interior disch 1 i 2 j 2", 136},
      {"config gwflow", "apply nwpp 1 i 1", 78},
      {"config thermal", "apply source 1 i 1", 137},
      {"config thermal", "interior conv 1 i 2 j 2", 136},
      {"config tpflow", "apply nwwell 1 i 1", 137},
      {"config tpflow", "interior nwdisch 1 i 2 j 2", 136},
      {"config dynamic", "interior xquiet i 2 j 2", 136},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.config) + " / " + c.line);
    s.Run("new");
    Start(c.config);
    EXPECT_EQ(Code(c.line), c.code);
    for (int f = apf::MECH; f <= apf::TWOPH; ++f) EXPECT_EQ(APLHEAD(f), 0);
    EXPECT_EQ(aps.iapnew, 0);
  }
  s.Run("new");
  Start("config dynamic");
  EXPECT_EQ(Code("apply xaccel 2 yforce 1 xforce i 1"), 3);
  EXPECT_EQ(Items(), (std::vector<std::string>{"x-accel.+y-force (1,1) (1,2) (1,3) (1,4) (1,5)"}));
  EXPECT_EQ(Code("apply xvel 1 nvel 2 from 1 1 to 1 5"), 0);
  EXPECT_EQ(Code("apply xquiet i 1"), 0);
}

// INTERIOR conditions sit at inner grid points, or in zones for wells and heat sources;
// a second one at the same point joins it.
TEST_F(Apply, InteriorPointsAndZones) {
  Start("config gwflow");
  EXPECT_NE(Run("interior xforce 1 i 1 j 1").find("\n           no grid-points within range\n"),
            std::string::npos);
  EXPECT_EQ(errs.ierlst, 0);
  EXPECT_EQ(mp.iappnt, 0);
  Run("interior xforce 3 var 2 0 i 2 3 j 2;interior yvel 4 i 2 j 2;apply interior well 5 i 4 j 4");
  EXPECT_EQ(Items(), (std::vector<std::string>{"x-force (3,2)", "x-force+y-velocity (2,2)"}));
  // The value at each point is the variation over the range at that point.
  const int32_t at2 = ItemFrom(2, 2), at3 = ItemFrom(3, 2);
  EXPECT_EQ(Range(at2), (std::vector<int32_t>{2, 2, 0, 0}));
  EXPECT_EQ(IA()[at2 + ai::INT], 1);
  EXPECT_NEAR(A()[at2 + ai::VAL(3)], 3, kTol);
  EXPECT_NEAR(A()[at3 + ai::VAL(3)], 5, kTol);
  EXPECT_NEAR(A()[at2 + ai::VAL(2)], 4, kTol);
  EXPECT_EQ(Items(apf::GW), (std::vector<std::string>{"well (4,4)"}));
  EXPECT_EQ(With(gf::FIXY), IJSet({{2, 2}}));
  Run("apply interior remove i 2 j 2");
  EXPECT_EQ(Items(), (std::vector<std::string>{"x-force (3,2)"}));
  EXPECT_TRUE(With(gf::FIXY).empty());
}

// Grid points that left the boundary leave the items; an item is split or deleted. Only
// their velocity control goes: the fixed pore pressures stay.
TEST_F(Apply, PruningToTheBoundary) {
  Start("config gwflow");
  Run("model null j 1;apply xvel 1 yvel 2 from 1 2 to 5 2;apply pp 7 from 1 2 to 5 2");
  Run("fix pp i 3 j 5;interior xforce 1 i 3 j 3");
  EXPECT_EQ(With(gf::FIXPP), IJSet({{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {3, 5}}));
  // The zones below become part of the body: (2,2) to (4,2) are inner grid points now.
  Run("model elastic j 1");
  const std::string out = Out([&] { APPPRUNE(A(), IA()); });
  for (int i = 2; i <= 4; ++i) {
    const std::string at = ff::I(i, 5) + ff::I(2, 5);
    EXPECT_NE(out.find("  removed x-velocity  at" + at), std::string::npos) << out;
    EXPECT_NE(out.find("  removed pp          at" + at), std::string::npos) << out;
  }
  EXPECT_EQ(Items(), (std::vector<std::string>{"x-force (3,3)", "x-velocity+y-velocity (1,2)",
                                               "x-velocity+y-velocity (5,2)"}));
  EXPECT_EQ(Items(apf::GW), (std::vector<std::string>{"pp (1,2)", "pp (5,2)"}));
  EXPECT_EQ(With(gf::FIXPP), IJSet({{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {3, 5}}));
  EXPECT_EQ(With(gf::FIXX), IJSet({{1, 2}, {5, 2}}));
  EXPECT_EQ(Word(3, 2, gw::APPREC), 0);
  // Making the middle of an edge interior splits the item there.
  s.Run("new");
  Start();
  Run("apply yvel 0 from 1 1 to 5 1;model null i 2 3 j 1");
  Out([&] { APPPRUNE(A(), IA()); });
  EXPECT_EQ(Items(), (std::vector<std::string>{"y-velocity (2,1) (1,1)", "y-velocity (5,1) (4,1)"}));
  EXPECT_EQ(With(gf::FIXY), IJSet({{1, 1}, {2, 1}, {4, 1}, {5, 1}}));
}

// A FIX on the axis an applied velocity does not move stays while the velocity is applied,
// replaced and removed; the velocity's own axis goes with it. The flag word keeps its layout.
TEST_F(Apply, VelocityKeepsTheFixOfTheOtherAxis) {
  Start();
  Run("fix x y i 1");
  const int32_t flags13 = Flags(1, 3);
  Run("apply xvel 1e-3 from 1 1 to 1 2");
  EXPECT_EQ(Flags(1, 1), flags13);
  EXPECT_EQ(Flags(1, 2), flags13);
  Run("apply xvel 2e-3 from 1 1 to 1 2");  // replaces the first one
  EXPECT_EQ(Flags(1, 1), flags13);
  Run("apply remove from 1 1 to 1 2");
  EXPECT_EQ(Flags(1, 1), flags13 & ~gf::FIXX);
  EXPECT_EQ(Flags(1, 2), flags13 & ~gf::FIXX);
  EXPECT_EQ(Flags(1, 3), flags13);
  // A y-fixed base under a shaking x-velocity stays fixed in y through the next keywords.
  Run("new");
  Start();
  Run("fix y j 1;apply xvel 1 j 1;apply yforce 1 i 3 j 5;apply xvel 2 from 2 1 to 4 1");
  EXPECT_EQ(With(gf::FIXY), Box(1, 5, 1, 1));
  EXPECT_EQ(With(gf::FIXX), Box(1, 5, 1, 1));
}

// "long", "both" and "short" are taken anywhere on the line: after a single i or j value
// as before the range.
TEST_F(Apply, WayWordsAfterASingleIndex) {
  const struct {
    const char* after;
    const char* before;
  } cases[] = {
      {"apply xvel 1 i 1 both", "apply xvel 1 both i 1"},
      {"apply xvel 1 i 1 long", "apply xvel 1 long i 1"},
      {"apply xvel 1 j 1 long", "apply xvel 1 long j 1"},
      {"apply xvel 1 i 1 3 both", "apply xvel 1 both i 1 3"},
      {"apply xvel 1 j 5 short", "apply xvel 1 j 5"},
      {"apply xvel 1 i 5 j 2 long", "apply xvel 1 long i 5 j 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.after);
    Run("new");
    Start();
    EXPECT_EQ(Code(c.after), 0);
    const std::vector<std::string> got = Items();
    Run("new");
    Start();
    EXPECT_EQ(Code(c.before), 0);
    EXPECT_EQ(got, Items());
    EXPECT_FALSE(got.empty());
  }
  // Any other word after a single value is still a bad integer.
  Run("new");
  Start();
  EXPECT_EQ(Code("apply xvel 1 i 1 foo"), 2);
}

}  // namespace

// A cut grid point stays in both parts of its item: its point force and the static
// reaction of its quiet condition act there once, whatever cut the item: an APPLY over
// part of it, a removal of one grid point (which removes nothing and says so), of a
// stretch or of an end, or a removal of either part afterwards. Bottom row of a 6 x 2 grid
// (chain from (7,1) to (1,1)); the quiet base releases y and x fixities whose unbalanced
// forces were -i and -100 i, so its reactions are i and 100 i.
TEST_F(Apply, CutGridPointsCarryTheirLoadsOnce) {
  enum Base { kQuiet, kForce, kStress, kVelocity };
  const char* kBase[] = {"apply xquiet yquiet j 1", "apply xforce 3 yforce 7 j 1",
                         "apply sxy 2 j 1", "apply xvel 1 yvel 2 j 1"};
  struct Case {
    Base base;
    const char* ops;
    std::vector<int> points;    // grid points (i,1) that keep the point load or velocity
    std::vector<int> segments;  // segments (i,1)-(i+1,1) that keep the stress
    bool nothing;               // the last removal removed nothing
  };
  const std::vector<int> all = {1, 2, 3, 4, 5, 6, 7}, none;
  const Case cases[] = {
      // Over part of the item: a zero stress input joins a quiet base, a stress over the
      // stress, and replaces a force or a velocity.
      {kQuiet, "apply sxy 0 from 4 1 to 7 1", all, none, false},
      {kForce, "apply sxy 0 from 4 1 to 7 1", {1, 2, 3, 4}, none, false},
      {kStress, "apply sxy 0 from 4 1 to 7 1", none, {1, 2, 3}, false},
      {kVelocity, "apply sxy 0 from 4 1 to 7 1", {1, 2, 3, 4}, none, false},
      // Then either part goes: the other keeps the shared grid point's reaction.
      {kQuiet, "apply sxy 0 from 4 1 to 7 1;apply remove from 4 1 to 7 1", {1, 2, 3, 4}, none, false},
      {kQuiet, "apply sxy 0 from 4 1 to 7 1;apply remove from 1 1 to 4 1", {4, 5, 6, 7}, none, false},
      // One grid point covers no stretch: nothing goes.
      {kQuiet, "apply remove from 4 1 to 4 1", all, none, true},
      {kForce, "apply remove from 4 1 to 4 1", all, none, true},
      {kStress, "apply remove from 4 1 to 4 1", none, {1, 2, 3, 4, 5, 6}, true},
      {kVelocity, "apply remove from 4 1 to 4 1", all, none, true},
      {kForce, "apply remove from 7 1 to 7 1", all, none, true},
      // A stretch: its inner grid points go, its ends stay with the rest of the item.
      {kQuiet, "apply remove from 3 1 to 5 1", {1, 2, 3, 5, 6, 7}, none, false},
      {kForce, "apply remove from 3 1 to 5 1", {1, 2, 3, 5, 6, 7}, none, false},
      {kStress, "apply remove from 3 1 to 5 1", none, {1, 2, 5, 6}, false},
      {kVelocity, "apply remove from 3 1 to 5 1", {1, 2, 3, 5, 6, 7}, none, false},
      // An end.
      {kQuiet, "apply remove from 5 1 to 7 1", {1, 2, 3, 4, 5}, none, false},
      {kForce, "apply remove from 5 1 to 7 1", {1, 2, 3, 4, 5}, none, false},
      {kStress, "apply remove from 5 1 to 7 1", none, {1, 2, 3, 4}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(kBase[c.base]) + " / " + c.ops);
    s.Run("new");
    s.Run(std::vector<std::string>{"config dynamic", "grid 6 2", "model elastic", "fix x y j 1"});
    for (int i = 1; i <= 7; ++i) {
      A()[GPREC(i, 1) + gw::XUNBAL] = static_cast<Real>(-i);
      A()[GPREC(i, 1) + gw::YUNBAL] = static_cast<Real>(-100 * i);
    }
    Run(kBase[c.base]);
    const std::string out = Run(c.ops);
    EXPECT_EQ(out.find("  nothing removed") != std::string::npos, c.nothing) << out;
    SetUpPass();
    auto has = [](const std::vector<int>& v, int i) {
      return std::find(v.begin(), v.end(), i) != v.end();
    };
    double total[2] = {0, 0};
    for (int i = 1; i <= 7; ++i) {
      SCOPED_TRACE("grid point " + std::to_string(i));
      double fx = 0, fy = 0;
      const bool point = has(c.points, i);
      if (c.base == kQuiet && point) fx = i, fy = 100 * i;
      if (c.base == kForce && point) fx = 3, fy = 7;
      // sxy 2 on the base (outward normal -y) pulls -2 per metre in x, half to each end.
      if (c.base == kStress) fx = -1.0 * (has(c.segments, i - 1) + has(c.segments, i));
      EXPECT_NEAR(RWord(i, 1, gw::XLOAD), fx, kTol);
      EXPECT_NEAR(RWord(i, 1, gw::YLOAD), fy, kTol);
      total[0] += RWord(i, 1, gw::XLOAD);
      total[1] += RWord(i, 1, gw::YLOAD);
      if (c.base == kVelocity) {
        const int32_t n = Word(i, 1, gw::APPREC);
        EXPECT_EQ(n != 0, point);
        if (n != 0) {
          EXPECT_NEAR(A()[n + an::VX], 1, kTol);
          EXPECT_NEAR(A()[n + an::VY], 2, kTol);
        }
      }
    }
    double want[2] = {0, 0};
    for (int i : c.points) {
      if (c.base == kQuiet) want[0] += i, want[1] += 100 * i;
      if (c.base == kForce) want[0] += 3, want[1] += 7;
    }
    if (c.base == kStress) want[0] = -2.0 * static_cast<double>(c.segments.size());
    EXPECT_NEAR(total[0], want[0], kTol);
    EXPECT_NEAR(total[1], want[1], kTol);
  }
}

// A removal over part of a pore-pressure, two-phase pressure or temperature condition along
// the top of a 4 x 4 grid keeps the grid points where the kept parts end fixed, at their
// applied value through the steps, as if those parts had been applied alone: a middle
// stretch, an end stretch and one segment (which frees nothing). The base holds a second
// value, so the inner grid points carry a gradient that a freed top point would follow.
TEST_F(Apply, RemovalKeepsTheFixityOfTheKeptEnds) {
  struct Family {
    const char* name;
    std::vector<std::string> setup;
    int32_t bit;
    int32_t ConfigRecord::*field;
    double top;
  } families[] = {
      {"pp",
       {"config gwflow", "grid 4 4", "model elastic",
        "prop dens 2000 shear 1e8 bulk 2e8 perm 1e-8 poro 0.5", "water bulk 1e6 dens 1000",
        "fix x y", "set mech off", "set grav 0", "ini pp 0", "apply pp 1e4 j 1",
        "apply pp 5e3 j 5"},
       gf::FIXPP, &ConfigRecord::ofgpp, 5e3},
      {"nwpp",
       {"config tpflow", "grid 4 4", "model elastic", "prop dens 2000 shear 1e8 bulk 2e8",
        "ini sat 0.5 rsat 0 vga 0.5 vgp0 1e4 pp 0 fmod 1e6 wpermeability 1e-9 poro 0.3",
        "fix x y", "set mech off", "apply nwpp 2e4 j 1", "apply nwpp 1e4 j 5"},
       gf::FIXNWPP, &ConfigRecord::oftp2, 1e4},
      {"temperature",
       {"config thermal", "grid 4 4", "model elastic", "prop dens 2000 shear 1e8 bulk 2e8",
        "model th_isotropic", "prop cond 1.6 spec_heat 1000 thexp 0", "set mech off", "ini temp 0",
        "apply temp 100 j 1", "apply temp 50 j 5", "set thdt 500"},
       gf::FIXTEMP, &ConfigRecord::oftemp, 50},
  };
  struct Removal {
    const char* range;
    std::vector<int> kept;  // i of the top grid points that stay fixed
  } removals[] = {
      {"from 2 5 to 4 5", {1, 2, 4, 5}},
      {"from 4 5 to 5 5", {1, 2, 3, 4}},
      {"from 2 5 to 3 5", {1, 2, 3, 4, 5}},
  };
  for (const Family& f : families) {
    for (const Removal& r : removals) {
      SCOPED_TRACE(std::string(f.name) + " / apply remove " + r.range);
      s.Run("new");
      for (const std::string& l : f.setup) ASSERT_EQ(Code(l), 0) << l;
      ASSERT_EQ(Code(std::string("apply remove ") + r.range), 0);
      ASSERT_EQ(Code("step 300"), 0);
      const int32_t w = OPTW(cfg.*f.field);
      for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE("grid point (" + std::to_string(i) + ",5)");
        const bool kept = std::find(r.kept.begin(), r.kept.end(), i) != r.kept.end();
        EXPECT_EQ((Flags(i, 5) & f.bit) != 0, kept);
        if (kept) {
          EXPECT_EQ(A()[GPREC(i, 5) + w], static_cast<Real>(f.top));
        }
        EXPECT_NE(Flags(i, 1) & f.bit, 0);
      }
    }
  }
}

// A removal says it took nothing off only when nothing went: a stress condition of value 0
// has no line to show, yet it goes.
TEST_F(Apply, NothingRemovedOnlyWhenNothingGoes) {
  struct Case {
    const char* apply;
    const char* remove;
    bool nothing;
    std::vector<std::string> left;
  } cases[] = {
      {"apply sxy 0 j 5", "apply remove j 5", false, {}},
      {"apply sxy 0 j 5", "apply remove from 2 5 to 2 5", true,
       {" (1,5) (2,5) (3,5) (4,5) (5,5)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.apply) + " / " + c.remove);
    s.Run("new");
    Start();
    Run(c.apply);
    const std::string out = Run(c.remove);
    EXPECT_EQ(out.find("  nothing removed: no condition lies wholly within the range") !=
                  std::string::npos,
              c.nothing)
        << out;
    EXPECT_EQ(Items(), c.left);
  }
}

// A quiet base set on a settled column keeps the static reactions that held it; a quiet
// condition of other axes over all or part of it takes them over, so the base stays where
// it settled. A 6 x 4 column of unit zones on rollers: the y reactions sum to its weight
// rho g W H, the x reactions of the two corners cancel.
TEST_F(Apply, QuietBaseOfOtherAxesKeepsItsReactions) {
  const double weight = 2000 * 10 * 6 * 4;
  const char* cases[] = {
      "apply squiet nquiet j 1",
      "apply squiet nquiet from 3 1 to 5 1",
      "apply nquiet squiet from 7 1 to 2 1",
  };
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    s.Run("new");
    for (const char* l : {"config dynamic", "grid 6 4", "gen 0,0 0,4 6,4 6,0", "model elas",
                          "prop dens 2000 bulk 1e8 shear 5e7", "fix x i 1", "fix x i 7",
                          "fix y j 1", "set grav 10", "set dyn off", "solve sratio 1e-6",
                          "ini xdisp 0 ydisp 0", "set dyn on", "apply xquiet yquiet j 1"})
      ASSERT_EQ(Code(l), 0) << l;
    ASSERT_EQ(Code(c), 0);
    // Over every node (a grid point two items share is counted in both): the reactions
    // are there once.
    double sum[2] = {0, 0};
    for (int32_t it = mp.iappnt; it != 0; it = IA()[it + ai::LINK])
      for (int32_t p = IA()[it + ai::HEAD]; p != 0; p = IA()[p + an::LINK]) {
        sum[0] += A()[p + an::RX];
        sum[1] += A()[p + an::RY];
      }
    EXPECT_NEAR(sum[0], 0, weight * 1e-6);
    EXPECT_NEAR(sum[1], weight, weight * 1e-5);
    ASSERT_EQ(Code("step 100"), 0);
    for (int i = 1; i <= 7; ++i) EXPECT_NEAR(RWord(i, 1, gw::YDISP), 0, 1e-6) << i;
  }
}

// A condition round a whole loop: its chain ends at its start again. A point force acts once
// at each grid point of the loop; a pressure round it still sums to nothing, pushing each
// edge inwards.
TEST_F(Apply, WholeLoopCarriesAPointLoadOnce) {
  struct Case {
    const char* line;
    double fx, fy;  // the load of each boundary grid point
  } cases[] = {
      {"apply xforce 1 from 1 1 to 1 1 long", 1, 0},
      {"apply yforce -2 from 3 1 to 3 1 long", 0, -2},
      {"apply xforce 1 yforce 3 from 5 4 to 5 4 long", 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    s.Run("new");
    Start();
    ASSERT_EQ(Code(c.line), 0);
    SetUpPass();
    for (int j = 1; j <= 5; ++j)
      for (int i = 1; i <= 5; ++i) {
        const bool edge = i == 1 || i == 5 || j == 1 || j == 5;
        EXPECT_NEAR(RWord(i, j, gw::XLOAD), edge ? c.fx : 0, kTol) << i << "," << j;
        EXPECT_NEAR(RWord(i, j, gw::YLOAD), edge ? c.fy : 0, kTol) << i << "," << j;
      }
  }
  s.Run("new");
  Start();
  ASSERT_EQ(Code("apply pressure 1 from 1 1 to 1 1 long"), 0);
  SetUpPass();
  double sum[2] = {0, 0};
  for (int j = 1; j <= 5; ++j)
    for (int i = 1; i <= 5; ++i) {
      sum[0] += RWord(i, j, gw::XLOAD);
      sum[1] += RWord(i, j, gw::YLOAD);
    }
  EXPECT_NEAR(sum[0], 0, kTol);
  EXPECT_NEAR(sum[1], 0, kTol);
  EXPECT_NEAR(RWord(3, 1, gw::YLOAD), 1, kTol);
  EXPECT_NEAR(RWord(1, 1, gw::XLOAD), 0.5, kTol);
  EXPECT_NEAR(RWord(1, 1, gw::YLOAD), 0.5, kTol);
  EXPECT_NEAR(RWord(5, 3, gw::XLOAD), -1, kTol);
}

// A condition varying 100 per metre in x round three sides of a 4 x 4 grid, from (2,5) the
// long way to (1,5); the cut keeps the stretch from (2,5) round to (2,1), whose ends share
// x = 1. Every kept grid point keeps the value 100 (x - 1) it had: a temperature and a pore
// pressure (fixed values), a point force; a pressure keeps its forces but at the cut end.
TEST_F(Apply, CutKeepsTheVariationOfItsItem) {
  struct Case {
    const char* name;
    std::vector<std::string> setup;
    const char* apply;
    int list;        // APPEVAL list
    int32_t ConfigRecord::*field;  // the value set, or null for the loads
    bool segment;    // the cut end loses its half segment
  } cases[] = {
      {"temperature",
       {"config thermal", "grid 4 4", "model elastic", "prop dens 2000 shear 1e8 bulk 2e8",
        "model th_isotropic", "prop cond 1.6 spec_heat 1000 thexp 0", "ini temp 0"},
       "apply temp 0 var -100 0 from 2 5 to 1 5 long", 2, &ConfigRecord::oftemp, false},
      {"pp",
       {"config gwflow", "grid 4 4", "model elastic",
        "prop dens 2000 shear 1e8 bulk 2e8 perm 1e-8 poro 0.5", "water bulk 1e6 dens 1000",
        "set grav 0", "ini pp 0"},
       "apply pp 0 var -100 0 from 2 5 to 1 5 long", 3, &ConfigRecord::ofgpp, false},
      {"xforce", {"grid 4 4", "model elastic"},
       "apply xforce 0 var -100 0 from 2 5 to 1 5 long", 1, nullptr, false},
      {"pressure", {"grid 4 4", "model elastic"},
       "apply pressure 0 var 100 0 from 2 5 to 1 5 long", 1, nullptr, true},
  };
  // The kept stretch, from (2,5) round to (2,1).
  std::vector<IJ> kept;
  for (int i = 2; i <= 5; ++i) kept.push_back({i, 5});
  for (int j = 4; j >= 1; --j) kept.push_back({5, j});
  for (int i = 4; i >= 2; --i) kept.push_back({i, 1});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s.Run("new");
    for (const std::string& l : c.setup) ASSERT_EQ(Code(l), 0) << l;
    ASSERT_EQ(Code(c.apply), 0);
    auto values = [&] {
      std::vector<double> v;
      for (const IJ& p : kept) {
        const int32_t r = GPREC(p.first, p.second);
        if (c.field != nullptr) {
          A()[r + OPTW(cfg.*c.field)] = -1;
        } else {
          A()[r + gw::XLOAD] = 0;
          A()[r + gw::YLOAD] = 0;
        }
      }
      APPEVAL(A(), IA(), c.list, 2);
      for (const IJ& p : kept) {
        const int32_t r = GPREC(p.first, p.second);
        if (c.field != nullptr) v.push_back(A()[r + OPTW(cfg.*c.field)]);
        else v.push_back(std::hypot(double(A()[r + gw::XLOAD]), double(A()[r + gw::YLOAD])));
      }
      return v;
    };
    const std::vector<double> before = values();
    // The point values are the closed form 100 (x - 1).
    for (size_t k = 0; k < kept.size() && !c.segment; ++k)
      EXPECT_NEAR(std::fabs(before[k]), 100.0 * (kept[k].first - 2), 1e-9 + kTol * 300);
    ASSERT_EQ(Code("apply remove from 2 1 to 1 5"), 0);
    const std::vector<double> after = values();
    for (size_t k = 0; k < kept.size(); ++k) {
      if (c.segment && k + 1 == kept.size()) continue;
      EXPECT_NEAR(after[k], before[k], 1e-9 + kTol * 300)
          << "(" << kept[k].first << "," << kept[k].second << ")";
    }
  }
}

// An x-force of 100 (x - 1) from (2,5) the long way round a 4 x 4 grid to (1,5), and a second
// keyword over part of it: a y-force over the left side (the corner pass settles (1,1)),
// from (2,1) (the stretch kept from (2,5) round to (2,1) has both ends at x = 1), over the
// left loop from (3,5) to (3,1) (the kept stretch runs from x = 3 round to x = 3), the same
// two given the other way round, or a removal; or a null zone that takes (1,1) off the
// boundary. Every grid point keeps the x-force 100 (x - 1) once, but where it was removed,
// and the y-force acts on its own stretch alone.
TEST_F(Apply, ASecondKeywordKeepsTheVariationOfTheItemItCuts) {
  const std::string force = "apply xforce 0 var -100 0 from 2 5 to 1 5 long";
  std::vector<IJ> left;  // (1,1) up to (1,5)
  for (int j = 1; j <= 5; ++j) left.push_back({1, j});
  std::vector<IJ> fromTwo = left, loop = left;
  fromTwo.push_back({2, 1});
  for (const IJ& p : {IJ{2, 1}, IJ{3, 1}, IJ{2, 5}, IJ{3, 5}}) loop.push_back(p);
  const struct {
    std::vector<std::string> lines;
    std::vector<IJ> yforce;  // grid points with the y-force 1
    std::vector<IJ> gone;    // grid points whose x-force was removed
    bool prune = false;      // the grid points off the boundary leave the items
  } cases[] = {
      {{force, "apply yforce 1 from 1 1 to 1 5"}, left, {}},
      {{force, "apply yforce 1 from 2 1 to 1 5"}, fromTwo, {}},
      {{force, "apply yforce 1 from 3 5 to 3 1 long"}, loop, {}},
      {{"apply yforce 1 from 2 1 to 1 5", force}, fromTwo, {}},
      {{"apply yforce 1 from 3 5 to 3 1 long", force}, loop, {}},
      {{force, "apply remove from 2 1 to 1 5"}, {}, left},
      // Not a keyword: (1,1) leaves the boundary and the x-force.
      {{force, "model null i 1 j 1"}, {}, {{1, 1}}, true},
  };
  auto in = [](const std::vector<IJ>& v, int i, int j) {
    return std::find(v.begin(), v.end(), IJ{i, j}) != v.end();
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines.back());
    s.Run("new");
    Start();
    for (const std::string& l : c.lines) ASSERT_EQ(Code(l), 0) << l;
    if (c.prune) Out([&] { APPPRUNE(A(), IA()); });
    SetUpPass();
    for (int j = 1; j <= 5; ++j)
      for (int i = 1; i <= 5; ++i) {
        const bool edge = i == 1 || i == 5 || j == 1 || j == 5;
        const double fx = edge && !in(c.gone, i, j) ? 100.0 * (i - 2) : 0.0;
        const double fy = in(c.yforce, i, j) ? 1.0 : 0.0;
        EXPECT_NEAR(RWord(i, j, gw::XLOAD), fx, kTol * 300) << i << "," << j;
        EXPECT_NEAR(RWord(i, j, gw::YLOAD), fy, kTol) << i << "," << j;
      }
  }
}
