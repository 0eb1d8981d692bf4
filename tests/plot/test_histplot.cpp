// The history and table graphs of PLOT, drawn on the recording device and read back in
// the graph's data units.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "frame/errors.h"
#include "graphics/graph.h"
#include "graphics/hardcopy.h"
#include "graphics/plot_fixture.h"
#include "graphics/screen.h"
#include "state/history.h"
#include "testutil.h"

namespace {

using Points = std::vector<std::pair<double, double>>;

// The right side of a 2 x 2 grid moves at a fixed x velocity v in static steps of unit
// length, so its x displacement after n steps is v n; v is a power of two, exact in both
// programs. Histories 1-3: the x displacement of the right grid points of rows 1-3.
constexpr double kV = 1.0 / 1024.0;

class HistPlotTest : public PlotTest {
 protected:
  testutil::TempDir dir;
  HistPlotTest() { RecordScreen(true); }
  void Model() {
    errs.ierlst = 0;
    s.Run(testutil::SplitLines(
        "set message off;grid 2 2;model elastic;prop dens 1000 bulk 1e8 shear 1e8;"
        "fix x y i 1;ini xvel 0.0009765625 i 3;fix x i 3;"
        "history xdisp i 3 j 1;history xdisp i 3 j 2;history xdisp i 3 j 3;step 100"));
    ASSERT_EQ(errs.ierlst, 0);
  }
  int Plot(const std::string& line) {
    PlotRecordClear();
    return Code(line);
  }
  // The curve drawing after the graph frame (the frame ends with its tick numbers): for
  // each pen set there, the points moved and drawn to, in data units.
  static std::vector<std::pair<std::pair<int, int>, Points>> Curves() {
    const std::vector<PlotRecordLine>& r = PlotRecordLines();
    size_t start = 0;
    for (size_t n = 0; n < r.size(); ++n)
      if (r[n].op == "text") start = n + 1;
    std::vector<std::pair<std::pair<int, int>, Points>> out;
    if (start == 0) return out;  // no frame
    for (size_t n = start; n < r.size(); ++n) {
      const PlotRecordLine& l = r[n];
      if (l.op == "titleblock" || l.op == "end" || l.op == "close" || l.op == "wait") break;
      if (l.op == "pen") out.push_back({{int(l.v[0]), int(l.v[1])}, {}});
      if ((l.op != "move" && l.op != "draw") || out.empty()) continue;
      Points& p = out.back().second;
      const std::pair<double, double> d{(l.v[0] - gtr.gx0) / gtr.sxs + gtr.dxmin,
                                        (l.v[1] - gtr.gy0) / gtr.sys + gtr.dymin};
      // The pen lifted where it stands ends a curve: no new point.
      if (l.op == "move" && !p.empty() && p.back() == d) continue;
      p.push_back(d);
    }
    std::erase_if(out, [](const auto& c) { return c.second.empty(); });  // pens without drawing
    return out;
  }
  static int Count(const std::string& op) { return int(Lines(op).size()); }
  static std::vector<std::string> LegendTexts() {
    std::vector<std::string> out;
    for (const PlotRecordLine& l : Lines("legend")) out.push_back(l.text);
    return out;
  }
  static void ExpectOnLine(const Points& p, double slope, const std::vector<double>& steps) {
    ASSERT_EQ(p.size(), steps.size());
    for (size_t n = 0; n < p.size(); ++n) {
      EXPECT_NEAR(p[n].first, steps[n], 1e-9 * steps[n]);
      EXPECT_NEAR(p[n].second, slope * p[n].first, 1e-9 * std::fabs(slope * p[n].first));
    }
  }
};

TEST_F(HistPlotTest, CurveFollowsTheDisplacementOfTheMovingSide) {
  Model();
  ASSERT_EQ(Plot("plot history 1"), 0);
  EXPECT_EQ(scrf.igraph, 1);
  auto curves = Curves();
  ASSERT_EQ(curves.size(), 1u);
  ExpectOnLine(curves[0].second, kV, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100});
  const std::vector<std::string> legend = LegendTexts();
  ASSERT_GE(legend.size(), 6u);
  EXPECT_EQ(legend[1], "HISTORY PLOT");
  EXPECT_EQ(legend[2], "   Y-axis :");
  EXPECT_EQ(legend[3].rfind("   1 ", 0), 0u) << legend[3];
  EXPECT_EQ(legend[4], "   X-axis :");
  EXPECT_EQ(legend[5], "Number of steps");

