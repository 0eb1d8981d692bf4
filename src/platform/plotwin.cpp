#include "platform/plotwin.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>
#include <cairo.h>
#include <poll.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/settings.h"
#include "platform/terminal.h"

namespace {

constexpr const char* kWindowTitle = "MURA 5.00 Plot Window";
constexpr int kDefaultWidth = 640, kDefaultHeight = 480;
constexpr int kKeyF1 = 59 * 256, kKeyF2 = 60 * 256;

// The 16 plot colours as the screen shows them (0x00RRGGBB).
constexpr uint32_t kScreenPalette[16] = {0x000000, 0x0000b4, 0x00b400, 0x00b4b4, 0xb40000, 0xb400b4,
                                         0xb45ab4, 0xb4b4b4, 0x464646, 0x6464ff, 0x00ff00, 0x00ffff,
                                         0xff6464, 0xff00ff, 0xffff00, 0xffffff};

struct WindowState {
  // Display side.
  Display* dpy = nullptr;
  bool displayTried = false;  // $DISPLAY looked at since the last shutdown
  bool useEnv = true;         // display name from $DISPLAY, else `name`
  std::string name;
  Window win = 0;
  Atom wmProtocols = 0, wmDelete = 0;
  cairo_surface_t* xsurf = nullptr;  // the window, for copying the image onto it
  // Drawing side: the image the window shows.
  cairo_surface_t* img = nullptr;
  cairo_t* cr = nullptr;
  int width = 0, height = 0;
  bool dirty = false;
  uint32_t penRgb = 0;
  int penx = 0, peny = 0;  // top-down
  bool xorMode = false;
  // Input.
  int redrawPending = 0;
  int button = 0;
  bool pointerSeen = false;  // the last event handled gave the pointer position
  int pointerx = 0, pointery = 0;
  int32_t consoleKey = 0;  // a console key read while waiting for a window event
  int32_t lastKey = 0;     // the key word: the last key stored by the window procedure
};

WindowState w;

bool g_lost = false;  // the display connection broke: the run is ending

int OnXError(Display*, XErrorEvent*) { return 0; }

// The connection is gone: forget it (no further call may reach it) and end the run through
// the STOP path. Drawing goes on in the image.
int OnXIOError(Display*) {
  g_lost = true;
  return 0;
}
void OnXIOErrorExit(Display*, void*) { g_lost = true; }

void DropLostDisplay() {
  if (!g_lost || w.dpy == nullptr) return;
  // The broken Display and the window's surface are left as they are: nothing can be
  // released safely on a connection after an I/O error.
  w.dpy = nullptr;
  w.win = 0;
  w.xsurf = nullptr;
  std::fputs("Lost the connection to the display: stopping.\n", stderr);
  ConRequestStop();
}

Display* OpenDisplay() {
  if (w.dpy != nullptr || w.displayTried) return w.dpy;
  w.displayTried = true;
  const char* name = w.useEnv ? std::getenv("DISPLAY") : w.name.c_str();
  if (name == nullptr || *name == '\0') return nullptr;
  w.dpy = XOpenDisplay(name);
  if (w.dpy == nullptr) return nullptr;
  XSetErrorHandler(OnXError);
  XSetIOErrorHandler(OnXIOError);
  XSetIOErrorExitHandler(w.dpy, OnXIOErrorExit, nullptr);
  w.wmProtocols = XInternAtom(w.dpy, "WM_PROTOCOLS", False);
  w.wmDelete = XInternAtom(w.dpy, "WM_DELETE_WINDOW", False);
  return w.dpy;
}

bool DisplaySet() {
  if (w.useEnv) {
    const char* name = std::getenv("DISPLAY");
    return name != nullptr && *name != '\0';
  }
  return !w.name.empty();
}

void DestroySurface() {
  if (w.cr != nullptr) cairo_destroy(w.cr);
  if (w.img != nullptr) cairo_surface_destroy(w.img);
  w.cr = nullptr;
  w.img = nullptr;
}

// The image of width x height (kept when it has that size). False, with no image, when
// cairo cannot make one so large (a side above 32767, or too many bytes): nothing is
// drawn and nothing can be captured then.
bool MakeSurface(int width, int height) {
  if (w.img != nullptr && w.width == width && w.height == height) return true;
  DestroySurface();
  w.width = w.height = 0;
  cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(img);
  if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS || cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr);
    cairo_surface_destroy(img);
    return false;
  }
  w.width = width;
  w.height = height;
  w.img = img;
  w.cr = cr;
  cairo_set_antialias(w.cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(w.cr, 1.0);
  cairo_set_line_cap(w.cr, CAIRO_LINE_CAP_SQUARE);
  cairo_font_options_t* fo = cairo_font_options_create();
  cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(w.cr, fo);
  cairo_font_options_destroy(fo);
  if (w.xsurf != nullptr) cairo_xlib_surface_set_size(w.xsurf, width, height);
  return true;
}

