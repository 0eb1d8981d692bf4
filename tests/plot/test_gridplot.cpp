// The grid items: grid, boundary and their magnified forms, on the recording device.
#include "frame/text.h"
#include "graphics/plot_fixture.h"
#include "graphics/plotlife.h"
#include "plot/items.h"

namespace {

class GridItemTest : public PlotTest {
 protected:
  // Opens a plot on the recording device in the automatic window.
  void Open() {
    plset.iwauto = 1;
    PLOTOPEN(A(), IA());
    PlotRecordClear();
  }
  void Displace(double u, double v) {
    for (int j = 1; j <= grd.jgpts; ++j)
      for (int i = 1; i <= grd.igpts; ++i) {
        A()[GPINDEX(i, j) + 1 + gw::XDISP] = Real(u);
        A()[GPINDEX(i, j) + 1 + gw::YDISP] = Real(v);
      }
  }
  // The pen paths: each a move followed by the draws that continue it.
  static std::vector<std::vector<std::pair<double, double>>> Paths() {
    std::vector<std::vector<std::pair<double, double>>> out;
    for (const PlotRecordLine& r : PlotRecordLines()) {
      if (r.op == "move") out.push_back({{r.v[0], r.v[1]}});
      else if (r.op == "draw") out.back().push_back({r.v[0], r.v[1]});
    }
    return out;
  }
};

TEST_F(GridItemTest, GridOutlinesEveryNonNullZone) {
  Fresh(2, 1);
  Open();
  GRIDPLOT(A(), IA(), 1);
  EXPECT_EQ(Rec({"legend", "move", "draw"}),
            "legend 0 0 'Grid plot'; move 1 0; draw 1 1; draw 0 1; draw 0 0; draw 1 0; "
            "move 2 0; draw 2 1; draw 1 1; draw 1 0; draw 2 0");

  Fresh(2, 1, {{1, 1}});
  Open();
  plmod.ialias = 1;
  plmod.aliastx = txt::Pad("Mesh", 80);
  GRIDPLOT(A(), IA(), 1);
  plmod = PlotItemModifiers{};
  EXPECT_EQ(Rec({"legend", "move", "draw"}), "legend 0 0 'Mesh'; move 2 0; draw 2 1; draw 1 1; draw 1 0; draw 2 0");
}

TEST_F(GridItemTest, BoundaryIsOneConnectedLinePerClosedOutline) {
  Fresh(2, 1);
  Open();
  GRIDPLOT(A(), IA(), 2);
  EXPECT_EQ(Rec({"legend", "move", "draw"}),
            "legend 0 0 'Boundary plot'; move 0 1; draw 1 1; draw 2 1; draw 2 0; draw 1 0; draw 0 0; draw 0 1; "
            "move 1 1");

  // A hole in the middle of a 3x3 grid: the outer line of 12 sides and the hole's of 4.
  Fresh(3, 3, {{2, 2}});
  Open();
  GRIDPLOT(A(), IA(), 2);
  std::vector<size_t> sides;
  for (const auto& path : Paths()) {
    if (path.size() < 2) continue;  // the pen-up move that ends a line
    sides.push_back(path.size() - 1);
    EXPECT_EQ(path.front(), path.back());
  }
  EXPECT_EQ(sides, (std::vector<size_t>{12, 4}));
  // Every boundary side once: the hole's four sides in order round it.
  const auto paths = Paths();
  const std::vector<std::pair<double, double>> hole = {{1, 2}, {1, 1}, {2, 1}, {2, 2}, {1, 2}};
  EXPECT_EQ(paths.at(2), hole);
}

TEST_F(GridItemTest, LengthScaleBarOnHardCopyDevicesOnly) {
  Fresh(1, 1);
  SetPlotDevice(kDevPostScript, &RecordingDevice());
  for (int32_t device : {kDevRecord, kDevPostScript}) {
    cdev.ipldev = device;
    Open();
    GRIDPLOT(A(), IA(), 2);
    EXPECT_EQ(Rec({"legend", "scalebar"}),
              std::string("legend 0 0 'Boundary plot'") + (device == kDevPostScript ? "; scalebar 1" : ""));
  }
  SetPlotDevice(kDevPostScript, nullptr);
}

TEST_F(GridItemTest, MagnifiedGridShowsTheLargestDisplacementAsAFourteenthOfTheWindow) {
  Fresh(2, 1);
  Displace(0.01, 0);
  Open();
  const double w = pwl.xmax - pwl.xmin;
  EXPECT_NEAR(w, 2 / 0.9, 1e-12);
  GRIDPLOT(A(), IA(), 3);
  EXPECT_EQ(Rec({"legend"}),
            "legend 0 0 'Exaggerated Grid Distortion'; legend 0 1 'Magnification =   1.587E+01'; "
            "legend 0 1 'Max Disp =    1.000E-02'");
  EXPECT_NEAR(plmod.pltmax, 0.01, 1e-8);
  const double f = (w / 14) / double(Real(0.01));
  const auto paths = Paths();  // the right column moves out of the window: zone (1,1) only
  ASSERT_GE(paths.size(), 1u);
  EXPECT_NEAR(paths[0][0].first, f * double(Real(0.01)), 1e-9);  // corner (1,2) moved by f u
  EXPECT_NEAR(paths[0][0].second, 1.0, 1e-9);
  EXPECT_EQ(paths[0].size(), 5u);

  // A typed magnification is used as it is.
  Open();
  plmod.pltmax = 100;
  GRIDPLOT(A(), IA(), 4);
  EXPECT_EQ(Lines("legend").at(1).text, "Magnification =   1.000E+02");
  EXPECT_NEAR(Paths().at(0).at(0).first, 1.0, 1e-6);
  plmod = PlotItemModifiers{};
}

TEST_F(GridItemTest, MagnifiedItemsWithoutDisplacementDrawNothing) {
  Fresh(2, 1);
  for (int32_t kind : {3, 4, 5, 6}) {
    Open();
    plmod.pltmax = 10;
    GRIDPLOT(A(), IA(), kind);
    EXPECT_EQ(Rec({"legend", "move", "draw"}), "legend 0 0 '* Disp. of zero length *'") << kind;
  }
  plmod = PlotItemModifiers{};
}

TEST_F(GridItemTest, MagnifiedBoundaryUsesBoundaryGridPointsOnly) {
  // 3x3 zones: the interior grid points do not count for the largest displacement, and a
  // side is drawn only between two boundary grid points.
  struct Case {
    int32_t kind;
    const char* maxLine;
    size_t moves, draws;
  };
  const Case cases[] = {{3, "Max Disp =    5.000E-02", 9, 36}, {5, "Max Disp =    1.000E-02", 12, 12}};
  Fresh(3, 3);
  Displace(0.01, 0);
  A()[GPINDEX(2, 2) + 1 + gw::XDISP] = Real(0.05);
  for (const Case& c : cases) {
    Open();
    GRIDPLOT(A(), IA(), c.kind);
    EXPECT_EQ(Lines("legend").at(2).text, c.maxLine) << c.kind;
    EXPECT_EQ(Lines("move").size(), c.moves) << c.kind;
    EXPECT_EQ(Lines("draw").size(), c.draws) << c.kind;
  }
  // A grid point outside the window does not count either.
  Open();
  plset.iwauto = 0;
  Window(-1, 1.5, -1, 1.5);  // holds (2,2) at (1,1), not (4,4) at (3,3)
  A()[GPINDEX(4, 4) + 1 + gw::XDISP] = Real(1);
  PlotRecordClear();
  GRIDPLOT(A(), IA(), 3);
  EXPECT_EQ(Lines("legend").at(2).text, "Max Disp =    5.000E-02");
}

}  // namespace
