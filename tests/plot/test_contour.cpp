// Contour items, item modifiers and property items through PLOT on the recording device,
// checked against fields of known form.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "frame/errors.h"
#include "graphics/appearance.h"
#include "graphics/hardcopy.h"
#include "graphics/legend.h"
#include "graphics/plot_fixture.h"
#include "plot/contour.h"
#include "plot/plotcmd.h"
#include "testutil.h"

namespace {

class ContourTest : public PlotTest {
 protected:
  ContourTest() { RecordScreen(true); }
  int Plot(const std::string& line) {
    PlotRecordClear();
    return Code(line);
  }
  static std::string Legends() { return Rec({"legend"}); }
  // The segments of non-zero length drawn before the frame.
  struct Segment {
    double x1, y1, x2, y2;
  };
  static std::vector<Segment> Segments() {
    std::vector<Segment> out;
    double x = 0, y = 0;
    for (const PlotRecordLine& r : PlotRecordLines()) {
      if (r.op == "titleblock") break;
      if (r.op == "move") x = r.v[0], y = r.v[1];
      if (r.op != "draw") continue;
      if (r.v[0] != x || r.v[1] != y) out.push_back({x, y, r.v[0], r.v[1]});
      x = r.v[0], y = r.v[1];
    }
    return out;
  }
  // The x = k lines drawn (k integral within 1e-9); false when a segment lies elsewhere.
  static bool VerticalLines(std::set<int>& ks) {
    for (const Segment& s : Segments()) {
      const double k = std::round(s.x1);
      if (std::abs(s.x1 - k) > 1e-9 || std::abs(s.x2 - k) > 1e-9) return false;
      ks.insert(int(k));
    }
    return true;
  }
};

TEST_F(ContourTest, LinearFieldDrawsALineAtEveryLevel) {
  Fresh(10, 1);
  s.Run("initialize xdisp 0 var 10 0");
  ASSERT_EQ(Plot("plot xdisp"), 0);
  EXPECT_EQ(Legends(),
            "legend 10 1 'X-displacement contours'; legend 10 1 'Contour interval=  1.00E+00'; "
            "legend 10 1 'Minimum:   0.00E+00'; legend 10 1 'Maximum:   1.00E+01'");
  std::set<int> ks;
  ASSERT_TRUE(VerticalLines(ks));
  // A level on the grid's edge (x = 10) is a contour too; x = 0 has no value below it.
  EXPECT_EQ(ks, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_TRUE(Lines("fill").empty());
}

TEST_F(ContourTest, FilledBandsTakeTheColourOfTheirBand) {
  Fresh(10, 1);
  s.Run("initialize xdisp 0 var 10 0");
  ASSERT_EQ(Plot("plot xdisp fill colscale 3"), 0);
  EXPECT_EQ(Legends(),
            "legend 10 1 'X-displacement contours'; legend 10 1; legend 10 1 'Contour interval=  1.00E+00'");
  EXPECT_EQ(csleg.pending, 0);  // the colour scale was drawn by the legend entry
  EXPECT_TRUE(Segments().empty());
  const std::vector<PlotRecordLine> fills = Lines("fill");
  ASSERT_FALSE(fills.empty());
  std::set<int> bands;
  for (const PlotRecordLine& f : fills) {
    const int n = int(f.v[2]);
    double xmin = 1e9, xmax = -1e9, mean = 0;
    for (int p = 0; p < n; ++p) {
      xmin = std::min(xmin, f.v[3 + 2 * p]);
      xmax = std::max(xmax, f.v[3 + 2 * p]);
      mean += f.v[3 + 2 * p] / n;
    }
    const int k = int(std::floor(mean + 1e-12));
    EXPECT_GE(xmin, k - 1e-9) << f.line;
    EXPECT_LE(xmax, k + 1 + 1e-9) << f.line;
    // Values in [k, k+1) with first level 0: the colour scale shows position k + 3.
    EXPECT_EQ(int(f.v[0]), kContourOrders[2][(k + 2) % 12]) << f.line;
    bands.insert(k);
  }
  for (int k = 0; k < 10; ++k) EXPECT_TRUE(bands.count(k)) << k;
}

TEST_F(ContourTest, AutomaticIntervalAndFirstLevel) {
  Fresh(10, 1);
  const struct {
    double range;
    const char* interval;
  } cases[] = {{7, " 1.00E+00"}, {12, " 2.00E+00"}, {30, " 5.00E+00"}, {0.15, " 2.50E-02"}};
  for (const auto& c : cases) {
    s.Run("initialize xdisp 0 var " + std::to_string(c.range) + " 0");
    ASSERT_EQ(Plot("plot xdisp"), 0);
    EXPECT_NE(Legends().find(std::string("'Contour interval= ") + c.interval + "'"), std::string::npos)
        << c.range << ": " << Legends();
  }
  // No intervals asked for: the range is one interval.
  s.Run("set ncontours 0");
  ASSERT_EQ(Plot("plot xdisp"), 0);
  EXPECT_NE(Legends().find("'Contour interval=  1.00E-01'"), std::string::npos) << Legends();
  s.Run("set ncontours 5");
  s.Run("initialize xdisp -2.5 var 5 0");
  ASSERT_EQ(Plot("plot xdisp interval 1"), 0);
  EXPECT_NE(Legends().find("'Minimum:  -2.00E+00'; legend 10 1 'Maximum:   2.00E+00'"), std::string::npos)
      << Legends();
  // The band below the first level still reaches down to the lowest value.
  ASSERT_EQ(Plot("plot xdisp interval 1 fill"), 0);
  double xmin = 1e9;
  for (const PlotRecordLine& f : Lines("fill"))
    for (int p = 0; p < int(f.v[2]); ++p) xmin = std::min(xmin, f.v[3 + 2 * p]);
  EXPECT_NEAR(xmin, 0.0, 1e-9);
}

TEST_F(ContourTest, UniformAndEmptyFieldsDrawNothing) {
  Fresh(4, 2);
  s.Run("initialize sxx -1e6");
  ASSERT_EQ(Plot("plot sxx"), 0);
  EXPECT_EQ(Legends(), "legend 10 1 'XX-stress contours'; legend 10 1 '*** All values =  -1.00E+06'");
  EXPECT_TRUE(Segments().empty());
  EXPECT_TRUE(Lines("fill").empty());
  Fresh(2, 2, {{1, 1}, {2, 1}, {1, 2}, {2, 2}});
  ASSERT_EQ(Plot("plot xdisp"), 0);
  EXPECT_EQ(Legends(), "legend 10 1 'X-displacement contours'; legend 10 1 '*** No Contour Values'");
}

// Without the zero level the bands on either side of 0 share one colour.
TEST_F(ContourTest, ZeroOmittedJoinsTheBandsBesideZero) {
  Fresh(5, 1);
  s.Run("initialize xdisp -2.5 var 5 0");  // value x - 2.5
  ASSERT_EQ(Plot("plot xdisp interval 1 fill zero"), 0);
  EXPECT_NE(Legends().find("'(zero contour omitted)'"), std::string::npos) << Legends();
  std::map<int, std::set<int>> colours;  // by the band of the value at the polygon's centre
  for (const PlotRecordLine& f : Lines("fill")) {
    const int n = int(f.v[2]);
    double mean = 0;
    for (int p = 0; p < n; ++p) mean += f.v[3 + 2 * p] / n;
    const double v = mean - 2.5;
    if (std::abs(v - std::round(v)) < 1e-9) continue;  // a polygon on a level line
    colours[int(std::floor(v))].insert(int(f.v[0]));
  }
  ASSERT_EQ(colours.size(), 6u);  // -3 .. 2
  for (const auto& c : colours) EXPECT_EQ(c.second.size(), 1u) << c.first;
  // First level -2: [-2,-1) at position 3, [-1,0) and [0,1) at 4, [1,2) at 5.
  const int32_t* order = plps.icntcol;
  EXPECT_EQ(*colours[-2].begin(), order[2]);
  EXPECT_EQ(*colours[-1].begin(), order[3]);
  EXPECT_EQ(*colours[0].begin(), order[3]);
  EXPECT_EQ(*colours[1].begin(), order[4]);
}

// An interval far too small for the values: nothing drawn, no level counted past the limit.
TEST_F(ContourTest, TinyIntervalDrawsNothing) {
  Fresh(10, 1);
  s.Run("initialize xdisp 0 var 10 0");
  ASSERT_EQ(Plot("plot xdisp interval 1e-12"), 0);
  EXPECT_NE(Legends().find("'Contour interval=  1.00E-12'"), std::string::npos) << Legends();
  EXPECT_TRUE(Segments().empty());
  ASSERT_EQ(Plot("plot xdisp interval 1e-12 fill"), 0);
  EXPECT_TRUE(Lines("fill").empty());
}

// Filled contours list every level in their colour scale: an interval that asks for more
// than 1000 levels is refused (error 23) before anything is drawn; line contours, bounded
// per triangle, are still drawn.
TEST_F(ContourTest, FillWithTooManyLevelsIsRefused) {
  Fresh(10, 1);
  s.Run("initialize xdisp 0 var 10 0");
  for (const char* line : {"plot xdisp interval 1e-4 fill", "plot grid xdisp interval 0.00999 fill"}) {
    PlotRecordClear();
    errs.ierlst = 0;
    const std::string out = s.Run(line);
    EXPECT_EQ(errs.ierlst, 23) << line;
    EXPECT_NE(out.find(" *** Bad contour interval\n"), std::string::npos) << out;
    EXPECT_TRUE(Lines("fill").empty()) << line;
    EXPECT_EQ(csleg.pending, 0) << line;
    EXPECT_EQ(Lines("close").size(), 1u) << line;
  }
  EXPECT_EQ(Plot("plot xdisp interval 1e-4"), 0);
  // 1000 levels (0 to 999 x 0.01001) are drawn.
  ASSERT_EQ(Plot("plot xdisp interval 0.01001 fill"), 0);
  EXPECT_NE(Legends().find("'Contour interval=  1.00E-02'"), std::string::npos) << Legends();
  ASSERT_EQ(Plot("plot xdisp interval 0.05 fill"), 0);
  EXPECT_FALSE(Lines("fill").empty());
}

TEST_F(ContourTest, ModifiersLastForTheirItem) {
  Fresh(10, 2);
  // Zone values 2e5 x at the centroids x = 0.5 .. 9.5.
  s.Run("initialize sxx 0 var 2e6 0");
  s.Run("initialize xdisp 0 var 10 0");
  ASSERT_EQ(Plot("plot sxx red maximum 1e6 interval 1e5 xdisp"), 0);
  EXPECT_EQ(Legends(),
            "legend 4 4 'XX-stress contours'; legend 4 1 'Contour interval=  1.00E+05'; "
            "legend 4 1 'Minimum:   1.00E+05'; legend 4 1 'Maximum:   1.00E+06'; "
            "legend 10 1 'X-displacement contours'; legend 10 1 'Contour interval=  1.00E+00'; "
            "legend 10 1 'Minimum:   0.00E+00'; legend 10 1 'Maximum:   1.00E+01'");
  // Alone: the stress levels k * 1e5 lie at x = k / 2 and stop at 1e6 (x = 5); level 1 lies
  // on the first centroids, the cells' edge, where no value is below it.
  ASSERT_EQ(Plot("plot sxx red maximum 1e6 interval 1e5"), 0);
  std::set<int> levels;
  for (const Segment& g : Segments()) {
    const double k = 2 * g.x1;
    EXPECT_NEAR(g.x1, g.x2, 1e-6);
    EXPECT_NEAR(k, std::round(k), 1e-4);
    levels.insert(int(std::lround(k)));
  }
  EXPECT_EQ(levels, (std::set<int>{2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_NE(Rec({"pen"}).find("pen 4 4"), std::string::npos);
}

TEST_F(ContourTest, LineModifierReadsTheProfileUnlessTheLinerItemFollows) {
  Fresh(2, 2);
  struct Case {
    const char* line;
    int32_t last;  // the last token used, -1: no modifier
    int32_t marks;
    double points;
  } cases[] = {
      {"plot sxx lin 0 0 10 0 11", 8, 2, 11},
      {"plot sxx lines 0 0 10 0 11 both", 9, 3, 11},
      {"plot sxx line 1 2 3 4 5 cross red", 9, 2, 5},
      {"plot sxx liner", -1, 0, 0},
      {"plot grid line 0 0 1 liner", -1, 0, 0},
  };
  for (const Case& c : cases) {
    testutil::Tok(s, c.line);
    prfl = ProfileLine{};
    plps.iline = 0;
    tok.badtok = tok.nomore = 0;
    int32_t k = 3;
    PLTMOD(A(), IA(), k);
    EXPECT_FALSE(ERRFLG()) << c.line;
    if (c.last < 0) {
      EXPECT_EQ(tok.nomore, 1) << c.line;
      EXPECT_EQ(plps.iline, 0) << c.line;
      continue;
    }
    EXPECT_EQ(k, c.last) << c.line;
    EXPECT_EQ(plps.iline, 1) << c.line;
    EXPECT_EQ(prfl.iprofm, c.marks) << c.line;
    EXPECT_EQ(prfl.line[4], c.points) << c.line;
  }
  // A bad profile value is the getter's error; a complete line draws the profile.
  EXPECT_EQ(Plot("plot sxx line 0 0 10 1.2.3 11"), 3);
  EXPECT_EQ(Plot("plot sxx line 0 0 10"), 8);
  EXPECT_EQ(Plot("plot sxx line 0 0 10 0 11 both"), 0);
  CLRERR();
}

TEST_F(ContourTest, ColourOrders) {
  Fresh(1, 1);
  s.Run("table 3 1 2 13 14");
  ASSERT_EQ(Plot("plot grid coltable 3"), 0);
  const int32_t user[13] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  EXPECT_TRUE(std::equal(user, user + 13, pap.ifilcol));
  EXPECT_EQ(plps.icntcol[0], 13);  // the plot that set it kept its order
  ASSERT_EQ(Plot("plot grid"), 0);
  EXPECT_TRUE(std::equal(user, user + 13, plps.icntcol));
  ASSERT_EQ(Plot("plot grid colscale 2"), 0);
  EXPECT_TRUE(std::equal(kContourOrders[1], kContourOrders[1] + 13, plps.icntcol));
  pap = PlotAppearance{};
  ASSERT_EQ(Plot("plot grid coltable 3 colscale 0"), 0);
  EXPECT_TRUE(std::equal(user, user + 13, plps.icntcol));

  // A table value that is no colour is refused and the user order kept.
  s.Run("table 4 1 2 13 16");
  EXPECT_EQ(Plot("plot grid coltable 4"), 2);
  EXPECT_TRUE(std::equal(user, user + 13, pap.ifilcol));
  // An order that does not exist ends the command with a message.
  const std::string out = s.Run("plot grid colscale 4");
  EXPECT_EQ(errs.ierlst, 97);
  EXPECT_NE(out.find(" *** Unknown colour order ... 4\n"), std::string::npos) << out;
  CLRERR();
}

TEST_F(ContourTest, NoFillsOrBlocksOnAPenPlotter) {
  Fresh(1, 1);
  const struct {
    int32_t hpgl;     // HPGL printer (fills enabled)
    const char* word;
    int code;
  } cases[] = {{0, "fill", 118}, {1, "fill", 0}, {0, "block", 118}, {1, "block", 118}};
  for (const auto& c : cases) {
    testutil::Tok(s, std::string("plot sxx ") + c.word);
    hcd.ihpgen = c.hpgl;
    cdev.ipldev = kDevHpgl;
    int32_t k = 3;
    PLTMOD(A(), IA(), k);
    cdev.ipldev = kDevRecord;
    EXPECT_EQ(ERRFLG() ? errs.iercod : 0, c.code) << c.word << " " << c.hpgl;
    CLRERR();
  }
}

TEST_F(ContourTest, PropertyItemsLeaveOutNullZonesAndModelsWithoutTheProperty) {
  s.Run("grid 4 2");
  s.Run("model elastic i=1");
  s.Run("model mohr i=2,3");
  s.Run("prop cohesion 2.5 shear 7 bulk 9 i=1,3");
  const Real kept = Real(7);
  for (int j = 1; j <= 2; ++j) A()[GPREC(4, j) + gw::SCRATCH + 1] = kept;
  ASSERT_EQ(Plot("plot cohesion"), 0);
  // Only the Mohr zones count: one value.
  EXPECT_EQ(Legends(), "legend 10 1 'cohesion'; legend 10 1 '*** All values =   2.50E+00'");
  for (int j = 1; j <= 2; ++j) {
    EXPECT_EQ(RWord(1, j, gw::SCRATCH), 0);
    EXPECT_EQ(RWord(1, j, gw::SCRATCH + 1), -1);
    EXPECT_EQ(RWord(2, j, gw::SCRATCH), Real(2.5));
    EXPECT_EQ(RWord(2, j, gw::SCRATCH + 1), 0);
    EXPECT_EQ(RWord(4, j, gw::SCRATCH), -999);
    EXPECT_EQ(RWord(4, j, gw::SCRATCH + 1), kept);
  }
  // A property of every non-null zone contours over all of them.
  ASSERT_EQ(Plot("plot shear"), 0);
  EXPECT_EQ(Legends(), "legend 10 1 'shear_mod'; legend 10 1 '*** All values =   7.00E+00'");
  // Not a property: the next interpretation, then a bad keyword.
  EXPECT_EQ(Plot("plot nonsense"), 4);
}

TEST_F(ContourTest, PluginPropertiesThroughTheirInstance) {
  s.Run("grid 3 1");
  s.Run("model finn i=1");
  s.Run("model mohr i=2");
  s.Run("prop friction 30 i=1,2");
  ASSERT_EQ(Plot("plot friction"), 0);
  EXPECT_EQ(Legends(), "legend 10 1 'friction'; legend 10 1 '*** All values =   3.00E+01'");
  EXPECT_EQ(RWord(1, 1, gw::SCRATCH), 30);
}

TEST_F(ContourTest, LettersWhereContoursCrossScanLines) {
  Fresh(10, 1);
  s.Run("initialize xdisp 0 var 30 0");
  plset.iscan = 1;
  scl.nscan = 1;
  scl.ids[0] = 1;
  scl.x1[0] = -1, scl.y1[0] = 0.5, scl.x2[0] = 11, scl.y2[0] = 0.5;
  ASSERT_EQ(Plot("plot xdisp interval 1"), 0);
  // Levels 1-25 get the letters B-Z at (k/3, 0.5); the levels above Z get none.
  const std::vector<PlotRecordLine> chars = Lines("char");
  ASSERT_EQ(chars.size(), 25u);
  for (const PlotRecordLine& c : chars) {
    const int level = int(std::lround(c.v[0] * 3));
    EXPECT_NEAR(c.v[0], level / 3.0, 1e-6);
    EXPECT_NEAR(c.v[1], 0.5, 1e-9);
    EXPECT_EQ(c.text, std::string(1, char('A' + level))) << c.line;
  }
  // No minimum and maximum lines with scan lines; the letter legend instead.
  EXPECT_EQ(Legends(),
            "legend 10 1 'X-displacement contours'; legend 10 1 'Contour interval=  1.00E+00'; "
            "legend 10 1 ' B:    1.000E+00'; legend 10 1 ' Z:    2.500E+01'");
}

}  // namespace
