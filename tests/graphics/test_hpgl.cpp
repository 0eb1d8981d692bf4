// The HPGL plot file of device 2: page ranges and the three scalings, scale factors, pens
// and line types, fills, labels, the legend column, page start and end, and a grid plot
// written back to the recording device's points.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "frame/fieldfmt.h"
#include "frame/program.h"
#include "graphics/graph.h"
#include "graphics/hardcopy.h"
#include "graphics/hpgl.h"
#include "graphics/legend.h"
#include "graphics/plot_fixture.h"
#include "graphics/plotlife.h"
#include "graphics/pspage.h"
#include "graphics/screen.h"
#include "plot/items.h"
#include "records/gpb.h"
#include "testutil.h"

namespace {

// HPGL ends a label at this byte, so the expected strings place it directly behind the label's
// words. A byte 3 inside a caption would end the label early and leave the rest to be read as
// commands.
const std::string kEtx = "\x03";

// Two ways of looking at the output: Page() runs a whole plot and returns the closed file, while
// OpenPlot() followed by Written() shows what single calls add to a file still open. The drawing
// state lives in globals such as hcs, hps, gks, csleg and plset, so within a test the order of
// cases and pages matters.
class HpglTest : public PlotTest {
 protected:
  HpglTest() {
    plset.iwauto = 0;
    plst.isvdat = 1;
    // A fixed date, because the legend's date line is compared literally.
    ldate.text = "14-Dec-26  12:00";
    gdev.plotfn = "mura.hp";
    gdev.ihcdev = kDevHpgl;
  }
  // Some tests end with the plot still open, and a failed ASSERT can leave one too. This body runs
  // before the member dir is destroyed, so the file is closed while its directory still exists.
  ~HpglTest() override {
    if (PlotUnit() != nullptr) PLOTFCLOSE();
  }
  // SET PLOT words, their report lines dropped.
  void Set(const std::string& words) { ASSERT_EQ(Code("set plot " + words), 0); }

