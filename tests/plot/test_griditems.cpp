// The water table, group and joint-orientation items through PLOT: on the recording device,
// and copied to a PostScript file that is read back.
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "fmt/format.h"
#include "graphics/hardcopy.h"
#include "graphics/hpgl.h"
#include "graphics/plot_fixture.h"
#include "graphics/pspage.h"
#include "graphics/screen.h"
#include "plot/plot.h"
#include "plot/plotcmd.h"
#include "records/gpb.h"
#include "testutil.h"

namespace {

class GridItemsTest : public PlotTest {
 protected:
  GridItemsTest() { RecordScreen(true); }
  ~GridItemsTest() override {
    if (PlotUnit() != nullptr) PLOTFCLOSE();
  }
  int Plot(const std::string& line) {
    PlotRecordClear();
    return Code(line);
  }
  static std::string Legends() { return Rec({"legend"}); }
  // Colour at a position 1..13 of the contour colour order.
  static int Order(int pos) { return plps.icntcol[pos - 1]; }

  // Segments drawn, each as "x1 y1 x2 y2" to 4 decimals, until the frame of the plot end.
  static std::vector<std::string> Segments() {
    std::vector<std::string> out;
    double x = 0, y = 0;
    for (const PlotRecordLine& r : PlotRecordLines()) {
      if (r.op == "titleblock") break;
      if (r.op == "move") x = r.v[0], y = r.v[1];
      if (r.op != "draw") continue;
      auto f = [](double v) { return fmt::format("{:.4f}", std::abs(v) < 5e-5 ? 0.0 : v); };
      out.push_back(f(x) + " " + f(y) + " " + f(r.v[0]) + " " + f(r.v[1]));
      x = r.v[0], y = r.v[1];
    }
    return out;
  }
  // The PostScript page that COPY writes for the last PLOT.
  std::string Copied() {
    gdev.ihcdev = kDevPostScript;
    EXPECT_EQ(Plot("copy mura.eps"), 0);
    const std::string page = dir.Read("mura.eps");
    if (std::system("test -x /usr/bin/gs") == 0) {
      const int rc = std::system("/usr/bin/gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage mura.eps > gs.log 2>&1");
      EXPECT_EQ(rc, 0) << dir.Read("gs.log");
    }
    return page;
  }
  static bool HasLine(const std::string& text, const std::string& line) {
    return ("\r\n" + text + "\r\n").find("\r\n" + line + "\r\n") != std::string::npos;
  }

