// Graph frames and curves, checked through the recording device.
#include <cmath>

#include "graphics/graph.h"
#include "graphics/plot_fixture.h"

namespace {

class GraphTest : public PlotTest {
 protected:
  GraphTest() {
    plset.iprng = 0;
    Window(0, 10, 0, 10);
  }
  static void Data(double xmin, double xmax, double ymin, double ymax) { glim = {ymin, ymax, xmin, xmax}; }
  // The texts drawn, joined by "|".
  static std::string Texts() {
    std::string out;
    for (const PlotRecordLine& r : Lines("text")) out += (out.empty() ? "" : "|") + r.text;
    return out;
  }
  static double WX(double x) { return (x - gtr.dxmin) * gtr.sxs + gtr.gx0; }
  static double WY(double y) { return (y - gtr.dymin) * gtr.sys + gtr.gy0; }
};

TEST(GraphTicks, StepsIndicesAndDecades) {
  struct Case {
    double lo, hi;
    int32_t n;
    double step;
    int64_t first, last;
  };
  const Case cases[] = {
      {0, 8.7, 5, 1, 1, 8},          // 0 is left out: lo >= 0
      {-3.5, 3.5, 5, 1, -3, 3},
      {0, 350, 5, 50, 1, 7},
      {-150, 350, 10, 25, -6, 14},
      {-2, 3, 1, 0.25, -8, 12},      // n <= 1 counts as 10; a multiple on a negative lo is in
      {-5, -2, 5, 0.5, -10, -5},     // one on a negative hi is out
      {3, 3, 5, 0, 0, 0},            // empty range: no step, no ticks
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lo) + ".." + std::to_string(c.hi));
    const double step = NICESTEP(c.n, c.lo, c.hi);
    EXPECT_NEAR(step, c.step, 1e-12);
    int64_t first = -99, last = -99;
    TICKIDX(c.lo, c.hi, step, first, last);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
  }
  struct Dec {
    double a, b, p;
    int32_t e;
  };
  const Dec decs[] = {{0, 350, 100, 2}, {-0.05, 0.01, 0.01, -2}, {0.004, 0, 0.001, -3}, {0, 0, 1, 0}};
  for (const Dec& d : decs) {
    double p = 0;
    int32_t e = 99;
    DECEXP(d.a, d.b, p, e);
    EXPECT_EQ(e, d.e) << d.a << " " << d.b;
    EXPECT_NEAR(p, d.p, 1e-15);
  }
}

