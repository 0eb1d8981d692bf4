/*
 * Checks the uniform, Gaussian and scaled draws against values rebuilt from known seeds. The
 * generators share global seeds and one kept Gaussian value, so RANDRESET must come before any
 * sequence that is to be repeated.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "grid/random.h"

namespace {

class Random : public ::testing::Test {
 protected:
  void SetUp() override { RANDRESET(); }
  void TearDown() override { RANDRESET(); }
};

TEST_F(Random, UniformFromTheStartSeeds) {
  // Seeds 1, 10000, 3000 become 171, 22808, 24832.
  const double x = 171.0 / 30269 + 22808.0 / 30307 + 24832.0 / 30323;
  // The three fractions add up to about 1.577, and the draw is the part after the whole number,
  // 0.577.
  EXPECT_DOUBLE_EQ(URAND(), x - 1.0);
  EXPECT_EQ(seeds.iseed1, 171);
  EXPECT_EQ(seeds.iseed2, 22808);
  EXPECT_EQ(seeds.iseed3, 24832);
  for (int n = 0; n < 1000; ++n) {
    const double u = URAND();
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
  }
}

TEST_F(Random, NegativeSeedsWrapIntoRange) {
  seeds = {-5, -7, -11};
  const double u = URAND();
  EXPECT_GE(u, 0.0);
  EXPECT_LT(u, 1.0);
  EXPECT_GT(seeds.iseed1, 0);
  EXPECT_LT(seeds.iseed1, 30269);
}

TEST_F(Random, GaussianPairFromTwoUniforms) {
  // The pair is drawn p first, q second; q*f is returned and p*f kept for the next call.
  double p = 0, q = 0, s = 2;
  // Points outside the unit circle are drawn again, since the logarithm below needs s no greater
  // than 1.
  while (s > 1.0) {
    p = 2 * URAND() - 1;
    q = 2 * URAND() - 1;
    s = p * p + q * q;
  }
  const double f = std::sqrt(-2 * std::log(s) / s);
  RANDRESET();
  EXPECT_DOUBLE_EQ(GRAND(), q * f);
  const RandomSeeds after = seeds;
  EXPECT_DOUBLE_EQ(GRAND(), p * f);
  EXPECT_EQ(seeds.iseed1, after.iseed1);  // the cached value draws nothing
}

TEST_F(Random, AllZeroSeedsDoNotStallTheGenerators) {
  seeds = {0, 0, 0};
  EXPECT_GT(URAND(), 0.0);
  // Uniforms stuck at 0 would give p = q = -1 and s = 2, which is rejected every time.
  seeds = {0, 0, 0};
  EXPECT_TRUE(std::isfinite(GRAND()));
  // One zero seed leaves the others turning.
  seeds = {0, 10000, 3000};
  const double a = URAND(), b = URAND();
  EXPECT_NE(a, b);
}

TEST_F(Random, DeviationKinds) {
  const double g = GRAND();
  RANDRESET();
  EXPECT_DOUBLE_EQ(RANDDEV(10.0, 2.0, 2), 10.0 + 2.0 * g);
  RANDRESET();
  const double u = URAND();
  RANDRESET();
  // Kind 1 spreads evenly over two deviations each way, here from 6 up to 14.
  EXPECT_DOUBLE_EQ(RANDDEV(10.0, 2.0, 1), 10.0 + 2.0 * (4.0 * u - 2.0));
}

}  // namespace
