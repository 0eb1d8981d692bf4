// The graphics kernel, checked through the recording device.
#include <limits>
#include <numbers>
#include <vector>

#include "graphics/plot_fixture.h"

namespace {

using KernelTest = PlotTest;

struct PenStep {
  double x, y;
  int32_t pen;
};

struct ClipCase {
  const char* name;
  double tx, ty;  // pen track before the steps
  std::vector<PenStep> steps;
  const char* expected;
};

TEST_F(KernelTest, MovesAndDrawsAreClippedToTheWindow) {
  const ClipCase cases[] = {
      {"out and back in", 5, 5, {{5, 5, 3}, {15, 5, 2}, {5, 6, 2}},
       "move 5 5; draw 10 5; move 10 5.5; draw 5 6"},
      // The edge order bottom, right, top, left decides the direction of a double crossing.
      {"across both verticals", -5, 5, {{15, 5, 2}}, "move 10 5; draw 0 5"},
      {"move missing the window", -5, -5, {{-5, 20, 3}, {5, 5, 2}}, "move 1.66667 10; draw 5 5"},
      {"start on the left edge", 0, 5, {{5, 5, 2}}, "move 0 5; draw 5 5"},
      {"wholly outside", 20, 20, {{30, 25, 2}, {25, 30, 3}}, ""},
      // Leaving through the corner: the end point slides 10 tolerances down the edge.
      {"through a corner", 5, 5, {{15, 15, 2}}, "draw 10 9.9995"},
      {"other pen codes", 5, 5, {{7, 7, 1}, {8, 8, 0}}, ""},
  };
  for (const ClipCase& c : cases) {
    SCOPED_TRACE(c.name);
    Window(0, 10, 0, 10);
    Track(c.tx, c.ty);
    PlotRecordClear();
    for (const PenStep& s : c.steps) PENPLOT(A(), IA(), s.x, s.y, s.pen);
    EXPECT_EQ(Rec(), c.expected);
  }
  // The moved end of the corner case is what the pen track keeps.
  Track(5, 5);
  PENPLOT(A(), IA(), 15, 15, 2);
  EXPECT_NEAR(gks.askx, 15.0, 1e-12);
  EXPECT_NEAR(gks.asky, 14.999, 1e-9);
}

// A point that is not finite is left out with the strokes to and from it; the next point
// starts a new path. Crossings of points far beyond the window that overflow are not drawn.
TEST_F(KernelTest, PointsThatAreNotFiniteAreLeftOutWithTheirStrokes) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const ClipCase cases[] = {
      {"not a number", 0, 0, {{1, 1, 3}, {nan, 2, 2}, {3, 3, 2}, {4, 4, 2}}, "move 1 1; move 3 3; draw 4 4"},
      {"infinite", 0, 0, {{1, 1, 3}, {2, -inf, 2}, {3, 3, 2}}, "move 1 1; move 3 3"},
      {"restart outside", 0, 0, {{1, 1, 3}, {nan, nan, 2}, {20, 5, 2}, {5, 5, 2}}, "move 1 1; move 10 5; draw 5 5"},
      {"overflowing crossings", -1e308, 1e308, {{1e308, -1e308, 2}}, ""},
  };
  for (const ClipCase& c : cases) {
    SCOPED_TRACE(c.name);
    Window(-5, 10, -5, 10);
    Track(c.tx, c.ty);
    PlotRecordClear();
    for (const PenStep& s : c.steps) PENPLOT(A(), IA(), s.x, s.y, s.pen);
    EXPECT_EQ(Rec(), c.expected);
  }
  // The unclipped device calls: a draw after a point left out is a move.
  PlotRecordClear();
  for (const PenStep& s : std::vector<PenStep>{{1, 1, 3}, {nan, 1, 2}, {2, 2, 2}, {3, 3, 2}})
    DEVPLOT(A(), IA(), s.x, s.y, s.pen);
  EXPECT_EQ(Rec(), "move 1 1; move 2 2; draw 3 3");

  // An arrow far longer than the window: the shaft up to the edge; one that is not finite,
  // a marker, a text or a polygon at a point that is not finite: nothing, pen unchanged.
  Window(-10, 10, -10, 10);
  Track(0, 0);
  PlotRecordClear();
  DRARROW(A(), IA(), 0, 0, 1e300, 0);
  EXPECT_EQ(Rec({"draw"}), "draw 0 0");
  EXPECT_EQ(Rec().substr(Rec().rfind("; move")), "; move 10 0; draw 0 0");
  SETPEN(A(), IA(), 2, 1);
  PlotRecordClear();
  DRARROW(A(), IA(), 0, 0, nan, 1);
  MKCROSS(A(), IA(), inf, 0, 4, 1);
  TEXTAT(A(), IA(), nan, 0, "a");
  TEXTSZ(A(), IA(), 0, inf, 1, "a");
  TEXTCOL(A(), IA(), nan, 0, 1, "a", 4);
  const double x[3] = {0, 1, nan}, y[3] = {0, 0, 1};
  FILLPOLY(A(), IA(), x, y, 3, 3, 7);
  EXPECT_EQ(Rec({"pen", "move", "draw", "text", "textcol", "char", "fill"}), "");
  EXPECT_EQ(gks.ipncol, 2);
}