void SetSource(uint32_t rgb) {
  cairo_set_source_rgb(w.cr, ((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0);
}

void FillRect(uint32_t rgb, int x, int y, int width, int height) {
  if (w.cr == nullptr) return;
  SetSource(rgb);
  cairo_rectangle(w.cr, x, y, width, height);
  cairo_fill(w.cr);
  w.dirty = true;
}

// The plot font: a fixed-pitch face whose cell is client height / 50 high and client
// width / 80 wide.
void SelectFont() {
  if (w.cr == nullptr) return;
  cairo_select_font_face(w.cr, "DejaVu Sans Mono", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(w.cr, 1.0);
  cairo_font_extents_t fe;
  cairo_font_extents(w.cr, &fe);
  const double cellH = w.height / 50.0, cellW = w.width / 80.0;
  const double sy = fe.height > 0 ? cellH / fe.height : cellH;
  const double sx = fe.max_x_advance > 0 ? cellW / fe.max_x_advance : cellW;
  cairo_matrix_t m;
  cairo_matrix_init_scale(&m, sx, sy);
  cairo_set_font_matrix(w.cr, &m);
}

// Copies the image onto the window.
void Present() {
  if (w.dpy == nullptr || w.win == 0 || w.img == nullptr || !w.dirty) return;
  cairo_surface_flush(w.img);
  cairo_t* c = cairo_create(w.xsurf);
  cairo_set_source_surface(c, w.img, 0, 0);
  cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
  cairo_paint(c);
  cairo_destroy(c);
  cairo_surface_flush(w.xsurf);
  XFlush(w.dpy);
  w.dirty = false;
  DropLostDisplay();
}

// Client rectangle of the window in root coordinates.
bool ClientRect(int& x, int& y, int& width, int& height) {
  if (w.dpy == nullptr || w.win == 0) return false;
  XWindowAttributes a;
  if (XGetWindowAttributes(w.dpy, w.win, &a) == 0) return false;
  Window child;
  if (!XTranslateCoordinates(w.dpy, w.win, DefaultRootWindow(w.dpy), 0, 0, &x, &y, &child)) return false;
  width = a.width;
  height = a.height;
  return true;
}

void StorePlacement() {
  int x = 0, y = 0, width = 0, height = 0;
  if (!ClientRect(x, y, width, height)) return;
  const int screen = DefaultScreen(w.dpy);
  const bool full = x == 0 && y == 0 && width == DisplayWidth(w.dpy, screen) &&
                    height == DisplayHeight(w.dpy, screen);
  SaveWindowPlacement(x, y, x + width, y + height, full ? 3 : 1);
}

void ForgetWindow() {
  if (w.xsurf != nullptr) {
    cairo_surface_finish(w.xsurf);
    cairo_surface_destroy(w.xsurf);
    w.xsurf = nullptr;
  }
  w.win = 0;
}

// The window procedure.
void HandleEvent(XEvent& e) {
  w.pointerSeen = false;
  switch (e.type) {
    case Expose:
      if (e.xexpose.count == 0) {
        w.dirty = true;
        Present();
      }
      break;
    case ConfigureNotify:
      // A new size is shown by drawing the plot again.
      if (w.img != nullptr && (e.xconfigure.width != w.width || e.xconfigure.height != w.height)) {
        w.redrawPending = 1;
        w.lastKey = 13;
      }
      break;
    case ClientMessage:
      if (static_cast<Atom>(e.xclient.message_type) == w.wmProtocols &&
          static_cast<Atom>(e.xclient.data.l[0]) == w.wmDelete) {
        StorePlacement();
        w.lastKey = 13;
        XDestroyWindow(w.dpy, w.win);
        XFlush(w.dpy);
        ForgetWindow();
      }
      break;
    case KeyPress: {
      const KeySym k = XLookupKeysym(&e.xkey, 0);
      if (k == XK_Return || k == XK_KP_Enter) {
        w.lastKey = 13;
        StorePlacement();
      } else if (k == XK_Escape) {
        w.lastKey = 27;
        StorePlacement();
      } else if (k == XK_z || k == XK_Z) {
        w.lastKey = 90;
        w.redrawPending = 1;
      } else if (k == XK_F1) {
        w.lastKey = kKeyF1;
      } else if (k == XK_F2) {
        w.lastKey = kKeyF2;
      }
      break;
    }
    case ButtonPress:
    case ButtonRelease:
      if (e.xbutton.button == Button1 || e.xbutton.button == Button3) w.button = e.type == ButtonPress ? 1 : 0;
      w.pointerSeen = true;
      w.pointerx = e.xbutton.x;
      w.pointery = e.xbutton.y;
      break;
    case MotionNotify:
      w.pointerSeen = true;
      w.pointerx = e.xmotion.x;
      w.pointery = e.xmotion.y;
      break;
    default: break;
  }
}

// Handles one pending event; false when none was pending.
bool PumpOne() {
  if (w.dpy == nullptr) return false;
  if (XPending(w.dpy) == 0) {
    DropLostDisplay();
    return false;
  }
  XEvent e;
  XNextEvent(w.dpy, &e);
  if (g_lost) {
    DropLostDisplay();
    return false;
  }
  if (w.win != 0 && e.xany.window == w.win) HandleEvent(e);
  return true;
}

// Waits up to ms for an event on the display connection (or for console input).
void WaitEvent(int ms) {
  if (w.dpy == nullptr) return;
  if (XPending(w.dpy) != 0) return;
  pollfd p{ConnectionNumber(w.dpy), POLLIN, 0};
  poll(&p, 1, ms);
}

// Waits for the mapped window so that it can take the focus.
void WaitMapped() {
  for (int k = 0; k < 200 && w.dpy != nullptr; ++k) {
    XEvent e;
    if (XCheckTypedWindowEvent(w.dpy, w.win, MapNotify, &e)) return;
    WaitEvent(10);
    DropLostDisplay();
  }
}

void SetMaximisedHints() {
  Atom state = XInternAtom(w.dpy, "_NET_WM_STATE", False);
  Atom maxv = XInternAtom(w.dpy, "_NET_WM_STATE_MAXIMIZED_VERT", False);
  Atom maxh = XInternAtom(w.dpy, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
  Atom both[2] = {maxv, maxh};
  XChangeProperty(w.dpy, w.win, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(both), 2);
}

constexpr int kWindowMade = 0, kNoWindow = 1, kNoImage = 2;

// The X window and its image: kWindowMade, kNoWindow when the window could not be made,
// or kNoImage (and no window) when no image of its size can be made.
int MakeXWindow(int fixed, int width, int height) {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (fixed != 0) {
    x2 = width;
    y2 = height;
  } else {
    LoadWindowPlacement(x1, y1, x2, y2);
  }
  const int screen = DefaultScreen(w.dpy);
  const bool maximised = x2 - x1 <= 0 || y2 - y1 <= 0;
  int x = x1, y = y1, cw = x2 - x1, ch = y2 - y1;
  if (maximised) {
    x = y = 0;
    cw = DisplayWidth(w.dpy, screen);
    ch = DisplayHeight(w.dpy, screen);
  }
  if (!MakeSurface(cw, ch)) return kNoImage;
  XSetWindowAttributes a{};
  a.background_pixel = BlackPixel(w.dpy, screen);
  a.event_mask = ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                 StructureNotifyMask;
  w.win = XCreateWindow(w.dpy, RootWindow(w.dpy, screen), x, y, unsigned(cw), unsigned(ch), 0, CopyFromParent,
                        InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &a);
  XSync(w.dpy, False);
  if (g_lost || w.win == 0) {
    DropLostDisplay();
    w.win = 0;
    return kNoWindow;
  }
  XStoreName(w.dpy, w.win, kWindowTitle);
  XSizeHints hints{};
  hints.flags = USPosition | USSize;
  hints.x = x;
  hints.y = y;
  hints.width = cw;
  hints.height = ch;
  XSetWMNormalHints(w.dpy, w.win, &hints);
  XSetWMProtocols(w.dpy, w.win, &w.wmDelete, 1);
  if (maximised) SetMaximisedHints();
  w.xsurf = cairo_xlib_surface_create(w.dpy, w.win, DefaultVisual(w.dpy, screen), cw, ch);
  XMapRaised(w.dpy, w.win);
  WaitMapped();
  if (w.dpy == nullptr) return kNoWindow;
  XSetInputFocus(w.dpy, w.win, RevertToPointerRoot, CurrentTime);
  XSync(w.dpy, False);
  DropLostDisplay();
  return w.dpy == nullptr ? kNoWindow : kWindowMade;
}

}  // namespace

namespace {
bool g_quietFailure = false;
void ReportNoWindow() {
  if (!g_quietFailure) ConWrite("Failed to create plot window!\n");
}
}  // namespace

void QuietPlotWindowFailure(bool quiet) { g_quietFailure = quiet; }

int CreatePlotWindow(int fixed, int width, int height) {
  int cw = 0, ch = 0;
  if (OpenDisplay() != nullptr) {
    if (w.win == 0) {
      const int made = MakeXWindow(fixed, width, height);
      // A size no image can hold: no window and no picture, and the plot goes on.
      if (made == kNoImage) return 0;
      if (made != kWindowMade) {
        ReportNoWindow();
        return 1;
      }
    }
    int x = 0, y = 0;
    if (!ClientRect(x, y, cw, ch)) {
      DropLostDisplay();
      return 1;
    }
    XRaiseWindow(w.dpy, w.win);
  } else if (DisplaySet()) {
    // A display is named but cannot be reached.
    ReportNoWindow();
    return 1;
  } else {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (fixed != 0) {
      x2 = width;
      y2 = height;
    } else {
      LoadWindowPlacement(x1, y1, x2, y2);
    }
    cw = x2 - x1;
    ch = y2 - y1;
    if (cw <= 0 || ch <= 0) {
      cw = kDefaultWidth;
      ch = kDefaultHeight;
    }
  }
  if (!MakeSurface(cw, ch)) return 0;  // as above
  FillRect(0x323232, 0, 0, cw, ch);
  SelectFont();
  Present();
  return 0;
}

void ShowPlotWindow() {
  w.lastKey = 0;
  w.button = 0;
  if (w.dpy != nullptr && w.win != 0) {
    XMapRaised(w.dpy, w.win);
    XFlush(w.dpy);
    DropLostDisplay();
  }
}

void GetPlotClientSize(int& width, int& height) {
  if (w.img == nullptr) return;
  width = w.width;
  height = w.height;
}

void ClearPlotWindow(int colour, int width, int height) {
  if (w.cr == nullptr) return;
  FillRect(ScreenPaletteColour(colour), 0, w.height - height, width, height);
}

void SelectScreenColour(int colour) { w.penRgb = ScreenPaletteColour(colour); }

uint32_t ScreenPaletteColour(int index) { return index >= 0 && index < 16 ? kScreenPalette[index] : 0; }

void MovePlotPen(int x, int y) {
  w.penx = x;
  w.peny = w.height - y;
}

namespace {

// XOR line: every pixel of the line but its last one gets pixel ^= pen, so a line drawn
// twice leaves nothing and joined lines do not cancel at their corners.
void XorLine(int x0, int y0, int x1, int y1) {
  cairo_surface_flush(w.img);
  unsigned char* data = cairo_image_surface_get_data(w.img);
  const int stride = cairo_image_surface_get_stride(w.img);
  if (data == nullptr) return;
  const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  while (x0 != x1 || y0 != y1) {
    if (x0 >= 0 && x0 < w.width && y0 >= 0 && y0 < w.height) {
      auto* px = reinterpret_cast<uint32_t*>(data + size_t(y0) * size_t(stride)) + x0;
      *px ^= w.penRgb;
    }
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
  cairo_surface_mark_dirty(w.img);
}

}  // namespace

void DrawPlotLineTo(int x, int y) {
  const int ty = w.height - y;
  if (w.cr != nullptr) {
    if (w.xorMode) {
      XorLine(w.penx, w.peny, x, ty);
    } else {
      SetSource(w.penRgb);
      cairo_move_to(w.cr, w.penx + 0.5, w.peny + 0.5);
      cairo_line_to(w.cr, x + 0.5, ty + 0.5);
      cairo_stroke(w.cr);
    }
    w.dirty = true;
  }
  w.penx = x;
  w.peny = ty;
}

void DrawPlotText(double x, double y, int, const std::string& text, int length) {
  if (w.cr == nullptr) return;
  const size_t n = std::min<size_t>(text.size(), size_t(std::max(length, 0)));
  std::string shown = text.substr(0, n);
  const size_t zero = shown.find('\0');
  if (zero != std::string::npos) shown.resize(zero);
  if (shown.empty()) return;
  SetSource(w.penRgb);
  cairo_move_to(w.cr, std::trunc(x), w.height - std::trunc(y));
  cairo_show_text(w.cr, shown.c_str());
  cairo_new_path(w.cr);
  w.dirty = true;
}

void FillScreenPolygon(const int* x, const int* y, int n) {
  if (w.cr == nullptr || n < 3) return;
  SetSource(w.penRgb);
  cairo_move_to(w.cr, x[0], w.height - y[0]);
  for (int k = 1; k < n; ++k) cairo_line_to(w.cr, x[k], w.height - y[k]);
  cairo_close_path(w.cr);
  cairo_fill(w.cr);
  w.dirty = true;
}

void SetPlotRasterOp(int mode) { w.xorMode = mode == 1; }

void SetPlotCursorPos(int x, int y) {
  if (w.dpy == nullptr || w.win == 0) return;
  XWarpPointer(w.dpy, None, w.win, 0, 0, 0, 0, x, w.height - y);
  XFlush(w.dpy);
  DropLostDisplay();
}

void GetPlotCursorPos(int& button, int& x, int& y) {
  Present();
  if (w.dpy != nullptr && w.win != 0) {
    // One event, or a console key.
    w.pointerSeen = false;
    for (;;) {
      if (PumpOne() || w.dpy == nullptr || w.win == 0 || ConStopSignal() != 0) break;
      if (w.consoleKey == 0) w.consoleKey = ConReadKey(false);
      if (w.consoleKey != 0) break;
      WaitEvent(20);
    }
    Present();
  }
  button = w.button;
  if (w.dpy == nullptr || w.win == 0) return;
  // Where the pointer was when the event came, else where it is now.
  if (w.pointerSeen) {
    x = w.pointerx;
    y = w.height - w.pointery;
    return;
  }
  Window root, child;
  int rx, ry, wx, wy;
  unsigned int mask;
  if (XQueryPointer(w.dpy, w.win, &root, &child, &rx, &ry, &wx, &wy, &mask)) {
    x = wx;
    y = w.height - wy;
  }
  DropLostDisplay();
}

void ReleasePlotDrawing() { Present(); }

void DestroyPlotWindow(int& redrawPending) {
  redrawPending = w.redrawPending;
  if (w.redrawPending == 0) {
    if (w.dpy != nullptr && w.win != 0) {
      XDestroyWindow(w.dpy, w.win);
      XFlush(w.dpy);
      ForgetWindow();
      DropLostDisplay();
    }
    DestroySurface();
    w.lastKey = 0;  // a key posted to the window that is gone
  }
  w.redrawPending = 0;
}

void PumpWindowMessages() {
  Present();
  while (PumpOne()) {
  }
  Present();
}

// Polls (wait 0) or waits for input; 1 when a key is ready.
static int WaitPlotOrConsoleInput(int wait) {
  if (w.consoleKey != 0) return 1;
  if (w.dpy == nullptr || w.win == 0) {
    w.consoleKey = ConReadKey(wait != 0);
    return w.consoleKey != 0 ? 1 : 0;
  }
  if (wait == 0) {
    PumpWindowMessages();
    if (w.lastKey != 0) return 1;
    w.consoleKey = ConReadKey(false);
    return w.consoleKey != 0 ? 1 : 0;
  }
  Present();
  for (;;) {
    while (w.lastKey == 0 && PumpOne()) {
    }
    Present();
    if (w.lastKey != 0) return 1;
    w.consoleKey = ConReadKey(false);
    if (w.consoleKey != 0) return 1;
    if (w.dpy == nullptr || w.win == 0) {
      // The window went away while waiting: the console has the keys now.
      w.consoleKey = ConReadKey(true);
      return 1;
    }
    WaitEvent(20);
  }
}

int32_t ReadPlotOrConsoleKey(int wait) {
  // No plot window: the console's keys alone.
  if (w.img == nullptr && w.win == 0 && w.consoleKey == 0) return ConReadKey(wait != 0);
  int32_t key = w.lastKey;
  if (key == 0 && w.consoleKey == 0) {
    if (WaitPlotOrConsoleInput(wait) == 0) return 0;
    key = w.lastKey;
  }
  if (key != 0) {
    w.lastKey = 0;
    return key;
  }
  key = w.consoleKey;
  w.consoleKey = 0;
  return key;
}

int32_t GetLastPlotKey() { return w.lastKey; }

void PostPlotKey(int32_t key) { w.lastKey = key; }

void GetDesktopMetrics(int& width, int& height, int& colour) {
  if (OpenDisplay() != nullptr) {
    const int screen = DefaultScreen(w.dpy);
    width = DisplayWidth(w.dpy, screen);
    height = DisplayHeight(w.dpy, screen);
    colour = 1 << (std::clamp(DefaultDepth(w.dpy, screen), 1, 31) - 1);
    return;
  }
  width = w.img != nullptr ? w.width : kDefaultWidth;
  height = w.img != nullptr ? w.height : kDefaultHeight;
  colour = 1 << 23;
}

bool PlotWindowIsX() { return w.dpy != nullptr && w.win != 0; }
bool PlotWindowIsOpen() { return w.img != nullptr; }

void PlotWindowSetDisplay(const char* name) {
  w.useEnv = name == nullptr;
  w.name = name != nullptr ? name : "";
}

void PlotWindowShutdown() {
  if (w.dpy != nullptr) {
    if (w.win != 0) XDestroyWindow(w.dpy, w.win);
    ForgetWindow();
    XCloseDisplay(w.dpy);
  }
  DestroySurface();
  w.dpy = nullptr;
  w.win = 0;
  g_lost = false;
  w.displayTried = false;
  w.redrawPending = 0;
  w.button = 0;
  w.consoleKey = 0;
  w.xorMode = false;
  w.lastKey = 0;
}

unsigned long PlotWindowId() { return w.win; }

std::vector<uint32_t> PlotWindowPixels(int& width, int& height) {
  std::vector<uint32_t> out;
  width = height = 0;
  if (w.img == nullptr) return out;
  cairo_surface_flush(w.img);
  const unsigned char* data = cairo_image_surface_get_data(w.img);
  const int stride = cairo_image_surface_get_stride(w.img);
  if (data == nullptr) return out;
  width = w.width;
  height = w.height;
  out.reserve(size_t(width) * size_t(height));
  for (int r = 0; r < height; ++r) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(r) * size_t(stride));
    for (int c = 0; c < width; ++c) out.push_back(row[c] & 0xffffffu);
  }
  return out;
}

int PlotWindowWritePng(const std::string& path) {
  if (w.img == nullptr) return 1;
  cairo_surface_flush(w.img);
  return cairo_surface_write_to_png(w.img, path.c_str()) == CAIRO_STATUS_SUCCESS ? 0 : 1;
}

namespace {

// Shift and width of a colour mask of the visual.
int MaskShift(unsigned long mask) {
  int s = 0;
  while (mask != 0 && (mask & 1) == 0) mask >>= 1, ++s;
  return s;
}
uint32_t Channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  const unsigned long v = (pixel & mask) >> MaskShift(mask);
  const unsigned long top = mask >> MaskShift(mask);
  return uint32_t((v * 255 + top / 2) / top);
}

int Dpi(int pixels, int millimetres) {
  return millimetres > 0 ? int(std::lround(pixels * 25.4 / millimetres)) : 96;
}

}  // namespace

int CapturePlotClient(std::vector<uint32_t>& pixels, int& width, int& height, int& dpiX, int& dpiY) {
  pixels.clear();
  if (w.img == nullptr) return kCaptureNoWindow;
  if (!PlotWindowIsX()) {
    dpiX = dpiY = 96;
    pixels = PlotWindowPixels(width, height);
    return kCaptured;
  }
  Present();
  if (w.dpy == nullptr) return kCaptureFailed;
  XSync(w.dpy, False);
  DropLostDisplay();
  if (w.dpy == nullptr) return kCaptureFailed;
  XWindowAttributes a;
  if (XGetWindowAttributes(w.dpy, w.win, &a) == 0 || a.width < 1 || a.height < 1 || a.map_state != IsViewable)
    return kCaptureFailed;  // unmapped or iconified: nothing is shown
  const int screen = DefaultScreen(w.dpy);
  dpiX = Dpi(DisplayWidth(w.dpy, screen), DisplayWidthMM(w.dpy, screen));
  dpiY = Dpi(DisplayHeight(w.dpy, screen), DisplayHeightMM(w.dpy, screen));
  // A window reaching past the screen's edge cannot be read (BadMatch, ignored by the
  // error handler): it shows the drawn image, which is taken instead.
  XImage* im = XGetImage(w.dpy, w.win, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
  DropLostDisplay();
  if (im == nullptr) {
    pixels = PlotWindowPixels(width, height);
    return pixels.empty() ? kCaptureFailed : kCaptured;
  }
  width = a.width;
  height = a.height;
  unsigned long rm = im->red_mask, gm = im->green_mask, bm = im->blue_mask;
  if (rm == 0 && gm == 0 && bm == 0) {
    rm = a.visual->red_mask;
    gm = a.visual->green_mask;
    bm = a.visual->blue_mask;
  }
  pixels.resize(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const unsigned long p = XGetPixel(im, x, y);
      pixels[size_t(y) * size_t(width) + size_t(x)] = Channel(p, rm) << 16 | Channel(p, gm) << 8 | Channel(p, bm);
    }
  XDestroyImage(im);
  return kCaptured;
}
