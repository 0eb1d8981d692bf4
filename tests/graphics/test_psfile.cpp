// The PostScript plot file: header and placement, prolog, paths, colours and dash styles,
// text escaping, legend, scale bar, axes, page end, failures; every file written is also
// rendered by Ghostscript when it is installed.
#include <cairo.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>

#include "frame/console.h"
#include "frame/program.h"
#include "graphics/graph.h"
#include "graphics/hardcopy.h"
#include "graphics/legend.h"
#include "graphics/plot_fixture.h"
#include "graphics/plotlife.h"
#include "graphics/pspage.h"
#include "graphics/screen.h"
#include "platform/terminal.h"
#include "plot/items.h"
#include "records/gpb.h"
#include "testutil.h"

namespace {

const char* const kGs = "/usr/bin/gs";
bool HaveGs() { return access(kGs, X_OK) == 0; }

class PostScriptFile : public PlotTest {
 protected:
  PostScriptFile() {
    plset.iwauto = 0;
    plst.isvdat = 1;  // a fixed date keeps the pages comparable
    ldate.text = "14-Dec-26  12:00";
    gdev.plotfn = "mura.eps";
  }
  ~PostScriptFile() override {
    if (PlotUnit() != nullptr) PLOTFCLOSE();
  }

  // One plot on device 3 around the drawing; the file's text.
  std::string Page(const std::function<void()>& items = [] {}) {
    cdev.ipldev = kDevPostScript;
    PLOTOPEN(A(), IA());
    PLOTLIM(A(), IA());
    items();
    PLOTEND(A(), IA(), 0);
    PLOTCLOS(A(), IA());
    cdev.ipldev = kDevRecord;
    const std::string text = dir.Read("mura.eps");
    Render();
    return text;
  }

  // Ghostscript renders the file without error (nothing to check without it). With a PNG
  // name the page is kept at the resolution given.
  void Render(const std::string& png = "", int dpi = 20) {
    if (!HaveGs()) return;
    const std::string out = png.empty() ? "-sDEVICE=nullpage" : "-sDEVICE=png16m -r" + std::to_string(dpi) +
                                                                     " -sOutputFile=" + png;
    const std::string cmd = std::string(kGs) + " -q -dSAFER -dBATCH -dNOPAUSE " + out + " mura.eps > gs.log 2>&1";
    const int rc = std::system(cmd.c_str());
    const std::string log = dir.Read("gs.log");
    EXPECT_EQ(rc, 0) << log;
    EXPECT_EQ(log.find("Error"), std::string::npos) << log;
  }

  // The temporary file a plot is written under until it is complete; empty when none.
  std::string Temporary() const {
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
      const std::string n = e.path().filename().string();
      if (n.starts_with(".mura.eps.") && n.ends_with(".tmp")) return n;
    }
    return "";
  }

  static bool HasLine(const std::string& text, const std::string& line) {
    return ("\r\n" + text + "\r\n").find("\r\n" + line + "\r\n") != std::string::npos;
  }

  testutil::TempDir dir;
};

