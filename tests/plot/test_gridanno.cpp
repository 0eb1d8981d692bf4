// The grid annotation items through PLOT on the recording device: zone and grid-point
// numbers, marks, fixity codes and their key lines, history locations and attachments.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "frame/alloc.h"
#include "records/mainptrs.h"
#include "frame/text.h"
#include "graphics/plot_fixture.h"
#include "graphics/screen.h"
#include "interface/attach.h"
#include "plot/plotcmd.h"
#include "state/history.h"
#include "testutil.h"

namespace {

class GridAnnoTest : public PlotTest {
 protected:
  GridAnnoTest() { RecordScreen(true); }
  int Plot(const std::string& line) {
    PlotRecordClear();
    return Code(line);
  }
  // A text written on the picture, with the pen colour it was written in.
  struct Text {
    std::string text;
    double x, y;
    int n, colour;
  };
  // The texts of the picture, before the title block.
  static std::vector<Text> Texts() {
    std::vector<Text> out;
    int colour = -1;
    for (const PlotRecordLine& r : PlotRecordLines()) {
      if (r.op == "titleblock") break;  // the axis scale that follows writes texts too
      if (r.op == "pen") colour = int(r.v[0]);
      if (r.op == "textcol") out.push_back({txt::TrimRight(r.text), r.v[0], r.v[1], int(r.v[2]), colour});
    }
    return out;
  }
  static std::map<std::string, Text> ByText() {
    std::map<std::string, Text> m;
    for (const Text& t : Texts()) m[t.text] = t;
    return m;
  }
  static std::vector<std::string> LegendTexts() {
    std::vector<std::string> out;
    for (const PlotRecordLine& r : Lines("legend")) out.push_back(r.text);
    return out;
  }
  static void Near(const Text& t, double x, double y) {
    EXPECT_NEAR(t.x, x, 1e-6) << t.text;
    EXPECT_NEAR(t.y, y, 1e-6) << t.text;
  }
};

TEST_F(GridAnnoTest, ZoneNumbersAtCentresSkippingNullZones) {
  Fresh(3, 2, {{2, 1}});
  ASSERT_EQ(Plot("plot grid number"), 0);
  const std::vector<std::string> legs = LegendTexts();
  ASSERT_EQ(legs.size(), 2u);
  EXPECT_EQ(legs[1], " Zone Numbers");
  const std::map<std::string, Text> t = ByText();
  EXPECT_EQ(t.size(), 5u);
  EXPECT_EQ(t.count("2,1"), 0u);  // the null zone
  ASSERT_EQ(t.count("1,1"), 1u);
  Near(t.at("1,1"), 0.5, 0.5);  // the lower-left zone's centroid
  EXPECT_EQ(t.at("1,1").n, 7);
  EXPECT_EQ(t.at("1,1").colour, 15);  // the foreground colour
  Near(t.at("3,2"), 2.5, 1.5);
}

TEST_F(GridAnnoTest, FixedWindowNumbersOnlyZonesWhoseCentresLieInside) {
  Fresh(3, 2);
  plset.iwauto = 0;
  Window(0, 1.4, 0, 2);  // cuts column 2, whose centres lie at x = 1.5
  ASSERT_EQ(Plot("plot number"), 0);
  std::vector<std::string> got;
  for (const Text& t : Texts()) got.push_back(t.text);
  EXPECT_EQ(got, (std::vector<std::string>{"1,1", "1,2"}));
}

TEST_F(GridAnnoTest, GridPointNumbersMoveIntoTheirZoneUnlessItIsNullOrAbsent) {
  Fresh(2, 2, {{1, 2}});
  ASSERT_EQ(Plot("plot gnumber"), 0);
  const std::map<std::string, Text> t = ByText();
  // The top and right grid points too; (1,3) is a corner of the null zone only: null.
  EXPECT_EQ(t.size(), 8u);
  EXPECT_EQ(t.count("1,3"), 0u);
  Near(t.at("1,1"), 0.05, 0.05);  // a tenth of the way to the centroid (0.5, 0.5)
  Near(t.at("1,2"), 0, 1);        // zone (1,2) is null: on the grid point
  Near(t.at("3,3"), 2, 2);        // beyond the last zone row and column
  Near(t.at("2,1"), 1.05, 0.05);
}

TEST_F(GridAnnoTest, HistoryNumbersOfFourDigitsAreWrittenWhole) {
  Fresh(2, 2);
  s.Run("history 1000 sxx i 1 j 1");
  ASSERT_EQ(Plot("plot grid history 1000"), 0);
  const std::vector<Text> t = Texts();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].text, "1000");
  EXPECT_EQ(t[0].n, 4);
  Near(t[0], 0.5, 0.5);
}

