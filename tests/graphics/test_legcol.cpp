// The legend column laid out over a painter that records what it is asked to draw, in
// the page units every paper device starts from.
#include <string>
#include <vector>

#include "fmt/format.h"
#include "frame/program.h"
#include "graphics/legcol.h"
#include "graphics/legend.h"
#include "graphics/plot_fixture.h"

namespace {

class RecordingPainter final : public LegendPainter {
 public:
  std::vector<std::string> ops;
  bool fullKeyEnds = false;

  LegendUnits Units() const override { return {.fullKeyEndsEntry = fullKeyEnds}; }
  void Enter() override { Put("enter"); }
  void Leave() override { Put("leave"); }
  void Version(double x, double y, std::string_view v) override { Put("version", {x, y}, v); }
  void Heading(double y) override { Put("heading", {y}); }
  void DateLine(double x, double y, std::string_view) override { Put("date", {x, y}); }
  void StepLine(double x, double y) override { Put("steps", {x, y}); }
  void LimitLine(double x, double y, int axis, double lo, double hi) override {
    Put(axis == 0 ? "xlimits" : "ylimits", {x, y, lo, hi});
  }
  void Caption(double x, double y, std::string_view caption, int32_t length, LegendInk ink) override {
    Put(ink == LegendInk::Pen ? "caption" : "keytext", {x, y}, caption.substr(0, size_t(LegendShown(caption, length))));
  }
  void Separator() override { Put("separator"); }
  void ScaleValue(double x, double y, std::string_view value) override { Put("value", {x, y}, value); }
  void Box(double x1, double y1, double x2, double y2, const LegendFill& f) override {
    Put("box", {x1, y1, x2, y2, double(f.colour), f.grey});
  }
  void Edge(double x1, double y1, double x2, double y2) override { Put("edge", {x1, y1, x2, y2}); }
  void BarLine(double x1, double y1, double x2, double y2) override { Put("bar", {x1, y1, x2, y2}); }
  void BarZero(double x, double y) override { Put("zero", {x, y}); }
  void BarLabel(double x, double y, const std::string& label) override { Put("label", {x, y}, label); }
  void CustomerLine(double x, double y, std::string_view) override { Put("customer", {x, y}); }

  // The recorded operations of one kind.
  std::vector<std::string> Of(const std::string& kind) const {
    std::vector<std::string> out;
    for (const std::string& op : ops)
      if (op.rfind(kind + " ", 0) == 0 || op == kind) out.push_back(op);
    return out;
  }

