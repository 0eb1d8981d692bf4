// The INTERFACE command: records, side order, properties and its messages.
#include <cmath>

#include "interface/iface_fixture.h"
#include "records/config.h"

namespace {

using IJ = std::vector<std::pair<int, int>>;

TEST_F(Iface, NewNumberWithoutSidesThenSide198) {
  TwoBlocks();
  Run("int 3 friction 30 cohesion 1e4");
  EXPECT_EQ(errs.ierlst, 0);
  const int32_t ir = Record(3);
  ASSERT_NE(ir, 0);
  EXPECT_EQ(A()[ir + irw::FRIC], 30);
  EXPECT_EQ(A()[ir + irw::COH], Real(1e4));
  EXPECT_EQ(A()[ir + irw::SBRATIO], 100);
  EXPECT_EQ(IA()[ir + irw::HEADA], 0);
  const std::string out = Run("int 3 aside from 1 3 to 5 3");
  EXPECT_EQ(errs.ierlst, 198);
  EXPECT_NE(out.find(" *** Interface already exists"), std::string::npos);
  EXPECT_EQ(IA()[ir + irw::HEADA], 0);
  Run("int 3 kn 1e9 aside from 1 3 to 5 3");
  EXPECT_EQ(errs.ierlst, 0);
  EXPECT_EQ(A()[ir + irw::KN], Real(1e9));
  EXPECT_EQ(Side(ir, 0), (IJ{{1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}}));
}

// A bottom row runs right to left (the grid lies above), a top row left to right, so the
// material is on the right of every segment.
TEST_F(Iface, SideOrder) {
  Run("grid 4 2;gen 0,0 0,2 4,2 4,0;model elastic");
  Run("int 1 aside from 1 1 to 5 1 bside from 1 3 to 5 3");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  const int32_t ir = Record(1);
  EXPECT_EQ(Side(ir, 0), (IJ{{5, 1}, {4, 1}, {3, 1}, {2, 1}, {1, 1}}));
  EXPECT_EQ(Side(ir, 1), (IJ{{1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}}));
  // Words of a new grid node: its record, position, and no bond.
  const int32_t n = Node(ir, 0, 1);
  EXPECT_EQ(IA()[n + inw::REC], GPINDEX(4, 1));
  EXPECT_EQ(A()[n + inw::X], 3);
  EXPECT_EQ(A()[n + inw::Y], 0);
  EXPECT_EQ(IA()[n + inw::BOND], 0);
  // A side clause for a side that has nodes is refused; nothing is orphaned.
  const int32_t head = IA()[ir + irw::HEADA];
  Run("int 1 kn 1e9 aside from 1 3 to 5 3");
  EXPECT_EQ(errs.ierlst, 198);
  EXPECT_EQ(IA()[ir + irw::HEADA], head);
  EXPECT_EQ(Side(ir, 0).size(), 5u);
}

TEST_F(Iface, Properties) {
  TwoBlocks();
  Run("int 1 aside from 1 3 to 5 3 bside from 1 4 to 5 4 ks 2e9 kn -3e9 sbratio 4");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  const int32_t ir = Record(1);
  EXPECT_EQ(A()[ir + irw::KS], Real(2e9));
  EXPECT_EQ(A()[ir + irw::KN], Real(3e9));
  EXPECT_EQ(A()[ir + irw::SBRATIO], 4);
  const auto bonds = [&] {
    int on = 0, all = 0;
    for (int side = 0; side < 2; ++side)
      for (int32_t n = IA()[ir + irw::HEADA + side]; n != 0; n = IA()[n + inw::NEXT]) {
        on += IA()[n + inw::BOND];
        ++all;
      }
    return std::pair(on, all);
  };
  Run("int 1 tbond -2e5");
  EXPECT_EQ(A()[ir + irw::TBOND], Real(2e5));
  EXPECT_EQ(bonds(), std::pair(10, 10));
  Run("int 1 tbond 0");
  EXPECT_EQ(bonds(), std::pair(0, 10));
  Run("int 1 glue");
  EXPECT_EQ(IA()[ir + irw::FLAGS], irw::GLUED);
  Run("int 1 unglue --- dilation 10 bslip");
  EXPECT_EQ(IA()[ir + irw::FLAGS], irw::BSLIP);
  EXPECT_EQ(A()[ir + irw::TANDIL], 0);
  Run("int 1 dilation 10 bslip off");
  EXPECT_EQ(IA()[ir + irw::FLAGS], 0);
  EXPECT_NEAR(A()[ir + irw::TANDIL], std::tan(10 * std::acos(-1.0) / 180), 1e-6);
  Run("int 1 bslip friction 30");
  EXPECT_EQ(errs.ierlst, 0);
  EXPECT_EQ(IA()[ir + irw::FLAGS], irw::BSLIP);
  EXPECT_EQ(A()[ir + irw::FRIC], 30);
}

TEST_F(Iface, Messages) {
  TwoBlocks();
  struct Case {
    const char* line;
    int code;
    const char* text;
  } cases[] = {
      {"int 1 stiff 3", 4, " *** Bad keyword ... stiff"},
      {"int 1 kn", 8, " *** Missing parameter (number  3)"},
      {"int 1 kn abc", 3, ""},
      {"int x", 2, ""},
      {"int 2 aside from 2 2 to 5 3", 51, " *** Start of segment is not on a boundary"},
      {"int 3 aside", 0, ""},
      {"int 4 aside from", 8, ""},
      {"int 8 aside from 1 3", 4, ""},
      {"int 5 aside from 1 3 at 5 3", 4, ""},
      {"int 6 bside from node 1 to node 2", 46, " *** Non-existent node specified -       1"},
      {"int 7 bside from node 0 to node 2", 152, " *** Node number(s) must not be zero"},
  };
  for (const Case& c : cases) {
    const std::string out = Run(c.line);
    EXPECT_EQ(errs.ierlst, c.code) << c.line << "\n" << out;
    if (*c.text) {
      EXPECT_NE(out.find(c.text), std::string::npos) << c.line << "\n" << out;
    }
  }
}

// A bare number after an error prints nothing, not the earlier message again.
TEST_F(Iface, BareNumberPrintsNothing) {
  TwoBlocks();
  Run("int 4 fric 10");
  Run("int 4 aside from 1 3 to 5 3");
  ASSERT_EQ(errs.ierlst, 198);
  const std::string out = Run("int 4");
  EXPECT_EQ(out.find("***"), std::string::npos) << out;
  EXPECT_EQ(errs.ierlst, 0);
  ASSERT_NE(Record(4), 0);
  Run("int 9");  // a new number without clauses keeps its record
  EXPECT_NE(Record(9), 0);
}

TEST_F(Iface, RemoveAndHelp) {
  TwoBlocks();
  EXPECT_EQ(Run("int 5 remove").find("***"), std::string::npos);
  EXPECT_EQ(errs.ierlst, 0);
  Run("int 1 aside from 1 3 to 5 3 bside from 1 4 to 5 4;int 2 kn 1e9");
  const int32_t free0 = mp.mfree;
  Run("int 1 remove");
  EXPECT_EQ(Record(1), 0);
  EXPECT_NE(Record(2), 0);
  EXPECT_EQ(mp.mfree, free0);  // freed, not allocated anew
  const std::string help = Run("int ?");
  for (const char* w : {"aside", "bside", "friction", "sbratio", "bslip", "long"})
    EXPECT_NE(help.find(w), std::string::npos) << w << "\n" << help;
  EXPECT_EQ(help.find("***"), std::string::npos) << help;
}

// With gwflow the grid points of a side name their interface node; remove clears them.
TEST_F(Iface, RemoveClearsFlowSlots) {
  Run("config gwflow");
  TwoBlocks();
  Run("int 1 aside from 1 3 to 5 3 bside from 1 4 to 5 4");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  const int32_t ir = Record(1);
  const int32_t n = Node(ir, 0, 2);
  EXPECT_EQ(IA()[GPREC(3, 3) + OPTW(cfg.ofgw6)], n);
  Run("int 1 remove");
  for (int i = 1; i <= 5; ++i)
    for (int j : {3, 4}) EXPECT_EQ(IA()[GPREC(i, j) + OPTW(cfg.ofgw6)], 0) << i << "," << j;
}

// A grid point that gp_copy gave a side's node word loses it with the interface too: the
// node's memory is freed, and the next flow step would read it through the copy.
TEST_F(Iface, RemoveClearsFlowSlotsCopiedByTalo) {
  Run("config gwflow thermal");
  TwoBlocks();
  Run("int 1 aside from 1 3 to 5 3 bside from 1 4 to 5 4");
  Run("def cp;  cp = gp_copy(3, 3, 3, 1);end;cp");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  const int32_t n = Node(Record(1), 0, 2);
  ASSERT_EQ(IA()[GPREC(3, 1) + OPTW(cfg.ofgw6)], n);
  ASSERT_EQ(IA()[GPREC(3, 1) + OPTW(cfg.ofth7)], n);
  Run("int 1 remove");
  EXPECT_EQ(IA()[GPREC(3, 1) + OPTW(cfg.ofgw6)], 0);
  EXPECT_EQ(IA()[GPREC(3, 1) + OPTW(cfg.ofth7)], 0);
}

// A beam side makes contact on its left. Where it has the other side on its right the
// interface is taken as typed, with a warning naming the side to reverse.
TEST_F(Iface, SidesFacingAwayWarn) {
  const std::string ground = "grid 8 4;model elastic;prop dens 2000 bulk 1e8 shear 5e7;";
  const std::string beam8 = "struct beam begin 0.0 4.0 end 8.0 4.0 seg 4 prop 1;";
  const std::string beam7 = "struct beam begin 0.5 4.0 end 7.5 4.0 seg 3 prop 1;";
  const auto warning = [](const char* side, int from, int to) {
    return "\n Warning! Interface    1 sides face away from each other\n"
           "          reverse beam side " + std::string(side) + ": from node " +
           std::to_string(from) + " to node " + std::to_string(to) + "\n";
  };
  struct Case {
    std::string lines;
    std::string text;  // the warning, or nothing
    int beamSide, from, to;  // the beam side as typed: from-node first (-1: none)
  } cases[] = {
      // A beam on the ground, typed left to right: the ground lies on its right.
      {ground + beam8 + "int 1 aside from node 1 to node 5 bside from 1 5 to 9 5 kn 1e9 glued",
       warning("A", 5, 1), 0, 1, 5},
      {ground + beam8 + "int 1 aside from node 5 to node 1 bside from 1 5 to 9 5 kn 1e9 glued",
       "", 0, 5, 1},
      {ground + beam7 + "int 1 as from node 1 to node 4 bs from 1 5 to 9 5 kn 1e9 fric 10",
       warning("A", 4, 1), 0, 1, 4},
      {ground + beam7 + "int 1 as from node 4 to node 1 bs from 1 5 to 9 5 kn 1e9 fric 10",
       "", 0, 4, 1},
      // Under the grid a beam runs left to right; its side given in a later command.
      {ground + "struct beam begin 0 0 end 8 0 seg 4;int 1 as from 1 1 to 9 1;"
                "int 1 kn 1e9 bs from node 5 to node 1",
       warning("B", 1, 5), 1, 5, 1},
      {ground + "struct beam begin 0 0 end 8 0 seg 4;int 1 as from 1 1 to 9 1;"
                "int 1 kn 1e9 bs from node 1 to node 5",
       "", 1, 1, 5},
      {"grid 4 5;gen 0,0 0,5 4,5 4,0;model elastic;model null j 3;ini y add -1 j 4 6;"
       "int 1 aside from 1 3 to 5 3 bside from 1 4 to 5 4",
       "", -1, 0, 0},
  };
  for (const Case& c : cases) {
    Run("new");
    const std::string out = Run(c.lines);
    EXPECT_EQ(errs.ierlst, 0) << c.lines << "\n" << out;
    if (c.text.empty()) {
      EXPECT_EQ(out.find("Warning!"), std::string::npos) << c.lines << "\n" << out;
    } else {
      EXPECT_NE(out.find(c.text), std::string::npos) << c.lines << "\n" << out;
      EXPECT_EQ(testutil::Count(out, "Warning!"), 1) << out;
    }
    // The sides stand as typed.
    const int32_t ir = Record(1);
    ASSERT_NE(ir, 0) << out;
    ASSERT_NE(IA()[ir + irw::HEADA], 0);
    ASSERT_NE(IA()[ir + irw::HEADB], 0);
    if (c.beamSide < 0) continue;
    EXPECT_EQ(IA()[ir + irw::BEAMA + c.beamSide], 1);
    const int32_t head = IA()[ir + irw::HEADA + c.beamSide];
    int32_t last = head;
    while (IA()[last + inw::NEXT] != 0) last = IA()[last + inw::NEXT];
    EXPECT_EQ(IA()[head + inw::I], c.from) << c.lines;
    EXPECT_EQ(IA()[last + inw::I], c.to) << c.lines;
  }
}

}  // namespace
