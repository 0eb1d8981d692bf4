// PLOT apply on the recording device: which kinds are drawn, vectors turned from skewed
// axes, scalar marks, the dynamic-boundary symbols, and a plot between two steps that
// leaves the run unchanged.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "boundary/applied.h"
#include "graphics/plot_fixture.h"
#include "plot/plot.h"
#include "testutil.h"

namespace {

class ApplyPlotTest : public PlotTest {
 protected:
  ApplyPlotTest() : PlotTest() { RecordScreen(true); }
  int Plot(const std::string& line) {
    PlotRecordClear();
    return Code(line);
  }
  void Lines(const std::vector<std::string>& lines) {
    for (const std::string& l : lines) ASSERT_EQ(Code(l), 0) << l;
  }
  static std::string Legends() { return Rec({"legend"}); }

  struct Seg {
    double x1, y1, x2, y2;
    double Length() const { return std::hypot(x2 - x1, y2 - y1); }
  };
  // The drawn segments of the plot body.
  static std::vector<Seg> Segments() {
    std::vector<Seg> segs;
    double x = 0, y = 0;
    for (const PlotRecordLine& r : PlotRecordLines()) {
      if (r.op == "titleblock") break;
      if (r.op == "move") x = r.v[0], y = r.v[1];
      if (r.op != "draw") continue;
      segs.push_back({x, y, r.v[0], r.v[1]});
      x = r.v[0], y = r.v[1];
    }
    return segs;
  }
  struct Arrow {
    double x, y, dx, dy;  // the point and the shaft
  };
  // Arrow shafts: segments longer than half the longest, drawn from the tip back to the point.
  static std::vector<Arrow> Arrows() {
    const std::vector<Seg> segs = Segments();
    double longest = 0;
    for (const Seg& s : segs) longest = std::max(longest, s.Length());
    std::vector<Arrow> out;
    for (const Seg& s : segs)
      if (s.Length() > 0.5 * longest) out.push_back({s.x2, s.y2, s.x1 - s.x2, s.y1 - s.y2});
    return out;
  }
  static double Unit() { return (pwl.xmax - pwl.xmin) / 11.0; }
};

constexpr double kTol = sizeof(Real) == 8 ? 1e-9 : 1e-5;

TEST_F(ApplyPlotTest, OnlyAVelocityConditionDrawsOnlyItsVectors) {
  Fresh(3, 3);
  ASSERT_EQ(Code("apply xvel 2 from 1 1 to 1 4"), 0);
  ASSERT_EQ(Plot("plot apply"), 0);
  EXPECT_EQ(Legends(), "legend 10 1 'Applied Velocities'; legend 10 1 'max vector =    2.000E+00'");
  const std::vector<Arrow> arrows = Arrows();
  ASSERT_EQ(arrows.size(), 4u);
  for (const Arrow& a : arrows) {
    EXPECT_EQ(a.x, 0.0);
    EXPECT_NEAR(a.dx, Unit(), kTol * Unit());
    EXPECT_NEAR(a.dy, 0.0, kTol * Unit());
  }
  // Without any condition nothing is drawn.
  Fresh(2, 2);
  ASSERT_EQ(Plot("plot apply"), 0);
  EXPECT_EQ(Legends(), "");
}

TEST_F(ApplyPlotTest, NetForcesWithoutForcesAreVectorsOfZeroLength) {
  Fresh(2, 2);
  ASSERT_EQ(Code("apply xvel 1 from 1 1 to 1 3"), 0);
  ASSERT_EQ(Plot("plot apply aforces"), 0);
  EXPECT_EQ(Legends(), "legend 10 1 'Net Applied Forces'; legend 10 1 '* vectors of zero length *'");
  EXPECT_TRUE(Segments().empty());
  // A force and a traction: the grid points' shares, in x-y.
  Fresh(2, 2);
  ASSERT_EQ(Code("apply xforce 3 yforce 4 from 1 1 to 3 1"), 0);
  ASSERT_EQ(Plot("plot apply aforces"), 0);
  EXPECT_EQ(Legends(), "legend 10 1 'Net Applied Forces'; legend 10 1 'max vector =    5.000E+00'");
  const std::vector<Arrow> arrows = Arrows();
  ASSERT_EQ(arrows.size(), 3u);
  for (const Arrow& a : arrows) {
    EXPECT_EQ(a.y, 0.0);
    EXPECT_NEAR(std::hypot(a.dx, a.dy), Unit(), kTol * Unit());
    EXPECT_NEAR(std::atan2(a.dy, a.dx), std::atan2(4.0, 3.0), kTol);
  }
}

// On the left edge, walked upwards, s is +y and n the outward normal -x.
TEST_F(ApplyPlotTest, VelocitiesAtSkewedAxesAppearInGlobalAxes) {
  struct Case {
    const char* apply;
    double length, angle;
  } cases[] = {
      {"apply svel 1 from 1 1 to 1 5", 1, std::numbers::pi / 2},
      {"apply nvel 1 from 1 1 to 1 5", 1, std::numbers::pi},
      {"apply svel 1 nvel 1 from 1 1 to 1 5", std::sqrt(2.0), 3 * std::numbers::pi / 4},
  };
  for (const Case& c : cases) {
    Fresh(4, 4);
    ASSERT_EQ(Code(c.apply), 0) << c.apply;
    ASSERT_NE(Flags(1, 3) & gf::LOCALAX, 0);
    ASSERT_EQ(Plot("plot apply avelocity"), 0) << c.apply;
    const std::vector<Arrow> arrows = Arrows();
    ASSERT_EQ(arrows.size(), 5u) << c.apply;
    for (const Arrow& a : arrows) {
      EXPECT_EQ(a.x, 0.0);
      EXPECT_NEAR(std::hypot(a.dx, a.dy), Unit(), kTol * Unit()) << c.apply;
      EXPECT_NEAR(std::atan2(a.dy, a.dx), c.angle, kTol) << c.apply;
    }
    EXPECT_NE(Legends().find("max vector =    " + std::string(c.length == 1 ? "1.000E+00" : "1.414E+00")),
              std::string::npos)
        << Legends();
  }
}

// Applied pore pressures: a circle for a positive pressure, a cross for a negative one, the
// size following the value; the pore pressures and stresses of the model are those before
// the plot.
TEST_F(ApplyPlotTest, AppliedPorePressuresAsMarks) {
  struct Case {
    const char* apply;
    const char* legend;
    bool circle;
  } cases[] = {
      {"apply pp 5 from 1 1 to 3 1", "legend 10 1 ' O  Max Value  =  5.000E+00'", true},
      {"apply pp -5 from 1 1 to 3 1", "legend 10 1 ' X  Min Value  =  5.000E+00'", false},
  };
  for (const Case& c : cases) {
    s.Run("new");
    // With the pore pressures coupled to the zones, a change of a grid point's pressure
    // reaches the pressures and stresses of its zones.
    Lines({"config gwflow ats", "grid 2 2", "model elastic", "prop dens 1 shear 1 bulk 1 perm 1 poros 0.5",
           "init pp 2"});
    cdev.ipldev = kDevRecord;
    ASSERT_EQ(Flags(1, 1) & gf::NOFLUID, 0);
    ASSERT_EQ(Code(c.apply), 0) << c.apply;
    std::vector<double> pp;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) pp.push_back(RWord(i, j, OPTW(cfg.ofgpp)));
    auto Zones = [&] {
      std::vector<double> z;
      for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 2; ++j)
          for (int w : {gw::PP, gw::TRI_SXX(0), gw::TRI_SYY(3), gw::SZZ}) z.push_back(RWord(i, j, w));
      return z;
    };
    const std::vector<double> zones = Zones();
    ASSERT_EQ(Plot("plot apply appressure"), 0) << c.apply;
    EXPECT_EQ(Legends(), std::string("legend 10 1 'Applied Pore Pressures'; ") + c.legend);
    const std::vector<Seg> segs = Segments();
    const double u = (pwl.xmax - pwl.xmin) / 44.0;
    ASSERT_EQ(segs.size(), c.circle ? 36u : 6u) << c.apply;
    for (const Seg& sg : segs) {
      // A circle of radius u: 12 chords of 2 u sin(15 deg); a cross: diagonals of
      // 2 * 0.3048 u * sqrt 2.
      const double len = c.circle ? 2 * u * std::sin(std::numbers::pi / 12) : 2 * 0.3048106211022167 * u * std::sqrt(2.0);
      EXPECT_NEAR(sg.Length(), len, 1e-6 * u) << c.apply;
    }
    size_t k = 0;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) EXPECT_EQ(RWord(i, j, OPTW(cfg.ofgpp)), pp[k++]) << i << "," << j;
    EXPECT_EQ(Zones(), zones) << c.apply;
  }
}

