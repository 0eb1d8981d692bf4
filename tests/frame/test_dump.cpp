#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/session.h"
#include "records/gpb.h"
#include "testutil.h"

namespace {

using testutil::Count;

// The entry numbers of the cells of a _dump listing, in order.
std::vector<long> CellNumbers(const std::string& out) {
  std::vector<long> n;
  for (size_t p = out.find(':'); p != std::string::npos; p = out.find(':', p + 1)) {
    if (p < 8 || p + 18 > out.size() || out.compare(p + 15, 3, "\u2502") != 0) continue;
    n.push_back(std::stol(out.substr(p - 8, 8)));
  }
  return n;
}

TEST(Dump, ACountOrALastEntry) {
  MuraSession s(200000);
  struct Case {
    const char* line;
    long first, last;
  };
  const Case cases[] = {
      {"_dump 100 20", 100, 120},     // a last entry below the first, or below 1000, is a count
      {"_dump 5000 6000", 5000, 6000},
      {"_dump 1500 999", 1500, 2499},
      {"_dump 199990 1000000", 199990, 200000},  // cut at the end of the array
      {"_dump 199995", 199995, 200000},
  };
  for (const Case& c : cases) {
    std::string out = s.Run(c.line);
    std::vector<long> n = CellNumbers(out);
    ASSERT_EQ(static_cast<long>(n.size()), c.last - c.first + 1) << c.line;
    EXPECT_EQ(n.front(), c.first) << c.line;
    EXPECT_EQ(n.back(), c.last) << c.line;
    EXPECT_EQ(Count(out, "     mfree      junk   iappnt   iatpnt   iebpnt   ifflpt    iffrpt\n"), 1);
  }
}

TEST(Dump, PointersValuesAndOffsets) {
  MuraSession s(200000);
  s.Run("grid 2 2");
  s.IA()[101] = 7;
  s.IA()[102] = -800000;  // not beyond 4 N: still an integer
#ifdef MURA_SINGLE
  s.A()[103] = 1.5f;      // its bit pattern is far beyond 4 N
#else
  s.A()[103] = 1.5;
  s.IA()[103] = 800001;   // a real's integer view beyond 4 N shows the real
#endif
  std::string out = s.Run("_dump 100 3 offset");
  std::string pointers = " " + std::string(9 - std::to_string(mp.mfree).size(), ' ') + std::to_string(mp.mfree);
  EXPECT_NE(out.find("\n" + pointers), std::string::npos) << out;
  EXPECT_NE(out.find(" Numbers are offsets from base of      100\n"), std::string::npos) << out;
  EXPECT_NE(out.find("        0:             0\u2502        1:             7\u2502        2:       -800000\u2502\n"
                     "        3:  1.500000E+00\u2502\n"),
            std::string::npos)
      << out;
}

TEST(Dump, BadArgumentsAreRefused) {
  MuraSession s(200000);
  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"_dump -1", " *** Bad integer ... -1"},
      {"_dump 0 10", " *** Bad integer ... 0"},
      {"_dump 200001", " *** Bad integer ... 200001"},
      {"_dump abc", " *** Bad integer ... abc"},
      {"_dump 1.5", " *** Bad integer ... 1.5"},
      {"_dump 10 x", " *** Bad integer ... x"},
      {"_dump 100 -5", " *** Bad integer ... -5"},
      {"_dump 1 10 xyz", " *** Bad keyword ... xyz"},
  };
  for (const Case& c : cases) {
    std::string out = s.Run(c.line);
    EXPECT_NE(out.find(std::string(c.message) + "\n"), std::string::npos) << c.line << "\n" << out;
    EXPECT_EQ(out.find("mfree"), std::string::npos) << c.line;
  }
  // The keyword alone in place of a number: the whole array from the first entry.
  std::vector<long> n = CellNumbers(s.Run("_dump 199998 offset"));
  EXPECT_EQ(n, (std::vector<long>{0, 1, 2}));
}

}  // namespace
