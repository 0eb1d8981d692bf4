// Beam sides: walks along structural records built by hand with their named words.
#include "frame/alloc.h"
#include "interface/iface_fixture.h"
#include "structure/structure.h"

namespace {

class Beams : public Iface {
 protected:
  int32_t root = 0;
  // Node number k at (x, y).
  int32_t AddNode(int32_t number, double x, double y) {
    int32_t n = 0;
    GETMEM(A(), IA(), 91, n);
    IA()[n + sn::LINK] = IA()[root + stb::NODES];
    IA()[root + stb::NODES] = n;
    IA()[n + sn::NUMBER] = number;
    A()[n + sn::X] = static_cast<Real>(x);
    A()[n + sn::Y] = static_cast<Real>(y);
    return n;
  }
  void AddBeam(int32_t a, int32_t b, int32_t family = 1) {
    int32_t e = 0;
    GETMEM(A(), IA(), 10, e);
    IA()[e + se::LINK] = IA()[root + stb::ELEMS];
    IA()[root + stb::ELEMS] = e;
    IA()[e + se::END1] = a;
    IA()[e + se::END2] = b;
    IA()[e + se::FAMILY] = family;
  }
  void SetUp() override {
    Iface::SetUp();
    Run("grid 4 2;gen 0,0 0,2 4,2 4,0;model elastic");
    GETMEM(A(), IA(), 5, root);
    mp.istpnt = root;
  }
  std::vector<int> Numbers(int32_t ir, int side) const {
    std::vector<int> out;
    for (auto [i, j] : Side(ir, side)) {
      EXPECT_EQ(j, 0);
      out.push_back(i);
    }
    return out;
  }
};

// A chain 1-2-3-4 with a branch-free path: the side runs from the from-node to the to-node.
TEST_F(Beams, ChainAndNextNode) {
  int32_t n[5] = {};
  for (int k = 1; k <= 4; ++k) n[k] = AddNode(k, k - 1.0, 3.0);
  for (int k = 1; k < 4; ++k) AddBeam(n[k], n[k + 1]);
  Run("int 1 aside from node 3 to node 1 bside from node 2 3 to node 4");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  const int32_t ir = Record(1);
  EXPECT_EQ(Numbers(ir, 0), (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(Numbers(ir, 1), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(IA()[ir + irw::BEAMA], 1);
  EXPECT_EQ(IA()[ir + irw::BEAMB], 1);
  const int32_t first = Node(ir, 0, 0);
  EXPECT_EQ(IA()[first + inw::REC], n[3]);
  EXPECT_EQ(A()[first + inw::X], 2);
  EXPECT_EQ(A()[first + inw::Y], 3);
  // Walk errors, each naming what it names.
  const int32_t lone = AddNode(9, 9, 9);
  (void)lone;
  struct Case {
    const char* line;
    int code;
    const char* text;
  } cases[] = {
      {"int 2 aside from node 2 1 to node 4", 135, ""},
      {"int 3 aside from node 1 3 to node 4", 155, " *** Specified next-node is not a neighbor"},
      {"int 4 aside from node 1 7 to node 4", 46, " *** Non-existent node specified -       7"},
      {"int 5 aside from node 9 to node 4", 134, " *** Node not connected to beam element -       9"},
      {"int 6 aside from node 1 to node 0", 152, ""},
  };
  for (const Case& c : cases) {
    const std::string out = Run(c.line);
    EXPECT_EQ(errs.ierlst, c.code) << c.line << "\n" << out;
    if (*c.text) {
      EXPECT_NE(out.find(c.text), std::string::npos) << c.line << "\n" << out;
    }
  }
  // Elements of another family are no beams.
  AddBeam(n[4], lone, 2);
  Run("int 7 aside from node 9 to node 4");
  EXPECT_EQ(errs.ierlst, 134);
}

TEST_F(Beams, ThirdBeamAtANode) {
  int32_t n[5] = {};
  for (int k = 1; k <= 4; ++k) n[k] = AddNode(k, k, 0);
  AddBeam(n[1], n[2]);
  AddBeam(n[2], n[3]);
  AddBeam(n[2], n[4]);
  const std::string out = Run("int 1 aside from node 1 to node 3");
  EXPECT_EQ(errs.ierlst, 151);
  EXPECT_NE(out.find(" *** More than 2 beams connected to node -       2"), std::string::npos)
      << out;
}

// A closed ring of beams that does not hold the to-node: the walk comes back to its first
// node and stops with 135 (it must not go round for ever).
TEST_F(Beams, RingWithoutTheToNode) {
  int32_t n[6] = {};
  for (int k = 1; k <= 5; ++k) n[k] = AddNode(k, k, 0);
  AddBeam(n[1], n[2]);
  AddBeam(n[2], n[3]);
  AddBeam(n[3], n[1]);
  AddBeam(n[4], n[5]);
  const int32_t free0 = mp.mfree;
  Run("int 1 aside from node 1 to node 5");
  EXPECT_EQ(errs.ierlst, 135);
  EXPECT_EQ(mp.mfree, free0 + irw::SIZE);  // the new record only; no path left behind
  // Round the ring to a node on it, either way.
  Run("int 2 aside from node 1 3 to node 2");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  EXPECT_EQ(Numbers(Record(2), 0), (std::vector<int>{1, 3, 2}));
}

TEST_F(Beams, NoStructures) {
  mp.istpnt = 0;
  Run("int 1 aside from node 1 to node 2");
  EXPECT_EQ(errs.ierlst, 46);
}

}  // namespace
