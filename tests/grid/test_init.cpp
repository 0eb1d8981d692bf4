#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "frame/alloc.h"
#include "grid/init.h"
#include "grid/model_fixture.h"
#include "grid/recaddr.h"
#include "interface/interface.h"
#include "models/hyst.h"
#include "models/hysttab.h"
#include "models/modelif.h"
#include "structure/structure.h"

namespace {

using Lines = std::vector<std::string>;

constexpr double kRel = kDoubleBuild ? 1e-12 : 1e-6;

void Near(double got, double want, const std::string& what = "") {
  EXPECT_NEAR(got, want, kRel * std::max(1.0, std::fabs(want))) << what;
}

class Init : public ModelTest {
 protected:
  void SetUp() override { HYSTRESET(); }
  // grid 3 2, elastic, zone (3,2) null: grid point (4,3) is then null.
  void Small(const Lines& before = {}) {
    s.Run(before);
    s.Run(Lines{"grid 3 2", "model elastic", "model null i 3 j 2"});
  }
  double Max(int word) {
    double m = 0;
    for (int j = 1; j <= grd.jgpts; ++j)
      for (int i = 1; i <= grd.igpts; ++i) m = std::max(m, std::fabs(RWord(i, j, word)));
    return m;
  }
  int32_t& Hyst(int i, int j) { return IA()[GPREC(i, j) + OPTW(cfg.ofhyst)]; }
};

// A stress field that balances gravity, given with a vertical gradient: one step moves
// nothing.
TEST_F(Init, GradientStressesInEquilibriumUnderGravity) {
  const Lines setup{"grid 4 6", "model elastic", "prop bulk 2e8 shear 1e8 dens 2000",
                    "set gravity 10", "fix x i 1", "fix x i 5", "fix y j 1"};
  s.Run(setup);
  ASSERT_EQ(Code("step 1"), 0);
  const double free = std::max(Max(gw::XVEL), Max(gw::YVEL));
  ASSERT_GT(free, 0.0);

  s.Run("new");
  s.Run(setup);
  // syy = -rho g (H - y), H = 6; sxx = szz = syy / 2.
  ASSERT_EQ(Code("init syy -1.2e5 var 0 1.2e5 sxx -6e4 var 0 6e4 szz -6e4 var 0 6e4"), 0);
  for (int j = 1; j <= 6; ++j)
    for (int i = 1; i <= 4; ++i)
      for (int t = 0; t < 4; ++t) {
        const double syy = -2e4 * (6 - (j - 0.5));
        Near(RWord(i, j, gw::TRI_SYY(t)), syy, "syy");
        Near(RWord(i, j, gw::TRI_SXX(t)), syy / 2, "sxx");
        Near(RWord(i, j, gw::TRI_SZZ(t)), syy / 2, "szz");
        EXPECT_EQ(RWord(i, j, gw::TRI_SXY(t)), 0.0);
      }
  ASSERT_EQ(Code("step 1"), 0);
  const double still = std::max(Max(gw::XVEL), Max(gw::YVEL));
  EXPECT_LT(still, (kDoubleBuild ? 1e-10 : 1e-5) * free);
}

TEST_F(Init, StressesDensityAndRangeOfZones) {
  Small();
  s.Run("init sxx -1e6 syy -2e6 szz -3e6 sxy 4e5");
  for (int j = 1; j <= 2; ++j)
    for (int i = 1; i <= 3; ++i) {
      const bool null = i == 3 && j == 2;
      for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(RWord(i, j, gw::TRI_SXX(t)), null ? 0 : -1e6);
        EXPECT_EQ(RWord(i, j, gw::TRI_SYY(t)), null ? 0 : -2e6);
        EXPECT_EQ(RWord(i, j, gw::TRI_SZZ(t)), null ? 0 : -3e6);
        EXPECT_EQ(RWord(i, j, gw::TRI_SXY(t)), null ? 0 : 4e5);
      }
    }
  s.Run("init sxx multiply 0.5 sxy add -4e5 density 1500 i 2");
  for (int j = 1; j <= 2; ++j)
    for (int i = 1; i <= 3; ++i) {
      const bool in = i == 2;
      const bool null = i == 3 && j == 2;
      EXPECT_EQ(RWord(i, j, gw::TRI_SXX(2)), null ? 0 : in ? -5e5 : -1e6);
      EXPECT_EQ(RWord(i, j, gw::TRI_SXY(3)), null ? 0 : in ? 0 : 4e5);
      EXPECT_EQ(RWord(i, j, gw::DENS), in ? 1500 : 0);
    }
}

