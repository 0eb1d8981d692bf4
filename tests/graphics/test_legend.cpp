// The legend column on the screen (recorded cells and pixel shapes), the colour scale and
// the length-scale bar.
#include "frame/text.h"
#include "graphics/legend.h"
#include "graphics/plot_fixture.h"
#include "graphics/screen.h"

namespace {

class LegendTest : public PlotTest {
 protected:
  LegendTest() {
    SCRLAYOUT(640, 480);
    Window(0, 10, 0, 10);
    SETVIEW(0, 10, 0, 10);
    gks.legy = 25;
  }
  static std::vector<std::string> Cells() {
    std::vector<std::string> out;
    for (const PlotRecordLine& r : Lines("cell")) out.push_back(r.text);
    return out;
  }
  // Number of pixel lines drawn from x0 (the colour scale's ticks start at its right edge).
  static int TicksFrom(double x0) {
    int n = 0;
    for (const PlotRecordLine& r : Lines("pixline"))
      if (r.v[0] == x0 && r.v[1] == r.v[3] && r.v[2] > x0) ++n;
    return n;
  }
};

TEST_F(LegendTest, ColourScaleRowsAndValues) {
  struct Case {
    const char* name;
    int32_t below, above, skipZero;
    double interval;
    std::vector<std::string> values;
    int rows;
  };
  const std::string v1 = "        1.00E+00", v2 = "        2.00E+00";
  const Case cases[] = {
      {"levels 1 to 10", 0, 11, 0, 1,
       {v1, v2, "        3.00E+00", "        4.00E+00", "        5.00E+00", "        6.00E+00", "        7.00E+00",
        "        8.00E+00", "        9.00E+00", "        1.00E+01"},
       10},
      {"levels 1 to 11: two to a line", 0, 12, 0, 1,
       {v1, "        3.00E+00", "        5.00E+00", "        7.00E+00", "        9.00E+00", "        1.10E+01"},
       6},
      {"zero skipped", -3, 3, 1, 1, {"       -2.00E+00", "       -1.00E+00", v1, v2}, 4},
      {"one level of 1500", 0, 2, 0, 1500, {"        1.50E+03"}, 1},
  };
  const int32_t right = 4 + 24;  // trunc(0.6 f) + trunc(3 f) with f = 8
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    csleg = {c.below, c.above, 0, c.skipZero, 1};
    plmod.pltint = c.interval;
    gks.legy = 25;
    PlotRecordClear();
    LEGLINE(A(), IA(), std::string(27, ' '), 3, 1, 27);
    EXPECT_EQ(csleg.pending, 0);
    std::vector<std::string> shown;
    for (const std::string& t : Cells()) shown.push_back(txt::TrimRight(t));
    EXPECT_EQ(shown, c.values);
    EXPECT_EQ(TicksFrom(right), c.rows);
    const int levels = int(c.above - c.below - 1 - c.skipZero);
    EXPECT_EQ(Lines("pixpoly").size(), size_t(2 * levels));
  }
  // The band that holds the skipped 0 has one colour: the lower half box of level -1 and
  // the upper one of level 1.
  csleg = {-3, 3, 0, 1, 1};
  PlotRecordClear();
  LEGLINE(A(), IA(), std::string(27, ' '), 3, 1, 27);
  const auto polys = Lines("pixpoly");
  ASSERT_EQ(polys.size(), 8u);
  EXPECT_EQ(polys[3].v[0], polys[4].v[0]);
  EXPECT_EQ(polys[3].v[0], plps.icntcol[3]);  // position 4 of the order
  EXPECT_NE(polys[2].v[0], polys[3].v[0]);
  EXPECT_EQ(csleg.colourPos, 6);
}

