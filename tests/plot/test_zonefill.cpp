// Items that colour whole zones (region, model, block) through PLOT on the recording device.
#include <cmath>
#include <string>
#include <vector>

#include "graphics/plot_fixture.h"
#include "plot/items.h"
#include "plot/plotcmd.h"
#include "testutil.h"

namespace {

class ZoneFillTest : public PlotTest {
 protected:
  ZoneFillTest() { RecordScreen(true); }
  int Plot(const std::string& line) {
    PlotRecordClear();
    return Code(line);
  }
  // Colour of a count in the 13-entry colour order (colour screen).
  static int Colour(int c) { return plps.icntcol[((c % 13) + 13) % 13]; }
  static std::vector<std::string> LegendTexts() {
    std::vector<std::string> out;
    for (const PlotRecordLine& r : Lines("legend")) out.push_back(r.text);
    return out;
  }
  void Densities(const std::vector<double>& v) {
    for (size_t i = 0; i < v.size(); ++i) A()[GPREC(int(i) + 1, 1) + gw::DENS] = Real(v[i]);
  }
};

TEST_F(ZoneFillTest, BlockClassesInOrderMetLegendAscending) {
  Fresh(3, 1);
  s.Run(std::vector<std::string>{"init dens 3 i 1", "init dens 1 i 2", "init dens 2 i 3"});
  ASSERT_EQ(Plot("plot density block"), 0);
  EXPECT_EQ(Fills(), (std::vector<Fill>{{1, Colour(1), Colour(1)}, {2, Colour(2), Colour(2)},
                                        {3, Colour(3), Colour(3)}}));
  const std::vector<PlotRecordLine> legs = Lines("legend");
  ASSERT_EQ(legs.size(), 4u);
  EXPECT_EQ(legs[0].text, "Density");
  const char* texts[] = {"   1.000E+00", "   2.000E+00", "   3.000E+00"};
  const int classes[] = {2, 3, 1};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(legs[size_t(k + 1)].text, texts[k]);
    EXPECT_EQ(int(legs[size_t(k + 1)].v[0]), Colour(classes[k])) << k;
    EXPECT_EQ(int(legs[size_t(k + 1)].v[1]), Colour(classes[k])) << k;
  }
  // Monochrome screen mode: colours cycle through the first three of the order.
  gdev.icolsc = 0;
  s.Run("init dens 4 i 1");  // values 4, 1, 2: classes 1, 2, 3 again
  ASSERT_EQ(Plot("plot density block"), 0);
  EXPECT_EQ(Fills()[0].colour, plps.icntcol[1]);
  EXPECT_EQ(Fills()[2].colour, plps.icntcol[0]);
}

TEST_F(ZoneFillTest, ValuesAreClassedByExactEquality) {
  const struct {
    std::vector<double> v;
    size_t classes;
  } cases[] = {{{0.1, 0.10000001}, 2}, {{-0.0, 0.0}, 1}, {{0.5, 0.5, 0.25}, 2}};
  for (const auto& c : cases) {
    Fresh(int(c.v.size()), 1);
    Densities(c.v);
    ASSERT_EQ(Plot("plot density block"), 0);
    EXPECT_EQ(Lines("legend").size(), c.classes + 1) << c.v[0];
    EXPECT_EQ(Fills().size(), c.v.size());
  }
}

TEST_F(ZoneFillTest, BlockLeavesOutNullZonesAndTheFortiethValue) {
  Fresh(41, 1, {{2, 1}});
  std::vector<double> v;
  for (int i = 1; i <= 41; ++i) v.push_back(i);
  Densities(v);
  ASSERT_EQ(Plot("plot density block"), 0);
  // 40 non-null zones with distinct values: 39 classes filled and listed.
  EXPECT_EQ(Fills().size(), 39u);
  EXPECT_EQ(Lines("legend").size(), 40u);
  EXPECT_EQ(Fills().back().i, 40);
}