TEST_F(Init, CoordinatesAndLinearVariation) {
  Small();
  A()[GPREC(2, 2) + gw::XLS] = 0.25f;
  A()[GPREC(3, 2) + gw::XLS] = 0.25f;
  s.Run("init x add 1.0 i 2");  // word 0 only
  EXPECT_EQ(RWord(2, 2, gw::X), 2.0);
  EXPECT_EQ(RWord(2, 2, gw::XLS), 0.25);
  s.Run("init x multiply 2 i 3");  // the whole coordinate
  EXPECT_EQ(RWord(3, 2, gw::X), 4.5);
  EXPECT_EQ(RWord(3, 2, gw::XLS), 0.0);
  s.Run("init y 5 j 3");
  EXPECT_EQ(RWord(1, 3, gw::Y), 5.0);
  EXPECT_EQ(RWord(4, 3, gw::Y), 2.0);  // a null grid point keeps its place

  // Zone quantities vary over the zone centroids, point quantities over the grid points.
  s.Run(Lines{"new", "grid 3 2", "model elastic", "model null i 3 j 2"});
  s.Run("init syy 0 var 0 -1e6 xvel 0 var 3 0 ydisp 1 var 0 2");
  for (int j = 1; j <= 2; ++j)
    for (int i = 1; i <= 3; ++i)
      if (!(i == 3 && j == 2)) Near(RWord(i, j, gw::TRI_SYY(1)), -1e6 * (j - 0.5) / 2);
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 4; ++i) {
      if (i == 4 && j == 3) continue;
      Near(RWord(i, j, gw::XVEL), i - 1.0);
      Near(RWord(i, j, gw::YDISP), 1.0 + (j - 1.0));
    }
  EXPECT_EQ(RWord(4, 3, gw::XVEL), 0.0);
}

// A range that selects zones (region, nmregion, a polygon) gives a grid-point quantity to
// every corner of its zones and spans "var" over their extent, as the index range of the
// same zones does. 6 x 6 grid of unit zones, column 6 and row 6 null (grid points (7,*)
// and (*,7) null), an outline of marks round zones (2..4, 2..4).
TEST_F(Init, ZoneRangesReachEveryCornerOfTheirZones) {
  const Lines setup{"config extra 1", "grid 6 6", "model elastic", "model null i 6", "model null j 6",
                    "mark i 2 5 j 2", "mark i 2 5 j 5", "mark i 2 j 2 5", "mark i 5 j 2 5",
                    "table 1 1.2 1.2 3.8 1.2 3.8 3.8 1.2 3.8"};
  struct Case {
    const char* range;
    const char* index;  // the same grid points as an index range
    bool listed;        // PRINT lists the same box
    int i1, i2, j1, j2;
  } cases[] = {
      {"region 3 3", "i 2 5 j 2 5", true, 2, 5, 2, 5},
      {"region table 1", "i 2 5 j 2 5", false, 2, 5, 2, 5},
      {"nmregion 3 3", "i 1 6 j 1 6", true, 1, 6, 1, 6},
  };
  const std::vector<Lines> commands = {{"init xvel 1 var 3 6"},
                                       {"init ydisp 2 yvel 4"},
                                       {"init x add 0.5"},
                                       {"init ex_1 3 var 0 2"},
                                       {"init xvel 5 var 1 0", "init xvel multiply 2"}};
  const int words[] = {gw::XVEL, gw::YVEL, gw::YDISP, gw::X};
  auto snapshot = [&] {
    std::vector<double> v;
    for (int j = 1; j <= 7; ++j)
      for (int i = 1; i <= 7; ++i)
        for (int w : words) v.push_back(RWord(i, j, w));
    for (int j = 1; j <= 7; ++j)
      for (int i = 1; i <= 7; ++i) v.push_back(RWord(i, j, OPTW(cfg.ofextra)));
    return v;
  };
  for (const Case& c : cases) {
    for (const Lines& lines : commands) {
      SCOPED_TRACE(lines.front() + " " + c.range);
      std::vector<double> got[2];
      std::string listing[2];
      for (int form = 0; form < 2; ++form) {
        const std::string r = form == 0 ? c.range : c.index;
        s.Run(Lines{"new"});
        s.Run(setup);
        for (const std::string& l : lines) s.Run(l + " " + r);
        got[form] = snapshot();
        listing[form] = Out("print xvel ydisp ex_1 " + r);
      }
      EXPECT_EQ(got[0], got[1]);
      // A listing shows the range's box: a polygon's is the whole grid.
      if (c.listed) {
        EXPECT_EQ(listing[0], listing[1]);
      }
    }
    // The gradient in closed form: from the first corner of the range to its last.
    s.Run(Lines{"new"});
    s.Run(setup);
    s.Run(std::string("init xvel 1 var 3 6 ") + c.range);
    for (int j = 1; j <= 7; ++j)
      for (int i = 1; i <= 7; ++i) {
        const bool in = i >= c.i1 && i <= c.i2 && j >= c.j1 && j <= c.j2;
        const double want = 1 + 3.0 * (i - c.i1) / (c.i2 - c.i1) + 6.0 * (j - c.j1) / (c.j2 - c.j1);
        Near(RWord(i, j, gw::XVEL), in ? want : 0.0, c.range + (" at " + std::to_string(i)) + "," +
                                                         std::to_string(j));
      }
  }
}