TEST_F(GridAnnoTest, MarkCrossesOnlyMarkedGridPoints) {
  Fresh(2, 2);
  ASSERT_EQ(Plot("plot mark"), 0);
  EXPECT_EQ(LegendTexts().back(), " Marked Gridpoints");
  const size_t unmarked = Lines("draw").size();
  Flags(2, 2) |= gf::MARKED;
  ASSERT_EQ(Plot("plot mark"), 0);
  EXPECT_EQ(Lines("draw").size(), unmarked + 2);  // the two strokes of one cross
}

TEST_F(GridAnnoTest, FixityCodesAndTheirKeyLines) {
  struct Case {
    int32_t flags;
    const char* code;
    std::vector<std::string> keys;
  } cases[] = {
      {gf::FIXX | gf::FIXY | gf::FIXPP, "BP", {"  B  Both directions", "  P  Pore-pressure"}},
      {gf::FIXX, "X", {"  X  X-direction"}},
      {gf::FIXY, "Y", {"  Y  Y-direction"}},
      {gf::FIXX | gf::LOCALAX, "Sh", {"  Sh Shear direction"}},
      {gf::FIXY | gf::LOCALAX, "N", {"  N  Normal direction"}},
      {gf::FIXX | gf::FIXY | gf::LOCALAX, "B", {"  B  Both directions"}},
      {gf::FIXX | gf::FIXPP | gf::FIXTEMP, "XPT", {"  X  X-direction", "  P  Pore-pressure", "  T  Temperature"}},
      {gf::FIXTEMP | gf::SEEPAGE | gf::FIXNWPP | gf::FIXSAT, "SGET",
       {"  T  Temperature", "  S  Saturation", "  G  Nwpp", "  E  Seepage"}},
  };
  for (const Case& c : cases) {
    Fresh(2, 2);
    Flags(1, 1) |= c.flags;
    ASSERT_EQ(Plot("plot grid fix"), 0) << c.code;
    const std::vector<Text> t = Texts();
    ASSERT_EQ(t.size(), 1u) << c.code;
    EXPECT_EQ(t[0].text, c.code);
    EXPECT_EQ(t[0].n, int(std::string(c.code).size()));
    Near(t[0], 0.05, 0.05);
    std::vector<std::string> legs = LegendTexts();
    ASSERT_GE(legs.size(), 2u);
    legs.erase(legs.begin(), legs.begin() + 2);  // grid and fix captions
    EXPECT_EQ(legs, c.keys) << c.code;
  }
}

TEST_F(GridAnnoTest, HistoryLocationsOfTheListedHistories) {
  Fresh(3, 2);
  s.Run("history xvel i 2 j 2");
  s.Run("history unbal");
  s.Run("history sxx i 2 j 1");
  ASSERT_EQ(Plot("plot grid history 1 3"), 0);
  EXPECT_EQ(LegendTexts().back(), " History Locations");
  std::vector<Text> t = Texts();
  ASSERT_EQ(t.size(), 2u);
  // A velocity history next to its grid point, in the foreground colour minus one.
  EXPECT_EQ(t[0].text, "1");
  Near(t[0], 1.05, 1.05);
  EXPECT_EQ(t[0].colour, 14);
  // A zone history at the zone's centroid.
  EXPECT_EQ(t[1].text, "3");
  Near(t[1], 1.5, 0.5);
  EXPECT_EQ(t[1].colour, 15);
  // The unbalanced force has no location.
  ASSERT_EQ(Plot("plot grid history 2"), 0);
  EXPECT_TRUE(Texts().empty());
  // Without numbers every history with a location is marked, in number order; a history
  // item listing none draws the locations too.
  for (const char* line : {"plot grid history", "plot history"}) {
    ASSERT_EQ(Plot(line), 0) << line;
    t = Texts();
    ASSERT_EQ(t.size(), 2u) << line;
    EXPECT_EQ(t[0].text, "1");
    EXPECT_EQ(t[1].text, "3");
  }
  // A number no history has draws nothing and raises no error.
  ASSERT_EQ(Plot("plot grid history 9"), 0);
  EXPECT_TRUE(Texts().empty());
}

