// PLOT structure and the element items through the PLOT command on the recording device:
// errors, the structure range, node vectors, diagrams and their legend, magnified element
// plots, cable forces, the material plot, and the profile series of line mode.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "frame/errors.h"
#include "graphics/plot_fixture.h"
#include "graphics/legend.h"
#include "graphics/screen.h"
#include "records/structrec.h"
#include "structure/splot.h"
#include "structure/structure.h"
#include "testutil.h"

namespace {

using Path = std::vector<std::pair<double, double>>;

class StructPlot : public PlotTest {
 protected:
  StructPlot() { RecordScreen(true); }
  int Plot(const std::string& line) {
    PlotRecordClear();
    return Code(line);
  }
  // Elements, newest first.
  std::vector<int32_t> Elems() {
    std::vector<int32_t> out;
    for (int32_t e = mp.istpnt ? IA()[mp.istpnt + stb::ELEMS] : 0; e != 0; e = IA()[e + se::LINK]) out.push_back(e);
    return out;
  }
  int32_t Elem(int n) {
    for (int32_t e : Elems())
      if (IA()[e + se::NUMBER] == n) return e;
    return 0;
  }
  void SetAll(int word, double v) {
    for (int32_t e : Elems()) A()[e + word] = Real(v);
  }
  // The pen paths drawn before the frame at the end of the plot.
  static std::vector<Path> Paths() {
    std::vector<Path> out;
    for (const PlotRecordLine& r : PlotRecordLines()) {
      if (r.op == "titleblock") break;
      if (r.op == "move") out.push_back({{r.v[0], r.v[1]}});
      else if (r.op == "draw" && !out.empty()) out.back().push_back({r.v[0], r.v[1]});
    }
    return out;
  }
  static int Draws() {
    int n = 0;
    for (const PlotRecordLine& r : PlotRecordLines()) {
      if (r.op == "titleblock") break;
      n += r.op == "draw";
    }
    return n;
  }
  // Closed five-point paths: the panels of a diagram.
  static std::vector<Path> Panels() {
    std::vector<Path> out;
    for (const Path& p : Paths())
      if (p.size() == 5 && p.front() == p.back()) out.push_back(p);
    return out;
  }
  static std::vector<std::string> Legends() {
    std::vector<std::string> out;
    for (const PlotRecordLine& r : Lines("legend")) out.push_back(r.text);
    return out;
  }
  static double W() { return pwl.xmax - pwl.xmin; }
};

TEST_F(StructPlot, ErrorsAndNothingWithoutStructures) {
  Fresh(10, 2);
  EXPECT_EQ(Plot("plot structure element"), 0);  // no structure: nothing, no error
  EXPECT_TRUE(Panels().empty());
  s.Run("structure beam begin 0 1 end 10 1 segment 2");
  EXPECT_EQ(Plot("plot structure"), 4);
  EXPECT_NE(Out("plot structure").find(" *** Bad keyword ..."), std::string::npos);
  EXPECT_EQ(Plot("plot structure line axial"), 107);
  EXPECT_NE(Out("plot structure line axial").find(" *** ID number Required for Structural Line Plot"),
            std::string::npos);
  // A type word alone is the element plot of that kind.
  EXPECT_EQ(Plot("plot structure beam"), 0);
  EXPECT_EQ(Legends().at(0), "Beam plot");
  // "line" written out is the line option; shorter, it still abbreviates "liner".
  EXPECT_EQ(Plot("plot structure lin"), 0);
  EXPECT_EQ(Legends().at(0), "Liner plot");
}

TEST_F(StructPlot, ZeroVelocitiesWriteOnlyTheZeroLengthLine) {
  Fresh(10, 2);
  s.Run("structure beam begin 0 1 end 10 1 segment 2");
  ASSERT_EQ(Plot("plot structure svelocity"), 0);
  std::vector<std::string> leg = Legends();
  ASSERT_GE(leg.size(), 2u);
  EXPECT_EQ(leg[leg.size() - 2], "Structural Velocity");
  EXPECT_EQ(leg.back(), "** Vectors of Zero Length");
  EXPECT_EQ(Draws(), 2);  // the two element lines, no arrow
  // A velocity at the middle node: one arrow W/14 long there.
  for (int32_t e : Elems()) A()[IA()[e + se::END2] + sn::YVEL] = 0;
  A()[IA()[Elem(1) + se::END2] + sn::YVEL] = Real(2e-3);
  ASSERT_EQ(Plot("plot structure svelocity"), 0);
  EXPECT_EQ(Legends().back(), "Max Value =    2.000E-03");
  double longest = 0;
  for (const Path& p : Paths())
    if (p.size() == 2 && p.back() == std::make_pair(5.0, 1.0)) longest = std::max(longest, p[0].second - 1.0);
  EXPECT_NEAR(longest, W() / 14, 1e-9);
}

TEST_F(StructPlot, AxialForceOfABeamChainLiesBelowItWhicheverWayItIsWalked) {
  for (const char* beam : {"structure beam begin 0 1 end 10 1 segment 2", "structure beam begin 10 1 end 0 1 segment 2"}) {
    SCOPED_TRACE(beam);
    Fresh(10, 2);
    s.Run(beam);
    SetAll(se::AXIAL, 1000);
    ASSERT_EQ(Plot("plot structure axial"), 0);
    EXPECT_EQ(Legends(), (std::vector<std::string>{"Axial Force on", "Structure      Max. Value",
                                                   "# 1 (Beam )      1.000E+03"}));
    const auto panels = Panels();
    ASSERT_EQ(panels.size(), 2u);
    // The scale draws the maximum W/20 wide (the window is wider than the grid).
    const double l = W() / 20;
    for (const Path& p : panels) {
      EXPECT_NEAR(p[1].second, 1 - l, 1e-9);
      EXPECT_NEAR(p[2].second, 1 - l, 1e-9);
    }
  }
}

TEST_F(StructPlot, MomentDiagramFlipsWhereEndOneNodesMeet) {
  // Two beams from x = 5 outwards (their end-1 nodes meet), and a chain the same way on.
  struct Case {
    const char* a;
    const char* b;
    bool sameSide;
  };
  for (const Case& c : {Case{"structure beam begin 5 1 end 0 1", "structure beam begin 5 1 end 10 1", false},
                        Case{"structure beam begin 0 1 end 5 1", "structure beam begin 5 1 end 10 1", true}}) {
    Fresh(10, 2);
    s.Run(c.a);
    s.Run(c.b);
    SetAll(se::MOM1, 100);
    SetAll(se::MOM2, -100);
    ASSERT_EQ(Plot("plot structure moment"), 0);
    const auto panels = Panels();
    ASSERT_EQ(panels.size(), 2u);
    const double s0 = panels[0][1].second - 1, s1 = panels[1][1].second - 1;
    EXPECT_NEAR(std::fabs(s0), W() / 20, 1e-9);
    EXPECT_EQ(s0 * s1 > 0, c.sameSide) << s0 << " " << s1;
  }
}

TEST_F(StructPlot, NotRangeIsTheSameEitherWayRound) {
  Fresh(10, 2);
  for (int k = 1; k <= 6; ++k) {
    const std::string y = std::to_string(0.25 * k);
    s.Run("structure beam begin 1 " + y + " end 9 " + y);
  }
  for (int32_t e : Elems()) A()[e + se::AXIAL] = Real(10 * IA()[e + se::NUMBER]);
  ASSERT_EQ(Plot("plot structure axial not 5 3"), 0);
  const std::string a = PlotRecordText();
  const auto leg = Legends();
  ASSERT_EQ(Plot("plot structure axial not 3 5"), 0);
  EXPECT_EQ(PlotRecordText(), a);
  // Structures 1, 2 and 6 under one header, each scaled to the common maximum (60).
  EXPECT_EQ(leg, (std::vector<std::string>{"Axial Force on", "Structure      Max. Value",
                                           "# 1 (Beam )      1.000E+01", "# 2 (Beam )      2.000E+01",
                                           "# 6 (Beam )      6.000E+01"}));
  const auto panels = Panels();
  ASSERT_EQ(panels.size(), 3u);
  EXPECT_NEAR(1.5 - panels[2][1].second, W() / 20, 1e-9);
  EXPECT_NEAR(0.25 - panels[0][1].second, W() / 20 / 6, 1e-9);
}

TEST_F(StructPlot, YieldRatioTakesAZeroSpacingAsOne) {
  Fresh(10, 2);
  s.Run("structure beam begin 0 1 end 10 1");
  s.Run("structure property 1 yield 500");
  const int32_t e = Elem(1);
  const int32_t p = SELPFIND(A(), IA(), 1);
  ASSERT_NE(p, 0);
  A()[p + spw::SPACING] = 0;
  A()[e + se::AXIAL] = 250;
  double v1 = 0, v2 = 0;
  SVALUE(A(), IA(), e, 16, v1, v2);
  EXPECT_DOUBLE_EQ(v1, 0.5);
  EXPECT_DOUBLE_EQ(v2, 0.5);
  EXPECT_EQ(A()[p + spw::SPACING], Real(1));
}

TEST_F(StructPlot, LineModeGraphsTheSeriesAndNothingWhenNoPointWasAdded) {
  Fresh(10, 2);
  s.Run("structure beam begin 0 1 end 10 1 segment 2");
  A()[Elem(1) + se::AXIAL] = 30;
  A()[Elem(2) + se::AXIAL] = 10;
  ASSERT_EQ(Plot("plot structure axial 1 line"), 0);
  // Walked from x = 10: a step at the shared node, distances 0, 5, 5, 10.
  EXPECT_EQ(SPROFCOUNT(), 4);
  const auto leg = Legends();
  ASSERT_GE(leg.size(), 3u);
  EXPECT_EQ(leg[1], "Axial Force          vs");
  EXPECT_EQ(leg[2], "  Distance from Node     3");
  EXPECT_EQ(leg[3], "    on beam    1");
  const size_t crosses = Paths().size();
  EXPECT_GT(crosses, 4u);
  // All values zero: no graph of the series left from before.
  SetAll(se::AXIAL, 0);
  ASSERT_EQ(Plot("plot structure axial 1 line"), 0);
  EXPECT_TRUE(Legends().empty());
  EXPECT_TRUE(Paths().empty());
}

TEST_F(StructPlot, MagnifiedBeamPlot) {
  Fresh(10, 2);
  s.Run("structure beam begin 0 1 end 10 1 segment 2");
  const int32_t mid = IA()[Elem(1) + se::END2];
  A()[mid + sn::YDISP] = Real(0.01);
  ASSERT_EQ(Plot("plot beam magnify"), 0);
  const double m = (W() / 14) / double(Real(0.01));
  auto leg = Legends();
  ASSERT_EQ(leg.size(), 4u);
  EXPECT_EQ(leg[0], "Beam plot");
  EXPECT_EQ(leg[1], "  Exaggerated Disp.");
  EXPECT_EQ(leg[3], "Max Disp =    1.000E-02");
  double top = 0;
  for (const Path& p : Paths())
    for (const auto& pt : p) top = std::max(top, pt.second);
  EXPECT_NEAR(top, 1 + W() / 14, 1e-6);
  EXPECT_GT(m, 0);

  ASSERT_EQ(Plot("plot beam magnify 50"), 0);
  leg = Legends();
  EXPECT_EQ(leg[2], "Magnification =   5.000E+01");
  EXPECT_EQ(leg[3], "Max Disp =    1.000E-02");
  top = 0;
  for (const Path& p : Paths())
    for (const auto& pt : p) top = std::max(top, pt.second);
  EXPECT_NEAR(top, 1.5, 1e-6);

  // Without magnify: the current positions and the title only.
  ASSERT_EQ(Plot("plot beam"), 0);
  EXPECT_EQ(Legends(), std::vector<std::string>{"Beam plot"});
}

TEST_F(StructPlot, CableForces) {
  Fresh(10, 2);
  s.Run("structure cable begin 0 1 end 10 1");
  ASSERT_EQ(Plot("plot cforce"), 0);
  EXPECT_EQ(Legends(), (std::vector<std::string>{"Cable Forces", "No Axial Forces Found"}));
  EXPECT_TRUE(Paths().size() <= 1u);
  SetAll(se::AXIAL, -200);  // tension and compression alike
  ASSERT_EQ(Plot("plot cforce"), 0);
  EXPECT_EQ(Legends().back(), "Max Vector =      2.000E+02");
  // Two arrows from the midpoint, W/28 each way along the cable.
  std::vector<double> tips;
  for (const Path& p : Paths())
    if (p.size() == 2 && p.back() == std::make_pair(5.0, 1.0)) tips.push_back(p[0].first - 5.0);
  ASSERT_EQ(tips.size(), 2u);
  EXPECT_NEAR(tips[0], W() / 28, 1e-9);
  EXPECT_NEAR(tips[1], -W() / 28, 1e-9);
}

TEST_F(StructPlot, MaterialPlotHasAtMostThirtyNineEntries) {
  Fresh(10, 2);
  s.Run("structure beam begin 0 1 end 10 1 segment 40");
  for (int32_t e : Elems()) IA()[e + se::PROPNO] = IA()[e + se::NUMBER];
  ASSERT_EQ(Plot("plot structure material"), 0);
  const auto leg = Legends();
  ASSERT_EQ(leg.size(), 40u);
  EXPECT_EQ(leg[0], "Structure Materials");
  // Newest first: property 40 is the first entry, 2 the 39th; 1 shares the last entry.
  EXPECT_EQ(leg[1], " Material   40");
  EXPECT_EQ(leg[39], " Material    2");
  const auto keys = Lines("legend");
  EXPECT_EQ(keys[1].v.at(0), double(ContourColour(2)));
  EXPECT_EQ(keys[13].v.at(0), double(ContourColour(1)));
  EXPECT_EQ(keys[14].v.at(0), keys[1].v.at(0));  // colours repeat after 13 entries
}

TEST_F(StructPlot, ElementNumbersBesideTheElementOnItsLeftNormal) {
  Fresh(10, 2);
  s.Run("structure beam begin 0 1 end 4 1");
  s.Run("structure beam begin 10 1.5 end 6 1.5");  // end 2 on the left: label below
  ASSERT_EQ(Plot("plot structure element"), 0);
  EXPECT_EQ(Legends().back(), "Structural Element Numbers");
  const double cw = 0.01434 * W(), ch = 0.017686 * W();
  std::vector<PlotRecordLine> texts;  // the labels, before the axis scale
  for (const PlotRecordLine& r : PlotRecordLines()) {
    if (r.op == "titleblock") break;
    if (r.op == "textcol") texts.push_back(r);
  }
  ASSERT_EQ(texts.size(), 2u);
  // Newest first.
  EXPECT_EQ(texts[0].text, "2");
  EXPECT_NEAR(texts[0].v[0], 8 - cw / 2, 1e-6);
  EXPECT_NEAR(texts[0].v[1], 1.5 - ch / 2 - 4.0 / 3.0 * cw, 1e-6);
  EXPECT_EQ(texts[1].text, "1");
  EXPECT_NEAR(texts[1].v[0], 2 - cw / 2, 1e-6);
  EXPECT_NEAR(texts[1].v[1], 1 - ch / 2 + 4.0 / 3.0 * cw, 1e-6);
}

TEST_F(StructPlot, FilledPanelOfOppositeEndValuesIsTwoTriangles) {
  Fresh(10, 2);
  s.Run("structure beam begin 0 1 end 10 1");
  SetAll(se::MOM1, 100);
  SetAll(se::MOM2, 100);  // end values 100 and -100
  ASSERT_EQ(Plot("plot structure moment fill"), 0);
  const auto fills = Lines("fill");
  ASSERT_EQ(fills.size(), 2u);
  const double l = W() / 20;
  const std::vector<double> a = {0, 1, 0, 1 - l, 5, 1}, b = {5, 1, 10, 1 + l, 10, 1};
  for (int t = 0; t < 2; ++t) {
    ASSERT_EQ(fills[t].v.size(), 9u);
    EXPECT_EQ(fills[t].v[2], 3);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(fills[t].v[3 + k], (t == 0 ? a : b)[k], 1e-6);
  }
  EXPECT_EQ(Legends().back(), "# 1 (Beam )      1.000E+02");
}

TEST_F(StructPlot, SupportsInTheSupportPlotAndTheMaterialPlot) {
  IJSet holes;
  for (int i = 3; i <= 6; ++i)
    for (int j = 3; j <= 4; ++j) holes.insert({i, j});
  Fresh(8, 6, holes);
  ASSERT_EQ(Code("structure support 4.5 3"), 0);
  s.Run("structure beam begin 0 1 end 8 1 prop 2");
  // Drawn from end 2 (floor) to end 1 (roof).
  ASSERT_EQ(Plot("plot support"), 0);
  EXPECT_EQ(Legends(), std::vector<std::string>{"Support plot"});
  EXPECT_EQ(Rec({"move", "draw"}).substr(0, 27), "move 4.5 2; draw 4.5 4; mov");
  // Liners only: no supports; every element and support: one common legend.
  ASSERT_EQ(Plot("plot structure liner material"), 0);
  EXPECT_EQ(Legends(), (std::vector<std::string>{"Liner Plot", "Liner materials"}));
  ASSERT_EQ(Plot("plot structure material"), 0);
  EXPECT_EQ(Legends(), (std::vector<std::string>{"Structure Materials", " Material    2", " Material    1"}));
}

}  // namespace