TEST_F(Init, MarkedGridPointsOnly) {
  Small();
  s.Run(Lines{"mark j 2", "init density 3 mark"});
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(RWord(i, 1, gw::DENS), 0.0);
    EXPECT_EQ(RWord(i, 2, gw::DENS), i < 3 ? 3.0 : 0.0);
  }
  s.Run("init xvel 1 mark i 1 2");
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(RWord(i, j, gw::XVEL), j == 2 && i <= 2 ? 1.0 : 0.0);
  // "mark" ends the groups: what follows it is not a value.
  s.Run("init sxx 5 mark syy 6");
  EXPECT_EQ(RWord(1, 2, gw::TRI_SXX(0)), 5.0);
  EXPECT_EQ(RWord(1, 2, gw::TRI_SYY(0)), 0.0);
  EXPECT_EQ(RWord(1, 1, gw::TRI_SXX(0)), 0.0);
}

// The command leaves every word it does not set as it was: the constant loads and last
// unbalanced forces that a command between steps may read (APPLY ffield does).
TEST_F(Init, LeavesLoadsAndUnbalancedForces) {
  Small();
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 4; ++i)
      for (int w : {gw::XLOAD, gw::YLOAD, gw::XUNBAL, gw::YUNBAL})
        A()[GPREC(i, j) + w] = static_cast<Real>(100 * w + 10 * i + j);
  s.Run("init xvel 0 yvel 0");
  s.Run("init sxx -1 i 1 2 j 1");
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 4; ++i)
      for (int w : {gw::XLOAD, gw::YLOAD, gw::XUNBAL, gw::YUNBAL})
        EXPECT_EQ(RWord(i, j, w), 100 * w + 10 * i + j) << i << "," << j << " word " << w;
}

