// The hard copy, device 5: the printer page through a stub lp and its picture, colours on
// paper, the dash machine across joints, the bitmap files, the recorded page operations
// of the legend and the axis scale, the clipboard under Xvfb, and the failures reported.
#include <cairo.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>

#include "frame/filename.h"
#include "frame/program.h"
#include "graphics/appearance.h"
#include "graphics/hardcopy.h"
#include "graphics/legend.h"
#include "graphics/plot_fixture.h"
#include "graphics/plotlife.h"
#include "graphics/pspage.h"
#include "graphics/screen.h"
#include "graphics/wdcopy.h"
#include "platform/hcpage.h"
#include "platform/terminal.h"
#include "plot/items.h"
#include "records/gpb.h"
#include "testutil.h"
#include "xvfb.h"

namespace {

using testutil::Shell;

const char* const kPython = "/usr/bin/python3";

// A 4-bit BMP as palette indices, rows from the top.
struct Bmp4 {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  int At(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
};
Bmp4 ReadBmp4(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string b((std::istreambuf_iterator<char>(in)), {});
  Bmp4 im;
  if (b.size() < 118 || b[0] != 'B' || b[1] != 'M') return im;
  auto u32 = [&](size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
  };
  if (uint8_t(b[28]) != 4) return im;
  const uint32_t off = u32(10);
  im.w = int(u32(18));
  im.h = int(u32(22));
  const size_t stride = size_t((im.w * 4 + 31) / 32 * 4);
  im.px.resize(size_t(im.w) * size_t(im.h));
  for (int y = 0; y < im.h; ++y)
    for (int x = 0; x < im.w; ++x) {
      const uint8_t byte = uint8_t(b[off + size_t(im.h - 1 - y) * stride + size_t(x / 2)]);
      im.px[size_t(y) * size_t(im.w) + size_t(x)] = x % 2 == 0 ? byte >> 4 : byte & 15;
    }
  return im;
}

class HardCopyTest : public PlotTest {
 protected:
  HardCopyTest() {
    plset.iwauto = 0;
    plst.isvdat = 1;  // a fixed date keeps the pages comparable
    ldate.text = "14-Dec-26  12:00";
    prg.ikbinp = 0;
    version = prg.vernum;
    prg.vernum = 5.0;
    path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "/usr/bin:/bin";
  }
  ~HardCopyTest() override {
    setenv("PATH", path.c_str(), 1);
  }

  // One plot of the grid on device 5 of a kind into a file; what the plot said.
  std::string Copy(int kind, const std::string& file, const std::function<void()>& items = {}) {
    SETWDEV(kind);
    gdev.plotfn = file;
    cdev.ipldev = kDevHardCopy;
    prg.ikbinp = keyboard;  // 0 as from a CALL file: the default printer, no choice asked
    const size_t before = s.Output().size();
    PLOTOPEN(A(), IA());
    PLOTLIM(A(), IA());
    if (items) {
      items();
    } else {
      SETPEN(A(), IA(), 2, 1);
      GRIDPLOT(A(), IA(), 1);
    }
    PLOTEND(A(), IA(), 0);
    PLOTCLOS(A(), IA());
    cdev.ipldev = kDevRecord;
    return s.Output().substr(before);
  }

  // Stub CUPS programs in ./bin: lpstat names the default destination (none when dest is
  // empty); lp records its arguments in lp.args and keeps the PDF as job.pdf.
  void StubCups(const std::string& dest, int lpStatus = 0, const std::string& all = "",
                const std::string& media = "na_letter_8.5x11in") {
    mkdir("bin", 0755);
    const std::string d = dir.Path();
    dir.Write("bin/lpstat", dest.empty() ? "#!/bin/sh\necho 'no system default destination'\nexit 0\n"
                                         : "#!/bin/sh\ncase $1 in -e) printf '" + (all.empty() ? dest : all) + "\\n'" +
                                               ";; *) echo 'system default destination: " + dest + "';; esac\n");
    dir.Write("bin/lp", "#!/bin/sh\necho \"$@\" > '" + d + "/lp.args'\nfor a; do last=$a; done\ncp \"$last\" '" + d +
                            "/job.pdf'\nexit " + std::to_string(lpStatus) + "\n");
    dir.Write("bin/lpoptions", "#!/bin/sh\necho 'copies=1 media=" + media + " sides=one-sided'\n");
    chmod("bin/lpoptions", 0755);
    chmod("bin/lpstat", 0755);
    chmod("bin/lp", 0755);
    setenv("PATH", (d + "/bin:" + path).c_str(), 1);
  }

