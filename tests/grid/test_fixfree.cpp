/*
 * FIX, FREE, MARK and UNMARK are run as command lines, and their effect is read back from the flag
 * words of the grid points. With collects the points that carry a bit, and Box gives the expected
 * rectangle, so a stray change outside the range shows up too. Flow and thermal keywords depend on
 * the configuration, which the tests set by command or directly in cfg. Conditions that need other
 * parts of the program, such as applied records and structural nodes, are written into memory by
 * hand.
 */
#include <string>
#include <vector>

#include "grid/grid_fixture.h"
#include "grid/recaddr.h"
#include "structure/structure.h"
#include "testutil.h"

namespace {

using testutil::Count;

class FixFree : public GridTest {};

TEST_F(FixFree, WholeGridAndRanges) {
  s.Run("grid 3 2");
  s.Run("fix x y");
  EXPECT_EQ(With(gf::FIXX), Box(1, 4, 1, 3));
  EXPECT_EQ(With(gf::FIXY), Box(1, 4, 1, 3));
  s.Run("free y i 2 3 j=1");
  // 3 by 2 zones have 4 * 3 = 12 grid points; two were freed.
  EXPECT_EQ(With(gf::FIXY).size(), 10u);
  EXPECT_FALSE(Flags(2, 1) & gf::FIXY);
  EXPECT_TRUE(Flags(2, 1) & gf::FIXX);
  s.Run("fix pp i 4 j 3");
  EXPECT_EQ(With(gf::FIXPP), IJSet({{4, 3}}));
  // Only the fixity bits change.
  EXPECT_EQ(Word(1, 1, gw::FLAGS), 0x408 | gf::FIXX | gf::FIXY);
  EXPECT_EQ(RWord(1, 1, gw::XVEL), 0.0);
}

TEST_F(FixFree, OnlyMarkedGridPoints) {
  s.Run(std::vector<std::string>{"grid 6 3", "mark i 2 j 1", "mark i 4 j 1", "mark i 3 j 2"});
  s.Run("fix x mark i=1,5 j=1");
  // (3,2) is marked too but lies outside j=1, so mark and range must both hold.
  EXPECT_EQ(With(gf::FIXX), IJSet({{2, 1}, {4, 1}}));
  s.Run("free x m");
  EXPECT_TRUE(With(gf::FIXX).empty());
}

TEST_F(FixFree, GridPointsWithAppliedConditionsAreRefused) {
  s.Run("grid 2 2");
  // The records are never built; a non-zero word here is enough for the grid point to count as
  // having an applied condition.
  IA()[GPREC(2, 1) + gw::APPREC] = 99;
  IA()[GPREC(3, 1) + gw::APPREC] = 98;
  const std::string out = s.Run("fix x y pp j 1");
  // The screen shows the first 79 columns of the heading.
  const std::string refusal =
      "\n *** FIX/FREE cannot be used for grid-points with applied velocities (use APPLY\n";
  // Two refused points times two keywords. Pore pressure is not refused, which is why pp reaches
  // all three points of the row below.
  EXPECT_EQ(Count(out, refusal), 4);  // before every refused grid point, for x and for y
  EXPECT_NE(out.find(refusal + "\n     gridpoint:        2       1\n" + refusal +
                     "\n     gridpoint:        3       1\n"),
            std::string::npos);
  // A refusal is only a message: the command goes on with the other points and reports no error
  // code.
  EXPECT_EQ(errs.ierlst, 0);
  EXPECT_EQ(With(gf::FIXX), IJSet({{1, 1}}));
  EXPECT_EQ(With(gf::FIXPP), Box(1, 3, 1, 1));
}

TEST_F(FixFree, KeywordErrors) {
  s.Run("grid 2 2");
  struct Case {
    const char* line;
    int code;
  } cases[] = {
      {"fix", 8}, {"fix q", 4}, {"fix x 5", 4}, {"fix help", 4}, {"fix temperature", 86},
      {"free temperature 20", 86}, {"fix saturation", 78}, {"fix nwpp", 78}, {"fix seepage", 78},
      {"fix x i q", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(Code(c.line), c.code) << c.line;
  // An error stops at its keyword; the keywords before it keep their changes.
  s.Run(std::vector<std::string>{"free x y", "fix y nwpp x"});
  // The free before it clears what the table of cases may have left. Then y is fixed at all 9
  // points, nwpp fails, and x is never reached.
  EXPECT_EQ(With(gf::FIXY).size(), 9u);
  EXPECT_TRUE(With(gf::FIXX).empty());
  EXPECT_TRUE(With(gf::FIXNWPP).empty());
}

TEST_F(FixFree, FlowBitsWithTheirConfiguration) {
  s.Run(std::vector<std::string>{"config gwflow", "grid 2 2"});
  EXPECT_EQ(Code("fix sat i 1 j 1"), 0);
  EXPECT_EQ(With(gf::FIXSAT), IJSet({{1, 1}}));
  EXPECT_EQ(Code("fix seepage"), 78);
  // Groundwater flow alone allows sat; nwpp and seepage need this setting as well.
  cfg.itpflo = 1;
  EXPECT_EQ(Code("fix nwpp seep i 2 j 2"), 0);
  EXPECT_EQ(With(gf::FIXNWPP), IJSet({{2, 2}}));
  EXPECT_EQ(With(gf::SEEPAGE), IJSet({{2, 2}}));
  s.Run("free sat nwpp seepage");
  EXPECT_TRUE(With(gf::FIXSAT | gf::FIXNWPP | gf::SEEPAGE).empty());
}

TEST_F(FixFree, TemperatureValue) {
  s.Run(std::vector<std::string>{"config thermal", "grid 2 2"});
  A()[GPREC(1, 1) + OPTW(cfg.oftemp)] = 5;
  A()[GPREC(1, 1) + OPTW(cfg.ofdtemp)] = 1;
  EXPECT_EQ(Code("fix temperature 20 i=1 j=1"), 0);
  EXPECT_EQ(A()[GPREC(1, 1) + OPTW(cfg.oftemp)], 20.0);
  // The change of temperature is added to the increment already there: 1 + (20 - 5) = 16.
  EXPECT_EQ(A()[GPREC(1, 1) + OPTW(cfg.ofdtemp)], 16.0);
  EXPECT_EQ(A()[GPREC(2, 1) + OPTW(cfg.oftemp)], 0.0);
  EXPECT_EQ(With(gf::FIXTEMP), IJSet({{1, 1}}));
  // Once held, the value goes with every later keyword of the line.
  EXPECT_EQ(Code("fix x temp 30 y i 2 j 1"), 0);
  EXPECT_EQ(A()[GPREC(2, 1) + OPTW(cfg.oftemp)], 30.0);
  // The value is applied again with y, but by then the difference is 30 - 30 = 0, so the increment
  // is not doubled.
  EXPECT_EQ(A()[GPREC(2, 1) + OPTW(cfg.ofdtemp)], 30.0);
  // FREE takes no value: temperature is released first, then 20 fails as a keyword. The
  // temperature itself stays as it was.
  EXPECT_EQ(Code("free temperature 20"), 4);
  EXPECT_TRUE(With(gf::FIXTEMP).empty());
  EXPECT_EQ(A()[GPREC(1, 1) + OPTW(cfg.oftemp)], 20.0);
}

TEST_F(FixFree, StructuralNodesFollowTheirHostGridPoint) {
  s.Run("grid 2 2");
  // A structure block whose node list holds one node hosted by grid point (2,3).
  int32_t block = 0, node = 0;
  // The smallest structure that the command can walk: istpnt leads to the block, whose first word
  // leads to the node.
  GETMEM(A(), IA(), 8, block);
  GETMEM(A(), IA(), 40, node);
  mp.istpnt = block;
  IA()[block] = node;
  // The host is stored as a grid point index, not as the record address that GPREC gives.
  IA()[node + sn::HOST] = GPINDEX(2, 3);
  s.Run("fix y i 2 j 3");
  EXPECT_EQ(IA()[node + sn::FIXY], 1);
  EXPECT_EQ(IA()[node + sn::FIXX], 0);
  // Another grid point is fixed, so the node must not change.
  s.Run("fix x i 1 j 3");
  EXPECT_EQ(IA()[node + sn::FIXX], 0);
  s.Run("free y");
  EXPECT_EQ(IA()[node + sn::FIXY], 0);
}

TEST_F(FixFree, MarkAndUnmark) {
  s.Run("grid 3 3");
  std::string out = s.Run("mark i=2 j=3");
  EXPECT_EQ(With(gf::MARKED), IJSet({{2, 3}}));
  EXPECT_EQ(out.find("Note"), std::string::npos);
  // The x is skipped with a warning and the range still applies.
  out = s.Run("unmark x i=2 j=3");
  EXPECT_NE(out.find(" Warning! items that precede the range are ignored\n\n"), std::string::npos);
  EXPECT_TRUE(With(gf::MARKED).empty());
  out = s.Run("mark");
  EXPECT_NE(out.find(" Note: all grid-points have been marked\n\n"), std::string::npos);
  EXPECT_EQ(With(gf::MARKED), Box(1, 4, 1, 4));
  out = s.Run("unmark j 4");
  EXPECT_EQ(With(gf::MARKED), Box(1, 4, 1, 3));
  out = s.Run("unmark");
  EXPECT_NE(out.find(" Note: all grid-points have been unmarked\n\n"), std::string::npos);
  EXPECT_TRUE(With(gf::MARKED).empty());
  // After the range has begun, a stray word is an error instead of an ignored item.
  EXPECT_EQ(Code("mark i 1 x"), 2);
}

TEST_F(FixFree, NoGrid) {
  EXPECT_EQ(Code("fix x"), 12);
  EXPECT_EQ(Code("mark"), 12);
}

}  // namespace