// Quantities in the fields of CONFIG options, on grid points (4,3 is null) or zones (3,2).
TEST_F(Init, OptionFields) {
  struct Case {
    const char* config;
    const char* line;
    int32_t ConfigRecord::*field;
    int32_t plus;
    bool zone;
    double want;
  } cases[] = {
      {"config gwflow", "init sat 0.5", &ConfigRecord::ofsat, 0, false, 0.5},
      {"config gwflow", "init fmod 2e9", &ConfigRecord::offmod, 0, false, 2e9},
      {"config gwflow", "init ften -1e3", &ConfigRecord::ofgw10, 0, false, -1e3},
      {"config thermal", "init temp 20", &ConfigRecord::oftemp, 0, false, 20},
      {"config extra 3", "init ex_2 7", &ConfigRecord::ofextra, 1, false, 7},
      {"config tpflow", "init ften -5", &ConfigRecord::ofgw10, 0, false, -5},
      {"config tpflow", "init f2mod 1e8", &ConfigRecord::offmod2, 0, false, 1e8},
      {"config tpflow", "init wk11 1e-10", &ConfigRecord::oftp12, 0, true, 1e-10},
      {"config tpflow", "init wk12 2e-10", &ConfigRecord::oftp13, 0, true, 2e-10},
      {"config tpflow", "init wk22 3e-10", &ConfigRecord::oftp14, 0, true, 3e-10},
      {"config tpflow", "init wperm 4e-10", &ConfigRecord::oftp14, 0, true, 4e-10},
      {"config tpflow", "init poro 0.3", &ConfigRecord::oftpor, 0, true, 0.3},
      {"config tpflow", "init visrat 2", &ConfigRecord::oftp16, 0, true, 2},
      {"config tpflow", "init udcoe 3", &ConfigRecord::oftpco, 0, true, 3},
      {"config tpflow", "init vga 0.5", &ConfigRecord::ofvgn, 0, false, 0.5},
      {"config tpflow", "init vgpcw 4", &ConfigRecord::oftp19, 0, false, 4},
      {"config tpflow", "init vgpcnw 5", &ConfigRecord::oftp20, 0, false, 5},
      {"config tpflow", "init vgp0 1e4", &ConfigRecord::ofvgp, 0, false, 1e4},
      {"config tpflow", "init rsat 0.1", &ConfigRecord::ofsres, 0, false, 0.1},
      {"config tpflow", "init nwpp 60", &ConfigRecord::oftp2, 0, false, 60},
  };
  for (const Case& c : cases) {
    s.Run("new");
    Small(Lines{c.config});
    const int32_t of = cfg.*c.field + c.plus;
    // A null zone, or a null grid point, keeps its value.
    const double kept = c.zone ? ROpt(3, 2, of) : ROpt(4, 3, of);
    ASSERT_EQ(Code(c.line), 0) << c.line;
    Near(ROpt(1, 1, of), c.want, c.line);
    Near(c.zone ? ROpt(3, 2, of) : ROpt(4, 3, of), kept, c.line);
    Near(c.zone ? ROpt(2, 2, of) : ROpt(3, 3, of), c.want, c.line);
  }
  // wpermeability: 11 and 22 take the value, 12 becomes 0.
  ROpt(1, 1, cfg.oftp13) = 9;
  s.Run("init wperm 6e-10");
  Near(ROpt(1, 1, cfg.oftp12), 6e-10);
  Near(ROpt(1, 1, cfg.oftp14), 6e-10);
  EXPECT_EQ(ROpt(1, 1, cfg.oftp13), 0.0);
}

TEST_F(Init, PorePressures) {
  // Without flow: the zone's pore pressure, and with ats its stresses.
  Small();
  s.Run("init pp 1e5");
  EXPECT_EQ(cfg.effpp, 1);
  EXPECT_EQ(RWord(1, 1, gw::PP), 1e5);
  EXPECT_EQ(RWord(3, 2, gw::PP), 0.0);
  EXPECT_EQ(RWord(1, 1, gw::TRI_SXX(0)), 0.0);

  s.Run("new");
  Small(Lines{"config ats"});
  s.Run("init sxx -2e5 pp 1e5");
  s.Run("init pp add 5e4 i 1");
  for (int t = 0; t < 4; ++t) {
    EXPECT_EQ(RWord(1, 1, gw::TRI_SXX(t)), -3.5e5);
    EXPECT_EQ(RWord(1, 1, gw::TRI_SYY(t)), -1.5e5);
    EXPECT_EQ(RWord(1, 1, gw::TRI_SZZ(t)), -1.5e5);
    EXPECT_EQ(RWord(2, 1, gw::TRI_SXX(t)), -3e5);
  }
  EXPECT_EQ(RWord(3, 2, gw::TRI_SXX(0)), 0.0);

  // Groundwater flow: grid-point pressures, zones take the mean of their corners.
  s.Run(Lines{"new", "config gwflow", "grid 2 1", "model elastic"});
  s.Run("init pp 0 var 4e4 0");
  for (int j = 1; j <= 2; ++j)
    for (int i = 1; i <= 3; ++i) Near(ROpt(i, j, cfg.ofgpp), 2e4 * (i - 1));
  Near(RWord(1, 1, gw::PP), 1e4);
  Near(RWord(2, 1, gw::PP), 3e4);

  // Two-phase flow: the wetting pressure weighted by the saturation, the rest by the
  // non-wetting pressure.
  s.Run(Lines{"new", "config tpflow", "grid 2 1", "model elastic"});
  EXPECT_EQ(fset.itppin, 0);
  s.Run("init sat 0.25 nwpp 60 pp 100");
  Near(RWord(1, 1, gw::PP), 70);
  EXPECT_EQ(fset.itppin, 1);
}

