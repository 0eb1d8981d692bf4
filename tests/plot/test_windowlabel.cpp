// WINDOW, SCLINE and LABEL, and the label item, through the command loop with plots on the
// recording device.
#include <cmath>
#include <string>
#include <vector>

#include "frame/errors.h"
#include "frame/program.h"
#include "graphics/graph.h"
#include "graphics/plot_fixture.h"
#include "graphics/screen.h"
#include "plot/contour.h"
#include "plot/items.h"
#include "plot/label.h"
#include "plot/plotcmd.h"
#include "records/gpb.h"
#include "testutil.h"

namespace {

class WindowLabelTest : public PlotTest {
 protected:
  WindowLabelTest() { RecordScreen(true); }
  int Plot(const std::string& line) {
    PlotRecordClear();
    return Code(line);
  }
  // The records of the label list, newest first: kind, id, the four coordinates, the
  // length and the text as far as its length.
  struct Label {
    int32_t kind, id;
    double x1, y1, x2, y2;
    int32_t len;
    std::string text;
  };
  std::vector<Label> Labels() {
    std::vector<Label> out;
    for (int32_t r = mp.ilbpnt; r != 0; r = IA()[r + lbw::LINK]) {
      const int32_t len = IA()[r + lbw::LEN];
      out.push_back({IA()[r + lbw::KIND], IA()[r + lbw::ID], A()[r + lbw::X1], A()[r + lbw::Y1],
                     A()[r + lbw::X2], A()[r + lbw::Y2], len,
                     LBLTEXT(A(), IA(), r + lbw::TEXT).substr(0, size_t(len))});
    }
    return out;
  }
  // The recorded texts written by the label item (op "text"), with the pen before each.
  struct Written {
    double x, y;
    std::string text;
    int colour;
  };
  static std::vector<Written> Texts() {
    std::vector<Written> out;
    int colour = -1;
    for (const PlotRecordLine& r : PlotRecordLines()) {
      if (r.op == "pen") colour = int(r.v[0]);
      if (r.op == "text") out.push_back({r.v[0], r.v[1], r.text, colour});
    }
    return out;
  }
};

TEST_F(WindowLabelTest, WindowFixesChecksAndAutoRanges) {
  Fresh(2, 2);
  ASSERT_EQ(Code("window 0 10 0 10"), 0);
  EXPECT_EQ(plset.iwauto, 0);
  ASSERT_EQ(Plot("plot grid"), 0);
  EXPECT_EQ(pwl, (PlotWindowLimits{0, 10, 0, 10}));

  // A missing limit: error 8 and the window as it was.
  ASSERT_EQ(Code("window 0 10 0"), 8);
  EXPECT_EQ(plset.iwauto, 0);
  EXPECT_EQ(pwl, (PlotWindowLimits{0, 10, 0, 10}));
  // Limits the wrong way round: the message, and the next plot ranges itself.
  const std::string out = Out("window 10 0 0 10");
  EXPECT_NE(out.find(" *** Bad window dimensions"), std::string::npos) << out;
  EXPECT_EQ(plset.iwauto, 1);
  ASSERT_EQ(Plot("plot grid"), 0);
  // Around the 2 x 2 grid of unit zones, not the 10 x 10 window.
  EXPECT_LT(pwl.xmax - pwl.xmin, 5.0);
  EXPECT_LE(pwl.xmin, 0.0);
  EXPECT_GE(pwl.xmax, 2.0);
  EXPECT_LE(pwl.ymin, 0.0);
  EXPECT_GE(pwl.ymax, 2.0);

  // auto, square [on|off].
  ASSERT_EQ(Code("window 0 10 0 10"), 0);
  ASSERT_EQ(Code("window auto"), 0);
  EXPECT_EQ(plset.iwauto, 1);
  ASSERT_EQ(Code("window square"), 0);
  EXPECT_EQ(scrf.isquar, 1);
  ASSERT_EQ(Code("window square off"), 0);
  EXPECT_EQ(scrf.isquar, 0);
  ASSERT_EQ(Code("window square on"), 0);
  EXPECT_EQ(scrf.isquar, 1);
}

TEST_F(WindowLabelTest, ScanLinesKeepOneSlotPerNumber) {
  Fresh(2, 2);
  ASSERT_EQ(Code("scline 2 0 0 1 1"), 0);
  ASSERT_EQ(Code("scline 2 0 1 1 0"), 0);
  EXPECT_EQ(plset.iscan, 1);
  ASSERT_EQ(scl.nscan, 1);
  EXPECT_EQ(scl.ids[0], 2);
  EXPECT_EQ(std::vector<double>({scl.x1[0], scl.y1[0], scl.x2[0], scl.y2[0]}),
            (std::vector<double>{0, 1, 1, 0}));

  const std::string out = Out("scline 6 0 0 1 1");
  EXPECT_EQ(errs.ierlst, 57);
  EXPECT_NE(out.find(" *** Scanline number must be from 1 to 5"), std::string::npos) << out;
  EXPECT_EQ(scl.nscan, 1);
  EXPECT_EQ(Code("scline"), 8);
  EXPECT_EQ(Code("scline 3 0 0 1"), 8);
  EXPECT_EQ(Code("scline x 0 0 1 1"), 2);
  EXPECT_EQ(scl.nscan, 1);

  // Five numbers fill the five slots; a sixth definition replaces one of them.
  for (int n : {5, 1, 4, 3}) ASSERT_EQ(Code("scline " + std::to_string(n) + " 0 0 2 2"), 0);
  ASSERT_EQ(Code("scline 4 1 1 2 2"), 0);
  EXPECT_EQ(scl.nscan, 5);
  EXPECT_EQ(std::vector<int32_t>(scl.ids, scl.ids + 5), (std::vector<int32_t>{2, 5, 1, 4, 3}));
  EXPECT_EQ(scl.x1[3], 1.0);

  ASSERT_EQ(Code("scline reset"), 0);
  EXPECT_EQ(plset.iscan, 0);
  EXPECT_EQ(scl.nscan, 0);
  ASSERT_EQ(Code("scline 4 0 0 3 3"), 0);
  EXPECT_EQ(scl.nscan, 1);
  EXPECT_EQ(scl.ids[0], 4);
}

// A linear field x = 0..10: the contour x = k crosses the line y = 0.5 at x = k. The
// level on the grid's edge (x = 10) meets a line that ends there at its end point, which
// counts as a crossing.
TEST_F(WindowLabelTest, ContourLettersOnAScanLine) {
  Fresh(10, 1);
  s.Run("initialize xdisp 0 var 10 0");
  const struct {
    const char* line;
    const char* letters;
    const char* highest;
  } cases[] = {{"scline 1 0 0.5 9.5 0.5", "BCDEFGHIJ", "' J:    9.000E+00'"},
               {"scline 1 0 0.5 10 0.5", "BCDEFGHIJK", "' K:    1.000E+01'"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_EQ(Code(c.line), 0);
    ASSERT_EQ(Plot("plot xdisp"), 0);
    std::string letters;
    for (const PlotRecordLine& r : Lines("char")) {
      const int level = int(std::lround(r.v[0]));
      EXPECT_NEAR(r.v[0], level, 1e-6) << r.line;
      EXPECT_NEAR(r.v[1], 0.5, 1e-9) << r.line;
      EXPECT_EQ(r.text, std::string(1, char('A' + level))) << r.line;
      letters += r.text;
    }
    EXPECT_EQ(letters, c.letters);
    // The letter legend in place of the minimum and maximum lines.
    EXPECT_EQ(Rec({"legend"}), std::string("legend 10 1 'X-displacement contours'; legend 10 1 "
                                           "'Contour interval=  1.00E+00'; legend 10 1 ' B:    1.000E+00'; "
                                           "legend 10 1 ") + c.highest);
  }
}

TEST_F(WindowLabelTest, LabelKeepsOneRecordPerKindAndNumber) {
  Fresh(2, 2);
  s.Run(std::vector<std::string>{"label plot 1 5.0 2.0", "Dam crest"});
  ASSERT_EQ(errs.ierlst, 0);
  std::vector<Label> l = Labels();
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0].kind, 3);
  EXPECT_EQ(l[0].id, 1);
  EXPECT_EQ(l[0].x1, 5.0);
  EXPECT_EQ(l[0].y1, 2.0);
  EXPECT_EQ(l[0].len, 9);
  EXPECT_EQ(l[0].text, "Dam crest");
  s.Run(std::vector<std::string>{"label plot 1 6 3", "Spillway"});
  l = Labels();
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0].text, "Spillway");
  EXPECT_EQ(l[0].x1, 6.0);
  EXPECT_EQ(l[0].y1, 3.0);

  // A line reads no text: the next line is a command.
  s.Run(std::vector<std::string>{"label line 2 0 0 10 10", "label arrow 2 1 1 4 4", "Toe"});
  ASSERT_EQ(errs.ierlst, 0);
  l = Labels();
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0].kind, 4);
  EXPECT_EQ(l[0].text, "Toe");
  EXPECT_EQ(l[1].kind, 7);
  EXPECT_EQ(l[1].len, 1);
  EXPECT_EQ(l[1].x2, 10.0);

  // A blank line gives length 1; a long line keeps 79 characters.
  s.Run(std::vector<std::string>{"label table 4", ""});
  EXPECT_EQ(Labels()[0].len, 1);
  s.Run(std::vector<std::string>{"label history 3", std::string(78, 'x') + "yz"});
  EXPECT_EQ(Labels()[0].len, 79);
  EXPECT_EQ(Labels()[0].text, std::string(78, 'x') + "y");

  EXPECT_EQ(Code("label delete plot 7"), 0);
  EXPECT_EQ(Labels().size(), 5u);
  EXPECT_EQ(Code("label delete arrow 2"), 0);
  l = Labels();
  ASSERT_EQ(l.size(), 4u);
  for (const Label& x : l) EXPECT_NE(x.kind, 4);

  EXPECT_EQ(Code("label"), 4);
  EXPECT_EQ(Code("label circle 1"), 4);
  EXPECT_EQ(Code("label plot 9 1"), 8);
  EXPECT_EQ(Code("label plot x 1 1"), 2);
  EXPECT_EQ(Labels().size(), 4u);

  ASSERT_EQ(Code("label reset"), 0);
  EXPECT_EQ(mp.ilbpnt, 0);
  s.Run(std::vector<std::string>{"label history 3", "Crest settlement"});
  ASSERT_EQ(Labels().size(), 1u);
}

