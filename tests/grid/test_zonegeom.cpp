#include <cmath>
#include <numbers>

#include "flow/flow.h"
#include "app/commands.h"
#include "frame/alloc.h"
#include "frame/geometry.h"
#include "grid/grid_fixture.h"
#include "grid/recaddr.h"
#include "grid/zonegeom.h"
#include "listing/zonequant.h"
#include "models/modelif.h"

namespace {

constexpr double kPi = std::numbers::pi;

class Geometry : public GridTest {
 protected:
  // One zone with the corners a = (1,1), b = (2,1), c = (2,2), d = (1,2) placed by hand;
  // the large-strain words carry part of each position.
  void Zone(double xa, double ya, double xb, double yb, double xc, double yc, double xd, double yd) {
    Build(1, 1);
    CORNOFF(A(), IA());
    auto put = [&](int i, int j, double x, double y) {
      const int32_t s = GPREC(i, j);
      A()[s + gw::X] = Real(x - 0.25);
      A()[s + gw::XLS] = Real(0.25);
      A()[s + gw::Y] = Real(y + 0.5);
      A()[s + gw::YLS] = Real(-0.5);
    };
    put(1, 1, xa, ya);
    put(2, 1, xb, yb);
    put(2, 2, xc, yc);
    put(1, 2, xd, yd);
  }
  void Stress(int t, double sxx, double sxy, double syy) {
    A()[GPREC(1, 1) + gw::TRI_SXX(t)] = Real(sxx);
    A()[GPREC(1, 1) + gw::TRI_SXY(t)] = Real(sxy);
    A()[GPREC(1, 1) + gw::TRI_SYY(t)] = Real(syy);
  }
};

TEST_F(Geometry, UnitSquare) {
  Zone(0, 0, 1, 0, 1, 1, 0, 1);
  EXPECT_NEAR(ZNAREA(A(), IA(), GPREC(1, 1)), 1.0, 1e-12);
  double x = 0, y = 0;
  ZONEMID(A(), IA(), GPREC(1, 1), x, y);
  EXPECT_NEAR(x, 0.5, 1e-12);
  EXPECT_NEAR(y, 0.5, 1e-12);
  // Corner coordinates c, d, a, b.
  EXPECT_EQ(zcc.x[0], 1.0);
  EXPECT_EQ(zcc.x[1], 0.0);
  EXPECT_EQ(zcc.y[1], 1.0);
  EXPECT_EQ(zcc.x[3], 1.0);
  ZONECG(A(), IA(), GPINDEX(1, 1), x, y);
  EXPECT_NEAR(x, 0.5, 1e-12);
  EXPECT_NEAR(y, 0.5, 1e-12);
}

TEST_F(Geometry, TrapezoidAreaCentroidAndTriangleWeights) {
  // a (0,0), b (2,0), c (1,1), d (0,1): area 3/2; by integration the centroid is
  // x = (1/A) int_0^1 (2-y)^2/2 dy = 7/9 and y = (1/A) int_0^1 y (2-y) dy = 4/9.
  Zone(0, 0, 2, 0, 1, 1, 0, 1);
  EXPECT_NEAR(ZNAREA(A(), IA(), GPREC(1, 1)), 1.5, 1e-12);
  double x = 0, y = 0;
  ZONECG(A(), IA(), GPINDEX(1, 1), x, y);
  EXPECT_NEAR(x, 7.0 / 9.0, 1e-12);
  EXPECT_NEAR(y, 4.0 / 9.0, 1e-12);
  ZONEMID(A(), IA(), GPREC(1, 1), x, y);
  EXPECT_NEAR(x, 0.75, 1e-12);
  EXPECT_NEAR(y, 0.5, 1e-12);
  // Triangles A (c,d,a) 1/2, B (c,a,b) 1, C (c,d,b) 1/2, D (d,a,b) 1.
  double ta, tb, tc, td;
  ZTRIAREA(A(), IA(), GPREC(1, 1), ta, tb, tc, td);
  EXPECT_NEAR(ta, 0.5, 1e-12);
  EXPECT_NEAR(tb, 1.0, 1e-12);
  EXPECT_NEAR(tc, 0.5, 1e-12);
  EXPECT_NEAR(td, 1.0, 1e-12);
  // Words 6, 9, 12, 15 hold 1, 2, 3, 4: mean (0.5 + 2 + 1.5 + 4) / 3.
  for (int t = 0; t < 4; ++t) Stress(t, t + 1, 0, 0);
  zpf.ioffab = zpf.ioffcd = 0;
  EXPECT_NEAR(ZONEAVG(A(), IA(), GPREC(1, 1), 7, 10, 13, 16), 8.0 / 3.0, 1e-12);
  zpf.ioffab = 1;  // pair C-D alone: (0.5 * 3 + 1 * 4) / 1.5
  EXPECT_NEAR(ZONEAVG(A(), IA(), GPREC(1, 1), 7, 10, 13, 16), 5.5 / 1.5, 1e-12);
  zpf.ioffcd = 1;
  EXPECT_EQ(ZONEAVG(A(), IA(), GPREC(1, 1), 7, 10, 13, 16), 0.0);
  zpf = ZonePairFlags{};
}

TEST_F(Geometry, InsideOutZoneHasNoCentroid) {
  Zone(0, 0, 0, 1, 1, 1, 1, 0);  // b and d swapped: clockwise
  EXPECT_NEAR(ZNAREA(A(), IA(), GPREC(1, 1)), -1.0, 1e-12);
  double x = 9, y = 9;
  ZONECG(A(), IA(), GPINDEX(1, 1), x, y);
  EXPECT_EQ(x, 0.0);
  EXPECT_EQ(y, 0.0);
}

TEST_F(Geometry, DistanceAndAngles) {
  EXPECT_DOUBLE_EQ(DIST2D(1, 1, 4, 5), 5.0);
  EXPECT_DOUBLE_EQ(VECANGLE(0, -1), -kPi);
  EXPECT_DOUBLE_EQ(VECANGLE(0, 0), 0.0);
  EXPECT_DOUBLE_EQ(VECANGLE(0, 2), 0.0);
  EXPECT_DOUBLE_EQ(VECANGLE(1, 0), kPi / 2);
  EXPECT_DOUBLE_EQ(VECANGLE(-1, -1), -3 * kPi / 4);
}

TEST_F(Geometry, PrincipalStresses) {
  Zone(0, 0, 1, 0, 1, 1, 0, 1);
  // sxx = -10, syy = -20, sxy = 5: centre -15, radius sqrt(5^2 + 5^2);
  // tan 2a = 2 sxy / (sxx - syy) = 1, so the major stress lies at 22.5 degrees.
  for (int t = 0; t < 4; ++t) Stress(t, -10, 5, -20);
  EXPECT_NEAR(ZPRINS(A(), IA(), GPREC(1, 1), 2), -15 + std::sqrt(50.0), 1e-9);
  EXPECT_NEAR(ZPRINS(A(), IA(), GPREC(1, 1), 1), -15 - std::sqrt(50.0), 1e-9);
  EXPECT_NEAR(ZPRINS(A(), IA(), GPREC(1, 1), 3), 22.5, 1e-9);
  // Equal normal stresses, no shear: both principal stresses equal, direction 0.
  for (int t = 0; t < 4; ++t) Stress(t, -3, 0, -3);
  EXPECT_NEAR(ZPRINS(A(), IA(), GPREC(1, 1), 1), -3, 1e-12);
  EXPECT_NEAR(ZPRINS(A(), IA(), GPREC(1, 1), 2), -3, 1e-12);
  EXPECT_EQ(ZPRINS(A(), IA(), GPREC(1, 1), 3), 0.0);
  // sxx < syy without shear: the major stress is syy, at -90 degrees.
  for (int t = 0; t < 4; ++t) Stress(t, -5, 0, -1);
  EXPECT_NEAR(ZPRINS(A(), IA(), GPREC(1, 1), 2), -1, 1e-12);
  EXPECT_NEAR(ZPRINS(A(), IA(), GPREC(1, 1), 3), -90.0, 1e-12);
}

TEST_F(Geometry, PrincipalStressesUseOnlyTheActivePair) {
  Zone(0, 0, 1, 0, 1, 1, 0, 1);
  Stress(0, -100, 0, -100);
  Stress(1, -100, 0, -100);
  Stress(2, -2, 0, -4);
  Stress(3, -2, 0, -4);
  IA()[GPREC(1, 1) + gw::FLAGS] |= gf::OFFAB;
  EXPECT_NEAR(ZPRINS(A(), IA(), GPREC(1, 1), 2), -2, 1e-12);
  EXPECT_EQ(zpf.ioffab, 1);
  EXPECT_EQ(zpf.ioffcd, 0);
  IA()[GPREC(1, 1) + gw::FLAGS] &= ~gf::OFFAB;
  EXPECT_NEAR(ZPRINS(A(), IA(), GPREC(1, 1), 2), -51, 1e-12);
  EXPECT_EQ(zpf.ioffab, 0);
}

TEST_F(Geometry, ZoneOutside) {
  Build(3, 2, {{2, 2}});
  EXPECT_FALSE(ZONEOUT(A(), IA(), 1, 1));
  EXPECT_TRUE(ZONEOUT(A(), IA(), 4, 1));  // column nx+1 carries no zone
  EXPECT_TRUE(ZONEOUT(A(), IA(), 1, 3));
  EXPECT_TRUE(ZONEOUT(A(), IA(), 0, 1));
  EXPECT_TRUE(ZONEOUT(A(), IA(), 2, 2));  // null
}

TEST_F(Geometry, PointInZone) {
  Zone(0, 0, 2, 0, 1, 1, 0, 1);
  struct Case {
    double x, y;
    int in;
  } cases[] = {
      {0.5, 0.5, 1}, {1.4, 0.5, 1}, {0, 0, 1},    {2, 0, 1},    {1, 1, 1},  // corners count
      {1.5, 0.5, 1}, {0.5, 1, 1},   {1.6, 0.5, 0}, {-0.1, 0.5, 0}, {0.5, 1.01, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(PTINZONE(A(), IA(), 1, 1, c.x, c.y), c.in) << c.x << "," << c.y;
  PTINZONE(A(), IA(), 1, 1, 0, 1);  // at corner d = (1,2): distances to c, d, a, b
  EXPECT_NEAR(zcd.d[0], 1.0, 1e-12);
  EXPECT_NEAR(zcd.d[1], 0.0, 1e-12);
  EXPECT_NEAR(zcd.d[2], 1.0, 1e-12);
  EXPECT_NEAR(zcd.d[3], std::sqrt(5.0), 1e-12);
  EXPECT_EQ(PTINZONE(A(), IA(), 2, 1, 0.5, 0.5), 0);  // outside the grid
  IA()[GPREC(1, 1) + gw::MODEL] = gm::NULLMODEL;
  EXPECT_EQ(PTINZONE(A(), IA(), 1, 1, 0.5, 0.5), 0);
}

}  // namespace
