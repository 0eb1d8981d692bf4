// Line profiles: PRINT <quantity> line x1 y1 x2 y2 n on fields of known form, the sampler's
// nearest-candidate and plane-fit rules, and the PLOT profile graph on the recording device.
#include <cmath>
#include <cstdio>
#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/graph.h"
#include "graphics/plot_fixture.h"
#include "listing/listing.h"
#include "listing/profile.h"
#include "platform/terminal.h"
#include "plot/plot.h"
#include "testutil.h"

namespace {

// Rows of a profile table: the numbers of each line that starts with a number.
std::vector<std::vector<double>> Rows(const std::string& out) {
  std::vector<std::vector<double>> rows;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    std::istringstream ls(line);
    std::vector<double> v;
    for (double d; ls >> d;) v.push_back(d);
    if (!v.empty() && ls.eof()) rows.push_back(v);
  }
  return rows;
}

class Profile : public PlotTest {
 protected:
  Profile() { RecordScreen(true); }
  // Every triangle of zone (i,j) carries the stresses.
  void Stress(int i, int j, double sxx, double syy, double sxy) {
    for (int t = 0; t < 4; ++t) {
      A()[GPREC(i, j) + gw::TRI_SXX(t)] = Real(sxx);
      A()[GPREC(i, j) + gw::TRI_SYY(t)] = Real(syy);
      A()[GPREC(i, j) + gw::TRI_SXY(t)] = Real(sxy);
    }
  }
  // The curve drawn after the pen of colour 14 (its first move and its draws), back in
  // graph units.
  std::vector<std::pair<double, double>> Curve() {
    std::vector<std::pair<double, double>> pts;
    bool on = false;
    for (const PlotRecordLine& r : PlotRecordLines()) {
      if (r.op == "pen") on = r.v[0] == 14;
      if (!on || !(r.op == "draw" || (r.op == "move" && pts.empty()))) continue;
      pts.push_back({(r.v[0] - gtr.gx0) / gtr.sxs + gtr.dxmin, (r.v[1] - gtr.gy0) / gtr.sys + gtr.dymin});
    }
    return pts;
  }
};

TEST_F(Profile, LinearFieldIsSampledExactly) {
  Build(3, 1);
  // x of the grid points: the plane through three of them is x itself.
  EXPECT_EQ(Out("print x line 0.5 0.5 2.5 0.5 3"),
            JoinLines({"      X            Y         Distance   x coordinate",
                       "",
                       " ------------ ------------ ------------ ------------",
                       "   5.0000E-01   5.0000E-01   0.0000E+00   5.0000E-01",
                       "   1.5000E+00   5.0000E-01   1.0000E+00   1.5000E+00",
                       "   2.5000E+00   5.0000E-01   2.0000E+00   2.5000E+00", ""}));
}

TEST_F(Profile, ZoneFieldPlaneFitAndPointsWithoutValue) {
  Build(4, 4, {{4, 4}});
  // sxx = 100 x + 10 y at the zone centres; the null zone (4,4) has none.
  for (int j = 1; j <= 4; ++j)
    for (int i = 1; i <= 4; ++i) Stress(i, j, 100.0 * (i - 0.5) + 10.0 * (j - 0.5), 0, 0);
  const auto rows = Rows(Out("print sxx line 0.2 0.7 4.6 3.9 12"));
  ASSERT_EQ(rows.size(), 12u);
  for (const auto& r : rows) {
    const bool inside = r[0] <= 4 && r[1] <= 4 && !(r[0] > 3 && r[1] > 3);
    if (!inside) {
      EXPECT_EQ(r.size(), 3u) << r[0] << " " << r[1];  // outside the grid or in the null zone
      continue;
    }
    ASSERT_EQ(r.size(), 4u) << r[0] << " " << r[1];
    EXPECT_NEAR(r[3], 100 * r[0] + 10 * r[1], 1e-3 * (100 * r[0] + 10 * r[1]));
  }
}

TEST_F(Profile, FewCandidates) {
  // One zone: its value everywhere inside (no second candidate).
  Build(1, 1);
  Stress(1, 1, -5, 0, 0);
  auto rows = Rows(Out("print sxx line 0 0 1 1 3"));
  ASSERT_EQ(rows.size(), 3u);
  for (const auto& r : rows) EXPECT_EQ(r[3], -5);
  // Two zones: no third candidate, the quarter-turn point falls on an empty slot: no value
  // unless the nearest centre is ten times nearer than the other.
  Fresh(2, 1);
  Stress(1, 1, -5, 0, 0);
  Stress(2, 1, -7, 0, 0);
  rows = Rows(Out("print sxx line 0.5 0.5 1 0.5 2"));
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_EQ(rows[0].size(), 4u);
  EXPECT_EQ(rows[0][3], -5);  // at a centre: distance 0
  EXPECT_EQ(rows[1].size(), 3u);
}

TEST_F(Profile, GravityColumnFollowsTheWeightAbove) {
  // Elastic column H = 10, laterally confined, on a fixed base: syy = -rho g (H - y).
  s.Run("grid 1 10");
  s.Run("model elastic");
  s.Run("prop bulk 1e8 shear 3e7 dens 2000");
  s.Run("fix x i=1");
  s.Run("fix x i=2");
  s.Run("fix y j=1");
  s.Run("set grav 10");
  ASSERT_EQ(Code("solve"), 0);
  const double rhogH = 2000 * 10 * 10;
  // Centres and zone edges along the axis: the candidates are all in one row.
  const auto rows = Rows(Out("print syy line 0.5 1 0.5 9 17"));
  ASSERT_EQ(rows.size(), 17u);
  for (const auto& r : rows) {
    ASSERT_EQ(r.size(), 4u);
    EXPECT_NEAR(r[3], -2000 * 10 * (10 - r[1]), 0.01 * rhogH) << r[1];
  }
}

