// Reset and cutting before stepping: targets, null zones, splits and their warnings.
#include "cycle/cycle.h"
#include "cycle/solvecommand.h"
#include "interface/iface_fixture.h"

namespace {

const char* kSeam = "int 1 aside from 1 3 to 5 3 bside from 1 4 to 5 4 kn 1e10 ks 1e10 fric 30";

TEST_F(Iface, ResetTargetsCoincidentNodes) {
  TwoBlocks();
  Run(kSeam);
  Run("fix x y j 1;step 1");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  const int32_t ir = Record(1);
  EXPECT_NEAR(A()[ir + irw::TANFRIC], 0.57735, 1e-5);
  // Node k of side A (left to right) faces node 4-k of side B (right to left).
  for (int k = 0; k < 5; ++k) {
    const int32_t a = Node(ir, 0, k), b = Node(ir, 1, 4 - k);
    EXPECT_EQ(IA()[a + inw::TARGET], b);
    EXPECT_EQ(IA()[b + inw::TARGET], a);
    EXPECT_EQ(A()[a + inw::Q], 1);
    EXPECT_EQ(A()[a + inw::NY], -1);  // out of the upper side, towards the lower one
    EXPECT_EQ(A()[b + inw::NY], 1);
    EXPECT_EQ(A()[a + inw::LEN], (k == 0 || k == 4) ? 0.25 : 0.5);
    EXPECT_EQ(IA()[a + inw::PREV], k == 0 ? 0 : Node(ir, 0, k - 1));
  }
}

// A node that lies beyond its target's next node is out of contact until it is
// re-targeted; it is not read as touching the segment before the target.
TEST_F(Iface, NodeBeyondTheNextNodeIsOutOfContact) {
  TwoBlocks();
  Run(kSeam);
  Run("fix x y j 1;step 1");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  const int32_t ir = Record(1);
  const int32_t b = Node(ir, 1, 1);      // grid point (4,4), at x = 3
  const int32_t t = Node(ir, 0, 1);      // grid point (2,3), at x = 1; its next is at x = 2
  double q = 1, nx = 0, ny = 0;
  const ContactPass pass = ContactPass::For(A(), IA(), ir, true);
  A()[b + inw::LEN] = 0;
  A()[b + inw::FN] = 0;
  INTLOCAT(pass, A(), IA(), b, t, q, nx, ny);
  EXPECT_EQ(q, 0);
  EXPECT_EQ(A()[b + inw::LEN], 0);
  // Within the segment it touches it with the target's share.
  const int32_t c = Node(ir, 1, 3);      // grid point (2,4), at x = 1
  A()[GPREC(2, 4) + gw::XLS] = static_cast<Real>(0.25);
  A()[c + inw::LEN] = 0;
  INTLOCAT(pass, A(), IA(), c, t, q, nx, ny);
  EXPECT_NEAR(q, 0.75, 1e-12);
  EXPECT_EQ(ny, 1);
  // Half of min(L1 - s1, dp) + min(s1, dn), with s1 = 0.25, dp = 0.75, dn = 1.25.
  EXPECT_NEAR(A()[c + inw::LEN], 0.5 * (0.75 + 0.25), 1e-6);
}

// Zone (2,2) under the seam is null: the seam splits in two at it.
TEST_F(Iface, SplitAtANullZone) {
  TwoBlocks();
  Run(kSeam);
  Run("model null i 2 j 2;fix x y j 1");
  const std::string out = Run("step 1");
  ASSERT_EQ(errs.ierlst, 0) << out;
  EXPECT_NE(out.find(" Warning!   1 new interface(s) created, since null\n"
                     "              zone(s) cut through old one(s). Your\n"
                     "              interfaces may have been re-numbered!"),
            std::string::npos)
      << out;
  using IJ = std::vector<std::pair<int, int>>;
  const int32_t old = Record(1), made = Record(2);
  ASSERT_NE(made, 0);
  EXPECT_EQ(Side(old, 0), (IJ{{1, 3}, {2, 3}}));
  EXPECT_EQ(Side(made, 0), (IJ{{3, 3}, {4, 3}, {5, 3}}));
  EXPECT_EQ(Side(made, 1).size(), 5u);  // a full copy of the opposite side
  EXPECT_EQ(A()[made + irw::KN], A()[old + irw::KN]);
}

// The set-up of a factor-of-safety stage leaves out the cut and the set-up's warnings: the
// stage steps a model that its command's set-up has cut and warned of once. The command's
// set-up cuts and warns.
TEST_F(Iface, StageSetUpLeavesTheCutAndTheWarningsOut) {
  for (SetUpFor what : {SetUpFor::kFosStage, SetUpFor::kCommand}) {
    const bool command = what == SetUpFor::kCommand;
    SCOPED_TRACE(command ? "command" : "stage");
    Run("new");
    TwoBlocks();
    Run("int 1 aside from 1 3 to 5 3 bside from 1 4 to 5 4;model null i 2 j 2;fix x y j 1");
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
    const size_t from = s.Output().size();
    STEPSETUP(A(), IA(), what);
    const std::string out = s.Output().substr(from);
    ASSERT_EQ(errs.ierflg, 0) << out;
    EXPECT_EQ(Record(2) != 0, command) << out;
    EXPECT_EQ(out.find(" *** Warning! normal and shear stiffnesses are zero") != std::string::npos,
              command)
        << out;
    EXPECT_NE(GpWord(3, 3, gw::RMASS), 0);
  }
}

struct CutCase {
  const char* nulls;
  const char* lines;
  int remaining;  // nodes left on side A, -1 when the interface is deleted
};

class Cut : public Iface, public ::testing::WithParamInterface<CutCase> {};

TEST_P(Cut, Warnings) {
  const CutCase& c = GetParam();
  TwoBlocks();
  Run(kSeam);
  Run(std::string(c.nulls) + ";fix x y j 1");
  const std::string out = Run("step 1");
  EXPECT_NE(out.find(c.lines), std::string::npos) << out;
  const int32_t ir = Record(1);
  if (c.remaining < 0) {
    EXPECT_EQ(ir, 0);
    EXPECT_EQ(testutil::Count(out, "Warning!"), 1) << out;
  } else {
    ASSERT_NE(ir, 0);
    EXPECT_EQ(static_cast<int>(Side(ir, 0).size()), c.remaining);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Iface, Cut,
    ::testing::Values(
        CutCase{"model null i 4 j 2", "\n\n Warning! 1 segment next to null zone has\n"
                                      "          been removed from interface    1\n", 4},
        CutCase{"model null i 3 4 j 2", "\n\n Warning!   2 segments next to null zones have\n"
                                        "              been removed from interface    1\n", 3},
        CutCase{"model null j 1 2", "\n\n Warning! Interface     1 has been deleted ...\n"
                                    "          no active zones on at least one side\n", -1}),
    [](const ::testing::TestParamInfo<CutCase>& info) {
      return std::string(info.index == 0 ? "OneSegment" : info.index == 1 ? "TwoSegments"
                                                                           : "Deleted");
    });

// Corrupt lists whose flags claim two beam sides skip the trims; an inner run with no
// active segment after it is an internal error: the interfaces are still located and the
// masses rebuilt, and the set-up stops.
TEST_F(Iface, InternalErrorStillRetargets) {
  TwoBlocks();
  Run(kSeam);
  Run("model null i 4 j 2;fix x y j 1");
  const int32_t ir = Record(1);
  IA()[ir + irw::BEAMA] = IA()[ir + irw::BEAMB] = 1;
  // A glued node in contact keeps its target through the reset of mode 0; only the
  // full re-target after the cut corrects it.
  Run("int 1 glue");
  const int32_t a = Node(ir, 0, 2), wrong = Node(ir, 1, 0);
  IA()[a + inw::TARGET] = wrong;
  A()[a + inw::LEN] = 0.5;
  const std::string out = Run("step 1");
  EXPECT_NE(out.find(" *** internal error in MURA: routine INTCUT"), std::string::npos) << out;
  EXPECT_EQ(sc.ncycle, 0);
  EXPECT_EQ(IA()[a + inw::TARGET], Node(ir, 1, 2));
  EXPECT_NE(A()[GPREC(3, 3) + gw::RMASS], 0);
}

}  // namespace