  static void Need(const char* program, const char* package) {
    ASSERT_EQ(access(program, X_OK), 0) << program << " is missing: install the Debian package " << package;
  }

  testutil::TempDir dir;
  int keyboard = 0;
  double version = 0;
  std::string path;
};

// Pixels of two PNG files that differ, as a fraction; -1 when the sizes differ.
double PngDifference(const std::string& a, const std::string& b) {
  auto load = [](const std::string& p, int& w, int& h) {
    std::vector<uint32_t> px;
    cairo_surface_t* s = cairo_image_surface_create_from_png(p.c_str());
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
      cairo_surface_t* rgb = cairo_image_surface_create(CAIRO_FORMAT_RGB24, cairo_image_surface_get_width(s),
                                                        cairo_image_surface_get_height(s));
      cairo_t* cr = cairo_create(rgb);
      cairo_set_source_surface(cr, s, 0, 0);
      cairo_paint(cr);
      cairo_destroy(cr);
      cairo_surface_flush(rgb);
      w = cairo_image_surface_get_width(rgb);
      h = cairo_image_surface_get_height(rgb);
      const unsigned char* data = cairo_image_surface_get_data(rgb);
      const int stride = cairo_image_surface_get_stride(rgb);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px.push_back(reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xffffffu);
      cairo_surface_destroy(rgb);
    }
    cairo_surface_destroy(s);
    return px;
  };
  int w = 0, h = 0, rw = 0, rh = 0;
  const auto p = load(a, w, h), r = load(b, rw, rh);
  if (p.empty() || w != rw || h != rh) return -1;
  size_t differ = 0;
  for (size_t k = 0; k < p.size(); ++k) differ += p[k] != r[k];
  return double(differ) / double(p.size());
}

TEST_F(HardCopyTest, PrinterPageGoesToLpAndMatchesTheReference) {
  Need("/usr/bin/pdftoppm", "poppler-utils");
  Fresh(4, 3);
  Window(-0.5, 4.5, -1, 4);
  StubCups("testpr");
  const std::string said = Copy(1, "");
  EXPECT_FALSE(ERRFLG()) << said;
  EXPECT_NE(said.find(" Plot data is for Color Windows Printer"), std::string::npos) << said;
  EXPECT_NE(said.find(" Output to testpr"), std::string::npos) << said;
  EXPECT_EQ(dir.Read("lp.args").substr(0, 23), "-d testpr -t MURA 4.10 ");
  ASSERT_EQ(dir.Read("job.pdf").rfind("%PDF", 0), 0u);
  int rc = 0;
  const std::string info = Shell("/usr/bin/pdfinfo job.pdf", rc);
  const size_t pages = info.find("Pages:");
  ASSERT_NE(pages, std::string::npos) << info;
  EXPECT_EQ(info.substr(info.find_first_not_of(' ', pages + 6), 2), "1\n") << info;
  EXPECT_NE(info.find("612 x 792 pts"), std::string::npos) << info;
  const std::string log = Shell("/usr/bin/pdftoppm -r 72 -png -singlefile job.pdf page", rc);
  ASSERT_EQ(rc, 0) << log;
  if (const char* out = std::getenv("MURA_WRITE_REFERENCE")) std::system(("cp page.png " + std::string(out)).c_str());
  // Letter paper at 72 points per inch, portrait.
  cairo_surface_t* png = cairo_image_surface_create_from_png("page.png");
  ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(png), 612);
  EXPECT_EQ(cairo_image_surface_get_height(png), 792);
  // The drawing is W = 612/72 - 0.285 = 8.215 in wide and H = W * 576/770 high: XEXT 591,
  // YEXT 442 points, origin at (0, 25 + 792 - 442). The frame (36..770, 56..576 on the
  // page) is black: columns 26 and 574, rows 401 and 777.
  cairo_surface_flush(png);
  const unsigned char* data = cairo_image_surface_get_data(png);
  const int stride = cairo_image_surface_get_stride(png);
  auto dark = [&](int x, int y) {
    const uint32_t p = reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xffffff;
    return ((p >> 16) & 255) < 100 && ((p >> 8) & 255) < 100 && (p & 255) < 100;
  };
  EXPECT_TRUE(dark(300, 401));
  EXPECT_TRUE(dark(300, 777));
  EXPECT_TRUE(dark(26, 600));
  EXPECT_TRUE(dark(574, 600));
  EXPECT_FALSE(dark(300, 395));
  EXPECT_FALSE(dark(300, 783));
  EXPECT_FALSE(dark(580, 600));
  cairo_surface_destroy(png);
  const double d = PngDifference("page.png", std::string(MURA_SOURCE_DIR) + "/../tests/graphics/ref/hardcopy_printer.png");
  EXPECT_GE(d, 0.0);
  EXPECT_LE(d, 0.01);
}

