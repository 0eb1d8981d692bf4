// The axis scale and the screen's title block, checked through the recording device.
#include "frame/program.h"
#include "frame/text.h"
#include "graphics/graph.h"
#include "graphics/plot_fixture.h"
#include "graphics/plotlife.h"
#include "graphics/screen.h"
#include "records/gpb.h"

namespace {

class AxesTest : public PlotTest {
 protected:
  static std::string Texts(const char* op = "textcol") {
    std::string out;
    for (const PlotRecordLine& r : Lines(op)) out += (out.empty() ? "" : "|") + r.text;
    return out;
  }
};

TEST(AxisScale, ExponentLabels) {
  const std::pair<int32_t, const char*> cases[] = {
      {0, ""}, {2, " (*10^2)"}, {9, " (*10^9)"}, {10, "(*10^10)"}, {-1, "(*10^-1)"}, {-10, "(*10^-10)"}};
  for (const auto& [e, label] : cases) EXPECT_EQ(AxisExponentLabel(e), label) << e;
}

TEST_F(AxesTest, ScreenScaleTicksAndNumbers) {
  Window(-150, 350, 0, 10);
  PLOTAXES(A(), IA());
  ASSERT_FALSE(ERRFLG());
  EXPECT_EQ(Texts(),
            " (*10^1)| 0.000| 0.200| 0.400| 0.600| 0.800| 1.000|"
            " (*10^2)|-1.500|-0.750| 0.000| 0.750| 1.500| 2.250| 3.000");
  // 11 ticks on the right edge (every second numbered) and 21 on the bottom edge (every
  // third numbered), each a move and a draw.
  EXPECT_EQ(Lines("draw").size(), 32u);
  const double kx = 500.0 / 359, ky = 10.0 / 270;
  const auto draws = Lines("draw"), texts = Lines("textcol");
  EXPECT_NEAR(draws[0].v[0], 350 + 6 * kx, 1e-9);  // a numbered y tick
  EXPECT_NEAR(draws[1].v[0], 350 + 5 * kx, 1e-9);  // a short one
  EXPECT_NEAR(draws[11].v[1], -6 * ky, 1e-9);      // the first x tick is numbered
  EXPECT_NEAR(draws[12].v[1], -4 * ky, 1e-9);
  EXPECT_NEAR(texts[7].v[0], -150 + 150 * kx, 1e-9);
  EXPECT_NEAR(texts[7].v[1], -27 * ky, 1e-9);
  EXPECT_NEAR(texts[8].v[0], -150 - 24 * kx, 1e-9);
  EXPECT_NEAR(texts[8].v[1], -13.5 * ky, 1e-9);
  EXPECT_EQ(Rec({"pen"}).substr(0, 9), "pen 15 1;");

  // Largest |y| of 0.05: numbers in tenths with the exponent -1; |x| below 10: no x label.
  PlotRecordClear();
  Window(1, 9, 0, 0.05);
  PLOTAXES(A(), IA());
  EXPECT_EQ(Texts().substr(0, 22), "(*10^-1)| 0.000| 0.050");
  EXPECT_EQ(Texts().find("(*10^0"), std::string::npos);
}

TEST_F(AxesTest, NoScaleForGraphsProfilesNoscaleLegendsOffOrMonochrome) {
  Window(-150, 350, 0, 10);
  int32_t* flags[] = {&scrf.igraph, &plps.iline, &plset.ilgoff, &plps.noscal};
  for (int32_t* f : flags) {
    *f = 1;
    PlotRecordClear();
    PLOTAXES(A(), IA());
    EXPECT_EQ(PlotRecordText(), "");
    *f = 0;
  }
  gdev.icolsc = 0;
  PLOTAXES(A(), IA());
  gdev.icolsc = 1;
  EXPECT_EQ(PlotRecordText(), "");
}

TEST_F(AxesTest, PageDevicesGetTheTicksHandedOver) {
  Window(-150, 350, 0, 10);
  SetPlotDevice(kDevDxf, &RecordingDevice());
  cdev.ipldev = kDevDxf;
  PlotRecordClear();
  PLOTAXES(A(), IA());
  SetPlotDevice(kDevDxf, nullptr);
  EXPECT_EQ(Rec({"axes", "move", "draw", "textcol"}), "axes 7 -6 0 25 1 2 1");
}

TEST_F(AxesTest, TitleBlockOnTheScreen) {
  RecordScreen(true);
  cdev.ipldev = kDevScreen;
  const ProgramState saved = prg;
  prg.ikbinp = 0;
  plset.iwauto = 0;
  Window(0, 10, 0, 10);
  std::string title;
  for (int k = 0; k < 7; ++k) title += "0123456789";
  job.title = txt::Pad(title, 80);
  plset.savnam = txt::Pad("abcdefghijabcdefghijabcdefghijabcdefghij", 80);
  sc.ncycle = 1234;
  PLOTOPEN(A(), IA());
  PLOTEND(A(), IA(), 0);
  PLOTCLOS(A(), IA());
  EXPECT_EQ(Rec({"cell"}),
            "cell 1 33 15 76 'Job Title :01234567890123456789012345678901234567890123456789012345678901234'; "
            "cell 1 32 15 44 'From File : abcdefghijabcdefghijabcdefghijab'; "
            "cell 9 28 15 9 'MURA 5.00'; "
            "cell 1 26 15 27 'Step      1234             '");
  // The frame lies one pixel outside the window; the legend box reaches pixel column 1.
  const auto moves = Lines("move"), draws = Lines("draw");
  ASSERT_GE(moves.size(), 2u);
  int32_t px = 0, py = 0;
  W2PIX(moves[0].v[0], moves[0].v[1], px, py);
  EXPECT_EQ(px, 226);
  EXPECT_EQ(py, 43);
  W2PIX(draws[1].v[0], draws[1].v[1], px, py);
  EXPECT_EQ(px, 587);
  EXPECT_EQ(py, 415);
  W2PIX(draws[4].v[0], draws[4].v[1], px, py);
  EXPECT_EQ(px, 1);
  EXPECT_EQ(py, 43);
  // The scale follows the title block.
  EXPECT_NE(Texts().find(" 1.000"), std::string::npos);

  // Monochrome screen classes: neither title block nor scale.
  PlotRecordClear();
  gdev.icolsc = 0;
  PLOTOPEN(A(), IA());
  PLOTEND(A(), IA(), 0);
  PLOTCLOS(A(), IA());
  gdev.icolsc = 1;
  EXPECT_EQ(Rec({"cell", "titleblock", "textcol"}), "");
  prg.ikbinp = saved.ikbinp;
  sc.ncycle = 0;
  job = JobState{};
  RecordScreen(false);
}

}  // namespace
