// The failure-surface graph on the recording device: zone points against closed-form Mohr
// circles, envelopes against the Mohr-Coulomb and Hoek-Brown criteria, legend fields, the
// keyword rules and the guards of degenerate strength values.
#include <cmath>
#include <deque>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/graph.h"
#include "graphics/plot_fixture.h"
#include "graphics/screen.h"
#include "platform/terminal.h"
#include "plot/failplot.h"
#include "plot/plot.h"
#include "plot/plstate.h"
#include "frame/text.h"
#include "testutil.h"

namespace {

struct Pt {
  double x, y;
};
struct Seg {
  Pt a, b;
};

class FailPlot : public PlotTest {
 protected:
  FailPlot() { RecordScreen(true); }
  // Every triangle of zone (i,j) carries the stresses.
  void Stress(int i, int j, double sxx, double syy, double szz, double sxy) {
    for (int t = 0; t < 4; ++t) Triangle(i, j, t, sxx, syy, szz, sxy);
  }
  void Triangle(int i, int j, int t, double sxx, double syy, double szz, double sxy) {
    A()[GPREC(i, j) + gw::TRI_SXX(t)] = Real(sxx);
    A()[GPREC(i, j) + gw::TRI_SYY(t)] = Real(syy);
    A()[GPREC(i, j) + gw::TRI_SXY(t)] = Real(sxy);
    A()[GPREC(i, j) + gw::TRI_SZZ(t)] = Real(szz);
  }
  static void Strength(double phi, double c, double ten) {
    plset.pltfri = phi;
    plset.pltcoh = c;
    plset.pltten = ten;
  }
  // The first two numbers of a recorded line, read back from its text, in graph units.
  static Pt Data(const PlotRecordLine& r) {
    std::istringstream in(r.line);
    std::string op;
    double x = 0, y = 0;
    in >> op >> x >> y;
    return {(x - gtr.gx0) / gtr.sxs + gtr.dxmin, (y - gtr.gy0) / gtr.sys + gtr.dymin};
  }
  // True at the envelope's pen: the zone points come before it.
  static bool EnvelopePen(const PlotRecordLine& r) { return r.op == "pen" && r.line == "pen 6 2"; }
  // Centres of the cross markers (two strokes of an X), in graph units.
  static std::vector<Pt> Crosses() {
    std::vector<Pt> out;
    const auto& L = PlotRecordLines();
    for (size_t n = 0; n + 3 < L.size() && !EnvelopePen(L[n]); ++n) {
      const auto &a = L[n], &b = L[n + 1], &c = L[n + 2], &d = L[n + 3];
      if (a.op != "move" || b.op != "draw" || c.op != "move" || d.op != "draw") continue;
      if (a.v[0] == c.v[0] && b.v[0] == d.v[0] && a.v[1] == d.v[1] && b.v[1] == c.v[1] && a.v[0] < b.v[0] &&
          a.v[1] > b.v[1]) {
        const Pt p = Data(a), q = Data(b);
        out.push_back({(p.x + q.x) / 2, (p.y + q.y) / 2});
      }
    }
    return out;
  }
  // Dots: a move and a draw to the same point.
  static std::vector<Pt> Dots() {
    std::vector<Pt> out;
    const auto& L = PlotRecordLines();
    for (size_t n = 0; n + 1 < L.size() && !EnvelopePen(L[n]); ++n)
      if (L[n].op == "move" && L[n + 1].op == "draw" && L[n].line.substr(4) == L[n + 1].line.substr(4))
        out.push_back(Data(L[n]));
    return out;
  }
  // Drawn segments in the envelope's pen (colour 6, dashed), in graph units.
  static std::vector<Seg> Envelope() {
    std::vector<Seg> out;
    bool on = false;
    Pt at{0, 0};
    for (const PlotRecordLine& r : PlotRecordLines()) {
      if (r.op == "pen") on = EnvelopePen(r);
      if (r.op == "move") at = Data(r);
      if (r.op == "draw") {
        const Pt p = Data(r);
        if (on) out.push_back({at, p});
        at = p;
      }
    }
    return out;
  }
  // The legend fields from "Failure Surface Plot" on, blank-padded to 27 characters.
  static std::vector<std::string> Legend() {
    std::vector<std::string> out;
    bool on = false;
    for (const PlotRecordLine& r : PlotRecordLines()) {
      if (r.op != "legend") continue;
      if (r.text == "Failure Surface Plot") on = true;
      if (on) out.push_back(txt::Pad(r.text, 27));
    }
    return out;
  }
  static bool AllFinite() {
    for (const PlotRecordLine& r : PlotRecordLines())
      for (double v : r.v)
        if (!std::isfinite(v)) return false;
    return true;
  }
  // The single zone with sxx = -10, syy = -30, szz = -20, sxy = 0.
  void OneZone() {
    Fresh(1, 1);
    Stress(1, 1, -10, -30, -20, 0);
  }
};

TEST_F(FailPlot, ShearNormalMohrCoulombTouchesTheCircle) {
  OneZone();
  Strength(30, 0, 0);
  PlotRecordClear();
  ASSERT_EQ(Code("plot fail"), 0);
  // Circle of centre 20 and radius 10 against tau = sigma tan 30: the tangent point.
  const auto c = Crosses();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_NEAR(c[0].x, 15.0, 1e-3);
  EXPECT_NEAR(c[0].y, 5.0 * std::sqrt(3.0), 1e-3);
  const std::vector<std::string> legend = {
      "Failure Surface Plot       ", "  Shear Stress vs          ", "     Normal Stress         ",
      "  Zone Stress States       ", "  Mohr-Coulomb Fail. Surf. ", "    Friction =  3.0000E+01 ",
      "    Cohesion =  0.0000E+00 ", "    Tension  =  0.0000E+00 "};
  EXPECT_EQ(Legend(), legend);
  // The line through the origin; the tension cut-off at 0 is a point.
  const auto env = Envelope();
  ASSERT_FALSE(env.empty());
  for (const Seg& s : env)
    for (const Pt& p : {s.a, s.b}) EXPECT_NEAR(p.y, p.x * std::tan(std::numbers::pi / 6), 1e-4);
  EXPECT_EQ(scrf.igraph, 1);
}

TEST_F(FailPlot, PointsOfEachSpace) {
  struct Case {
    const char* line;
    double phi, c, ten, angle, pp;
    double sxx, syy, szz;
    Pt expect;
  } cases[] = {
      // Principal: minor, major (compression positive), szz outside the in-plane pair.
      {"plot fail principal", 30, 0, 0, 0, 0, -10, -30, -20, {10, 30}},
      {"plot fail principal", 30, 0, 0, 0, 0, -10, -30, -40, {10, 40}},
      // Pore pressure is added to the normal stresses.
      {"plot fail principal", 30, 0, 0, 0, 4, -10, -30, -20, {6, 26}},
      // Hoek-Brown in shear-normal space: mean stress, maximum shear.
      {"plot fail hoek normal", 30, 0, 0, 0, 0, -10, -30, -20, {20, 10}},
      // Joint at 30 degrees to the major (x) direction: sigma_n = 25, tau = 10 sin 60.
      {"plot fail ubiquitous", 30, 0, 0, 30, 0, -10, -30, -20, {25, 5 * std::sqrt(3.0)}},
      // The circle reaches the tension cut-off first: on the axis at the minor stress.
      {"plot fail", 30, 10, 1, 0, 0, 2, -2, 0, {-2, 0}},
  };
  for (const Case& k : cases) {
    OneZone();
    Stress(1, 1, k.sxx, k.syy, k.szz, 0);
    A()[GPREC(1, 1) + gw::PP] = Real(k.pp);
    Strength(k.phi, k.c, k.ten);
    plset.pltang = k.angle;
    PlotRecordClear();
    ASSERT_EQ(Code(k.line), 0) << k.line;
    const auto c = Crosses();
    ASSERT_EQ(c.size(), 1u) << k.line;
    EXPECT_NEAR(c[0].x, k.expect.x, 1e-3) << k.line;
    EXPECT_NEAR(c[0].y, k.expect.y, 1e-3) << k.line;
  }
}

TEST_F(FailPlot, TrianglesRangeAndOptions) {
  Fresh(2, 1);
  Stress(1, 1, -10, -30, -20, 0);
  Stress(2, 1, -1, -2, -1.5, 0);
  // Triangles of zone 1 differ in sxx; the zone mean is their mean.
  const double sxx[4] = {-8, -12, -6, -14};
  for (int t = 0; t < 4; ++t) Triangle(1, 1, t, sxx[t], -30, -20, 0);
  Strength(30, 0, 0);
  PlotRecordClear();
  // The range ends the keywords: zone (1,1) only.
  ASSERT_EQ(Code("plot fail principal triangle i 1 j 1"), 0);
  EXPECT_EQ(fpo, (FailPlotOptions{1, 1, 0, 0}));
  auto c = Crosses();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_NEAR(c[0].x, 10, 1e-3);
  auto d = Dots();
  ASSERT_EQ(d.size(), 4u);
  for (int t = 0; t < 4; ++t) EXPECT_NEAR(d[t].x, -sxx[t], 1e-3);
  // Pair C-D switched off: two dots, the zone point from A-B.
  IA()[GPREC(1, 1) + gw::FLAGS] |= gf::OFFCD;
  PlotRecordClear();
  ASSERT_EQ(Code("plot fail principal triangle i 1 j 1"), 0);
  c = Crosses();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_NEAR(c[0].x, 10, 1e-3);
  d = Dots();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_NEAR(d[0].x, 8, 1e-3);
  EXPECT_NEAR(d[1].x, 12, 1e-3);
  // Whole grid, no triangles.
  PlotRecordClear();
  ASSERT_EQ(Code("plot fail principal"), 0);
  EXPECT_EQ(Crosses().size(), 2u);
  EXPECT_TRUE(Dots().empty());
}

TEST_F(FailPlot, PrincipalMohrCoulombEnvelopeAndBadCombinations) {
  OneZone();
  Strength(30, 1, 0);
  PlotRecordClear();
  ASSERT_EQ(Code("plot fail principal"), 0);
  // s1 = N s3 + 2 c cos(phi) / (1 - sin(phi)) with N = 3.
  const double sc = 2.0 * std::cos(std::numbers::pi / 6) / 0.5;
  ASSERT_NEAR(sc, 3.4641, 1e-4);
  const auto env = Envelope();
  ASSERT_FALSE(env.empty());
  double reach = 0;
  for (const Seg& s : env) {
    if (std::fabs(s.a.x - s.b.x) < 1e-9) {  // the cut-off at the tension limit 0
      EXPECT_NEAR(s.a.x, 0, 1e-9);
      continue;
    }
    for (const Pt& p : {s.a, s.b}) EXPECT_NEAR(p.y, 3 * p.x + 3.4641, 1e-4);
    reach = std::max(reach, s.b.x);
  }
  EXPECT_GE(reach, 10.0);  // beyond the zone point
  for (const char* line : {"plot fail ubiquitous principal", "plot fail hoek ubiquitous"}) {
    PlotRecordClear();
    EXPECT_EQ(Code(line), 128) << line;
    EXPECT_TRUE(Legend().empty()) << line;
    EXPECT_TRUE(Envelope().empty()) << line;
  }
  EXPECT_NE(s.Run("plot fail principal ubiq").find(" *** Bad combination of PLOT FAIL keywords"),
            std::string::npos);
}

// Principal space stores 85 for 90 (the plot that changed it still shows 90, later ones
// 85); shear-normal space draws tan 85 and keeps the setting.
TEST_F(FailPlot, NinetyDegreesIsDrawnAsEightyFiveAndStoredInPrincipalSpace) {
  OneZone();
  Strength(90, 1, 0);
  const double phi = 85 * std::numbers::pi / 180;
  const double n = (1 + std::sin(phi)) / (1 - std::sin(phi)), sc = 2 * std::cos(phi) / (1 - std::sin(phi));
  PlotRecordClear();
  ASSERT_EQ(Code("plot fail principal"), 0);
  EXPECT_EQ(plset.pltfri, 85.0);
  EXPECT_EQ(Legend()[5], "    Friction =  9.0000E+01 ");
  auto env = Envelope();
  ASSERT_FALSE(env.empty());
  for (const Seg& s : env) {
    if (std::fabs(s.a.x - s.b.x) < 1e-9) continue;  // the tension cut-off
    for (const Pt& p : {s.a, s.b}) EXPECT_NEAR(p.y, n * p.x + sc, 1e-5 * n);
  }
  PlotRecordClear();
  ASSERT_EQ(Code("plot fail principal"), 0);
  EXPECT_EQ(Legend()[5], "    Friction =  8.5000E+01 ");
  // Shear-normal space: tan 85, not tan 90.
  plset.pltfri = 90;
  PlotRecordClear();
  ASSERT_EQ(Code("plot fail"), 0);
  EXPECT_EQ(plset.pltfri, 90.0);
  EXPECT_TRUE(AllFinite());
  env = Envelope();
  ASSERT_FALSE(env.empty());
  EXPECT_NEAR((env[0].b.y - env[0].a.y) / (env[0].b.x - env[0].a.x), std::tan(phi), 1e-5);
  EXPECT_EQ(FailFriction(), 85.0);
  for (double f : {-90.0, 270.0}) {
    plset.pltfri = f;
    EXPECT_NEAR(std::tan(FailFriction() * std::numbers::pi / 180), f < 0 ? -std::tan(phi) : std::tan(phi), 1e-9);
  }
  plset.pltfri = 30;
  EXPECT_EQ(FailFriction(), 30.0);
}

TEST_F(FailPlot, NegativeRootsAreTakenAsZero) {
  OneZone();
  // 1 + 4 s / m^2 = -3: the tensile strength (m ucs / 2)(1 - 0) = 5.
  plset.hbm = 1;
  plset.hbs = -1;
  plset.ucs = 10;
  plset.pltten = 0;
  PlotRecordClear();
  ASSERT_EQ(Code("plot fail hoek"), 0);
  EXPECT_TRUE(AllFinite());
  const auto hb = [](double x) { return x + std::sqrt(std::max(0.0, 10 * x - 100)); };
  auto env = Envelope();
  ASSERT_FALSE(env.empty());
  // The cut-off from the axis at x = 5, then the curve.
  EXPECT_NEAR(env[0].a.x, 5, 1e-6);
  EXPECT_NEAR(env[0].a.y, 0, 1e-6);
  EXPECT_NEAR(env[0].b.x, 5, 1e-6);
  for (size_t k = 1; k < env.size(); ++k) EXPECT_NEAR(env[k].b.y, hb(env[k].b.x), 1e-6 * (1 + env[k].b.y));
  // Shear-normal Hoek-Brown with m < 0: the root's argument falls below 0 along the curve.
  plset.hbm = -1;
  plset.hbs = 1;
  PlotRecordClear();
  ASSERT_EQ(Code("plot fail hoek normal"), 0);
  EXPECT_TRUE(AllFinite());
  env = Envelope();
  ASSERT_FALSE(env.empty());
  const auto q = [](double p) { return std::fabs(10.0 / 8 * (1 - std::sqrt(std::max(0.0, 16 + 1 - 1.6 * p)))); };
  for (const Seg& s : env) EXPECT_NEAR(s.b.y, q(s.b.x), 1e-6 * (1 + s.b.y));
}

TEST_F(FailPlot, LegendOfEachForm) {
  OneZone();
  plset.hbm = 2;
  plset.hbs = 0.5;
  plset.ucs = 100;
  plset.pltten = -3;  // shown as 0
  plset.pltang = 45;
  PlotRecordClear();
  ASSERT_EQ(Code("plot fail hoek triangle"), 0);
  const std::vector<std::string> hoek = {
      "Failure Surface Plot       ", "  Major Prin. Stress vs.   ", "    Minor Prin. Stress     ",
      "  Zone and Triangle Stress ", "  Hoek-Brown Failure Surf. ", "    s   =  5.0000E-01      ",
      "    UCS =  1.0000E+02      ", "    m   =  2.0000E+00      ", "    Tension  =  0.0000E+00 "};
  EXPECT_EQ(Legend(), hoek);
  EXPECT_EQ(fpo, (FailPlotOptions{1, 1, 1, 0}));
  PlotRecordClear();
  ASSERT_EQ(Code("plot fail ubiquitous"), 0);
  const auto l = Legend();
  ASSERT_EQ(l.size(), 10u);
  EXPECT_EQ(l[5], "  At Ubiquitous Joint Angle");
  EXPECT_EQ(l[9], " Joint Angle =  4.5000E+01 ");
}

TEST_F(FailPlot, SmallerRangeIsWidened) {
  // Envelopes that add nothing: Hoek-Brown with m = 0 and a flat Mohr-Coulomb line.
  struct Case {
    int32_t hoek;
    GraphLimits in, out;  // ymin, ymax, xmin, xmax
  } cases[] = {
      {1, {0, 2, 0, 10}, {-2, 6, 0, 10}},
      {0, {0, 10, 0, 2}, {0, 10, -2, 6}},
      {0, {1, 4, 2, 4}, {0, 4, 0, 4}},  // the origin taken in; equal ranges stay
      {0, {1e20, -1e20, 1e20, -1e20}, {0, 0, 0, 0}},  // no zone point
  };
  plset.hbm = 0;
  Strength(0, 0, 0);
  for (const Case& c : cases) {
    fpo = FailPlotOptions{0, 0, c.hoek, 0};
    glim = c.in;
    FAILRANGE();
    EXPECT_EQ(glim, c.out) << c.hoek;
  }
}

TEST_F(FailPlot, HelpNoGridAndEscape) {
  const std::string help = s.Run("plot fail ?");
  EXPECT_NE(help.find("ubiquitous"), std::string::npos) << help;
  EXPECT_NE(help.find("maximum"), std::string::npos) << help;  // then the modifiers
  EXPECT_EQ(Lines("open").size(), 0u);
  // Without a grid the item still draws its frame and envelope.
  PlotRecordClear();
  EXPECT_EQ(Code("plot fail principal"), 0);
  EXPECT_TRUE(AllFinite());
  EXPECT_FALSE(Envelope().empty());
  // A word after the keywords that is no item is reported after the graph.
  OneZone();
  EXPECT_EQ(Code("plot fail principal nonsense"), 4);
  // ESC: error 104, no point and no envelope drawn.
  Window(0, 10, 0, 10);
  std::deque<int32_t> keys = {27};
  ConSetKeyQueue(&keys);
  PlotRecordClear();
  FAILPLOT(A(), IA());
  ConSetKeyQueue(nullptr);
  EXPECT_EQ(errs.iercod, 104);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(Crosses().empty());
  EXPECT_TRUE(Envelope().empty());
}

}  // namespace