TEST_F(Profile, Errors) {
  Build(2, 2);
  const struct {
    const char* line;
    int code;
  } cases[] = {
      {"print sxx line 0 0 0 0 5", 33},  {"print sxx line 0 0 10 0 1", 105},
      {"print x line 0 0 1 1", 8},       {"print x line 0 0 b 1 3", 3},
      {"print x line 0 0 1 1 c", 2},     {"print sxx line 1 1 1 1 1", 33},
  };
  for (const auto& c : cases) {
    errs.ierlst = 0;
    const std::string out = Out(c.line);
    EXPECT_EQ(errs.ierlst, c.code) << c.line;
    EXPECT_TRUE(Rows(out).empty()) << c.line;
  }
  const std::string out = Out("print sxx line 0 0 0 0 5");
  EXPECT_EQ(out.find("      X"), std::string::npos);
  EXPECT_NE(out.find(" *** Line segment has zero length"), std::string::npos);
  EXPECT_NE(Out("print sxx line 0 0 1 0 1").find(" *** Line segment must have at least 2 points"),
            std::string::npos);
}

TEST_F(Profile, EscapeEndsTheTable) {
  Build(2, 2);
  ppl = PrintProfileLine{0, 0, 2, 2, 40, 1};
  const size_t before = s.Output().size();
  std::deque<int32_t> keys = {27};
  ConSetKeyQueue(&keys);
  PROFLIST(A(), IA(), gw::X + 1, 1, "x coordinate");
  ConSetKeyQueue(nullptr);
  EXPECT_EQ(errs.iercod, 104);
  const std::string out = s.Output().substr(before);
  EXPECT_NE(out.find("Distance   x coordinate"), std::string::npos);
  EXPECT_TRUE(Rows(out).empty()) << out;  // no rows of unsampled points
}

TEST(ProfileMath, SingularSystemGivesTheZeroPlane) {
  const double m[3][3] = {{1, 2, 1}, {2, 4, 1}, {3, 6, 1}};
  double inv[3][3];
  INV3X3(m, inv);
  for (auto& row : inv)
    for (double v : row) EXPECT_EQ(v, 0.0);
  const double r[3][3] = {{2, 0, 0}, {0, 4, 0}, {1, 1, 1}};
  INV3X3(r, inv);
  EXPECT_DOUBLE_EQ(inv[0][0], 0.5);
  EXPECT_DOUBLE_EQ(inv[1][1], 0.25);
  EXPECT_DOUBLE_EQ(inv[2][0], -0.5);
  EXPECT_DOUBLE_EQ(inv[2][1], -0.25);
}

TEST_F(Profile, PlotDrawsTheLegendThenTheCurve) {
  Fresh(10, 1);
  s.Run("initialize xdisp 0 var 10 0");
  PlotRecordClear();
  ASSERT_EQ(Code("plot xdisp line 0 0.5 10 0.5 11 line"), 0);
  EXPECT_EQ(Rec({"legend"}),
            "legend 2 1; legend 2 1 'Linear Profile'; legend 2 1 '   Y-axis :'; legend 2 1 ' X-disp'; "
            "legend 2 1 '   X-axis :'; legend 2 1 ' Distance'; legend 2 1 ' From ( 0.00E+00, 5.00E-01)'; "
            "legend 2 1 '   To ( 1.00E+01, 5.00E-01)'");
  const auto pts = Curve();
  ASSERT_EQ(pts.size(), 11u);
  for (size_t c = 0; c < pts.size(); ++c) {
    EXPECT_NEAR(pts[c].first, double(c), 1e-4);
    EXPECT_NEAR(pts[c].second, double(c), 1e-4);  // xdisp = x = distance
  }
  // The legend comes first, the curve after it.
  bool legendAfterCurve = false, curve = false;
  for (const PlotRecordLine& r : PlotRecordLines()) {
    if (r.op == "pen" && r.v[0] == 14) curve = true;
    if (curve && r.op == "legend") legendAfterCurve = true;
  }
  EXPECT_TRUE(curve);
  EXPECT_FALSE(legendAfterCurve);
}

TEST_F(Profile, PlotOfAZoneQuantityFillsTheScratch) {
  Fresh(4, 2);
  for (int j = 1; j <= 2; ++j)
    for (int i = 1; i <= 4; ++i) Stress(i, j, 0, -100.0 * (i - 0.5), 0);
  // n = 2.5: samples at s = 0 and 1, the second 1/1.5 of the way.
  ASSERT_EQ(Code("plot syy line 0.5 1 3.5 1 2.5 line"), 0);
  const auto pts = Curve();
  ASSERT_EQ(pts.size(), 2u);
  EXPECT_NEAR(pts.front().first, 0, 1e-4);
  EXPECT_NEAR(pts.front().second, -50, 1e-3);
  EXPECT_NEAR(pts.back().first, 2, 1e-4);
  EXPECT_NEAR(pts.back().second, -250, 1e-3);
}

TEST_F(Profile, PlotErrors) {
  Fresh(2, 2);
  EXPECT_EQ(Code("plot sxx line 1 1 1 1 5"), 33);
  EXPECT_EQ(Code("plot sxx line 0 0 1 1 1.5"), 105);
  // Wholly outside the grid: the legend lines stay, then error 105.
  PlotRecordClear();
  EXPECT_EQ(Code("plot sxx line 5 5 9 9 4"), 105);
  EXPECT_EQ(Lines("legend").size(), 8u);
}

}  // namespace