// An interior heat source of 8 in a unit zone: a quarter at each corner, shown as circles.
TEST_F(ApplyPlotTest, HeatSourcesAsCircles) {
  Lines({"config thermal", "grid 2 2", "model elastic", "model th_iso",
         "prop dens 1 shear 1 bulk 1 spec_heat 1 conduct 1", "interior source 8 i 1 j 1"});
  cdev.ipldev = kDevRecord;
  ASSERT_EQ(Flags(1, 1) & gf::NOTHERM, 0);
  ASSERT_EQ(Plot("plot apply"), 0);
  EXPECT_EQ(Legends(), "legend 10 1 'Applied Heat Sources'; legend 10 1 ' O  Max Value  =  2.000E+00'");
  const std::vector<Seg> segs = Segments();
  ASSERT_EQ(segs.size(), 48u);
  const double u = (pwl.xmax - pwl.xmin) / 44.0;
  for (const Seg& sg : segs) EXPECT_NEAR(sg.Length(), 2 * u * std::sin(std::numbers::pi / 12), 1e-6 * u);
  // The start of the first circle: one radius right of grid point (1,1).
  EXPECT_NEAR(segs[0].x1, u, 1e-6 * u);
  EXPECT_NEAR(segs[0].y1, 0.0, 1e-6 * u);
}