  testutil::TempDir dir;
};

TEST_F(GridItemsTest, WaterTableIsTheSortedPolylineOnlyWhenItExists) {
  Fresh(10, 10);
  ASSERT_EQ(Code("window 0 10 0 10"), 0);
  // No water table, and a water table whose table does not exist: nothing at all.
  for (const char* set : {"", "water table 3"}) {
    if (*set) {
      ASSERT_EQ(Code(set), 0);
    }
    ASSERT_EQ(Plot("plot water"), 0) << set;
    EXPECT_EQ(Legends(), "") << set;
    EXPECT_TRUE(Segments().empty()) << set;
  }
  // Points given out of x order are drawn in x order.
  ASSERT_EQ(Code("table 3 10 4 0 5 5 6"), 0);
  ASSERT_EQ(Plot("plot water"), 0);
  EXPECT_EQ(Legends(), "legend 10 1 'Water Table'");
  EXPECT_EQ(Segments(), (std::vector<std::string>{"0.0000 5.0000 5.0000 6.0000", "5.0000 6.0000 10.0000 4.0000"}));
  ASSERT_EQ(Plot("plot water red alias Phreatic"), 0);
  EXPECT_EQ(Legends(), "legend 4 4 'Phreatic'");
  // Back to no water table.
  ASSERT_EQ(Code("water table 0"), 0);
  ASSERT_EQ(Plot("plot water"), 0);
  EXPECT_EQ(Legends(), "");
}

TEST_F(GridItemsTest, GroupsFillTheirZonesWithOneKeyEach) {
  // Zone 5 is null but carries a group; zone 4 has none.
  Fresh(5, 1, {{5, 1}});
  ASSERT_EQ(Code("group soil i 1 2"), 0);
  ASSERT_EQ(Code("group 'rock mass' i 3"), 0);
  ASSERT_EQ(Code("group late i 5"), 0);
  ASSERT_EQ(Plot("plot group"), 0);
  EXPECT_EQ(Legends(), fmt::format("legend 10 1 'User-defined Groups'; legend {} 2 'soil'; legend {} 3 ''rock mass''",
                                   Order(2), Order(3)));
  EXPECT_EQ(Fills(), (std::vector<Fill>{{1, Order(2), 2}, {2, Order(2), 2}, {3, Order(3), 3}}));
  // Each group's key is a filled box in the legend column.
  EXPECT_EQ(Lines("pixpoly").size(), 2u);
  // The alias replaces the caption only.
  ASSERT_EQ(Plot("plot group alias Layers"), 0);
  EXPECT_EQ(Lines("legend").size(), 3u);
  EXPECT_EQ(Lines("legend")[0].text, "Layers");
  // No group: the caption alone.
  ASSERT_EQ(Code("group delete soil"), 0);
  ASSERT_EQ(Code("group delete 'rock mass'"), 0);
  ASSERT_EQ(Plot("plot group"), 0);
  EXPECT_EQ(Legends(), "legend 10 1 'User-defined Groups'");
  EXPECT_TRUE(Fills().empty());
}

TEST_F(GridItemsTest, GroupColoursCycleThroughTheColourOrder) {
  // Zone i in group gi: the 14th group takes the colour of the first on a colour screen,
  // the 4th on a monochrome one.
  Fresh(14, 1);
  for (int i = 1; i <= 14; ++i) ASSERT_EQ(Code(fmt::format("group g{} i {}", i, i)), 0);
  for (const int colourScreen : {1, 0}) {
    gdev.icolsc = colourScreen;
    ASSERT_EQ(Plot("plot group"), 0);
    const std::vector<Fill> fills = Fills();
    const std::vector<PlotRecordLine> legs = Lines("legend");
    ASSERT_EQ(fills.size(), 14u);
    ASSERT_EQ(legs.size(), 15u);
    EXPECT_EQ(int(legs[0].v[0]), colourScreen ? 10 : 1);
    const int m = colourScreen ? 13 : 3;
    for (int k = 1; k <= 14; ++k) {
      const int pos = k % m + 1;
      EXPECT_EQ(fills[size_t(k - 1)], (Fill{k, Order(pos), pos})) << k;
      EXPECT_EQ(legs[size_t(k)].text, fmt::format("g{}", k));
      EXPECT_EQ(int(legs[size_t(k)].v[0]), Order(pos)) << k;
    }
    EXPECT_EQ(fills[0].colour, fills[colourScreen ? 13 : 3].colour);
  }
}

TEST_F(GridItemsTest, GroupsOutsideTheWindowAreLeftOut) {
  Fresh(4, 2);
  ASSERT_EQ(Code("group left i 1 2"), 0);
  ASSERT_EQ(Code("group right i 3 4"), 0);
  // Zones 3 and 4 lie on or beyond the right edge x = 2.
  ASSERT_EQ(Code("window 0 2 0 2"), 0);
  ASSERT_EQ(Plot("plot group"), 0);
  EXPECT_EQ(Legends(), fmt::format("legend 10 1 'User-defined Groups'; legend {} 2 'left'", Order(2)));
  EXPECT_EQ(Fills().size(), 4u);
  for (const Fill& f : Fills()) EXPECT_LE(f.i, 2);
}

TEST_F(GridItemsTest, BeyondTwoHundredGroupsTheLastSlotIsReused) {
  // Groups g1..g201 in zones 1..201, then g200 again in zone 202: g201 took the last slot
  // from g200, so g200 is met anew.
  Fresh(202, 1);
  for (int i = 1; i <= 201; ++i) ASSERT_EQ(Code(fmt::format("group g{} i {}", i, i)), 0);
  ASSERT_EQ(Code("group g200 i 202"), 0);
  ASSERT_EQ(Plot("plot group"), 0);
  const std::vector<PlotRecordLine> legs = Lines("legend");
  ASSERT_EQ(legs.size(), 203u);
  EXPECT_EQ(legs[201].text, "g201");
  EXPECT_EQ(legs[202].text, "g200");
  const std::vector<Fill> fills = Fills();
  ASSERT_EQ(fills.size(), 202u);
  const int last = 200 % 13 + 1;
  for (int i : {200, 201, 202}) EXPECT_EQ(fills[size_t(i - 1)].colour, Order(last)) << i;
}

TEST_F(GridItemsTest, JointLinesFollowTheJointAngleOfJointZones) {
  // Zones 1 and 2 ubiquitous (30 and 90 degrees), zone 3 subiquitous (0), zone 4 elastic,
  // zone 5 null.
  Fresh(5, 1, {{5, 1}});
  for (const char* c : {"model ubiquitous i 1 2", "model subiquitous i 3", "model elastic i 4",
                        "prop jangle 30 i 1", "prop jangle 90 i 2", "prop jangle 0 i 3"})
    ASSERT_EQ(Code(c), 0) << c;
  ASSERT_EQ(Code("window -1 6 -3 4"), 0);
  ASSERT_EQ(Plot("plot jangle"), 0);
  EXPECT_EQ(Legends(), "legend 10 1 'jangle'");
  // Half the shorter diagonal of a unit square: sqrt(2)/2.
  const double h = std::sqrt(0.5), c30 = h * std::cos(std::numbers::pi / 6), s30 = h * 0.5;
  auto seg = [](double x1, double y1, double x2, double y2) {
    return fmt::format("{:.4f} {:.4f} {:.4f} {:.4f}", x1, y1, x2, y2);
  };
  EXPECT_EQ(Segments(), (std::vector<std::string>{seg(0.5 + c30, 0.5 + s30, 0.5 - c30, 0.5 - s30),
                                                  seg(1.5, 0.5 + h, 1.5, 0.5 - h),
                                                  seg(2.5 + h, 0.5, 2.5 - h, 0.5)}));
  // A centre on the window edge counts as inside; one beyond it does not.
  ASSERT_EQ(Code("window 1.5 8 -3 4"), 0);
  ASSERT_EQ(Plot("plot jangle red"), 0);
  EXPECT_EQ(Legends(), "legend 4 1 'jangle'");
  EXPECT_EQ(Segments(), (std::vector<std::string>{seg(1.5, 0.5 + h, 1.5, 0.5 - h), seg(2.5 + h, 0.5, 2.5 - h, 0.5)}));
}

TEST_F(GridItemsTest, JointLineSpansTheShorterDiagonal) {
  // Corner (2,2) pulled out: diagonal a-c is sqrt(8), b-d sqrt(2); the centre is the mean
  // of the corners (0.75, 0.75).
  Fresh(1, 1);
  for (const char* c : {"model ubiquitous", "prop jangle 45", "ini x 2 y 2 i 2 j 2", "window -2 3 -2 3"})
    ASSERT_EQ(Code(c), 0) << c;
  ASSERT_EQ(Plot("plot jangle"), 0);
  EXPECT_EQ(Segments(), (std::vector<std::string>{"1.2500 1.2500 0.2500 0.2500"}));
}

TEST_F(GridItemsTest, PostScriptPageHoldsTheItemsAndTheirLegend) {
  Fresh(2, 1);
  for (const char* c : {"model ubiquitous i 1", "prop jangle 0 i 1", "group soil i 2", "table 1 0 0.5 2 0.5",
                        "water table 1", "window -1 3 -1.5 2.5"})
    ASSERT_EQ(Code(c), 0) << c;
  ASSERT_EQ(Plot("plot jangle water group"), 0);
  const std::string page = Copied();
  // World (x, y) on the plot square 256..728 x 84..556: 118 points per unit.
  auto pt = [](double x, double y) { return fmt::format(" {:6.2f} {:6.2f}", 256 + 118 * (x + 1), 84 + 118 * (y + 1.5)); };
  // The joint line of zone 1 (h = sqrt(2)/2) inside the plot-square clip.
  const double h = std::sqrt(0.5);
  const std::string joint = pt(0.5 + h, 0.5) + " @m \r\n" + pt(0.5 - h, 0.5) + " @d ";
  EXPECT_NE(page.find(" @cwf \r\n" + joint), std::string::npos) << page;
  // The water table from (0, 0.5) to (2, 0.5).
  EXPECT_NE(page.find(pt(0, 0.5) + " @m \r\n" + pt(2, 0.5) + " @d "), std::string::npos);
  // Zone 2 filled once in the group's colour.
  EXPECT_EQ(testutil::Count(page, " newpath 610.00 379.00 moveto"), 1);
  // The captions one legend step apart, the joint item leaving an empty step after its own.
  auto y = [&](const std::string& caption) {
    const size_t at = page.find("(" + caption);
    EXPECT_NE(at, std::string::npos) << caption;
    const size_t b = page.rfind(" @m ", at);
    return std::stod(page.substr(page.rfind("\r\n", b) + 2 + 8, 6));
  };
  const double yj = y("jangle"), yw = y("Water Table"), yg = y("User-defined Groups"), ys = y("soil");
  EXPECT_EQ(yj - yw, 2 * psp::kLegendStep);
  // The step: a move to the next legend line, then the clip to the plot square.
  EXPECT_NE(page.find(fmt::format("\r\n  50.00 {:6.2f} @m \r\n @cwf \r\n", yj - psp::kLegendStep)), std::string::npos);
  EXPECT_EQ(yw - yg, psp::kLegendStep);
  EXPECT_EQ(yg - ys, psp::kLegendStep);
}

TEST_F(GridItemsTest, HpglStepsTheLegendAndDrawsTheJointsInThePlotScaling) {
  Fresh(1, 1);
  for (const char* c : {"model ubiquitous", "prop jangle 0", "window -1 2 -1 2", "set plot hp7470a"})
    ASSERT_EQ(Code(c), 0) << c;
  ASSERT_EQ(Plot("plot jangle grid"), 0);
  ASSERT_EQ(Plot("copy mura.hp"), 0);
  const std::string page = dir.Read("mura.hp");
  // The legend line of the caption, and the y of each legend position before a label.
  auto y = [&](const std::string& label) {
    const size_t at = page.find("lb " + label + "\x03");
    EXPECT_NE(at, std::string::npos) << label;
    const size_t p = page.rfind("pu;pa", at);
    return std::stod(page.substr(p + 25, 20));
  };
  const double yj = y("jangle"), yg = y("Grid plot");
  EXPECT_EQ(yj - yg, 2 * 170.0);
  // After the caption: the step to the next legend line, the plot scaling (world times
  // 100), then the joint line through (0.5, 0.5), half a diagonal each way.
  const std::string step = fmt::format(" pu;pa{:20.5f}{:20.5f};\r\n ip   2899,   699,  9599,  7399;", 200.0, yj - 170);
  const size_t at = page.find(step, page.find("lb jangle"));
  ASSERT_NE(at, std::string::npos) << page;
  const size_t joint = page.find(" PU;\r\n PA           120.71068,            50.00000;\r\n PD;\r\n"
                                 " PA           -20.71068,            50.00000;",
                                 at);
  EXPECT_NE(joint, std::string::npos);
  EXPECT_LT(joint, page.find("lb Grid plot"));
}

}  // namespace
