// Vector plots through PLOT on the recording device: arrow lengths and directions against
// the reference length, the legend lines, thinning by SET vector, zone vectors and the
// extra-variable item.
#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "boundary/applied.h"
#include "boundary/boundary.h"
#include "frame/errors.h"
#include "graphics/plot_fixture.h"
#include "plot/plot.h"
#include "testutil.h"

namespace {

class VecPlotTest : public PlotTest {
 protected:
  VecPlotTest() { RecordScreen(true); }
  int Plot(const std::string& line) {
    PlotRecordClear();
    return Code(line);
  }
  static std::string Legends() { return Rec({"legend"}); }

  // An arrow: its start (the point) and its shaft vector.
  struct Arrow {
    double x, y, dx, dy;
  };
  // The shafts: segments longer than half the longest segment, each drawn from the tip
  // back to the point.
  static std::vector<Arrow> Arrows() {
    struct Seg {
      double x1, y1, x2, y2;
    };
    std::vector<Seg> segs;
    double x = 0, y = 0, longest = 0;
    for (const PlotRecordLine& r : PlotRecordLines()) {
      if (r.op == "titleblock") break;
      if (r.op == "move") x = r.v[0], y = r.v[1];
      if (r.op != "draw") continue;
      segs.push_back({x, y, r.v[0], r.v[1]});
      longest = std::max(longest, std::hypot(r.v[0] - x, r.v[1] - y));
      x = r.v[0], y = r.v[1];
    }
    std::vector<Arrow> out;
    for (const Seg& s : segs)
      if (std::hypot(s.x1 - s.x2, s.y1 - s.y2) > 0.5 * longest) out.push_back({s.x2, s.y2, s.x1 - s.x2, s.y1 - s.y2});
    return out;
  }
  static double Unit() { return (pwl.xmax - pwl.xmin) / 11.0; }
};

// Relative tolerance: values such as 0.6 are not exact in single precision.
constexpr double kTol = sizeof(Real) == 8 ? 1e-9 : 1e-6;

TEST_F(VecPlotTest, LargestVectorHasTheReferenceLength) {
  struct Case {
    const char* init;
    const char* plot;
    const char* legends;
    double length;  // of every shaft, in reference lengths
  } cases[] = {
      {"initialize xdisp 3 ydisp 4", "plot displacement",
       "legend 10 1 'Displacement vectors'; legend 10 1 'max vector =    5.000E+00'", 1.0},
      {"initialize xdisp 0.6 ydisp 0.8", "plot displacement maximum 2",
       "legend 10 1 'Displacement vectors'; legend 10 1 'scaled to max =   2.000E+00'; "
       "legend 10 1 'max vector =    1.000E+00'",
       0.5},
      {"initialize xvel 3 yvel 4", "plot velocity",
       "legend 10 1 'Velocity vectors'; legend 10 1 'max vector =    5.000E+00'", 1.0},
  };
  for (const Case& c : cases) {
    Fresh(3, 4);  // every arrow ends inside the window
    s.Run(c.init);
    ASSERT_EQ(Plot(c.plot), 0) << c.plot;
    EXPECT_EQ(Legends(), c.legends) << c.plot;
    const std::vector<Arrow> arrows = Arrows();
    ASSERT_EQ(arrows.size(), 20u) << c.plot;
    std::set<std::pair<double, double>> at;
    for (const Arrow& a : arrows) {
      EXPECT_NEAR(std::hypot(a.dx, a.dy), c.length * Unit(), kTol * Unit()) << c.plot;
      EXPECT_NEAR(std::atan2(a.dy, a.dx), std::atan2(4.0, 3.0), kTol) << c.plot;
      at.insert({a.x, a.y});
    }
    EXPECT_EQ(at.size(), 20u) << c.plot;
  }
}

TEST_F(VecPlotTest, ZeroVectorsWriteOneLineAndNoArrow) {
  Fresh(2, 2);
  ASSERT_EQ(Plot("plot displacement"), 0);
  EXPECT_EQ(Legends(), "legend 10 1 'Displacement vectors'; legend 10 1 '* vectors of zero length *'");
  EXPECT_TRUE(Arrows().empty());
}

// 40 x 25 grid points, all inside the automatic window.
TEST_F(VecPlotTest, SetVectorThinsByAStrideThatShiftsFromColumnToColumn) {
  struct Case {
    const char* set;
    int stride;
  } cases[] = {
      {"set vector 200", 6},
      {"set vector 200000", 1},
      {"set vector 0", 1},  // no division by zero
      {"set vector -5", 1},
  };
  for (const Case& c : cases) {
    Fresh(39, 24);
    s.Run("initialize xdisp 3 ydisp 4");
    s.Run(c.set);
    ASSERT_EQ(Plot("plot displacement"), 0) << c.set;
    std::set<std::pair<int, int>> drawn, expected;
    for (const Arrow& a : Arrows()) drawn.insert({int(std::lround(a.x)) + 1, int(std::lround(a.y)) + 1});
    for (int i = 1; i <= 40; ++i)
      for (int j = (i - 1) % c.stride + 1; j <= 25; j += c.stride) expected.insert({i, j});
    EXPECT_EQ(drawn, expected) << c.set;
  }
  // Column 1 takes rows 1, 7, ..., column 2 rows 2, 8, ..., column 7 rows 1, 7, ... again.
  Fresh(39, 24);
  s.Run("initialize xdisp 3 ydisp 4");
  s.Run("set vector 200");
  ASSERT_EQ(Plot("plot displacement"), 0);
  std::set<int> col1, col2, col7;
  for (const Arrow& a : Arrows()) {
    const int i = int(std::lround(a.x)) + 1, j = int(std::lround(a.y)) + 1;
    if (i == 1) col1.insert(j);
    if (i == 2) col2.insert(j);
    if (i == 7) col7.insert(j);
  }
  EXPECT_EQ(col1, (std::set<int>{1, 7, 13, 19, 25}));
  EXPECT_EQ(col2, (std::set<int>{2, 8, 14, 20}));
  EXPECT_EQ(col7, col1);
}

TEST_F(VecPlotTest, ReactionForcesKeepFixedComponentsInGlobalAxesWithoutANode) {
  Fresh(2, 2);
  // Grid point (2,2) fixed in x and y with skewed axes but no applied node; (1,1) fixed in
  // y only.
  Flags(2, 2) |= gf::FIXX | gf::FIXY | gf::LOCALAX;
  Flags(1, 1) |= gf::FIXY;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      A()[GPREC(i, j) + gw::XUNBAL] = 3;
      A()[GPREC(i, j) + gw::YUNBAL] = 4;
    }
  ASSERT_EQ(Plot("plot rforce"), 0);
  EXPECT_EQ(Legends(), "legend 10 1 'Reaction forces'; legend 10 1 'max vector =    5.000E+00'");
  const std::vector<Arrow> arrows = Arrows();
  ASSERT_EQ(arrows.size(), 2u);
  for (const Arrow& a : arrows) {
    if (a.x == 0.0 && a.y == 0.0) {  // grid point (1,1): the fixed y component only
      EXPECT_NEAR(std::hypot(a.dx, a.dy), 0.8 * Unit(), kTol * Unit());
      EXPECT_NEAR(std::atan2(a.dy, a.dx), std::numbers::pi / 2, kTol);
    } else {
      EXPECT_EQ(a.x, 1.0);
      EXPECT_EQ(a.y, 1.0);
      EXPECT_NEAR(std::hypot(a.dx, a.dy), Unit(), kTol * Unit());
      EXPECT_NEAR(std::atan2(a.dy, a.dx), std::atan2(4.0, 3.0), kTol);
    }
  }
}

