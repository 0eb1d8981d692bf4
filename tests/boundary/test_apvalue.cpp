#include <string>

#include "boundary/applied_fixture.h"
#include "grid/recaddr.h"

namespace {

class AppliedValues : public AppliedTest {};

TEST_F(AppliedValues, TripleOfAComponent) {
  struct Case {
    int family;
    int32_t kind, comp, mul, want;
  } cases[] = {
      // Forces and tractions: multiplied part in triples 1-2, constant part in 3-4.
      {apf::MECH, apk::FORCE, 1, 1, 17}, {apf::MECH, apk::FORCE, 1, 0, 19},
      {apf::MECH, apk::TRACT, 2, 1, 18}, {apf::MECH, apk::TRACT, 2, 0, 20},
      {apf::MECH, apk::FORCE, 3, 0, 17},
      // Stress tensor: xx, xy, yy multiplied in 1-3, constant in 4-6.
      {apf::MECH, apk::STRESS, 1, 1, 17}, {apf::MECH, apk::STRESS, 3, 1, 19},
      {apf::MECH, apk::STRESS, 1, 0, 20}, {apf::MECH, apk::STRESS, 2, 0, 21},
      {apf::MECH, apk::STRESS, 3, 0, 22}, {apf::MECH, apk::STRESS, 4, 0, 17},
      // Velocities and the rest: one triple per component whatever the flag.
      {apf::MECH, apk::VEL, 1, 0, 17}, {apf::MECH, apk::ACC, 2, 0, 18},
      {apf::MECH, apk::VEL, 3, 1, 17}, {apf::MECH, apk::QUIET, 2, 0, 17},
      // Thermal and groundwater items use triple 1; two-phase pressure sits like a force.
      {apf::THERM, 5, 1, 0, 17}, {apf::GW, 3, 2, 0, 17},
      {apf::TWOPH, 3, 1, 0, 19}, {apf::TWOPH, 3, 1, 1, 17}, {apf::TWOPH, 2, 2, 0, 18},
  };
  for (const Case& c : cases) {
    APLFAMILY(c.family);
    getapoff(c.comp, c.kind, c.mul);
    EXPECT_EQ(aps.iapoff[0], c.want) << c.family << " " << c.kind << " " << c.comp << " " << c.mul;
    EXPECT_EQ(aps.iapoff[1], c.want + 6);
    EXPECT_EQ(aps.iapoff[2], c.want + 12);
  }
}

TEST_F(AppliedValues, KindZeroIsReportedOnTheConsole) {
  Build(1, 1);
  APLFAMILY(apf::MECH);
  aps.iapoff[0] = 20;
  const std::string out = Out([&] { getapoff(2, 0, 0); });
  EXPECT_EQ(out, " error : iaptyp.eq.0 in getapoff\n");
  EXPECT_EQ(aps.iapoff[0], 17);
  EXPECT_FALSE(ERRFLG());
}

TEST_F(AppliedValues, LinearVariationAlongAVerticalBoundary) {
  Build(2, 2);
  const int32_t item = Item({{1, 1}, {1, 2}, {1, 3}});
  SetTriple(item, 1, 5, 100, 6);  // 6 over the height 2; no extent in x
  APSEGGEO(A(), IA(), 1, 1, 1, 3, 0, 0);
  EXPECT_EQ(aps.aplx, 0.0);
  EXPECT_EQ(aps.aply, 2.0);
  EXPECT_NEAR(APVALXY(A(), IA(), item, 1, apk::VEL, 0, 0, 1), 8, kTol);
  EXPECT_NEAR(APVALXY(A(), IA(), item, 1, apk::VEL, 0, 7, 1), 8, kTol);  // x has no effect
  EXPECT_NEAR(APVALXY(A(), IA(), item, 1, apk::VEL, 0, 0, 2), 11, kTol);
  // Current positions: the top end moved up by 2 in large strain, the extent is 4.
  A()[GPREC(1, 3) + gw::YLS] = 2;
  APSEGGEO(A(), IA(), 1, 1, 1, 3, 0, 0);
  EXPECT_NEAR(APVALXY(A(), IA(), item, 1, apk::VEL, 0, 0, 1), 6.5, kTol);
  // The point value ignores the variation.
  EXPECT_EQ(APVALPT(A(), IA(), item, 1, apk::VEL, 0), 5.0);
}

TEST_F(AppliedValues, SingleGridPointHasNoExtent) {
  Build(2, 2);
  const int32_t item = Item({{2, 1}});
  SetTriple(item, 2, -3, 40, 50);
  APSEGGEO(A(), IA(), 2, 1, 2, 1, 40, 50);
  EXPECT_EQ(aps.apsx, 0.0);
  EXPECT_EQ(aps.apsy, 0.0);
  EXPECT_EQ(APVALXY(A(), IA(), item, 2, apk::VEL, 0, 9, 9), -3.0);
}

TEST_F(AppliedValues, RebaseRoundACorner) {
  Build(2, 2);
  // 1 + 2x + 3y over the path (0,0) (1,0) (2,0) (2,1) (2,2).
  const int32_t src = Item({{1, 1}, {2, 1}, {3, 1}, {3, 2}, {3, 3}});
  SetTriple(src, 1, 1, 4, 6);
  SetTriple(src, 4, 2, 0, -2);  // 2 - y
  const int32_t point = Item({{3, 2}});
  APREBASE(A(), IA(), src, 1, 1, 1, 3, 3, point);
  EXPECT_NEAR(A()[point + ai::VAL(1)], 8, kTol);
  EXPECT_EQ(A()[point + ai::DVX(1)], 0.0);
  EXPECT_EQ(A()[point + ai::DVY(1)], 0.0);
  EXPECT_EQ(A()[point + ai::VAL(4)], 0.0);  // only the triple asked for
  const int32_t side = Item({{3, 1}, {3, 2}, {3, 3}});
  APREBASE(A(), IA(), src, 0, 1, 1, 3, 3, side);
  EXPECT_NEAR(A()[side + ai::VAL(1)], 5, kTol);
  EXPECT_NEAR(A()[side + ai::DVX(1)], 0, kTol);
  EXPECT_NEAR(A()[side + ai::DVY(1)], 6, kTol);
  EXPECT_NEAR(A()[side + ai::VAL(4)], 2, kTol);
  EXPECT_NEAR(A()[side + ai::DVY(4)], -2, kTol);
  for (int j = 1; j <= 3; ++j) {
    EXPECT_NEAR(At(side, 1, 3, j), 5 + 3 * (j - 1), kTol);
    EXPECT_NEAR(At(side, 4, 3, j), 2 - (j - 1), kTol);
  }
}

TEST_F(AppliedValues, RebaseOfAParsedTriple) {
  Build(4, 1);
  APLFAMILY(apf::MECH);
  const int32_t item = Item(Row(2, 4, 1));
  // 10 rising by 8 from (1,1) to (5,1), stored as the constant y-force.
  aps.apval = 10;
  aps.apdvx = 8;
  aps.apdvy = 5;  // no extent in y: dropped
  getapoff(2, apk::FORCE, 0);
  APREBASE(A(), IA(), 0, 0, 1, 1, 5, 1, item);
  EXPECT_NEAR(A()[item + ai::VAL(4)], 12, kTol);
  EXPECT_NEAR(A()[item + ai::DVX(4)], 4, kTol);
  EXPECT_EQ(A()[item + ai::DVY(4)], 0.0);
  for (int w = ai::VAL(1); w <= ai::DVY(6); ++w) {
    if (w == ai::VAL(4) || w == ai::DVX(4)) continue;
    EXPECT_EQ(A()[item + w], 0.0) << w;
  }
}

TEST_F(AppliedValues, ZeroingTriples) {
  Build(2, 1);
  const int32_t item = Item(Row(1, 3, 1));
  for (int s = 1; s <= 6; ++s) SetTriple(item, s, s, 10 + s, 20 + s);
  APVZERO(A(), IA(), item, 3);
  for (int s = 1; s <= 6; ++s) EXPECT_EQ(A()[item + ai::VAL(s)] != 0, s != 3) << s;
  EXPECT_EQ(A()[item + ai::DVY(3)], 0.0);
  APVZERO(A(), IA(), item, 0);
  for (int w = 17; w <= 34; ++w) EXPECT_EQ(A()[item + w], 0.0) << w;
  EXPECT_EQ(IA()[item + ai::TAIL], NodeAt(item, 3, 1));
  APVZERO(A(), IA(), 0, 0);  // no item: nothing
}

TEST_F(AppliedValues, MultiplierSources) {
  Build(1, 1);
  s.Run("table 3 0 0 10 20");
  struct Case {
    int32_t kind, id;
    double time, want;
  } cases[] = {
      {aph::TABLE, 3, 2.5, 5},    // linear between the points
      {aph::TABLE, 3, 10, 20},
      {aph::TABLE, 3, 15, 20},    // beyond the last point: its value
      {aph::TABLE, 9, 2.5, 0},    // no such table
      {aph::NONE, 3, 2.5, 0},     // no source: 0, not 1
      {aph::TABLE, 0, 2.5, 0},
      {aph::TALO, 3, 2.5, 0},     // symbol 3 is no table: no TALO symbol can exist yet
      {aph::HISTORY, 3, 2.5, 0},  // no input history
  };
  for (const Case& c : cases) {
    double m = -1;
    APPMULT(A(), IA(), c.kind, c.id, c.time, m);
    EXPECT_NEAR(m, c.want, kTol) << c.kind << " " << c.id << " " << c.time;
  }
  EXPECT_FALSE(ERRFLG());
}

}  // namespace