  // Samples at steps 20 to 60 whose running count is even.
  ASSERT_EQ(Plot("plot history 1 begin 20 end 60 skip 2"), 0);
  curves = Curves();
  ASSERT_EQ(curves.size(), 1u);
  ExpectOnLine(curves[0].second, kV, {20, 40, 60});

  // Reversed: negated values, and the legend says so.
  ASSERT_EQ(Plot("plot history -1"), 0);
  curves = Curves();
  ASSERT_EQ(curves.size(), 1u);
  ExpectOnLine(curves[0].second, -kV, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100});
  EXPECT_EQ(LegendTexts()[3].rfind("Rev    1 ", 0), 0u) << LegendTexts()[3];

  // Against another history: its own displacement, y = x.
  ASSERT_EQ(Plot("plot history 1 vs 2"), 0);
  curves = Curves();
  ASSERT_EQ(curves.size(), 1u);
  ASSERT_EQ(curves[0].second.size(), 10u);
  for (const auto& [x, y] : curves[0].second) EXPECT_NEAR(y, x, 1e-9 * x);
}

// On the PostScript page the graph gets no window-limit lines: its legend starts at 425.
TEST_F(HistPlotTest, PageLegendOfAGraphStartsBelowTheStepLine) {
  Model();
  ASSERT_EQ(Plot("plot history 1"), 0);
  ASSERT_EQ(Code("set plot postscript"), 0);
  ASSERT_EQ(Code("copy h.eps"), 0);
  const std::string page = dir.Read("h.eps");
  EXPECT_EQ(page.find("<x<"), std::string::npos);
  EXPECT_NE(page.find("\r\n  50.00 425.00 @m \r\n"), std::string::npos);
  EXPECT_NE(page.find("(HISTORY PLOT) @s"), std::string::npos);
  // A model plot keeps them, and its first entry sits at 380.
  ASSERT_EQ(Code("plot grid"), 0);
  ASSERT_EQ(Code("copy g.eps"), 0);
  const std::string model = dir.Read("g.eps");
  EXPECT_NE(model.find(" <x< "), std::string::npos);
  EXPECT_NE(model.find("\r\n  50.00 380.00 @m \r\n (Grid plot) @s "), std::string::npos);
  gdev = GraphicsDeviceState{};
  hcs = HardCopySettings{};
}

TEST_F(HistPlotTest, CurvePensAndColourOption) {
  Model();
  ASSERT_EQ(Plot("plot history 1 2 3"), 0);
  const auto curves = Curves();
  ASSERT_EQ(curves.size(), 3u);
  EXPECT_EQ(curves[0].first, std::make_pair(10, 1));  // the item's starting pen
  EXPECT_EQ(curves[1].first, std::make_pair(3, 3));
  EXPECT_EQ(curves[2].first, std::make_pair(4, 4));
  for (const auto& c : curves) EXPECT_EQ(c.second.size(), 10u);
  EXPECT_NE(Rec({"legend"}).find("legend 3 3 '   2 "), std::string::npos) << Rec({"legend"});
  EXPECT_NE(Rec({"legend"}).find("legend 4 4 '   3 "), std::string::npos) << Rec({"legend"});

  // A colour word after "color" gives its pen to the curve named last only.
  ASSERT_EQ(Plot("plot grid magenta"), 0);
  const PlotRecordLine pen = Lines("legend").at(0);
  ASSERT_EQ(Plot("plot history 1 2 color magenta 3"), 0);
  const auto coloured = Curves();
  ASSERT_EQ(coloured.size(), 3u);
  EXPECT_EQ(coloured[0].first, std::make_pair(10, 1));
  EXPECT_EQ(coloured[1].first, std::make_pair(int(pen.v[0]), int(pen.v[1])));
  EXPECT_EQ(coloured[2].first, std::make_pair(4, 4));
}