TEST_F(Init, DampingOfEveryGridPoint) {
  Small();
  s.Run("init st_damp combined 0.5 i 1");
  EXPECT_EQ(cfg.istdamp, 2);
  EXPECT_EQ(dmp.stdampc, Real(0.5));
  EXPECT_EQ(dmp.ldmpg2, 1);
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 4; ++i) {
      EXPECT_EQ(Word(i, j, gw::DAMPK), 2);
      EXPECT_EQ(RWord(i, j, gw::DAMPC), 0.5);
    }

  s.Run("new");
  Small(Lines{"config dynamic"});
  s.Run("init dy_damp rayleigh 0.05 2.0 stiffness i 1 j 1");
  EXPECT_EQ(dmp.idydamp, 3);
  EXPECT_EQ(dmp.dydampc, Real(2.0));  // each Rayleigh value in turn
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 4; ++i) {
      EXPECT_EQ(Opt(i, j, cfg.ofdmpknd), 3);
      Near(ROpt(i, j, cfg.ofdy26), 0.05);
      EXPECT_EQ(ROpt(i, j, cfg.ofdy27), 2.0);
      EXPECT_EQ(Opt(i, j, cfg.ofdy25), 2);
    }
  s.Run("init dy_damp rayleigh 0.1 3.0");
  EXPECT_EQ(Opt(2, 2, cfg.ofdy25), 0);
  s.Run("init dy_damp local 0.3");
  EXPECT_EQ(Opt(4, 3, cfg.ofdmpknd), 1);
  Near(ROpt(4, 3, cfg.ofdmpcof), 0.3);
  EXPECT_EQ(dmp.idydamp, 1);
}

TEST_F(Init, CreepVelocitiesAndStructuralNodes) {
  s.Run(Lines{"config creep", "grid 2 1", "model elastic", "set crdt 1000"});
  s.Run("init xvel 1e-3 yvel add 2e-3");
  EXPECT_EQ(RWord(1, 1, gw::XVEL), 1.0);   // a velocity per unit creep time, times crdt
  Near(RWord(1, 1, gw::YVEL), 2e-3);       // only an assigned one is scaled

  // A structural node tied to grid point (2,1) takes the same operation, unscaled.
  int32_t root = 0, node = 0;
  GETMEM(A(), IA(), 5, root);
  GETMEM(A(), IA(), 91, node);
  ASSERT_FALSE(ERRFLG());
  mp.istpnt = root;
  IA()[root] = node;
  IA()[node + sn::KIND] = 2;
  IA()[node + sn::GPI] = 2;
  IA()[node + sn::GPJ] = 1;
  Flags(2, 1) |= gf::STRUCT;
  s.Run("init xvel 1e-3 ydisp 0.5 xdisp add 0.25");
  EXPECT_EQ(RWord(2, 1, gw::XVEL), 1.0);
  EXPECT_EQ(A()[node + sn::XVEL], Real(1e-3));
  EXPECT_EQ(A()[node + sn::YDISP], 0.5);
  EXPECT_EQ(A()[node + sn::XDISP], 0.25);
  EXPECT_EQ(A()[node + sn::YVEL], 0.0);
}