// On the left edge, walked upwards, s is +y and n the outward normal -x.
TEST_F(VecPlotTest, ReactionForcesAtSkewedAxesAreTurnedByTheNodeCosines) {
  struct Case {
    double s, n, angle;
  } cases[] = {{1, 0, std::numbers::pi / 2}, {0, 1, std::numbers::pi}, {1, 1, 3 * std::numbers::pi / 4}};
  for (const Case& c : cases) {
    Fresh(4, 4);
    s.Run("apply nvel 0 svel 0 from 1 1 to 1 5");
    // The node axes, as a step leaves them.
    APLFAMILY(apf::MECH);
    APPEVAL(A(), IA(), 1, 2);
    ASSERT_NE(Flags(1, 3) & gf::LOCALAX, 0);
    Flags(1, 3) |= gf::FIXX | gf::FIXY;
    A()[GPREC(1, 3) + gw::XUNBAL] = Real(c.s);
    A()[GPREC(1, 3) + gw::YUNBAL] = Real(c.n);
    ASSERT_EQ(Plot("plot rforce"), 0);
    const std::vector<Arrow> arrows = Arrows();
    ASSERT_EQ(arrows.size(), 1u);
    EXPECT_EQ(arrows[0].x, 0.0);
    EXPECT_EQ(arrows[0].y, 2.0);
    EXPECT_NEAR(std::atan2(arrows[0].dy, arrows[0].dx), c.angle, kTol) << c.s << " " << c.n;
  }
}

