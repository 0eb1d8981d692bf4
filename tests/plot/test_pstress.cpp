// Principal-stress crosses and plasticity-state symbols: closed-form principal values and
// directions, bar lengths in the window scale, legend fields, tension arrows, state codes.
#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "graphics/plot_fixture.h"
#include "graphics/plotlife.h"
#include "plot/items.h"
#include "plot/pstress.h"

namespace {

// Keeps what the kernel hands a paper device: pens, segments, legend fields and scale bars.
class CaptureDevice : public PlotDevice {
 public:
  struct Seg {
    int32_t colour;
    double x0, y0, x1, y1;
  };
  std::vector<Seg> segs;
  std::vector<std::pair<std::string, int32_t>> legends;  // text as sent (first length chars), colour
  std::vector<double> bars;
  std::vector<int32_t> pens;
  void Pen(int32_t colour, int32_t) override {
    pen = colour;
    pens.push_back(colour);
  }
  void Move(double x, double y) override { cx = x, cy = y; }
  void Draw(double x, double y) override {
    segs.push_back({pen, cx, cy, x, y});
    cx = x, cy = y;
  }
  void Legend(Real*, int32_t*, std::string_view text, int32_t length) override {
    legends.push_back({std::string(text.substr(0, std::min<size_t>(text.size(), length))), gks.ipncol});
  }
  void ScaleBar(double l) override { bars.push_back(l); }

