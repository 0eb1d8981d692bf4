// The plot window on a real X server (Xvfb, started per test on a free display): the
// picture of a grid plot against a reference image, keys and clicks injected with XTest,
// the close box, and a lost display connection.
#include <cairo.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <functional>
#include <thread>

#include "graphics/plot_fixture.h"
#include "graphics/plotlife.h"
#include "graphics/screen.h"
#include "platform/plotwin.h"
#include "platform/settings.h"
#include "platform/terminal.h"
#include "plot/items.h"
#include "testutil.h"
#include "graphics/xplotwin.h"

// Last: Xlib defines macros (None, Bool, Status) that clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

class PlotWindowX : public PlotTest {
 protected:
  void SetUp() override {
    if (access(kXvfb, X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    display = OpenXvfbPlotWindow(xvfb);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    Placement(0, 0, 640, 480);
    cdev.ipldev = kDevScreen;
  }
  void TearDown() override {
    GRMODE(3);
    CloseXvfbPlotWindow(xvfb);
  }
  static void Placement(int x1, int y1, int x2, int y2) {
    std::string out;
    ConSetCapture(&out);
    SaveWindowPlacement(x1, y1, x2, y2, 1);
    ConSetCapture(nullptr);
  }
  // The grid 2 1 plot in the automatic window, with a text line.
  void GridPlot() {
    Fresh(2, 1);
    cdev.ipldev = kDevScreen;
    plset.iwauto = 1;
    PLOTOPEN(A(), IA());
    ASSERT_FALSE(ERRFLG());
    SETPEN(A(), IA(), 14, 1);
    GRIDPLOT(A(), IA(), 1);
    SCRTXTRC(9, "Grid plot", 15, 2, 30);
    PumpWindowMessages();
  }
  std::thread Inject(std::vector<std::function<void(Display*)>> actions) {
    return InjectX(display, std::move(actions));
  }
  static std::function<void(Display*)> Key(KeySym k) { return XKey(k); }
  // A click at a point of the window (top-down window coordinates; the window is at 0, 0).
  static std::function<void(Display*)> Click(int x, int y) {
    return [x, y](Display* d) {
      XTestFakeMotionEvent(d, 0, x, y, 0);
      XSync(d, False);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      XTestFakeButtonEvent(d, 1, True, 0);
      XSync(d, False);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      XTestFakeButtonEvent(d, 1, False, 0);
    };
  }
  // The window as the X server shows it.
  std::vector<uint32_t> Grab(int& w, int& h) {
    std::vector<uint32_t> out;
    Display* d = XOpenDisplay(display.c_str());
    if (d == nullptr) return out;
    XWindowAttributes a;
    XGetWindowAttributes(d, ::Window(PlotWindowId()), &a);
    w = a.width;
    h = a.height;
    XImage* img = XGetImage(d, ::Window(PlotWindowId()), 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    if (img != nullptr) {
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.push_back(uint32_t(XGetPixel(img, x, y)) & 0xffffffu);
      XDestroyImage(img);
    }
    XCloseDisplay(d);
    return out;
  }
  static std::vector<uint32_t> Reference(int& w, int& h, const char* name = "grid21.png") {
    std::vector<uint32_t> out;
    const std::string path = std::string(MURA_SOURCE_DIR) + "/../tests/graphics/ref/" + name;
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
      w = cairo_image_surface_get_width(s);
      h = cairo_image_surface_get_height(s);
      const unsigned char* data = cairo_image_surface_get_data(s);
      const int stride = cairo_image_surface_get_stride(s);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          out.push_back(reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xffffffu);
    }
    cairo_surface_destroy(s);
    return out;
  }
  // Share of pixels that differ.
  static double Differ(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != b.size() || a.empty()) return 1.0;
    size_t n = 0;
    for (size_t k = 0; k < a.size(); ++k) n += a[k] != b[k];
    return double(n) / double(a.size());
  }
  // Share of pixels that differ by more than tol in any channel.
  static double DifferBy(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int tol) {
    if (a.size() != b.size() || a.empty()) return 1.0;
    size_t n = 0;
    for (size_t k = 0; k < a.size(); ++k)
      for (int shift : {0, 8, 16})
        if (std::abs(int((a[k] >> shift) & 0xffu) - int((b[k] >> shift) & 0xffu)) > tol) {
          ++n;
          break;
        }
    return double(n) / double(a.size());
  }
  // Writes 0x00RRGGBB rows as a PNG file.
  static void WritePng(const std::vector<uint32_t>& px, int w, int h, const char* path) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) reinterpret_cast<uint32_t*>(data + y * stride)[x] = px[size_t(y * w + x)];
    cairo_surface_mark_dirty(s);
    cairo_surface_write_to_png(s, path);
    cairo_surface_destroy(s);
  }

  testutil::TempDir dir;
  testutil::ScopedEnv config{"XDG_CONFIG_HOME", dir.Path() + "/config"};
  std::string display;
  pid_t xvfb = -1;
};

