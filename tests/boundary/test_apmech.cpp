// Applied pressures stepped to equilibrium against closed-form mechanics: a confined
// layer under a surface pressure, and a thick-walled cylinder under internal pressure.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "grid/grid_fixture.h"

namespace {

class AppliedMechanics : public GridTest {
 protected:
  AppliedMechanics() : GridTest(400000) {}
  static constexpr double K = 2e8, G = 1e8;
  static double Nu() { return (3 * K - 2 * G) / (2 * (3 * K + G)); }
  static double E() { return 9 * K * G / (3 * K + G); }
  // Equilibrium limit and relative tolerance suited to the build.
  static const char* Solve() { return kDoubleBuild ? "solve sratio 1e-9" : "solve sratio 1e-6"; }
  static double Tol() { return kDoubleBuild ? 1e-6 : 2e-3; }

  void Lines(const std::vector<std::string>& lines) {
    for (const std::string& l : lines) ASSERT_EQ(Code(l), 0) << l;
  }
  double X(int i, int j) { return RWord(i, j, gw::X) + RWord(i, j, gw::XLS); }
  double Y(int i, int j) { return RWord(i, j, gw::Y) + RWord(i, j, gw::YLS); }
  // Zone stress component (sxx, sxy or syy word of triangle 0) averaged over the triangles.
  double Zone(int i, int j, int (*word)(int)) {
    double s = 0;
    for (int t = 0; t < 4; ++t) s += 0.25 * RWord(i, j, word(t));
    return s;
  }
};

// A layer on a fixed base between rollers, loaded by a uniform pressure on its top: the
// applied loads, the reactions of the fixed grid points and the confined state.
TEST_F(AppliedMechanics, UniformPressureBalancedByReactions) {
  const double p = 1e5, W = 6, H = 3;
  Lines({"grid 4 4", "model elastic", "prop bulk 2e8 shear 1e8 dens 2000", "gen 0 0 0 3 6 3 6 0",
         "fix x y j 1", "fix x i 1", "fix x i 5", "apply pressure 1e5 from 1 5 to 5 5"});
  // Half a segment's share of the load at each end: corners 0.75 p, inner points 1.5 p.
  Lines({"step 1"});
  for (int i = 1; i <= 5; ++i) {
    const double share = (i == 1 || i == 5) ? 0.75 : 1.5;
    EXPECT_NEAR(RWord(i, 5, gw::YLOAD), -p * share, p * 1e-6) << i;
    EXPECT_EQ(RWord(i, 5, gw::XLOAD), 0.0) << i;
  }
  Lines({Solve()});
  // The fixed grid points carry the whole load: the base all of it, the walls the
  // confining stress nu/(1-nu) p over their height.
  const double sh = Nu() / (1 - Nu()) * p;
  double base = 0, left = 0, right = 0;
  for (int i = 1; i <= 5; ++i) base += RWord(i, 1, gw::YUNBAL);
  for (int j = 1; j <= 5; ++j) {
    left += RWord(1, j, gw::XUNBAL);
    right += RWord(5, j, gw::XUNBAL);
  }
  EXPECT_NEAR(base, -p * W, p * W * Tol());
  EXPECT_NEAR(left, -sh * H, p * H * Tol());
  EXPECT_NEAR(right, sh * H, p * H * Tol());
  for (int j = 1; j <= 4; ++j)
    for (int i = 1; i <= 4; ++i) {
      EXPECT_NEAR(Zone(i, j, gw::TRI_SYY), -p, p * Tol()) << i << "," << j;
      EXPECT_NEAR(Zone(i, j, gw::TRI_SXX), -sh, p * Tol()) << i << "," << j;
      EXPECT_NEAR(Zone(i, j, gw::TRI_SXY), 0, p * Tol()) << i << "," << j;
    }
  const double settle = -p * H / (K + 4 * G / 3);
  for (int i = 1; i <= 5; ++i) EXPECT_NEAR(RWord(i, 5, gw::YDISP), settle, -settle * 10 * Tol());
}

// A quarter of a thick cylinder (plane strain), internal pressure, rollers on the two
// symmetry planes, against Lame's solution.
TEST_F(AppliedMechanics, ThickCylinderUnderInternalPressure) {
  const int nr = 12, nt = 12;
  const double a = 1, b = 4, p = 1e5;
  std::vector<std::string> lines = {"grid 12 12", "model elastic", "prop bulk 2e8 shear 1e8 dens 1"};
  // One GENERATE per radial line j: i runs outward with a growing spacing.
  for (int j = 1; j <= nt + 1; ++j) {
    const double t = (j - 1) * (M_PI / 2) / nt;
    char line[81];
    std::snprintf(line, sizeof line, "gen %.5f %.5f %.5f %.5f %.4f %.4f %.4f %.4f rat 1.1 1 j %d",
                  a * std::cos(t), a * std::sin(t), a * std::cos(t), a * std::sin(t),
                  b * std::cos(t), b * std::sin(t), b * std::cos(t), b * std::sin(t), j);
    lines.push_back(line);
  }
  lines.insert(lines.end(), {"fix y j 1", "fix x j 13", "apply pressure 1e5 from 1 1 to 1 13"});
  Lines(lines);
  Lines({kDoubleBuild ? "solve sratio 1e-7" : "solve sratio 1e-5"});
  const double c = p * a * a / (b * b - a * a);
  auto sr = [&](double r) { return c * (1 - b * b / (r * r)); };
  auto st = [&](double r) { return c * (1 + b * b / (r * r)); };
  auto ur = [&](double r) { return (1 + Nu()) / E() * c * ((1 - 2 * Nu()) * r + b * b / r); };
  const double u0 = ur(a);
  for (int j = 1; j <= nt + 1; ++j)
    for (int i = 1; i <= nr + 1; ++i) {
      const double x = X(i, j), y = Y(i, j), r = std::hypot(x, y);
      const double ux = RWord(i, j, gw::XDISP), uy = RWord(i, j, gw::YDISP);
      EXPECT_NEAR((x * ux + y * uy) / r, ur(r), 0.015 * u0) << i << "," << j;
      EXPECT_NEAR((x * uy - y * ux) / r, 0, 0.01 * u0) << i << "," << j;
    }
  for (int j = 1; j <= nt; ++j)
    for (int i = 1; i <= nr; ++i) {
      double xc = 0, yc = 0;
      for (const auto& d : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}}) {
        xc += 0.25 * X(i + d.first, j + d.second);
        yc += 0.25 * Y(i + d.first, j + d.second);
      }
      const double r = std::hypot(xc, yc), cs = xc / r, sn = yc / r;
      const double sxx = Zone(i, j, gw::TRI_SXX), syy = Zone(i, j, gw::TRI_SYY);
      const double sxy = Zone(i, j, gw::TRI_SXY);
      const double rad = sxx * cs * cs + syy * sn * sn + 2 * sxy * sn * cs;
      const double hoop = sxx * sn * sn + syy * cs * cs - 2 * sxy * sn * cs;
      EXPECT_NEAR(rad, sr(r), 0.015 * p) << i << "," << j;
      EXPECT_NEAR(hoop, st(r), 0.015 * p) << i << "," << j;
      double szz = 0;
      for (int t = 0; t < 4; ++t) szz += 0.25 * RWord(i, j, gw::TRI_SZZ(t));
      EXPECT_NEAR(szz, 2 * Nu() * c, 0.015 * p) << i << "," << j;
    }
}

}  // namespace
