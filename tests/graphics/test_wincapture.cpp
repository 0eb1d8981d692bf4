// Plot-window captures without a display (the off-screen surface): the 4-bit PCX picture,
// its run-length code, and the pages of the movie file.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>

#include "app/errrept.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "frame/text.h"
#include "graphics/appearance.h"
#include "graphics/plot_fixture.h"
#include "graphics/plotlife.h"
#include "graphics/screen.h"
#include "graphics/wincapture.h"
#include "platform/dcxfile.h"
#include "platform/plotwin.h"
#include "platform/terminal.h"
#include "platform/winpcx.h"
#include "plot/items.h"
#include "testutil.h"

namespace {

using testutil::Shell;

const char* const kPython = "/usr/bin/python3";

std::vector<uint8_t> Bytes(std::initializer_list<int> v) {
  std::vector<uint8_t> out;
  for (int b : v) out.push_back(uint8_t(b));
  return out;
}

// One row through the run collector, flushed at its last byte.
std::vector<uint8_t> CodeRow(const std::vector<uint8_t>& row) {
  std::vector<uint8_t> out;
  uint8_t last = 0;
  int count = 0;
  for (size_t k = 0; k < row.size(); ++k) PcxRunLengthPut(out, row[k], last, count, k + 1 == row.size());
  EXPECT_EQ(count, 0);
  return out;
}

int U16(const std::string& b, size_t at) { return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8; }

TEST(WindowPcx, RunsAreCodedRowByRow) {
  struct Case {
    std::vector<uint8_t> row, coded;
  };
  std::vector<uint8_t> seventy(70, 0x21);
  const Case cases[] = {
      {seventy, Bytes({0xFF, 0x21, 0xC7, 0x21})},                 // 63 then 7
      {Bytes({1, 0xC5, 2}), Bytes({1, 0xC1, 0xC5, 2})},           // a lone high byte
      {Bytes({1, 0x3A, 2}), Bytes({1, 0x3A, 2})},                 // a lone low byte
      {Bytes({7, 7, 0xC0}), Bytes({0xC2, 7, 0xC1, 0xC0})},        // the row's end closes
      {std::vector<uint8_t>(126, 0xF0), Bytes({0xFF, 0xF0, 0xFF, 0xF0})},
  };
  for (const Case& c : cases) EXPECT_EQ(CodeRow(c.row), c.coded) << c.row.size();
}

TEST(WindowPcx, HeaderOfA640WideWindow) {
  WindowImage im;
  im.width = 640;
  im.height = 3;
  im.pixels.assign(640 * 3, ScreenPaletteColour(12));
  im.pixels[0] = ScreenPaletteColour(1);  // the left pixel of the first byte: high half
  const std::vector<uint8_t> v = EncodeWindowPcx(im);
  const std::string b(v.begin(), v.end());
  ASSERT_GE(b.size(), 128u);
  EXPECT_EQ(Bytes({b[0], b[1], b[2], b[3]}), Bytes({10, 5, 1, 4}));
  EXPECT_EQ(U16(b, 4), 0);
  EXPECT_EQ(U16(b, 6), 0);
  EXPECT_EQ(U16(b, 8), 639);
  EXPECT_EQ(U16(b, 10), 2);
  EXPECT_EQ(U16(b, 12), 96);
  EXPECT_EQ(uint8_t(b[64]), 0);
  EXPECT_EQ(uint8_t(b[65]), 1);
  EXPECT_EQ(U16(b, 66), 320);
  EXPECT_EQ(U16(b, 68), 1);
  EXPECT_EQ(U16(b, 70), 640);
  EXPECT_EQ(U16(b, 72), 3);
  EXPECT_EQ(b.substr(74, 54), std::string(54, '\0'));
  // Palette: colour 9 is (100, 100, 255).
  EXPECT_EQ(Bytes({b[16 + 27], b[17 + 27], b[18 + 27]}), Bytes({100, 100, 255}));
  // Row 1: 0x1C then 319 bytes 0xCC (63 * 5 + 4); rows 2 and 3 the same without the first.
  EXPECT_EQ(Bytes({b[128], b[129], b[130], b[131]}), Bytes({0x1C, 0xFF, 0xCC, 0xFF}));
  EXPECT_EQ(b.size(), 128u + 13 + 2 * 12);
  EXPECT_EQ(WindowPcxBytesPerRow(5), 4);
  EXPECT_EQ(WindowPcxBytesPerRow(9), 8);
}

TEST(WindowPcx, TrimmedLengthStopsAt600) {
  EXPECT_EQ(TrimmedStringLength("abc   ", 80), 3);
  EXPECT_EQ(TrimmedStringLength("abc   ", 2), 2);
  EXPECT_EQ(TrimmedStringLength(std::string(700, 'x'), 700), 600);
  EXPECT_EQ(TrimmedStringLength("    ", 4), 0);
}

// The off-screen window of a given size with a plot of the 2 x 1 grid.
class CaptureTest : public PlotTest {
 protected:
  CaptureTest() {
    PlotWindowSetDisplay("");
    gdev.pcxnam = "mura.pcx";
  }
  ~CaptureTest() override {
    rlimit r{RLIM_INFINITY, RLIM_INFINITY};
    getrlimit(RLIMIT_FSIZE, &r);
    r.rlim_cur = r.rlim_max;
    setrlimit(RLIMIT_FSIZE, &r);
  }
  // Plots the grid on a window of w x h (the movie's fixed size).
  void Plot(int w, int h) {
    Fresh(2, 1);
    cdev.ipldev = kDevScreen;
    plst.movieOn = 1;  // the window takes the movie's frame size
    gdev.movframex = w;
    gdev.movframey = h;
    int32_t cw = 0, ch = 0;
    plset.iwauto = 0;
    Window(0, 2, -0.5, 1.5);
    PLOTOPEN(A(), IA());
    ASSERT_FALSE(ERRFLG());
    SETPEN(A(), IA(), 14, 1);
    GRIDPLOT(A(), IA(), 1);
    GetPlotClientSize(cw, ch);
    ASSERT_EQ(cw, w);
    ASSERT_EQ(ch, h);
  }
  std::string Frame(int32_t fullPalette = 0) {
    std::string out;
    ConSetCapture(&out);
    AppendMovieFrame(txt::Pad(plst.movnam, 80), fullPalette);
    ConSetCapture(nullptr);
    return out;
  }
  // File writes beyond n bytes fail (EFBIG).
  static void LimitFileSize(rlim_t n) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit r{};
    getrlimit(RLIMIT_FSIZE, &r);
    r.rlim_cur = n;
    setrlimit(RLIMIT_FSIZE, &r);
  }
  std::string Python(const std::string& script) {
    dir.Write("look.py", script);
    int rc = 0;
    const std::string out = Shell(std::string(kPython) + " look.py", rc);
    EXPECT_EQ(rc, 0) << out << "(python3-pil is needed: Debian package python3-pil)";
    return out;
  }
  testutil::TempDir dir;
  testutil::ScopedEnv config{"XDG_CONFIG_HOME", dir.Path() + "/config"};
  std::deque<int32_t> keys;
};

