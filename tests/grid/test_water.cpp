#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "flow/flow.h"
#include "frame/pager.h"
#include "frame/text.h"
#include "grid/model_fixture.h"
#include "grid/recaddr.h"
#include "grid/water.h"
#include "testutil.h"

namespace {

using Lines = std::vector<std::string>;

// Pore pressures are of order 1e5: compare relative to that.
constexpr double kPpTol = kDoubleBuild ? 1e-9 : 1e-6;

class Water : public ModelTest {
 protected:
  double Pp(int i, int j) { return RWord(i, j, gw::PP); }
  // Zone centre as the mean of its corners.
  void Centre(int i, int j, double& x, double& y) {
    x = y = 0;
    for (auto [di, dj] : {IJ{0, 0}, IJ{1, 0}, IJ{1, 1}, IJ{0, 1}}) {
      x += 0.25 * (RWord(i + di, j + dj, gw::X) + RWord(i + di, j + dj, gw::XLS));
      y += 0.25 * (RWord(i + di, j + dj, gw::Y) + RWord(i + di, j + dj, gw::YLS));
    }
  }
};

// g = 10, density 1000, water table from (0,2) to (10,7): level 2 + x/2. A zone centred
// at (xc, yc) carries 10000 (2 + xc/2 - yc) when that is positive, else 0.
TEST_F(Water, HydrostaticUnderASlopingTable) {
  s.Run(Lines{"grid 10 10", "model elastic", "gen 0 0 0 10 10 10 10 0 ratio 1.2 0.9",
              "set gravity 10", "table 1 0 2 10 7"});
  ASSERT_EQ(Code("water density 1000 table 1"), 0);
  EXPECT_EQ(cfg.effpp, 1);
  int wet = 0;
  for (int j = 1; j <= 10; ++j)
    for (int i = 1; i <= 10; ++i) {
      double xc = 0, yc = 0;
      Centre(i, j, xc, yc);
      const double pp = 1e4 * std::max(0.0, 2 + 0.5 * xc - yc);
      wet += pp > 0;
      EXPECT_NEAR(Pp(i, j), pp, kPpTol * 1e5) << i << "," << j;
    }
  EXPECT_GT(wet, 20);
  EXPECT_LT(wet, 80);
  // A new gravity recomputes them.
  s.Run("set gravity 5");
  double xc = 0, yc = 0;
  Centre(1, 1, xc, yc);
  EXPECT_NEAR(Pp(1, 1), 5e3 * (2 + 0.5 * xc - yc), kPpTol * 1e5);
}

TEST_F(Water, LevelTableAndItsOrderWithTable) {
  // Zone j centred at y = j - 3.
  s.Run(Lines{"grid 1 9", "model elastic", "gen 0 -2.5 0 6.5 1 6.5 1 -2.5", "set gravity 10",
              "water density 1000"});
  // Named before the table exists: takes effect when TABLE makes it; until then, no
  // pore pressure, also after a new gravity.
  ASSERT_EQ(Code("water table 3"), 0);
  EXPECT_EQ(wat.iwtab, 3);
  EXPECT_EQ(cfg.effpp, 1);
  ASSERT_EQ(Code("set gravity 10"), 0);
  for (int j = 1; j <= 9; ++j) EXPECT_EQ(Pp(1, j), 0.0) << j;
  ASSERT_EQ(Code("table 3 0 5 10 5"), 0);
  for (int j = 1; j <= 9; ++j)
    EXPECT_NEAR(Pp(1, j), 1e4 * std::max(0.0, 5.0 - (j - 3)), kPpTol * 1e5) << j;
  EXPECT_NEAR(Pp(1, 5), 30000, kPpTol * 1e5);  // centre y = 2: 3 m of water
  EXPECT_EQ(Pp(1, 9), 0.0);                    // centre y = 6: above the water table
  // Zones given a model afterwards get their pore pressure; null zones keep theirs.
  ASSERT_EQ(Code("model null j 1 2"), 0);
  A()[GPREC(1, 1) + gw::PP] = 0;
  ASSERT_EQ(Code("model elastic j 1"), 0);
  EXPECT_NEAR(Pp(1, 1), 70000, kPpTol * 1e5);
  // Table 0 takes the water away.
  ASSERT_EQ(Code("water table 0"), 0);
  EXPECT_EQ(cfg.effpp, 0);
  for (int j = 1; j <= 9; ++j)  // the null zone (1,2) is left as it was
    EXPECT_EQ(Pp(1, j), j == 2 ? 60000.0 : 0.0) << j;
  ASSERT_EQ(Code("model mohr j 1"), 0);
  EXPECT_EQ(Pp(1, 1), 0.0);
}

TEST_F(Water, SettingsAndRefusals) {
  s.Run(Lines{"config ats", "grid 1 1"});
  ASSERT_EQ(Code("water bulk -2e9 tension 5 biot_c 1.5 density 998"), 0);
  EXPECT_EQ(wat.wbulk, 2e9f);
  EXPECT_EQ(wat.wbulk0, 2e9f);
  EXPECT_EQ(wat.wtens, -5);
  EXPECT_EQ(wat.biotc, 1);
  EXPECT_NEAR(mset.rhow, 998, 1e-3);
  ASSERT_EQ(Code("water biot_c 0.25"), 0);
  EXPECT_EQ(wat.biotc, 0.25);
  struct Refusal {
    const char* line;
    int code;
  } cases[] = {
      {"water", 8},          {"water colour 1", 4},      {"water density", 8},
      {"water density x", 3}, {"water table 1.5", 2},    {"water nwdensity 1", 102},
      {"water secap 0", 102}, {"water tension", 8},
  };
  for (const auto& c : cases) EXPECT_EQ(Code(c.line), c.code) << c.line;
  // Keywords before the failing one keep their effect.
  ASSERT_EQ(Code("water density 500 table x"), 2);
  EXPECT_EQ(mset.rhow, 500);
}

TEST_F(Water, FlowModesRefuseKeywords) {
  struct Case {
    const char* config;
    const char* line;
    int code;
  } cases[] = {
      {"config gwflow", "water table 1", 102},
      {"config tpflow", "water table 1", 102},
      {"config tpflow", "water bulk 1e9", 102},
      {"config tpflow", "water tension 1", 102},
      {"config gwflow", "water biot_c 0.5", 233},
      {"config tpflow", "water secap 0", 0},
      {"config tpflow", "water nwdensity 800", 0},
  };
  for (const auto& c : cases) {
    s.Run("new");
    s.Run(c.config);
    EXPECT_EQ(Code(c.line), c.code) << c.config << ": " << c.line;
  }
  EXPECT_EQ(wat.rhonw, 800);
  s.Run(Lines{"new", "config tpflow", "water secap 0"});
  EXPECT_NEAR(wat.wsecap, 0.00001, 1e-10);
}

// With groundwater flow the bulk modulus and tension go into every grid point's fields,
// and the grid-point pore pressures follow the water table.
TEST_F(Water, GridPointFieldsUnderFlow) {
  s.Run(Lines{"config gwflow", "grid 2 3", "model elastic i 1", "set gravity 10",
              "water density 1000 bulk -3e9 tension 2e4", "table 1 0 2.5 10 2.5"});
  for (int j = 1; j <= 4; ++j)
    for (int i = 1; i <= 3; ++i) {
      EXPECT_EQ(ROpt(i, j, cfg.offmod), 3e9f) << i << "," << j;
      EXPECT_EQ(ROpt(i, j, cfg.ofgw10), -2e4) << i << "," << j;
    }
  WATERPP(A(), IA(), 1, 0.0);
  for (int j = 1; j <= 4; ++j) {
    EXPECT_NEAR(ROpt(1, j, cfg.ofgpp), 1e4 * std::max(0.0, 2.5 - (j - 1)), 1e-3) << j;
    EXPECT_EQ(ROpt(3, j, cfg.ofgpp), 0.0) << j;  // null grid points are left alone
  }
}

// The default tension is given once, with its warning, when flow needs it.
TEST_F(Water, DefaultTensionWarning) {
  s.Run(Lines{"config gwflow", "grid 1 1"});
  WTENSDEF(A(), IA());
  EXPECT_EQ(txt::TrimRight(pg.outlin),
            "**** Warning! Water tension is set to  1.0000E+10 to prevent desaturation "
            "-required for implicit or fastflow sheme");
  EXPECT_EQ(wat.wtens, -1e10f);
  EXPECT_EQ(ROpt(2, 2, cfg.ofgw10), -1e10f);
  // SET fastflow asks for it: once set, nothing more is said.
  wat.wtens = -5;
  EXPECT_NE(s.Run("set fastflow on").find("**** Warning! Water tension is set to  1.0000E+10"),
            std::string::npos);
  EXPECT_EQ(wat.wtens, -1e10f);
  EXPECT_EQ(ROpt(2, 2, cfg.ofgw10), -1e10f);
  EXPECT_EQ(s.Run("set implicit on").find("Warning"), std::string::npos);
}

// With the ats coupling a pore-pressure change enters the zone's total normal stresses
// times the Biot coefficient; without it the stresses stay.
TEST_F(Water, CouplingIntoStresses) {
  struct Case {
    const char* config;
    double biot;
    double change;
  } cases[] = {{"config ats", 0.5, -0.5}, {"config ats", 1.0, -1.0}, {"", 1.0, 0.0}};
  for (const auto& c : cases) {
    s.Run("new");
    if (*c.config) s.Run(c.config);
    s.Run(Lines{"grid 1 2", "model elastic", "set gravity 10",
                "water density 1000", "table 1 0 2 1 2"});
    if (c.biot != 1.0) s.Run("water biot_c " + std::to_string(c.biot));
    Flags(1, 2) |= gf::OFFCD;  // an absent pair is left alone
    ASSERT_EQ(Code("water table 1"), 0);
    const double pp = 1e4 * 1.5;  // zone (1,1) centred 1.5 below the level
    EXPECT_NEAR(Pp(1, 1), pp, kPpTol * 1e5);
    for (int t = 0; t < 4; ++t) {
      for (int w : {gw::TRI_SXX(t), gw::TRI_SYY(t), gw::TRI_SZZ(t)})
        EXPECT_NEAR(RWord(1, 1, w), c.change * pp, kPpTol * 1e5) << c.config << " " << w;
      EXPECT_EQ(RWord(1, 1, gw::TRI_SXY(t)), 0.0);
    }
    const double pp2 = 1e4 * 0.5;
    for (int t = 0; t < 4; ++t)
      EXPECT_NEAR(RWord(1, 2, gw::TRI_SXX(t)), t < 2 ? c.change * pp2 : 0.0, kPpTol * 1e5);
  }
}

}  // namespace