TEST_F(VecPlotTest, ExtraVariablesAsGridPointOrZoneVectors) {
  struct Case {
    const char* plot;
    const char* caption;
    std::set<std::pair<double, double>> at;
  } cases[] = {
      // Zone (1,1) is null: grid point (1,1) is null too.
      {"plot ex_1 2", "Vector (EX_ 1,EX_ 2)",
       {{1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}},
      {"plot ex_1 2 zone", "Vector (EX_ 1,EX_ 2)", {{1.5, 0.5}, {0.5, 1.5}, {1.5, 1.5}}},
      {"plot ex_2 1", "Vector (EX_ 2,EX_ 1)",
       {{1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}},
  };
  for (const Case& c : cases) {
    s.Run("new");
    s.Run("config extra 2");
    Build(2, 2, {{1, 1}});
    cdev.ipldev = kDevRecord;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        A()[GPREC(i, j) + OPTW(cfg.ofextra)] = 3;
        A()[GPREC(i, j) + OPTW(cfg.ofextra) + 1] = 4;
      }
    ASSERT_EQ(Plot(c.plot), 0) << c.plot;
    EXPECT_EQ(Legends(), std::string("legend 10 1 '") + c.caption + "'; legend 10 1 'max vector =    5.000E+00'")
        << c.plot;
    std::set<std::pair<double, double>> at;
    const bool swapped = std::string(c.plot) == "plot ex_2 1";
    for (const Arrow& a : Arrows()) {
      at.insert({a.x, a.y});
      EXPECT_NEAR(std::atan2(a.dy, a.dx), swapped ? std::atan2(3.0, 4.0) : std::atan2(4.0, 3.0), kTol) << c.plot;
    }
    EXPECT_EQ(at, c.at) << c.plot;
  }
}

TEST_F(VecPlotTest, ExtraVariableNumbersOutsideTheConfiguredOnesAreRefused) {
  s.Run("config extra 2");
  Build(1, 1);
  cdev.ipldev = kDevRecord;
  EXPECT_NE(Plot("plot ex_1 3"), 0);
  EXPECT_TRUE(Arrows().empty());
  EXPECT_FALSE(ERRFLG());
}


// One variable goes to the block or profile drawers, three to the principal-stress crosses.
TEST_F(VecPlotTest, ExtraVariablesAsBlocksProfilesAndTensors) {
  struct Case {
    const char* plot;
    std::vector<const char*> legends;  // in this order among the legend lines
  } cases[] = {
      {"plot ex_1 block", {"'EX_ 1 Values", "'  -1.000E+01"}},
      {"plot ex_2 line 0 0.5 2 0.5 3", {"'Linear Profile", " EX_ 2'"}},
      {"plot ex_1 2 3", {"'Tensor (EX_ 1,EX_ 2,EX_ 3)", "'Max. Value =  -2.000E+00", "'Min. Value =  -1.200E+01"}},
  };
  for (const Case& c : cases) {
    s.Run("new");
    s.Run("config extra 3");
    Build(2, 2);
    cdev.ipldev = kDevRecord;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        A()[GPREC(i, j) + OPTW(cfg.ofextra)] = -10;
        A()[GPREC(i, j) + OPTW(cfg.ofextra) + 1] = -4;
        A()[GPREC(i, j) + OPTW(cfg.ofextra) + 2] = 4;
      }
    ASSERT_EQ(Plot(c.plot), 0) << c.plot;
    const std::string legends = Legends();
    size_t at = 0;
    for (const char* l : c.legends) {
      at = legends.find(l, at);
      EXPECT_NE(at, std::string::npos) << c.plot << ": " << l << " in " << legends;
      if (at == std::string::npos) break;
    }
    EXPECT_EQ(tps, TensorPlotSource{}) << c.plot;
  }
}

}  // namespace