// Decodes a 4-bit PCX picture with the PCX decoder of PIL (its file reader knows only the
// planar 16-colour form) into RGB bytes.
const char* const kDecodePcx =
    "from PIL import Image\n"
    "d = open('mura.pcx', 'rb').read()\n"
    "w = d[8] + 256 * d[9] + 1\n"
    "h = d[10] + 256 * d[11] + 1\n"
    "im = Image.frombytes('P', (w, h), d[128:], 'pcx', 'P;4', d[66] + 256 * d[67])\n"
    "im.putpalette(d[16:64])\n"
    "open('decoded.rgb', 'wb').write(im.convert('RGB').tobytes())\n"
    "print(w, h)\n";

std::vector<uint32_t> ReadRgb(const std::string& bytes) {
  std::vector<uint32_t> out;
  for (size_t k = 0; k + 2 < bytes.size(); k += 3)
    out.push_back(uint32_t(uint8_t(bytes[k])) << 16 | uint32_t(uint8_t(bytes[k + 1])) << 8 | uint8_t(bytes[k + 2]));
  return out;
}

TEST_F(CaptureTest, F2WithPcxOnWritesThePictureOfTheWindow) {
  Plot(41, 30);
  plst.movieOn = 0;
  bcap.ipcxon = 1;
  const ProgramState saved = prg;
  prg.ikbinp = 1;
  prg.itacmd = 0;
  ConSetKeyQueue(&keys);
  keys = {60 * 256, 13};
  PLOTEND(A(), IA(), 0);
  prg.ikbinp = saved.ikbinp;
  prg.itacmd = saved.itacmd;
  EXPECT_FALSE(ERRFLG());
  EXPECT_TRUE(keys.empty());
  EXPECT_FALSE(std::filesystem::exists("mura.dcx"));
  const std::string b = dir.Read("mura.pcx");
  ASSERT_GE(b.size(), 128u);
  EXPECT_EQ(U16(b, 8), 40);
  EXPECT_EQ(U16(b, 66), 24);  // 21 bytes rounded up to a multiple of 4
  EXPECT_EQ(Python(kDecodePcx), "41 30\n");
  int w = 0, h = 0;
  EXPECT_EQ(ReadRgb(dir.Read("decoded.rgb")), PlotWindowPixels(w, h));
  PLOTCLOS(A(), IA());
}

