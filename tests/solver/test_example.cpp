// The example command file of the repository runs and gives the closed-form result it
// promises: the stresses of a column under its own weight.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "child.h"

namespace fs = std::filesystem;

namespace {

// The values of one PRINT i-j table of a single column, by row j (scaled back).
std::vector<double> Column(const std::string& out, const std::string& title, int rows) {
  std::vector<double> v(rows + 1, NAN);
  size_t at = out.find(title);
  if (at == std::string::npos) return v;
  std::smatch m;
  std::string rest = out.substr(at);
  double scale = 1;
  if (std::regex_search(rest, m, std::regex(R"(^[^\n]*10\^\s*(-?\d+)\))"))) scale = std::pow(10.0, std::stoi(m[1]));
  std::istringstream in(rest);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    int j = 0;
    double x = 0;
    std::istringstream l(line);
    if (l >> j >> x && j >= 1 && j <= rows) v[j] = x * scale;
    if (j == 1) break;
  }
  return v;
}

TEST(Example, GravityColumn) {
  const fs::path file = fs::path(MURA_TEST_CASES) / ".." / ".." / "examples" / "column.dat";
  ASSERT_TRUE(fs::exists(file));
  std::string t = (fs::temp_directory_path() / "mura_example_XXXXXX").string();
  ASSERT_NE(mkdtemp(t.data()), nullptr);
  testutil::Child c = testutil::StartProgram(t, {});
  ASSERT_GT(c.pid, 0);
  testutil::Send(c, "call " + file.string() + "\nstop\n");
  close(c.input);
  const std::string out = testutil::ReadOutput(c);
  close(c.output);
  int status = 0;
  ASSERT_TRUE(testutil::WaitEnd(c, status, std::chrono::seconds(120)));
  fs::remove_all(t);
  EXPECT_EQ(out.find("***"), std::string::npos) << out;
  EXPECT_NE(out.find("    Unbalanced force ratio is now below set limit"), std::string::npos) << out;
  const std::vector<double> syy = Column(out, "yy stress", 10), sxx = Column(out, "xx stress", 10);
  const double rho = 2000, g = 10, k0 = 1.0 / 3.0;
  // The tables print three decimals of 1e5 Pa (syy) and 1e4 Pa (sxx).
  for (int j = 1; j <= 10; ++j) {
    const double z = 10.0 - (j - 0.5);
    EXPECT_NEAR(syy[j], -rho * g * z, 60.0) << "row " << j;
    EXPECT_NEAR(sxx[j], -k0 * rho * g * z, 10.0) << "row " << j;
  }
}

}  // namespace