TEST_F(LegendTest, CompressedRowsShareTheirLine) {
  csleg = {0, 12, 0, 0, 1};
  plmod.pltint = 1;
  LEGLINE(A(), IA(), std::string(27, ' '), 3, 1, 27);
  // Two sub-rows of 8 pixels per text row: the middle lines of levels 1 and 2 lie 8 apart
  // in the row of text row 25; the scale ends with the cursor below the last box.
  std::vector<double> mids;
  for (const PlotRecordLine& r : Lines("pixline"))
    if (r.v[0] == 4 && r.v[2] == 28 && r.v[1] == r.v[3]) mids.push_back(r.v[1]);
  ASSERT_EQ(mids.size(), 11u);
  EXPECT_EQ(mids[0], 353);  // (346 + 360) div 2 with 346 = trunc(14 * 25 - 3.5)
  EXPECT_EQ(mids[0] - mids[1], 8);
  EXPECT_EQ(mids[1] - mids[2], 14 - 8);
  EXPECT_EQ(mids[10], 283);  // level 11 alone in the row of text row 20
  EXPECT_EQ(gks.legy, 18);
}

TEST_F(LegendTest, CaptionsAndBlockKeys) {
  // Colour classes: the caption's visible length at column 1, one row down each.
  LEGLINE(A(), IA(), "Grid plot                  ", 14, 1, 27);
  EXPECT_EQ(Rec({"cell"}), "cell 1 25 14 9 'Grid plot'");
  EXPECT_EQ(gks.legy, 24);

  // Block key: 25 characters at column 5, the box in the pen colour outlined in 15.
  PlotRecordClear();
  plmod.iblock = 1;
  LEGLINE(A(), IA(), "Model number 2             ", 6, 1, 27);
  plmod.iblock = 0;
  EXPECT_EQ(Rec({"cell", "pixpoly"}),
            "cell 5 24 6 25 'Model number 2           '; pixpoly 6 4 11 336 22 336 22 348 11 348");
  EXPECT_EQ(Lines("pixline").size(), 4u);
  EXPECT_EQ(Lines("pixline")[0].v[4], 15);

  // Nothing at or below row 2.
  PlotRecordClear();
  gks.legy = 2;
  LEGLINE(A(), IA(), "Grid plot", 14, 1, 27);
  EXPECT_EQ(Rec({"cell"}), "");
  EXPECT_EQ(gks.legy, 2);

  // Monochrome classes: 27 characters at column 2, no lower limit; colour 2 in mode 6.
  PlotRecordClear();
  gdev.icolsc = 0;
  gdev.igrmod = 6;
  LEGLINE(A(), IA(), "Grid plot", 14, 1, 27);
  EXPECT_EQ(Rec({"cell"}), "cell 2 2 2 27 'Grid plot                  '");
  EXPECT_EQ(gks.legy, 1);
  // A pending scale is left for a device that draws it.
  csleg.pending = 1;
  LEGLINE(A(), IA(), "x", 14, 1, 27);
  EXPECT_EQ(csleg.pending, 1);
}

TEST(LegendLayout, ScaleBarDivisionsAndLabels) {
  struct Case {
    double a;
    int32_t nd;
    double units, length;
    const char* label;
    bool minor;
  };
  const Case cases[] = {
      {10, 1, 10, 100, " 1E  1", true}, {5, 2, 20, 100, " 2E  1", true}, {2, 5, 50, 100, " 5E  1", false},
      {2900, 5, 0.05, 145, " 5E -2", false}};
  for (const Case& c : cases) {
    const ScaleBarLayout s = SCBARLAY(c.a);
    EXPECT_EQ(s.nd, c.nd) << c.a;
    EXPECT_NEAR(s.units, c.units, 1e-12) << c.a;
    EXPECT_NEAR(s.length, c.length, 1e-9) << c.a;
    EXPECT_EQ(s.label, c.label) << c.a;
    EXPECT_EQ(s.minor, c.minor) << c.a;
  }
}

TEST(LegendLayout, CaptionLength) {
  const std::pair<std::string, int32_t> cases[] = {
      {"Grid plot                  ", 9}, {"", 1}, {std::string(90, 'a'), 79}, {"xdisp" + std::string(10, ' ') + "(El   12)  3", 25}};
  for (const auto& [caption, n] : cases) EXPECT_EQ(LEGLEN(caption), n) << caption;
  const std::string node = "xdisp" + std::string(10, ' ') + "(Nd   12)  3";
  EXPECT_EQ(LEGLEN(node), 27);
  cdev.ipldev = kDevHardCopy;
  EXPECT_EQ(LEGLEN(node), 25);
  cdev.ipldev = kDevScreen;
}

}  // namespace