TEST_F(KernelTest, ArrowHeadIsAQuarterOfTheVectorAt044Radians) {
  Window(-10, 10, -10, 10);
  DRARROW(A(), IA(), 0, 0, 4, 0);
  const auto moves = Lines("move");
  const auto draws = Lines("draw");
  ASSERT_EQ(moves.size(), 2u);
  ASSERT_EQ(draws.size(), 3u);
  const double hx = 4.0 - std::cos(0.44), hy = std::sin(0.44);
  EXPECT_NEAR(hx, 3.0952, 1e-4);
  EXPECT_NEAR(hy, 0.4259, 1e-4);
  EXPECT_NEAR(moves[0].v[0], hx, 1e-12);
  EXPECT_NEAR(moves[0].v[1], hy, 1e-12);
  EXPECT_NEAR(draws[1].v[0], hx, 1e-12);
  EXPECT_NEAR(draws[1].v[1], -hy, 1e-12);
  EXPECT_EQ(Rec({"draw"}).substr(0, 8), "draw 4 0");
  EXPECT_EQ(Rec().substr(Rec().rfind("; move")), "; move 4 0; draw 0 0");

  PlotRecordClear();
  DRARROW(A(), IA(), 1, 1, 0, 0);
  EXPECT_EQ(Rec(), "");
}

TEST_F(KernelTest, MarkersAreClippedAndGiveThePenBack) {
  Window(0, 10, 0, 10);
  SETPEN(A(), IA(), 2, 1);
  Track(0, 0);
  PlotRecordClear();
  MKPLUS(A(), IA(), 10, 5, 4, 1);
  EXPECT_EQ(Rec({"pen", "move", "draw"}), "pen 4 1; move 9.93 5; draw 10 5; move 10 4.93; draw 10 5.07; pen 2 1");
  EXPECT_EQ(gks.ipncol, 2);
  EXPECT_EQ(gks.ipnsty, 1);
}

TEST_F(KernelTest, FillOfASquareLargerThanTheWindowIsTheWindow) {
  Window(0, 10, 0, 10);
  const double x[4] = {-5, 15, 15, -5}, y[4] = {-5, -5, 15, 15};
  FILLPOLY(A(), IA(), x, y, 4, 3, 7);
  EXPECT_EQ(Rec({"fill"}), "fill 3 7 4 10 10 0 10 0 0 10 0");

  // Beyond one side: nothing; wholly inside: the polygon as given.
  PlotRecordClear();
  const double lx[3] = {-3, 0, -1}, ly[3] = {1, 5, 9};
  FILLPOLY(A(), IA(), lx, ly, 3, 3, 7);
  const double ix[3] = {1, 2, 1}, iy[3] = {1, 1, 2};
  FILLPOLY(A(), IA(), ix, iy, 3, 3, 7);
  EXPECT_EQ(Rec({"fill"}), "fill 3 7 3 1 1 2 1 1 2");
}

TEST_F(KernelTest, FillKeepsEveryPointTheClipProduces) {
  // A 32-sided polygon round the window's centre whose rim crosses every edge twice: 12
  // vertices inside and 8 crossings.
  Window(0, 10, 0, 10);
  std::vector<double> x, y;
  for (int k = 0; k < 32; ++k) {
    const double a = 2.0 * std::numbers::pi * k / 32.0;
    x.push_back(5 + 6 * std::cos(a));
    y.push_back(5 + 6 * std::sin(a));
  }
  FILLPOLY(A(), IA(), x.data(), y.data(), 32, 5, 0);
  const auto fills = Lines("fill");
  ASSERT_EQ(fills.size(), 1u);
  const std::vector<double>& v = fills[0].v;
  ASSERT_EQ(v[2], 20.0);
  ASSERT_EQ(v.size(), 3u + 40u);
  double last = -1.0;
  for (int k = 0; k < 20; ++k) {
    const double px = v[3 + 2 * k], py = v[4 + 2 * k];
    EXPECT_GE(px, -1e-9);
    EXPECT_LE(px, 10 + 1e-9);
    EXPECT_GE(py, -1e-9);
    EXPECT_LE(py, 10 + 1e-9);
    double a = std::atan2(py - 5, px - 5);
    if (a < 0) a += 2 * std::numbers::pi;
    EXPECT_GE(a, last);
    last = a;
  }
}

