/*
 * Pins down the fixed-width number output and the strict number readers of the ff functions by
 * comparing exact strings and values, including overflow, rounding and malformed input.
 */
#include <gtest/gtest.h>

#include "frame/fieldfmt.h"

namespace {

TEST(FieldFormat, EditDescriptors) {
  // A value too wide for its field becomes asterisks, as 1234 in width 3. F drops the leading zero
  // when space is short (".50") and the minus sign of a value that rounds to zero; a three-digit
  // exponent takes the place of the E ("+121").
  struct Case {
    std::string got, want;
  } cases[] = {
      {ff::I(42, 5), "   42"},          {ff::I(-7, 3), " -7"},
      {ff::I(1234, 3), "***"},           {ff::I(7, 3, 3), "007"},
      {ff::F(5.0, 4, 2), "5.00"},        {ff::F(0.5, 4, 2), "0.50"},
      {ff::F(0.5, 3, 2), ".50"},         {ff::F(-0.001, 6, 2), "  0.00"},
      {ff::F(-1.235, 7, 2), "  -1.24"},  {ff::F(123456.0, 5, 1), "*****"},
      {ff::F(24.0, 7, 2), "  24.00"},    {ff::E(1234.56, 12, 4), "  0.1235E+04"},
      {ff::E(-0.000123, 11, 3), " -0.123E-03"}, {ff::E(0.0, 10, 3), " 0.000E+00"},
      {ff::E(1.0e120, 11, 4), " 0.1000+121"},    {ff::E(1234.56, 12, 4, 1), "  1.2346E+03"},
      {ff::G(1.5, 12, 4), "   1.500    "},      {ff::G(12346.0, 12, 4), "  0.1235E+05"},
      {ff::G(0.01, 12, 4), "  0.1000E-01"},     {ff::A("abc", 5), "  abc"},
      {ff::A("abcdef", 3), "abc"},               {ff::L("ab", 4), "ab  "},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(FieldFormat, NumberReader) {
  double v = 0;
  for (auto [s, want] : {std::pair<const char*, double>{"  2.5e6", 2.5e6}, {"7", 7.0}, {"-1.d-3", -1e-3},
                         {".5", 0.5}, {"+3.", 3.0}, {"1E+2", 100.0}}) {
    EXPECT_TRUE(ff::ReadReal(s, v)) << s;
    EXPECT_DOUBLE_EQ(v, want) << s;
  }
  for (const char* bad : {"1e", "abc", "1.2.3", "--1", "1x", "e5"}) EXPECT_FALSE(ff::ReadReal(bad, v)) << bad;
  long long i = 0;
  EXPECT_TRUE(ff::ReadInt("   -12", i));
  EXPECT_EQ(i, -12);
  // The value would fit the long long it is read into, so the refusal shows that the reader keeps
  // a narrower range.
  EXPECT_FALSE(ff::ReadInt("99999999999", i));
  EXPECT_FALSE(ff::ReadInt("12a", i));
}

}  // namespace
