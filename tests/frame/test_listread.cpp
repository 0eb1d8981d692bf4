#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "frame/listread.h"

namespace {

// A list-directed real is rounded once, to the width it is read into: a value beyond the
// width's range is refused, one below its smallest value is a zero of its sign.
TEST(ListRead, RealsAreRoundedOnceToTheirWidth) {
  struct Case {
    const char* text;
    std::optional<float> single;
    std::optional<double> twice;
  } cases[] = {
      {"3q1", 30.0f, 30.0},
      {"3+1", 30.0f, 30.0},
      {"-2.5D-1", -0.25f, -0.25},
      {".5Q+0", 0.5f, 0.5},
      {"1e39", std::nullopt, 1e39},
      {"1e-50", 0.0f, 1e-50},
      {"-1e-400", -0.0f, -0.0},
      {"0.000e99999999999999999999", 0.0f, 0.0},
      {"1e400", std::nullopt, std::nullopt},
      {"1000000e-99999999999999999999", 0.0f, 0.0},
      // Just above the midpoint of 1 and the next single-precision real: read once it is
      // the upper one; through a double it would be the midpoint, and then 1.
      {"1.0000000596046448", 1.0f + 0x1p-23f, 1.0000000596046448},
      {"3e", std::nullopt, std::nullopt},
      {"3+", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    float f = 7;
    double d = 7;
    ASSERT_EQ(ff::ReadListReal(c.text, f), c.single.has_value());
    ASSERT_EQ(ff::ReadListReal(c.text, d), c.twice.has_value());
    if (c.single) {
      EXPECT_EQ(f, *c.single);
      EXPECT_EQ(std::signbit(f), std::signbit(*c.single));
    }
    if (c.twice) {
      EXPECT_EQ(d, *c.twice);
      EXPECT_EQ(std::signbit(d), std::signbit(*c.twice));
    }
  }
}

}  // namespace
