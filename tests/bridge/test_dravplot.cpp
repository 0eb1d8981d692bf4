// Plot device 6 over a recording front end: pen paths gathered into polylines and polygons,
// texts and captions, graph pen commands, the query and the plot-end byte, and plots of the
// PLOT command (also the frames replayed while stepping).
#include <gtest/gtest.h>

#include <deque>
#include <limits>
#include <string>
#include <vector>

#include "bridge/bridge.h"
#include "bridge/drav.h"
#include "bridge/dravplot.h"
#include "fmt/format.h"
#include "graphics/graph.h"
#include "graphics/legend.h"
#include "graphics/plot_fixture.h"
#include "graphics/plotlife.h"
#include "plot/items.h"
#include "plot/plotcmd.h"
#include "records/gridrec.h"
#include "fakefrontend.h"
#include "testutil.h"

namespace {

// Every drawing call as one line; bytes of the stream as "byte N".
class RecordingFrontEnd final : public QuietFrontEnd {
 public:
  std::vector<std::string> calls;
  std::deque<int32_t> replies;
  int answers = 0;
  std::vector<int32_t> lastText;

  // Plot queries (code 3) are answered with 0 as they come, apart from the queued bytes.
  void Add(int32_t b) override {
    if (b == 3) answers += 1;
    Put(fmt::format("byte {}", b));
  }
  // An empty queue ends the connection, as a front end that has gone would.
  int32_t Remove() override {
    if (answers > 0) {
      answers -= 1;
      return 0;
    }
    if (replies.empty()) {
      drav.attached = 0;
      return 0;
    }
    const int32_t b = replies.front();
    replies.pop_front();
    return b;
  }
  int32_t Pending() override { return int32_t(replies.size()); }
  void Moveto(float x, float y) override { Put(fmt::format("moveto {:g} {:g}", x, y)); }
  void Symbol(int32_t k, float x, float y, float s) override { Put(fmt::format("symbol {} {:g} {:g} {:g}", k, x, y, s)); }
  void Vector(float x, float y, float dx, float dy) override {
    Put(fmt::format("vector {:g} {:g} {:g} {:g}", x, y, dx, dy));
  }
  void Tensor(float x, float y, float s1, float s2, float a) override {
    Put(fmt::format("tensor {:g} {:g} {:g} {:g} {:g}", x, y, s1, s2, a));
  }
  void Color(int32_t c) override { Put(fmt::format("color {}", c)); }
  void PolyFill(int32_t n) override { Put(fmt::format("polyfill {}", n)); }
  void Polyline(int32_t n) override { Put(fmt::format("polyline {}", n)); }
  void Polygon(int32_t n) override { Put(fmt::format("polygon {}", n)); }
  void PolyPoint(float x, float y) override { Put(fmt::format("point {:g} {:g}", x, y)); }
  void Arr() override { Put("arr"); }
  void Text(const std::vector<int32_t>& t) override {
    lastText = t;
    Put(fmt::format("text {} '{}'", t.empty() ? -1 : t[0], Chars(t)));
  }
  void CapText(const std::vector<int32_t>& t, int32_t a, int32_t b, int32_t c) override {
    lastText = t;
    Put(fmt::format("captext {} '{}' {} {} {}", t.empty() ? -1 : t[0], Chars(t), a, b, c));
  }

  std::string Joined() const {
    std::string out;
    for (const std::string& c : calls) out += (out.empty() ? "" : "; ") + c;
    return out;
  }
  // The calls whose line starts with one of the words.
  std::vector<std::string> Only(std::initializer_list<std::string> words) const {
    std::vector<std::string> out;
    for (const std::string& c : calls)
      for (const std::string& w : words)
        if (c.rfind(w + " ", 0) == 0 || c == w) out.push_back(c);
    return out;
  }