TEST_F(HardCopyTest, PrinterFailuresAreReported) {
  Fresh(2, 1);
  Window(0, 2, 0, 2);
  StubCups("");
  std::string said = Copy(1, "");
  EXPECT_TRUE(ERRFLG());
  EXPECT_NE(said.find(" *** No printer available"), std::string::npos) << said;
  CLRERR();
  StubCups("testpr", 1);
  said = Copy(1, "");
  EXPECT_TRUE(ERRFLG());
  EXPECT_NE(said.find(" *** Printer did not accept the plot"), std::string::npos) << said;
  CLRERR();
  // A plot stopped by an error (ESC) sends no page.
  std::remove("lp.args");
  StubCups("testpr");
  Copy(1, "", [] { RAISE(err::kEscape); });
  EXPECT_EQ(errs.iercod, 104);
  EXPECT_EQ(dir.Read("lp.args"), "");
  EXPECT_FALSE(HardCopyDeviceOpen());
  CLRERR();
}

TEST_F(HardCopyTest, PrinterIsChosenAtTheKeyboard) {
  Fresh(2, 1);
  Window(0, 2, 0, 2);
  StubCups("alpha", 0, "alpha\\nbeta", "iso_a4_210x297mm");
  keyboard = 1;
  std::deque<std::string> input{"2", "0"};
  ConSetInputQueue(&input);
  std::string said = Copy(1, "");
  EXPECT_FALSE(ERRFLG()) << said;
  EXPECT_NE(said.find(" 1  alpha  (default)"), std::string::npos) << said;
  EXPECT_NE(said.find(" 2  beta"), std::string::npos) << said;
  EXPECT_EQ(dir.Read("lp.args").substr(0, 21), "-d beta -t MURA 4.10 ");
  // On the destination's A4 paper.
  Need("/usr/bin/pdfinfo", "poppler-utils");
  int rc = 0;
  const std::string info = Shell("/usr/bin/pdfinfo job.pdf", rc);
  EXPECT_NE(info.find("595 x 842 pts"), std::string::npos) << info;
  // Cancelled: the plot stops without a message.
  std::remove("lp.args");
  said = Copy(1, "");
  ConSetInputQueue(nullptr);
  EXPECT_TRUE(ERRFLG());
  EXPECT_EQ(errs.iercod, 0);
  EXPECT_EQ(said.find("***"), std::string::npos) << said;
  EXPECT_EQ(dir.Read("lp.args"), "");
  CLRERR();
}

