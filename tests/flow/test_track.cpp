// Particle tracks moved by a steady seepage field, particles that lose their zone, and the
// tracks kept by SAVE and RESTORE.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "flow/flow.h"
#include "flow/track.h"
#include "frame/errors.h"
#include "app/session.h"
#include "grid/recaddr.h"
#include "records/gridrec.h"
#include "records/solvecontrol.h"
#include "records/gpb.h"
#include "testutil.h"

namespace {

using testutil::SplitLines;

constexpr bool kSp = !kDoubleBuild;

class Track : public ::testing::Test {
 protected:
  MuraSession s{100000};
  Real* A() { return s.A(); }
  int32_t* IA() { return s.IA(); }
  std::string Run(const std::string& lines) { return s.Run(SplitLines(lines)); }
  // The particles, oldest first.
  std::vector<int32_t> Particles() {
    std::vector<int32_t> out;
    if (mp.itrpnt == 0) return out;
    for (int32_t p = IA()[mp.itrpnt + trl::FIRST]; p != 0; p = IA()[p + trk::NEXT])
      out.insert(out.begin(), p);
    return out;
  }
  double X(int32_t p) { return A()[p + trk::X]; }
  // Steady seepage along a row: q = 0.25 in x, porosity 0.5, so particles move at 0.5.
  void SteadyRow() {
    Run("new;config gwflow;grid 4 1;model elastic;prop dens 1 shear 1 bulk 1 perm 1 poros 0.5"
        ";water bulk 1;ini pp 1 i 1;fix pp i 1;fix pp i 5;set mech off;step 1000");
    ASSERT_EQ(errs.ierflg, 0);
    ASSERT_GT(sc.flowdt, 0);
  }
  // Flow time of about t, in whole flow steps; returns the flow time stepped.
  double StepFor(double t) {
    const double t0 = sc.gwtime;
    Run("step " + std::to_string(std::lround(t / sc.flowdt)));
    EXPECT_EQ(errs.ierflg, 0);
    return double(sc.gwtime) - t0;
  }
};

TEST_F(Track, MovesWithTheSeepageVelocity) {
  SteadyRow();
  Run("track 0.5 0.5");
  ASSERT_EQ(errs.ierflg, 0);
  const int32_t a = Particles().at(0);
  const double t1 = StepFor(2.0);
  EXPECT_NEAR(X(a), 0.5 + 0.5 * t1, 0.01 * 0.5 * t1);
  EXPECT_NEAR(A()[a + trk::Y], 0.5, 1e-4);
  EXPECT_NEAR(A()[a + trk::PATH], 0.5 * t1, 0.01 * 0.5 * t1);
  EXPECT_EQ(IA()[a + trk::I], static_cast<int32_t>(X(a)) + 1);
  // Points are stored along the way, each with its flow time.
  const int32_t last = IA()[a + trk::LASTPT];
  EXPECT_NE(IA()[a + trk::FIRSTPT], last);
  EXPECT_NEAR(A()[last + tpt::X], 0.5 + 0.5 * (A()[last + tpt::TIME] - (sc.gwtime - t1)), 0.02);

  // Tortuosity 2 doubles the move of every active particle.
  const double xa = X(a);
  Run("track tortuosity 2 0.5 0.5");
  ASSERT_EQ(errs.ierflg, 0);
  const int32_t b = Particles().at(1);
  const double t2 = StepFor(2.0);
  EXPECT_NEAR(X(b), 0.5 + t2, 0.01 * t2);
  EXPECT_NEAR(X(a), xa + t2, 0.01 * t2);

  // Leaving the grid: back on the last stored point, inactive, zone (0, 0); the move out
  // is not part of the path.
  StepFor(2.0);
  EXPECT_EQ(IA()[a + trk::INACTIVE], 1);
  EXPECT_EQ(IA()[a + trk::I], 0);
  EXPECT_EQ(IA()[a + trk::J], 0);
  const int32_t end = IA()[a + trk::LASTPT];
  EXPECT_EQ(X(a), A()[end + tpt::X]);
  EXPECT_LE(X(a), 4.0);
  const double path = A()[a + trk::PATH];
  EXPECT_LT(path, 4.0 - 0.5 + 1e-3);
  // An inactive particle stays where it stopped.
  StepFor(0.5);
  EXPECT_EQ(X(a), A()[end + tpt::X]);
  EXPECT_EQ(A()[a + trk::PATH], path);
}

// A particle that its recorded zone no longer holds goes inactive where it is; the particles
// behind it in the list still move in that sub-step.
TEST_F(Track, LostZoneStopsOnlyThatParticle) {
  SteadyRow();
  Run("track 0.5 0.5 1.5 0.5 2.5 0.5");
  ASSERT_EQ(errs.ierflg, 0);
  const std::vector<int32_t> p = Particles();  // the list runs 2.5, 1.5, 0.5
  ASSERT_EQ(p.size(), 3u);
  IA()[p[1] + trk::I] = 4;
  Run("step 1");
  ASSERT_EQ(errs.ierflg, 0);
  const double move = 0.5 * sc.flowdt;
  EXPECT_EQ(IA()[p[1] + trk::INACTIVE], 1);
  EXPECT_EQ(X(p[1]), 1.5);
  EXPECT_EQ(IA()[p[1] + trk::I], 4);
  EXPECT_EQ(IA()[p[0] + trk::INACTIVE], 0);
  EXPECT_NEAR(X(p[0]), 0.5 + move, 0.01 * move);
  EXPECT_NEAR(X(p[2]), 2.5 + move, 0.01 * move);
}

// After a mechanical sub-step a particle stays where it is while the grid moves under it; one
// whose zone has moved away from it goes inactive.
TEST_F(Track, FollowsTheGridAfterMechanicalSubSteps) {
  Run("grid 4 1;model elastic;prop dens 1 shear 1 bulk 1;set large;ini xvel 0.1;track 0.5 0.5 2.9 0.5"
      ";step 6");
  ASSERT_EQ(errs.ierflg, 0);
  const std::vector<int32_t> p = Particles();
  ASSERT_NEAR(A()[GPREC(1, 1) + gw::X] + A()[GPREC(1, 1) + gw::XLS], 0.6, 1e-5);
  EXPECT_EQ(IA()[p[0] + trk::INACTIVE], 1);
  EXPECT_EQ(IA()[p[1] + trk::INACTIVE], 0);
  EXPECT_EQ(IA()[p[1] + trk::I], 3);
  EXPECT_EQ(X(p[1]), Real(2.9));
}

// The discharge at a point is interpolated linearly from its zone and the two zones across
// the edges at its nearest corner; at a corner on the boundary it is the zone's own.
TEST_F(Track, PointDischargeIsLinearBetweenZoneCentres) {
  Run("grid 3 3;model elastic");
  ASSERT_EQ(errs.ierflg, 0);
  auto qx = [](double x, double y) { return 1.0 + 2.0 * x + 3.0 * y; };
  auto qy = [](double x, double y) { return -1.0 + 0.5 * x - 4.0 * y; };
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) {
      A()[GPREC(i, j) + gw::SCRATCH] = static_cast<Real>(qx(i - 0.5, j - 0.5));
      A()[GPREC(i, j) + gw::SCRATCH + 1] = static_cast<Real>(qy(i - 0.5, j - 0.5));
    }
  const double tol = kSp ? 1e-5 : 1e-12;
  struct Case {
    int i, j;
    double x, y, wantX, wantY;
  } cases[] = {
      {2, 2, 1.8, 1.9, qx(1.8, 1.9), qy(1.8, 1.9)},  // near corner 1
      {2, 2, 1.1, 1.3, qx(1.1, 1.3), qy(1.1, 1.3)},  // near corner 3
      {2, 2, 1.2, 1.8, qx(1.2, 1.8), qy(1.2, 1.8)},  // near corner 2
      {1, 1, 0.2, 0.1, qx(0.5, 0.5), qy(0.5, 0.5)},  // corner on the boundary
  };
  for (const Case& c : cases) {
    ASSERT_EQ(PTINZONE(A(), IA(), c.i, c.j, c.x, c.y), 1);
    double gx = 0, gy = 0;
    PTDISCH(A(), IA(), c.i, c.j, c.x, c.y, gx, gy, 1);
    EXPECT_NEAR(gx, c.wantX, tol) << c.x << " " << c.y;
    EXPECT_NEAR(gy, c.wantY, tol) << c.x << " " << c.y;
  }
}

// The tracks live in the model: SAVE and RESTORE keep them, NEW drops them.
TEST_F(Track, KeptBySaveDroppedByNew) {
  testutil::TempDir dir;
  Run("grid 4 1;model elastic;track line 0 0.5 4 0.5 3 tortuosity 1.5;save t.sav");
  ASSERT_EQ(errs.ierflg, 0);
  Run("new");
  EXPECT_EQ(mp.itrpnt, 0);
  EXPECT_NE(Run("print track").find(" There are currently     0 particles ..."), std::string::npos);
  Run("restore t.sav");
  ASSERT_EQ(errs.ierflg, 0);
  const std::string out = Run("print track");
  EXPECT_NE(out.find(" There are currently     3 particles ..."), std::string::npos) << out;
  EXPECT_NE(out.find(" Tortuosity =  1.500E+00"), std::string::npos) << out;
  ASSERT_EQ(Particles().size(), 3u);
  EXPECT_NEAR(X(Particles()[1]), 2.0, kSp ? 1e-6 : 1e-12);
}

}  // namespace
