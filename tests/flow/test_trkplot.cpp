// PLOT track and PLOT sline on the recording device: particle paths from their first
// points, streamlines from the inflow boundary of a steady seepage row, nothing without
// groundwater flow.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "flow/track.h"
#include "graphics/plot_fixture.h"
#include "graphics/screen.h"
#include "records/solvecontrol.h"
#include "testutil.h"

namespace {

using Path = std::vector<std::pair<double, double>>;

class TrackPlot : public PlotTest {
 protected:
  TrackPlot() { RecordScreen(true); }
  void Run(const std::string& lines) { s.Run(testutil::SplitLines(lines)); }
  int Plot(const std::string& line) {
    PlotRecordClear();
    return Code(line);
  }
  // Steady seepage in +x along a row of four zones.
  void SteadyRow() {
    Run("new;config gwflow;grid 4 1;model elastic;prop dens 1 shear 1 bulk 1 perm 1 poros 0.5"
        ";water bulk 1;ini pp 1 i 1;fix pp i 1;fix pp i 5;set mech off;step 1000");
    ASSERT_EQ(errs.ierflg, 0);
    cdev.ipldev = kDevRecord;
  }
  // Pen paths before the frame, with at least two points.
  static std::vector<Path> Paths() {
    std::vector<Path> out;
    for (const PlotRecordLine& r : PlotRecordLines()) {
      if (r.op == "titleblock") break;
      if (r.op == "move") out.push_back({{r.v[0], r.v[1]}});
      else if (r.op == "draw" && !out.empty()) out.back().push_back({r.v[0], r.v[1]});
    }
    std::vector<Path> lines;
    for (const Path& p : out)
      if (p.size() >= 3) lines.push_back(p);
    return lines;
  }
};

TEST_F(TrackPlot, TracksAreDrawnFromTheirFirstPointToTheirPosition) {
  SteadyRow();
  Run("track 0.5 0.5;track 0.5 0.25;step 2000");
  ASSERT_EQ(errs.ierflg, 0);
  ASSERT_EQ(Plot("plot track"), 0);
  EXPECT_EQ(Lines("legend").back().text, "Fluid particle tracks");
  const auto paths = Paths();
  ASSERT_EQ(paths.size(), 2u);
  // Newest first; each from its seed to the particle's current position.
  int32_t t = IA()[mp.itrpnt + trl::FIRST];
  for (const Path& p : paths) {
    EXPECT_NEAR(p.front().first, 0.5, 1e-6);
    EXPECT_NEAR(p.back().first, A()[t + trk::X], 1e-6);
    EXPECT_NEAR(p.back().second, A()[t + trk::Y], 1e-6);
    EXPECT_GT(p.back().first, 1.0);
    t = IA()[t + trk::NEXT];
  }
  EXPECT_NEAR(paths[0].front().second, 0.25, 1e-6);
}

TEST_F(TrackPlot, StreamlineRunsFromTheInflowSideThroughTheRow) {
  SteadyRow();
  ASSERT_EQ(Plot("plot sline"), 0);
  EXPECT_EQ(Lines("legend").back().text, "Flow streamlines");
  const auto paths = Paths();
  ASSERT_EQ(paths.size(), 1u);  // only the left side of zone (1,1) takes flow in
  const Path& p = paths[0];
  EXPECT_NEAR(p.front().first, 0.5, 1e-6);
  EXPECT_NEAR(p.front().second, 0.5, 1e-6);
  EXPECT_GT(p.back().first, 4.0);
  EXPECT_LT(p.back().first, 4.2);
  for (const auto& pt : p) EXPECT_NEAR(pt.second, 0.5, 1e-3);
}

TEST_F(TrackPlot, StreamlinesNeedGroundwaterFlow) {
  Run("new;config tpflow;grid 2 2;model elastic");
  cdev.ipldev = kDevRecord;
  ASSERT_EQ(Plot("plot sline"), 0);
  EXPECT_EQ(Rec({"legend", "move", "draw"}).find("streamlines"), std::string::npos);
  EXPECT_TRUE(Paths().empty());
}

}  // namespace