// State mode: classes are the state codes plus one; legend texts name the states.
bool StateBlock(Real* A, int32_t* IA, int32_t code, int32_t&) {
  if (code != pit::DENSITY) return false;
  ZBLOCK(A, IA, gw::DENS + 1, "state" + std::string(25, ' '));
  return true;
}

TEST_F(ZoneFillTest, StateBlockNamesStatesAndKeepsClassesInTheColourOrder) {
  SetPlotItemOverride(StateBlock);
  const struct {
    double v;
    int pos;            // position in the colour order, 1..13
    const char* text;
  } cases[] = {{0, 2, "Elastic"},
               {1, 3, "At Yield in Shear or Vol."},
               {2.5, 4, "Elastic, Yield in Past"},
               {9, 11, "Elastic"},
               // Negative codes wrap to a non-negative remainder.
               {-2, 13, "Elastic"},
               {-5, 10, "Elastic"},
               {-16, 12, "Elastic"}};
  for (const auto& c : cases) {
    Fresh(1, 1);
    Densities({c.v});
    ASSERT_EQ(Plot("plot density"), 0);
    ASSERT_EQ(Fills().size(), 1u) << c.v;
    EXPECT_EQ(Fills()[0].colour, plps.icntcol[c.pos - 1]) << c.v;
    EXPECT_EQ(Fills()[0].shade, plps.icntcol[c.pos - 1]) << c.v;
    EXPECT_EQ(LegendTexts(), (std::vector<std::string>{"state", c.text})) << c.v;
  }
}

TEST_F(ZoneFillTest, MarkedLineSplitsRegions) {
  const struct {
    std::vector<std::string> marks;
    IJSet nulls;
    std::vector<Fill> fills;
  } cases[] = {
      {{}, {}, {{1, Colour(1), 1}, {2, Colour(1), 1}, {3, Colour(1), 1}, {4, Colour(1), 1}}},
      {{"mark i 3"}, {}, {{1, Colour(1), 1}, {2, Colour(1), 1}, {3, Colour(2), 2}, {4, Colour(2), 2}}},
      // A null zone parts the grid too and starts no region.
      {{}, {{2, 1}}, {{1, Colour(1), 1}, {3, Colour(2), 2}, {4, Colour(2), 2}}},
  };
  for (const auto& c : cases) {
    Fresh(4, 1, c.nulls);
    s.Run(c.marks);
    ASSERT_EQ(Plot("plot region"), 0);
    EXPECT_EQ(Fills(), c.fills) << c.marks.size();
    EXPECT_EQ(LegendTexts(), (std::vector<std::string>{"Marked Regions"}));
  }
}

TEST_F(ZoneFillTest, EveryModelHasItsOwnLegendLine) {
  // Zone i carries model 17 - i: models met in the order 16, 15, ..., 2 (fifteen models).
  Fresh(15, 1);
  for (int i = 1; i <= 15; ++i) IA()[GPREC(i, 1) + gw::MODEL] = 17 - i;
  ASSERT_EQ(Plot("plot model"), 0);
  const std::vector<Fill> fills = Fills();
  ASSERT_EQ(fills.size(), 15u);
  const std::vector<PlotRecordLine> legs = Lines("legend");
  ASSERT_EQ(legs.size(), 16u);
  EXPECT_EQ(legs[0].text, "Material model");
  EXPECT_EQ(legs[15].text, "elastic");
  EXPECT_EQ(legs[1].text, "subiquitous");
  for (int c = 1; c <= 15; ++c) {
    EXPECT_EQ(fills[size_t(c - 1)], (Fill{c, Colour(c), c + 1})) << c;
    EXPECT_EQ(int(legs[size_t(c)].v[0]), Colour(c)) << c;
    EXPECT_EQ(int(legs[size_t(c)].v[1]), c + 1) << c;
  }
  // A model met again keeps its class, also the thirteenth after a fourteenth was met.
  IA()[GPREC(15, 1) + gw::MODEL] = 4;
  ASSERT_EQ(Plot("plot model"), 0);
  EXPECT_EQ(Lines("legend").size(), 15u);
  EXPECT_EQ(Fills().back(), (Fill{15, Colour(13), 14}));
}

}  // namespace
