// The example command files of the repository run and give the closed-form results they
// promise: a column under its own weight, a layer under a surcharge.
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

// The output of an example file run through the program, called from a scratch folder.
std::string RunExample(const char* name) {
  const fs::path file = fs::path(MURA_TEST_CASES) / ".." / ".." / "examples" / name;
  if (!fs::exists(file)) return "missing " + file.string();
  std::string t = (fs::temp_directory_path() / "mura_example_XXXXXX").string();
  if (mkdtemp(t.data()) == nullptr) return "no scratch folder";
  testutil::Child c = testutil::StartProgram(t, {});
  if (c.pid <= 0) return "not started";
  testutil::Send(c, "call " + file.string() + "\nstop\n");
  close(c.input);
  const std::string out = testutil::ReadOutput(c);
  close(c.output);
  int status = 0;
  const bool ended = testutil::WaitEnd(c, status, std::chrono::seconds(120));
  fs::remove_all(t);
  return ended ? out : "did not end\n" + out;
}

TEST(Example, GravityColumn) {
  const std::string out = RunExample("column.dat");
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

// A layer in equilibrium under gravity, then under a uniform surcharge: one-dimensional
// compression, settling q y / (K + 4G/3) at height y, every stress raised by the load.
TEST(Example, SurchargedLayer) {
  const std::string out = RunExample("layer.dat");
  EXPECT_EQ(out.find("***"), std::string::npos) << out;
  EXPECT_EQ(out.find("Warning"), std::string::npos) << out;
  const std::vector<double> ydisp = Column(out, "y displ.", 6);
  const std::vector<double> syy = Column(out, "yy stress", 5), sxx = Column(out, "xx stress", 5);
  const double q = 1e5, rho = 2000, g = 10, h = 10, m = 5e7 + 4.0 * 3e7 / 3.0, k0 = 1.0 / 3.0;
  for (int j = 1; j <= 6; ++j) {
    const double y = 2.0 * (j - 1);
    EXPECT_NEAR(ydisp[j], -q * y / m, 2e-5) << "grid point row " << j;
  }
  // Three decimals of 1e5 Pa (syy) and 1e4 Pa (sxx).
  for (int j = 1; j <= 5; ++j) {
    const double y = 2.0 * j - 1.0, sv = -q - rho * g * (h - y);
    EXPECT_NEAR(syy[j], sv, 60.0) << "zone row " << j;
    EXPECT_NEAR(sxx[j], k0 * sv, 10.0) << "zone row " << j;
  }
}

}  // namespace