  // One plot on device 2 around the drawing; the file's text.
  std::string Page(const std::function<void()>& items = [] {}) {
    // The HPGL device is selected only for the length of the plot; afterwards drawing goes to the
    // recording device again.
    cdev.ipldev = kDevHpgl;
    PLOTOPEN(A(), IA());
    PLOTLIM(A(), IA());
    items();
    PLOTEND(A(), IA(), 0);
    PLOTCLOS(A(), IA());
    cdev.ipldev = kDevRecord;
    EXPECT_EQ(PlotUnit(), nullptr);
    return dir.Read("mura.hp");
  }
  // What the drawing alone writes into an open file.
  std::string Written(const std::function<void()>& items) {
    // Needs a plot opened by OpenPlot(), since SoFar() takes its descriptor from PlotUnit(). The
    // result is the tail by which the file grew, so an empty string means that the call wrote
    // nothing.
    const size_t before = SoFar().size();
    items();
    return SoFar().substr(before);
  }
  // The text of the open file so far; it takes its name only when it is closed.
  static std::string SoFar() {
    // Without the flush, text still in the stdio buffer would be absent from what is read next.
    std::fflush(PlotUnit());
    // Opening the descriptor's entry under /proc gives a separate read position starting at 0, so
    // the whole file is read and the writer's position does not move.
    std::ifstream in("/proc/self/fd/" + std::to_string(fileno(PlotUnit())), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Unlike Page(), this calls neither PLOTLIM nor PLOTEND and leaves the HPGL device selected. The
  // ASSERT returns only from this helper; the calling test goes on.
  void OpenPlot() {
    cdev.ipldev = kDevHpgl;
    PLOTOPEN(A(), IA());
    ASSERT_FALSE(ERRFLG());
  }
  // Matches whole lines only: the CR LF put before the text lets its first line match too, and the
  // one after the pattern demands that the last line is complete. The pattern may hold several
  // lines joined by CR LF.
  static bool Has(const std::string& text, const std::string& lines) {
    return ("\r\n" + text).find("\r\n" + lines + "\r\n") != std::string::npos;
  }

  testutil::TempDir dir;
};

TEST_F(HpglTest, ModelsNarrowTheirRangeAndPlaceTheThreeScalings) {
  Fresh(2, 1);
  Window(0, 1, 0, 1);
  struct Case {
    const char* set;
    double x1, x2, y1, y2;
    const char* legend;
    const char* plot;
    const char* frame;
  };
  // Each range has the same width to height ratio, 1.3464: 10299.96 / 7650, 10170 / 7553.476 and
  // 8719.2864 / 6476. For hp7550a the height runs from 23.262 to 7576.738, centred on 3800. A
  // nullptr marks a scaling that is not checked for that model.
  const Case cases[] = {
      {"hp7470a", 0.02, 10299.98, 0, 7650, " ip    253,   300,  2900,  7000;", " ip   2899,   699,  9599,  7399;",
       " ip    165,   300, 10299,  7639;"},
      {"hp7550a", 0, 10170, 23.262, 7576.738, nullptr, nullptr, nullptr},
      {"_oland", -4359.6432, 4359.6432, -3238, 3238, " ip  -4145, -2984, -1904,  2687;", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    Set(c.set);
    const std::string page = Page();
    EXPECT_NEAR(hcs.hprng[0], c.x1, 1e-3);
    EXPECT_NEAR(hcs.hprng[1], c.x2, 1e-3);
    EXPECT_NEAR(hcs.hprng[2], c.y1, 1e-3);
    EXPECT_NEAR(hcs.hprng[3], c.y2, 1e-3);
    if (c.legend) {
      EXPECT_TRUE(Has(page, std::string(c.legend) + "\r\n sc 150,2900,300,7000;\r\n sr 2.036,1.194;\r\n iw;"));
    }
    if (c.plot) {
      EXPECT_TRUE(Has(page, std::string(c.plot) + "\r\n sr 0.84,1.194;"));
    }
    if (c.frame) {
      EXPECT_TRUE(Has(page, std::string(c.frame) + "\r\n sc 100,10300,300,7640;"));
    }
    // A second plot keeps the page.
    const double x1 = hcs.hprng[0], y1 = hcs.hprng[2];
    Page();
    // Compared exactly, not within a tolerance: a range narrowed a second time could drift by a
    // small amount.
    EXPECT_EQ(hcs.hprng[0], x1);
    EXPECT_EQ(hcs.hprng[2], y1);
  }
}

TEST_F(HpglTest, WindowsGivePowerOfTenFactors) {
  struct Case {
    double lo, hi, f;
  };
  // The ends are multiplied by the factor before they are written with five decimals. 0.0005 would
  // keep only two significant digits there, but times 1e5 it is written as 50. The spans 0.5, 1
  // and 50 share the factor 100, and a window with equal ends gets 1.
  for (const Case& c : {Case{0, 1, 100}, Case{0, 0.5, 100}, Case{-150, 150, 1}, Case{0, 0.0005, 1e5},
                        Case{0, 50, 100}, Case{2, 2, 1}})
    EXPECT_EQ(HpglFactor(c.lo, c.hi), c.f) << c.lo << ".." << c.hi;
  Fresh(2, 1);
  Window(0, 1, -150, 150);
  Set("hp7470a");
  const std::string page = Page([&] {
    // Each axis has its own factor: x = 0.25 becomes 25 with fx = 100, while y = -10 stays -10
    // with fy = 1.
    DEVPLOT(A(), IA(), 0.25, -10, kPenUp);
    DEVPLOT(A(), IA(), 0.5, 20, kPenDown);
  });
  EXPECT_EQ(hps.fx, 100);
  EXPECT_EQ(hps.fy, 1);
  EXPECT_TRUE(Has(page, " sc              0.00000           100.00000\r\n          -150.00000           150.00000;"));
  EXPECT_TRUE(Has(page, " PU;\r\n PA            25.00000,           -10.00000;\r\n PD;\r\n PA            50.00000,            20.00000;"));
}

TEST_F(HpglTest, PensAndLineTypesFollowThePenCount) {
  Fresh(1, 1);
  Set("hp7550a");  // 6 pens
  OpenPlot();
  struct Case {
    int32_t colour;
    const char* line;  // nullptr: nothing written
  };
  // The cases build on each other, as a pen command is written only on a change: the second 3
  // writes nothing. Colours up to the six pens use the pen of their number with a solid line;
  // colour 7 goes back to pen 1 and is told apart by line type -2.
  const Case cases[] = {{3, " lt; sp 3;"}, {3, nullptr}, {2, " lt; sp 2;"}, {7, " lt -2,2.0; sp 1;"},
                        {15, " lt -3,2.0; sp 1;"}, {16, " lt -2,2.0; sp 2;"}, {6, " lt; sp 6;"},
                        // Past all pens the cycle restarts at line type 0 on pen 1.
                        {7 + 9 * 6, " lt; sp 1;"}};
  for (const Case& c : cases) {
    const std::string w = Written([&] { SETPEN(A(), IA(), c.colour, 1); });
    EXPECT_EQ(w, c.line ? std::string(c.line) + "\r\n" : "") << c.colour;
    // The state keeps the colour asked for, not the pen chosen: after colour 7 it holds 7 although
    // pen 1 draws.
    EXPECT_EQ(gks.ipncol, c.colour);
  }
}

TEST_F(HpglTest, MonochromeFillsWriteTheirGreyClass) {
  Fresh(1, 1);
  Window(0, 1, 0, 1);
  Set("hpgl");
  OpenPlot();
  const double x[3] = {0.1, 0.9, 0.5}, y[3] = {0.1, 0.1, 0.9};
  struct Case {
    int32_t below, above, inverse, colour, shade;
    const char* level;
  };
  // With both levels 0 the class follows the colour: 3 gives 15 and 12 gives 100. The inverse flag
  // mirrors the percentage, so the same levels and shade give 5 without it and 100 - 5 = 95 with
  // it.
  const Case cases[] = {{0, 0, 0, 3, 3, " 15."}, {0, 0, 0, 12, 3, "100."}, {-1, 5, 0, 3, 3, "  5."},
                        {-1, 5, 1, 3, 3, " 95."}, {2, 3, 0, 9, 9, " 20."}, {0, 12, 0, 3, 7, " 30."},
                        // Equal ends: the colour's class, as without levels.
                        {3, 3, 0, 3, 3, " 15."}};
  for (const Case& c : cases) {
    csleg.levelBelow = c.below;
    csleg.levelAbove = c.above;
    plps.invers = c.inverse;
    const std::string w = Written([&] { FILLPOLY(A(), IA(), x, y, 3, c.colour, c.shade); });
    // The move to the first vertex comes before PM0, which makes it the start of the polygon. The
    // other vertices follow with the pen down, the last one twice, then PM2 ends the polygon and
    // FP fills it. Coordinates carry the factor 100, so 0.1 is written as 10.
    EXPECT_EQ(w, " PU;\r\n PA            10.00000,            10.00000;\r\n FT10," + std::string(c.level) +
                     "; PM0;\r\n PD;\r\n PA            90.00000,            10.00000;\r\n"
                     " PD;\r\n PA            50.00000,            90.00000;\r\n"
                     " PD;\r\n PA            50.00000,            90.00000;\r\n PM2;FP;\r\n")
        << c.below << " " << c.above << " " << c.colour;
  }
  // Two points enclose no area, so not even the move is written.
  EXPECT_EQ(Written([&] { HPFILL(x, y, 2, 3, 3); }), "");
  // A pen plotter fills nothing.
  PLOTCLOS(A(), IA());
  Set("hp7470a");
  OpenPlot();
  EXPECT_EQ(Written([&] { FILLPOLY(A(), IA(), x, y, 3, 3, 3); }), "");
}

TEST_F(HpglTest, LabelsLoseTheirControlBytes) {
  Fresh(1, 1);
  Window(0, 1, 0, 1);
  Set("hp7470a");
  OpenPlot();
  // The literal is split because a hex escape takes in every hex digit that follows: "\x03b" would
  // be the single byte 0x3b. The y and t after \x03 in the later strings are no hex digits and
  // need no split.
  const std::string sized = Written([&] { TEXTSZ(A(), IA(), 0.5, 0.25, 5, "a\x03" "b\x1b" "c"); });
  EXPECT_TRUE(sized.ends_with("pu;pa              50.0000,             25.0000;di 1,0;\r\nlbabc" + std::string(25, ' ') +
                              kEtx + " \r\n"))
      << sized;
  // Counting the terminator shows that the byte 3 in the caption is gone and only the closing one
  // is left.
  EXPECT_EQ(testutil::Count(sized, kEtx), 1);
  const std::string coloured = Written([&] { TEXTCOL(A(), IA(), 0.5, 0.25, 3, "x\x03y", 4); });
  EXPECT_TRUE(Has(coloured, "lbxy" + kEtx + " ")) << coloured;
  EXPECT_EQ(testutil::Count(coloured, kEtx), 1);
  const std::string one = Written([&] { TEXTAT(A(), IA(), 0.5, 0.25, "*"); });
  EXPECT_TRUE(one.ends_with(" pd; lb *" + kEtx + " pu;\r\n"));
  const std::string caption = Written([&] { LEGLINE(A(), IA(), txt::Pad("Cap\x03tion", 27), 15, 1, 27); });
  EXPECT_TRUE(Has(caption, "lb Caption" + kEtx)) << caption;
  PLOTCLOS(A(), IA());
}

// The open report of each kind of output: plotters without a leading blank, printers with
// one; the file name is not cut at 32 characters.
TEST_F(HpglTest, OpenReportLinesByKind) {
  Fresh(1, 1);
  Window(0, 1, 0, 1);
  const std::string name(45, 'n');
  struct Case {
    const char* set;
    const char* first;
  };
  const Case cases[] = {{"hp7550a", "Plot data is for HP Plotter"},
                        {"_oland", "Plot data is for Roland GRX 300"},
                        {"hpgl", " Plot data is in HPGL format"},
                        {"hpgl color", " Plot data is in COLOR HPGL format"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    Set(c.set);
    gdev.plotfn = "mura.hp";
    const std::string out0 = s.Output();
    Page();
    // With start position 0, rfind can match only at the beginning, so the report has to be the
    // first thing the plot prints.
    EXPECT_EQ(s.Output().substr(out0.size()).rfind(std::string(c.first) + "\nPlot data is being sent to mura.hp\n", 0),
              0u);
  }
  gdev.plotfn = name;
  cdev.ipldev = kDevHpgl;
  const std::string out0 = s.Output();
  PLOTOPEN(A(), IA());
  PLOTCLOS(A(), IA());
  cdev.ipldev = kDevRecord;
  // The search starts behind the earlier output, so a report from the cases above cannot satisfy
  // it.
  EXPECT_NE(s.Output().find("\nPlot data is being sent to " + name + "\n", out0.size()),
            std::string::npos)
      << s.Output().substr(out0.size());
  std::remove(name.c_str());
}

// A text anchored beyond the reach of the page is left out: its position would overflow
// its field. One a window span outside is written.
TEST_F(HpglTest, TextBeyondTheReachOfThePageIsLeftOut) {
  Fresh(1, 1);
  Window(0, 1, 0, 1);
  Set("hp7470a");
  OpenPlot();
  // With the factor 100, 1e15 becomes 1e17, and -1e20 is farther out still. The whole label is
  // dropped, including its pen move, hence the empty result.
  EXPECT_EQ(Written([&] {
              TEXTSZ(A(), IA(), 1e15, 0.5, 3, "Far");
              TEXTAT(A(), IA(), 0.5, -1e20, "x");
            }),
            "");
  // x = -1 lies one window width left of 0..1 and is written as -100.0000.
  const std::string near = Written([&] { TEXTSZ(A(), IA(), -1, 0.5, 4, "Near"); });
  EXPECT_NE(near.find(" -100.0000,"), std::string::npos) << near;
  // An asterisk would be the sign of a number too wide for its field.
  EXPECT_EQ(near.find('*'), std::string::npos) << near;
  PLOTCLOS(A(), IA());
}

TEST_F(HpglTest, PageStartLegendHeadAndEnd) {
  Fresh(1, 1);
  Window(0, 1, 0, 1);
  job.title = "Hpgl job";
  Set("hp7470a");
  // Both settings must show up in the first lines of the file: the character set as "CS  5" and
  // the slow pen as "vs 15".
  ASSERT_EQ(Code("set _char 5 0"), 0);
  ASSERT_EQ(Code("set pslow"), 0);
  const std::string out0 = s.Output();
  std::string page = Page();
  EXPECT_EQ(s.Output().substr(out0.size()).rfind("Plot data is for HP Plotter\nPlot data is being sent to mura.hp\n", 0),
            0u);
  EXPECT_EQ(page.rfind("IN;SP1;CS  5;\r\nvs 15;\r\n", 0), 0u);
  const std::string version = ff::F(prg.vernum, 4, 2);
  EXPECT_TRUE(Has(page, " pa           200.00000          6900.00000;dt" + kEtx + " ;\r\n"
                        " sr 2.76,1.61;sl.5;lb  MURA (Version " + version + ")  " + kEtx + " "));
  EXPECT_TRUE(Has(page, " pu;pa900,          5710.00000pd;pr900,0;pu;pr-900,0;"));
  // Legend lines are 170 units apart: the date at 5030, the step at 4860, and the window limit at
  // 4520 - 170 = 4350.
  EXPECT_TRUE(Has(page, " pu;pa           200.00000          5030.00000;\r\nLB 14-Dec-26  12:00" + kEtx + " "));
  EXPECT_TRUE(Has(page, " pu;pa           200.00000          4860.00000;\r\n LB  step         0" + kEtx + " "));
  // The window limits below the cursor's 4520.
  EXPECT_TRUE(Has(page, "pu;pa           200.00000          4350.00000;\r\nLB   0.000E+00 < x <   1.000E+00" + kEtx + " "));
  // The title is padded to 80 characters: 8 for "Hpgl job" and 72 blanks.
  EXPECT_TRUE(Has(page, "lbJOB TITLE : Hpgl job" + std::string(72, ' ') + kEtx + " pu;"));
  EXPECT_TRUE(page.ends_with(" pu;lb" + std::string(33, ' ') + kEtx + " \r\n pg1;\r\n"));

  // A monochrome HPGL printer on A4: the PCL framing.
  ASSERT_EQ(Code("set a4"), 0);
  Set("hpgl");
  page = Page();
  // ESC E resets the printer, ESC %0B switches it from PCL to HPGL, and ESC &l26A selects A4. The
  // end mirrors this: pg1 is still HPGL, ESC %0A returns to PCL, and a last ESC E resets again.
  // "E" is a literal of its own because it is a hex digit.
  EXPECT_EQ(page.rfind("\x1b" "E\x1b&l1#O\x1b%0Bin;sp1;\r\n\x1b&l26A\r\n", 0), 0u);
  EXPECT_TRUE(page.ends_with(" pg1;\x1b%0A\x1b" "E\r\n"));

  // Legends off: no head, frame or customer lines, but the page still ends.
  plset.ilgoff = 1;
  page = Page();
  EXPECT_EQ(page.find("LEGEND"), std::string::npos);
  EXPECT_EQ(page.find("JOB TITLE"), std::string::npos);
  // Only the legend parts disappear; the scaling of the plot area is still written.
  EXPECT_TRUE(Has(page, " ip   1976,   452,  8323,  6797;\r\n sr 0.84,1.194;"));
  EXPECT_TRUE(page.ends_with(";\r\n pg1;\x1b%0A\x1b" "E\r\n"));
  Set("hp7470a");
  page = Page();
  EXPECT_TRUE(page.ends_with(";\r\n pg1;\r\n"));

  // A file that cannot be opened: error 70, nothing left open.
  plset.ilgoff = 0;
  gdev.plotfn = "no/such/dir/p.hp";
  cdev.ipldev = kDevHpgl;
  PLOTOPEN(A(), IA());
  EXPECT_EQ(errs.iercod, 70);
  PLOTCLOS(A(), IA());
  cdev.ipldev = kDevRecord;
  // Clears the expected error so that it does not outlast this check.
  CLRERR();
  EXPECT_EQ(gdev.plotFileOpen, 0);
  EXPECT_EQ(PlotUnit(), nullptr);
}

TEST_F(HpglTest, ScaleBarsAndColourScalesInTheLegend) {
  Fresh(1, 1);
  Window(0, 10, 0, 10);
  Set("hpgl");
  OpenPlot();
  // L = 1 on a window 10 wide: two units of 10^0, 1420 long.
  std::string w = Written([&] { PLTSCBAR(A(), IA(), 1.0); });
  // The bar runs from 357 to 357 + 1420 = 1777, so each of the two units is 710 long. Its height
  // of 4180 is one legend line of 170 below the window limit at 4350.
  EXPECT_TRUE(Has(w, " pu;pa           357.00000          4180.00000;\r\n pd;pa          1777.00000          4180.00000;pu;"))
      << w;
  // The sum is 22 strokes: the bar, three ticks bounding the two units, and nine minor ticks
  // within each unit.
  EXPECT_EQ(testutil::Count(w, " pd;pa"), 1 + 2 + 18 + 1);
  EXPECT_TRUE(Has(w, " pu;pa          1577.00000          4010.00000;\r\n lb 2E  0" + kEtx + " "));
  // The bar is drawn in the legend's scaling, so the plot's scaling must be written back or later
  // items would land in the wrong place. The window 0..10 appears as 0..1000 through the factor
  // 100.
  EXPECT_TRUE(w.ends_with(" sr 0.84,1.194;\r\n sc              0.00000          1000.00000\r\n"
                          "             0.00000          1000.00000;\r\n"));
  // L = 0.5: five units, no minor ticks.
  w = Written([&] { PLTSCBAR(A(), IA(), 0.5); });
  // Seven strokes: the bar and the six ticks that bound five units.
  EXPECT_EQ(testutil::Count(w, " pd;pa"), 1 + 5 + 1);

  // Twenty levels on a printer: compressed three to a line; the colour position wraps.
  gdev.icolsc = 1;
  plmod.pltint = 1;
  // The levels lie strictly between the ends 0 and 21, which gives 1 to 20.
  csleg = ColourScaleLegend{0, 21, 0, 0, 1};
  w = Written([&] { LEGLINE(A(), IA(), txt::Pad("Contours", 27), 15, 1, 27); });
  EXPECT_EQ(csleg.pending, 0);
  EXPECT_GE(csleg.colourPos, 1);
  EXPECT_LE(csleg.colourPos, 12);
  // Twenty levels at three to a line take seven lines, the last holding only 19 and 20.
  EXPECT_EQ(testutil::Count(w, " lb       "), 7);  // levels 1, 4, ..., 19
  // Two filled polygons for each of the twenty levels.
  EXPECT_EQ(testutil::Count(w, " PM2;FP;"), 40);
  // The pending scale is drawn in place of the caption.
  EXPECT_EQ(w.find("Contours"), std::string::npos);
  PLOTCLOS(A(), IA());
  // A pen plotter leaves the scale pending and writes the caption.
  Set("hp7470a");
  OpenPlot();
  // Set again because the printer's run cleared the pending mark and moved the colour position.
  csleg = ColourScaleLegend{0, 21, 0, 0, 1};
  w = Written([&] { LEGLINE(A(), IA(), txt::Pad("Contours", 27), 15, 1, 27); });
  EXPECT_EQ(csleg.pending, 1);
  EXPECT_TRUE(Has(w, "lb Contours" + kEtx));
  PLOTCLOS(A(), IA());
}

// The points of the move and draw records, divided by the factors.
std::vector<std::pair<std::string, std::pair<double, double>>> ParsePoints(const std::string& text) {
  std::vector<std::pair<std::string, std::pair<double, double>>> out;
  std::string pen;
  for (size_t b = 0, e = 0; (e = text.find("\r\n", b)) != std::string::npos; b = e + 2) {
    const std::string l = text.substr(b, e - b);
    // The pen command stands on a line of its own, so it is remembered for the PA lines after it.
    // Labels and legend moves use lower case "pu;pa" and are passed over.
    if (l == " PU;" || l == " PD;") pen = l == " PU;" ? "move" : "draw";
    if (l.rfind(" PA", 0) != 0) continue;
    double x = 0, y = 0;
    // Uses the factors left by the last plot, so the text has to be parsed before another window
    // changes them.
    if (std::sscanf(l.c_str(), " PA%lf,%lf;", &x, &y) == 2) out.push_back({pen, {x / hps.fx, y / hps.fy}});
  }
  return out;
}

TEST_F(HpglTest, AGridPlotWritesTheRecordingDevicesPoints) {
  Fresh(2, 1);
  // The window is computed once and then held fixed, so that the recorded drawing and the HPGL
  // page share it.
  AUTOWIN(A(), IA());
  plset.iwauto = 0;
  gks = GraphicsKernelState{};
  GRIDPLOT(A(), IA(), 1);
  std::vector<std::pair<std::string, std::pair<double, double>>> want;
  for (const PlotRecordLine& r : PlotRecordLines())
    if (r.op == "move" || r.op == "draw") want.push_back({r.op, {r.v[0], r.v[1]}});
  ASSERT_FALSE(want.empty());
  Set("hp7470a");
  plset.ilgoff = 1;  // no axis scale after the items
  // Both drawings start from the same default pen state; what the first one left behind could
  // otherwise change the sequence of moves.
  gks = GraphicsKernelState{};
  const std::string page = Page([&] { GRIDPLOT(A(), IA(), 1); });
  const auto got = ParsePoints(page);
  ASSERT_EQ(got.size(), want.size());
  for (size_t k = 0; k < got.size(); ++k) {
    EXPECT_EQ(got[k].first, want[k].first) << k;
    // Five decimals round a written coordinate by at most 0.000005, and a factor of 1 or more does
    // not enlarge that when divided out, so 1e-5 is wide enough.
    EXPECT_NEAR(got[k].second.first, want[k].second.first, 1e-5) << k;
    EXPECT_NEAR(got[k].second.second, want[k].second.second, 1e-5) << k;
  }
}

TEST_F(HpglTest, GraphsDrawInThePlotScaling) {
  Fresh(1, 1);
  Window(0, 10, 0, 10);
  Set("hp7470a");
  OpenPlot();
  // The ranges run from 0 to 8.7 on both axes, so the order of the axes in the initialiser makes
  // no difference here.
  glim = {0, 8.7, 0, 8.7};
  greq = GraphRequest{};
  const std::string w = Written([&] { GRAXES(A(), IA()); });
  EXPECT_FALSE(ERRFLG());
  EXPECT_EQ(w.rfind(" ip   2899,   699,  9599,  7399;\r\n sr 0.84,1.194;", 0), 0u);
  EXPECT_GE(testutil::Count(w, " PD;"), 3);
  EXPECT_GE(testutil::Count(w, ";di 1,0;"), 8);  // the tick numbers of both axes
  // Has to come before PLOTCLOS, while the plot is still open.
  GRPLOT(A(), IA(), 0, 0, 4);  // gives the window back
  PLOTCLOS(A(), IA());
  // The limits are global and would otherwise stay set after this test.
  glim = GraphLimits{};
}

TEST_F(HpglTest, CopyWritesTheHpglFile) {
  Fresh(2, 1);
  Set("hp7475a");
  // No window is set in this test, so it is left to be found automatically.
  plset.iwauto = 1;
  ASSERT_EQ(Code("copy grid.hp"), 0);
  const std::string page = dir.Read("grid.hp");
  EXPECT_EQ(page.rfind("IN;SP1;CS  0;\r\n", 0), 0u);
  // Two elements side by side have seven sides, four horizontal and three vertical, each needing
  // at least one stroke.
  EXPECT_GE(testutil::Count(page, " PD;"), 7);
  EXPECT_TRUE(page.ends_with(" pg1;\r\n"));
}

}  // namespace