TEST_F(HardCopyTest, ColoursOnPaperAndPolygonsWithAllVertices) {
  ASSERT_EQ(OpenHardCopyDevice(kHcBmp, "c.bmp", 1, 792, 700, 0), 1);
  SetHardCopyPageOrigin(0, -637.5);
  SetHardCopyPageScale(1, 1);
  const HardCopyMapping m = HardCopyCurrentMapping();
  EXPECT_EQ(m.xext, 792 - 1);  // W = 792 - 0.285, the width limits
  // Colour 15 fills black, colour 0 white inside it.
  const double bx[4] = {100, 100, 300, 300}, by[4] = {100, 300, 300, 100};
  const double wx[4] = {150, 150, 250, 250}, wy[4] = {150, 250, 250, 150};
  SelectHardCopyColour(15);
  FillHardCopyPolygon(bx, by, 4);
  SelectHardCopyColour(0);
  FillHardCopyPolygon(wx, wy, 4);
  // A polygon of 101 vertices: the last one makes the spike at x 700.
  std::vector<double> px, py;
  for (int k = 0; k < 100; ++k) {
    px.push_back(400 + 100 * std::cos(k * 3.14159 / 99));
    py.push_back(400 + 100 * std::sin(k * 3.14159 / 99));
  }
  px.push_back(700);
  py.push_back(450);
  SelectHardCopyColour(4);
  FillHardCopyPolygon(px.data(), py.data(), int(px.size()));
  ASSERT_EQ(CloseHardCopyDevice(), 0);
  const Bmp4 im = ReadBmp4(dir.Path() + "/c.bmp");
  ASSERT_EQ(im.w, 792);
  int X = 0, Y = 0;
  auto at = [&](double x, double y) {
    PageToDeviceCoords(float(x), float(y), X, Y);
    return im.At(X + m.xorg, Y + m.yorg);
  };
  EXPECT_EQ(at(120, 120), 0);   // black
  EXPECT_EQ(at(200, 200), 15);  // white
  EXPECT_EQ(at(600, 430), 4);   // inside the spike of the 101st vertex
  EXPECT_EQ(at(50, 50), 15);
}

TEST_F(HardCopyTest, DashedPolylineKeepsItsPhaseAndRestartsAfterAMove) {
  ASSERT_EQ(OpenHardCopyDevice(kHcBmp, "d.bmp", 1, 3000, 2000, 0), 1);
  SetHardCopyPageOrigin(0, -637.5);
  SetHardCopyPageScale(1, 1);
  const HardCopyMapping m = HardCopyCurrentMapping();
  ASSERT_EQ(m.yext, 1889);
  // Pattern 4: 555 drawn, 333 blank, entered at 278: 18, 10 and 9 steps here. A drawn
  // dash covers its steps less the last pixel (17); the joint pixel counts twice (16).
  SelectHardCopyLineStyle(4, 1);
  DrawHardCopyLine(100, 300, 163.3f, 300);
  DrawHardCopyLine(163.3f, 300, 231.7f, 300);
  DrawHardCopyLine(231.7f, 300, 300, 300);
  DrawHardCopyLine(400, 300, 500, 300);  // not where the last one ended
  ASSERT_EQ(CloseHardCopyDevice(), 0);
  const Bmp4 im = ReadBmp4(dir.Path() + "/d.bmp");
  ASSERT_EQ(im.w, 3000);
  int X1 = 0, X2 = 0, X3 = 0, X4 = 0, Y = 0;
  PageToDeviceCoords(100, 300, X1, Y);
  PageToDeviceCoords(300, 300, X2, Y);
  PageToDeviceCoords(400, 300, X3, Y);
  PageToDeviceCoords(500, 300, X4, Y);
  const int row = Y + m.yorg;
  // Runs of drawn (black) and blank pixels along the row from a column.
  auto runs = [&](int from, int to) {
    std::vector<std::pair<bool, int>> out;
    for (int x = from; x < to; ++x) {
      const bool drawn = im.At(x, row) == 0;
      if (out.empty() || out.back().first != drawn) out.push_back({drawn, 0});
      out.back().second += 1;
    }
    return out;
  };
  const auto a = runs(X1, X2);
  ASSERT_GT(a.size(), 10u);
  EXPECT_TRUE(a[0].first);
  EXPECT_NEAR(a[0].second, 8, 1);
  // Every whole run, also those over the joints, has the pattern's length.
  for (size_t k = 1; k + 1 < a.size(); ++k) {
    if (a[k].first) {
      EXPECT_GE(a[k].second, 16) << k;
      EXPECT_LE(a[k].second, 17) << k;
    } else {
      EXPECT_GE(a[k].second, 10) << k;
      EXPECT_LE(a[k].second, 11) << k;
    }
  }
  const auto b = runs(X3, X4);
  ASSERT_GT(b.size(), 3u);
  EXPECT_TRUE(b[0].first);
  EXPECT_NEAR(b[0].second, 8, 1);  // entered afresh
  EXPECT_NEAR(b[1].second, 11, 1);
}

