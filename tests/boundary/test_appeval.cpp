// Evaluation of the applied lists: grid-point forces of forces, tractions and stresses,
// the per-step multiplied parts, local axes of applied velocities, and the sources,
// fluxes, pressures and temperatures of the flow and heat lists.
#include <string>
#include <vector>

#include "boundary/applied_fixture.h"
#include "boundary/boundary.h"
#include "grid/zonegeom.h"
#include "models/modelif.h"
#include "records/mechstate.h"
#include "testutil.h"

namespace {

class Eval : public AppliedTest {
 protected:
  // A 4 x 4 elastic grid after the configuration given, with zones of side h.
  void Start(const std::string& config = "", double h = 1) {
    s.Run("new");
    if (!config.empty()) s.Run(config);
    s.Run(std::vector<std::string>{"grid 4 4", "model elastic",
                                   "prop bulk 2e8 shear 1e8 dens 2000"});
    for (int j = 1; j <= 5; ++j)
      for (int i = 1; i <= 5; ++i) {
        A()[GPINDEX(i, j) + 1 + gw::X] = static_cast<Real>(h * (i - 1));
        A()[GPINDEX(i, j) + 1 + gw::Y] = static_cast<Real>(h * (j - 1));
      }
  }
  void Run(const std::string& lines) {
    for (const std::string& l : testutil::SplitLines(lines)) {
      EXPECT_EQ(Code(l), 0) << l;
    }
  }
  // One pass of the mechanical list: the set-up pass (2) into cleared constant-load words,
  // the step's pass (1) into words that it must clear itself.
  void Mech(int pass) {
    const bool step = pass == 1;
    for (int j = 1; j <= 5; ++j)
      for (int i = 1; i <= 5; ++i) {
        const int32_t r = GPINDEX(i, j) + 1;
        A()[r + (step ? gw::XAPPF : gw::XLOAD)] = step ? 7 : 0;
        A()[r + (step ? gw::YAPPF : gw::YLOAD)] = step ? 7 : 0;
      }
    APPEVAL(A(), IA(), 1, pass);
  }
  // Option field of CONFIG (offset counted from 1) at grid point (i,j).
  Real& Opt(int i, int j, int32_t of) { return A()[GPINDEX(i, j) + of]; }
};

// Forces per grid point; tractions and stresses per segment, half to each end. Zones of
// side 2; chains run with the body on their right.
TEST_F(Eval, ForcesTractionsAndStresses) {
  struct Load {
    int i, j;
    double fx, fy;
  };
  struct Case {
    const char* line;
    std::vector<Load> loads;
  } cases[] = {
      {"apply xforce 10 from 1 1 to 3 1", {{1, 1, 10, 0}, {2, 1, 10, 0}, {3, 1, 10, 0}}},
      {"apply xtrac 10 from 1 1 to 3 1", {{1, 1, 10, 0}, {2, 1, 20, 0}, {3, 1, 10, 0}}},
      {"apply ytrac 10 var 20 0 from 1 1 to 3 1",
       {{1, 1, 0, 15}, {2, 1, 0, 40}, {3, 1, 0, 25}}},
      // Along the top the chain runs in +x: n is +y, outward; a pressure pushes in.
      {"apply nstress 10 from 1 5 to 2 5", {{1, 5, 0, 10}, {2, 5, 0, 10}}},
      {"apply pressure 10 from 1 5 to 2 5", {{1, 5, 0, -10}, {2, 5, 0, -10}}},
      {"apply sstress 10 from 1 5 to 2 5", {{1, 5, 10, 0}, {2, 5, 10, 0}}},
      // Along the left edge the chain runs in +y: n is -x.
      {"apply pressure 10 from 1 1 to 1 2", {{1, 1, 10, 0}, {1, 2, 10, 0}}},
      {"apply sstress 10 from 1 1 to 1 2", {{1, 1, 0, 10}, {1, 2, 0, 10}}},
      // A stress tensor gives the traction sigma.n on the outward normal.
      {"apply sxx 10 sxy 3 syy 4 from 1 1 to 1 2", {{1, 1, -10, -3}, {1, 2, -10, -3}}},
      {"apply sxx 10 sxy 3 syy 4 from 1 5 to 2 5", {{1, 5, 3, 4}, {2, 5, 3, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Start("", 2);
    Run(c.line);
    Mech(2);
    for (int j = 1; j <= 5; ++j)
      for (int i = 1; i <= 5; ++i) {
        double fx = 0, fy = 0;
        for (const Load& l : c.loads)
          if (l.i == i && l.j == j) {
            fx = l.fx;
            fy = l.fy;
          }
        EXPECT_NEAR(RWord(i, j, gw::XLOAD), fx, 1e-5) << i << "," << j;
        EXPECT_NEAR(RWord(i, j, gw::YLOAD), fy, 1e-5) << i << "," << j;
      }
  }
}

// The set-up pass puts the constant parts in words 32/33; each step clears words 36/37 and
// adds only the multiplied parts, times the multiplier at the dynamic time.
TEST_F(Eval, ConstantAndMultipliedParts) {
  Start();
  Run("table 1 0 2 10 12;apply xforce 5 from 1 1 to 3 1;apply xforce 3 hist table 1 from 1 1 to 3 1");
  Run("apply yforce 1 hist table 1 xvel 0.5 from 5 1 to 5 3");
  sc.dytime = 5;  // table 1 gives 7
  Mech(2);
  Mech(1);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_NEAR(RWord(i, 1, gw::XLOAD), 5, kTol);
    EXPECT_NEAR(RWord(i, 1, gw::XAPPF), 21, kTol);
    EXPECT_NEAR(RWord(i, 1, gw::YAPPF), 0, kTol);
  }
  // Only the multiplied y-force of the second item is visited in the step's pass; its
  // velocity node keeps the set-up value.
  for (int j = 2; j <= 3; ++j) {
    EXPECT_NEAR(RWord(5, j, gw::YAPPF), 7, kTol);
    EXPECT_NEAR(RWord(5, j, gw::XAPPF), 0, kTol);
    EXPECT_NEAR(RWord(5, j, gw::YLOAD), 0, kTol);
    EXPECT_NEAR(A()[Word(5, j, gw::APPREC) + an::VX], 0.5, kTol);
  }
  // A multiplied velocity is multiplied in both passes.
  Run("apply yvel 2 hist table 1 from 1 5 to 2 5");
  Mech(2);
  EXPECT_NEAR(A()[Word(1, 5, gw::APPREC) + an::VY], 14, kTol);
  sc.dytime = 0;
  Mech(1);
  EXPECT_NEAR(A()[Word(1, 5, gw::APPREC) + an::VY], 4, kTol);
}

// Applied s- and n-velocities move the grid point along and across the boundary: s along
// the chain, n along its left normal (outward), as for tractions.
TEST_F(Eval, LocalAxesOfAppliedVelocities) {
  struct Case {
    const char* line;
    int i, j;
    double vx, vy;
  } cases[] = {
      {"apply nvel 0.5 from 1 5 to 5 5", 3, 5, 0, 0.5},
      {"apply svel 0.5 from 1 5 to 5 5", 3, 5, 0.5, 0},
      {"apply nvel 0.5 from 1 1 to 1 5", 1, 3, -0.5, 0},
      {"apply svel 0.5 from 1 1 to 1 5", 1, 3, 0, 0.5},
      {"apply nvel 0.5 from 5 1 to 1 1", 3, 1, 0, -0.5},
      // One grid point: its axes come from its two boundary neighbours.
      {"apply nvel 0.5 from 3 5 to 3 5", 3, 5, 0, 0.5},
      // Down the right edge: n is +x, s is -y.
      {"apply nvel 0.5 svel 0.25 from 5 2 to 5 4", 5, 3, 0.5, -0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Start();
    Run(c.line);
    Run("step 1");
    EXPECT_NEAR(RWord(c.i, c.j, gw::XVEL), c.vx, 1e-6);
    EXPECT_NEAR(RWord(c.i, c.j, gw::YVEL), c.vy, 1e-6);
  }
}

// In axisymmetric mode a segment's end forces are weighted by radius; an end on the axis
// takes the other end's radius.
TEST_F(Eval, AxisymmetricEndForces) {
  Start();
  Run("apply xtrac 10 from 1 1 to 2 1");
  cfg.iaxsym = 1;
  axtol = static_cast<Real>(0.0025);
  Mech(2);
  cfg.iaxsym = 0;
  // F = 10 * 1 / 2; ra = 1, rb = 0 (on the axis).
  EXPECT_NEAR(RWord(2, 1, gw::XLOAD), 5.0 * 2 / 3, 1e-6);
  EXPECT_NEAR(RWord(1, 1, gw::XLOAD), 5.0 / 0.75, 1e-6);
}

// Groundwater: a well spreads over its zone's corners, discharge and leakage over segment
// halves; totals in and out; a fixed pore pressure shares its change out to the zones.
TEST_F(Eval, GroundwaterList) {
  Start("config gwflow ats");
  Run("apply interior well 2 i 2 j 2;apply disch 3 from 1 1 to 3 1;apply leak 10 2 from 1 5 to 2 5");
  Run("apply pp 8 from 5 1 to 5 2");
  Opt(1, 5, cfg.ofgpp) = 4;
  aps.apqin = aps.apqout = 0;
  APPEVAL(A(), IA(), 3, 2);
  EXPECT_FALSE(ERRFLG());
  const int32_t sum = cfg.offlow;
  for (const IJ& p : {IJ{2, 2}, IJ{3, 2}, IJ{2, 3}, IJ{3, 3}}) EXPECT_NEAR(Opt(p.first, p.second, sum), -0.5, kTol);
  EXPECT_NEAR(Opt(1, 1, sum), -1.5, kTol);
  EXPECT_NEAR(Opt(2, 1, sum), -3, kTol);
  EXPECT_NEAR(Opt(3, 1, sum), -1.5, kTol);
  EXPECT_NEAR(Opt(1, 5, sum), (4 - 10) * 2 * 0.5, kTol);
  EXPECT_NEAR(Opt(2, 5, sum), (0 - 10) * 2 * 0.5, kTol);
  EXPECT_NEAR(aps.apqin, 2 + 6 + 6 + 10, kTol);
  EXPECT_NEAR(aps.apqout, 0, kTol);
  // The pore pressure is fixed, and each zone round it takes a quarter of the change.
  EXPECT_NEAR(Opt(5, 1, cfg.ofgpp), 8, kTol);
  EXPECT_NEAR(Opt(5, 2, cfg.ofgpp), 8, kTol);
  EXPECT_NEAR(RWord(4, 1, gw::PP), 4, kTol);
  EXPECT_NEAR(RWord(4, 2, gw::PP), 2, kTol);
  // A plane source in a zone without area is refused.
  A()[GPINDEX(3, 3) + 1 + gw::X] = 0;
  A()[GPINDEX(3, 3) + 1 + gw::Y] = 0;
  APPEVAL(A(), IA(), 3, 2);
  EXPECT_EQ(errs.iercod, 21);
  EXPECT_EQ(errs.ierri, 2);
  EXPECT_EQ(errs.ierrj, 2);
  errs = ErrorState{};
}

// A segment whose ends coincide has no length to carry a flux: four warning lines, and
// nothing added.
TEST_F(Eval, SegmentWithoutLengthWarns) {
  Start("config gwflow");
  Run("apply disch 3 from 1 1 to 3 1");
  A()[GPINDEX(2, 1) + 1 + gw::X] = 0;
  const std::string out = Out([&] { APPEVAL(A(), IA(), 3, 2); });
  EXPECT_EQ(out,
            " warning! b.c. cannot be applied\n"
            "          - area of application is zero\n"
            "          - affected zones  i =    3 to    1\n"
            "              or g.points:  j =    1 to    1\n");
  // (2,1) now lies on (1,1): the other segment is twice as long.
  EXPECT_NEAR(Opt(1, 1, cfg.offlow), 0, kTol);
  EXPECT_NEAR(Opt(2, 1, cfg.offlow), -3, kTol);
  EXPECT_NEAR(Opt(3, 1, cfg.offlow), -3, kTol);
}

// Heat: fixed temperatures (boundary, with variation, and INTERIOR) take the heat of the
// change; convection and flux over segment halves; a source over its zone.
TEST_F(Eval, ThermalList) {
  Start("config thermal");
  Run("apply temp 10 var 4 0 from 1 1 to 5 1;apply interior temp 50 i 2 j 2");
  Run("apply conv 20 1.5 from 1 5 to 2 5;apply flux 4 from 4 5 to 5 5;apply interior source 3 i 3 j 3");
  for (int i = 1; i <= 5; ++i) Opt(i, 1, cfg.ofth4) = 2;
  Opt(1, 5, cfg.oftemp) = 30;
  Opt(2, 5, cfg.oftemp) = 20;
  aps.aphin = aps.aphout = 0;
  APPEVAL(A(), IA(), 2, 2);
  const int32_t sum = cfg.ofth2;
  for (int i = 1; i <= 5; ++i) {
    EXPECT_NEAR(Opt(i, 1, cfg.oftemp), 10 + (i - 1), kTol);
    EXPECT_NEAR(Opt(i, 1, sum), 2 * (10 + (i - 1)), kTol);
  }
  EXPECT_NEAR(Opt(2, 2, cfg.oftemp), 50, kTol);
  EXPECT_NEAR(Opt(1, 5, sum), (30 - 20) * 1.5 * 0.5, kTol);
  EXPECT_NEAR(Opt(2, 5, sum), 0, kTol);
  EXPECT_NEAR(Opt(4, 5, sum), -2, kTol);
  EXPECT_NEAR(Opt(5, 5, sum), -2, kTol);
  for (const IJ& p : {IJ{3, 3}, IJ{4, 3}, IJ{3, 4}, IJ{4, 4}}) EXPECT_NEAR(Opt(p.first, p.second, sum), -0.75, kTol);
  EXPECT_NEAR(aps.aphout, 2 * (10 + 11 + 12 + 13 + 14) + 7.5, kTol);
  EXPECT_NEAR(aps.aphin, 4 + 3, kTol);
  EXPECT_EQ(With(gf::FIXTEMP), IJSet({{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {2, 2}}));
}

// Two-phase: the pressure of the second fluid is set with its multiplier; discharge goes to
// the second fluid's sum, untallied.
TEST_F(Eval, TwoPhaseList) {
  Start("config tpflow");
  Run("table 2 0 0.5 1 0.5;apply nwpp 6 hist table 2 from 1 1 to 3 1;apply nwpp 4 from 1 5 to 2 5");
  Run("apply nwdisch 2 from 5 2 to 5 3");
  aps.apqin = aps.apqout = 0;
  APPEVAL(A(), IA(), 5, 2);
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(Opt(i, 1, cfg.oftp2), 3, kTol);
  for (int i = 1; i <= 2; ++i) EXPECT_NEAR(Opt(i, 5, cfg.oftp2), 4, kTol);
  EXPECT_NEAR(Opt(5, 2, cfg.oftp4), -1, kTol);
  EXPECT_NEAR(Opt(5, 3, cfg.oftp4), -1, kTol);
  EXPECT_EQ(aps.apqin, 0.0);
}

// Corner weights of a zone: a quarter of the area each, or a third of the triangles'
// areas that touch the corner when one overlay is off.
TEST_F(Eval, ZoneCornerWeights) {
  Start();
  const int32_t zone = GPINDEX(2, 2) + 1;
  double w[4] = {};
  zpf = ZonePairFlags{};
  AXIWGT(A(), IA(), zone, w);
  for (double v : w) EXPECT_NEAR(v, 0.25, kTol);
  zpf.ioffcd = 1;
  AXIWGT(A(), IA(), zone, w);
  EXPECT_NEAR(w[0], 1.0 / 3, kTol);
  EXPECT_NEAR(w[1], 1.0 / 6, kTol);
  EXPECT_NEAR(w[2], 1.0 / 3, kTol);
  EXPECT_NEAR(w[3], 1.0 / 6, kTol);
  // Axisymmetric: the weights add up to the area times the mean radius, nearer corners
  // weighing less. Zone (2,2) spans radius 1 to 2: area 1, centroid radius 1.5.
  zpf = ZonePairFlags{};
  cfg.iaxsym = 1;
  AXIWGT(A(), IA(), zone, w);
  cfg.iaxsym = 0;
  EXPECT_NEAR(w[0] + w[1] + w[2] + w[3], 1.5, kTol);
  EXPECT_LT(w[1], w[0]);
  EXPECT_LT(w[2], w[3]);
}

}  // namespace
