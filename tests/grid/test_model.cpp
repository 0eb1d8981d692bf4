/*
 * Drives the MODEL command through whole command lines and then reads zone records, flags and the
 * free-memory mark to see what it changed. A zone holds a model number and a property-block
 * address, with a further pair for fluid and for thermal models when those are configured.
 * Assigning a model takes or frees blocks, and the flags of the surrounding grid points must then
 * agree with the zones. Configuration comes before the grid, and the memory tests lower the free
 * space only once the grid exists.
 */
#include <string>
#include <vector>

#include "frame/mainarray.h"
#include "grid/model_fixture.h"
#include "grid/recaddr.h"
#include "testutil.h"

namespace {

using testutil::Count;

class Model : public ModelTest {
 protected:
  // Leaves exactly n entries that GETMEM can still give out.
  void LeaveFree(int32_t n) { mp.mfree = marr.mainsz - n; }
};

TEST_F(Model, EveryBuiltInModelGetsItsBlock) {
  // Creep has to be on before the loop, because visc, power, wipp and cwipp are otherwise refused
  // with code 130.
  cfg.icreep = 1;
  s.Run("grid 16 1");
  const char* names[] = {"null", "elastic", "mohr", "aniso", "ubiq", "ss", "visc", "power",
                         "wipp", "dy", "cam", "druck", "cwipp", "pwipp", "cvisc", "subiq"};
  // Block length of each model in the order of names. Null has length 0, so its zone keeps a zero
  // block address.
  const int32_t sizes[] = {0, 5, 13, 17, 18, 16, 5, 8, 11, 21, 17, 14, 21, 19, 19, 38};
  for (int m = 1; m <= 16; ++m) {
    const int32_t before = mp.mfree;
    // Model m goes into zone m, which is still null. No old block is released, so the rise in
    // mfree is the new block alone.
    ASSERT_EQ(Code(std::string("model ") + names[m - 1] + " i " + std::to_string(m)), 0);
    EXPECT_EQ(Word(m, 1, gw::MODEL), m) << names[m - 1];
    EXPECT_EQ(mp.mfree - before, sizes[m - 1]) << names[m - 1];
    EXPECT_EQ(Word(m, 1, gw::PROPS) != 0, m != 1) << names[m - 1];
  }
}

TEST_F(Model, SameModelKeepsPropertiesAnotherStartsFromZero) {
  s.Run(std::vector<std::string>{"grid 2 1", "model elastic", "prop shear 1e8 bulk 2e8"});
  s.Run("model elastic");
  EXPECT_EQ(Prop(1, 1, 0), 1e8);
  EXPECT_EQ(Prop(2, 1, 1), 2e8);
  // Moving zone 1 from the 5-word elastic block to the 13-word mohr block must not carry old
  // values over; zone 2 lies outside the range and keeps its shear of 1e8.
  s.Run("model mohr i 1");
  EXPECT_EQ(Word(1, 1, gw::MODEL), 3);
  for (int k = 0; k < 13; ++k) EXPECT_EQ(Prop(1, 1, k), 0.0) << k;
  EXPECT_EQ(Prop(2, 1, 0), 1e8);
  // The step through null gives up the elastic block, so the second name counts as a new
  // assignment and starts from zeros.
  s.Run(std::vector<std::string>{"model null i 2", "model elastic i 2"});
  EXPECT_EQ(Prop(2, 1, 0), 0.0);
  EXPECT_EQ(Prop(2, 1, 1), 0.0);
}

TEST_F(Model, NullFlagsFollowTheZones) {
  s.Run("grid 3 2");
  EXPECT_EQ(Code("model elastic i 1 j 1"), 0);
  // Zone (1,1) has the corners (1,1), (2,1), (1,2) and (2,2). The other 8 of the 12 grid points
  // touch no elastic zone and stay flagged.
  EXPECT_EQ(With(gf::NULLGP), IJSet({{3, 1}, {4, 1}, {3, 2}, {4, 2}, {1, 3}, {2, 3}, {3, 3},
                                     {4, 3}}));
  s.Run("model elastic");
  EXPECT_TRUE(With(gf::NULLGP).empty());
  // Nonzero values are planted in a zone and at a grid point so that the zeros read after "model
  // null" prove a reset.
  for (int k = gw::SIG; k <= gw::TRI_SZZ(3); ++k) A()[GPREC(2, 2) + k] = 5;
  for (int k : {gw::XVEL, gw::YVEL, gw::XDISP, gw::YDISP}) A()[GPREC(3, 3) + k] = 7;
  s.Run("model null");
  EXPECT_EQ(With(gf::NULLGP), Box(1, 4, 1, 3));
  for (int k = gw::SIG; k <= gw::TRI_SZZ(3); ++k) EXPECT_EQ(RWord(2, 2, k), 0.0) << k;
  for (int k : {gw::XVEL, gw::YVEL, gw::XDISP, gw::YDISP}) EXPECT_EQ(RWord(3, 3, k), 0.0) << k;
  for (int j = 1; j <= 2; ++j)
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(Word(i, j, gw::PROPS), 0);
  // Without gwflow the no-fluid bit is left as GRID made it.
  EXPECT_EQ(With(gf::NOFLUID), Box(1, 4, 1, 3));
}

TEST_F(Model, NotnullOnANullGridSelectsNothing) {
  s.Run("grid 2 2");
  // The filter looks at the models in place before the command, so a new grid offers no zone and
  // elastic is not applied.
  const std::string out = s.Run("model elastic notnull");
  EXPECT_NE(out.find(" Warning: All zones are null zones\n"), std::string::npos);
  EXPECT_EQ(Word(1, 1, gw::MODEL), 1);
  EXPECT_EQ(s.Run("model elastic").find("Warning"), std::string::npos);
  EXPECT_EQ(Word(2, 2, gw::MODEL), 2);
}

TEST_F(Model, Refusals) {
  // No grid exists yet, which gives code 12 whatever the model name.
  EXPECT_EQ(Code("model elastic"), 12);
  s.Run("grid 2 2");
  struct Case {
    const char* line;
    int code;
  } cases[] = {
      {"model foo", 11},          {"model", 11},           {"model i 1 2", 11},
      {"model d", 11},            {"model dll elastic", 11}, {"model visc", 130},
      {"model power i 1", 130},   {"model wipp", 130},     {"model cwipp", 130},
      {"model gw_linear", 78},    {"model th_iso", 86},    {"model elastic foo", 11},
      // Without CONFIG cppudm MODEL LOAD prints its TALO message alone, like a failed load.
      {"model load lib.so", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Code(c.line), c.code) << c.line;
  // The names before the failing one keep their effect, with their flags.
  EXPECT_EQ(Word(1, 1, gw::MODEL), 2);
  // "model elastic foo" fails on its second name, yet elastic has already reached the whole grid
  // and cleared the null flags.
  EXPECT_TRUE(With(gf::NULLGP).empty());
  const std::string out = s.Run("model foo");
  EXPECT_NE(out.find("\n    Standard models ...\n    ---------------\nnull                    (null)\n"
                     "elastic                 (elastic)\n"),
            std::string::npos);
  EXPECT_NE(out.find("subiquitous             (subiquitous)\n    Currently loaded DLL models"),
            std::string::npos);
  EXPECT_NE(out.find(" *** One of the models given above must be specified\n"), std::string::npos);
}

TEST_F(Model, PlaneStressAndAxisymmetry) {
  s.Run("grid 3 3");
  cfg.ipstrs = 1;
  for (const char* ok : {"model elastic", "model aniso", "model ss", "model null"})
    EXPECT_EQ(Code(ok), 0) << ok;
  for (const char* bad : {"model mohr", "model ubiq", "model druck", "model cam"})
    EXPECT_EQ(Code(bad), 93) << bad;
  cfg.ipstrs = 0;
  cfg.iaxsym = 1;
  const std::string warn =
      "\n Warning: Axisymmetric mode should only be used for\n          angle of anistropy = 0\n";
  EXPECT_EQ(Count(s.Run("model mohr"), warn), 0);
  EXPECT_EQ(Count(s.Run("model aniso ubiq"), warn), 2);  // once per name, not per zone
  // Names on one line are applied in turn, so ubiq, number 5, replaces aniso.
  EXPECT_EQ(Word(1, 1, gw::MODEL), 5);
}

TEST_F(Model, FluidModelsUnderGwflow) {
  s.Run("config gwflow");
  s.Run("grid 2 1");
  const int32_t before = mp.mfree;
  EXPECT_EQ(Code("model elastic i 1"), 0);
  EXPECT_EQ(mp.mfree - before, 5 + 8 + 10);  // elastic block, gw_linear block + nblkex
  EXPECT_EQ(Opt(1, 1, cfg.ofgwmod), 2);
  EXPECT_EQ(Opt(2, 1, cfg.ofgwmod), 1);
  EXPECT_EQ(Fluid(1, 1, 0), 0.5);  // porosity
  EXPECT_EQ(Fluid(1, 1, 7), 1.0);  // biot_c
  // Only zone 1 has a fluid model. Its corners lie in columns 1 and 2, so column 3 keeps the
  // no-fluid bit.
  EXPECT_EQ(With(gf::NOFLUID), IJSet({{3, 1}, {3, 2}}));
  // A second name that repeats the fluid model keeps its block.
  ROpt(1, 1, cfg.ofgpp) = 3;
  // Planted with the grid-point value above so that gw_null can be seen to clear both.
  A()[GPREC(1, 1) + gw::PP] = 4;
  s.Run("model elastic gw_linear i 1");
  EXPECT_EQ(Fluid(1, 1, 0), 0.5);
  s.Run("model gw_null");
  EXPECT_EQ(Opt(1, 1, cfg.ofgwmod), 1);
  EXPECT_EQ(Opt(1, 1, cfg.ofgwblk), 0);
  EXPECT_EQ(With(gf::NOFLUID), Box(1, 3, 1, 2));
  EXPECT_EQ(ROpt(1, 1, cfg.ofgpp), 0.0);
  EXPECT_EQ(RWord(1, 1, gw::PP), 0.0);
  EXPECT_EQ(Word(1, 1, gw::MODEL), 2);  // the mechanical model stays
  // gw_linear given by name gets the same fluid defaults as the one a mechanical model gives.
  s.Run("model gw_linear i 1");
  EXPECT_EQ(Opt(1, 1, cfg.ofgwmod), 2);
  EXPECT_EQ(Fluid(1, 1, 0), 0.5);
  EXPECT_EQ(Fluid(1, 1, 7), 1.0);
  s.Run("model gw_null i 1");
  // Null frees both blocks; a zone that is null already keeps its fluid model.
  s.Run(std::vector<std::string>{"model gw_linear", "model null"});
  EXPECT_EQ(Opt(1, 1, cfg.ofgwmod), 1);
  EXPECT_EQ(Opt(1, 1, cfg.ofgwblk), 0);
  EXPECT_EQ(Opt(2, 1, cfg.ofgwmod), 2);
}

TEST_F(Model, ThermalModels) {
  s.Run("config thermal");
  s.Run(std::vector<std::string>{"grid 2 1", "model elastic"});
  // Unlike the fluid case, a mechanical model brings no thermal model with it, so all 6 grid
  // points stay flagged.
  EXPECT_EQ(With(gf::NOTHERM), Box(1, 3, 1, 2));
  const int32_t before = mp.mfree;
  // Grid point (3,1) belongs only to zone 2, which gets no thermal model, so its temperature words
  // must be reset to zero.
  ROpt(3, 1, cfg.oftemp) = 20;
  ROpt(3, 1, cfg.ofdtemp) = 2;
  EXPECT_EQ(Code("model th_aniso i 1"), 0);
  EXPECT_EQ(mp.mfree - before, 8 + 10);
  EXPECT_EQ(Opt(1, 1, cfg.ofthmod), 3);
  EXPECT_EQ(With(gf::NOTHERM), IJSet({{3, 1}, {3, 2}}));
  EXPECT_EQ(ROpt(3, 1, cfg.oftemp), 0.0);
  EXPECT_EQ(ROpt(3, 1, cfg.ofdtemp), 0.0);
  s.Run("model null");
  EXPECT_EQ(Opt(1, 1, cfg.ofthmod), 1);
  EXPECT_EQ(Opt(1, 1, cfg.ofthblk), 0);
}

TEST_F(Model, TwoPhaseDefaults) {
  s.Run(std::vector<std::string>{"config tpflow", "grid 2 1"});
  ROpt(3, 1, cfg.ofgpp) = 1;
  ROpt(3, 1, cfg.oftp2) = 2;
  // A porosity that is already nonzero must survive; the default of 0.5 is for a zone without one.
  ROpt(2, 1, cfg.oftpor) = 0.25;
  s.Run("model elastic i 1");
  EXPECT_EQ(ROpt(1, 1, cfg.oftpor), static_cast<Real>(0.5));
  EXPECT_EQ(ROpt(3, 1, cfg.ofgpp), 0.0);
  EXPECT_EQ(ROpt(3, 1, cfg.oftp2), 0.0);
  EXPECT_EQ(ROpt(3, 1, cfg.ofsat), static_cast<Real>(0.9999));
  s.Run("model elastic i 2");
  EXPECT_EQ(ROpt(2, 1, cfg.oftpor), static_cast<Real>(0.25));
}

TEST_F(Model, NoMemoryKeepsTheOldModelAndProperties) {
  s.Run(std::vector<std::string>{"grid 2 1", "model elastic", "prop shear 1e8 bulk 2e8"});
  // Room for one mohr-coulomb block and the free-list node of the first freed block.
  LeaveFree(13 + 3);
  // Zone 1 uses all 16 entries: 13 for its new block and 3 for the node of its old one. Zone 2
  // then fails with code 29 before its model or properties are touched.
  EXPECT_EQ(Code("model mohr"), 29);
  EXPECT_EQ(Word(1, 1, gw::MODEL), 3);
  EXPECT_EQ(Word(2, 1, gw::MODEL), 2);
  EXPECT_EQ(Prop(2, 1, 0), 1e8);
  EXPECT_EQ(Prop(2, 1, 1), 2e8);
  EXPECT_TRUE(With(gf::NULLGP).empty());
}

TEST_F(Model, FlagsFollowTheZonesDoneBeforeAFailure) {
  s.Run("grid 2 1");
  // Five entries hold one elastic block, so zone 1 succeeds and zone 2 fails.
  LeaveFree(5);
  EXPECT_EQ(Code("model elastic"), 29);
  EXPECT_EQ(Word(1, 1, gw::MODEL), 2);
  EXPECT_EQ(Word(2, 1, gw::MODEL), 1);
  // The flags are brought up to date despite the error, leaving only column 3 marked null.
  EXPECT_EQ(With(gf::NULLGP), IJSet({{3, 1}, {3, 2}}));
}

TEST_F(Model, ABlockOfTheSameLengthIsReusedWhenMemoryIsFull) {
  cfg.icreep = 1;
  s.Run(std::vector<std::string>{"grid 2 1", "model elastic", "prop shear 1e8 bulk 2e8"});
  const int32_t blk = Word(1, 1, gw::PROPS);
  LeaveFree(0);
  // Elastic and viscous blocks are both 5 long, so each zone can keep its address with nothing
  // free, but the old contents are zeroed.
  EXPECT_EQ(Code("model viscous"), 0);
  EXPECT_EQ(Word(1, 1, gw::MODEL), 7);
  EXPECT_EQ(Word(1, 1, gw::PROPS), blk);
  EXPECT_EQ(Prop(1, 1, 0), 0.0);
}

}  // namespace