// Without a maximum every kind is scaled to its own largest vector; with one, each kind
// says so.
TEST_F(ApplyPlotTest, EveryKindStartsFromTheGivenMaximum) {
  Fresh(2, 2);
  ASSERT_EQ(Code("apply xforce 3 yforce 4 from 1 3 to 3 3"), 0);
  ASSERT_EQ(Code("apply xvel 2 from 3 1 to 3 2"), 0);
  ASSERT_EQ(Plot("plot apply"), 0);
  EXPECT_EQ(Legends(),
            "legend 10 1 'Net Applied Forces'; legend 10 1 'max vector =    5.000E+00'; "
            "legend 10 1 'Applied Velocities'; legend 10 1 'max vector =    2.000E+00'");
  ASSERT_EQ(Plot("plot apply maximum 10"), 0);
  EXPECT_EQ(Legends(),
            "legend 10 1 'Net Applied Forces'; legend 10 1 'scaled to max =   1.000E+01'; "
            "legend 10 1 'max vector =    5.000E+00'; "
            "legend 10 1 'Applied Velocities'; legend 10 1 'scaled to max =   1.000E+01'; "
            "legend 10 1 'max vector =    2.000E+00'");
}

TEST_F(ApplyPlotTest, QuietBoundariesAsCirclesAndArrows) {
  struct Case {
    const char* apply;
    const char* legends;
    size_t arrows;
  } cases[] = {
      {"apply xquiet yquiet from 1 1 to 3 1",
       "legend 10 1 'Dynamic Apply Conditions'; legend 10 1 '  O = Both DOFs Quieted'", 0},
      {"apply yquiet from 1 1 to 3 1",
       "legend 10 1 'Dynamic Apply Conditions'; legend 10 1 '  Vector = Direction of'; "
       "legend 10 1 '    DOF Quieted'",
       3},
  };
  for (const Case& c : cases) {
    if (grd.izones > 0) s.Run("new");
    s.Run("config dynamic");
    Build(2, 2);
    cdev.ipldev = kDevRecord;
    ASSERT_EQ(Code(c.apply), 0) << c.apply;
    ASSERT_EQ(Plot("plot apply"), 0) << c.apply;
    EXPECT_EQ(Legends(), c.legends) << c.apply;
    if (c.arrows == 0) continue;
    // The y quiet arrows of the bottom side run along y, one reference length long.
    const double u = ((pwl.xmax - pwl.xmin) + (pwl.ymax - pwl.ymin)) / 40.0;
    const std::vector<Arrow> arrows = Arrows();
    ASSERT_EQ(arrows.size(), c.arrows);
    for (const Arrow& a : arrows) {
      EXPECT_NEAR(a.dx, 0.0, kTol * u);
      EXPECT_NEAR(std::fabs(a.dy), u, kTol * u);
    }
  }
}

// A plot between two steps leaves the run as it was: the loads with gravity, a force with
// a multiplier and a velocity, all evaluated by the plot, are not counted again.
TEST_F(ApplyPlotTest, APlotBetweenStepsLeavesTheRunUnchanged) {
  const std::vector<std::string> model = {
      "grid 3 3",
      "model elastic",
      "prop bulk 2e8 shear 1e8 dens 2000",
      "set grav 10",
      "fix y j 1",
      "table 1 0 1 100 2",
      "apply xforce 1e4 hist table 1 yforce -2e4 from 1 4 to 4 4",
      "apply xvel 1e-5 from 4 2 to 4 3",
  };
  struct State {
    std::vector<double> words;
  };
  auto Take = [&] {
    State st;
    for (int i = 1; i <= 4; ++i)
      for (int j = 1; j <= 4; ++j)
        for (int w : {gw::XDISP, gw::YDISP, gw::XUNBAL, gw::YUNBAL, gw::XVEL, gw::YVEL})
          st.words.push_back(RWord(i, j, w));
    return st;
  };
  auto Loads = [&] {
    std::vector<double> v;
    for (int i = 1; i <= 4; ++i)
      for (int j = 1; j <= 4; ++j)
        for (int w : {gw::XLOAD, gw::YLOAD, gw::XAPPF, gw::YAPPF}) v.push_back(RWord(i, j, w));
    return v;
  };

  Lines(model);
  cdev.ipldev = kDevRecord;
  Lines({"step 10"});
  const std::vector<double> before = Loads();
  ASSERT_NE(before[1], 0.0);  // gravity in the loads
  ASSERT_EQ(Plot("plot apply"), 0);
  EXPECT_EQ(Loads(), before);
  const std::string legends = Legends();
  EXPECT_NE(legends.find("'Net Applied Forces'"), std::string::npos) << legends;
  EXPECT_NE(legends.find("'Applied Velocities'"), std::string::npos) << legends;
  for (const char* kind : {"aforces", "avelocity"}) {
    ASSERT_EQ(Plot(std::string("plot apply ") + kind), 0);
    EXPECT_EQ(Loads(), before) << kind;
  }
  Lines({"step 10"});
  const State plotted = Take();

  s.Run("new");
  Lines(model);
  Lines({"step 10", "step 10"});
  const State plain = Take();
  EXPECT_EQ(plotted.words, plain.words);
}

}  // namespace