TEST_F(WindowLabelTest, LabelTextFromACallFile) {
  testutil::TempDir dir;
  Fresh(2, 2);
  dir.Write("lab.dat", "label plot 1 5.0 2.0\nDam crest\nlabel plot 2 1 1\nToe\n");
  ASSERT_EQ(Code("call lab.dat"), 0);
  std::vector<Label> l = Labels();
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0].text, "Toe");
  EXPECT_EQ(l[1].text, "Dam crest");

  // The file ends where the text line should be: back at the keyboard, the text is a blank
  // line, for a replaced label (new place) and a new one alike.
  dir.Write("cut.dat", "label plot 1 7 8\n");
  EXPECT_EQ(Code("call cut.dat"), 0);
  dir.Write("cut2.dat", "label plot 3 9 4");
  EXPECT_EQ(Code("call cut2.dat"), 0);
  l = Labels();
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0].id, 3);
  EXPECT_EQ(l[0].text, " ");
  EXPECT_EQ(l[0].x1, 9.0);
  EXPECT_EQ(l[1].text, "Toe");
  EXPECT_EQ(l[2].id, 1);
  EXPECT_EQ(l[2].text, " ");
  EXPECT_EQ(l[2].x1, 7.0);
  EXPECT_EQ(l[2].y1, 8.0);
}

