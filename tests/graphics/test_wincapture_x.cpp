// Plot-window captures on a real X server (Xvfb, started for the test): the capture key
// writes the PCX picture of the window as the server shows it; a window that cannot be
// read gives a message and no file.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>

#include "frame/program.h"
#include "graphics/appearance.h"
#include "graphics/plot_fixture.h"
#include "graphics/plotlife.h"
#include "graphics/screen.h"
#include "graphics/wincapture.h"
#include "platform/plotwin.h"
#include "platform/settings.h"
#include "platform/terminal.h"
#include "plot/items.h"
#include "testutil.h"
#include "graphics/xplotwin.h"

// X last: its macros would reach into our headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using testutil::Shell;

// Captures of a live plot window are checked against what a private X server holds for it. The
// fixture starts that server and stores a 320 by 200 window placement; GridPlot then opens the
// window and draws into it. Keys and window changes come from a second connection on another
// thread, while the plot code runs on the test's own thread. Grab reads the pixels back over a
// third connection, so the comparison does not rest on the program's own drawing state. TearDown
// closes the window before the server is ended.
class CaptureX : public PlotTest {
 protected:
  void SetUp() override {
    if (access(kXvfb, X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    display = OpenXvfbPlotWindow(xvfb);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    std::string out;
    ConSetCapture(&out);
    SaveWindowPlacement(0, 0, 320, 200, 1);
    ConSetCapture(nullptr);
    gdev.pcxnam = "mura.pcx";
  }
  void TearDown() override {
    GRMODE(3);
    // TearDown also runs after a skipped SetUp; xvfb is then still -1, and no process is
    // signalled.
    CloseXvfbPlotWindow(xvfb);
  }
  void GridPlot() {
    Fresh(2, 1);
    cdev.ipldev = kDevScreen;
    plset.iwauto = 1;
    PLOTOPEN(A(), IA());
    ASSERT_FALSE(ERRFLG());
    ASSERT_TRUE(PlotWindowIsX());
    SETPEN(A(), IA(), 14, 1);
    GRIDPLOT(A(), IA(), 1);
    SCRTXTRC(9, "Grid plot", 15, 2, 10);
    PumpWindowMessages();
  }
  std::thread Inject(std::vector<std::function<void(Display*)>> actions) {
    return InjectX(display, std::move(actions));
  }
  static std::function<void(Display*)> Key(KeySym k) { return XKey(k); }
  // The window as the X server shows it.
  std::vector<uint32_t> Grab(int& w, int& h) {
    std::vector<uint32_t> out;
    Display* d = XOpenDisplay(display.c_str());
    // On this return w and h keep the caller's zeros, so the size assertions in the test fail
    // before pixels are compared.
    if (d == nullptr) return out;
    XWindowAttributes a;
    XGetWindowAttributes(d, ::Window(PlotWindowId()), &a);
    w = a.width;
    h = a.height;
    XImage* img = XGetImage(d, ::Window(PlotWindowId()), 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    if (img != nullptr) {
      // Rows run from the top and pixels from the left, the order of the decoded file, so the two
      // vectors compare element by element. The mask drops the bits above the 24 colour bits.
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.push_back(uint32_t(XGetPixel(img, x, y)) & 0xffffffu);
      XDestroyImage(img);
    }
    XCloseDisplay(d);
    return out;
  }
  testutil::TempDir dir;
  // Built from dir.Path(), so dir has to stay declared before it.
  testutil::ScopedEnv config{"XDG_CONFIG_HOME", dir.Path() + "/config"};
  std::string display;
  pid_t xvfb = -1;
};

TEST_F(CaptureX, F2WritesThePictureTheServerShows) {
  GridPlot();
  bcap.ipcxon = 1;
  const ProgramState saved = prg;
  prg.ikbinp = 1;
  prg.itacmd = 0;
  // The thread must be running before PLOTEND takes over this one. InjectX pauses 250 ms before
  // each key, so F2 arrives with the plot on show and Return follows it.
  std::thread t = Inject({Key(XK_F2), Key(XK_Return)});
  PLOTEND(A(), IA(), 0);
  t.join();
  prg.ikbinp = saved.ikbinp;
  prg.itacmd = saved.itacmd;
  EXPECT_FALSE(ERRFLG());
  int w = 0, h = 0;
  const std::vector<uint32_t> shown = Grab(w, h);
  ASSERT_EQ(w, 320);
  ASSERT_EQ(h, 200);
  const std::string b = dir.Read("mura.pcx");
  ASSERT_GE(b.size(), 128u);
  // The PCX header holds the last column, not the width, low byte first: 63 + 1 * 256 = 319 for
  // 320 columns.
  EXPECT_EQ(uint8_t(b[8]) | uint8_t(b[9]) << 8, 319);
  // Two pixels share a byte at 4 bits each, so a row takes 320 / 2 = 160 bytes.
  EXPECT_EQ(uint8_t(b[66]) | uint8_t(b[67]) << 8, 160);
  // An independent decoder reads the file: pixel data starts after the 128-byte header, and bytes
  // 16 to 63 hold 16 palette entries of three bytes.
  dir.Write("look.py",
            "from PIL import Image\n"
            "d = open('mura.pcx', 'rb').read()\n"
            "im = Image.frombytes('P', (320, 200), d[128:], 'pcx', 'P;4', 160)\n"
            "im.putpalette(d[16:64])\n"
            "open('decoded.rgb', 'wb').write(im.convert('RGB').tobytes())\n");
  int rc = 0;
  const std::string out = Shell("/usr/bin/python3 look.py", rc);
  ASSERT_EQ(rc, 0) << out << "(python3-pil is needed: Debian package python3-pil)";
  const std::string rgb = dir.Read("decoded.rgb");
  ASSERT_EQ(rgb.size(), size_t(w) * size_t(h) * 3);
  std::vector<uint32_t> decoded;
  for (size_t k = 0; k < rgb.size(); k += 3)
    decoded.push_back(uint32_t(uint8_t(rgb[k])) << 16 | uint32_t(uint8_t(rgb[k + 1])) << 8 | uint8_t(rgb[k + 2]));
  EXPECT_EQ(decoded, shown);
  // Guards against two equal but empty pictures: pen 14 drew the grid, so its colour has to be
  // there in quantity.
  EXPECT_GT(std::count(decoded.begin(), decoded.end(), ScreenPaletteColour(14)), 100);
  PLOTCLOS(A(), IA());
}

TEST_F(CaptureX, AWindowOffTheEdgeIsTakenFromItsImageAnUnmappedOneNot) {
  GridPlot();
  const ::Window win = ::Window(PlotWindowId());
  // Past the screen's edge the server gives no image: the drawn picture is written.
  Inject({[win](Display* d) { XMoveWindow(d, win, -50, 0); }}).join();
  // InjectX ends with XSync, so after the join the server has already carried out the move.
  std::string out;
  ConSetCapture(&out);
  SavePlotWindowPcx("edge.pcx");
  ConSetCapture(nullptr);
  EXPECT_EQ(out, "");
  const std::string b = dir.Read("edge.pcx");
  ASSERT_GE(b.size(), 128u);
  // Still the full 320 columns, although 50 of them lie off the screen.
  EXPECT_EQ(uint8_t(b[8]) | uint8_t(b[9]) << 8, 319);
  // Unmapped, it shows nothing: no picture, no frame.
  Inject({[win](Display* d) { XUnmapWindow(d, win); }}).join();
  ConSetCapture(&out);
  SavePlotWindowPcx("mura.pcx");
  AppendMovieFrame("mura.dcx", 1);
  ConSetCapture(nullptr);
  EXPECT_EQ(out, "\n*** Image capture failed, error code = 2 \n\n*** Image capture failed, error code = 2 \n");
  // The first capture went to edge.pcx, so a file of this name could only come from the failed
  // one.
  EXPECT_FALSE(std::filesystem::exists("mura.pcx"));
  EXPECT_FALSE(std::filesystem::exists("mura.dcx"));
  EXPECT_FALSE(ERRFLG());
  PLOTCLOS(A(), IA());
}

}  // namespace
