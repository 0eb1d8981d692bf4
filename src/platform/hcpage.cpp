/*
 * Draws a page of plot output with cairo and delivers it as a PDF to a CUPS printer, an SVG to a
 * file or the clipboard, or a bitmap file. One global page holds the surface, the mapping and the
 * remembered selections, so a single device is open at a time. After the open, the origin is set
 * first and the scale next, because setting the scale computes the mapping that the drawing calls
 * convert their coordinates with. Closing finishes the output and hands it on; discarding drops
 * it.
 */
#include "platform/hcpage.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/heldfiles.h"
#include "platform/replacefile.h"
#include "platform/terminal.h"

// Declared ahead because SaveBitmap calls it before its definition.
static IndexedImage PaletteImage(const uint8_t* argb, int width, int height, int stride);

extern char** environ;

namespace {

// The order matters twice: drawing selects colours by these indexes, and PaletteImage stores the
// same indexes as pixel values beside a copy of this table.
constexpr BitmapRgb kPalette[16] = {{0, 0, 0},       {0, 0, 180},     {0, 180, 0},     {0, 180, 180},
                                    {180, 0, 0},     {180, 0, 180},   {180, 90, 180},  {180, 180, 180},
                                    {70, 70, 70},    {100, 100, 255}, {0, 255, 0},     {0, 255, 255},
                                    {255, 100, 100}, {255, 0, 255},   {255, 255, 0},   {255, 255, 255}};

// Dash table of the patterns 2-6: drawn and blank lengths in 1/57600 of YEXT, start offset.
struct DashPattern {
  // Even positions are drawn, odd ones blank. The number of entries has to stay even, or drawn and
  // blank would swap roles each time the pattern wraps.
  std::vector<int> seg;
  int start;
};
// Indexed by pattern - 2, so the callers must make sure the pattern is 2 to 6.
const DashPattern kDash[5] = {{{222, 222}, 111},
                              {{55, 167}, 0},
                              {{555, 333}, 278},
                              {{55, 111, 500, 111, 55, 111}, 0},
                              {{111, 111, 555, 111}, 0}};

// Output stream of the vector surfaces: notes a failed write.
struct Sink {
  std::FILE* file = nullptr;
  // Stays set once a write has failed, so the close sees it whatever cairo reports later.
  bool failed = false;
  std::string tmp;  // a metafile's temporary name until it replaces the named file
};
// cairo calls this whenever it has output ready, also while the surface is being finished or
// destroyed; the error returned puts the surface into an error state.
cairo_status_t SinkWrite(void* closure, const unsigned char* data, unsigned int length) {
  Sink* s = static_cast<Sink*>(closure);
  if (s->file == nullptr || std::fwrite(data, 1, length, s->file) != length) {
    s->failed = true;
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

// Replaced as a whole at each open, so nothing selected or set for one page reaches the next.
// cairo holds the address of sink while a stream surface lives, so the page must not be moved or
// reassigned until that surface is gone.
struct Page {
  int kind = 0;
  bool bitmap = false;
  int colour = 1;
  int width = 0, height = 0;  // bitmap pixels
  std::string file;           // target file (kinds 3-6) or the temporary file (1, 2)
  std::string printer;        // CUPS destination of kind 1
  Sink sink;
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  // Size of the target in device units, pixels per inch, offsets.
  double e = 0, f = 0, c = 1, d = 1, bx = 0, by = 0;
  // Scale factors and origin, used only when ComputeHardCopyMapping runs; changing them alone
  // moves nothing.
  float sx = 1, sy = 1, ox = 0, oy = 0;
  HardCopyMapping map;
  // Remembered selections (-1 after open).
  int font = -1, penWidth = -1, colourIndex = -1, pattern = -1;
  // Dash state.
  int dashSeg = 0, dashCount = 0;
  // One-shot flags for DashLineStep: restart makes the next point the start of a stroke, finish
  // draws the part of a dash reached so far. The step clears them itself.
  bool restart = false, finish = false;
  int lastX = 0, lastY = 0;
  bool haveLast = false;
  double curX = 0, curY = 0;  // device point of the last move in the dash machine
};

Page page;
HardCopyFault fault = HardCopyFault::None;

// The context is created last in the open and cleared by ReleaseSurface, so it doubles as the open
// flag.
bool Open() { return page.cr != nullptr; }

// Runs a program found on PATH with the arguments given; stdin from /dev/null, stderr
// dropped; stdout into out (when given) else dropped. The exit status, or -1 when the
// program cannot be started.
int Run(const std::vector<std::string>& args, std::string* out) {
  // The pointers refer to the strings in args, which outlive the spawn; the closing null is how
  // the new program finds the end of its arguments.
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int fds[2] = {-1, -1};
  if (out != nullptr && pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t acts;
  posix_spawn_file_actions_init(&acts);
  posix_spawn_file_actions_addopen(&acts, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&acts, 2, "/dev/null", O_WRONLY, 0);
  if (out != nullptr) {
    // The child keeps the pipe only as its stdout, so both original descriptors are closed there
    // after the copy.
    posix_spawn_file_actions_adddup2(&acts, fds[1], 1);
    posix_spawn_file_actions_addclose(&acts, fds[0]);
    posix_spawn_file_actions_addclose(&acts, fds[1]);
  } else {
    posix_spawn_file_actions_addopen(&acts, 1, "/dev/null", O_WRONLY, 0);
  }
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &acts, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&acts);
  // With the parent's own write end still open, the read loop below would never see the end of the
  // output.
  if (out != nullptr) close(fds[1]);
  if (rc != 0) {
    if (out != nullptr) close(fds[0]);
    return -1;
  }
  // The output is read to its end before the wait: a child blocked on a full pipe would never
  // exit.
  if (out != nullptr) {
    char buf[4096];
    ssize_t n = 0;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out->append(buf, size_t(n));
    close(fds[0]);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // A program ended by a signal has no exit status and counts as -1.
  if (WIFEXITED(status)) {
    // posix_spawnp reports a missing program as exit 127 on some systems.
    return WEXITSTATUS(status);
  }
  return -1;
}

bool OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string p = path != nullptr ? path : "/usr/bin:/bin";
  size_t at = 0;
  // The bound is <= so that an empty entry after a trailing colon is still tried: "/bin:" gives
  // "/bin" and then "", which stands for the current directory.
  while (at <= p.size()) {
    size_t end = p.find(':', at);
    if (end == std::string::npos) end = p.size();
    std::string dir = p.substr(at, end - at);
    if (dir.empty()) dir = ".";
    if (access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    at = end + 1;
  }
  return false;
}

// A closing line feed adds no empty line: "a\nb\n" gives "a" and "b". Empty lines in between are
// kept.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

// The CUPS default destination (lpstat -d), "" when none.
std::string DefaultPrinter() {
  std::string out;
  if (!OnPath("lpstat") || Run({"lpstat", "-d"}, &out) != 0) return "";
  for (const std::string& l : Lines(out)) {
    // lpstat prints the name after "destination:", whose 12 characters are skipped. Its message
    // for no default has no such colon, so the loop finds nothing.
    const size_t colon = l.find("destination:");
    if (colon != std::string::npos) return Trim(l.substr(colon + 12));
  }
  return "";
}

// The CUPS destinations (lpstat -e).
std::vector<std::string> Printers() {
  std::string out;
  std::vector<std::string> names;
  if (!OnPath("lpstat") || Run({"lpstat", "-e"}, &out) != 0) return names;
  for (const std::string& l : Lines(out))
    if (!Trim(l).empty()) names.push_back(Trim(l));
  return names;
}

// Paper of a destination in points (portrait): the media option of lpoptions, else letter.
void Paper(const std::string& dest, double& w, double& h) {
  // Letter size is set first, so each early return below leaves a usable paper.
  w = 612;
  h = 792;
  std::string out;
  if (!OnPath("lpoptions") || Run({"lpoptions", "-p", dest}, &out) != 0) return;
  std::string media;
  const size_t at = out.find("media=");
  if (at == std::string::npos) return;
  // Takes the text between "media=" (6 characters) and the next blank or line end: "media=A4
  // sides=one" gives "A4". Without a terminator the count is huge and substr stops at the end of
  // the text.
  media = out.substr(at + 6, out.find_first_of(" \n", at) - at - 6);
  std::transform(media.begin(), media.end(), media.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
  // A part of the name is enough, so "iso_a4_210x297mm" is A4 too; a name that fits none of the
  // tests keeps letter.
  if (media.find("a4") != std::string::npos) {
    w = 595;
    h = 842;
  } else if (media.find("a3") != std::string::npos) {
    w = 842;
    h = 1191;
  } else if (media.find("legal") != std::string::npos) {
    w = 612;
    h = 1008;
  }
}

// The printer of the page: chosen among the destinations at the keyboard, else the
// default destination (named on the console). "" when none.
std::string ChoosePrinter(int ask) {
  // With ask 0 nothing is asked. In both branches an empty result comes with fault set, so the
  // open can return at once.
  if (ask == 0) {
    const std::string dest = DefaultPrinter();
    if (dest.empty()) {
      fault = HardCopyFault::NoPrinter;
      return "";
    }
    ConWrite(" Output to " + dest + "\n");
    return dest;
  }
  const std::vector<std::string> names = Printers();
  if (names.empty()) {
    fault = HardCopyFault::NoPrinter;
    return "";
  }
  const std::string dflt = DefaultPrinter();
  for (size_t k = 0; k < names.size(); ++k)
    ConWrite(" " + std::to_string(k + 1) + "  " + names[k] + (names[k] == dflt ? "  (default)" : "") + "\n");
  ConWrite(" Printer number (Enter: default, 0: cancel) ? ");
  std::string line;
  if (ConReadLine(line) != 0) {
    fault = HardCopyFault::Cancelled;
    return "";
  }
  line = Trim(line);
  // Enter takes the default, or the first destination listed when there is no default.
  if (line.empty()) {
    if (!dflt.empty()) return dflt;
    return names.front();
  }
  char* end = nullptr;
  // The whole line must be a number from the list: "2" gives names[1], while "0", "2x" and a
  // number past the end cancel.
  const long n = std::strtol(line.c_str(), &end, 10);
  if (end == nullptr || *end != '\0' || n < 1 || n > long(names.size())) {
    fault = HardCopyFault::Cancelled;
    return "";
  }
  return names[size_t(n - 1)];
}

// mkstemps creates the file, so the name is taken from here on and the caller has to remove it;
// the suffix length tells it where the six X stand. "" when it fails.
std::string TempName(const char* suffix) {
  const char* dir = std::getenv("TMPDIR");
  std::string templ = std::string(dir != nullptr && *dir ? dir : "/tmp") + "/mura-hc-XXXXXX" + suffix;
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  const int fd = mkstemps(buf.data(), int(std::strlen(suffix)));
  if (fd < 0) return "";
  close(fd);
  return std::string(buf.data());
}

void ReleaseSurface() {
  if (page.cr != nullptr) cairo_destroy(page.cr);
  if (page.surface != nullptr) cairo_surface_destroy(page.surface);
  page.cr = nullptr;
  page.surface = nullptr;
  if (page.sink.file != nullptr) ReplaceDiscard(page.sink.file, page.sink.tmp);
  page.sink = Sink{};
}

// The nearest of the 16 plot colours.
uint8_t Nearest(uint8_t r, uint8_t g, uint8_t b) {
  int best = 0;
  long bestD = -1;
  for (int k = 0; k < 16; ++k) {
    const long dr = long(r) - kPalette[k].r, dg = long(g) - kPalette[k].g, db = long(b) - kPalette[k].b;
    const long dd = dr * dr + dg * dg + db * db;
    // Squared distance in RGB; a tie keeps the lower index. (200, 0, 0) is 400 away from entry 4
    // and farther from the others, so it becomes 4.
    if (bestD < 0 || dd < bestD) {
      bestD = dd;
      best = k;
    }
  }
  return uint8_t(best);
}

int SaveBitmap() {
  // cairo may hold back drawing; the pixels can be read directly only after a flush.
  cairo_surface_flush(page.surface);
  const uint8_t* data = cairo_image_surface_get_data(page.surface);
  const int stride = cairo_image_surface_get_stride(page.surface), w = page.width, h = page.height;
  // JPEG keeps full colour and takes no notice of the colour setting.
  if (page.kind == kHcJpeg) {
    std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint32_t px = 0;
        // cairo stores a pixel as a 32-bit number in the machine's own byte order, so it is read
        // as a number and taken apart by shifts, not byte by byte.
        std::memcpy(&px, data + size_t(y) * size_t(stride) + size_t(x) * 4, 4);
        uint8_t* o = rgb.data() + (size_t(y) * size_t(w) + size_t(x)) * 3;
        o[0] = uint8_t(px >> 16);
        o[1] = uint8_t(px >> 8);
        o[2] = uint8_t(px);
      }
    return WriteJpegFile(page.file, w, h, rgb, 95);
  }
  IndexedImage im;
  if (page.colour != 0) {
    im = PaletteImage(data, w, h, stride);
  } else {  // greyscale: 256 grey levels
    im.width = w;
    im.height = h;
    im.pixels.resize(size_t(w) * size_t(h));
    for (int k = 0; k < 256; ++k) im.palette.push_back({uint8_t(k), uint8_t(k), uint8_t(k)});
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint32_t px = 0;
        std::memcpy(&px, data + size_t(y) * size_t(stride) + size_t(x) * 4, 4);
        // The weights add up to 1, so white stays 255; pure red gives 76.245, stored as 76.
        // Palette entry k is grey k, so the level is also the pixel value.
        const double l = 0.299 * double((px >> 16) & 255) + 0.587 * double((px >> 8) & 255) + 0.114 * double(px & 255);
        im.pixels[size_t(y) * size_t(w) + size_t(x)] = uint8_t(std::lround(std::clamp(l, 0.0, 255.0)));
      }
  }
  return WriteBitmapBytes(page.file, page.kind == kHcPcx ? EncodePcx(im) : EncodeBmp(im));
}

// Takes the palette index as it is, without the swap of black and white in SelectHardCopyColour
// and without updating the remembered colour.
void SetRgb(int index) {
  const BitmapRgb c = HardCopyPaletteColour(index);
  cairo_set_source_rgb(page.cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

// Width 0 (a small page or an unknown width number) and -1 (nothing selected yet) both draw one
// unit wide.
double PenUnits() { return page.penWidth > 0 ? page.penWidth : 1.0; }

// Half a pixel puts a line of odd width on the pixel centres of a bitmap.
double Centre() {
  // cairo's whole coordinates lie on the borders between pixels: a line of width 1 at 10.5 fills
  // row 10 exactly, while one of width 2 is already even at 10.
  if (!page.bitmap) return 0;
  return (int(PenUnits()) % 2 == 1) ? 0.5 : 0.0;
}

void Stroke(double x1, double y1, double x2, double y2) {
  const double o = Centre();
  cairo_set_line_width(page.cr, PenUnits());
  cairo_move_to(page.cr, x1 + o, y1 + o);
  cairo_line_to(page.cr, x2 + o, y2 + o);
  cairo_stroke(page.cr);
}

int SegmentLength(int k) {
  const DashPattern& p = kDash[page.pattern - 2];
  // With yext 5760, 222 becomes 22.2 and so 22 steps. The minimum of 2 keeps the pattern visible
  // on a very small page.
  return std::max(2, int(std::trunc(double(page.map.yext) * p.seg[size_t(k)] / 57600.0)));
}

void ResetDash() {
  page.dashSeg = 0;
  // Starts partway into the first segment: for pattern 2 at yext 5760 the count begins at 11 of
  // 22, so the first dash is half as long as the later ones.
  page.dashCount = int(std::trunc(double(page.map.yext) * kDash[page.pattern - 2].start / 57600.0));
}

// Takes one point of a line at a time. Lengths are counted in points, so a diagonal dash comes out
// longer than a level one. The count and segment outlive the line, which lets a joined line carry
// the pattern on.
void DashLineStep(int X, int Y) {
  const DashPattern& p = kDash[page.pattern - 2];
  // Taken before the segment advances below: the stroke belongs to the segment that ends here, not
  // to the next.
  const bool drawn = page.dashSeg % 2 == 0;
  if (page.restart || page.dashCount == 0) {
    if (drawn) {
      page.curX = X;
      page.curY = Y;
    }
    page.restart = false;
  }
  page.dashCount += 1;
  bool change = false;
  if (page.dashCount >= SegmentLength(page.dashSeg)) {
    page.dashCount = 0;
    page.dashSeg = (page.dashSeg + 1) % int(p.seg.size());
    change = true;
  }
  // A dash is drawn as one stroke when its segment is full or the line ends, rather than point by
  // point.
  if ((change || page.finish) && drawn) {
    Stroke(page.curX, page.curY, X, Y);
    page.curX = X;
    page.curY = Y;
  }
  page.finish = false;
}

// The pixels of a line from its first end up to, not including, its second end.
template <typename F>
void LineDda(int x1, int y1, int x2, int y2, F step) {
  // Bresenham's method, with dy kept negative. Both tests use the same e2, so one round may step
  // in x and y together: (0,0) to (2,1) yields (0,0) and (1,1). A line of no length yields
  // nothing.
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy, x = x1, y = y1;
  while (x != x2 || y != y2) {
    step(x, y);
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

void ComputeHardCopyMapping() {
  // Fits an area of 770 to 576 into the page, by height first and by width if that is too wide.
  // Letter paper at 72 per inch gives H 10.604 and W 14.18, over the limit of 8.215; so W is 8.215
  // and H 6.145, which at scale 1 makes xext 591 and yext 442.
  double H = page.f / page.d - 0.75 + 0.354, W = H * 770.0 / 576.0;
  if (W > page.e / page.c - 0.285) {
    W = page.e / page.c - 0.285;
    H = W * 576.0 / 770.0;
  }
  W *= page.sx;
  H *= page.sy;
  HardCopyMapping& m = page.map;
  m.xext = int(std::trunc(page.c * W));
  m.yext = int(std::trunc(page.d * H));
  m.xorg = int(std::trunc(page.c * page.ox)) - int(page.bx);
  // Device y runs downwards, so the area's top is found from the page's foot less its height; a
  // larger oy moves it up.
  m.yorg = int(std::trunc(page.d * 0.354)) + int(page.f) - int(std::trunc(page.d * page.oy)) - m.yext - int(page.by);
  m.pageWidth = page.e;
  m.pageHeight = page.f;
  // Without the reset, a second scale call would add its translation to the first.
  cairo_identity_matrix(page.cr);
  cairo_translate(page.cr, m.xorg, m.yorg);
}

}  // namespace

HardCopyFault HardCopyLastFault() { return fault; }
bool HardCopyDeviceOpen() { return Open(); }
HardCopyMapping HardCopyCurrentMapping() { return page.map; }

// An index outside the table gives a default colour instead of reading past it.
BitmapRgb HardCopyPaletteColour(int index) { return index >= 0 && index < 16 ? kPalette[index] : BitmapRgb{}; }

// The palette image of a bitmap surface (rows from the top): each pixel the nearest of the
// 16 plot colours.
static IndexedImage PaletteImage(const uint8_t* argb, int width, int height, int stride) {
  IndexedImage im;
  im.width = width;
  im.height = height;
  im.palette.assign(std::begin(kPalette), std::end(kPalette));
  im.pixels.resize(size_t(width) * size_t(height));
  // No masked pixel can have this value, so the first one is looked up. After that, runs of one
  // colour reuse the last result instead of searching the palette again.
  uint32_t lastPx = 0xffffffff;
  uint8_t lastIx = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint32_t px = 0;
      std::memcpy(&px, argb + size_t(y) * size_t(stride) + size_t(x) * 4, 4);
      // The top byte of an RGB24 pixel is unused and its value undefined, so it must not take part
      // in the comparison.
      px &= 0xffffff;
      if (px != lastPx) {
        lastIx = Nearest(uint8_t(px >> 16), uint8_t(px >> 8), uint8_t(px));
        lastPx = px;
      }
      im.pixels[size_t(y) * size_t(width) + size_t(x)] = lastIx;
    }
  return im;
}

// 1 with the page open, or 0 with the reason in fault.
int OpenHardCopyDevice(int kind, const std::string& file, int colour, int width, int height, int ask) {
  fault = HardCopyFault::None;
  // A page still open is finished first: its bitmap or metafile is written, but nothing goes to
  // the printer or clipboard. This must precede the reset below, which would lose the surface and
  // file.
  if (Open()) CloseHardCopyDevice(true);
  page = Page{};
  page.kind = kind;
  page.colour = colour;
  page.file = file.substr(0, std::min<size_t>(file.size(), 79));
  while (!page.file.empty() && page.file.back() == ' ') page.file.pop_back();
  // A bitmap is written when the page is closed: a held file is refused before anything
  // is drawn.
  if (kind >= kHcPcx && kind <= kHcJpeg && FileHeld(page.file)) {
    fault = HardCopyFault::Held;
    return 0;
  }
  if (kind == kHcClipboard || kind == kHcMetafile) {
    if (kind == kHcClipboard) {
      const char* display = std::getenv("DISPLAY");
      if (display == nullptr || *display == '\0') {
        fault = HardCopyFault::NoDisplay;
        return 0;
      }
      if (!OnPath("xclip")) {
        fault = HardCopyFault::NoClipTool;
        return 0;
      }
      page.file = TempName(".svg");
      if (page.file.empty()) {
        fault = HardCopyFault::FileOpen;
        return 0;
      }
    }
    // No screen metrics stand behind an SVG: it is a landscape letter page in points.
    page.e = 792;
    page.f = 612;
    // A metafile replaces an older file of its name only once it is whole.
    bool held = false;
    // For the clipboard sink.tmp stays empty, which is how the close knows that there is no file
    // to replace.
    page.sink.file = kind == kHcMetafile ? ReplaceOpen(page.file, true, page.sink.tmp, held)
                                         : std::fopen(page.file.c_str(), "wb");
    if (page.sink.file == nullptr) {
      fault = held ? HardCopyFault::Held : HardCopyFault::FileOpen;
      return 0;
    }
    page.surface = cairo_svg_surface_create_for_stream(SinkWrite, &page.sink, page.e, page.f);
  } else if (kind >= kHcPcx && kind <= kHcJpeg) {
    if (width < 1 || height < 1) {
      fault = HardCopyFault::FileWrite;
      return 0;
    }
    page.bitmap = true;
    page.width = width;
    page.height = height;
    page.e = width;
    // The mapping works with 0.945 of the height, 945 of 1000 rows, although the surface has them
    // all.
    page.f = std::trunc(0.945 * height);
    page.surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  } else {
    page.printer = ChoosePrinter(ask);
    if (page.printer.empty()) return 0;
    Paper(page.printer, page.e, page.f);
    // The PDF is measured in points, 72 to the inch; the other kinds keep 1, so the margins in the
    // mapping shrink to fractions of a unit there.
    page.c = page.d = 72;
    page.file = TempName(".pdf");
    page.sink.file = page.file.empty() ? nullptr : std::fopen(page.file.c_str(), "wb");
    if (page.sink.file == nullptr) {
      fault = HardCopyFault::FileOpen;
      if (!page.file.empty()) std::remove(page.file.c_str());
      return 0;
    }
    page.surface = cairo_pdf_surface_create_for_stream(SinkWrite, &page.sink, page.e, page.f);
    cairo_pdf_surface_set_metadata(page.surface, CAIRO_PDF_METADATA_TITLE, "MURA 4.10");
  }
  // cairo returns a surface in an error state rather than null, so the status has to be asked for.
  if (cairo_surface_status(page.surface) != CAIRO_STATUS_SUCCESS) {
    fault = HardCopyFault::FileOpen;
    ReleaseSurface();
    return 0;
  }
  page.cr = cairo_create(page.surface);
  cairo_set_line_cap(page.cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(page.cr, CAIRO_LINE_JOIN_ROUND);
  // Where a polygon crosses itself, parts covered twice stay unfilled.
  cairo_set_fill_rule(page.cr, CAIRO_FILL_RULE_EVEN_ODD);
  if (page.bitmap) {
    // Smoothed edges would bring in mixed colours, which the palette formats would then have to
    // round to one of the 16.
    cairo_set_antialias(page.cr, CAIRO_ANTIALIAS_NONE);
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_NONE);
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(page.cr, fo);
    cairo_font_options_destroy(fo);
    // A new image is all black. SetRgb is called directly because SelectHardCopyColour would turn
    // 15 into black.
    SetRgb(15);
    cairo_paint(page.cr);
  }
  return 1;
}

// 0 when all went well or nothing was open, 1 on a failure. With abandon, nothing is sent to the
// printer or clipboard, but a bitmap or metafile is still written; DiscardHardCopyDevice drops
// those too.
int CloseHardCopyDevice(bool abandon) {
  if (!Open()) return 0;
  int failed = 0;
  auto note = [&](HardCopyFault f) {
    // Only the first failure sets fault, so later steps that fail in its wake do not hide the
    // cause.
    if (failed == 0) fault = f;
    failed = 1;
  };
  if (page.kind == kHcPrinter) cairo_show_page(page.cr);
  if (page.bitmap) {
    const int s = SaveBitmap();
    if (s == kBitmapNoFile) note(HardCopyFault::FileOpen);
    else if (s == kBitmapHeld) note(HardCopyFault::Held);
    else if (s != kBitmapWritten) note(HardCopyFault::FileWrite);
  } else {
    // Finishing sends the last output to SinkWrite, so the file must still be open here, and the
    // checks for errors count only afterwards.
    cairo_surface_finish(page.surface);
    if (cairo_surface_status(page.surface) != CAIRO_STATUS_SUCCESS || page.sink.failed) note(HardCopyFault::FileWrite);
  }
  std::FILE* f = page.sink.file;
  page.sink.file = nullptr;
  if (f != nullptr && !page.sink.tmp.empty()) {
    // A page that failed never replaces the older file. After a commit f is still open and is
    // closed below; after a discard it is set to null so that it is not closed twice.
    if (failed != 0 || !ReplaceCommit(f, page.sink.tmp, page.file)) {
      note(HardCopyFault::FileWrite);
      ReplaceDiscard(f, page.sink.tmp);
      f = nullptr;
    }
    page.sink.tmp.clear();
  }
  // Closing writes out the buffered bytes, so it can fail, and it must come before lp or xclip
  // reads the file.
  if (f != nullptr && std::fclose(f) != 0) note(HardCopyFault::FileWrite);
  ReleaseSurface();
  if (page.kind == kHcPrinter) {
    if (failed == 0 && !abandon) {
      const int rc = Run({"lp", "-d", page.printer, "-t", "MURA 4.10", page.file}, nullptr);
      if (rc != 0) note(HardCopyFault::PrintRejected);
    }
    // Reached on failure and abandon too, so the scratch file does not stay behind; when lp was
    // started, Run has already waited for it to end.
    std::remove(page.file.c_str());
  } else if (page.kind == kHcClipboard) {
    if (failed == 0 && !abandon) {
      // xclip keeps serving the selection after it has read the file.
      const int rc = Run({"xclip", "-selection", "clipboard", "-t", "image/svg+xml", "-i", page.file}, nullptr);
      if (rc != 0) note(HardCopyFault::ClipRejected);
    }
    std::remove(page.file.c_str());
  }
  page.kind = 0;
  return failed;
}

void DiscardHardCopyDevice() {
  if (!Open()) return;
  // The printer's and the clipboard's files are scratch files of their own; a file's
  // temporary goes with the surface, and a bitmap is written only when finished.
  const bool scratch = page.kind == kHcPrinter || page.kind == kHcClipboard;
  ReleaseSurface();
  if (scratch) std::remove(page.file.c_str());
  page.kind = 0;
}

void SetHardCopyPageScale(float sx, float sy) {
  if (!Open()) return;
  page.sx = sx;
  page.sy = sy;
  // The mapping comes first because the pen widths selected next are derived from yext.
  ComputeHardCopyMapping();
  SelectHardCopyColour(15);
  SelectHardCopyLineStyle(1, 1);
}

void SetHardCopyPageOrigin(float x, float y) {
  // For y = -612 on letter paper at scale 1, oy is 25.5 / 72 and the mapping gives yorg 25 + 792 -
  // 25 - 442 = 350; the area then ends at 792, the foot of the page.
  page.ox = x / 72.0f;
  page.oy = (y + 637.5f) / 72.0f;
}

void PageToDeviceCoords(float x, float y, int& X, int& Y) {
  X = int(std::trunc(double(x) / 792.0 * page.map.xext));
  // Page y runs up from the bottom, device y down from the top. With extents 591 and 442, the
  // middle (396, 306) becomes (295, 221).
  Y = page.map.yext - int(std::trunc(double(y) / 612.0 * page.map.yext));
}

void SelectHardCopyColour(int index) {
  if (!Open()) return;
  // Black and white change places for paper: 15 draws black and 0 white. The remembered index is
  // the one after the swap.
  if (index == 0) index = 15;
  else if (index == 15) index = 0;
  if (index == page.colourIndex) return;
  page.colourIndex = index;
  SetRgb(index);
}

// Also sets the colour, so a caller who wants another one has to select it after the line style.
void SelectHardCopyLineStyle(int pattern, int width) {
  if (!Open()) return;
  if (pattern == 0) {
    // The white line: colour 0 prints white.
    SelectHardCopyColour(0);
    width = 2;
  } else {
    SelectHardCopyColour(15);
  }
  const int yext = page.map.yext;
  // At yext 5760 the widths 1, 2 and 3 give 3, 10 and 30 units; other numbers give 0, which
  // PenUnits draws as 1.
  const int w = width == 1 ? yext / 1745 : width == 2 ? yext / 576 : width == 3 ? yext / 192 : 0;
  if (w != page.penWidth) page.penWidth = w;
  // Selecting the same pattern again leaves the dash position alone, so joined lines keep their
  // rhythm.
  if (pattern != page.pattern) {
    page.pattern = pattern;
    if (pattern >= 2 && pattern <= 6) ResetDash();
  }
}

void DrawHardCopyLine(float x1, float y1, float x2, float y2) {
  if (!Open()) return;
  int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  PageToDeviceCoords(x1, y1, X1, Y1);
  PageToDeviceCoords(x2, y2, X2, Y2);
  if (page.pattern < 2 || page.pattern > 6) {
    Stroke(X1, Y1, X2, Y2);
    return;
  }
  page.restart = true;
  // The pattern runs on only when this line starts where the last dashed one ended, so a curve
  // made of short pieces looks like one dashed line.
  if (!page.haveLast || X1 != page.lastX || Y1 != page.lastY) ResetDash();
  LineDda(X1, Y1, X2, Y2, [](int x, int y) { DashLineStep(x, y); });
  // LineDda leaves out the end point; it is stepped here with finish set, so a dash begun but not
  // full is still drawn up to the end.
  page.finish = true;
  DashLineStep(X2, Y2);
  page.lastX = X2;
  page.lastY = Y2;
  page.haveLast = true;
}

void DrawHardCopyRectangle(float x1, float y1, float x2, float y2) {
  if (!Open()) return;
  int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  PageToDeviceCoords(x1, y1, X1, Y1);
  PageToDeviceCoords(x2, y2, X2, Y2);
  const double o = Centre();
  cairo_set_line_width(page.cr, PenUnits());
  // The corners may come in either order. The outline is solid whatever dash pattern is selected.
  cairo_rectangle(page.cr, std::min(X1, X2) + o, std::min(Y1, Y2) + o, std::abs(X2 - X1), std::abs(Y2 - Y1));
  cairo_stroke(page.cr);
}

void DrawHardCopyText(float x, float y, std::string_view text, int size, int colour, int length) {
  if (!Open()) return;
  // The text's colour stays selected for whatever is drawn next.
  SelectHardCopyColour(colour);
  const size_t n = std::min<size_t>(size_t(std::clamp(length, 0, 255)), text.size());
  std::string utf8;
  for (size_t k = 0; k < n && text[k] != '\0'; ++k) {
    const unsigned char ch = static_cast<unsigned char>(text[k]);
    if (ch < 0x80) {
      utf8 += char(ch);
    } else {  // Latin-1
      // Two bytes in UTF-8: 0xE9 becomes 0xC3 0xA9.
      utf8 += char(0xC0 | (ch >> 6));
      utf8 += char(0x80 | (ch & 0x3F));
    }
  }
  // A size above 1000 asks for bold italic: 1012 is size 12 in that style.
  const bool bold = size > 1000;
  const int s = bold ? size - 1000 : size;
  if (size != page.font) {
    page.font = size;
    cairo_select_font_face(page.cr, "DejaVu Sans", bold ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    // Sizes are relative to an area 576 high: size 12 at yext 442 gives 9.2, cut to 9, and never
    // less than 1.
    cairo_set_font_size(page.cr, std::max(1, int(std::trunc(double(s) * page.map.yext / 576.0))));
  }
  int X = 0, Y = 0;
  PageToDeviceCoords(x, y, X, Y);
  cairo_move_to(page.cr, X, Y);
  cairo_show_text(page.cr, utf8.c_str());
  // Showing text leaves a current point behind, which would otherwise begin the next path.
  cairo_new_path(page.cr);
}

void SetHardCopyClipRect(float x1, float y1, float x2, float y2) {
  if (!Open()) return;
  int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  PageToDeviceCoords(x1, y1, X1, Y1);
  PageToDeviceCoords(x2, y2, X2, Y2);
  // cairo intersects a new clip with the old one, so without the reset the area could only shrink.
  cairo_reset_clip(page.cr);
  cairo_rectangle(page.cr, std::min(X1, X2), std::min(Y1, Y2), std::abs(X2 - X1), std::abs(Y2 - Y1));
  cairo_clip(page.cr);
}

namespace {

void Polygon(const double* x, const double* y, int n) {
  for (int k = 0; k < n; ++k) {
    int X = 0, Y = 0;
    PageToDeviceCoords(float(x[k]), float(y[k]), X, Y);
    if (k == 0) cairo_move_to(page.cr, X, Y);
    else cairo_line_to(page.cr, X, Y);
  }
  cairo_close_path(page.cr);
  cairo_fill(page.cr);
}

}  // namespace

void FillHardCopyPolygon(const double* x, const double* y, int n) {
  // Fewer than three points enclose no area.
  if (!Open() || n <= 2) return;
  Polygon(x, y, n);
}

void FillHardCopyPolygonGrey(const double* x, const double* y, int n, float grey) {
  if (!Open() || n <= 2) return;
  // The level is cut to a whole step of 255: 0.5 becomes 127 / 255.
  const double g = std::trunc(255.0 * std::clamp(double(grey), 0.0, 1.0)) / 255.0;
  // Saving and restoring brings the old colour back, so page.colourIndex still matches what cairo
  // draws with.
  cairo_save(page.cr);
  cairo_set_source_rgb(page.cr, g, g, g);
  Polygon(x, y, n);
  cairo_restore(page.cr);
}