 private:
  void Put(const std::string& kind, std::vector<double> v = {}, std::string_view text = {}) {
    std::string s = kind;
    for (double x : v) s += fmt::format(" {:.6g}", x);
    if (!text.empty()) s += " '" + std::string(text) + "'";
    ops.push_back(s);
  }
};

class LegendColumn : public PlotTest {
 protected:
  LegendColumn() {
    Window(0, 472, 0, 472);
    gks.legx = 50;
    gks.legstep = 15;
    csleg = ColourScaleLegend{};
    plmod = PlotItemModifiers{};
    plps = PlotPassState{};
  }
  ~LegendColumn() override {
    csleg = ColourScaleLegend{};
    plmod = PlotItemModifiers{};
    plps = PlotPassState{};
    plset = PlotSettings{};
    prg.islope = 0;
    pwl = PlotWindowLimits{};
  }
  // The head and the limit lines, then the cursor is on the last limit line.
  void Head() {
    LegendHead(p);
    LegendLimits(A(), IA(), p);
    p.ops.clear();
  }
  RecordingPainter p;
};

TEST_F(LegendColumn, HeadAndLimitLinesPlaceTheFirstEntry) {
  struct Case {
    const char* name;
    int32_t slope, off;
    std::vector<std::string> head;
    double firstEntry;
  };
  const Case cases[] = {
      {"legends on",
       0,
       0,
       {"enter", "version 50 530 '5.00'", "heading 485", "date 50 455", "steps 50 440", "leave", "enter",
        "xlimits 50 425 0 472", "ylimits 50 410 0 472", "leave"},
       380},
      {"slope mode: no step line, one step for the limits",
       1,
       0,
       {"enter", "version 50 530 '5.00'", "heading 485", "date 50 455", "leave", "enter", "leave"},
       410},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prg.islope = c.slope;
    p.ops.clear();
    LegendHead(p);
    LegendLimits(A(), IA(), p);
    EXPECT_EQ(p.ops, c.head);
    p.ops.clear();
    LegendEntry(p, "Grid plot", 27);
    EXPECT_EQ(p.Of("caption"), std::vector<std::string>{fmt::format("caption 50 {} 'Grid plot'", c.firstEntry)});
    EXPECT_EQ(gks.legy, c.firstEntry);
  }
  // Legends off: the head only resets the cursor.
  plset.ilgoff = 1;
  gks.legy = 0;
  p.ops.clear();
  LegendHead(p);
  EXPECT_EQ(p.ops, (std::vector<std::string>{"enter", "leave"}));
  EXPECT_EQ(gks.legy, 530);
}

TEST_F(LegendColumn, EntriesStopAtTheirLimits) {
  Head();
  plmod.iblock = 1;
  gks.ipncol = 6;
  LegendEntry(p, "Model 2", 27);
  EXPECT_EQ(p.ops, (std::vector<std::string>{"enter", "keytext 68.25 380 'Model 2'", "box 50 378 65 392 6 0.6",
                                             "edge 50 378 50 392", "edge 50 392 65 392", "edge 65 392 65 378",
                                             "edge 65 378 50 378", "leave"}));
  // A key at or below 95 draws nothing; with fullKeyEndsEntry the entry also stays open,
  // one step down.
  for (const bool ends : {false, true}) {
    p.fullKeyEnds = ends;
    gks.legy = 110;
    p.ops.clear();
    LegendEntry(p, "Model 3", 27);
    const std::vector<std::string> open{"enter"}, closed{"enter", "leave"};
    EXPECT_EQ(p.ops, ends ? open : closed);
    EXPECT_EQ(gks.legy, ends ? 95 : 110);
  }
  // Captions go down to 100; a dashed pen adds its separator.
  plmod.iblock = 0;
  gks.ipnsty = 2;
  for (const double y : {116.0, 115.0}) {
    gks.legy = y;
    p.ops.clear();
    LegendEntry(p, "History", 27);
    EXPECT_EQ(p.Of("caption").size(), y > 115 ? 1u : 0u) << y;
    EXPECT_EQ(p.Of("separator").size(), y > 115 ? 1u : 0u) << y;
    EXPECT_EQ(gks.legy, y > 115 ? y - 15 : y) << y;
  }
}

TEST_F(LegendColumn, ColourScaleValuesRowsAndBands) {
  struct Case {
    const char* name;
    int32_t below, above, skipZero;
    double line;  // the entry's line
    size_t values, rows, boxes;
    double after;  // the cursor after the entry: the next line clears the last box
  };
  const Case cases[] = {
      {"levels 1 to 10", 0, 11, 0, 380, 10, 10, 20, 230},
      {"levels 1 to 11, two to a line", 0, 12, 0, 380, 6, 6, 22, 305},
      {"zero skipped", -3, 3, 1, 380, 4, 4, 8, 320},
      {"below 95 values only, down to 70", 0, 11, 0, 125, 4, 2, 4, 95},
  };
  plmod.pltint = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    csleg = {c.below, c.above, 0, c.skipZero, 1};
    gks.legy = c.line + 15;
    p.ops.clear();
    LegendEntry(p, std::string(27, ' '), 27);
    EXPECT_EQ(csleg.pending, 0);
    EXPECT_EQ(p.Of("value").size(), c.values);
    EXPECT_EQ(p.Of("value")[0].rfind(fmt::format("value 50 {} '", c.line), 0), 0u);  // from the entry's line
    size_t ticks = 0;  // from the right edge at 63 to 64.5
    for (const std::string& e : p.Of("edge")) ticks += e.find(" 64.5 ") != std::string::npos;
    EXPECT_EQ(ticks, c.rows);
    EXPECT_EQ(p.Of("box").size(), c.boxes);
    EXPECT_EQ(gks.legy, c.after);
  }
  // The k-th number of a recorded box (x1 y1 x2 y2 colour grey).
  auto number = [](const std::string& op, int k) {
    size_t at = 0;
    for (int j = 0; j <= k; ++j) at = op.find(' ', at) + 1;
    return std::stod(op.substr(at));
  };
  // Level 0 skipped: the band that holds it has one colour, the lower half of level -1
  // and the upper half of level 1.
  csleg = {-3, 3, 0, 1, 1};
  gks.legy = 395;
  p.ops.clear();
  LegendEntry(p, std::string(27, ' '), 27);
  const std::vector<std::string> boxes = p.Of("box");
  ASSERT_EQ(boxes.size(), 8u);
  EXPECT_EQ(number(boxes[3], 4), number(boxes[4], 4));
  EXPECT_NE(number(boxes[2], 4), number(boxes[3], 4));
  // Greys run light to dark over the bands; "inverse" starts dark.
  for (const int32_t inverse : {0, 1}) {
    plps.invers = inverse;
    csleg = {0, 3, 0, 0, 1};
    p.ops.clear();
    LegendEntry(p, std::string(27, ' '), 27);
    ASSERT_EQ(p.Of("box").size(), 4u);
    EXPECT_DOUBLE_EQ(number(p.Of("box")[0], 5), inverse != 0 ? 0.25 : 0.75);
  }
}

TEST_F(LegendColumn, ScaleBarDivisionsTicksAndCursor) {
  struct Case {
    double length;  // page units: the window is 472 wide
    size_t ticks;
    const char* label;
  };
  const Case cases[] = {{10, 11, "label 146.8 365 ' 1E  1'"}, {5, 21, "label 146.8 365 ' 2E  1'"},
                        {2, 6, "label 146.8 365 ' 5E  1'"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    gks.legy = 395;
    p.ops.clear();
    LegendBar(p, c.length);
    // One step down to the bar at 380 from x 61.8, 100 units long; its texts a step lower.
    ASSERT_GE(p.ops.size(), 2u);
    EXPECT_EQ(p.ops[1], "bar 61.8 380 161.8 380");
    EXPECT_EQ(p.Of("bar").size(), 1 + c.ticks);
    EXPECT_EQ(p.Of("zero"), std::vector<std::string>{"zero 61.8 365"});
    EXPECT_EQ(p.Of("label"), std::vector<std::string>{c.label});
    EXPECT_EQ(gks.legy, 357.5);
    EXPECT_EQ(p.ops.back(), "leave");
  }
  // Nothing below 95, nor with legends off (the step is still taken).
  for (const auto& [y, off] : {std::pair{110.0, 0}, std::pair{395.0, 1}}) {
    plset.ilgoff = off;
    gks.legy = y;
    p.ops.clear();
    LegendBar(p, 10);
    EXPECT_EQ(p.ops, (std::vector<std::string>{"enter", "leave"}));
    EXPECT_EQ(gks.legy, y - 15);
  }
}

}  // namespace