TEST_F(GridAnnoTest, StructuralHistoriesAtTheirNodeAndElementMidpoint) {
  Fresh(10, 2);
  s.Run("structure beam begin 0 1 end 10 1 segment 2");  // nodes at x = 0, 5, 10
  s.Run("history node 2 xvel");
  s.Run("history element 1 axial");
  ASSERT_EQ(Plot("plot grid history"), 0);
  const std::vector<Text> t = Texts();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].text, "1");
  Near(t[0], 5, 1);
  EXPECT_EQ(t[1].text, "2");
  Near(t[1], 2.5, 1);
  EXPECT_EQ(t[1].colour, 15);
}

TEST_F(GridAnnoTest, AttachJoinsThePointsOfEachAttachmentOnly) {
  Fresh(2, 2);
  // A group of (1,1) and (2,1), and (2,3) tied to (1,3) and (3,3).
  auto record = [&] {
    int32_t r = 0;
    GETMEM(A(), IA(), atw::SIZE, r);
    IA()[r + atw::LINK] = mp.iatpnt;
    mp.iatpnt = r;
    return r;
  };
  const int32_t tied = record();
  IA()[tied + atw::SLAVE] = GPINDEX(2, 3);
  IA()[tied + atw::M1] = GPINDEX(1, 3);
  IA()[tied + atw::M2] = GPINDEX(3, 3);
  const int32_t group = record();
  for (const IJ& p : {IJ{2, 1}, IJ{1, 1}}) {
    int32_t m = 0;
    GETMEM(A(), IA(), amw::SIZE, m);
    IA()[m + amw::GP] = GPINDEX(p.first, p.second);
    IA()[m + amw::LINK] = IA()[group + atw::MEMBERS];
    IA()[group + atw::MEMBERS] = m;
  }
  ASSERT_EQ(Plot("plot attach"), 0);
  // The segments drawn between the caption and the title block, by their end points.
  std::map<std::pair<double, double>, int> owner = {{{0, 0}, 1}, {{1, 0}, 1}, {{0, 2}, 2}, {{1, 2}, 2}, {{2, 2}, 2}};
  std::vector<std::pair<std::pair<double, double>, std::pair<double, double>>> joins;
  bool on = false;
  std::pair<double, double> at{1e30, 1e30};
  for (const PlotRecordLine& r : PlotRecordLines()) {
    if (r.op == "legend") on = r.text == " Attached Gridpoints";
    if (r.op == "titleblock") on = false;
    if (!on || (r.op != "move" && r.op != "draw")) continue;
    const std::pair<double, double> p{std::round(r.v[0] * 1e6) / 1e6, std::round(r.v[1] * 1e6) / 1e6};
    if (r.op == "draw" && owner.count(at) && owner.count(p) && at != p) joins.push_back({at, p});
    at = p;
  }
  for (const auto& j : joins) EXPECT_EQ(owner[j.first], owner[j.second]);
  using Seg = std::pair<std::pair<double, double>, std::pair<double, double>>;
  EXPECT_EQ(joins, (std::vector<Seg>{{{0, 0}, {1, 0}}, {{1, 2}, {0, 2}}, {{0, 2}, {2, 2}}}));
}

}  // namespace
