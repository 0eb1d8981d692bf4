// The interface plot item: node values, the distance list along side A, the drawings on
// the model, the graph and the ids, on the recording device.
#include <cmath>
#include <string>

#include "frame/text.h"
#include "graphics/graph.h"
#include "graphics/plot_fixture.h"
#include "graphics/plotlife.h"
#include "graphics/screen.h"
#include "interface/interface.h"
#include "interface/intplot.h"
#include "plot/plotcmd.h"
#include "testutil.h"

namespace {

class IfacePlotTest : public PlotTest {
 protected:
  IfacePlotTest() { RecordScreen(true); }

  // Two blocks of unit zones, the upper resting on the lower along y = 2 (x 0 to 4), with
  // interface `id` between them: side A on the lower block, side B on the upper.
  // `before` runs ahead of the INTERFACE command (a new interface heads the chain).
  void Blocks(int id = 1, const std::string& before = "") {
    s.Run(testutil::SplitLines("grid 4 5;gen 0,0 0,5 4,5 4,0;model elastic;model null j 3;ini y add -1 j 4 6;" +
                               before + "int " + std::to_string(id) +
                               " aside from 1 3 to 5 3 bside from 1 4 to 5 4"));
    ASSERT_FALSE(ERRFLG());
    ASSERT_NE(Record(id), 0);
  }
  int32_t Record(int32_t id) {
    for (int32_t r = mp.intpnt; r != 0; r = IA()[r + irw::NEXT])
      if (IA()[r + irw::ID] == id) return r;
    return 0;
  }
  // Node k (1-based) of side 0 (A) or 1 (B).
  int32_t Node(int32_t ir, int side, int k) {
    int32_t n = IA()[ir + irw::HEADA + side];
    for (int i = 1; i < k; ++i) n = IA()[n + inw::NEXT];
    return n;
  }
  // Puts node n in contact with target t at weight q: length, forces, normal (0, 1).
  void Contact(int32_t n, int32_t t, double q, double len, double fn, double fs = 0) {
    IA()[n + inw::TARGET] = t;
    A()[n + inw::Q] = Real(q);
    A()[n + inw::LEN] = Real(len);
    A()[n + inw::FN] = Real(fn);
    A()[n + inw::FS] = Real(fs);
    A()[n + inw::NX] = 0;
    A()[n + inw::NY] = 1;
  }
  void Open(double x1, double x2, double y1, double y2) {
    PLOTOPEN(A(), IA());
    Window(x1, x2, y1, y2);
    PlotRecordClear();
  }
  int Plot(const std::string& line) {
    PlotRecordClear();
    return Code(line);
  }
  static std::string Legends() { return Rec({"legend"}); }
  // Moves and draws of the item, before the frame's title block.
  static int Strokes() {
    int n = 0;
    for (const PlotRecordLine& r : PlotRecordLines()) {
      if (r.op == "titleblock") break;
      n += r.op == "move" || r.op == "draw";
    }
    return n;
  }
};

TEST_F(IfacePlotTest, NodeValuesOutOfContactAreZeroAndInContactFollowTheMotion) {
  Blocks();
  const int32_t ir = Record(1);
  const int32_t a3 = Node(ir, 0, 3), b3 = Node(ir, 1, 3);
  // Forces and a displacement on a node out of contact.
  Contact(b3, a3, 0, 1, -3e5, 2e5);
  A()[GPREC(3, 4) + gw::XDISP] = Real(0.1);
  A()[GPREC(3, 4) + gw::YDISP] = Real(-0.2);
  for (int code : {1, 2, 5, 6}) EXPECT_EQ(INTNVAL(A(), IA(), b3, code, 2), 0.0) << code;
  // In contact at its target (which does not move): tension-positive stresses, closure
  // and relative shear from the displacement against the normal (0, 1).
  Contact(b3, a3, 1, 0.5, -3e5, 2e5);
  struct Case {
    int code, side;
    double value;
  } cases[] = {{1, 2, 6e5}, {2, 2, -4e5}, {3, 2, -0.2}, {3, 1, 0.2}, {4, 2, 0.1}, {4, 1, -0.1},
               {5, 2, 0.2},  {6, 2, -0.1}, {7, 2, 0.0},  {8, 2, 0.0}};
  for (const Case& c : cases)
    EXPECT_NEAR(INTNVAL(A(), IA(), b3, c.code, c.side), c.value, 1e-6 * std::max(1.0, std::fabs(c.value)))
        << c.code << " side " << c.side;
  IA()[b3 + inw::SLIP] = 1;
  EXPECT_EQ(INTNVAL(A(), IA(), b3, 7, 2), 1.0);
  EXPECT_EQ(INTNVAL(A(), IA(), 0, 1, 1), 0.0);
  // Halfway towards the target's next node, whose displacement is (0, -0.1).
  A()[GPREC(4, 3) + gw::YDISP] = Real(-0.1);
  Contact(b3, a3, 0.5, 0.5, 0);
  EXPECT_NEAR(INTNVAL(A(), IA(), b3, 5, 2), 0.15, 1e-6);
}

TEST_F(IfacePlotTest, DistanceListPlacesSideBAlongSideA) {
  Blocks();
  const int32_t ir = Record(1);
  IfaceDistList list;
  int32_t F = 0, E = 0;
  // Out of contact before any contact: just beyond the end of side A.
  INTDIST(A(), IA(), 1, 1, list, F, E);
  ASSERT_EQ(F, 5);
  ASSERT_EQ(E, 10);
  EXPECT_NEAR(list[0].dist, 1e-7, 1e-12);
  for (int k = 2; k <= 5; ++k) EXPECT_NEAR(list[size_t(k - 1)].dist, k - 1, 1e-6);
  for (int k = 6; k <= 10; ++k) {
    EXPECT_EQ(list[size_t(k - 1)].node, Node(ir, 1, k - 5));
    EXPECT_GT(list[size_t(k - 1)].dist, 4.0);
    EXPECT_NEAR(list[size_t(k - 1)].dist, 4.0, 1e-6);
  }
  // Against side A's node 3: q = 0.5 at the mean of nodes 3 and 4, q = -0.25 three
  // quarters of the way back towards node 2; out of contact after them, before node 2.
  const int32_t a3 = Node(ir, 0, 3);
  Contact(Node(ir, 1, 1), a3, 0.5, 1, 0);
  Contact(Node(ir, 1, 2), a3, -0.25, 1, 0);
  INTDIST(A(), IA(), 1, 1, list, F, E);
  ASSERT_EQ(E, 10);
  EXPECT_NEAR(list[5].dist, 2.5, 1e-6);
  EXPECT_NEAR(list[6].dist, 2.0 + 0.75 * (1.0 - 2.0), 1e-6);
  EXPECT_LT(list[7].dist, 1.0);
  EXPECT_NEAR(list[7].dist, 1.0, 1e-6);
  // No interface of that number.
  INTDIST(A(), IA(), 4, 1, list, F, E);
  EXPECT_EQ(F, 0);
  EXPECT_EQ(E, 0);
}

TEST_F(IfacePlotTest, AFreshInterfaceShowsAllZeroValuesAndNoBand) {
  Blocks();
  ASSERT_EQ(Plot("plot iface 1 nstress"), 0);
  EXPECT_EQ(Legends(), "legend 10 1 'normal stress'; legend 10 1 'on Interface #  1'; "
                       "legend 10 1 '*** All Zero Values'");
  EXPECT_EQ(Strokes(), 0);
  EXPECT_EQ(Plot("plot iface -1 nstress"), 2);
}

TEST_F(IfacePlotTest, MaximumDrawsItsValueAtOneFourteenthOfTheWiderOfWindowAndGrid) {
  Blocks();
  const int32_t ir = Record(1);
  Contact(Node(ir, 0, 2), Node(ir, 1, 2), 1, 1, -2.5e5);
  Contact(Node(ir, 0, 3), Node(ir, 1, 3), 1, 1, -5e5);
  ASSERT_EQ(Plot("plot iface 1 nstress maximum 1e6"), 0);
  EXPECT_EQ(Legends(), "legend 10 1 'normal stress'; legend 10 1 'on Interface #  1'; "
                       "legend 10 1 'Max Value =    5.000E+05'");
  // Window 28 wide: full length 2; window 2.8 wide: the grid's 4 / 14.
  struct Case {
    double width, full;
  } cases[] = {{28, 2.0}, {2.8, 4.0 / 14.0}};
  for (const Case& c : cases) {
    Open(0, c.width, 0, 28);
    plmod = PlotItemModifiers{};
    plmod.pltmax = 1e6;
    INTDRAW(A(), IA(), 1, 1);
    const double h2 = 2 + c.full / 4, h3 = 2 + c.full / 2;
    EXPECT_EQ(Rec(), fmt::format("move 1 2; draw 1 {:.6g}; draw 2 {:.6g}; draw 2 2; draw 1 2", h2, h3));
  }
  // Without maximum the largest visible value is drawn at full length.
  Open(0, 28, 0, 28);
  plmod = PlotItemModifiers{};
  INTDRAW(A(), IA(), 1, 1);
  EXPECT_EQ(plmod.pltmax, 5e5);
  EXPECT_EQ(Rec(), "move 1 2; draw 1 3; draw 2 4; draw 2 2; draw 1 2");
}

TEST_F(IfacePlotTest, AllZeroValuesEndOnlyThatInterface) {
  // Interface 1, all zero, heads the chain; interface 2 follows it with values.
  Blocks(1, "int 2 aside from 1 3 to 5 3 bside from 1 4 to 5 4;");
  ASSERT_EQ(IA()[mp.intpnt + irw::ID], 1);
  const int32_t ir = Record(2);
  Contact(Node(ir, 0, 2), Node(ir, 1, 2), 1, 1, -1e5);
  Contact(Node(ir, 0, 3), Node(ir, 1, 3), 1, 1, -1e5);
  Open(0, 28, 0, 28);
  INTDRAW(A(), IA(), 0, 1);
  EXPECT_EQ(Legends(), "legend 0 0 'normal stress'; legend 0 1 'on Interface #  1'; "
                       "legend 0 1 '*** All Zero Values'; legend 0 0 'normal stress'; "
                       "legend 0 1 'on Interface #  2'; legend 0 1 'Max Value =    1.000E+05'");
  EXPECT_EQ(Rec(), "move 1 2; draw 1 4; draw 2 4; draw 2 2; draw 1 2");
}

TEST_F(IfacePlotTest, FillSplitsASignChangeIntoTwoTrianglesAtTheCrossing) {
  Blocks();
  const int32_t ir = Record(1);
  Contact(Node(ir, 0, 2), Node(ir, 1, 2), 1, 1, -1e6);
  Contact(Node(ir, 0, 3), Node(ir, 1, 3), 1, 1, 1e6);
  Open(0, 28, 0, 28);
  plmod.ifill = 1;
  plmod.pltmax = 1e6;
  INTDRAW(A(), IA(), 1, 1);
  EXPECT_EQ(Rec({"fill"}), "fill 2 0 3 1 2 1 4 1.5 2; fill 2 0 3 1.5 2 2 0 2 2");
  // The two value edges in black after the fills.
  EXPECT_EQ(Rec(), "move 1 2; draw 1 4; move 2 2; draw 2 0");
}

TEST_F(IfacePlotTest, ShearAndRideDrawTheSame) {
  Blocks();
  const int32_t ir = Record(1);
  for (int k = 2; k <= 4; ++k) {
    Contact(Node(ir, 0, k), Node(ir, 1, k), 1, 1, 0);
    Contact(Node(ir, 1, k), Node(ir, 0, k), 1, 1, 0);
  }
  A()[GPREC(3, 4) + gw::XDISP] = Real(0.01);
  ASSERT_EQ(Plot("plot iface 1 ride"), 0);
  const std::string ride = PlotRecordText();
  EXPECT_NE(Legends().find("'rel. shear displacement'"), std::string::npos);
  EXPECT_GT(Strokes(), 0);
  ASSERT_EQ(Plot("plot iface 1 shear"), 0);
  EXPECT_EQ(PlotRecordText(), ride);
}

TEST_F(IfacePlotTest, IdsLabelTheDiamondWithTheNumberAlone) {
  Blocks(7, "int 12 aside from 1 1 to 5 1 bside from 1 2 to 5 2;");
  Open(-1, 5, -1, 5);
  INTPLID(A(), IA(), 0);
  // Beside the first node of side A (the command lays side A of 12 from x = 4).
  EXPECT_EQ(Rec({"textcol"}), "textcol 0.1 2.1 1 '7'; textcol 4.1 0.1 2 '12'");
  // A diamond on side A's first node, crosses on the others.
  const std::string strokes = Rec();
  EXPECT_NE(strokes.find("move 0 2.042; draw -0.042 2; draw 0 1.958; draw 0.042 2; draw 0 2.042"),
            std::string::npos);
  EXPECT_NE(strokes.find("move 0.958 2.042; draw 1.042 1.958"), std::string::npos);
  EXPECT_EQ(Legends(), "legend 0 0 'interface id#'s'");
  // Numbers of 0 and below are written as they are.
  IA()[Record(7) + irw::ID] = 0;
  IA()[Record(12) + irw::ID] = -3;
  Open(-1, 5, -1, 5);
  INTPLID(A(), IA(), 0);
  EXPECT_EQ(Rec({"textcol"}), "textcol 0.1 2.1 1 '0'; textcol 4.1 0.1 2 '-3'");
}

TEST_F(IfacePlotTest, GraphBreaksAtZeroAndAnEmptyGraphHasNoAxes) {
  Blocks();
  const int32_t ir = Record(1);
  for (int k = 1; k <= 5; ++k)
    if (k != 3) Contact(Node(ir, 0, k), Node(ir, 1, k), 1, 1, -1e5 * k);
  ASSERT_EQ(Plot("plot iface 1 nstress line"), 0);
  EXPECT_EQ(Legends(), "legend 2 1 'normal stress'; legend 2 1 '    vs distance'; legend 2 1 '  on interface   1'");
  EXPECT_GT(Strokes(), 0);
  // Node 3 (distance 2) is out of contact: the curve runs 1-2, then starts again at 4.
  Open(0, 10, 0, 10);
  INTGRAPH(A(), IA(), 1, 1);
  const auto point = [](double d, double v) {
    return fmt::format("{:.6g} {:.6g}", (d - gtr.dxmin) * gtr.sxs + gtr.gx0, (v - gtr.dymin) * gtr.sys + gtr.gy0);
  };
  const std::string strokes = Rec();
  EXPECT_NE(strokes.find("draw " + point(1, 2e5)), std::string::npos) << strokes;
  EXPECT_EQ(strokes.find("draw " + point(3, 4e5)), std::string::npos) << strokes;
  EXPECT_NE(strokes.find("move " + point(3, 4e5)), std::string::npos) << strokes;
  EXPECT_NE(strokes.find("draw " + point(4, 5e5)), std::string::npos) << strokes;
  // No interface 9: the captions alone.
  ASSERT_EQ(Plot("plot iface 9 nstress line"), 0);
  EXPECT_EQ(Legends(), "legend 2 1 'normal stress'; legend 2 1 '    vs distance'; legend 2 1 '  on interface   9'");
  EXPECT_EQ(Strokes(), 0);
}

TEST_F(IfacePlotTest, AlternateBarsStandOnTheContactSegmentOfEachNode) {
  // Side B runs from x = 4 back to x = 0 over side A; the reset puts every node in
  // contact with the node opposite it.
  Blocks();
  INTRESET(A(), IA(), 1);
  const int32_t ir = Record(1);
  for (int side = 0; side < 2; ++side)
    for (int k = 1; k <= 5; ++k) {
      const int32_t n = Node(ir, side, k);
      ASSERT_EQ(A()[n + inw::Q], 1);
      A()[n + inw::FN] = Real(-1e6 * A()[n + inw::LEN]);
    }
  Open(0, 28, 0, 28);
  plmod.ialtst = 1;
  plmod.ifill = 1;
  plmod.pltmax = 1e6;
  INTDRAW(A(), IA(), 1, 1);
  EXPECT_EQ(Rec({"legend"}), "legend 0 0 'Normal Stress (alternate)'; legend 2 1 'on Interface #  1'; "
                             "legend 2 1 'Max Value =    1.000E+06'");
  // One bar per node, each 2 (the full length) high on the base half-way to its
  // neighbours; both sides' bars of a stress in tension point the same way.
  const auto fills = Lines("fill");
  ASSERT_EQ(fills.size(), 10u);
  const std::string bars = Rec({"fill"});
  EXPECT_EQ(bars.find("fill 2 0 4 0 2 0.5 2 0.5 0 0 0; "), 0u) << bars;
  EXPECT_NE(bars.find("fill 2 0 4 2.5 2 1.5 2 1.5 0 2.5 0"), std::string::npos) << bars;
}

TEST_F(IfacePlotTest, SlipMarksTheNodeAndHalfOfItsSegments) {
  Blocks();
  INTRESET(A(), IA(), 1);
  const int32_t ir = Record(1);
  IA()[Node(ir, 0, 3) + inw::SLIP] = 1;
  Open(0, 28, 0, 28);
  INTDRAW(A(), IA(), 1, 7);
  EXPECT_EQ(Legends(), "legend 0 1 'Interface Slip'");
  EXPECT_EQ(Rec(), "move 1.804 2.196; draw 2.196 1.804; move 1.804 1.804; draw 2.196 2.196; "
                   "move 1.5 2; draw 2 2; move 2.5 2; draw 2 2");
}

}  // namespace