// Zone stresses reach the interface nodes whose grid points are in range. The nodes are
// glued and in contact, so the reset that INITIALIZE runs first keeps their targets and
// lengths; side B is a beam chain whose direction (0.8, -0.6) gives the normal (0.6, 0.8).
TEST_F(Init, InterfaceNodeStresses) {
  Small();
  int32_t ir = 0, grid = 0, beam = 0, beam2 = 0, out = 0, sb = 0, sb2 = 0;
  for (int32_t* r : {&grid, &beam, &beam2, &out}) GETMEM(A(), IA(), 23, *r);
  for (int32_t* r : {&sb, &sb2}) GETMEM(A(), IA(), 91, *r);
  GETMEM(A(), IA(), 16, ir);
  ASSERT_FALSE(ERRFLG());
  mp.intpnt = ir;
  IA()[ir + irw::HEADA] = grid;
  IA()[ir + irw::HEADB] = beam;
  IA()[ir + irw::BEAMB] = 1;
  IA()[ir + irw::FLAGS] = irw::GLUED;
  IA()[grid + inw::NEXT] = out;
  IA()[beam + inw::NEXT] = beam2;
  const double len = 2.0;
  const int32_t rs = GPREC(2, 2);
  const double x = static_cast<double>(A()[rs + gw::X]) + A()[rs + gw::XLS];
  const double y = static_cast<double>(A()[rs + gw::Y]) + A()[rs + gw::YLS];
  A()[sb + sn::X] = static_cast<Real>(x);
  A()[sb + sn::Y] = static_cast<Real>(y);
  A()[sb2 + sn::X] = static_cast<Real>(x + 0.8);
  A()[sb2 + sn::Y] = static_cast<Real>(y - 0.6);
  IA()[beam + inw::REC] = sb;
  IA()[beam2 + inw::REC] = sb2;
  for (int32_t nd : {grid, beam, out}) {
    A()[nd + inw::LEN] = static_cast<Real>(len);
    A()[nd + inw::Q] = 1;
  }
  IA()[grid + inw::J] = 2;
  IA()[grid + inw::REC] = GPINDEX(2, 2);
  IA()[out + inw::J] = 1;
  IA()[out + inw::REC] = GPINDEX(4, 1);
  IA()[grid + inw::TARGET] = beam;
  IA()[out + inw::TARGET] = beam;
  IA()[beam + inw::TARGET] = grid;  // a beam node counts by its target's grid point
  s.Run("init sxx -2e5 syy -1e5 sxy 3e4 i 1 2");
  EXPECT_NEAR(A()[grid + inw::NX], 0.6, 1e-6);
  EXPECT_NEAR(A()[grid + inw::NY], 0.8, 1e-6);
  for (int32_t nd : {grid, beam}) {
    const double cc = A()[nd + inw::NX], ss = A()[nd + inw::NY];
    const double sig = -2e5 * cc * cc + 2 * 3e4 * cc * ss - 1e5 * ss * ss;
    const double tau = (-2e5 + 1e5) * cc * ss + 3e4 * (ss * ss - cc * cc);
    EXPECT_EQ(A()[nd + inw::LEN], len);
    EXPECT_EQ(A()[nd + inw::SXX], -2e5);
    EXPECT_EQ(A()[nd + inw::SYY], -1e5);
    EXPECT_EQ(A()[nd + inw::SXY], 3e4);
    Near(A()[nd + inw::FN], -sig * len);
    Near(A()[nd + inw::FS], -tau * len);
  }
  Near(A()[grid + inw::FN], 107200 * len);
  for (int w : {inw::SXX, inw::FN, inw::FS}) EXPECT_EQ(A()[out + w], 0.0);
}

TEST_F(Init, HysteresisObjects) {
  Small(Lines{"config dynamic"});
  EXPECT_EQ(ZHYSCAP(A(), IA(), GPREC(1, 1)), 1);
  EXPECT_EQ(ZHYSCAP(A(), IA(), GPREC(3, 2)), 0);
  EXPECT_EQ(mmod.ihysok, 0);

  ASSERT_EQ(Code("init hyst sig3 1.0 -0.5 2.0 j 1"), 0);
  EXPECT_EQ(hysttab.Live(), 3);
  for (int i = 1; i <= 3; ++i) {
    ASSERT_NE(Hyst(i, 1), 0);
    EXPECT_EQ(GetHystValue(Hyst(i, 1), 6), 3.0);
    EXPECT_EQ(GetHystValue(Hyst(i, 1), 1), 1.0);
    EXPECT_EQ(GetHystValue(Hyst(i, 1), 2), -0.5);
    EXPECT_EQ(GetHystValue(Hyst(i, 1), 3), 2.0);
    EXPECT_EQ(GetHystValue(Hyst(i, 1), 4), 0.0);
    EXPECT_EQ(Hyst(i, 2), 0);
  }
  // No type word at the end: "default" with parameters 0, over every accepting zone; the
  // objects of row 1 are replaced, the null zone gets none.
  ASSERT_EQ(Code("init hyst"), 0);
  EXPECT_EQ(hysttab.Live(), 5);
  EXPECT_EQ(Hyst(3, 2), 0);
  EXPECT_EQ(GetHystValue(Hyst(2, 1), 6), 1.0);
  EXPECT_EQ(GetHystValue(Hyst(2, 1), 1), 0.0);
  ASSERT_EQ(Code("init hyst hardin 0.1 i 1"), 0);
  EXPECT_EQ(GetHystValue(Hyst(1, 2), 6), 5.0);
  EXPECT_EQ(GetHystValue(Hyst(1, 2), 1), 0.1);
  ASSERT_EQ(Code("init dy_damp hyst sig4 0.9 -0.4 -1.2 0.1 i 2"), 0);
  EXPECT_EQ(GetHystValue(Hyst(2, 2), 6), 4.0);
  EXPECT_EQ(GetHystValue(Hyst(2, 2), 4), 0.1);
  EXPECT_EQ(hysttab.Live(), 5);
  ASSERT_EQ(Code("init hyst off j 2"), 0);
  EXPECT_EQ(Hyst(1, 2), 0);
  EXPECT_EQ(Hyst(2, 2), 0);
  EXPECT_EQ(hysttab.Live(), 3);
  // A word after hyst that is no type: "off", and the word starts the next group.
  ASSERT_EQ(Code("init hyst density 7 i 1"), 0);
  EXPECT_EQ(Hyst(1, 1), 0);
  EXPECT_EQ(RWord(1, 1, gw::DENS), 7.0);
  EXPECT_EQ(hysttab.Live(), 2);
}