TEST_F(CaptureTest, AutonameNumbersThePictures) {
  Plot(16, 8);
  bcap.iautnm = 1;
  SAVEPCX(1);
  SAVEPCX(1);
  EXPECT_TRUE(std::filesystem::exists("mura001.pcx"));
  EXPECT_TRUE(std::filesystem::exists("mura0002.pcx"));  // the numbered name's first 5 characters
  EXPECT_EQ(gdev.pcxnam, "mura0002.pcx");
  PLOTCLOS(A(), IA());
}

TEST_F(CaptureTest, MovieFramesArePagesThatPilCounts) {
  Plot(32, 12);
  EXPECT_EQ(Frame(0), "\nMovie image size 32 by 12 \nMovie image number 1\n");
  EXPECT_EQ(Frame(1), "\nMovie image size 32 by 12 \nMovie image number 2\n");
  EXPECT_FALSE(ERRFLG());
  EXPECT_EQ(DcxPageCount("mura.dcx"), 2);
  // The 16-colour page and the full-palette page show the same picture.
  EXPECT_EQ(Python("from PIL import Image\n"
                   "im = Image.open('mura.dcx')\n"
                   "print(im.format, im.n_frames)\n"
                   "rgb = []\n"
                   "for k in range(im.n_frames):\n"
                   "    im.seek(k)\n"
                   "    print(im.mode, im.size[0], im.size[1], len(set(im.convert('RGB').getdata())))\n"
                   "    rgb.append(im.convert('RGB').tobytes())\n"
                   "print(rgb[0] == rgb[1])\n"),
            "DCX 2\nP 32 12 2\nRGB 32 12 2\nTrue\n");
  PLOTCLOS(A(), IA());
}

TEST_F(CaptureTest, TheFrameAfter1024IsRefused) {
  Plot(2, 2);
  std::string out;
  ConSetCapture(&out);
  for (int k = 0; k < 1024; ++k) AppendMovieFrame(plst.movnam, 0);
  out.clear();
  AppendMovieFrame(plst.movnam, 0);
  ConSetCapture(nullptr);
  EXPECT_EQ(out, " *** movie file full (1024 frames maximum)\n");
  EXPECT_FALSE(ERRFLG());
  EXPECT_EQ(DcxPageCount("mura.dcx"), 1024);
  EXPECT_EQ(Python("from PIL import Image\nprint(Image.open('mura.dcx').n_frames)\n"), "1024\n");
  PLOTCLOS(A(), IA());
}

