// PRINT: i-j table pages and the grid and zone variable listings on a small grid whose
// stresses, forces and flags are written into the grid records by hand.
#include <cmath>
#include <string>
#include <vector>

#include "frame/program.h"
#include "grid/grid_fixture.h"
#include "grid/recaddr.h"
#include "listing/listing.h"
#include "records/mechstate.h"

namespace {

// Puts known values into grid records, runs a PRINT command and compares the table text, including
// column positions, blank cells and the power of ten in the title. Tests that write records build
// the grid first, then write through A(), IA() and Flags() at GPREC(i, j) plus a word offset, and
// read the listing back through Out. Zone tables have one column and one row less than grid-point
// tables of the same grid. The IjTable tests call the scaling and code-text functions directly,
// without a grid.
class Print : public GridTest {
 protected:
  void SetUp() override {
  }
  // Gives all four triangles of a zone the same stress, so the zone value in the listing equals
  // the number passed in, however the triangles are combined into an average.
  void Stress(int i, int j, double sxx, double syy, double sxy, double szz = 0) {
    for (int t = 0; t < 4; ++t) {
      A()[GPREC(i, j) + gw::TRI_SXX(t)] = Real(sxx);
      A()[GPREC(i, j) + gw::TRI_SYY(t)] = Real(syy);
      A()[GPREC(i, j) + gw::TRI_SXY(t)] = Real(sxy);
      A()[GPREC(i, j) + gw::TRI_SZZ(t)] = Real(szz);
    }
  }
};

TEST(IjTable, ScaleExponent) {
  // The exponent is the power of ten that leaves one digit before the point, judged after rounding
  // to the three decimals of a cell. 999.95 over 10^2 is 9.9995, which would print as 10.000, so
  // it gets 3; 9.998 still fits and keeps 0. Zero gives 0, which means no multiplier.
  const struct {
    double vmax;
    int k;
  } cases[] = {{12345, 4}, {12000, 4}, {0.05, -2}, {0.1, -1}, {999.95, 3}, {1, 0},
               {9.9995, 1}, {9.998, 0}, {0, 0}, {0.001, -3}, {1e-7, -7}};
  for (const auto& c : cases) EXPECT_EQ(IJSCALE(c.vmax), c.k) << c.vmax;
}

TEST(IjTable, CodeTexts) {
  // The skewed flag matters only where the text ends in X or Y: X turns into Sh and Y into N,
  // while B stays. Sh is one letter longer, so the letters before it may move left, as code 119
  // shows, but the cell stays nine characters wide. Codes 0 and 138 give a blank cell.
  const struct {
    int code;
    bool skewed;
    const char* text;
  } cases[] = {
      {1, false, "         "}, {2, false, "      -  "}, {4, false, "      M  "},
      {5, false, "      .  "},  {6, false, "      X  "}, {7, false, "      Y  "},
      {8, false, "      B  "},  {9, false, "     pp  "}, {13, false, "      T  "},
      {36, false, "  TSppB  "}, {37, false, "      L  "}, {41, false, "     Rs  "},
      {42, false, "      G  "}, {74, false, "      E  "}, {106, false, "     EG  "},
      {119, false, " EGTppX  "}, {119, true, "EGTppSh  "}, {137, false, "EGTSppB  "},
      {137, true, "EGTSppB  "}, {6, true, "     Sh  "}, {7, true, "      N  "},
      {34, true, "  TSppSh "},  {34, false, "  TSppX  "},
      {135, true, "EGTSppSh "}, {0, false, "         "}, {138, false, "         "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IJCODETXT(c.code, c.skewed), std::string(c.text).substr(0, 9)) << c.code;
}

TEST_F(Print, ZoneStressTableWithMultiplier) {
  // The list after the size names the null zones, here (2, 2).
  Build(3, 2, {{2, 2}});
  // The values run from -1000 at (1, 1) to -6000 at (3, 2), row by row. The null zone gets -5000
  // too, yet its cell must come out blank.
  for (int j = 1; j <= 2; ++j)
    for (int i = 1; i <= 3; ++i) Stress(i, j, -1000.0 * (i + 3 * (j - 1)), 0, 0);
  // The largest size is now 12000, so the exponent is 4: -4000 prints as -0.400 and -12000 as
  // -1.200.
  Stress(3, 2, -12000, 0, 0);
  const std::string out = Out("print sxx");
  EXPECT_EQ(out, JoinLines({
                     "    xx stress        (multiply values below by 10^  4)",
                     "",
                     "     I   1        2        3",
                     "  J",
                     "   2    -0.400            -1.200",
                     "   1    -0.100   -0.200   -0.300",
                     "",
                     "",
                 }));
}

// One infinite or NaN value shows as itself; the other cells keep the multiplier of the
// largest finite value, in a zone and in a grid-point listing.
TEST_F(Print, NonFiniteCellLeavesTheOthersScaled) {
  // HUGE_VAL is infinity where the floating-point type has one.
  const double inf = HUGE_VAL;
  const struct {
    const char* line;
    bool zone;
    double value;
    const char* cell;
  } cases[] = {
      {"print sxx", true, inf, " Infinity"},
      {"print sxx", true, -inf, "-Infinity"},
      {"print sxx", true, std::nan(""), "      NaN"},
      {"print xdisp", false, inf, " Infinity"},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh grid, so the non-finite value of the case before it is gone.
    Build(2, 1);
    for (int i = 1; i <= 2; ++i) {
      Stress(i, 1, -1.5e5, 0, 0);
      for (int j = 1; j <= 2; ++j) A()[GPREC(i, j) + gw::XDISP] = Real(-1.5e5);
    }
    // Only the second cell is replaced; the first keeps -1.5e5, which alone must decide the
    // exponent 5 and print as -1.500.
    if (c.zone)
      Stress(2, 1, c.value, 0, 0);
    else
      A()[GPREC(2, 1) + gw::XDISP] = Real(c.value);
    const std::string out = Out(c.line);
    EXPECT_NE(out.find("(multiply values below by 10^  5)\n"), std::string::npos) << c.cell << out;
    // The non-finite text takes the same nine characters as a number, so it can be joined directly
    // to the cell before it.
    EXPECT_NE(out.find(std::string("   1    -1.500") + c.cell), std::string::npos)
        << c.cell << out;
  }
}

TEST_F(Print, PagesFollowTheColumnsSetting) {
  // 19 zones make 20 grid points in a row, with x from 0 to 19 and so a multiplier of 10^1.
  Build(19, 1);
  // Default width 80: 8 columns a page, i = 1-8, 9-16, 17-20.
  std::string out = Out("print x");
  EXPECT_NE(out.find("    x coordinate     (multiply values below by 10^  1)\n\n     I   1        2"),
            std::string::npos);
  EXPECT_NE(out.find("     I   9       10       11       12       13       14       15       16\n"),
            std::string::npos);
  EXPECT_NE(out.find("     I  17       18       19       20\n  J\n"
                     "   2     1.600    1.700    1.800    1.900\n"
                     "   1     1.600    1.700    1.800    1.900\n\n"),
            std::string::npos);
  // No page may start at column 8, which would repeat the last column of the page before.
  EXPECT_EQ(out.find("     I   8"), std::string::npos);
  // A row takes 5 characters plus 9 for each column. 14 columns need 131, which fits in 132, so
  // the second page starts at 15.
  prg.ncols = 132;
  out = Out("print y i=1,20");
  EXPECT_NE(out.find("     I  15       16       17       18       19       20\n"), std::string::npos);
  EXPECT_NE(out.find("    y coordinate\n\n     I   1"), std::string::npos);  // no multiplier
  // Six columns need 59 characters and seven would need 68, so 65 gives six a page and the last
  // page starts at 19.
  prg.ncols = 65;
  out = Out("print y");
  EXPECT_NE(out.find("     I  19       20\n"), std::string::npos);
  // The width is a global setting, so it goes back to 80 once the test is done.
  prg.ncols = 80;
}

TEST_F(Print, FixityCodes) {
  Build(2, 1);
  // Each FIX adds to what is already fixed: x and y together show as B, and y with pore pressure
  // as ppY. A free grid point shows a dot.
  s.Run({"fix x i=1 j=1", "fix x y i=2 j=1", "fix x i=3 j=1", "fix y pp i=3 j=2"});
  // Local axes turn the X of grid point (3, 1) into Sh. The null grid point below shows a blank
  // instead of the dot for a free one.
  Flags(3, 1) |= gf::LOCALAX;
  Flags(1, 2) |= gf::NULLGP;
  EXPECT_EQ(Out("print fix"), JoinLines({
                                  "    fixed points",
                                  "",
                                  "     I   1        2        3",
                                  "  J",
                                  "   2                .      ppY",
                                  "   1       X        B       Sh",
                                  "",
                                  "",
                              }));
}

TEST_F(Print, ReactionsAreUnbalancedForcesOfFixedGridPoints) {
  Build(1, 1);
  s.Run("fix x y i=1 j=1");
  s.Run("fix y i=2 j=1");
  // Grid point 2 has an x force of 20 but is fixed in y only, so its x reaction must be 0. The y
  // forces are -20 and -40, both fixed, and print as -2.000 and -4.000 times 10.
  for (int i = 1; i <= 2; ++i) {
    A()[GPREC(i, 1) + gw::XUNBAL] = Real(10 * i);
    A()[GPREC(i, 1) + gw::YUNBAL] = Real(-20 * i);
  }
  A()[GPREC(1, 2) + gw::XUNBAL] = 7;  // free: no reaction
  std::string out = Out("print xreaction yreaction j=1");
  EXPECT_NE(out.find("    x reaction       (multiply values below by 10^  1)\n\n     I   1        2\n  J\n"
                     "   1     1.000    0.000\n"),
            std::string::npos);
  EXPECT_NE(out.find("    y reaction       (multiply values below by 10^  1)\n\n     I   1        2\n  J\n"
                     "   1    -2.000   -4.000\n"),
            std::string::npos);
  // Axisymmetry: times the radius; on the axis a quarter of the next grid point's x.
  cfg.iaxsym = 1;
  A()[GPREC(2, 1) + gw::X] = 2;
  out = Out("print yreaction j=1");
  EXPECT_NE(out.find("   1    -1.000   -8.000\n"), std::string::npos);
}

TEST_F(Print, ZoneQuantitiesByName) {
  Build(2, 1);
  // Chosen for round results: the mean is -7, half the difference -3 and the shear 4, so the
  // circle radius is 5. That gives -12 and -2, with the most compressive stress as the major one.
  // The angle is half of 126.87, or 63.43 degrees.
  Stress(1, 1, -10, -4, 4, -6);
  Stress(2, 1, -1, -5, 0, -2);
  // Effective stress adds the pore pressure to the normal stress, so -10 becomes -7, and leaves
  // the shear stress alone.
  A()[GPREC(1, 1) + gw::PP] = 3;
  // Without a flow configuration gpp falls back to the zone pore pressure, which is why its table
  // has two columns and not three. The last entries check the title only.
  struct Case {
    const char* line;
    const char* expect;
  } cases[] = {
      {"print sig1", "    major stress     (multiply values below by 10^  1)\n\n     I   1        2\n  J\n"
                     "   1    -1.200   -0.500\n"},
      {"print sig2", "   1    -2.000   -1.000\n"},
      {"print theta", "    stress angle     (multiply values below by 10^  1)\n\n     I   1        2\n"
                      "  J\n   1     6.343    0.000\n"},
      {"print sdif", "   1     1.000    0.400\n"},
      {"print szz", "   1    -6.000   -2.000\n"},
      {"print esxx", "   1    -7.000   -1.000\n"},
      {"print esxy", "   1     4.000    0.000\n"},
      {"print asyy", "    yy stress(A)\n"},
      {"print gpp", "    pore press.\n\n     I   1        2\n  J\n   1     3.000    0.000\n"},
      {"print zpp", "    pore press.\n"},
      {"print ssr3d", "    shr. s. rate\n"},
      {"print vsi", "    vol. s. inc.\n"},
  };
  for (const auto& c : cases) {
    const std::string o = Out(c.line);
    EXPECT_NE(o.find(c.expect), std::string::npos) << c.line << "\n" << o;
  }
}

TEST_F(Print, NullRecordsShowBlanks) {
  // GRID alone is enough for this test: the zones are still null, and no value is left to set a
  // scale.
  GridTest::s.Run("grid 2 1");
  // Every zone and grid point null: blank cells, no multiplier.
  EXPECT_EQ(Out("print sxx x"), JoinLines({
                                    "    xx stress",
                                    "",
                                    "     I   1        2",
                                    "  J",
                                    "   1",
                                    "",
                                    "    x coordinate",
                                    "",
                                    "     I   1        2        3",
                                    "  J",
                                    "   2",
                                    "   1",
                                    "",
                                    "",
                                }));
}

TEST_F(Print, SeveralItemsShareOneRange) {
  Build(3, 3);
  Stress(1, 1, -1, -2, 0);
  Stress(2, 1, -3, -4, 0);
  // The range after the last item holds for both tables. Zone 3 lies outside it, so its column is
  // missing.
  const std::string out = Out("print sxx syy i=1,2 j=1");
  EXPECT_EQ(out, JoinLines({"    xx stress", "", "     I   1        2", "  J", "   1    -1.000   -3.000", "",
                        "    yy stress", "", "     I   1        2", "  J", "   1    -2.000   -4.000", "",
                        ""}));
}

TEST_F(Print, DampingTables) {
  Build(1, 1);
  // The kind is an integer word and goes through IA(), the factor a real word and goes through
  // A(). Kind 2 prints as C and kind 3 as R; the untouched grid points show L and a factor of 0.8.
  IA()[GPREC(2, 2) + gw::DAMPK] = 2;
  IA()[GPREC(1, 2) + gw::DAMPK] = 3;
  A()[GPREC(1, 1) + gw::DAMPC] = Real(0.5);
  EXPECT_EQ(Out("print st_damp"), JoinLines({
                                      "    st_damp type",
                                      "",
                                      "     I   1        2",
                                      "  J",
                                      "   2       R        C",
                                      "   1       L        L",
                                      "",
                                      "    st_damp fac.     (multiply values below by 10^ -1)",
                                      "",
                                      "     I   1        2",
                                      "  J",
                                      "   2     8.000    8.000",
                                      "   1     5.000    8.000",
                                      "",
                                      "",
                                  }));
  // Without CONFIG dynamic: one kind table of "-".
  EXPECT_EQ(Out("print dy_damp j=1"), JoinLines({
                                          "    dy_damp type",
                                          "",
                                          "     I   1        2",
                                          "  J",
                                          "   1       -        -",
                                          "",
                                          "",
                                      }));
}

// A range that selects zones (region, nmregion, a polygon) lists the damping of every corner
// of its zones: the grid points of the index range of the same zones. 4 x 4 grid of unit
// zones, an outline of marks round zones (2..3, 2..3).
TEST_F(Print, DampingOfAZoneSelectionReachesTheCornersOfItsZones) {
  Build(4, 4);
  // The marks close a box from grid point 2 to 4 in both directions. The polygon of table 1 runs
  // from 1.2 to 2.8.
  s.Run(std::vector<std::string>{"mark i 2 4 j 2", "mark i 2 4 j 4", "mark i 2 j 2 4",
                                 "mark i 4 j 2 4", "table 1 1.2 1.2 2.8 1.2 2.8 2.8 1.2 2.8"});
  for (int j = 1; j <= 5; ++j)
    for (int i = 1; i <= 5; ++i) A()[GPREC(i, j) + gw::DAMPC] = Real(0.1 * i + 0.01 * j);
  const std::string all = "     I   1        2        3        4        5\n";
  // Zones 2 to 3 have grid points 2 to 4, one more than the last zone. The box of nmregion is the
  // whole grid, so even grid point (3, 3), which touches only zones inside the outline, is listed.
  const struct {
    const char* range;
    const char* index;    // the same grid points as an index range
    std::string columns;  // the column line of the listing
  } cases[] = {
      {"region 3 3", "i 2 4 j 2 4", "     I   2        3        4\n"},
      {"nmregion 3 3", "i 1 5 j 1 5", all},
      {"region table 1", "i 1 5 j 1 5", all},  // a polygon's box is every zone
  };
  for (const auto& c : cases)
    for (const std::string item : {"print st_damp ", "print dy_damp "}) {
      const std::string got = Out(item + c.range);
      // The index range serves as the reference. The check after it on the column line is still
      // needed, because two listings that were wrong in the same way would agree.
      EXPECT_EQ(got, Out(item + c.index)) << item << c.range;
      EXPECT_NE(got.find(c.columns), std::string::npos) << item << c.range << ":\n" << got;
    }
}

TEST_F(Print, CreepVelocities) {
  Build(1, 1);
  A()[GPREC(2, 1) + gw::XVEL] = Real(0.25);
  EXPECT_NE(Out("print xvel j=1").find("   1     0.000    2.500\n"), std::string::npos);
  // In creep the velocity is divided by the creep timestep: 0.25 over 100 is 2.5e-3, so the digits
  // stay 2.500 and only the exponent moves from -1 to -3.
  cfg.icreep = 1;
  sc.crdt = 100;
  EXPECT_NE(Out("print xvel j=1").find("(multiply values below by 10^ -3)\n\n     I   1        2\n"
                                       "  J\n   1     0.000    2.500\n"),
            std::string::npos);
}

TEST_F(Print, ExtraVariables) {
  // Two words appended to every grid record.
  s.Run("config extra 2");
  Build(2, 1, {{2, 1}});
  for (int j = 1; j <= 2; ++j)
    for (int i = 1; i <= 3; ++i) A()[GPREC(i, j) + OPTW(cfg.ofextra) + 1] = Real(i + 10 * j);
  // Zones 1..nx by 1..ny; the null zone shows its value.
  EXPECT_EQ(Out("print ex_2 zone"), JoinLines({
                                        "    Extra #  2       (multiply values below by 10^  1)",
                                        "",
                                        "     I   1        2",
                                        "  J",
                                        "   1     1.100    1.200",
                                        "",
                                        "",
                                    }));
  // Without the word "zone" the listing covers the grid points, so column 3 and row 2 exist: 23
  // and 13 print as 2.300 and 1.300.
  const std::string gp = Out("print ex_2 i=3");
  EXPECT_NE(gp.find("     I   3\n  J\n   2     2.300\n   1     1.300\n"), std::string::npos);
  // Only two extra words were configured, so number 3 is refused with a message.
  EXPECT_NE(Out("print ex_3").find(" *** bad ID number for EXtra grid variable"), std::string::npos);
}

TEST_F(Print, CreepLogTimesAccumulateFromTheOldestChange) {
  // Each SET crdt is logged with the step count of that moment. The count is moved by hand instead
  // of running steps, so the times follow from the log alone: 10 x 5 = 50, then 50 + 20 x 8 = 210.
  s.Run("set crdt 5");
  sc.ncycle = 10;
  s.Run("set crdt 8");
  sc.ncycle = 30;
  s.Run("set crdt 100");
  const std::string out = Out("print creep");
  // 10 steps of 5, then 20 steps of 8.
  EXPECT_NE(out.find("  Step number  Creep timestep     Time\n"
                     "  -----------  --------------     ----\n"
                     "          0       5.0000E+00   0.0000E+00\n"
                     "         10       8.0000E+00   5.0000E+01\n"
                     "         30       1.0000E+02   2.1000E+02\n\n"),
            std::string::npos)
      << out;
}

TEST_F(Print, ConfiguredFields) {
  s.Run("config gwflow thermal");
  Build(2, 1);
  // The null grid point leaves a blank at the end of row 1, so the rows with j=1 end after two
  // values.
  Flags(3, 1) |= gf::NULLGP;
  for (int j = 1; j <= 2; ++j)
    for (int i = 1; i <= 3; ++i) {
      // The value carries both indexes: grid point (1, 2) holds 102 and prints as 1.020 times 100.
      A()[GPREC(i, j) + OPTW(cfg.ofgpp)] = Real(100 * i + j);
      A()[GPREC(i, j) + OPTW(cfg.oftemp)] = Real(20 + i);
    }
  // GRID gives every grid point saturation 1.
  EXPECT_NE(Out("print saturation j=1").find("   1     1.000    1.000\n"), std::string::npos);
  EXPECT_NE(Out("print gpp j=2").find("    pore press.      (multiply values below by 10^  2)\n\n"
                                      "     I   1        2        3\n  J\n"
                                      "   2     1.020    2.020    3.020\n"),
            std::string::npos);
  // With flow configured, pp still reads the zone word, which is zero here, and not the grid-point
  // pressures written above.
  EXPECT_NE(Out("print pp j=1").find("   1     0.000    0.000\n"), std::string::npos);  // zone word 22
  EXPECT_NE(Out("print temp j=1").find("   1     2.100    2.200\n"), std::string::npos);
  // Head = y - datum - pp / (rhow gy): zone centres at y = 0.5.
  mset.rhow = 1000;
  s.Run("set gravity 10");
  // Only zone 1 has a pressure. It adds 2e4 / (1000 x 10) = 2 to the height of 0.5 and gives 2.5,
  // while zone 2 stays at 0.5.
  A()[GPREC(1, 1) + gw::PP] = Real(2e4);
  EXPECT_NE(Out("print head").find("   1     2.500    0.500\n"), std::string::npos);
  // Without two-phase flow the two-phase grid-point fields show "-".
  EXPECT_NE(Out("print vga j=1").find("   1       -        -\n"), std::string::npos);
}

TEST_F(Print, FlowFieldsNeedAFlowConfiguration) {
  Build(1, 1);
  // Without flow these fields print "-" in each cell and raise no error, whereas temperature
  // without thermal ends in code 86.
  EXPECT_NE(Out("print saturation j=1").find("   1       -        -\n"), std::string::npos);
  EXPECT_NE(Out("print fmod j=2").find("   2       -        -\n"), std::string::npos);
}

TEST_F(Print, ItemErrors) {
  Build(1, 1);
  // An unknown word after a good item still gives code 4. No thermal or extra option is
  // configured, so temperature and ex_1 have codes of their own, and ex_z fails earlier on its
  // missing number. A range without an item and the bare letter s are both accepted.
  const struct {
    const char* line;
    int code;
  } cases[] = {
      {"print", 8}, {"print ?", 8}, {"print qqq", 4}, {"print memory qqq", 4},
      {"print temperature", 86}, {"print ex_1", 206}, {"print ex_z", 2}, {"print i=1", 0},
      {"print s", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Code(c.line), c.code) << c.line;
}

}  // namespace