TEST_F(Init, HysteresisReleasedAfterNew) {
  Small(Lines{"config dynamic"});
  s.Run("init hyst default -3 0.5");
  ASSERT_EQ(hysttab.Live(), 5);
  // A zone made null keeps its object; the release takes it too.
  s.Run("model null i 1 j 1");
  ASSERT_NE(Hyst(1, 1), 0);
  HYSFREE(A(), IA());
  EXPECT_EQ(hysttab.Live(), 0);
  for (int j = 1; j <= 2; ++j)
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(Hyst(i, j), 0);

  s.Run("init hyst default -3 0.5");
  ASSERT_EQ(hysttab.Live(), 4);
  s.Run("new");
  EXPECT_EQ(hysttab.Live(), 0);
  EXPECT_EQ(grd.izones, 0);
}

TEST_F(Init, Errors) {
  EXPECT_EQ(Code("init sxx 1"), 12);
  Small();
  struct Case {
    const char* line;
    int code;
  } cases[] = {
      {"init xyz 1", 4},         {"init temp 10", 86},         {"init sat 0.5", 78},
      {"init fmod 1", 78},       {"init ften 1", 78},          {"init st_damp", 8},
      {"init st_damp foo 1", 4}, {"init st_damp rayleigh 1", 181},
      {"init st_damp local", 8}, {"init dy_damp local 0.1", 117},
      {"init hyst", 117},        {"init biot_mod 1", 232},     {"init wk11 1", 207},
      {"init nwpp 1", 207},      {"init sxx", 8},              {"init sxx abc", 3},
      {"init sxx 1 var 1", 8},   {"init ex_1 2", 206},
  };
  for (const Case& c : cases) EXPECT_EQ(Code(c.line), c.code) << c.line;
  // Groups before the failing one keep their effect.
  EXPECT_EQ(Code("init density 5 sxx"), 8);
  EXPECT_EQ(RWord(1, 1, gw::DENS), 5.0);

  s.Run(Lines{"new", "config dynamic", "grid 2 1", "model elastic"});
  EXPECT_EQ(Code("init dy_damp"), 8);
  EXPECT_EQ(Code("init dy_damp rayleigh 0.1"), 8);
  EXPECT_EQ(Code("init hyst sig3 1 2"), 8);
  EXPECT_EQ(Code("init hyst hardin x"), 3);
  s.Run(Lines{"new", "config gwflow", "grid 2 1", "model elastic"});
  EXPECT_EQ(Code("init biot_mod 1"), 232);
  s.Run("set biot on");
  ASSERT_EQ(fset.ibiot, 1);
  ROpt(2, 1, cfg.offmod) = 3;
  // It runs the flow time step first: no permeability, no flow step (error 149).
  EXPECT_EQ(Code("init biot_mod 1e9"), 149);
  EXPECT_EQ(ROpt(2, 1, cfg.offmod), 3.0);
  // The fluid modulus becomes n M (pore volume over volume times the value).
  s.Run(Lines{"prop perm 1e-10 poros 0.25", "water bulk 1"});
  EXPECT_EQ(Code("init biot_mod 1e9"), 0);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 2; ++j) EXPECT_NEAR(ROpt(i, j, cfg.offmod), 2.5e8, 2.5e8 * 1e-6);
  EXPECT_EQ(Code("init biot_mod multiply 2"), 0);
  EXPECT_NEAR(ROpt(2, 1, cfg.offmod), 1.25e8, 1.25e8 * 1e-6);
  s.Run(Lines{"new", "grid 2 1", "model elastic"});
  fset.ibiot = 1;
  EXPECT_EQ(Code("init biot_mod 1"), 78);
}

}  // namespace