TEST_F(WindowLabelTest, LabelItemDrawsTheSelectedLabels) {
  Fresh(10, 10);
  s.Run(std::vector<std::string>{"label plot 1 5 2", "Dam crest", "label plot 2 3 3", "Toe",
                                 "label line 2 1 1 9 1", "label arrow 3 2 8 4 6", "Pipe"});
  ASSERT_EQ(errs.ierlst, 0);
  ASSERT_EQ(Plot("plot grid label"), 0);
  std::vector<Written> t = Texts();
  std::vector<std::string> texts;
  for (const Written& w : t) texts.push_back(w.text);
  // Newest first.
  EXPECT_EQ(texts, (std::vector<std::string>{"Pipe", "Toe", "Dam crest"}));

  ASSERT_EQ(Plot("plot grid label 2 red"), 0);
  t = Texts();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].text, "Toe");
  EXPECT_EQ(t[0].x, 3.0);
  EXPECT_EQ(t[0].y, 3.0);
  EXPECT_EQ(t[0].colour, gdev.icolsc != 0 ? 4 : 2);
  // Line 2 is drawn from (1, 1) to (9, 1).
  bool line = false;
  std::vector<double> from;
  for (const PlotRecordLine& r : PlotRecordLines()) {
    if (r.op == "move") from = r.v;
    if (r.op == "draw" && r.v == std::vector<double>{9, 1} && from == std::vector<double>{1, 1}) line = true;
  }
  EXPECT_TRUE(line);

  // Two numbers, then an item after them.
  ASSERT_EQ(Plot("plot label 1 3 grid"), 0);
  texts.clear();
  for (const Written& w : Texts()) texts.push_back(w.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Dam crest", "Pipe"}));
  EXPECT_FALSE(Lines("draw").empty());
}

