// PLOT isomax, isomin, -isomax, -isomin on the recording device: straight trajectories in a
// uniform field, curves ending at null zones and the grid boundary, circles closed at their
// seed, the reversed items seeded from the far end, ESC while tracing; the principal
// direction of one stress state against the eigenvector.
#include <algorithm>
#include <cmath>
#include <deque>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "bridge/bridge.h"
#include "bridge/drav.h"
#include "bridge/fakefrontend.h"
#include "flow/flow.h"
#include "frame/console.h"
#include "graphics/plot_fixture.h"
#include "graphics/screen.h"
#include "platform/terminal.h"
#include "plot/isotraj.h"
#include "testutil.h"

namespace {

using Pt = std::pair<double, double>;
using Path = std::vector<Pt>;
constexpr double kPi = std::numbers::pi;
// Largest step of a unit square zone: 0.02 times the largest mean corner distance of a
// point in it (a corner: (0 + 1 + 1 + 1.414) / 4).
constexpr double kMaxStep = 0.02 * 0.854;

class IsoPlot : public PlotTest {
 protected:
  IsoPlot() { RecordScreen(true); }
  int Plot(const std::string& line) {
    PlotRecordClear();
    return Code(line);
  }
  void Stress(int i, int j, double sxx, double syy, double sxy) {
    for (int t = 0; t < 4; ++t) {
      A()[GPREC(i, j) + gw::TRI_SXX(t)] = sxx;
      A()[GPREC(i, j) + gw::TRI_SYY(t)] = syy;
      A()[GPREC(i, j) + gw::TRI_SXY(t)] = sxy;
    }
  }
  void Uniform(double sxx, double syy, double sxy) {
    for (int j = 1; j <= grd.jzones; ++j)
      for (int i = 1; i <= grd.izones; ++i) Stress(i, j, sxx, syy, sxy);
  }
  // The drawn lines before the frame, each from its move on.
  static std::vector<Path> Paths() {
    std::vector<Path> out;
    for (const PlotRecordLine& r : PlotRecordLines()) {
      if (r.op == "titleblock") break;
      if (r.op == "move") out.push_back({{r.v[0], r.v[1]}});
      else if (r.op == "draw" && !out.empty()) out.back().push_back({r.v[0], r.v[1]});
    }
    std::erase_if(out, [](const Path& p) { return p.size() < 2; });  // a closing pen-up
    return out;
  }
  static std::string Legend() { return Lines("legend").back().text; }
};

TEST_F(IsoPlot, UniformFieldGivesStraightLinesOnePerRowOrColumn) {
  Fresh(4, 3);
  Uniform(-10, -20, 0);  // s1 = -10 along x
  struct Case {
    const char* line;
    const char* legend;
    bool horizontal;
  } cases[] = {{"plot isomax", "sig1 isostatics", true},
               {"plot isomin", "sig2 isostatics", false},
               {"plot -isomax", "sig1 isostatics R", true},
               {"plot -isomin", "sig2 isostatics R", false}};
  for (const Case& c : cases) {
    ASSERT_EQ(Plot(c.line), 0) << c.line;
    EXPECT_EQ(Legend(), c.legend);
    const auto paths = Paths();
    // Two senses from one seed per row (column): the seed's curve crosses the rest.
    const int lines = c.horizontal ? 3 : 4;
    ASSERT_EQ(int(paths.size()), 2 * lines) << c.line;
    std::vector<double> at;
    for (const Path& p : paths) {
      const double k = c.horizontal ? p[0].second : p[0].first;
      at.push_back(k);
      double lo = 1e9, hi = -1e9;
      for (const Pt& q : p) {
        EXPECT_NEAR(c.horizontal ? q.second : q.first, k, 1e-9) << c.line;
        lo = std::min(lo, c.horizontal ? q.first : q.second);
        hi = std::max(hi, c.horizontal ? q.first : q.second);
      }
      // Each runs from its seed centre to the grid's edge, ending at most a step beyond.
      const double edge = c.horizontal ? 4 : 3;
      EXPECT_TRUE((lo >= -kMaxStep && lo <= 0) || (hi >= edge && hi <= edge + kMaxStep)) << c.line;
    }
    std::sort(at.begin(), at.end());
    for (int n = 0; n < lines; ++n) {
      EXPECT_NEAR(at[2 * n], n + 0.5, 1e-12) << c.line;
      EXPECT_NEAR(at[2 * n + 1], n + 0.5, 1e-12) << c.line;
    }
  }
}

TEST_F(IsoPlot, CurvesEndAtANullZoneAtMostOneStepInside) {
  Fresh(5, 3, {{3, 2}});
  Uniform(-10, -20, 0);
  for (const char* line : {"plot isomax", "plot isomin"}) {
    ASSERT_EQ(Plot(line), 0) << line;
    int ending = 0;
    for (const Path& p : Paths()) {
      for (const Pt& q : p) {
        // Depth inside the null zone [2, 3] x [1, 2].
        const double depth = std::min({q.first - 2, 3 - q.first, q.second - 1, 2 - q.second});
        EXPECT_LE(depth, kMaxStep) << line;
      }
      const Pt& e = p.back();
      if (e.first >= 2 && e.first <= 3 && e.second >= 1 && e.second <= 2) ++ending;
    }
    EXPECT_EQ(ending, 2) << line;  // from both sides of the null zone
  }
}

TEST_F(IsoPlot, CurveThatComesBackToItsSeedIsClosedAtTheSeedCentre) {
  // s1 tangential round the grid point (4, 4): the isomax curves are circles.
  Fresh(8, 8);
  for (int j = 1; j <= 8; ++j)
    for (int i = 1; i <= 8; ++i) {
      const double f = std::atan2(j - 0.5 - 4, i - 0.5 - 4), c = std::cos(f), s = std::sin(f);
      const double rr = -10, tt = -5;
      Stress(i, j, rr * c * c + tt * s * s, rr * s * s + tt * c * c, (rr - tt) * s * c);
    }
  ASSERT_EQ(Plot("plot isomax"), 0);
  const auto paths = Paths();
  int closed = 0;
  for (const Path& p : paths) {
    if (p.front() != p.back()) continue;
    ++closed;
    // Starts at a zone centre and goes round the centre once, near its radius.
    EXPECT_NEAR(p[0].first - std::floor(p[0].first), 0.5, 1e-12);
    EXPECT_NEAR(p[0].second - std::floor(p[0].second), 0.5, 1e-12);
    const double r0 = std::hypot(p[0].first - 4, p[0].second - 4);
    double turned = 0, drift = 0;
    for (size_t k = 1; k < p.size(); ++k) {
      drift = std::max(drift, std::fabs(std::hypot(p[k].first - 4, p[k].second - 4) - r0));
      turned += std::remainder(std::atan2(p[k].second - 4, p[k].first - 4) -
                                   std::atan2(p[k - 1].second - 4, p[k - 1].first - 4),
                               2 * kPi);
    }
    EXPECT_NEAR(std::fabs(turned), 2 * kPi, 1e-9);
    // Away from the four zones round the centre, where one zone spans a quarter turn.
    if (r0 > 1) {
      EXPECT_LT(drift, 0.1 * r0) << r0;
    }
    // Not traced in its second sense: no other curve starts there.
    EXPECT_EQ(std::count_if(paths.begin(), paths.end(), [&](const Path& q) { return q.front() == p.front(); }), 1);
  }
  EXPECT_GE(closed, 1);
}

TEST_F(IsoPlot, ReversedItemsSeedFromTheFarCornerAndTraceTheOtherWayFirst) {
  Fresh(3, 2);
  Uniform(-10, -20, 0);
  struct Case {
    const char* line;
    Pt seed;
    Pt heading;
  } cases[] = {{"plot isomax", {0.5, 0.5}, {1, 0}},
               {"plot -isomax", {2.5, 1.5}, {-1, 0}},
               {"plot isomin", {0.5, 0.5}, {0, 1}},
               {"plot -isomin", {2.5, 1.5}, {0, -1}}};
  for (const Case& c : cases) {
    ASSERT_EQ(Plot(c.line), 0) << c.line;
    const auto paths = Paths();
    ASSERT_GE(paths.size(), 2u) << c.line;
    const Path& p = paths[0];
    EXPECT_EQ(p[0], c.seed) << c.line;
    const double dx = p[1].first - p[0].first, dy = p[1].second - p[0].second;
    EXPECT_NEAR(dx / std::hypot(dx, dy), c.heading.first, 1e-9) << c.line;
    EXPECT_NEAR(dy / std::hypot(dx, dy), c.heading.second, 1e-9) << c.line;
    // The second curve of the same seed runs the other way.
    EXPECT_EQ(paths[1][0], c.seed) << c.line;
    EXPECT_LT((paths[1][1].first - c.seed.first) * c.heading.first +
                  (paths[1][1].second - c.seed.second) * c.heading.second,
              0)
        << c.line;
  }
}

TEST_F(IsoPlot, FirstSeedOutsideItsDistortedZoneStepsByItsOwnSize) {
  Fresh(2, 2);
  // Corner (2, 2) pulled in to (0.2, 0.2): zone (1, 1) is an arrowhead whose corner mean
  // (0.3, 0.3) lies outside it.
  A()[GPREC(2, 2) + gw::X] = 0.2;
  A()[GPREC(2, 2) + gw::Y] = 0.2;
  Uniform(-10, -20, 0);
  ASSERT_EQ(PTINZONE(A(), IA(), 1, 1, 0.3, 0.3), 0);
  ASSERT_EQ(Plot("plot isomax"), 0);
  const auto paths = Paths();
  ASSERT_FALSE(paths.empty());
  const double m = (std::hypot(0.1, 0.1) + 2 * std::hypot(0.3, 0.7) + std::hypot(0.3, 0.3)) / 4;
  EXPECT_NEAR(paths[0][0].first, 0.3 + 0.02 * m, 1e-6);  // float coordinates in mura_sp
  EXPECT_NEAR(paths[0][0].second, 0.3, 1e-6);
  EXPECT_GT(paths[0].back().first, 2.0);  // on across the grid
}

TEST_F(IsoPlot, AliasCaptionReplacesTheTitle) {
  Fresh(1, 1);
  Uniform(-10, -20, 0);
  ASSERT_EQ(Plot("plot isomin alias Mine"), 0);
  EXPECT_EQ(Legend(), "Mine");
}

// ESC (or the front end's interrupt) while a long curve is traced, before anything of it is
// drawn: the plot ends with error 104, nothing drawn, the device closed.
TEST_F(IsoPlot, InterruptWhileTracingStopsThePlotWith104) {
  Fresh(30, 1);
  Uniform(-10, -20, 0);  // the first curve crosses 30 zones: over 1500 steps
  for (int frontEnd = 0; frontEnd <= 1; ++frontEnd) {
    FakeFrontEnd fe;
    std::deque<int32_t> keys;
    if (frontEnd != 0) {
      drav = DravConnection{};
      drav.attached = 1;
      drav.started = 1;
      drav.kind = 1;
      DravSetFrontEnd(&fe);
      fe.detachWhenEmpty = false;
      fe.Queue({1});
    } else {
      keys.push_back(27);
      ConSetKeyQueue(&keys);
    }
    kin.nescct = 0;  // the poll reads input once in every 1000 calls while plotting
    PlotRecordClear();
    testutil::Tok(s, "plot isomax");
    cdev.ipldev = kDevScreen;
    PLOTCMD(A(), IA());
    ConSetKeyQueue(nullptr);
    DravSetFrontEnd(nullptr);
    drav = DravConnection{};
    EXPECT_EQ(errs.iercod, 104) << frontEnd;
    CLRERR();
    EXPECT_TRUE(Paths().empty()) << frontEnd;
    EXPECT_EQ(Lines("open").size(), 1u) << frontEnd;
    EXPECT_EQ(Lines("close").size(), 1u) << frontEnd;
  }
  ASSERT_EQ(Plot("plot isomax"), 0);  // without input the same plot completes
  EXPECT_EQ(Paths().size(), 2u);
}

TEST(IsoAngle, DirectionIsTheEigenvectorOfTheChosenPrincipalStress) {
  const double cases[][3] = {{-10, -20, 0}, {-20, -10, 0}, {5, 5, 0},   {-3, -3, 2},  {-3, -3, -2},
                             {-1, -9, 4},   {-9, -1, 4},   {-1, -9, -4}, {-9, -1, -4}, {7, -2, 0.5}};
  for (const auto& c : cases) {
    const double sxx = c[0], syy = c[1], sxy = c[2];
    const double mid = 0.5 * (sxx + syy), r = std::hypot(0.5 * (sxx - syy), sxy);
    for (int which = 0; which <= 1; ++which) {
      double a = -1;
      ISOANGLE(sxx, syy, sxy, a, which);
      EXPECT_GE(a, 0);
      EXPECT_LT(a, kPi);
      const double s = which == 1 ? mid + r : mid - r;
      const double vx = std::cos(a), vy = std::sin(a);
      EXPECT_NEAR(sxx * vx + sxy * vy, s * vx, 1e-12) << sxx << " " << syy << " " << sxy;
      EXPECT_NEAR(sxy * vx + syy * vy, s * vy, 1e-12) << sxx << " " << syy << " " << sxy;
    }
  }
  double a = 0;
  ISOANGLE(5, 5, 0, a, 1);  // isotropic: along x for s1, along y for s2
  EXPECT_EQ(a, 0);
  ISOANGLE(5, 5, 0, a, 0);
  EXPECT_EQ(a, kPi / 2);
}

TEST(IsoAngle, AlignmentKeepsTheLineAndTurnsTowardsTheTravel) {
  for (double p = 0.05; p < 2 * kPi; p += 0.1)
    for (double q0 = 0; q0 < kPi; q0 += 0.07) {
      double q = q0;
      ISOALIGN(p, q);
      EXPECT_TRUE(q == q0 || q == q0 + kPi);
      EXPECT_LE(std::fabs(std::remainder(q - p, 2 * kPi)), kPi / 2 + 1e-12) << p << " " << q0;
    }
}

}  // namespace