TEST_F(CaptureTest, AFileThatIsNotAMovieIsLeftAlone) {
  Plot(8, 6);
  const std::string table(kDcxTableBytes, '\0');
  const std::string mark = "\xB1\x68\xDE\x3A";
  const std::string files[] = {
      "just some text\n",
      mark + "\xFF\xFF\x00\x00" + table.substr(8) + "page",  // an offset past the end
      mark + "\x08\x00\x00\x00" + std::string(100, 'x'),     // a page inside the table
  };
  for (const std::string& bytes : files) {
    CLRERR();
    dir.Write("mura.dcx", bytes);
    EXPECT_EQ(Frame(), "");
    EXPECT_EQ(errs.iercod, 180);
    EXPECT_EQ(dir.Read("mura.dcx"), bytes);
  }
  EXPECT_EQ(ErrorMessageLines(180).at(0), " *** File: mura.dcx");
  EXPECT_EQ(ErrorMessageLines(180).at(1), "     is not in DCX format, cannot append");
  // An empty file (nothing to lose) takes the first frame.
  CLRERR();
  dir.Write("mura.dcx", "");
  EXPECT_NE(Frame().find("number 1\n"), std::string::npos);
  EXPECT_FALSE(ERRFLG());
  EXPECT_EQ(DcxPageCount("mura.dcx"), 1);
  PLOTCLOS(A(), IA());
}

TEST_F(CaptureTest, FailedWritesLeaveNoEmptyOrCutFile) {
  Plot(64, 40);
  std::string out;
  // No folder: nothing is made.
  ConSetCapture(&out);
  SavePlotWindowPcx("nofolder/p.pcx");
  ConSetCapture(nullptr);
  EXPECT_EQ(out, "*** Save file failed, error code = 1 \n");
  // A write cut short: the PCX file and a new movie file are removed.
  LimitFileSize(100);
  out.clear();
  ConSetCapture(&out);
  SavePlotWindowPcx("mura.pcx");
  ConSetCapture(nullptr);
  EXPECT_EQ(out, "*** Save file failed, error code = 2 \n");
  EXPECT_FALSE(std::filesystem::exists("mura.pcx"));
  EXPECT_EQ(Frame(1), "\nMovie image size 64 by 40 \nMovie image number 1\n*** Save file failed, error code = 2 \n");
  EXPECT_FALSE(std::filesystem::exists("mura.dcx"));
  // An existing movie keeps its pages and its size.
  LimitFileSize(RLIM_INFINITY);
  Frame(0);
  const std::string before = dir.Read("mura.dcx");
  LimitFileSize(before.size() + 10);
  EXPECT_NE(Frame(1).find("*** Save file failed, error code = 2"), std::string::npos);
  LimitFileSize(RLIM_INFINITY);
  EXPECT_EQ(dir.Read("mura.dcx"), before);
  EXPECT_NE(Frame(0).find("number 2\n"), std::string::npos);
  EXPECT_EQ(DcxPageCount("mura.dcx"), 2);
  PLOTCLOS(A(), IA());
}

// A picture or a movie frame never goes onto the open log.
TEST_F(CaptureTest, NoPictureOntoTheLog) {
  Plot(8, 6);
  dir.Write("held.log", "logged\n");
  ASSERT_TRUE(LogOpen("held.log", true));
  plst.movnam = "held.log";
  std::string out;
  ConSetCapture(&out);
  SavePlotWindowPcx("./held.log");
  out += Frame();
  ConSetCapture(nullptr);
  LogClose();
  EXPECT_EQ(testutil::Count(out, " *** Error, File Already Opened\n"), 2) << out;
  EXPECT_EQ(dir.Read("held.log"), "logged\n");
  PLOTCLOS(A(), IA());
}

TEST_F(CaptureTest, NothingWithoutAWindow) {
  EXPECT_EQ(Frame(), "");
  SavePlotWindowPcx("mura.pcx");
  EXPECT_FALSE(std::filesystem::exists("mura.dcx"));
  EXPECT_FALSE(std::filesystem::exists("mura.pcx"));
}

}  // namespace