// A history or x-axis history that does not exist is an error (40), not a silent empty
// graph: the user learns that the number is wrong.
TEST_F(HistPlotTest, ItemErrors) {
  Model();
  dir.Write("ramp.his", "A ramp\n3 1.0\n1\n2\n3\n");
  s.Run("history read ramp.his");  // history 4
  struct Case {
    const char* line;
    int code;
    const char* message;
  } cases[] = {
      {"plot history 1 vs 4", 147, " *** Cannot Use Input History as X-Axis"},
      {"plot history 1 9", 40, " *** History trace# specified does not exist"},
      {"plot history 1 vs 9", 40, " *** History trace# specified does not exist"},
  };
  for (const Case& c : cases) {
    PlotRecordClear();
    errs.ierlst = 0;
    const std::string out = s.Run(c.line);
    EXPECT_EQ(errs.ierlst, c.code) << c.line;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.line << "\n" << out;
    EXPECT_EQ(Curves().size(), 0u) << c.line;
    EXPECT_EQ(Count("close"), Count("open")) << c.line;
  }
  // The input history itself is drawn against its time.
  ASSERT_EQ(Plot("plot history 4"), 0);
  const auto curves = Curves();
  ASSERT_EQ(curves.size(), 1u);
  ASSERT_EQ(curves[0].second.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(curves[0].second[k].first, k, 1e-9);
    EXPECT_NEAR(curves[0].second[k].second, k + 1, 1e-9);
  }
  EXPECT_EQ(LegendTexts().back(), "Input Time");
}

TEST_F(HistPlotTest, TablesAsMarkersOrLinesAndAMissingTable) {
  Fresh(1, 1);
  s.Run("table 1 0,0 1,2 2,4 3,6");
  ASSERT_EQ(Plot("plot table 1 line"), 0);
  auto curves = Curves();
  ASSERT_EQ(curves.size(), 1u);
  const Points& p = curves[0].second;
  ASSERT_EQ(p.size(), 4u);
  for (int d = 0; d < 4; ++d) {
    EXPECT_NEAR(p[d].first, d, 1e-9);
    EXPECT_NEAR(p[d].second, 2.0 * d, 1e-9);
  }

  // Markers by default; table 7 is missing: table 1 is drawn, then error 91, and the
  // legend lines written stay.
  errs.ierlst = 0;
  PlotRecordClear();
  const std::string out = s.Run("plot table 1 7");
  EXPECT_EQ(errs.ierlst, 91);
  EXPECT_NE(out.find(" *** Requested table does not exist"), std::string::npos) << out;
  const std::vector<std::string> legend = LegendTexts();
  ASSERT_EQ(legend.size(), 4u);
  EXPECT_EQ(legend[1], "Table Plot");
  EXPECT_EQ(legend[2], "  Table   1");
  EXPECT_EQ(legend[3], "  Table   7");
  // Table 1 as crosses in the starting pen, one at each point (their centres), then the
  // pen of table 7, which is not drawn.
  curves = Curves();
  Points centres;
  for (const auto& [pen, points] : curves) {
    if (points.size() != 4) continue;
    EXPECT_EQ(pen, std::make_pair(10, 1));
    centres.push_back({(points[0].first + points[1].first) / 2, (points[0].second + points[1].second) / 2});
  }
  ASSERT_EQ(centres.size(), 4u);
  for (int d = 0; d < 4; ++d) {
    EXPECT_NEAR(centres[d].first, d, 1e-9);
    EXPECT_NEAR(centres[d].second, 2.0 * d, 1e-9);
  }
  const PlotRecordLine last = Lines("pen").back();
  EXPECT_EQ(std::make_pair(int(last.v[0]), int(last.v[1])), std::make_pair(3, 3));
  EXPECT_EQ(Count("close"), 1);
}

}  // namespace

// A plot label given after a history graph sits at its point in the graph's data units.
TEST_F(HistPlotTest, LabelOnTheGraphSitsAtItsDataPoint) {
  Model();
  s.Run(std::vector<std::string>{"label plot 1 50 0.05", "Half way"});
  ASSERT_EQ(errs.ierlst, 0);
  ASSERT_EQ(Plot("plot history 1 label 1"), 0);
  const std::vector<PlotRecordLine>& r = PlotRecordLines();
  int found = 0;
  for (const PlotRecordLine& l : r) {
    if (l.op != "text" || l.text != "Half way") continue;
    ++found;
    EXPECT_NEAR((l.v[0] - gtr.gx0) / gtr.sxs + gtr.dxmin, 50.0, 1e-6);
    EXPECT_NEAR((l.v[1] - gtr.gy0) / gtr.sys + gtr.dymin, 0.05, 1e-6);
  }
  EXPECT_EQ(found, 1);
}