TEST_F(PlotWindowX, GridPlotMatchesTheReferenceOnTheWindowAndOffScreen) {
  GridPlot();
  ASSERT_TRUE(PlotWindowIsX());
  int w = 0, h = 0, rw = 0, rh = 0;
  const auto shown = Grab(w, h);
  if (const char* out = std::getenv("MURA_WRITE_REFERENCE")) PlotWindowWritePng(out);
  const auto ref = Reference(rw, rh);
  ASSERT_EQ(rw, 640);
  ASSERT_EQ(rh, 480);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  EXPECT_LE(Differ(shown, ref), 0.01);
  // The grid lines are there: yellow pixels on the background.
  EXPECT_GT(std::count(shown.begin(), shown.end(), 0xffff00u), 500);
  std::string type;
  int32_t sw = 0, sh = 0, colour = 0;
  SCRINFO(type, sw, sh, colour);
  EXPECT_EQ(sw, 800);
  EXPECT_EQ(sh, 600);
  EXPECT_EQ(colour, 1 << 23);
  PLOTCLOS(A(), IA());
  EXPECT_EQ(PlotWindowId(), 0u);

  PlotWindowShutdown();
  PlotWindowSetDisplay("");
  GridPlot();
  EXPECT_FALSE(PlotWindowIsX());
  int ow = 0, oh = 0;
  EXPECT_LE(Differ(PlotWindowPixels(ow, oh), ref), 0.01);
  PLOTCLOS(A(), IA());
}

// A typed PLOT command waits for a key with its picture on the window: another connection
// finds the mapped window, grabs it once two grabs agree, then presses Enter.
TEST_F(PlotWindowX, PlotBoundaryCommandMatchesTheReference) {
  s.Run("grid 2 2");
  s.Run("model elastic");
  cdev.ipldev = kDevScreen;
  int w = 0, h = 0;
  std::vector<uint32_t> shown;
  std::thread t([&, name = display] {
    Display* d = XOpenDisplay(name.c_str());
    if (d == nullptr) return;
    ::Window win = 0;
    std::vector<uint32_t> last;
    int same = 0;  // grabs in a row equal to the one before: a loaded machine can stall mid-drawing
    for (int tries = 0; tries < 150 && shown.empty(); ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      ::Window root = 0, parent = 0, *kids = nullptr;
      unsigned n = 0;
      if (win == 0 && XQueryTree(d, DefaultRootWindow(d), &root, &parent, &kids, &n) != 0) {
        for (unsigned k = 0; k < n; ++k) {
          XWindowAttributes a;
          if (XGetWindowAttributes(d, kids[k], &a) != 0 && a.map_state == IsViewable) win = kids[k];
        }
        if (kids != nullptr) XFree(kids);
      }
      if (win == 0) continue;
      XWindowAttributes a;
      if (XGetWindowAttributes(d, win, &a) == 0) continue;
      XImage* img = XGetImage(d, win, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
      if (img == nullptr) continue;
      std::vector<uint32_t> now;
      for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) now.push_back(uint32_t(XGetPixel(img, x, y)) & 0xffffffu);
      XDestroyImage(img);
      same = now == last ? same + 1 : 0;
      if (same >= 4) {
        shown = now;
        w = a.width;
        h = a.height;
      }
      last = std::move(now);
    }
    Key(XK_Return)(d);
    XSync(d, False);
    XCloseDisplay(d);
  });
  const std::string out = s.Run("plot boundary");
  t.join();
  EXPECT_EQ(out.find("***"), std::string::npos) << out;
  EXPECT_EQ(PlotWindowId(), 0u);  // Enter ended the plot and closed the window
  ASSERT_FALSE(shown.empty()) << "no plot window was grabbed";
  if (const char* path = std::getenv("MURA_WRITE_REFERENCE")) WritePng(shown, w, h, path);
  int rw = 0, rh = 0;
  const auto ref = Reference(rw, rh, "boundary22.png");
  ASSERT_EQ(rw, 640);
  ASSERT_EQ(rh, 480);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  EXPECT_LE(DifferBy(shown, ref, 32), 0.005);
  // Only the outline in the plot area (right of the legend column): nothing of the pen's
  // colour inside its box, where the grid's inner lines would be (too few pixels for the
  // share above).
  const uint32_t pen = ScreenPaletteColour(10);
  int x1 = w, x2 = -1, y1 = h, y2 = -1;
  for (int y = 0; y < h; ++y)
    for (int x = w / 3; x < w; ++x)
      if (shown[size_t(y * w + x)] == pen) {
        x1 = std::min(x1, x);
        x2 = std::max(x2, x);
        y1 = std::min(y1, y);
        y2 = std::max(y2, y);
      }
  EXPECT_GT(x2 - x1, 200);
  EXPECT_GT(y2 - y1, 200);
  int inside = 0;
  for (int y = y1 + 2; y < y2 - 1; ++y)
    for (int x = x1 + 2; x < x2 - 1; ++x) inside += shown[size_t(y * w + x)] == pen;
  EXPECT_EQ(inside, 0);
}