TEST_F(GraphTest, RoundedRangesNumbersAndExponents) {
  struct Case {
    const char* name;
    double xmin, xmax, ymin, ymax;
    double gx1, gx2, gy1, gy2;  // rounded range
    bool zeroLine;
  };
  const Case cases[] = {
      {"0 to 8.7", 0, 8.7, 0, 8.7, 0, 9, 0, 9, false},
      {"-3.5 to 3.5", 0, 8.7, -3.5, 3.5, 0, 9, -4, 4, true},
      {"narrow about 1000", 0, 8.7, 1000, 1000.05, 0, 9, 999.96, 1000.08, false},
      {"all zero", 0, 0, 0, 0, -1.2, 1.2, -1.2, 1.2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Data(c.xmin, c.xmax, c.ymin, c.ymax);
    PlotRecordClear();
    GRAXES(A(), IA());
    ASSERT_FALSE(ERRFLG());
    EXPECT_NEAR(glim.xmin, c.gx1, 1e-9);
    EXPECT_NEAR(glim.xmax, c.gx2, 1e-9);
    EXPECT_NEAR(glim.ymin, c.gy1, 1e-9);
    EXPECT_NEAR(glim.ymax, c.gy2, 1e-9);
    // Frame: bottom axis, left axis and the zero line when the range spans zero.
    const auto draws = Lines("draw");
    ASSERT_GE(draws.size(), 2u);
    EXPECT_NEAR(draws[0].v[0], 9.5, 1e-12);
    EXPECT_NEAR(draws[0].v[1], 1.6, 1e-12);
    EXPECT_NEAR(draws[1].v[0], 1.875, 1e-12);
    EXPECT_NEAR(draws[1].v[1], 9.6, 1e-12);
    const bool zero = std::abs(draws[2].v[0] - 9.5) < 1e-12 && std::abs(draws[2].v[1] - WY(0)) < 1e-9;
    EXPECT_EQ(zero, c.zeroLine);
  }
  // The narrow range is rebuilt about its middle before rounding.
  Data(0, 1, 1000, 1000.05);
  const GraphLimits w = GraphWorkingRange();
  EXPECT_NEAR(w.ymin, 999.975, 1e-4);
  EXPECT_NEAR(w.ymax, 1000.075, 1e-4);
  EXPECT_NEAR(w.ymax + w.ymin, 2000.05, 1e-9);

  // Horizontal numbers in units of a tenth of the decade; vertical ones in the decade.
  Data(0, 350, 0, 0.004);
  PlotRecordClear();
  GRAXES(A(), IA());
  ASSERT_FALSE(ERRFLG());
  const std::string all = Texts();
  EXPECT_EQ(all.substr(0, 59), " 5  |10  |15  |20  |25  |30  |35  |(*10** 01)| 0.500| 1.000");
  EXPECT_EQ(all.substr(all.size() - 17), " 4.000|(*10**-03)");
  // The graph's x of 350 lies under its number.
  const auto texts = Lines("text");
  EXPECT_NEAR(texts[6].v[0], WX(350) - 1.5 * 0.125, 1e-9);
  EXPECT_NEAR(texts[6].v[1], 0.8, 1e-12);
}

TEST_F(GraphTest, RequestsAndSetRangeReplaceTheData) {
  Data(0, 8.7, 0, 8.7);
  greq.xmax = 17;
  plset.iprng = 1;
  const double prng[4] = {-3.5, 3.5, 0, 1};
  std::copy(prng, prng + 4, plset.prng);
  GRAXES(A(), IA());
  plset.iprng = 0;
  EXPECT_NEAR(glim.xmax, 18, 1e-12);
  EXPECT_NEAR(glim.ymin, -4, 1e-12);
  EXPECT_NEAR(glim.ymax, 4, 1e-12);

  // A range that rounds to nothing leaves the frame undrawn with code 0.
  greq = GraphRequest{};
  Data(1e20, -1e20, 0, 1);
  PlotRecordClear();
  GRAXES(A(), IA());
  EXPECT_TRUE(ERRFLG());
  EXPECT_EQ(errs.iercod, 0);
  EXPECT_EQ(Rec(), "");
}

TEST_F(GraphTest, CurvesAreClippedToTheGraph) {
  Data(0, 8.7, 0, 8.7);  // graph 0..9 on both axes
  GRAXES(A(), IA());
  ASSERT_FALSE(ERRFLG());
  PlotRecordClear();
  // Out through the top and back in: two pieces, the second starting at the re-entry.
  for (auto [x, y] : {std::pair{1.0, 1.0}, {2.0, 5.0}, {3.0, 12.0}, {4.0, 5.0}, {5.0, 1.0}}) GRPLOT(A(), IA(), x, y, 1);
  const auto fmt = [](double x, double y) { return fmt::format("{:.6g} {:.6g}", WX(x), WY(y)); };
  EXPECT_EQ(Rec(), "move " + fmt(1, 1) + "; draw " + fmt(2, 5) + "; draw " + fmt(2 + 4.0 / 7, 9) + "; move " +
                       fmt(3 + 3.0 / 7, 9) + "; draw " + fmt(4, 5) + "; draw " + fmt(5, 1));

  // Markers: one outside is not drawn; one inside is a cross.
  PlotRecordClear();
  GRPLOT(A(), IA(), 0, 0, -1);
  GRPLOT(A(), IA(), 3, 12, 2);
  EXPECT_EQ(Rec({"draw"}), "");
  GRPLOT(A(), IA(), 4, 4, 2);
  EXPECT_EQ(Lines("draw").size(), 2u);

  // Mode 3: the cross, then the line from the previous point; mode 5: a dot.
  PlotRecordClear();
  GRPLOT(A(), IA(), 5, 5, 3);
  const auto drawn = Lines("draw");
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(Rec().substr(Rec().rfind("; move")), "; move " + fmt(4, 4) + "; draw " + fmt(5, 5));
  PlotRecordClear();
  GRPLOT(A(), IA(), 6, 5, 5);
  EXPECT_EQ(Rec(), "move " + fmt(6, 5) + "; draw " + fmt(6, 5));

  // Mode 1 right after a new curve only moves.
  PlotRecordClear();
  GRPLOT(A(), IA(), 0, 0, -1);
  GRPLOT(A(), IA(), 6, 6, 1);
  EXPECT_EQ(Rec(), "move " + fmt(6, 6));

  // A vertical stretch leaving through the top ends on the top edge.
  PlotRecordClear();
  GRPLOT(A(), IA(), 6, 12, 1);
  EXPECT_EQ(Rec(), "draw " + fmt(6, 9));

  // A stretch that passes by a corner outside the graph is not drawn.
  PlotRecordClear();
  GRPLOT(A(), IA(), 0, 0, -1);
  GRPLOT(A(), IA(), -3, 1, 1);
  GRPLOT(A(), IA(), 1, -3, 1);
  EXPECT_EQ(Rec({"draw"}), "");
}

TEST_F(GraphTest, TheEndOfTheGraphGivesTheWindowBack) {
  Data(0, 8.7, 0, 8.7);
  GRAXES(A(), IA());
  ASSERT_FALSE(ERRFLG());
  const PlotWindowLimits before = pwl;
  GRPLOT(A(), IA(), 3, 12, 1);  // last point outside
  Window(-1, 1, -1, 1);         // an item's own window
  GRPLOT(A(), IA(), 20, 20, 4); // the end stretch lies wholly outside
  EXPECT_EQ(pwl, before);       // a window with a zero corner comes back too
  EXPECT_EQ(gtr.windowSaved, 0);
}

TEST_F(GraphTest, PageDeviceGetsTheGraphAreaAndTheRaisedExponent) {
  SetPlotDevice(kDevPostScript, &RecordingDevice());
  cdev.ipldev = kDevPostScript;
  Data(0, 350, 0, 8.7);
  PlotRecordClear();
  GRAXES(A(), IA());
  SetPlotDevice(kDevPostScript, nullptr);
  ASSERT_FALSE(ERRFLG());
  EXPECT_EQ(Rec({"grapharea"}), "grapharea");
  const auto texts = Lines("text");
  ASSERT_GE(texts.size(), 9u);
  EXPECT_EQ(texts[7].text, "(10        )");
  EXPECT_EQ(texts[8].text, " 01");
  EXPECT_NEAR(texts[8].v[0], 8.3 + 3 * 0.125, 1e-12);
  EXPECT_NEAR(texts[8].v[1], 0.5 + 0.4 / 3, 1e-12);
}

}  // namespace