 private:
  void Put(std::string s) { calls.push_back(std::move(s)); }
  static std::string Chars(const std::vector<int32_t>& t) {
    std::string s;
    for (size_t k = 1; k < t.size(); ++k) s += char(t[k]);
    return s;
  }
};

class DravPlotTest : public PlotTest {
 protected:
  DravPlotTest() {
    drav.attached = 1;
    drav.started = 1;
    drav.kind = 0;  // no state dumps before the prompts
    DravSetFrontEnd(&fe);
    ResetDravPolyline();
    DravPenCommand(0, 0, -1);
  }
  // A grid of one zone, made while no front end is attached.
  void OneZone() {
    drav.attached = 0;
    Fresh(1, 1);
    s.Run("prop density 1 bulk 1 shear 1");
    drav.attached = 1;
  }
  // A command line sent by the front end; the error code reported (0 none). The front end
  // is attached again afterwards.
  int FromFrontEnd(const std::string& line) {
    fe.answers = 0;
    fe.replies = {2, 1, 0, 0, 0, int32_t(line.size())};
    for (char ch : line) fe.replies.push_back(ch);
    drav.attached = 1;
    errs.ierlst = 0;
    s.Run(std::vector<std::string>{});
    drav.attached = 1;
    return errs.ierlst;
  }
  std::string Take() {
    std::string s = fe.Joined();
    fe.calls.clear();
    return s;
  }
  RecordingFrontEnd fe;
};

TEST_F(DravPlotTest, PathsBecomePolylinesPolygonsAndMoves) {
  struct Step {
    char op;  // m move, d draw, c colour
    double x, y;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    const char* calls;
  };
  const Case cases[] = {
      {"closed path", {{'m', 0, 0}, {'d', 1, 0}, {'d', 1, 1}, {'d', 0, 0}, {'c', 5, 0}},
       "polygon 3; point 0 0; point 1 0; point 1 1; color 5"},
      {"open path", {{'m', 0, 0}, {'d', 1, 0}, {'c', 2, 0}}, "polyline 2; point 0 0; point 1 0; color 2"},
      {"move alone", {{'m', 0, 0}, {'c', 2, 0}}, "moveto 0 0; color 2"},
      {"same point", {{'m', 0, 0}, {'d', 1, 0}, {'d', 1, 0}, {'c', 2, 0}}, "polyline 2; point 0 0; point 1 0; color 2"},
      {"draw with no move", {{'d', 1, 0}, {'d', 2, 0}, {'c', 2, 0}}, "color 2"},
      // A move ends the path before it; a colour change leaves a lone start point open.
      {"two paths", {{'m', 0, 0}, {'d', 1, 0}, {'m', 3, 3}, {'c', 4, 0}, {'d', 4, 3}, {'c', 1, 0}},
       "polyline 2; point 0 0; point 1 0; moveto 3 3; color 4; polyline 2; point 3 3; point 4 3; color 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetDravPolyline();
    fe.calls.clear();
    for (const Step& s : c.steps) {
      if (s.op == 'm') BeginDravPolyline(s.x, s.y);
      else if (s.op == 'd') AddDravPolylinePoint(s.x, s.y);
      else SetDravPenColor(int32_t(s.x));
    }
    EXPECT_EQ(fe.Joined(), c.calls);
  }
}

// 250 points without a pen lift: polylines of 100, 100 and 52 points, each from where the
// one before ended.
TEST_F(DravPlotTest, LongPathsContinueFromTheLastPointSent) {
  for (bool colourAtEnd : {true, false}) {
    SCOPED_TRACE(colourAtEnd ? "colour change" : "plot end");
    ResetDravPolyline();
    fe.calls.clear();
    BeginDravPolyline(0, 0);
    for (int k = 1; k < 250; ++k) AddDravPolylinePoint(k, k % 2);
    if (colourAtEnd) SetDravPenColor(3);
    else SendPlotEndMark();
    std::vector<int> counts;
    std::vector<std::string> firsts, lastsBefore;
    std::string previous;
    for (size_t k = 0; k < fe.calls.size(); ++k) {
      const std::string& c = fe.calls[k];
      if (c.rfind("polyline ", 0) == 0) {
        counts.push_back(std::stoi(c.substr(9)));
        firsts.push_back(fe.calls[k + 1]);
        lastsBefore.push_back(previous);
      }
      if (c.rfind("point ", 0) == 0) previous = c;
    }
    EXPECT_EQ(counts, (std::vector<int>{100, 100, 52}));
    EXPECT_EQ(firsts, (std::vector<std::string>{"point 0 0", "point 99 1", "point 198 0"}));
    EXPECT_EQ(lastsBefore[1], "point 99 1");
    EXPECT_EQ(lastsBefore[2], "point 198 0");
    EXPECT_EQ(previous, "point 249 1");
    EXPECT_EQ(fe.calls.back(), colourAtEnd ? "color 3" : "byte 0");
  }
}

TEST_F(DravPlotTest, TextsAndCaptionsAreCut) {
  DrawDravText(2, 3, 1200, std::string(1200, 'a'));
  ASSERT_EQ(fe.calls.size(), 2u);
  EXPECT_EQ(fe.calls[0], "moveto 2 3");
  EXPECT_EQ(fe.lastText.size(), 1000u);
  EXPECT_EQ(fe.lastText[0], 999);
  DrawDravShortText(45, std::string(45, 'b'), 7, -1, -1);
  EXPECT_EQ(fe.lastText.size(), 31u);
  EXPECT_EQ(fe.lastText[0], 30);
  EXPECT_EQ(fe.calls.back(), "captext 30 '" + std::string(30, 'b') + "' 7 -1 -1");
  // Short texts go whole, characters as signed bytes; the text's start stays the open path.
  fe.calls.clear();
  DrawDravText(1, 1, 2, "\xE9z");
  EXPECT_EQ(fe.lastText, (std::vector<int32_t>{2, -23, 'z'}));
  AddDravPolylinePoint(5, 1);
  SetDravPenColor(1);
  EXPECT_EQ(Take(), "moveto 2 3; moveto 1 1; text 2 '" + std::string("\xE9z") + "'; polyline 2; point 1 1; point 5 1; color 1");
  DrawDravShortText(29, std::string(29, 'c'), 1, 2, 3);
  EXPECT_EQ(fe.lastText[0], 29);
}

TEST_F(DravPlotTest, GraphPenCommands) {
  DravPenCommand(9, 9, 1);  // the pen is up: a path opens
  DravPenCommand(0, 0, -1);
  DravPenCommand(1, 2, 1);  // P
  DravPenCommand(3, 4, 1);  // Q
  DravPenCommand(5, 6, 3);
  DravPenCommand(7, 8, 2);
  DravPenCommand(7, 8, 9);
  SetDravPenColor(1);
  EXPECT_EQ(Take(), "moveto 9 9; symbol 1 5 6 1; symbol 1 7 8 1; polyline 3; point 1 2; point 3 4; point 5 6; color 1");
  DravPenCommand(0, 0, 0);
  DravPenCommand(1, 0, 1);
  SetDravPenColor(2);
  EXPECT_EQ(Take(), "polyline 2; point 0 0; point 1 0; color 2");
}

TEST_F(DravPlotTest, PlotEndByteAndDetachedFrontEnd) {
  SendPlotEndMark();
  RAISE(err::kEscape);
  SendPlotEndMark();
  CLRERR();
  EXPECT_EQ(Take(), "byte 0; byte 1");
  // A lone start point is not sent again at the end.
  DrawDravText(1, 1, 1, "x");
  fe.calls.clear();
  SendPlotEndMark();
  EXPECT_EQ(Take(), "byte 0");
  // After a quit request, or with no front end attached, nothing goes out; the path is emptied.
  BeginDravPolyline(0, 0);
  AddDravPolylinePoint(1, 1);
  drav.quitreq = 1;
  SendPlotEndMark();
  drav.quitreq = 0;
  drav.attached = 0;
  BeginDravPolyline(0, 0);
  AddDravPolylinePoint(1, 1);
  SetDravPenColor(3);
  DrawDravSymbol(1, 0, 0, 1);
  DrawDravVector(0, 0, 1, 1);
  DrawDravText(0, 0, 1, "a");
  SendPlotEndMark();
  drav.attached = 1;
  EXPECT_EQ(Take(), "polyline 2; point 0 0; point 1 1");
  SetDravPenColor(3);
  EXPECT_EQ(Take(), "color 3");
}

// The kernel's operations on device 6.
TEST_F(DravPlotTest, KernelOperationsOnTheFrontEnd) {
  OneZone();
  cdev.ipldev = kDevFrontEnd;
  plset.iwauto = 0;
  Window(0, 10, 0, 10);
  PLOTOPEN(A(), IA());
  EXPECT_EQ(Take(), "byte 3");
  EXPECT_EQ(fe.answers, 0);  // the reply was read
  PLOTLIM(A(), IA());
  Track(0, 0);
  PENPLOT(A(), IA(), 1, 1, kPenUp);
  PENPLOT(A(), IA(), 2, 1, kPenDown);
  MKCROSS(A(), IA(), 5, 5, 3, 1);
  const double x[3] = {0, 1, 1}, y[3] = {0, 0, 1};
  FILLPOLY(A(), IA(), x, y, 3, 6, 0);
  TEXTSZ(A(), IA(), 4, 4, 3, "abc");
  DrawDravTensor(1, 2, 3, 4, 0.5);
  EXPECT_EQ(Take(),
            "polyline 2; point 1 1; point 2 1; color 3; symbol 1 5 5 1; color 0; color 6; polyfill 3; point 0 0; "
            "point 1 0; point 1 1; moveto 4 4; text 3 'abc'; tensor 1 2 3 4 0.5");
  plset.ilgoff = 0;
  LEGLINE(A(), IA(), "Grid plot", 10, 1, 27);
  plmod.iblock = 1;
  LEGLINE(A(), IA(), "Zone block", 12, 1, 27);
  plmod.iblock = 0;
  EXPECT_EQ(fe.Only({"captext"}), (std::vector<std::string>{"captext 9 'Grid plot' 10 -1 -1",
                                                             "captext 10 'Zone block' 15 12 -1"}));
  fe.calls.clear();
  GRAXES(A(), IA());
  GRPLOT(A(), IA(), 1, 1, 1);
  GRPLOT(A(), IA(), 2, 2, 1);
  EXPECT_FALSE(ERRFLG());
  PLOTEND(A(), IA(), 0);
  PLOTCLOS(A(), IA());
  // The text's lone start point is sent again by every flush; the graph's path goes out
  // at the plot end.
  EXPECT_EQ(Take(), "arr; moveto 4 4; polyline 2; point 1 1; point 2 2; byte 0");
  cdev.ipldev = kDevRecord;
}

// Vectors go whole, at the unit reference length, from every grid point: no thinning and
// no window on the front end.
TEST_F(DravPlotTest, VectorsFromEveryPointAtUnitLength) {
  OneZone();
  drav.attached = 0;
  s.Run("initialize xdisp 3 ydisp 4");
  drav.attached = 1;
  cdev.ipldev = kDevFrontEnd;
  plset.iwauto = 0;
  plset.nvecmx = 1;
  Window(5, 10, 5, 10);
  PLOTOPEN(A(), IA());
  fe.calls.clear();
  VECPLOT(A(), IA(), gw::XDISP + 1, gw::YDISP + 1, "Displacement vectors", 0);
  EXPECT_EQ(fe.Only({"vector"}), (std::vector<std::string>{"vector 0 0 0.6 0.8", "vector 0 1 0.6 0.8",
                                                            "vector 1 0 0.6 0.8", "vector 1 1 0.6 0.8"}));
  PLOTEND(A(), IA(), 0);
  PLOTCLOS(A(), IA());
  cdev.ipldev = kDevRecord;
}

// The front end takes vectors, tensors and symbols as floats: one with a value that is not
// finite, or that no float holds, is left out.
TEST_F(DravPlotTest, ShapesThatNoFloatHoldsAreLeftOut) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  OneZone();
  drav.attached = 0;
  s.Run("initialize xdisp 3 ydisp 4");
  drav.attached = 1;
  A()[GPREC(2, 2) + gw::XDISP] = Real(nan);
  cdev.ipldev = kDevFrontEnd;
  plset.iwauto = 0;
  Window(5, 10, 5, 10);
  PLOTOPEN(A(), IA());
  const struct {
    double max;
    std::vector<std::string> vectors;
  } cases[] = {
      {0, {"vector 0 0 0.6 0.8", "vector 0 1 0.6 0.8", "vector 1 0 0.6 0.8"}},
      {1e-200, {}},  // every arrow far beyond what a float holds
  };
  for (const auto& c : cases) {
    fe.calls.clear();
    plmod.pltmax = c.max;
    VECPLOT(A(), IA(), gw::XDISP + 1, gw::YDISP + 1, "Displacement vectors", 0);
    EXPECT_EQ(fe.Only({"vector"}), c.vectors) << c.max;
  }
  fe.calls.clear();
  DrawDravTensor(1, 2, nan, 4, 0.5);
  DrawDravTensor(1, 2, 1e300, 4, 0.5);
  DrawDravSymbol(1, inf, 0, 1);
  DrawDravSymbol(1, 0, 0, 1);
  EXPECT_EQ(fe.Only({"tensor", "symbol"}), (std::vector<std::string>{"symbol 1 0 0 1"}));
  PLOTEND(A(), IA(), 0);
  PLOTCLOS(A(), IA());
  cdev.ipldev = kDevRecord;
}

// The colour scale of filled contours: one caption per level, every level, with the colours
// of the band's two halves.
TEST_F(DravPlotTest, ColourScaleCaptions) {
  plset.ilgoff = 0;
  cdev.ipldev = kDevFrontEnd;
  plmod.pltint = 1500;
  csleg = ColourScaleLegend{};
  csleg.levelBelow = -1;
  csleg.levelAbove = 13;  // 13 levels: the paper devices would compress them
  csleg.pending = 1;
  LEGLINE(A(), IA(), "Contour interval", 1, 1, 27);
  const std::vector<std::string> caps = fe.Only({"captext"});
  ASSERT_EQ(caps.size(), 13u);
  const int32_t c2 = ContourColour(2), c3 = ContourColour(3), c4 = ContourColour(4);
  EXPECT_EQ(caps[0], fmt::format("captext 27 '        0.00E+00           ' 15 {} {}", c2, c3));
  EXPECT_EQ(caps[1], fmt::format("captext 27 '        1.50E+03           ' 15 {} {}", c3, c4));
  EXPECT_EQ(csleg.pending, 0);
  csleg = ColourScaleLegend{};
  cdev.ipldev = kDevRecord;
}

// PLOT through the command: the plot opens with the query, the grid arrives as paths and
// the end byte follows; an error mid-plot still sends the byte, set.
TEST_F(DravPlotTest, CopyToTheFrontEndAndTheSteppingReplay) {
  RecordScreen(true);
  OneZone();
  drav.attached = 0;
  s.Run("set plot drav");
  s.Run("plot boundary");
  ASSERT_EQ(gdev.ihcdev, kDevFrontEnd);
  fe.calls.clear();
  EXPECT_EQ(FromFrontEnd("copy"), 0);
  // The prompt, the query, the end byte, the next prompt.
  EXPECT_EQ(fe.Only({"byte"}), (std::vector<std::string>{"byte 90", "byte 3", "byte 0", "byte 90"}));
  EXPECT_EQ(fe.Only({"polygon"}), (std::vector<std::string>{"polygon 4"}));
  EXPECT_EQ(fe.Only({"captext"}), (std::vector<std::string>{"captext 13 'Boundary plot' 10 -1 -1"}));

  // An error in the plot still ends it with the byte, set.
  drav.attached = 0;
  s.Run("plot nosuchitem");
  fe.calls.clear();
  EXPECT_EQ(FromFrontEnd("copy"), 4);
  const std::vector<std::string> bytes = fe.Only({"byte"});
  ASSERT_GE(bytes.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(bytes.begin(), bytes.begin() + 3),
            (std::vector<std::string>{"byte 90", "byte 3", "byte 1"}));

  // While stepping, each frame is drawn on the screen and then on the front end.
  drav.attached = 0;
  s.Run("plot boundary");
  plst.movieOn = 1;
  plst.movieBySteps = 1;
  plst.movieStepInterval = 1;
  cdev.ipldev = kDevFrontEnd;
  fe.calls.clear();
  PlotRecordClear();
  EXPECT_EQ(FromFrontEnd("step 2"), 0);
  plst = PlotCommandState{};
  EXPECT_EQ(int(Lines("open").size()), 2);
  const std::string all = fe.Joined();
  EXPECT_EQ(fe.Only({"polygon"}).size(), 2u);
  EXPECT_EQ(testutil::Count(all, "byte 3; color 0; color 10;"), 2) << all;
  EXPECT_EQ(testutil::Count(all, "; color 10; byte 0;"), 2) << all;
  RecordScreen(false);
  cdev.ipldev = kDevRecord;
}

}  // namespace
