// The PLOT and COPY commands: help, the item loop, the grid items drawn through the
// command, replay of the last PLOT, COPY, replot after a zoom, frames while stepping, the
// item options and the command's errors. Plots go to the recording device.
#include "app/commands.h"
#include "frame/errors.h"
#include "frame/program.h"
#include "graphics/plot_fixture.h"
#include "graphics/screen.h"
#include "listing/zonequant.h"
#include "plot/plotcmd.h"
#include "records/solvecontrol.h"
#include "cycle/fos.h"
#include "records/gpb.h"
#include "state/history.h"
#include "testutil.h"

namespace {

class PlotCmdTest : public PlotTest {
 protected:
  PlotCmdTest() { RecordScreen(true); }
  // Runs a command with a fresh record; the error code reported (0 none).
  int Plot(const std::string& line) {
    PlotRecordClear();
    return Code(line);
  }
  static int Count(const std::string& op) { return int(Lines(op).size()); }
  static std::string Legends() { return Rec({"legend"}); }
};

TEST_F(PlotCmdTest, BoundaryIsOneLineRoundTheOutlineAndGridOutlinesEveryZone) {
  Fresh(2, 2);
  ASSERT_EQ(Plot("plot boundary"), 0);
  // One move, eight draws round the outline back to the start; no interior line.
  std::vector<std::pair<double, double>> path;
  int moves = 0;
  for (const PlotRecordLine& r : PlotRecordLines()) {
    if (r.op == "titleblock") break;  // the frame and axis scale at the end
    if (r.op == "move") ++moves, path.push_back({r.v[0], r.v[1]});
    else if (r.op == "draw") path.push_back({r.v[0], r.v[1]});
  }
  // The line ends with a pen-up move that draws nothing.
  EXPECT_EQ(moves, 2);
  ASSERT_EQ(path.size(), 10u);
  path.pop_back();
  EXPECT_EQ(path.front(), path.back());
  for (const auto& p : path) EXPECT_TRUE(p.first == 0 || p.first == 2 || p.second == 0 || p.second == 2);
  EXPECT_EQ(Count("open"), 1);
  EXPECT_EQ(Count("close"), 1);
  EXPECT_EQ(Legends(), "legend 10 1 'Boundary plot'");

  ASSERT_EQ(Plot("plot grid"), 0);
  int zoneMoves = 0, zoneDraws = 0;
  for (const PlotRecordLine& r : PlotRecordLines()) {
    if (r.op == "titleblock") break;
    zoneMoves += r.op == "move";
    zoneDraws += r.op == "draw";
  }
  EXPECT_EQ(zoneMoves, 4);
  EXPECT_EQ(zoneDraws, 16);
  EXPECT_EQ(Legends(), "legend 10 1 'Grid plot'");
}

TEST_F(PlotCmdTest, PlotAloneReplaysTheLastPlotAndTheGridAtFirst) {
  Fresh(1, 1);
  ASSERT_EQ(Plot("plot"), 0);
  EXPECT_EQ(Legends(), "legend 10 1 'Grid plot'");
  EXPECT_EQ(Count("open"), 1);
  ASSERT_EQ(Plot("plot boundary"), 0);
  ASSERT_EQ(Plot("plot"), 0);
  EXPECT_EQ(Legends(), "legend 10 1 'Boundary plot'");
  EXPECT_EQ(Count("open"), 1);
  // NEW keeps the last PLOT.
  Fresh(1, 1);
  ASSERT_EQ(Plot("plot"), 0);
  EXPECT_EQ(Legends(), "legend 10 1 'Boundary plot'");
}

TEST_F(PlotCmdTest, HelpListsDictionariesWithoutOpeningAPlot) {
  Fresh(1, 1);
  struct Case {
    const char* line;
    std::vector<std::string> parts;
  } cases[] = {
      {"plot ?", {"under plot", "boundary", "wpermeabilit"}},
      {"plot help", {"under plot", "isomax"}},
      {"plot sxx help", {"under sxx", "maximum", "no_past"}},
      {"plot history ?", {"under history", "begin", "maximum"}},
      {"plot apply ?", {"aforces", "appressure", "no_past"}},
      {"plot iface ?", {"sstress", "altss", "maximum"}},
  };
  for (const Case& c : cases) {
    PlotRecordClear();
    const std::string out = s.Run(c.line);
    for (const std::string& p : c.parts) EXPECT_NE(out.find(p), std::string::npos) << c.line << ": " << p;
    EXPECT_EQ(Count("open"), 0) << c.line;
    EXPECT_FALSE(ERRFLG());
  }
}

TEST_F(PlotCmdTest, ErrorsEndTheCommandWithTheirLinesAndClosedPlot) {
  Fresh(1, 1);
  struct Case {
    const char* line;
    int code;
    const char* message;
  } cases[] = {
      {"plot grid fail", 4, " *** Bad keyword ... fail"},
      {"plot grid nonsense", 4, " *** Bad keyword ... nonsense"},
      {"plot temperature", 86, " *** Grid has not been configured for THERMAL"},
      {"plot head", 78, " *** Grid has not been configured for FLOW"},
      {"plot flow", 78, " *** Grid has not been configured for FLOW"},
      {"plot vsxx", 117, " *** Grid has not been configured for DYNAMIC"},
      {"plot vstress", 117, " *** Grid has not been configured for DYNAMIC"},
      {"plot iface 2 line", 4, " *** Bad keyword ... line"},
      {"plot iface -1 nstress", 2, " *** Bad integer ... -1\n"},
      {"plot sxx colscale 9", 97, " *** Unknown colour order ... 9\n"},
  };
  for (const Case& c : cases) {
    PlotRecordClear();
    errs.ierlst = 0;
    const std::string out = s.Run(c.line);
    EXPECT_EQ(errs.ierlst, c.code) << c.line;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.line << "\n" << out;
    EXPECT_EQ(Count("close"), Count("open")) << c.line;
    EXPECT_FALSE(ERRFLG());
  }
  // The temperature error comes after the window-limit lines: the plot had begun.
  PlotRecordClear();
  s.Run("plot temperature");
  EXPECT_EQ(Count("open"), 1);
}

TEST_F(PlotCmdTest, HeadNeedsGravity) {
  s.Run("config gwflow");
  Build(1, 1);
  EXPECT_EQ(Plot("plot head"), 95);
  mset.gravy = -10;
  EXPECT_EQ(Plot("plot head"), 0);
}

TEST_F(PlotCmdTest, NoheadHoldsForOnePlotAlsoAfterAnError) {
  Fresh(1, 1);
  ASSERT_EQ(plset.ilegon, 1);
  ASSERT_EQ(Plot("plot grid nohead"), 0);
  EXPECT_EQ(Legends(), "");
  EXPECT_EQ(plset.ilgoff, 0);
  EXPECT_EQ(Plot("plot noheader grid nonsense"), 4);
  EXPECT_EQ(plset.ilgoff, 0);
  ASSERT_EQ(Plot("plot grid"), 0);
  EXPECT_EQ(Legends(), "legend 10 1 'Grid plot'");
}

TEST_F(PlotCmdTest, HoldWaitsForAKeyOnTheWindowOnly) {
  Fresh(1, 1);
  ASSERT_EQ(Plot("plot hold grid"), 0);
  EXPECT_EQ(plps.hold, 1);
  EXPECT_EQ(Rec({"wait"}), "wait 1");
  // With the pen word the plot goes to the hard-copy device, where hold is ignored.
  SetPlotDevice(kDevHardCopy, &RecordingDevice());
  ASSERT_EQ(Plot("plot pen hold grid"), 0);
  EXPECT_EQ(plps.hold, 0);
  EXPECT_EQ(Rec({"wait"}), "");
  EXPECT_EQ(Rec({"end"}), "end 0");
  EXPECT_EQ(cdev.ipldev, kDevHardCopy);
}

TEST_F(PlotCmdTest, CopyReplaysOnTheHardCopyDeviceAndNamesThePlotFile) {
  Fresh(1, 1);
  EXPECT_EQ(Plot("plot boundary"), 0);
  SetPlotDevice(kDevHardCopy, &RecordingDevice());
  gdev.plotFileOpen = 1;
  ASSERT_EQ(Plot("copy pic.eps"), 0);
  EXPECT_EQ(Legends(), "legend 2 1 'Boundary plot'");
  EXPECT_EQ(txt::TrimRight(gdev.plotfn), "pic.eps");
  EXPECT_EQ(gdev.plotFileOpen, 0);
  EXPECT_EQ(Count("end"), 1);
  // PLOT alone still replays on the window.
  ASSERT_EQ(Plot("plot"), 0);
  EXPECT_EQ(cdev.ipldev, kDevScreen);
  EXPECT_EQ(Legends(), "legend 10 1 'Boundary plot'");
}

// A window whose first end asks for a replot, as a zoom does.
class ZoomingDevice : public PlotDevice {
 public:
  int opens = 0, waits = 0;
  int32_t Open(Real*, int32_t*) override {
    ++opens;
    return 0;
  }
  int32_t Wait(int32_t) override {
    if (++waits == 1) scrf.ireplt = 1;
    else scrf.ireplt = 0;
    return 0;
  }
};

TEST_F(PlotCmdTest, AZoomReplotsTheWholeCommand) {
  Fresh(1, 1);
  ZoomingDevice zoom;
  RecordScreen(false);
  SetPlotDevice(kDevScreen, &zoom);
  EXPECT_EQ(Plot("plot grid"), 0);
  EXPECT_EQ(zoom.opens, 2);
  plset.ireplot = 0;
  zoom.waits = 0;
  EXPECT_EQ(Plot("plot grid"), 0);
  EXPECT_EQ(zoom.opens, 3);
  SetPlotDevice(kDevScreen, nullptr);
}

TEST_F(PlotCmdTest, TheCycleLoopReplaysTheLastPlotForMovieFrames) {
  Fresh(1, 1);
  s.Run("prop density 1 bulk 1 shear 1");
  ASSERT_EQ(Plot("plot boundary"), 0);
  plst.movieOn = 1;
  plst.movieBySteps = 1;
  plst.movieStepInterval = 1;
  PlotRecordClear();
  s.Run("step 3");
  plst = PlotCommandState{};
  EXPECT_EQ(Count("open"), 3);
  EXPECT_EQ(Count("legend"), 3);
  EXPECT_EQ(Rec({"wait"}), "wait 2; wait 2; wait 2");
  EXPECT_EQ(cdev.ipldev, kDevScreen);
  EXPECT_EQ(plset.iplrep, 0);
  EXPECT_EQ(plset.iplend, 0);
}

// History items draw their graph here as one record line, with the graph switch set.
bool GraphHistory(Real*, int32_t*, int32_t code, int32_t&) {
  if (code != 18) return false;
  scrf.igraph = 1;
  RecordLine("graph", {});
  return true;
}

TEST_F(PlotCmdTest, AfterAGraphOnlyGraphItemsAreDrawn) {
  Fresh(1, 1);
  SetPlotItemOverride(GraphHistory);
  ASSERT_EQ(Plot("plot hist 1 grid"), 0);
  EXPECT_EQ(Count("graph"), 1);
  EXPECT_EQ(Legends(), "");
  ASSERT_EQ(Plot("plot hist 1 grid fos"), 0);
  EXPECT_EQ(Legends(), "legend 10 1 'FOS not calculated'");
  // A graph after other items is drawn.
  ASSERT_EQ(Plot("plot grid hist 1"), 0);
  EXPECT_EQ(Count("graph"), 1);
  EXPECT_EQ(Legends(), "legend 10 1 'Grid plot'");
}

// A history or table graph is a graph from its start: no window-limit lines on the paper
// devices. History without numbers marks the locations on the model and gets them.
TEST_F(PlotCmdTest, GraphsGetNoWindowLimitLines) {
  Fresh(1, 1);
  s.Run(testutil::SplitLines("prop density 1 bulk 1 shear 1;history unbal;step 2;table 1 0,0 1,1"));
  SetPlotDevice(kDevHardCopy, &RecordingDevice());
  gdev.ihcdev = kDevHardCopy;
  const struct {
    const char* line;
    int limits;
  } cases[] = {{"plot pen history 1", 0}, {"plot pen table 1", 0},  {"plot pen hist 1 grid", 0},
               {"plot pen grid", 1},      {"plot pen history", 1}, {"plot pen grid history 1", 1}};
  for (const auto& c : cases) {
    ASSERT_EQ(Plot(c.line), 0) << c.line;
    EXPECT_EQ(Count("limits"), c.limits) << c.line;
  }
}

TEST_F(PlotCmdTest, FactorOfSafetyLine) {
  Fresh(1, 1);
  sc.fosval = Real(1.234);
  ASSERT_EQ(Plot("plot fos"), 0);
  EXPECT_EQ(Legends(), "legend 10 1 'Factor of Safety  1.23'");
  fos.ifosint = 1;
  ASSERT_EQ(Plot("plot fos"), 0);
  EXPECT_EQ(Legends(), "legend 10 1 'Factor of Safety (Est.)  1.23'");
  fos.ifosint = 0;
  sc.fosval = 0;
}

class PlotOptionTest : public PlotCmdTest {
 protected:
  // Runs the option loop of PLOT on the item at token 2 of the line; the position of
  // the last token consumed.
  int32_t Options(const std::string& line, int32_t code) {
    testutil::Tok(s, line);
    return Loop(code);
  }
  // The same on tokens set directly (lines longer than a command line).
  int32_t Options(const std::vector<std::string>& words, int32_t code) {
    CLRERR();
    tok.toktxt.clear();
    int pos = 1;
    for (size_t k = 0; k < words.size(); ++k) {
      tok.itokst[k + 1] = pos;
      tok.toktxt += words[k];
      pos += int(words[k].size());
    }
    tok.itokst[words.size() + 1] = pos;
    tok.ntoken = int32_t(words.size());
    tok.toktxt.resize(2000, ' ');
    return Loop(code);
  }
  int32_t Loop(int32_t code) {
    plmod = PlotItemModifiers{};
    plps.nplitm = 2;
    int32_t k = 2;
    for (;;) {
      tok.badtok = tok.nomore = 0;
      int32_t kk = k + 1;
      AVECPLT(A(), IA(), kk, code, plmod.opt);
      if (ERRFLG()) return -1;
      if (tok.badtok || tok.nomore) return kk - 1;
      k = kk;
    }
  }
};

TEST_F(PlotOptionTest, OptionResultsByItem) {
  Fresh(1, 1);
  EXPECT_EQ(Options("plot grid magnify 10", 10), 4);
  EXPECT_EQ(plmod.opt[0], 1);
  EXPECT_EQ(plmod.opt[1], 1);
  EXPECT_EQ(plmod.pltmax, 10);

  EXPECT_EQ(Options("plot grid magnify red", 10), 3);  // red is left to the modifiers
  EXPECT_EQ(plmod.opt[0], 1);
  EXPECT_EQ(plmod.opt[1], 0);
  EXPECT_EQ(plmod.pltmax, 0);

  EXPECT_EQ(Options("plot apply avelocity maximum 5", 28), 3);
  EXPECT_EQ(plmod.opt[0], 2);
  EXPECT_EQ(Options("plot apply red", 28), 2);
  EXPECT_EQ(plmod.opt[0], 0);

  testutil::Tok(s, "plot ex_3 4 zone");
  plmod = PlotItemModifiers{};
  plmod.opt[0] = 3;
  int32_t k = 3;
  for (;;) {
    tok.badtok = tok.nomore = 0;
    int32_t kk = k;
    AVECPLT(A(), IA(), kk, -2, plmod.opt);
    if (tok.badtok || tok.nomore) break;
    k = kk + 1;
  }
  EXPECT_EQ(plmod.opt[0], -3);
  EXPECT_EQ(plmod.opt[1], 4);
  EXPECT_EQ(plmod.opt[2], 0);

  scrf.igraph = 0;
  plps.iline = 0;
  EXPECT_EQ(Options("plot iface 2 sstress line red", 50), 5);
  EXPECT_EQ(plmod.opt[0], 2);
  EXPECT_EQ(plmod.opt[1], 2);
  EXPECT_EQ(scrf.igraph, 1);
  EXPECT_EQ(plps.iline, 1);
  EXPECT_EQ(Options("plot iface", 50), 2);
  EXPECT_EQ(plmod.opt[0], 0);
  EXPECT_EQ(plmod.opt[1], 8);
  EXPECT_EQ(Options("plot iface 2 line", 50), -1);
  EXPECT_EQ(errs.iercod, 4);
  CLRERR();
}

TEST_F(PlotOptionTest, HistoryNumbersFillTheListAndNeverPastIt) {
  Fresh(1, 1);
  std::vector<std::string> words = {"plot", "history"};
  for (int n = 1; n <= 35; ++n) words.push_back(std::to_string(n));
  words.push_back("red");
  EXPECT_EQ(Options(words, 18), 37);
  EXPECT_EQ(hpo.count, 35);
  EXPECT_EQ(hpo.list[34], 35);
  words.back() = "36";
  EXPECT_EQ(Options(words, 18), -1);
  EXPECT_EQ(errs.iercod, 4);
  EXPECT_EQ(tok.lstarg + 1, 38);
  EXPECT_EQ(hpo.count, 35);
  CLRERR();
  // As a later item: the same through the command, with the bad-keyword line.
  std::string first = "plot grid hist", second;
  for (int n = 1; n <= 20; ++n) first += " " + std::to_string(n);
  for (int n = 21; n <= 36; ++n) second += " " + std::to_string(n);
  const std::string out = s.Run(std::vector<std::string>{first + " &", second});
  EXPECT_NE(out.find(" *** Bad keyword ... 36"), std::string::npos) << out;
}

}  // namespace