TEST_F(HardCopyTest, BitmapFilesOpenWithTheirSizeAndPalette) {
  Need(kPython, "python3");
  Fresh(2, 1);
  Window(0, 2, 0, 2);
  for (const auto& [kind, file, line] :
       {std::tuple{4, "p.pcx", " Plot data is for a PCX bitmap file (color)"},
        std::tuple{5, "b.bmp", " Plot data is for a BMP bitmap file (color)"},
        std::tuple{6, "j.jpg", " Plot data is for a JPEG bitmap file (color)"}}) {
    const std::string said = Copy(kind, file);
    EXPECT_FALSE(ERRFLG()) << said;
    EXPECT_NE(said.find(line), std::string::npos) << said;
  }
  dir.Write("look.py",
            "from PIL import Image\n"
            "for f in ['p.pcx', 'b.bmp', 'j.jpg']:\n"
            "    im = Image.open(f)\n"
            "    pal = im.getpalette()\n"
            "    print(f, im.format, im.size[0], im.size[1], len(pal) // 3 if pal else 0)\n");
  int rc = 0;
  const std::string out = Shell(std::string(kPython) + " look.py", rc);
  ASSERT_EQ(rc, 0) << out << "(python3-pil is needed: Debian package python3-pil)";
  EXPECT_EQ(out, "p.pcx PCX 750 564 16\nb.bmp BMP 750 564 16\nj.jpg JPEG 750 564 0\n");
}

TEST_F(HardCopyTest, RecordedLegendAndAxisOperations) {
  Fresh(3, 3);
  Window(0, 3, 0, 3);
  HardCopyRecord(true);
  Copy(5, "r.bmp", [&] {
    SETPEN(A(), IA(), 2, 1);
    GRIDPLOT(A(), IA(), 1);
    LEGLINE(A(), IA(), "Second entry", 3, 1, 30);
  });
  EXPECT_FALSE(ERRFLG());
  std::vector<HardCopyOp> texts;
  for (const HardCopyOp& op : HardCopyOps())
    if (op.op == "text") texts.push_back(op);
  auto find = [&](const std::string& t) -> const HardCopyOp* {
    for (const HardCopyOp& op : texts)
      if (op.text.find(t) != std::string::npos) return &op;
    return nullptr;
  };
  const HardCopyOp* head = find("MURA (Version 5.00)");
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->v[1], 530);
  EXPECT_EQ(head->v[2], 1014);
  ASSERT_NE(find("step"), nullptr);
  EXPECT_EQ(find("step")->v[1], 440);
  ASSERT_NE(find(" <x<"), nullptr);
  EXPECT_EQ(find(" <x<")->text, "  0.000E+00 <x<  3.000E+00");
  EXPECT_EQ(find(" <x<")->v[1], 425);
  EXPECT_EQ(find(" <y<")->v[1], 410);
  ASSERT_NE(find("Grid"), nullptr);
  EXPECT_EQ(find("Grid")->v[1], 380);
  // The grid's scale bar: the legend step to 365, its labels at 350, then half a step.
  ASSERT_NE(find("E -1"), nullptr);
  EXPECT_EQ(find("E -1")->v[1], 350);
  EXPECT_EQ(find("Second entry")->v[1], 327.5);
  ASSERT_NE(find("JOB TITLE : "), nullptr);
  EXPECT_EQ(find("JOB TITLE : ")->v[1], 560);

  // A polygon of 14 world points is filled with all of them.
  HardCopyRecord(true);
  std::vector<double> wx, wy;
  for (int k = 0; k < 14; ++k) {
    wx.push_back(1.5 + std::cos(k * 0.45));
    wy.push_back(1.5 + std::sin(k * 0.45));
  }
  WDPOLYW(wx.data(), wy.data(), 14, 3, 4);
  ASSERT_EQ(HardCopyOps().size(), 1u);
  EXPECT_EQ(HardCopyOps()[0].op, "poly");
  EXPECT_EQ(HardCopyOps()[0].v[0], 14);

  // The axis scale of y 0..3, dy 0.5 from tick 0: long ticks numbered at 0.5, 1.5, 2.5.
  HardCopyRecord(true);
  WDAXES(0, 0, 0, 0.5, 0, 0, 0, 3, 0, 3);
  std::string seen;
  for (const HardCopyOp& op : HardCopyOps()) {
    if (op.op == "text") seen += " '" + op.text + "'@" + std::to_string(int(std::lround(op.v[1] * 100)));
    if (op.op == "line" && op.v[0] == 728) seen += " tick" + std::to_string(int(op.v[2] - 728));
  }
  EXPECT_EQ(seen, " tick5 ' 0.500'@16267 tick3 tick5 ' 1.500'@32000 tick3 tick5 ' 2.500'@47733");
}

