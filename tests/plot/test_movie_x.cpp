// MOVIE and SET mode on a real X server (Xvfb, started for the test): stepping leaves one
// movie frame per replay of the last PLOT, and SET mode reports the window's client size.
#include <unistd.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>

#include "frame/errors.h"
#include "graphics/appearance.h"
#include "graphics/graphics.h"
#include "graphics/screen.h"
#include "grid/grid_fixture.h"
#include "platform/plotwin.h"
#include "platform/settings.h"
#include "platform/terminal.h"
#include "plot/grafmode.h"
#include "plot/plot.h"
#include "testutil.h"
#include "graphics/xplotwin.h"

namespace {

class MovieX : public GridTest {
 protected:
  void SetUp() override {
    if (access(kXvfb, X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    display = OpenXvfbPlotWindow(xvfb);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    SaveWindowPlacement(0, 0, 400, 300, 1);  // any message goes to the session's output
  }
  void TearDown() override {
    GRMODE(3);
    CloseXvfbPlotWindow(xvfb);
  }
  static uint32_t U32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
  }
  testutil::TempDir dir;
  testutil::ScopedEnv config{"XDG_CONFIG_HOME", dir.Path() + "/config"};
  std::string display;
  pid_t xvfb = -1;
};

// plot grid, then 200 steps with a frame every 50: four pages, each a PCX picture of the
// 320 x 200 movie window.
TEST_F(MovieX, TwoHundredStepsWithStep50LeaveFourFrames) {
  Build(2, 1);
  s.Run("prop density 1 bulk 1 shear 1");
  ASSERT_EQ(Code("movie file run1.dcx on step 50 size 320 200"), 0);
  // The typed PLOT (as the command loop runs it) waits for a key: Enter, no capture.
  std::deque<int32_t> keys{13};
  ConSetKeyQueue(&keys);
  testutil::Tok(s, "plot grid");
  PlotCmd(A(), IA());
  ConSetKeyQueue(nullptr);
  ASSERT_FALSE(ERRFLG());
  EXPECT_TRUE(keys.empty());
  EXPECT_FALSE(std::filesystem::exists("run1.dcx"));
  const std::string out = s.Run("step 200");
  EXPECT_EQ(testutil::Count(out, "Movie image size 320 by 200"), 4) << out;
  EXPECT_NE(out.find("Movie image number 4\n"), std::string::npos);
  const std::string b = dir.Read("run1.dcx");
  ASSERT_GE(b.size(), 8u);
  EXPECT_EQ(U32(b, 0), 987654321u);
  int pages = 0;
  for (size_t at = 4; at + 4 <= b.size() && U32(b, at) != 0; at += 4) {
    const size_t page = U32(b, at);
    ASSERT_LT(page + 128, b.size());
    EXPECT_EQ(uint8_t(b[page]), 10);  // PCX mark
    EXPECT_EQ(uint8_t(b[page + 8]) | uint8_t(b[page + 9]) << 8, 319);
    EXPECT_EQ(uint8_t(b[page + 10]) | uint8_t(b[page + 11]) << 8, 199);
    ++pages;
  }
  EXPECT_EQ(pages, 4);
}

// A frame size no image can hold makes no window: the plot and the replays while stepping
// take no frame and raise no error; a size the image can hold takes its frames again.
TEST_F(MovieX, AFrameNoImageCanHoldIsNoPictureAndNoError) {
  Build(2, 1);
  s.Run("prop density 1 bulk 1 shear 1");
  for (const char* size : {"40000 600", "600 40000", "70000 2", "2147483647 2"}) {
    ASSERT_EQ(Code(std::string("movie file big.dcx on step 5 size ") + size), 0);
    std::deque<int32_t> keys{13};
    ConSetKeyQueue(&keys);
    testutil::Tok(s, "plot grid");
    PlotCmd(A(), IA());
    ConSetKeyQueue(nullptr);
    EXPECT_FALSE(ERRFLG()) << size;
    errs.ierlst = 0;
    const std::string out = s.Run("step 10");
    EXPECT_EQ(errs.ierlst, 0) << size << out;
    EXPECT_EQ(out.find("Movie image"), std::string::npos) << size << out;
    EXPECT_EQ(out.find("plot window"), std::string::npos) << size << out;
  }
  EXPECT_FALSE(std::filesystem::exists("big.dcx"));
  ASSERT_EQ(Code("movie size 320 200"), 0);
  EXPECT_EQ(testutil::Count(s.Run("step 5"), "Movie image size 320 by 200"), 1);
}

// The row is tried on an X window of the placement's size; the window does not stay.
TEST_F(MovieX, SetModeReportsTheWindowsClientSize) {
  errs.ierlst = 0;
  EXPECT_EQ(Out("set mode i:23"), " graphics set to i:23  IBM, VGA\n resolution  400 X  300\n");
  EXPECT_EQ(errs.ierlst, 0);
  EXPECT_EQ(gdev.igrmod, 3139);
  EXPECT_EQ(gmtab.rows[13].width, 400);
  EXPECT_EQ(gmtab.rows[13].height, 300);
  EXPECT_FALSE(PlotWindowIsX());
}

}  // namespace