TEST_F(KernelTest, SegmentCrossingTakesEndsAndRefusesParallels) {
  struct Case {
    double s[8];
    bool found;
    double x, y;
  };
  const Case cases[] = {
      {{0, 0, 4, 4, 0, 4, 4, 0}, true, 2, 2},     // both diagonal
      {{0, 1, 10, 1, 3, -5, 3, 5}, true, 3, 1},   // horizontal and vertical
      {{0, 0, 10, 5, 10, 0, 10, 10}, true, 10, 5},  // crossing at an end
      {{0, 0, 1, 8, 0, 1, 1, 9}, false, 0, 0},    // parallel steep lines
      {{0, 0, 0, 0, 0, 1, 1, 0}, false, 0, 0},    // zero length
      {{0, 0, 1, 1, 3, 0, 3, 10}, false, 0, 0},   // the lines cross beyond the first segment
  };
  for (const Case& c : cases) {
    double xi = -1, yi = -1;
    const bool found = SEGCROSS(c.s[0], c.s[1], c.s[2], c.s[3], c.s[4], c.s[5], c.s[6], c.s[7], xi, yi);
    EXPECT_EQ(found, c.found) << c.s[0] << " " << c.s[2];
    if (c.found) {
      EXPECT_NEAR(xi, c.x, 1e-12);
      EXPECT_NEAR(yi, c.y, 1e-12);
    }
  }
}

TEST_F(KernelTest, TextAndLegendLines) {
  Window(0, 10, 0, 10);
  SETPEN(A(), IA(), 9, 2);
  PlotRecordClear();
  TEXTSZ(A(), IA(), 1, 2, 3, "abcdef");
  TEXTCOL(A(), IA(), 1, 2, 2, "xyz", 12);
  TEXTAT(A(), IA(), 3, 4, "qr");
  LEGLINE(A(), IA(), "Grid plot                  ", 10, 1, 27);
  EXPECT_EQ(Rec({"pen", "text", "textcol", "char", "legend"}),
            "text 1 2 3 'abc'; pen 12 1; textcol 1 2 2 'xy'; pen 9 2; char 3 4 1 'q'; pen 10 1; "
            "legend 10 1 'Grid plot'; pen 9 2");
  // Legends off: no legend line and no pen change.
  PlotRecordClear();
  plset.ilgoff = 1;
  LEGLINE(A(), IA(), "Grid plot", 10, 1, 27);
  plset.ilgoff = 0;
  EXPECT_EQ(Rec({"pen", "legend"}), "");
}

TEST_F(KernelTest, EveryOperationIsANoOpWhileAnErrorIsPending) {
  Window(0, 10, 0, 10);
  Track(5, 5);
  SETPEN(A(), IA(), 3, 1);
  PlotRecordClear();
  const GraphicsKernelState before = gks;
  RAISE(err::kBadKeyword);
  const double x[4] = {1, 2, 2, 1}, y[4] = {1, 1, 2, 2};
  PENPLOT(A(), IA(), 7, 7, 2);
  DEVPLOT(A(), IA(), 7, 7, 2);
  DEVCOLOR(A(), IA(), 4, 1);
  for (auto mk : {MKCROSS, MKPLUS, MKDIAMND, MKCIRCLE, MKDOT, MKSTAR, MKHASH, MKUP, MKDOWN, MKPOINT})
    mk(A(), IA(), 5, 5, 4, 1);
  DRARROW(A(), IA(), 1, 1, 2, 2);
  TEXTAT(A(), IA(), 1, 1, "a");
  TEXTSZ(A(), IA(), 1, 1, 1, "a");
  TEXTCOL(A(), IA(), 1, 1, 1, "a", 4);
  LEGLINE(A(), IA(), "caption", 4, 1, 27);
  FILLPOLY(A(), IA(), x, y, 4, 4, 0);
  EXPECT_EQ(PlotRecordText(), "");
  EXPECT_EQ(gks.askx, before.askx);
  EXPECT_EQ(gks.sentx, before.sentx);
  EXPECT_EQ(gks.ipncol, before.ipncol);
  EXPECT_EQ(errs.iercod, 4);
  EXPECT_EQ(errs.ierflg, 1);
}

TEST(LineStyleCode, WidthClassAndPattern) {
  const int32_t table[][3] = {{0, 1, 0},  {1, 1, 1},  {5, 1, 5},  {6, 1, 6},
                              {7, 2, 1},  {12, 2, 6}, {13, 3, 1}, {17, 3, 5}};
  for (const auto& row : table) {
    EXPECT_EQ(LineWidthClass(row[0]), row[1]) << row[0];
    EXPECT_EQ(LinePattern(row[0]), row[2]) << row[0];
  }
}

}  // namespace