TEST_F(HardCopyTest, FileFailuresAndAutomaticBitmapNames) {
  Fresh(2, 1);
  Window(0, 2, 0, 2);
  std::string said = Copy(3, "/nonexistent-dir/x.svg");
  EXPECT_EQ(errs.iercod, 16);
  CLRERR();
  if (testutil::MakeCharNode("full", 7)) {
    said = Copy(6, "full");
    EXPECT_EQ(errs.iercod, 74) << said;
    EXPECT_TRUE(testutil::IsCharNode("full"));
    CLRERR();
  }
  // The clipboard needs a display.
  {
    testutil::ScopedEnv noDisplay("DISPLAY", "");
    said = Copy(2, "");
    EXPECT_TRUE(ERRFLG());
    EXPECT_NE(said.find(" *** No X display for the clipboard"), std::string::npos) << said;
    CLRERR();
  }
  // Automatic names: a BMP file ends ".bmp".
  std::string name = "pic";
  EXPECT_EQ(BMPNAME(name, 2), 0);
  EXPECT_EQ(txt::TrimRight(name), "pic001.bmp");
  bcap.iautnm = 1;
  said = Copy(5, "shot");
  EXPECT_FALSE(ERRFLG()) << said;
  EXPECT_EQ(gdev.plotfn, "shot001.bmp");
  EXPECT_EQ(dir.Read("shot001.bmp").substr(0, 2), "BM");
}

TEST_F(HardCopyTest, SvgFileHoldsThePage) {
  Fresh(2, 1);
  Window(0, 2, 0, 2);
  const std::string said = Copy(3, "m.svg");
  EXPECT_FALSE(ERRFLG()) << said;
  EXPECT_NE(said.find(" Plot data is for Windows Enhanced Meta File (color)"), std::string::npos);
  EXPECT_NE(said.find(" Plot destination is m.svg"), std::string::npos);
  const std::string svg = dir.Read("m.svg");
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
}

TEST_F(HardCopyTest, ClipboardHoldsTheSvgUnderXvfb) {
  Need("/usr/bin/Xvfb", "xvfb");
  Need("/usr/bin/xclip", "xclip");
  pid_t xvfb = 0;
  const std::string display = StartXvfb(xvfb, "640x480x24");
  ASSERT_FALSE(display.empty()) << "Xvfb did not start";
  testutil::ScopedEnv onXvfb("DISPLAY", display);
  Fresh(2, 1);
  Window(0, 2, 0, 2);
  const std::string said = Copy(2, "");
  EXPECT_FALSE(ERRFLG()) << said;
  EXPECT_NE(said.find(" Plot data is for Windows Clipboard (color)"), std::string::npos) << said;
  // The xclip that COPY ran hands the selection to a child of its own, which may not own
  // it yet: wait, up to a deadline, until the clipboard offers the SVG.
  int rc = 0;
  std::string targets;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  do {
    targets = Shell("timeout 10 /usr/bin/xclip -selection clipboard -t TARGETS -o", rc);
    if (rc == 0 && targets.find("image/svg+xml") != std::string::npos) break;
    usleep(20000);
  } while (std::chrono::steady_clock::now() < deadline);
  EXPECT_NE(targets.find("image/svg+xml"), std::string::npos) << targets;
  const std::string svg = Shell("timeout 10 /usr/bin/xclip -selection clipboard -t image/svg+xml -o", rc);
  EXPECT_EQ(rc, 0) << svg;
  EXPECT_NE(svg.find("<svg"), std::string::npos) << svg.substr(0, 200);
  kill(xvfb, SIGTERM);
  waitpid(xvfb, nullptr, 0);
}

}  // namespace
