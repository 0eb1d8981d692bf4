// The screen device without a display: viewport layout, mapping, text cells, the
// end-of-plot wait and the zoom driven by console keys, on the off-screen surface.
#include <deque>
#include <filesystem>

#include "app/errrept.h"
#include "frame/program.h"
#include "graphics/plot_fixture.h"
#include "graphics/plotlife.h"
#include "graphics/screen.h"
#include "platform/plotwin.h"
#include "platform/settings.h"
#include "platform/terminal.h"
#include "plot/items.h"
#include "testutil.h"

namespace {

class ScreenTest : public PlotTest {
 protected:
  ScreenTest() {
    PlotWindowShutdown();
    PlotWindowSetDisplay("");
    std::string out;
    ConSetCapture(&out);
    SaveWindowPlacement(0, 0, 640, 480, 1);
    ConSetCapture(nullptr);
    cdev.ipldev = kDevScreen;
  }
  // A plot of the 2 x 1 grid opened on the screen, window 0..2 x 0..2 shown.
  void OpenGridPlot() {
    Fresh(2, 1);
    cdev.ipldev = kDevScreen;
    plset.iwauto = 0;
    Window(0, 2, -0.5, 1.5);
    PLOTOPEN(A(), IA());
    ASSERT_FALSE(ERRFLG());
  }
  static std::vector<uint32_t> Pixels() {
    int w = 0, h = 0;
    return PlotWindowPixels(w, h);
  }
  testutil::TempDir dir;
  testutil::ScopedEnv config{"XDG_CONFIG_HOME", dir.Path() + "/config"};
  std::deque<int32_t> keys;
};

TEST_F(ScreenTest, LayoutOfA640By480Client) {
  OpenGridPlot();
  EXPECT_EQ(svp.cw, 640);
  EXPECT_EQ(svp.ch, 480);
  EXPECT_DOUBLE_EQ(svp.x1, 227);
  EXPECT_DOUBLE_EQ(svp.x2, 586);
  EXPECT_DOUBLE_EQ(svp.y1, 44);
  EXPECT_DOUBLE_EQ(svp.y2, 414);
  EXPECT_DOUBLE_EQ(svp.columns, 80);
  EXPECT_NEAR(svp.rows, 34.2857, 1e-4);
  EXPECT_EQ(svp.toprow, 33);
  EXPECT_EQ(svp.plottoprow, 28);
  EXPECT_EQ(gks.legy, 25);
  EXPECT_EQ(scrf.iwinop, 1);
  EXPECT_EQ(scrf.igron, 1);
  // The window's corners land on the plot area's.
  int32_t px = 0, py = 0;
  W2PIX(0, -0.5, px, py);
  EXPECT_EQ(px, 227);
  EXPECT_EQ(py, 44);
  W2PIX(2, 1.5, px, py);
  EXPECT_EQ(px, 586);
  EXPECT_EQ(py, 414);
  PLOTCLOS(A(), IA());
  EXPECT_FALSE(PlotWindowIsOpen());
  EXPECT_EQ(scrf.igron, 0);

  plset.ilegon = 0;
  SCRLAYOUT(640, 480);
  EXPECT_DOUBLE_EQ(svp.x1, 88);
  EXPECT_DOUBLE_EQ(svp.x2, 552);
  EXPECT_DOUBLE_EQ(svp.y1, 1);
  EXPECT_DOUBLE_EQ(svp.y2, 480);
}

TEST_F(ScreenTest, HalfPixelsRoundAwayFromZero) {
  SCRLAYOUT(640, 480);
  svp.x1 = svp.y1 = 0;
  svp.x2 = svp.y2 = 100;
  SETVIEW(0, 100, 0, 100);
  int32_t px = 0, py = 0;
  W2PIX(12.5, -12.5, px, py);
  EXPECT_EQ(px, 13);
  EXPECT_EQ(py, -13);
  double x = 0, y = 0;
  PIX2W(13, -13, x, y);
  EXPECT_DOUBLE_EQ(x, 13);
  EXPECT_DOUBLE_EQ(y, -13);
}

TEST_F(ScreenTest, TextCellsClampToTheWindow) {
  OpenGridPlot();
  auto textAt = [&](int col, int row) {
    ClearPlotWindow(0, 640, 480);
    SCRTXTRC(4, "MURA and more", 15, col, row);
    return Pixels();
  };
  const auto blank = [&] {
    ClearPlotWindow(0, 640, 480);
    return Pixels();
  }();
  const auto row1 = textAt(3, 1);
  EXPECT_NE(row1, blank);
  EXPECT_EQ(textAt(3, 0), row1);
  EXPECT_NE(textAt(3, 2), row1);
  EXPECT_EQ(textAt(200, 5), textAt(80, 5));
  // Only the first n characters are drawn.
  ClearPlotWindow(0, 640, 480);
  SCRTXTRC(1, "MM", 15, 3, 5);
  const auto one = Pixels();
  ClearPlotWindow(0, 640, 480);
  SCRTXTRC(1, "M", 15, 3, 5);
  EXPECT_EQ(Pixels(), one);
  PLOTCLOS(A(), IA());
}

TEST_F(ScreenTest, SquareWindowWidensTheShorterSide) {
  PlotWindowLimits w{0, 100, 25, 75};  // 100 x 50 about (50, 50)
  SquareWindow(w);
  EXPECT_EQ(w, (PlotWindowLimits{0, 100, 0, 100}));
  w = {10, 20, 0, 40};
  SquareWindow(w);
  EXPECT_EQ(w, (PlotWindowLimits{-5, 35, 0, 40}));
}

TEST_F(ScreenTest, WaitEndsOnEnterOrEscAndF2AsksForACapture) {
  OpenGridPlot();
  ConSetKeyQueue(&keys);
  keys = {65, 59 * 256, 13};  // other keys and F1 are passed over
  EXPECT_EQ(SCRWAIT(1), 0);
  EXPECT_TRUE(keys.empty());
  keys = {60 * 256};
  EXPECT_EQ(SCRWAIT(1), 1);
  EXPECT_EQ(scrf.icaptr, 1);
  keys = {27};
  EXPECT_EQ(SCRWAIT(1), 0);
  EXPECT_EQ(scrf.icaptr, 0);
  keys = {60 * 256};
  EXPECT_EQ(SCRWAIT(2), 0);  // no wait
  EXPECT_EQ(keys.size(), 1u);
  // A capture request with neither MOVIE nor SET pcx on writes nothing; the wait goes on.
  const ProgramState saved = prg;
  prg.ikbinp = 1;
  prg.itacmd = 0;
  keys = {60 * 256, 13};
  PLOTEND(A(), IA(), 0);
  EXPECT_FALSE(ERRFLG());
  EXPECT_TRUE(keys.empty());
  EXPECT_FALSE(std::filesystem::exists("mura.pcx"));
  EXPECT_FALSE(std::filesystem::exists("mura.dcx"));
  prg.ikbinp = saved.ikbinp;
  prg.itacmd = saved.itacmd;
  PLOTCLOS(A(), IA());
}

// The zoom with the arrow keys: F1 takes a corner, Esc cancels.
TEST_F(ScreenTest, ZoomDraggedEitherWayGivesTheSameWindow) {
  OpenGridPlot();
  const auto before = Pixels();
  ConSetKeyQueue(&keys);
  const int32_t kUpRight = 73 * 256, kDownLeft = 79 * 256, kF1 = 59 * 256;
  keys = {90, kUpRight, kUpRight, kF1, kDownLeft, kDownLeft, kDownLeft, kDownLeft, kF1};
  EXPECT_EQ(SCRWAIT(1), 0);
  EXPECT_TRUE(keys.empty());
  const PlotWindowLimits first = pwl;
  // Centre (406, 229); corners 20 pixels up-right and 20 down-left of it.
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  PIX2W(386, 209, x1, y1);
  PIX2W(426, 249, x2, y2);
  EXPECT_EQ(first, (PlotWindowLimits{x1, x2, y1, y2}));
  EXPECT_EQ(plset.iwauto, 0);
  EXPECT_EQ(scrf.ireplt, 1);  // SET replot is on
  // The rubber band stays on the window; the crosshair is gone.
  EXPECT_NE(Pixels(), before);

  keys = {90, kDownLeft, kDownLeft, kF1, kUpRight, kUpRight, kUpRight, kUpRight, kF1};
  plset.ireplot = 0;
  EXPECT_EQ(SCRWAIT(1), 0);
  EXPECT_EQ(pwl, first);
  EXPECT_EQ(scrf.ireplt, 0);

  // WINDOW square: a 40 x 20 pixel rectangle becomes square about its centre.
  scrf.isquar = 1;
  const int32_t kRight = 77 * 256, kLeft = 75 * 256, kUp = 72 * 256, kDown = 80 * 256;
  keys = {90, kRight, kRight, kUp, kF1, kLeft, kLeft, kLeft, kLeft, kDown, kDown, kF1};
  EXPECT_EQ(SCRWAIT(1), 0);
  EXPECT_NEAR(pwl.xmax - pwl.xmin, pwl.ymax - pwl.ymin, 1e-12);
  double cx = 0, cy = 0;
  PIX2W(406, 229, cx, cy);
  EXPECT_NEAR((pwl.xmin + pwl.xmax) / 2, cx, 1e-12);
  EXPECT_NEAR((pwl.ymin + pwl.ymax) / 2, cy, 1e-12);
  scrf.isquar = 0;

  // Esc gives the whole plot area: the window that was shown.
  keys = {90, kUpRight, 27};
  EXPECT_EQ(SCRWAIT(1), 0);
  EXPECT_NEAR(pwl.xmin, 0, 1e-12);
  EXPECT_NEAR(pwl.xmax, 2, 1e-12);
  EXPECT_NEAR(pwl.ymin, -0.5, 1e-12);
  EXPECT_NEAR(pwl.ymax, 1.5, 1e-12);
  PLOTCLOS(A(), IA());
}

TEST_F(ScreenTest, ScreenInfoGivesTheSurfaceSize) {
  std::string type;
  int32_t w = 0, h = 0, c = 0;
  SCRINFO(type, w, h, c);
  EXPECT_EQ(type, "WIN  ");
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  EXPECT_EQ(c, 1 << 23);
  std::string out;
  ConSetCapture(&out);
  SaveWindowPlacement(0, 0, 320, 200, 1);
  ConSetCapture(nullptr);
  OpenGridPlot();
  SCRINFO(type, w, h, c);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 200);
  PLOTCLOS(A(), IA());
}

TEST_F(ScreenTest, UnreachableDisplayIsError179) {
  PlotWindowSetDisplay("unix:31999");
  Fresh(2, 1);
  cdev.ipldev = kDevScreen;
  PLOTOPEN(A(), IA());
  EXPECT_EQ(errs.iercod, 179);
  EXPECT_EQ(ErrorMessageLines(179).at(0), " *** Unable to set graphics mode");
  PLOTCLOS(A(), IA());
  EXPECT_FALSE(PlotWindowIsOpen());
}

}  // namespace
