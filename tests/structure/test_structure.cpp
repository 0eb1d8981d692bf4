// STRUCTURE: nodes, elements, deletion, node conditions, slaving and hinges, read back
// from the records in the main array.
#include <string>
#include <utility>
#include <vector>

#include "frame/mainarray.h"
#include "frame/stateregistry.h"
#include "grid/grid_fixture.h"
#include "interface/interface.h"
#include "structure/structure.h"
#include "testutil.h"

namespace {

using testutil::Count;
using Ends = std::pair<int, int>;

class Structure : public GridTest {
 protected:
  int32_t I(int32_t rec, int w) { return IA()[rec + w]; }
  double R(int32_t rec, int w) { return A()[rec + w]; }
  int32_t Node(int n) { return SNFIND(A(), IA(), n); }
  int32_t Elem(int n) {
    for (int32_t e = mp.istpnt ? I(mp.istpnt, stb::ELEMS) : 0; e != 0; e = I(e, se::LINK))
      if (I(e, se::NUMBER) == n) return e;
    return 0;
  }
  // Numbers along a list, head first.
  std::vector<int> Numbers(int headWord, int numberWord) {
    std::vector<int> r;
    for (int32_t p = mp.istpnt ? I(mp.istpnt, headWord) : 0; p != 0; p = I(p, 0))
      r.push_back(I(p, numberWord));
    return r;
  }
  std::vector<int> Nodes() { return Numbers(stb::NODES, sn::NUMBER); }
  std::vector<int> Elems() { return Numbers(stb::ELEMS, se::NUMBER); }
  Ends EndsOf(int n) {
    const int32_t e = Elem(n);
    return {I(I(e, se::END1), sn::NUMBER), I(I(e, se::END2), sn::NUMBER)};
  }
  // Node numbers on the slave list of the master.
  std::vector<int> SlavesOf(int master) {
    std::vector<int> r;
    const int32_t m = Node(master);
    if (!(I(m, sn::SLAVE) & sf::MASTER)) return r;
    for (int32_t e = I(m, sn::SLAVES); e != 0; e = I(e, sle::LINK))
      r.push_back(I(I(e, sle::NODE), sn::NUMBER) * 10 + I(e, sle::DIRS));
    return r;
  }
  int32_t GridFlags(int i, int j) { return Word(i, j, gw::FLAGS); }
};

TEST_F(Structure, SegmentedBeamNumbersAndChainsItsNodes) {
  s.Run("structure beam begin 0 0 end 10 0 segment 4");
  EXPECT_EQ(Nodes(), (std::vector<int>{5, 4, 3, 2, 1}));
  EXPECT_EQ(Elems(), (std::vector<int>{4, 3, 2, 1}));
  for (int n = 1; n <= 5; ++n) {
    EXPECT_DOUBLE_EQ(R(Node(n), sn::X), 2.5 * (n - 1));
    EXPECT_EQ(I(Node(n), sn::KIND), nt::FREE);
  }
  for (int e = 1; e <= 4; ++e) EXPECT_EQ(EndsOf(e), Ends(e, e + 1));
  // Again: both ends are found by position, the three new inner nodes take 6, 7, 8.
  s.Run("structure beam begin 0 0 end 10 0 segment 4");
  EXPECT_EQ(Nodes(), (std::vector<int>{8, 7, 6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(EndsOf(5), Ends(1, 6));
  EXPECT_EQ(EndsOf(6), Ends(6, 7));
  EXPECT_EQ(EndsOf(7), Ends(7, 8));
  EXPECT_EQ(EndsOf(8), Ends(8, 5));
  EXPECT_DOUBLE_EQ(R(Node(7), sn::X), 5.0);
  // The number of a deleted element is not given again.
  s.Run("structure beam delete 8");
  EXPECT_EQ(Elem(8), 0);
  s.Run("structure beam begin 0 5 end 10 5");
  EXPECT_EQ(Elems().front(), 9);
  EXPECT_EQ(I(mp.istpnt, stb::MAXELEM), 9);
  EXPECT_EQ(EndsOf(9), Ends(9, 10));
}

TEST_F(Structure, KindsGiveTheirWordsToElementsAndNewNodes) {
  struct Case {
    const char* kind;
    int family, subtype, type, override, pin;
    int endS, endN;      // words 34 / 47 of an end node
    int innerS, innerN;  // of a node made between the ends
  } cases[] = {
      {"beam", 1, 0, 1, 0, 0, 0, 0, 3, 3},     {"cable", 2, 0, 3, 0, 1, 3, 3, 3, 3},
      {"pile", 3, 0, 4, 0, 0, 3, 1, 3, 1},     {"rockbolt", 3, 4, 4, 5, 0, 3, 1, 3, 1},
      {"shotcrete", 1, 5, 1, 6, 0, 3, 1, 3, 1}, {"liner", 1, 5, 1, 6, 0, 3, 1, 3, 1},
      {"strip", 3, 7, 4, 7, 0, 3, 1, 3, 1},
  };
  for (const Case& c : cases) {
    s.Run("new");
    s.Run(std::string("structure ") + c.kind + " begin 0 0 end 4 0 segment 2 tension 50 prop 3");
    ASSERT_EQ(errs.ierlst, 0) << c.kind;
    ASSERT_EQ(Elems().size(), 2u) << c.kind;
    for (int n : {1, 2}) {
      const int32_t e = Elem(n);
      EXPECT_EQ(I(e, se::FAMILY), c.family) << c.kind;
      EXPECT_EQ(I(e, se::SUBTYPE), c.subtype) << c.kind;
      EXPECT_EQ(I(e, se::PROPNO), 3) << c.kind;
      EXPECT_EQ(R(e, se::AXIAL), -50.0) << c.kind;
    }
    for (int n : {1, 2, 3}) {
      const int32_t p = Node(n);
      const bool inner = n == 2;
      EXPECT_EQ(I(p, sn::KIND), c.type) << c.kind << n;
      EXPECT_EQ(I(p, sn::OVERRIDE), c.override) << c.kind << n;
      EXPECT_EQ(I(p, sn::PIN), c.pin) << c.kind << n;
      EXPECT_EQ(I(p, sn::SSTATE), inner ? c.innerS : c.endS) << c.kind << n;
      EXPECT_EQ(I(p, sn::NSTATE), inner ? c.innerN : c.endN) << c.kind << n;
    }
  }
}

TEST_F(Structure, TypedAndTiedNodesKeepTheirType) {
  Build(4, 2);
  s.Run("structure beam begin 0 0 end 2 0");
  // A cable from the beam node and from a grid point: both keep their types.
  s.Run("structure cable begin 2 0 end grid 4 2");
  EXPECT_EQ(I(Node(2), sn::KIND), nt::FREE);
  EXPECT_EQ(I(Node(2), sn::PIN), 0);
  const int32_t tied = Node(3);
  EXPECT_EQ(I(tied, sn::KIND), nt::TIED);
  EXPECT_EQ(I(tied, sn::GPI), 4);
  EXPECT_EQ(I(tied, sn::GPJ), 2);
  EXPECT_EQ(I(tied, sn::HOST), GPINDEX(4, 2));
  EXPECT_EQ(R(tied, sn::X), 3.0);
  EXPECT_EQ(R(tied, sn::Y), 1.0);
  EXPECT_TRUE(GridFlags(4, 2) & gf::STRUCT);
  // A node made by STRUCTURE NODE and not used has type 0.
  s.Run("structure node 20 7 7");
  EXPECT_EQ(I(Node(20), sn::KIND), nt::NONE);
  EXPECT_EQ(I(mp.istpnt, stb::MAXNODE), 20);
}

TEST_F(Structure, PathsAlongTheBoundaryAndAlongBeams) {
  Build(4, 2);
  s.Run("structure beam from 1 1 to 3 1 tension 5");
  // The boundary chain runs from its end back to its start.
  EXPECT_EQ(Nodes(), (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(I(Node(1), sn::GPI), 3);
  EXPECT_EQ(I(Node(3), sn::GPI), 1);
  EXPECT_EQ(EndsOf(1), Ends(1, 2));
  EXPECT_EQ(EndsOf(2), Ends(2, 3));
  EXPECT_EQ(R(Elem(2), se::AXIAL), -5.0);
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(GridFlags(i, 1) & gf::STRUCT);
  // The long way round the 4 by 2 grid: 2 + 2 + 4 + 2 segments; its ends are the nodes
  // made before.
  s.Run("structure pile long from 1 1 to 3 1");
  EXPECT_EQ(Elems().size(), 2u + 10u);
  EXPECT_EQ(Nodes().size(), 12u);
  // Along the beams: piles laid over the existing beam nodes.
  s.Run(std::vector<std::string>{"new", "structure beam begin 0 0 end 4 0 segment 4",
                                 "structure pile from node 2 3 to node 5"});
  EXPECT_EQ(errs.ierlst, 0);
  EXPECT_EQ(Elems().size(), 4u + 3u);
  EXPECT_EQ(EndsOf(5), Ends(5, 4));
  EXPECT_EQ(EndsOf(7), Ends(3, 2));
  EXPECT_EQ(Code("structure pile from node 2 1 to node 5"), 135);
  EXPECT_EQ(I(Node(3), sn::KIND), nt::FREE);
  EXPECT_EQ(Nodes().size(), 5u);
}

TEST_F(Structure, PathErrorsCreateNothing) {
  Build(4, 2);
  s.Run("structure beam begin 0 5 end 1 5");
  s.Run("structure beam begin 1 5 end 1 6");
  s.Run("structure beam begin 1 6 end 0 5");  // a closed ring of nodes 1, 2, 3
  s.Run("structure beam begin 9 9 end 9 10");
  s.Run("structure beam begin 9 10 end 9 11");
  const std::vector<int> nodes = Nodes();
  const int32_t mfree = mp.mfree;
  struct Case {
    const char* line;
    int code;
  } cases[] = {
      {"structure beam from node 1 to node 4", 135},  // round the ring, not found
      {"structure beam from node 0 to node 4", 152},
      {"structure beam from node 4 9 to node 6", 46},
      {"structure beam from node 4 6 to node 6", 155},
      {"structure beam from 2 2 to 3 1", 51},
      {"structure beam frm 1 1 to 3 1", 35},
      {"structure beam from 1 1 to 9 1", 22},
  };
  for (const Case& c : cases) EXPECT_EQ(Code(c.line), c.code) << c.line;
  EXPECT_EQ(Nodes(), nodes);
  EXPECT_EQ(Elems().size(), 5u);
  EXPECT_EQ(mp.mfree, mfree);
  EXPECT_EQ(Code("structure beam from node 4 5 to node 6"), 0);
  EXPECT_EQ(EndsOf(6), Ends(6, 5));
}

// INTERFACE v on a path: new free nodes over the path's points, elements between them, and
// interface v with the grid points on side A and the new nodes on side B.
TEST_F(Structure, PathWithInterface) {
  Build(4, 2);
  ASSERT_EQ(Code("structure beam from 1 1 to 3 1 interface 2"), 0);
  EXPECT_EQ(Nodes().size(), 3u);
  EXPECT_EQ(Elems().size(), 2u);
  const int32_t ir = mp.intpnt;
  ASSERT_NE(ir, 0);
  EXPECT_EQ(I(ir, irw::ID), 2);
  EXPECT_EQ(I(ir, irw::BEAMA), 0);
  EXPECT_EQ(I(ir, irw::BEAMB), 1);
  int a = 0, b = 0;
  for (int32_t n = I(ir, irw::HEADA); n != 0; n = I(n, inw::NEXT), ++a) EXPECT_EQ(I(n, inw::J), 1);
  for (int32_t n = I(ir, irw::HEADB); n != 0; n = I(n, inw::NEXT), ++b) {
    const int32_t node = I(n, inw::REC);
    EXPECT_EQ(I(n, inw::J), 0);
    EXPECT_EQ(I(node, sn::KIND), nt::FREE);
    EXPECT_EQ(R(node, sn::Y), 0.0);
    EXPECT_EQ(R(n, inw::X), R(node, sn::X));
  }
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 3);
  for (int i = 1; i <= 3; ++i) EXPECT_FALSE(GridFlags(i, 1) & gf::STRUCT);
  // The number is taken: nothing more is made.
  EXPECT_EQ(Code("structure beam from 1 1 to 3 1 interface 2"), 198);
  EXPECT_EQ(Nodes().size(), 3u);
  EXPECT_EQ(Elems().size(), 2u);
  // Round the whole boundary back to its first point: the ring closes on its first new node.
  ASSERT_EQ(Code("structure beam long from 1 3 to 1 3 interface 4"), 0);
  EXPECT_EQ(Nodes().size(), 3u + 12u);
  EXPECT_EQ(Elems().size(), 2u + 12u);
  EXPECT_EQ(I(Elem(14), se::END2), I(Elem(3), se::END1));
}

// Deleting elements built with an interface takes the interface nodes of the freed nodes
// along: they go from the ends of the side; a gap in the side, or a side left with fewer
// than two nodes, deletes the interface. No interface node is left on a freed record.
TEST_F(Structure, DeletionTakesInterfaceNodesAlong) {
  // Structural nodes of side B of interface id, each a live node of the list.
  auto sideB = [&](int id) {
    std::vector<int> numbers;
    for (int32_t ir = mp.intpnt; ir != 0; ir = I(ir, irw::NEXT)) {
      if (I(ir, irw::ID) != id) continue;
      for (int32_t n = I(ir, irw::HEADB); n != 0; n = I(n, inw::NEXT)) {
        bool live = false;
        for (int32_t p = I(mp.istpnt, stb::NODES); p != 0; p = I(p, sn::LINK))
          live = live || p == I(n, inw::REC);
        EXPECT_TRUE(live) << I(n, inw::I);
        numbers.push_back(I(n, inw::I));
      }
      // No node of side A targets a node that is no longer on side B.
      for (int32_t n = I(ir, irw::HEADA); n != 0; n = I(n, inw::NEXT)) {
        bool found = I(n, inw::TARGET) == 0;
        for (int32_t m = I(ir, irw::HEADB); m != 0; m = I(m, inw::NEXT))
          found = found || I(n, inw::TARGET) == m;
        EXPECT_TRUE(found);
      }
    }
    return numbers;
  };
  Build(4, 2);
  ASSERT_EQ(Code("structure beam from 1 1 to 5 1 interface 3"), 0);
  ASSERT_EQ(Code("structure cable from 5 3 to 1 3 interface 9"), 0);  // left alone
  ASSERT_EQ(sideB(3), (std::vector<int>{5, 4, 3, 2, 1}));
  INTRESET(A(), IA(), 1);  // targets found
  struct Case {
    const char* line;
    std::vector<int> side;  // empty: the interface is gone
  } cases[] = {
      {"structure beam delete 1", {5, 4, 3, 2}},  // node 1 freed: the tail goes
      {"structure beam delete 4", {4, 3, 2}},     // node 5: the head
      {"structure beam delete 6", {4, 3, 2}},     // a cable: no beam node freed
      {"structure beam delete 3", {3, 2}},        // node 4
      {"structure beam delete", {}},              // a side of no node
  };
  for (const Case& c : cases) {
    const std::string out = s.Run(c.line);
    EXPECT_EQ(sideB(3), c.side) << c.line;
    EXPECT_EQ(Count(out, " Warning! Interface     3 has been deleted ..."), c.side.empty() ? 1 : 0)
        << out;
  }
  EXPECT_EQ(I(mp.intpnt, irw::ID), 9);
  // A freed node inside the side leaves a gap: the interface goes.
  ASSERT_EQ(Code("structure beam from 1 1 to 5 1 interface 4"), 0);
  s.Run("structure beam delete 10 11");  // elements 9 to 12
  EXPECT_TRUE(sideB(4).empty());
  // New nodes in the freed records couple to nothing.
  s.Run("structure beam delete");
  s.Run("structure beam begin 0 7 end 4 7 segment 4");
  EXPECT_EQ(I(mp.intpnt, irw::ID), 9);
  EXPECT_EQ(I(mp.intpnt, irw::NEXT), 0);
}

TEST_F(Structure, DeleteByKind) {
  struct Case {
    const char* line;
    std::vector<int> left;  // element numbers that stay
  } cases[] = {
      {"structure beam delete", {6, 4, 3, 2}},     {"structure pile delete", {5, 2, 1}},
      {"structure rockbolt remove", {6, 5, 3, 2, 1}}, {"structure liner delete", {6, 4, 3, 2, 1}},
      {"structure shot delete", {6, 4, 3, 2, 1}},  {"structure strip delete", {5, 4, 3, 2, 1}},
      {"structure cable delete", {6, 5, 4, 3, 1}},  {"structure beam delete 5", {6, 4, 3, 2, 1}},
      {"structure pile delete 2 4", {6, 5, 2, 1}}, {"structure beam delete 0", {6, 4, 3, 2}},
  };
  const char* kinds[] = {"beam", "cable", "pile", "rockbolt", "liner", "strip"};
  for (const Case& c : cases) {
    s.Run("new");
    for (int k = 0; k < 6; ++k)
      s.Run(std::string("structure ") + kinds[k] + " begin " + std::to_string(3 * k) + " 0 end " +
            std::to_string(3 * k + 1) + " 0");
    ASSERT_EQ(Elems().size(), 6u);
    s.Run(c.line);
    EXPECT_EQ(errs.ierlst, 0) << c.line;
    EXPECT_EQ(Elems(), c.left) << c.line;
    // Exactly the nodes of the elements left stay.
    EXPECT_EQ(Nodes().size(), 2 * c.left.size()) << c.line;
  }
}

TEST_F(Structure, DeletionFreesNodesAndGridPointsUnlessSlaved) {
  Build(4, 2);
  s.Run("structure beam from 1 1 to 4 1");
  s.Run("structure node 10 9 9");
  s.Run("structure beam begin 9 0 end 10 0");
  s.Run("structure node 20 20 20");
  s.Run("structure node 21 21 21 slave 20");
  ASSERT_EQ(Nodes().size(), 9u);
  const std::string out = s.Run("structure beam delete");
  // Nodes 20 and 21 (master and slave) stay with a warning; the others go.
  EXPECT_EQ(Nodes(), (std::vector<int>{21, 20}));
  EXPECT_TRUE(Elems().empty());
  EXPECT_NE(out.find(" *** Warning!   2 Master or Slave Nodes Remain\n"
                     "        Unattached to Elements, Unslave to Delete\n"),
            std::string::npos);
  for (int i = 1; i <= 4; ++i) EXPECT_FALSE(GridFlags(i, 1) & gf::STRUCT) << i;
  // Unslaved, the two go at the next deletion, and their space is used again.
  s.Run("structure node 21 unslave");
  const int32_t mfree = mp.mfree;
  EXPECT_EQ(Count(s.Run("structure cable delete"), "Warning"), 0);
  EXPECT_TRUE(Nodes().empty());
  s.Run("structure beam from 1 1 to 3 1");
  EXPECT_LT(mp.mfree - mfree, sn::SIZE);  // nodes and elements in the space given back
}

TEST_F(Structure, ErrorsOfTheCommand) {
  Build(2, 2);
  s.Run("structure beam begin 0 0 end 1 0");
  s.Run("structure cable begin 5 5 end 6 5");  // nodes 3 and 4 are cable nodes
  struct Case {
    const char* line;
    int code;
  } cases[] = {
      {"structure", 8},
      {"structure girder begin 0 0 end 1 1", 4},
      {"structure beam", 35},
      {"structure beam begin 0 0 fix x 1 1", 36},
      {"structure beam begin node 9 end 1 1", 46},
      {"structure node 9", 0},
      {"structure node 9 fix x", 48},
      {"structure node 9 1 q", 3},
      {"structure node 1 5 5", 133},
      {"structure node 1 grid 1 1", 133},
      {"structure node 9 grid 4 1", 22},
      {"structure node 0 1 1", 2},
      {"structure node range 1 9 pin", 164},
      {"structure node range 2 1 pin", 164},
      {"structure node range 1 2 slave 1", 133},
      {"structure hinge 1 3", 164},
      {"structure hinge 0 1", 164},
      {"structure hinge 1", 8},
      {"structure node 1 fix load 1 1", 47},
      {"structure node 1 free", 47},
      {"structure node 1 slave r 2", 143},
      {"structure node 1 slave x", 144},
      {"structure node 1 slave", 4},
      {"structure node 1 slave 9", 46},
      {"structure node 1 slave 3", 145},
      {"structure node 4 slave 1", 145},
      {"structure node 1 slave 1", 177},
      {"structure node 1 initial xvel 1 spin 2", 4},
      {"structure node 1 initial xvel", 8},
      {"structure beam begin 0 0 end 1 0 segment 0", 2},
      {"structure beam delete q", 2},
      {"structure chprop 2 range 1 1", 161},
      {"structure support 9 9", 158},
      {"print structure beam", 0},
      {"print piles", 0},
      {"print hinges", 0},
  };
  const std::vector<int> nodes = Nodes();
  for (const Case& c : cases) EXPECT_EQ(Code(c.line), c.code) << c.line;
  EXPECT_EQ(Nodes(), nodes);
  EXPECT_EQ(Elems().size(), 2u);
  // Messages with a value, and the axisymmetric refusal.
  EXPECT_NE(s.Run("structure beam begin node 9 end 1 1")
                .find(" *** Non-existent node specified -       9\n"),
            std::string::npos);
  s.Run(std::vector<std::string>{"new", "config axi", "grid 2 2"});
  EXPECT_NE(s.Run("structure node 1 0 0")
                .find(" *** Structural logic may not be used with axisymmetry\n"),
            std::string::npos);
  EXPECT_EQ(mp.istpnt, 0);
}

TEST_F(Structure, FailedReferencesLeaveNoNode) {
  Build(2, 2);
  s.Run("structure node 1 9 9");
  s.Run("structure beam begin 0 9 end 1 9");
  s.Run("structure beam delete");  // space of three nodes and an element to reuse
  const int32_t mfree = mp.mfree;
  for (const char* line : {"structure beam begin grid 1 1 end", "structure beam begin 5 5 end 6 q",
                           "structure beam begin 5 5 load 1 1 and 6 6",
                           "structure beam begin grid 2 2 end 1 1 fix"}) {
    EXPECT_NE(Code(line), 0) << line;
    EXPECT_TRUE(Nodes().empty()) << line;
    EXPECT_FALSE(GridFlags(1, 1) & gf::STRUCT) << line;
    EXPECT_FALSE(GridFlags(2, 2) & gf::STRUCT) << line;
  }
  // Both ends on one grid point make one node.
  s.Run("structure beam begin grid 2 2 end grid 2 2");
  EXPECT_EQ(Nodes(), std::vector<int>{4});
  EXPECT_EQ(EndsOf(2), Ends(4, 4));
  EXPECT_EQ(mp.mfree, mfree);
}

// A full array stops a segmented element where it is: what is linked is whole.
TEST_F(Structure, FullArrayLeavesNoElementWithoutAnEnd) {
  s.Run("structure node 1 0 0");
  // Room for the end node, two elements and one inner node, not for the second.
  const int32_t room = sn::SIZE + 2 * se::SIZE + sn::SIZE + 30;
  int32_t filler = 0;
  GETMEM(A(), IA(), marr.mainsz - mp.mfree - room, filler);
  ASSERT_NE(filler, 0);
  EXPECT_EQ(Code("structure beam begin node 1 end 9 0 segment 3"), 9);
  EXPECT_EQ(Elems(), std::vector<int>{1});
  EXPECT_EQ(EndsOf(1), Ends(1, 2));
  EXPECT_EQ(Nodes(), (std::vector<int>{2, 1}));
}

TEST_F(Structure, GridNodeOfAnOccupiedGridPointIsTheTiedNode) {
  Build(2, 2);
  s.Run("fix y i 2 j 2");
  s.Run("structure node 1 grid 2 2");
  EXPECT_EQ(I(Node(1), sn::FIXY), 1);
  EXPECT_EQ(I(Node(1), sn::FIXX), 0);
  EXPECT_EQ(Code("structure node 2 grid 2 2 fix x"), 0);
  EXPECT_EQ(Nodes(), std::vector<int>{1});
  EXPECT_EQ(I(Node(1), sn::FIXX), 1);
  EXPECT_TRUE(GridFlags(2, 2) & gf::FIXX);
}

TEST_F(Structure, FixAndFreeReachTheTiedGridPoint) {
  Build(2, 2);
  s.Run("structure node 1 grid 2 1 fix x y r");
  s.Run("structure node 2 1 1 fix x y");
  EXPECT_EQ(GridFlags(2, 1) & (gf::FIXX | gf::FIXY), gf::FIXX | gf::FIXY);
  EXPECT_EQ(I(Node(1), sn::FIXR), 1);
  s.Run("structure node 1 free x");
  EXPECT_EQ(GridFlags(2, 1) & (gf::FIXX | gf::FIXY), gf::FIXY);
  EXPECT_EQ(I(Node(1), sn::FIXX), 0);
  EXPECT_EQ(I(Node(1), sn::FIXY), 1);
  // A free node standing on a grid point does not touch it.
  EXPECT_EQ(GridFlags(2, 2) & (gf::FIXX | gf::FIXY), 0);
  EXPECT_EQ(I(Node(2), sn::FIXY), 1);
}

TEST_F(Structure, LoadsPinsAndInitialValues) {
  s.Run("structure beam begin 0 0 end 4 0 segment 4");
  for (int e = 1; e <= 4; ++e) A()[Elem(e) + se::MOM1] = A()[Elem(e) + se::MOM2] = 7;
  s.Run("structure node 3 load 1 2 3");
  s.Run("structure node 3 load 10 20 pin initial xvel 1 ydis 2 rvel 3");
  const int32_t p = Node(3);
  EXPECT_EQ(R(p, sn::XLOAD), 10.0);
  EXPECT_EQ(R(p, sn::XULOAD), 10.0);
  EXPECT_EQ(R(p, sn::YLOAD), 20.0);
  EXPECT_EQ(R(p, sn::YULOAD), 20.0);
  EXPECT_EQ(R(p, sn::MLOAD), 3.0);  // no third number: the moment stays
  EXPECT_EQ(I(p, sn::PIN), 1);
  EXPECT_EQ(R(Elem(2), se::MOM2), 0.0);
  EXPECT_EQ(R(Elem(3), se::MOM1), 0.0);
  EXPECT_EQ(R(Elem(2), se::MOM1), 7.0);
  EXPECT_EQ(R(p, sn::XVEL), 1.0);
  EXPECT_EQ(R(p, sn::YDISP), 2.0);
  EXPECT_EQ(R(p, sn::RVEL), 3.0);
  s.Run("structure node range 1 2 pin load 5 6 7");
  for (int n : {1, 2}) {
    EXPECT_EQ(I(Node(n), sn::PIN), 1);
    EXPECT_EQ(R(Node(n), sn::MLOAD), 7.0);
  }
  EXPECT_EQ(R(Elem(1), se::MOM1), 0.0);
  EXPECT_EQ(R(Elem(1), se::MOM2), 0.0);
  EXPECT_EQ(R(Elem(2), se::MOM1), 0.0);
  EXPECT_EQ(I(Node(4), sn::PIN), 0);
}

TEST_F(Structure, SlaveDirectionsAndMasters) {
  struct Case {
    const char* cond;
    int flags;  // slave flags of node 1
  } cases[] = {{"slave 3", sf::SLAVEX | sf::SLAVEY}, {"slave x 3", sf::SLAVEX},
               {"slave 3 x", sf::SLAVEX}, {"slave y 2 3", sf::SLAVEY}};
  for (const Case& c : cases) {
    s.Run(std::vector<std::string>{"new", "structure beam begin 0 0 end 4 0 segment 4"});
    s.Run(std::string("structure node 1 ") + c.cond + " fix x");
    EXPECT_EQ(I(Node(1), sn::SLAVE), c.flags) << c.cond;
    EXPECT_EQ(I(Node(1), sn::FIXX), 0) << c.cond;  // words after SLAVE's list are ignored
    EXPECT_EQ(SlavesOf(3), std::vector<int>{10 + (c.flags >> 1)}) << c.cond;
    if (c.flags & sf::SLAVEX) {
      EXPECT_EQ(I(Node(1), sn::SLAVES), Node(3)) << c.cond;
    }
    if (c.flags & sf::SLAVEY) {
      EXPECT_EQ(I(Node(1), sn::YMASTER), Node(3)) << c.cond;
    }
  }
  // One level is followed: 5 is slaved in x to 2, so 2 becomes the x master of 3.
  s.Run(std::vector<std::string>{"new", "structure beam begin 0 0 end 5 0 segment 5"});
  s.Run("structure node 5 slave x 2");
  s.Run("structure node 3 slave x 5");
  EXPECT_EQ(I(Node(3), sn::SLAVES), Node(2));
  EXPECT_EQ(SlavesOf(2), (std::vector<int>{31, 51}));
  EXPECT_FALSE(I(Node(5), sn::SLAVE) & sf::MASTER);
  // Refused: a master slaved, a slave made a master, a node its own master.
  EXPECT_EQ(Code("structure node 2 slave x 6"), 178);
  EXPECT_EQ(Code("structure node 4 slave y 5"), 178);
  EXPECT_EQ(Code("structure node 3 slave y 3"), 177);
  EXPECT_EQ(SlavesOf(2), (std::vector<int>{31, 51}));
  // UNSLAVE of one direction leaves the other; the emptied entry and mastership go.
  s.Run("structure node 4 slave 6");
  s.Run("structure node 4 unslave x");
  EXPECT_EQ(I(Node(4), sn::SLAVE), sf::SLAVEY);
  EXPECT_EQ(SlavesOf(6), std::vector<int>{42});
  s.Run("structure node 4 unslave");
  EXPECT_EQ(I(Node(4), sn::SLAVE), 0);
  EXPECT_EQ(I(Node(6), sn::SLAVE), 0);
  // A node once slaved in x keeps the old master in word 45; as a master it starts a
  // fresh list.
  s.Run("structure node 3 unslave");
  s.Run("structure node 4 slave x 3");
  EXPECT_EQ(SlavesOf(3), std::vector<int>{41});
  EXPECT_EQ(I(I(Node(3), sn::SLAVES), sle::LINK), 0);
  EXPECT_EQ(SlavesOf(2), std::vector<int>{51});
}

TEST_F(Structure, HingesFlagBeamAndPileFamilies) {
  s.Run("structure beam begin 0 0 end 3 0 segment 3");      // 1-3
  s.Run("structure cable begin 0 5 end 3 5 segment 3");     // 4-6
  s.Run("structure rockbolt begin 0 9 end 2 9 segment 2");  // 7-8
  s.Run("structure liner begin 0 12 end 2 12 segment 2");   // 9-10
  EXPECT_EQ(strset.ihinge, 0);
  s.Run("structure hinge 9 4");
  EXPECT_EQ(errs.ierlst, 0);
  EXPECT_EQ(strset.ihinge, 1);
  std::vector<int> flagged;
  for (int e = 1; e <= 10; ++e)
    if (I(Elem(e), se::HINGE)) flagged.push_back(e);
  EXPECT_EQ(flagged, (std::vector<int>{7, 8, 9}));
}

TEST_F(Structure, ToleranceFromTheElementsAfterRestore) {
  s.Run("structure beam begin 0 0 end 2000 0");
  EXPECT_FLOAT_EQ(stw.sntol, 0.02f);
  // Positions within the tolerance find the node.
  s.Run("structure beam begin 2000.01 0 end 2000 50");
  EXPECT_EQ(EndsOf(2), Ends(2, 3));
  stw.sntol = 9;
  RebuildRestoredState(A(), IA());
  EXPECT_FLOAT_EQ(stw.sntol, 0.02f);
  s.Run("new");
  stw.sntol = 9;
  RebuildRestoredState(A(), IA());
  EXPECT_FLOAT_EQ(stw.sntol, 1e-4f);
}

TEST_F(Structure, SteppingRunsWithStructures) {
  s.Run(std::vector<std::string>{"grid 2 2", "model elastic", "prop bulk 1e8 shear 1e8 dens 1000",
                                 "structure node 1 grid 1 1"});
  const int32_t ncycle = sc.ncycle;
  for (const char* line : {"step 1", "cycle 1"}) EXPECT_EQ(Code(line), 0) << line;
  EXPECT_EQ(sc.ncycle, ncycle + 2);
  s.Run("structure beam delete");
  EXPECT_EQ(Code("step 1"), 0);
  EXPECT_EQ(sc.ncycle, ncycle + 3);
}

TEST_F(Structure, HelpListsTheKeywords) {
  const std::string out = s.Run("structure ?");
  for (const char* w :
       {"chprop", "rockbolt", "shotcrete", "begin", "end", "remove", "segment", "tension"})
    EXPECT_NE(out.find(w), std::string::npos) << w;
  EXPECT_EQ(mp.istpnt, 0);
}

}  // namespace