TEST_F(PostScriptFile, HeaderAndPageSetUpFollowThePlacementAndPaper) {
  Fresh(2, 1);
  Window(0, 2, -0.5, 1.5);
  struct Case {
    const char* set;
    const char* box;
    const char* rotate;
    const char* translate;
    const char* scale;
  };
  const Case cases[] = {
      // Start-up placement: angle 90 on letter.
      {"", "%%BoundingBox:    60   35  582  771", "    90.00 rotate ", "     0.00  -637.50 translate",
       "  1.000  1.000 scale"},
      {"set plot ps a4", "%%BoundingBox:    60   33  565  745", "    90.00 rotate ", "     0.00  -618.25 translate",
       "  0.967  0.967 scale"},
      // All zero: the scales become 1 and the page stays landscape.
      {"set plot ps a_us 0 0 0 0 0", "%%BoundingBox:    35   55  771  577", "     0.00 rotate ",
       "     0.00     0.00 translate", "  1.000  1.000 scale"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    if (*c.set) s.Run(c.set);
    const std::string out0 = s.Output();
    const std::string page = Page();
    EXPECT_EQ(page.rfind("%!PS-Adobe-2.0\r\n%%Creator: Kalmet\r\n%%Title: MURA Graphics plot\r\n%%Pages: 1\r\n", 0), 0u);
    EXPECT_TRUE(HasLine(page, c.box));
    EXPECT_TRUE(HasLine(page, c.rotate));
    EXPECT_TRUE(HasLine(page, c.translate));
    EXPECT_TRUE(HasLine(page, c.scale));
    EXPECT_TRUE(HasLine(page, "%%EndProlog\r\nsave\r\n"));
    const std::string said = s.Output().substr(out0.size());
    EXPECT_NE(said.find(" Plot data is for Color Postscript Printer"), std::string::npos) << said;
    EXPECT_NE(said.find(" Plot data is being sent to mura.eps"), std::string::npos) << said;
  }
  EXPECT_EQ(hcs.psscx, 1.0);  // stored back
  // The legend head at its places: version 530, heading 488 over 485, date 455, step 440.
  const std::string page = Page();
  EXPECT_TRUE(HasLine(page, " 120  485.0 @m 170  485.0 @d @l 120  488.0 @m "));
  EXPECT_TRUE(HasLine(page, "             50.00000           455.00000 @m \r\n(   14-Dec-26  12:00) @s "));
  EXPECT_TRUE(HasLine(page, "             50.00000           440.00000 @m \r\n (  step         0) @s "));
  // Window limits below the step line.
  EXPECT_TRUE(HasLine(page, "  50.00 425.00 @m \r\n (  0.000E+00 <x<  2.000E+00) @s "));
}

TEST_F(PostScriptFile, ColoursStylesAndLongPaths) {
  Fresh(2, 1);
  Window(0, 1, 0, 1);
  // Right after opening the remembered colour is 0: a request for 0 writes nothing.
  cdev.ipldev = kDevPostScript;
  PLOTOPEN(A(), IA());
  std::fflush(PlotUnit());
  const size_t before = dir.Read("mura.eps").size();
  PSCOLOR(0);
  std::fflush(PlotUnit());
  EXPECT_EQ(dir.Read("mura.eps").size(), before);
  // 16 is remembered without a line.
  PSCOLOR(16);
  PSCOLOR(16);
  EXPECT_EQ(psd.colour, 16);
  PSCOLOR(4);
  DEVPLOT(A(), IA(), 0, 0, kPenUp);
  for (int k = 1; k <= 1001; ++k) DEVPLOT(A(), IA(), (k % 2) * 0.5, k / 2000.0, kPenDown);
  PSCOLOR(2);
  PLOTEND(A(), IA(), 0);
  PLOTCLOS(A(), IA());
  cdev.ipldev = kDevRecord;
  std::string page = dir.Read("mura.eps");
  Render();
  EXPECT_TRUE(HasLine(page, "0.7 0.0 0.0 setrgbcolor\r\n%@RED"));
  EXPECT_EQ(page.find("%@"), page.find("%@RED"));  // nothing before the first change
  // The 1001st draw strokes, moves back to the 1000th point and goes on; the colour change
  // strokes the rest.
  EXPECT_TRUE(HasLine(page, " 256.00 320.00 @d \r\n @l\r\n 256.00 320.00 @m \r\n 492.00 320.24 @d \r\n @l\r\n0.0 0.7 0.0 setrgbcolor"));
  // No path holds more than 1000 segments.
  int run = 0, longest = 0;
  for (size_t b = 0, e = 0; (e = page.find("\r\n", b)) != std::string::npos; b = e + 2) {
    const std::string l = page.substr(b, e - b);
    if (l.size() == 18 && l.ends_with(" @d ")) longest = std::max(longest, ++run);
    if (l == " @l") run = 0;
  }
  EXPECT_EQ(longest, 1000);

  // Monochrome: dash lines and widths; white lines (codes 0 and 18) are thicker.
  s.Run("set plot ps bw");
  psd.style = -1;
  page = Page([&] {
    PSLTYPE(2);
    PSLTYPE(2);
    PSLTYPE(0);
    PSLTYPE(15);
    PSLTYPE(18);
  });
  EXPECT_TRUE(HasLine(page, " [2.22] 1.11 setdash\r\n 0.33 setlinewidth\r\n"
                            " [] 0 setdash 1.0 setgray\r\n 1.0 setlinewidth\r\n"
                            " 0.0 setgray\r\n [0.555 1.67] 0 setdash\r\n 3.0 setlinewidth\r\n"
                            " [] 0 setdash 1.0 setgray\r\n 1.0 setlinewidth"));
  EXPECT_EQ(testutil::Count(page, "setrgbcolor"), 0);
}

TEST_F(PostScriptFile, CaptionsAndTitlesAreEscapedWithoutSplittingAPair) {
  Fresh(2, 1);
  Window(0, 1, 0, 1);
  const std::string cut = "x" + std::string(60, '(');
  job.title = txt::Pad(std::string(44, 'T') + "(end)", 80);
  std::string page = Page([&] {
    LEGLINE(A(), IA(), txt::Pad("a(b)", 27), 15, 1, 27);
    LEGLINE(A(), IA(), txt::Pad(cut, 80), 15, 1, 80);
    TEXTSZ(A(), IA(), 0.5, 0.5, 3, "a\\b");
  });
  EXPECT_TRUE(HasLine(page, " (a\\(b\\)) @s "));
  std::string pairs;
  for (int k = 0; k < 39; ++k) pairs += "\\(";
  EXPECT_TRUE(HasLine(page, " (x" + pairs + ") @s "));  // the 40th pair would end the field
  EXPECT_TRUE(HasLine(page, " 492.00 320.00 @m \r\n (a\\\\b) @s "));
  // The pair that would start at 45 moves to 46-47.
  EXPECT_TRUE(HasLine(page, " (" + std::string(44, 'T') + " ) @s \r\n (\\(end\\)" + std::string(38, ' ') + ") @s "));
  int32_t n = 4;
  EXPECT_EQ(PSESCAPE("((((", n, 5), "\\(\\( ");
  EXPECT_EQ(n, 4);
}

TEST_F(PostScriptFile, ScaleBarAndAxes) {
  Fresh(2, 1);
  Window(0, 472, 0, 472);
  const std::string page = Page([&] { PLTSCBAR(A(), IA(), 145.5); });
  // One unit spans 145.5 points: one division of 1E 0, nine minor ticks.
  EXPECT_TRUE(HasLine(page, "  61.80 380.00 @m 207.30 380.00 @d @l"));
  EXPECT_TRUE(HasLine(page, "  61.80 365.00 @m \r\n (0) @s \r\n 192.30 365.00 @m \r\n (  1E  0) @s "));
  EXPECT_EQ(testutil::Count(page, " 383.80 @m "), 9);
  // Axis ticks of 0..472 by 25 (exponent 2): labelled from 25 on, every second one.
  EXPECT_TRUE(HasLine(page, " 728  109.00 @m 733  109.00 @d @l\r\n 735  109.00 @m ( 0.250) @s "));
  EXPECT_TRUE(HasLine(page, " 728  134.00 @m 731  134.00 @d @l"));
  EXPECT_TRUE(HasLine(page, "  281.00 84 @m  281.00 78 @d @l\r\n  266.00 70 @m ( 0.250) @s "));
  EXPECT_TRUE(HasLine(page, "  306.00 84 @m  306.00 80 @d @l"));
  EXPECT_TRUE(HasLine(page, " 733 560 @m ((*10^2)) @s "));
  EXPECT_TRUE(HasLine(page, " 470 60 @m ((*10^2)) @s "));
}

TEST_F(PostScriptFile, PageEndTerminatorAndLegendsOff) {
  Fresh(2, 1);
  Window(0, 1, 0, 1);
  std::string page = Page();
  EXPECT_TRUE(page.ends_with("\r\nshowpage restore\r\n%%Trailer\r\n\x04"));
  EXPECT_TRUE(HasLine(page, " 36 56 @m 770 56 @d 770 576 @d 36 576 @d 36 56 @d @l"));
  EXPECT_TRUE(HasLine(page, "  50.00 95.00 @m \r\n (" + std::string(40, ' ') + ") @s "));
  // A graph page: the plot square clips the curves, the axis labels wait for editing.
  scrf.igraph = 1;
  page = Page([&] { GRAXES(A(), IA()); });
  scrf.igraph = 0;
  EXPECT_TRUE(HasLine(page, " % X-Axis Label\r\n /Helvetica-Bold findfont 12 @f\r\n ()"));
  EXPECT_EQ(testutil::Count(page, "gsave newpath 256 56 moveto"), 0);  // no axis scale
  s.Run("set psterminator off");
  s.Run("set legend off");
  page = Page();
  EXPECT_TRUE(page.ends_with("\r\nshowpage restore\r\n%%Trailer"));
  EXPECT_TRUE(HasLine(page, " -174 -37 translate 1.15 1.15 scale"));
  EXPECT_EQ(testutil::Count(page, "LEGEND"), 0);
  EXPECT_EQ(testutil::Count(page, " @iw "), 0);
  EXPECT_EQ(testutil::Count(page, "JOB TITLE"), 0);
}

TEST_F(PostScriptFile, FailuresStillEndThePageOrWriteNothing) {
  Fresh(2, 1);
  Window(0, 1, 0, 1);
  // A plot that an error of the given code stops after its first move; the plot unit is
  // closed after it.
  const auto stoppedBy = [&](int code) {
    cdev.ipldev = kDevPostScript;
    PLOTOPEN(A(), IA());
    DEVPLOT(A(), IA(), 0.5, 0.5, kPenUp);
    RAISECODE(code);
    PLOTEND(A(), IA(), 0);
    PLOTCLOS(A(), IA());
    cdev.ipldev = kDevRecord;
    CLRERR();
    EXPECT_EQ(gdev.plotFileOpen, 0);
    EXPECT_EQ(PlotUnit(), nullptr);
  };
  // An error during the plot: the page is ejected and the file closed.
  stoppedBy(err::kBadKeyword);
  std::string page = dir.Read("mura.eps");
  EXPECT_EQ(page.substr(page.size() - 10), "showpage\r\n");
  EXPECT_EQ(testutil::Count(page, "%%Trailer"), 0);
  Render();

  // An ESC during the plot: the plot is dropped and the older file stays as it was.
  dir.Write("mura.eps", "an older plot\n");
  stoppedBy(err::kEscape);
  EXPECT_EQ(dir.Read("mura.eps"), "an older plot\n");
  EXPECT_EQ(Temporary(), "");

  // A file that cannot be opened: error 70, nothing written, nothing left open.
  gdev.plotfn = "no/such/dir/p.eps";
  cdev.ipldev = kDevPostScript;
  PLOTOPEN(A(), IA());
  EXPECT_EQ(errs.iercod, 70);
  PLOTCLOS(A(), IA());
  cdev.ipldev = kDevRecord;
  CLRERR();
  EXPECT_EQ(gdev.plotFileOpen, 0);

  // The printer metafile that cannot be opened: error 70 too, nothing left open.
  hcs.iprmf = 1;
  cdev.ipldev = kDevPostScript;
  PLOTOPEN(A(), IA());
  EXPECT_EQ(errs.iercod, 70);
  PLOTCLOS(A(), IA());
  cdev.ipldev = kDevRecord;
  CLRERR();
  EXPECT_EQ(PlotUnit(), nullptr);
}

// Text anchored off the page: its position is written in a wider field (never a field of
// asterisks), or, beyond the reach of any text line, the text is left out; the file renders.
TEST_F(PostScriptFile, TextOffThePageIsWidenedOrLeftOut) {
  Fresh(2, 1);
  Window(0, 10, 0, 10);
  const std::string page = Page([&] {
    TEXTSZ(A(), IA(), -3, 1, 10, "Left label");
    TEXTSZ(A(), IA(), -20, 5, 4, "Wide");
    TEXTSZ(A(), IA(), 35, 5, 3, "Far");
    TEXTSZ(A(), IA(), 1000, 0, 4, "Gone");
    TEXTSZ(A(), IA(), 5, -1e300, 4, "Lost");
    TEXTAT(A(), IA(), 5, std::nan(""), "N");
  });
  EXPECT_EQ(page.find("**"), std::string::npos);
  EXPECT_TRUE(HasLine(page, " 114.40 131.20 @m \r\n (Left label) @s "));
  EXPECT_TRUE(HasLine(page, " -688.00 320.00 @m \r\n (Wide) @s "));
  EXPECT_TRUE(HasLine(page, " 1908.00 320.00 @m \r\n (Far) @s "));
  for (const char* gone : {"(Gone)", "(Lost)", "(N)"}) EXPECT_EQ(page.find(gone), std::string::npos) << gone;
}

// ESC polled inside a colour scale stops it at once (error 104); the page still renders.
TEST_F(PostScriptFile, EscapeStopsAColourScale) {
  Fresh(2, 1);
  Window(0, 1, 0, 1);
  cdev.ipldev = kDevPostScript;
  PLOTOPEN(A(), IA());
  csleg.levelBelow = -1;
  csleg.levelAbove = 20;
  csleg.pending = 1;
  std::deque<int32_t> keys = {27};
  ConSetKeyQueue(&keys);
  kin.nescct = 999;  // the entry's own poll is the 999th while plotting; the scale's first is read
  LEGLINE(A(), IA(), std::string(27, ' '), 15, 1, 27);
  ConSetKeyQueue(nullptr);
  EXPECT_EQ(errs.iercod, 104);
  EXPECT_TRUE(keys.empty());
  // What the plot wrote before it was stopped, still under the temporary name.
  std::fflush(PlotUnit());
  const std::string tmp = Temporary();
  ASSERT_NE(tmp, "");
  const std::string page = dir.Read(tmp);
  EXPECT_NE(page.find("%%EndProlog"), std::string::npos);
  EXPECT_EQ(testutil::Count(page, " (       "), 0);
  EXPECT_EQ(testutil::Count(page, "fill"), 0);
  PLOTCLOS(A(), IA());
  cdev.ipldev = kDevRecord;
  CLRERR();
  // The stopped plot is dropped: no file, no temporary.
  EXPECT_FALSE(std::filesystem::exists("mura.eps"));
  EXPECT_EQ(Temporary(), "");
}

// A filled contour of a field far from 0 against its interval, in greys: levels 50711 to
// 50717 (all above 0) make nb = 8 bands, so the scale's half boxes run 1 - j/9 and each
// band between two levels is filled with 1 - m/9 (m = 2 .. 8 for the seven bands).
TEST_F(PostScriptFile, GreyScaleOfLevelsFarFromZero) {
  Fresh(4, 4);
  s.Run("model elastic");
  s.Run("initialize sxx 5.0711e5 var 70 0");
  plset.iwauto = 1;  // the window around the grid
  ASSERT_EQ(Code("set plot postscript bw"), 0);
  ASSERT_EQ(Code("plot sxx fill"), 0);
  ASSERT_EQ(Code("copy mura.eps"), 0);
  const std::string page = dir.Read("mura.eps");
  auto greys = [&](const std::string& before, const std::string& after) {
    std::vector<std::string> out;
    for (size_t at = page.find(after); at != std::string::npos; at = page.find(after, at + 1)) {
      const size_t from = page.rfind(before, at) + before.size();
      out.push_back(page.substr(from, at - from));
    }
    return out;
  };
  std::vector<std::string> boxes, bands;
  for (int t = 1; t <= 7; ++t) {
    boxes.push_back(fmt::format("{:.2f}", 1.0 - t / 9.0));
    boxes.push_back(fmt::format("{:.2f}", 1.0 - (t + 1) / 9.0));
  }
  for (int m = 2; m <= 8; ++m) bands.push_back(fmt::format("{:.2f}", 1.0 - m / 9.0));
  EXPECT_EQ(greys(" gsave ", " setgray fill grestore"), boxes);
  std::vector<std::string> fills = greys(" closepath ", " setgray fill 0. setgray");
  std::sort(fills.begin(), fills.end());
  fills.erase(std::unique(fills.begin(), fills.end()), fills.end());
  std::sort(bands.begin(), bands.end());
  EXPECT_EQ(fills, bands);
  Render();
}

TEST_F(PostScriptFile, GridPageMatchesTheReferenceImage) {
  if (!HaveGs()) GTEST_SKIP() << "Ghostscript is not installed (Debian package ghostscript)";
  Fresh(2, 1);
  const double version = prg.vernum;
  prg.vernum = 5.0;
  plset.iwauto = 1;
  Page([&] {
    SETPEN(A(), IA(), 14, 1);
    GRIDPLOT(A(), IA(), 1);
  });
  prg.vernum = version;
  Render("page.png", 30);
  if (const char* out = std::getenv("MURA_WRITE_REFERENCE")) std::system(("cp page.png " + std::string(out)).c_str());
  auto load = [](const std::string& path, int& w, int& h) {
    std::vector<uint32_t> px;
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
      w = cairo_image_surface_get_width(s);
      h = cairo_image_surface_get_height(s);
      const unsigned char* data = cairo_image_surface_get_data(s);
      const int stride = cairo_image_surface_get_stride(s);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px.push_back(reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xffffffu);
    }
    cairo_surface_destroy(s);
    return px;
  };
  int w = 0, h = 0, rw = 0, rh = 0;
  const auto page = load(dir.Path() + "/page.png", w, h);
  const auto ref = load(std::string(MURA_SOURCE_DIR) + "/../tests/graphics/ref/grid21_ps.png", rw, rh);
  ASSERT_EQ(w, rw);
  ASSERT_EQ(h, rh);
  ASSERT_FALSE(page.empty());
  size_t differ = 0;
  for (size_t k = 0; k < page.size(); ++k) differ += page[k] != ref[k];
  EXPECT_LE(double(differ) / double(page.size()), 0.01);
}

}  // namespace