 private:
  int32_t pen = 0;
  double cx = 0, cy = 0;
};

class PStressTest : public PlotTest {
 protected:
  // A one-zone grid (0..1 square) with uniform stresses, plotted on a 10 x 10 window
  // through a paper device that takes the scale bar.
  CaptureDevice& Draw(double sxx, double syy, double sxy, double pltmax = -1e20) {
    Fresh(1, 1);
    s.Run("ini sxx " + std::to_string(sxx) + " syy " + std::to_string(syy) + " sxy " + std::to_string(sxy));
    Window(-5, 5, -5, 5);
    dev = CaptureDevice{};
    SetPlotDevice(kDevPostScript, &dev);
    cdev.ipldev = kDevPostScript;
    plmod.pltmax = pltmax;
    PSTRESS(A(), IA(), "Principal stresses");
    cdev.ipldev = kDevRecord;
    EXPECT_FALSE(ERRFLG());
    return dev;
  }
  CaptureDevice dev;
};

double Len(const CaptureDevice::Seg& s) { return std::hypot(s.x1 - s.x0, s.y1 - s.y0); }
// Sine of the angle between a segment and a direction: 0 when parallel either way.
double Off(const CaptureDevice::Seg& s, double a) {
  return ((s.x1 - s.x0) * std::sin(a) - (s.y1 - s.y0) * std::cos(a)) / Len(s);
}

TEST(PrincipalValues, ClosedFormValuesAndDirection) {
  struct Case {
    double sxx, syy, sxy, s1, s2, a;
  } cases[] = {
      {-10, -4, 4, -2, -12, 0.5 * std::atan2(4.0, -3.0)},
      {-10, 0, 0, 0, -10, -std::numbers::pi / 2},  // sxx < syy: s1 along y
      {5, 5, 0, 5, 5, 0},
      {3, 1, 0, 3, 1, 0},
      {0, 0, 2, 2, -2, std::numbers::pi / 4},
  };
  for (const Case& c : cases) {
    prstr.sxx = c.sxx, prstr.syy = c.syy, prstr.sxy = c.sxy;
    ZPSTRESS();
    EXPECT_NEAR(prstr.s1, c.s1, 1e-12) << c.sxx << " " << c.syy << " " << c.sxy;
    EXPECT_NEAR(prstr.s2, c.s2, 1e-12);
    EXPECT_NEAR(prstr.a, c.a, 1e-12);
  }
  prstr.szz = -20;
  PRSORDER();
  EXPECT_EQ(prstr.s1, 2);
  EXPECT_EQ(prstr.s2, -20);
  EXPECT_NEAR(prstr.a, std::numbers::pi / 4, 1e-12);
  prstr = plot::PrincipalStress{};
}

TEST_F(PStressTest, CompressionBarsAlongThePrincipalDirectionsInTheWindowScale) {
  const double a = 0.5 * std::atan2(4.0, -3.0);  // 1.1071 rad
  ASSERT_NEAR(a, 1.1071, 1e-4);
  struct Case {
    double pltmax;
    double unit;  // world length per unit of stress
    const char* first;
  } cases[] = {
      {-1e20, 0.5 / 12, "Max. Value =  -2.000E+00   "},
      {20, 0.5 / 20, "Scaled to Max =   2.000E+01"},
  };
  for (const Case& c : cases) {
    const CaptureDevice& d = Draw(-10, -4, 4, c.pltmax);
    ASSERT_EQ(d.segs.size(), 2u);
    EXPECT_NEAR(Len(d.segs[0]), 2 * c.unit, 1e-6);
    EXPECT_NEAR(Off(d.segs[0], a), 0, 1e-6);
    EXPECT_NEAR(Len(d.segs[1]), 12 * c.unit, 1e-6);
    EXPECT_NEAR(Off(d.segs[1], a + std::numbers::pi / 2), 0, 1e-6);
    for (const auto& s : d.segs) {  // centred on the zone centroid, drawn in the item colour
      EXPECT_NEAR(0.5 * (s.x0 + s.x1), 0.5, 1e-9);
      EXPECT_NEAR(0.5 * (s.y0 + s.y1), 0.5, 1e-9);
      EXPECT_EQ(s.colour, 1);
    }
    ASSERT_GE(d.legends.size(), 3u);
    EXPECT_EQ(d.legends[0].first, "Principal stresses         ");
    EXPECT_EQ(d.legends[1].first, c.first);
    EXPECT_EQ(d.bars, std::vector<double>{c.unit});
  }
  const CaptureDevice& d = Draw(-10, -4, 4);
  ASSERT_EQ(d.legends.size(), 3u);
  EXPECT_EQ(d.legends[1], (std::pair<std::string, int32_t>{"Max. Value =  -2.000E+00   ", 1}));
  EXPECT_EQ(d.legends[2], (std::pair<std::string, int32_t>{"Min. Value =  -1.200E+01   ", 1}));
  EXPECT_EQ(plmod.pltmax, 12);  // left at the largest magnitude when not given
  EXPECT_EQ(gks.ipncol, 4);      // the tension pen is left behind
}

TEST_F(PStressTest, TensionDrawsOnlyArrowsInRedWithRedLegends) {
  const CaptureDevice& d = Draw(5, 5, 0);
  // Two arrows per principal direction, each a head of two strokes and its shaft, tip to
  // tip the stress in the window scale (the larger at 5 % of the 10-wide window).
  ASSERT_EQ(d.segs.size(), 12u);
  double shafts = 0;
  for (const auto& s : d.segs) {
    EXPECT_EQ(s.colour, 4);
    if (s.x1 == 0.5 && s.y1 == 0.5) shafts += Len(s);
  }
  EXPECT_NEAR(shafts, 4 * 0.25, 1e-9);
  EXPECT_EQ(d.legends[1], (std::pair<std::string, int32_t>{"Max. Value =   5.000E+00   ", 4}));
  EXPECT_EQ(d.legends[2], (std::pair<std::string, int32_t>{"Min. Value =   5.000E+00   ", 4}));
}

TEST_F(PStressTest, ItemsOutsideTheWindowLeaveTheScaleUndividedAndDrawNothing) {
  Fresh(1, 1);
  s.Run("ini sxx -10");
  Window(5, 15, 5, 15);
  double maxabs = 1, mx = 0, mn = 0;
  PRSRANGE(A(), IA(), maxabs, mx, mn);
  EXPECT_EQ(maxabs, 0);
  EXPECT_EQ(mx, -1e25);
  EXPECT_EQ(mn, 1e25);
  PlotRecordClear();
  PSTRESS(A(), IA(), "Principal stresses");
  EXPECT_EQ(Rec({"draw"}), "");
  EXPECT_EQ(plmod.pltmax, 0);
}

TEST_F(PStressTest, EffectiveStressAddsThePorePressureThroughThePlotCommand) {
  Fresh(1, 1);
  s.Run("ini sxx -10 syy -4 sxy 4 pp 2");
  RecordScreen(true);
  PlotRecordClear();
  s.Run("plot estress");
  // sxx -8, syy -2: s1 = 0, s2 = -10.
  EXPECT_NE(Rec({"legend"}).find("'Max. Value =   0.000E+00'"), std::string::npos) << Rec({"legend"});
  EXPECT_NE(Rec({"legend"}).find("'Min. Value =  -1.000E+01'"), std::string::npos);
  PlotRecordClear();
  s.Run("plot stress");
  EXPECT_NE(Rec({"legend"}).find("'Max. Value =  -2.000E+00'"), std::string::npos) << Rec({"legend"});
  EXPECT_EQ(tps, TensorPlotSource{});
  RecordScreen(false);
}

TEST_F(PStressTest, ViscousStressesAreZoneWordsOfTheDynamicOption) {
  s.Run("new");
  s.Run("config dynamic");
  Build(1, 1);
  const int32_t rs = GPREC(1, 1);
  A()[rs + OPTW(cfg.ofdsxx)] = -10;
  A()[rs + OPTW(cfg.ofdsyy)] = -4;
  A()[rs + OPTW(cfg.ofdsxy)] = 4;
  RecordScreen(true);
  PlotRecordClear();
  s.Run("plot vstress");
  EXPECT_EQ(Rec({"legend"}),
            "legend 1 1 'Viscous Principal Stresses'; legend 1 1 'Max. Value =  -2.000E+00'; "
            "legend 1 1 'Min. Value =  -1.200E+01'");
  EXPECT_EQ(tps, TensorPlotSource{});
  RecordScreen(false);
}

TEST_F(PStressTest, GridPointTensorIsDrawnAtEveryLiveGridPoint) {
  Fresh(2, 1, {{2, 1}});  // the zone (2,1) null: grid points (3,1) and (3,2) are null
  for (int j = 1; j <= 2; ++j)
    for (int i = 1; i <= 3; ++i) {
      A()[GPREC(i, j) + gw::XDISP] = -10;
      A()[GPREC(i, j) + gw::YDISP] = -4;
      A()[GPREC(i, j) + gw::XVEL] = 4;
    }
  tps.ExTensorWords[0] = gw::XDISP + 1;
  tps.ExTensorWords[1] = gw::YDISP + 1;
  tps.ExTensorWords[2] = gw::XVEL + 1;
  Window(-5, 5, -5, 5);
  double maxabs = 0, mx = 0, mn = 0;
  PRSRANGE(A(), IA(), maxabs, mx, mn);
  EXPECT_EQ(maxabs, 12);
  EXPECT_NEAR(mx, -2, 1e-12);
  EXPECT_NEAR(mn, -12, 1e-12);
  prstr.scale = 0.01;
  PlotRecordClear();
  PRSDRAW(A(), IA());
  // Two bars at each of the four live grid points, centred on them.
  std::multiset<std::pair<double, double>> centres;
  double x = 0, y = 0;
  for (const PlotRecordLine& r : PlotRecordLines()) {
    if (r.op == "draw") centres.insert({std::round(50 * (x + r.v[0])) / 100, std::round(50 * (y + r.v[1])) / 100});
    if (r.op == "move" || r.op == "draw") x = r.v[0], y = r.v[1];
  }
  const std::multiset<std::pair<double, double>> want = {{0, 0}, {0, 0}, {1, 0}, {1, 0},
                                                         {0, 1}, {0, 1}, {1, 1}, {1, 1}};
  EXPECT_EQ(centres, want);
  prstr = plot::PrincipalStress{};
}

TEST_F(PStressTest, StateCodesRoundToNearestAndNoPastHidesThePast) {
  Fresh(3, 1);
  s.Run("model mohr");
  s.Run("prop state 1.49 i=1");
  s.Run("prop state 1.5 i=2");
  s.Run("prop state 0.4 i=3");
  Window(-1, 4, -2, 3);
  struct Case {
    int32_t nopast;
    const char* legends;
    int stars, crosses;
  } cases[] = {
      {0, "legend 0 1 'Plasticity Indicator'; legend 12 1 '* at yield in shear or vol.'; "
          "legend 2 1 'X elastic, at yield in past'", 1, 1},
      {1, "legend 0 1 'Plasticity Indicator'; legend 12 1 '* at yield in shear or vol.'", 1, 0},
  };
  for (const Case& c : cases) {
    plps.nopast = c.nopast;
    PlotRecordClear();
    PLASTATE(A(), IA(), "Plasticity Indicator");
    EXPECT_FALSE(ERRFLG());
    EXPECT_EQ(Rec({"legend"}), c.legends);
    // The symbols' pens, between the caption and the state legend lines.
    int stars = 0, crosses = 0, legends = 0;
    for (const PlotRecordLine& r : PlotRecordLines()) {
      legends += r.op == "legend";
      if (legends != 1 || r.op != "pen") continue;
      stars += r.v[0] == 12;
      crosses += r.v[0] == 2;
    }
    EXPECT_EQ(stars > 0, c.stars > 0) << c.nopast;
    EXPECT_EQ(crosses > 0, c.crosses > 0) << c.nopast;
  }
}

}  // namespace