TEST_F(PlotWindowX, ZeroSizeOpensOverTheWholeScreen) {
  Placement(0, 0, 0, 0);
  GridPlot();
  EXPECT_EQ(svp.cw, 800);
  EXPECT_EQ(svp.ch, 600);
  PLOTCLOS(A(), IA());
}

TEST_F(PlotWindowX, ZThenEscEndsTheZoomWithTheShownWindow) {
  GridPlot();
  const PlotWindowLimits shown = pwl;
  std::thread t = Inject({Key(XK_z), Key(XK_Escape)});
  EXPECT_EQ(SCRWAIT(1), 0);
  t.join();
  EXPECT_NEAR(pwl.xmin, shown.xmin, 1e-9);
  EXPECT_NEAR(pwl.xmax, shown.xmax, 1e-9);
  EXPECT_NEAR(pwl.ymin, shown.ymin, 1e-9);
  EXPECT_NEAR(pwl.ymax, shown.ymax, 1e-9);
  EXPECT_EQ(scrf.ireplt, 1);
  // Z keeps the window for the replot.
  PLOTCLOS(A(), IA());
  EXPECT_NE(PlotWindowId(), 0u);
  EXPECT_EQ(scrf.ireplt, 1);
}

TEST_F(PlotWindowX, MouseDragEitherWayGivesTheSameWindow) {
  // Plot area 227..586 x 44..414 (y up), that is rows 66..436 from the top.
  GridPlot();
  std::thread t = Inject({Key(XK_z), Click(500, 150), Click(300, 350)});
  EXPECT_EQ(SCRWAIT(1), 0);
  t.join();
  const PlotWindowLimits first = pwl;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  PIX2W(300, 480 - 350, x1, y1);
  PIX2W(500, 480 - 150, x2, y2);
  EXPECT_NEAR(first.xmin, x1, 1e-9);
  EXPECT_NEAR(first.ymin, y1, 1e-9);
  EXPECT_NEAR(first.xmax, x2, 1e-9);
  EXPECT_NEAR(first.ymax, y2, 1e-9);

  PLOTCLOS(A(), IA());
  GridPlot();
  pwl = PlotWindowLimits{};
  t = Inject({Key(XK_z), Click(300, 350), Click(500, 150)});
  EXPECT_EQ(SCRWAIT(1), 0);
  t.join();
  EXPECT_NEAR(pwl.xmin, first.xmin, 1e-9);
  EXPECT_NEAR(pwl.ymin, first.ymin, 1e-9);
  EXPECT_NEAR(pwl.xmax, first.xmax, 1e-9);
  EXPECT_NEAR(pwl.ymax, first.ymax, 1e-9);
}

TEST_F(PlotWindowX, F2AndTheCloseBox) {
  GridPlot();
  std::thread t = Inject({Key(XK_F2)});
  EXPECT_EQ(ReadPlotOrConsoleKey(1), 15360);
  t.join();

  // The user moves the window, then closes it: the wait ends like Enter and the new
  // placement is stored.
  const ::Window win = ::Window(PlotWindowId());
  t = Inject({[win](Display* d) { XMoveWindow(d, win, 30, 40); },
              [win](Display* d) {
                XEvent e{};
                e.xclient.type = ClientMessage;
                e.xclient.window = win;
                e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
                e.xclient.format = 32;
                e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
                e.xclient.data.l[1] = CurrentTime;
                XSendEvent(d, win, False, NoEventMask, &e);
              }});
  EXPECT_EQ(ReadPlotOrConsoleKey(1), 13);
  t.join();
  EXPECT_EQ(PlotWindowId(), 0u);
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  LoadWindowPlacement(x1, y1, x2, y2);
  EXPECT_EQ(x1, 30);
  EXPECT_EQ(y1, 40);
  EXPECT_EQ(x2, 670);
  EXPECT_EQ(y2, 520);
  std::string max;
  EXPECT_EQ(QueryUserSettingValue("Max", max), 1);
  EXPECT_EQ(max, "1");
  PLOTCLOS(A(), IA());
}

// A lost display ends the run through STOP (in a child process: the stop cannot be undone).
TEST_F(PlotWindowX, LostDisplayStopsTheRun) {
  const pid_t child = fork();
  if (child == 0) {
    int status = 0;
    GridPlot();
    if (!PlotWindowIsX()) status |= 8;
    kill(xvfb, SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (ReadPlotOrConsoleKey(1) != 27) status |= 1;
    if (ConStopSignal() != -1) status |= 2;
    s.Run("; one more line");
    if (!s.Stopped()) status |= 4;
    _exit(status);
  }
  int status = -1;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
