/*
 * Drives the GRID command through s.Run and checks its effect on the zone and grid-point counts,
 * the record offsets, the free pointer and the words of the grid-point records. An accepted
 * command lays out one record per grid point, one more than the zones in each direction. A refused
 * one must leave the counts and the free pointer untouched, so a later, valid GRID still works.
 * Once a grid exists, NEW has to run before another is accepted.
 */
#include "frame/mainarray.h"
#include "grid/grid_fixture.h"
#include "grid/recaddr.h"
#include "models/modelif.h"

namespace {

class Grid : public GridTest {};

TEST_F(Grid, OneZoneGridStartsAsANullUnitSquare) {
  s.Run("grid 1 1");
  EXPECT_EQ(grd.izones, 1);
  EXPECT_EQ(grd.jzones, 1);
  EXPECT_EQ(grd.igpts, 2);
  EXPECT_EQ(grd.jgpts, 2);
  const int32_t w = cfg.igrwid;
  // The offsets are strides in words: w to the next i, a full row of igpts = 2 records to the next
  // j, and their sum to the diagonal neighbour.
  EXPECT_EQ(grd.ioffi, w);
  EXPECT_EQ(grd.ioffj, 2 * w);
  EXPECT_EQ(grd.ioffij, 3 * w);
  for (int j = 1; j <= 2; ++j)
    for (int i = 1; i <= 2; ++i) {
      EXPECT_EQ(RWord(i, j, gw::X), i - 1);
      EXPECT_EQ(RWord(i, j, gw::Y), j - 1);
      EXPECT_EQ(Word(i, j, gw::FLAGS), 0x408);
      EXPECT_EQ(Word(i, j, gw::MODEL), 1);
      EXPECT_EQ(Word(i, j, gw::DAMPK), 1);
      // 0.8 has no exact binary form, so this needs a tolerance; the values 0, 1 and 2 compare
      // exactly.
      EXPECT_NEAR(RWord(i, j, gw::DAMPC), 0.8, 1e-7);
      for (int k : {gw::XLS, gw::YLS, gw::XVEL, gw::YVEL, gw::XDISP, gw::YDISP, gw::DENS})
        EXPECT_EQ(RWord(i, j, k), 0.0) << k;
      for (int t = 0; t < 4; ++t) EXPECT_EQ(RWord(i, j, gw::TRI_SXX(t)), 0.0);
      EXPECT_EQ(Word(i, j, gw::PROPS), 0);
      EXPECT_EQ(Word(i, j, gw::GROUP), 0);
    }
  // The records are one block right after the plug-in model table.
  EXPECT_EQ(mp.igroff, 1 + ndllmx);
  EXPECT_EQ(mp.mfree, 2 + ndllmx + 4 * w);
}

TEST_F(Grid, OptionFieldsOfConfiguredOptions) {
  s.Run(std::vector<std::string>{"config gwflow dynamic", "grid 2 3"});
  // 2 x 3 zones have 3 x 4 grid points, and the last row and column must be initialised too.
  for (int j = 1; j <= 4; ++j)
    for (int i = 1; i <= 3; ++i) {
      const int32_t rs = GPREC(i, j);
      EXPECT_EQ(IA()[rs + OPTW(cfg.ofgwmod)], 1);
      EXPECT_EQ(A()[rs + OPTW(cfg.ofsat)], Real(1.0));
      EXPECT_EQ(IA()[rs + OPTW(cfg.ofzmstep)], 1);
      EXPECT_EQ(IA()[rs + OPTW(cfg.ofgmstep)], 1);
      EXPECT_EQ(A()[rs + OPTW(cfg.ofrayv1)], Real(1.0));
      EXPECT_EQ(A()[rs + OPTW(cfg.ofrayv2)], Real(1.0));
      EXPECT_EQ(IA()[rs + OPTW(cfg.ofdmpknd)], 3);
      // Rounding 0.8 to Real first allows an exact comparison in either precision.
      EXPECT_EQ(A()[rs + OPTW(cfg.ofdmpcof)], Real(0.8));
      EXPECT_EQ(A()[rs + OPTW(cfg.ofgpp)], 0.0);  // a field GRID leaves alone
      EXPECT_EQ(Word(i, j, gw::FLAGS), 0x408);
    }
  EXPECT_EQ(RWord(3, 4, gw::X), 2.0);
  EXPECT_EQ(RWord(3, 4, gw::Y), 3.0);
}

TEST_F(Grid, RefusalsLeaveTheGridStateAsItWas) {
  struct Case {
    const char* line;
    int code;
  } cases[] = {
      {"grid 3", 8}, {"grid", 8}, {"grid x 3", 2}, {"grid 3 2.5", 2},
      {"grid 0 0", 2}, {"grid -2 4", 2}, {"grid 4 0", 2},
  };
  for (const auto& c : cases) {
    // Read again for each case, so a leak is reported against the line that caused it.
    const int32_t mfree = mp.mfree;
    s.Run(c.line);
    EXPECT_EQ(errs.ierlst, c.code) << c.line;
    EXPECT_EQ(grd.izones, 0) << c.line;
    EXPECT_EQ(grd.jzones, 0) << c.line;
    EXPECT_EQ(mp.mfree, mfree) << c.line;
  }
  // After every refusal a grid is still accepted.
  s.Run("grid 2 2");
  EXPECT_EQ(grd.izones, 2);
}

TEST_F(Grid, SecondGridIsRefusedAndTheFirstKept) {
  s.Run("grid 2 2");
  // GRID would put X = 1 here; 7.5 survives only if the refused command does not initialise the
  // records again.
  A()[GPREC(2, 2) + gw::X] = 7.5;
  const int32_t mfree = mp.mfree;
  std::string out = s.Run("grid 5 5");
  EXPECT_NE(out.find(" *** Cannot re-define grid at this stage.\n"
                     "     Type \"new\" to start a new problem\n\n"),
            std::string::npos);
  EXPECT_EQ(grd.izones, 2);
  EXPECT_EQ(mp.mfree, mfree);
  EXPECT_EQ(RWord(2, 2, gw::X), 7.5);
  s.Run(std::vector<std::string>{"new", "grid 5 5"});
  EXPECT_EQ(grd.izones, 5);
}

// With 3000 as the size, 21 * 21 * 45 = 19845 words cannot fit, while the 6 * 6 * 45 = 1620 words
// of a 5 x 5 grid do.
class SmallArray : public GridTest {
 protected:
  SmallArray() : GridTest(3000) {}
};

TEST_F(SmallArray, TooManyZonesThenASmallerGrid) {
  const int32_t mfree = mp.mfree;
  s.Run("grid 20 20");  // 441 records of 45 words
  EXPECT_EQ(errs.ierlst, 10);
  EXPECT_EQ(grd.izones, 0);
  EXPECT_EQ(mp.mfree, mfree);
  // Requests beyond any integer count of entries, up to the largest counts.
  for (const char* line : {"grid 100000 100000", "grid 2147483647 1", "grid 1 2147483647",
                           "grid 2147483647 2147483647"}) {
    // Every line expects the same code, so one left by the previous line must not satisfy the
    // check.
    errs.ierlst = 0;
    s.Run(line);
    EXPECT_EQ(errs.ierlst, 10) << line;
    EXPECT_EQ(grd.izones, 0) << line;
    EXPECT_EQ(mp.mfree, mfree) << line;
  }
  s.Run("grid 5 5");
  EXPECT_EQ(grd.izones, 5);
  EXPECT_EQ(grd.jzones, 5);
}

TEST_F(SmallArray, TheLastEntryFitsExactly) {
  // 36 records of 45 words fill the array up to its last entry but one.
  const int32_t need = 36 * cfg.igrwid;
  // What remains after the pad is meant for the 6 x 6 records alone, which puts the size check at
  // its limit.
  const int32_t spare = marr.mainsz - mp.mfree - need;
  int32_t pad = 0;
  GETMEM(A(), IA(), spare, pad);
  // If the pad itself failed, the grid would meet a nearly empty array and the test would prove
  // nothing.
  ASSERT_FALSE(ERRFLG());
  s.Run("grid 5 5");
  EXPECT_EQ(grd.izones, 5);
}

}  // namespace