// On a graph the points are graph data, mapped with the graph's transform.
TEST_F(WindowLabelTest, LabelOnAGraphSitsAtItsDataPoint) {
  Fresh(2, 2);
  s.Run(std::vector<std::string>{"label plot 1 50 0.05", "Peak", "label line 2 50 0.05 150 0.05"});
  glim = GraphLimits{0, 0.1, 0, 100};  // ymin, ymax, xmin, xmax
  gtr.dxmin = 0, gtr.sxs = 0.02, gtr.gx0 = 1;
  gtr.dymin = 0, gtr.sys = 20, gtr.gy0 = 2;
  scrf.igraph = 1;
  Window(0, 10, 0, 10);
  testutil::Tok(s, "plot label");
  PlotRecordClear();
  int32_t k = 2;
  LBLDRAW(A(), IA(), k);
  scrf.igraph = 0;
  EXPECT_EQ(errs.ierflg, 0);
  // 0.05 is stored as a Real: 1e-6 covers mura_sp.
  const std::vector<Written> t = Texts();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].text, "Peak");
  EXPECT_NEAR(t[0].x, 2.0, 1e-6);
  EXPECT_NEAR(t[0].y, 3.0, 1e-6);
  // The line is cut at the graph's right edge (x = 100).
  const std::vector<PlotRecordLine> draws = Lines("draw");
  ASSERT_FALSE(draws.empty());
  EXPECT_NEAR(draws.back().v[0], 3.0, 1e-6);
  EXPECT_NEAR(draws.back().v[1], 3.0, 1e-6);
}

TEST_F(WindowLabelTest, SaveAndRestoreKeepLabelsWindowAndScanLines) {
  testutil::TempDir dir;
  Fresh(2, 2);
  s.Run(std::vector<std::string>{"label plot 1 5.0 2.0", "Dam crest", "label line 4 0 0 1 1",
                                 "window -1 3.5 -2 4.25", "scline 3 0.5 0 0.5 2",
                                 "scline 1 0 0.25 2 0.25"});
  ASSERT_EQ(errs.ierlst, 0);
  for (const char* xform : {"off", "on"}) {
    SCOPED_TRACE(xform);
    ASSERT_EQ(Code(std::string("set xform ") + xform), 0);
    ASSERT_EQ(Code("save m.sav"), 0);
    ASSERT_EQ(Code("new"), 0);
    EXPECT_EQ(mp.ilbpnt, 0);
    EXPECT_EQ(plset.iwauto, 1);
    EXPECT_EQ(plset.iscan, 0);
    EXPECT_EQ(scl.nscan, 0);
    ASSERT_EQ(Code(std::string("set xform ") + xform), 0);
    ASSERT_EQ(Code("restore m.sav"), 0);
    const std::vector<Label> l = Labels();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].kind, 7);
    EXPECT_EQ(l[1].text, "Dam crest");
    EXPECT_EQ(l[1].x1, 5.0);
    EXPECT_EQ(plset.iwauto, 0);
    EXPECT_EQ(pwl, (PlotWindowLimits{-1, 3.5, -2, 4.25}));
    EXPECT_EQ(plset.iscan, 1);
    ASSERT_EQ(scl.nscan, 2);
    EXPECT_EQ(scl.ids[0], 3);
    EXPECT_EQ(scl.ids[1], 1);
    EXPECT_EQ(scl.x1[0], 0.5);
    EXPECT_EQ(scl.y2[0], 2.0);
    EXPECT_EQ(scl.y1[1], 0.25);
    EXPECT_EQ(scl.x2[1], 2.0);
  }
  ASSERT_EQ(Code("set xform off"), 0);
}

}  // namespace
