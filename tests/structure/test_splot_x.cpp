// PLOT structure drawn into the plot window on a real X server (Xvfb, started for the test
// on a display number it picks itself).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "graphics/plot_fixture.h"
#include "graphics/plotlife.h"
#include "graphics/screen.h"
#include "platform/plotwin.h"
#include "records/structrec.h"
#include "structure/splot.h"
#include "testutil.h"
#include "graphics/xplotwin.h"

namespace {

class StructPlotX : public PlotTest {
 protected:
  void SetUp() override {
    if (access(kXvfb, X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    display = OpenXvfbPlotWindow(xvfb);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
  }
  void TearDown() override {
    PLOTCLOS(A(), IA());
    CloseXvfbPlotWindow(xvfb);
  }
  testutil::TempDir dir;
  testutil::ScopedEnv config{"XDG_CONFIG_HOME", dir.Path() + "/config"};
  std::string display;
  pid_t xvfb = -1;
};

TEST_F(StructPlotX, AxialDiagramAndElementNumbersShowInTheWindow) {
  Fresh(10, 2);
  s.Run("structure beam begin 0 1 end 10 1 segment 2");
  for (int32_t e = IA()[mp.istpnt + stb::ELEMS]; e != 0; e = IA()[e + se::LINK]) A()[e + se::AXIAL] = 1000;
  cdev.ipldev = kDevScreen;
  plset.iwauto = 1;
  PLOTOPEN(A(), IA());
  ASSERT_FALSE(ERRFLG());
  ASSERT_TRUE(PlotWindowIsX());
  SETPEN(A(), IA(), 14, 1);
  SPLOT(A(), IA(), 7, 0, 0);
  SETPEN(A(), IA(), 11, 1);
  SPLOT(A(), IA(), 1, 0, 0);
  ASSERT_FALSE(ERRFLG());
  PumpWindowMessages();
  int w = 0, h = 0;
  const auto px = PlotWindowPixels(w, h);
  ASSERT_EQ(size_t(w) * size_t(h), px.size());
  // The panels below the beam in yellow, the element lines and numbers in cyan.
  const auto yellow = std::count(px.begin(), px.end(), ScreenPaletteColour(14));
  const auto cyan = std::count(px.begin(), px.end(), ScreenPaletteColour(11));
  EXPECT_GT(yellow, 300);
  EXPECT_GT(cyan, 300);
}

}  // namespace
