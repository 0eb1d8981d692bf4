// The printer text metafile of device 3: record layouts, the page of a plot (header, fonts,
// legend head, lines, texts, frame), appending, legends off and the COPY command.
#include "frame/fieldfmt.h"
#include "frame/program.h"
#include "graphics/hardcopy.h"
#include "graphics/legend.h"
#include "graphics/plot_fixture.h"
#include "graphics/plotlife.h"
#include "graphics/psmeta.h"
#include "graphics/pspage.h"
#include "graphics/screen.h"
#include "plot/items.h"
#include "records/gpb.h"
#include "testutil.h"

namespace {

class MetafileTest : public PlotTest {
 protected:
  MetafileTest() {
    hcs.iprmf = 1;
    plset.iwauto = 0;
    plst.isvdat = 1;
    ldate.text = "14-Dec-26  12:00";
    gdev.plotfn = "mura.mf";
  }
  ~MetafileTest() override {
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
    EXPECT_EQ(PlotUnit(), nullptr);
    return dir.Read("mura.mf");
  }
  static bool Has(const std::string& text, const std::string& lines) {
    return ("\r\n" + text).find("\r\n" + lines + "\r\n") != std::string::npos;
  }

  testutil::TempDir dir;
  // SET PLOT stores the device in the settings: a settings folder of the test's own.
  testutil::ScopedEnv config{"XDG_CONFIG_HOME", dir.Path() + "/config"};
};

TEST_F(MetafileTest, RecordsHoldTruncatedPointsAndExponentReals) {
  MFOPEN(A(), IA(), "rec.mf");
  ASSERT_FALSE(ERRFLG());
  MFLINE(300.7, 100.2, 400.9, 200.99);
  MFREAL(1.0);
  MFREAL(-1.0);
  MFTEXT(300.7, -100.2, 0, "none");
  MFTEXT(300.7, -100.2, 3, "abcdef");
  MFFONT("NORMAL.FNT");
  MFCLOSE();
  EXPECT_EQ(PlotUnit(), nullptr);
  EXPECT_EQ(dir.Read("rec.mf"),
            " 4\r\n  300  100  400  200    1\r\n"
            " 5\r\n 0.1000E+01\r\n 5\r\n-0.1000E+01\r\n"
            " 2\r\n    3\r\nabc    1 0.3000E+03-0.1000E+03\r\n"
            " 6\r\nNORMAL.FNT  \r\n");
}

TEST_F(MetafileTest, APlotPageHoldsHeaderLegendLinesTextsAndFrame) {
  Fresh(2, 1);
  Window(0, 1, 0, 1);
  job.title = "Metafile job";
  const std::string out0 = s.Output();
  const std::string page = Page([&] {
    DEVPLOT(A(), IA(), 0.5, 0.5, kPenUp);
    DEVPLOT(A(), IA(), 1.0, 0.25, kPenDown);
    TEXTSZ(A(), IA(), 0.5, 0.5, 2, "ab");
    LEGLINE(A(), IA(), txt::Pad("Grid plot", 27), 15, 1, 27);
  });
  const std::string said = s.Output().substr(out0.size());
  EXPECT_NE(said.find(" Plot Data is for selected printer"), std::string::npos) << said;
  EXPECT_NE(said.find(" Plot Data is being sent to mura.mf"), std::string::npos) << said;
  EXPECT_EQ(page.rfind(" 1\r\n 0.1000E+01 0.1000E+01 0.8412E+01 0.6500E+01 0.0000E+00 0.7920E+03 0.0000E+00 0.6120E+03\r\n"
                       " 6\r\nNORMAL.FNT  \r\n 5\r\n 0.7500E-01\r\n 6\r\nitlbld.fnt  \r\n 5\r\n 0.1000E+00\r\n",
                       0),
            0u);
  const std::string version = ff::F(prg.vernum, 4, 2);
  EXPECT_TRUE(Has(page, " 2\r\n   22\r\n MURA (Version " + version + ")      1 0.5000E+02 0.5300E+03"));
  EXPECT_TRUE(Has(page, " 4\r\n  120  485  170  485    1\r\n 2\r\n    6\r\nLEGEND    1 0.1200E+03 0.4880E+03"));
  EXPECT_TRUE(Has(page, " 2\r\n   22\r\n   14-Dec-26  12:00       1 0.5000E+02 0.4550E+03"));
  EXPECT_TRUE(Has(page, " 2\r\n   22\r\n  step         0          1 0.5000E+02 0.4400E+03"));
  EXPECT_TRUE(Has(page, " 2\r\n   26\r\n  0.000E+00 <x<  1.000E+00    1 0.5000E+02 0.4250E+03"));
  // The world line (0.5, 0.5)-(1, 0.25) on the plot square; the text at its page point.
  EXPECT_TRUE(Has(page, " 4\r\n  492  320  728  202    1"));
  EXPECT_TRUE(Has(page, " 2\r\n    2\r\nab    1 0.4920E+03 0.3200E+03"));
  // The caption one step below the cursor (395) under the y limits, cut to its visible length.
  EXPECT_TRUE(Has(page, " 2\r\n    9\r\nGrid plot    1 0.5000E+02 0.3800E+03"));
  // Axis numbers in the small size, then back to the normal one.
  EXPECT_NE(page.find(" 5\r\n 0.7000E-01\r\n 4\r\n  728  131  733  131    1\r\n 2\r\n    8\r\n 0.10   "),
            std::string::npos);
  // The frame and the title at the end; no PostScript anywhere.
  EXPECT_TRUE(Has(page, " 4\r\n   36   56  770   56    1"));
  EXPECT_TRUE(Has(page, " 4\r\n  728  576  728  556    1\r\n 2\r\n   92\r\nJOB TITLE : Metafile job" + std::string(68, ' ') +
                            "    1 0.6600E+02 0.5600E+03"));
  EXPECT_EQ(page.find('@'), std::string::npos);
  EXPECT_EQ(page.find("showpage"), std::string::npos);
  EXPECT_TRUE(page.ends_with(" 2\r\n   33\r\n" + std::string(33, ' ') + "    1 0.5000E+02 0.8000E+02\r\n"));
}

TEST_F(MetafileTest, ASecondPlotIsAppendedAndLegendsOffLeaveOnlyTheDrawing) {
  Fresh(2, 1);
  Window(0, 1, 0, 1);
  plset.ilgoff = 1;
  const std::string first = Page([&] {
    DEVPLOT(A(), IA(), 0, 0, kPenUp);
    DEVPLOT(A(), IA(), 1, 1, kPenDown);
    LEGLINE(A(), IA(), txt::Pad("Hidden", 27), 15, 1, 27);
  });
  EXPECT_EQ(first,
            " 1\r\n 0.1000E+01 0.1000E+01 0.8412E+01 0.6500E+01 0.0000E+00 0.7920E+03 0.0000E+00 0.6120E+03\r\n"
            " 6\r\nNORMAL.FNT  \r\n 5\r\n 0.7500E-01\r\n 4\r\n  256   84  728  556    1\r\n");
  const std::string both = Page();
  EXPECT_EQ(both.rfind(first, 0), 0u);
  EXPECT_EQ(testutil::Count(both, " 1\r\n 0.1000E+01"), 2);
}

TEST_F(MetafileTest, CopyWritesTheMetafileOfTheGrid) {
  Fresh(2, 1);
  ASSERT_EQ(Code("set plot _rinter"), 0);
  plset.iwauto = 1;
  ASSERT_EQ(Code("copy grid.mf"), 0);
  const std::string page = dir.Read("grid.mf");
  EXPECT_EQ(page.rfind(" 1\r\n", 0), 0u);
  // Every cell edge of the 2 x 1 grid is a line record of the plot square.
  EXPECT_GE(testutil::Count(page, " 4\r\n"), 7 + 10);
  EXPECT_EQ(page.find('@'), std::string::npos);
}

// A port name takes no printer metafile: COPY stops with error 88 before anything opens.
TEST_F(MetafileTest, CopyToAPortNameIsRefusedBeforeAnythingIsOpened) {
  Fresh(2, 1);
  ASSERT_EQ(Code("set plot _rinter"), 0);
  ASSERT_EQ(Code("plot grid"), 0);
  const char* lines[] = {"copy lpt1", "copy com4", "set output lpt3;copy"};
  for (const char* line : lines) {
    errs.ierlst = 0;
    const std::string out = s.Run(testutil::SplitLines(line));
    EXPECT_EQ(errs.ierlst, 88) << line;
    EXPECT_NE(out.find(" *** No file open to receive plot for printer\n"
                       "    - use SET OUTPUT = filename before plotting\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("Plot Data is"), std::string::npos) << out;
    EXPECT_EQ(PlotUnit(), nullptr);
  }
  for (const char* port : {"lpt1", "com4", "lpt3"})
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir.Path()) / port)) << port;
  // Any other name is written.
  ASSERT_EQ(Code("copy lpt4"), 0);
  EXPECT_EQ(dir.Read("lpt4").rfind(" 1\r\n", 0), 0u);
}

}  // namespace
