// Plot lifecycle, device switch and the automatic window.
#include <deque>

#include "app/errrept.h"
#include "frame/alloc.h"
#include "frame/console.h"
#include "frame/program.h"
#include "frame/text.h"
#include "graphics/plot_fixture.h"
#include "graphics/plotlife.h"
#include "platform/terminal.h"
#include "structure/structure.h"
#include "testutil.h"

namespace {

using LifecycleTest = PlotTest;

void ExpectWindow(double x1, double x2, double y1, double y2) {
  EXPECT_NEAR(pwl.xmin, x1, 1e-4);
  EXPECT_NEAR(pwl.xmax, x2, 1e-4);
  EXPECT_NEAR(pwl.ymin, y1, 1e-4);
  EXPECT_NEAR(pwl.ymax, y2, 1e-4);
}

TEST_F(LifecycleTest, AutomaticWindowIsASquareAroundTheModel) {
  AUTOWIN(A(), IA());  // no grid: [0, 1] in both, side 1/0.75
  ExpectWindow(-0.16667, 1.16667, -0.16667, 1.16667);

  Fresh(10, 1);  // flat: the x extent governs, side 10/0.9
  AUTOWIN(A(), IA());
  ExpectWindow(-0.55556, 10.55556, -5.05556, 6.05556);

  Fresh(1, 10);  // tall: the y extent governs, side 10/0.75
  AUTOWIN(A(), IA());
  ExpectWindow(-6.16667, 7.16667, -1.66667, 11.66667);

  // One non-null grid point at (3, 4): x widened to [2.5, 3.5] first.
  Fresh(1, 1);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) Flags(i, j) |= gf::NULLGP;
  Flags(2, 2) &= ~gf::NULLGP;
  A()[GPINDEX(2, 2) + 1 + gw::X] = 3;
  A()[GPINDEX(2, 2) + 1 + gw::Y] = 4;
  AUTOWIN(A(), IA());
  ExpectWindow(3 - 0.5 / 0.9, 3 + 0.5 / 0.9, 4 - 0.5 / 0.9, 4 + 0.5 / 0.9);

  // Structural element ends count as well: one element from (0, 0) to (20, 0) beside the
  // grid point at (3, 4) makes the extents 20 by 4.
  int32_t block = 0, elem = 0, n1 = 0, n2 = 0;
  for (int32_t* rec : {&block, &elem, &n1, &n2}) GETMEM(A(), IA(), 8, *rec);
  IA()[block + stb::ELEMS] = elem;
  IA()[elem + se::END1] = n1;
  IA()[elem + se::END2] = n2;
  A()[n2 + sn::X] = 20;
  const int32_t keep = mp.istpnt;
  mp.istpnt = block;
  AUTOWIN(A(), IA());
  mp.istpnt = keep;
  ExpectWindow(10 - 10 / 0.9, 10 + 10 / 0.9, 2 - 10 / 0.9, 2 + 10 / 0.9);

  // A grid of null zones only counts as no model.
  s.Run(std::vector<std::string>{"new", "grid 3 3"});
  cdev.ipldev = kDevRecord;
  AUTOWIN(A(), IA());
  ExpectWindow(-0.16667, 1.16667, -0.16667, 1.16667);
}

TEST_F(LifecycleTest, OpenAutoRangesAnEmptyWindowAndCloseEndsThePlot) {
  Fresh(10, 1);
  plset.iwauto = 0;
  Window(2, 2, 0, 5);
  PLOTOPEN(A(), IA());
  EXPECT_EQ(plset.iwauto, 1);
  EXPECT_NEAR(pwl.xmax, 10.55556, 1e-4);
  EXPECT_EQ(kin.iplotg, 1);
  PLOTLIM(A(), IA());
  PLOTEND(A(), IA(), 0);
  PLOTCLOS(A(), IA());
  EXPECT_EQ(kin.iplotg, 0);
  EXPECT_EQ(Rec({"open", "limits", "end", "close"}), "open; limits -0.555556 10.5556 -5.05556 6.05556; end 0; close 0");

  // A window of its own is kept; SET legend off drops the limit lines; an error still closes.
  PlotRecordClear();
  plset.iwauto = 0;
  Window(1, 3, 1, 3);
  plset.ilegon = 0;
  PLOTOPEN(A(), IA());
  PLOTLIM(A(), IA());
  RAISE(err::kEscape);
  PLOTEND(A(), IA(), 0);
  PLOTCLOS(A(), IA());
  plset.ilegon = 1;
  EXPECT_EQ(Rec({"open", "limits", "end", "close"}), "open; close 1");
  ExpectWindow(1, 3, 1, 3);
  EXPECT_EQ(kin.iplotg, 0);

  // A code that names no device opens nothing.
  CLRERR();
  cdev.ipldev = 9;
  PLOTOPEN(A(), IA());
  EXPECT_EQ(kin.iplotg, 0);
}

TEST_F(LifecycleTest, RecordingInPlaceOfTheScreen) {
  testutil::TempDir dir;
  RecordScreen(true, dir.Path() + "/plot.rec");
  cdev.ipldev = kDevScreen;
  const int32_t ikbinp = prg.ikbinp, itacmd = prg.itacmd;
  prg.ikbinp = 1;
  prg.itacmd = 0;
  plset.iwauto = 0;
  Window(0, 10, 2, 4);
  hcs.aspect = 2;  // the screen shows twice the x range; the stored window stays
  PLOTOPEN(A(), IA());
  PLOTLIM(A(), IA());
  PENPLOT(A(), IA(), 1, 3, kPenUp);
  PENPLOT(A(), IA(), 9, 3, kPenDown);
  PLOTEND(A(), IA(), 0);
  PLOTCLOS(A(), IA());
  hcs.aspect = 0.5;  // and twice the y range
  PLOTOPEN(A(), IA());
  PLOTCLOS(A(), IA());
  hcs.aspect = 1;
  prg.ikbinp = ikbinp;
  prg.itacmd = itacmd;
  RecordScreen(false);
  // The title block and the axis scale (checked on their own) lie between titleblock and wait.
  const std::string rec = dir.Read("plot.rec");
  const std::string head = "open\nview -5 15 2 4\nmove 1 3\ndraw 9 3\ntitleblock\n";
  const std::string tail = "\nwait 1\nclose 0\nopen\nview 0 10 1 5\nclose 0\n";
  EXPECT_EQ(rec.substr(0, head.size()), head);
  ASSERT_GT(rec.size(), head.size() + tail.size());
  EXPECT_EQ(rec.substr(rec.size() - tail.size()), tail);
  EXPECT_NE(rec.find("cell 1 33 15 76 'Job Title :"), std::string::npos);
  ExpectWindow(0, 10, 2, 4);

  // The screen cannot show a window that has no extent after the aspect correction.
  RecordScreen(true);
  PlotRecordClear();
  Fresh(1, 1);
  cdev.ipldev = kDevScreen;
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) {
      A()[GPINDEX(i, j) + 1 + gw::X] = 1e17;
      A()[GPINDEX(i, j) + 1 + gw::Y] = 1e17;
    }
  plset.iwauto = 1;
  PLOTOPEN(A(), IA());
  EXPECT_EQ(errs.iercod, 58);
  EXPECT_EQ(ErrorMessageLines(58).at(0), " *** Window x or y co-ordinates equal");
  PLOTCLOS(A(), IA());
  RecordScreen(false);
  EXPECT_EQ(Rec({"open", "view", "close"}), "open; close 1");
}

TEST_F(LifecycleTest, ScreenEndWaitsForTypedCommandsOnly) {
  struct Case {
    int32_t ikbinp, itacmd, iplend, hold, mode;
    bool capture;  // the captures are taken once without a capture request
  };
  const Case cases[] = {
      {1, 0, 0, 0, 1, false},  // typed PLOT: wait for a key
      {1, 1, 0, 0, 2, false},  // from a TALO COMMAND section: no wait
      {1, 1, 0, 1, 1, false},  //   unless held
      {0, 0, 0, 0, 2, true},   // from a CALL file: no wait
      {0, 0, 0, 1, 1, true},   //   unless held
      {1, 0, 1, 0, 2, true},   // a frame drawn while stepping
  };
  RecordScreen(true);
  cdev.ipldev = kDevScreen;
  const ProgramState saved = prg;
  for (const Case& c : cases) {
    prg.ikbinp = c.ikbinp;
    prg.itacmd = c.itacmd;
    plset.iplend = c.iplend;
    PlotRecordClear();
    PLOTEND(A(), IA(), c.hold);
    EXPECT_EQ(Rec({"wait", "capture"}), "wait " + std::to_string(c.mode) + (c.capture ? "; capture" : ""))
        << c.ikbinp << c.itacmd << c.iplend << c.hold;
  }
  prg.ikbinp = saved.ikbinp;
  prg.itacmd = saved.itacmd;
  plset.iplend = 0;
  RecordScreen(false);
}

TEST_F(LifecycleTest, CopyDeviceRefusesAPortForThePrinterMetafile) {
  struct Case {
    int32_t iprmf;
    const char* name;
    int32_t code;
  };
  const Case cases[] = {{1, "lpt1", 88}, {1, "com4", 88}, {1, "out.eps", 0}, {0, "lpt1", 0}};
  for (const Case& c : cases) {
    CLRERR();
    cdev.ipldev = kDevScreen;
    gdev.ihcdev = 3;
    hcs.iprmf = c.iprmf;
    gdev.plotfn = txt::Pad(c.name, 80);
    COPYDEV();
    EXPECT_EQ(errs.iercod, c.code) << c.name;
    EXPECT_EQ(cdev.ipldev, c.code == 0 ? 3 : kDevScreen) << c.name;
  }
  const std::vector<std::string> lines = {" *** No file open to receive plot for printer",
                                          "    - use SET OUTPUT = filename before plotting"};
  EXPECT_EQ(ErrorMessageLines(88), lines);
  hcs.iprmf = 0;
  gdev.ihcdev = 5;
  gdev.plotfn = "mura.eps";
}

TEST_F(LifecycleTest, EscapeStopsTheDrawingWithError104) {
  std::deque<int32_t> keys = {27};
  ConSetKeyQueue(&keys);
  Window(0, 10, 0, 10);
  Track(0, 0);
  PENPLOT(A(), IA(), 5, 5, kPenUp);  // polls ESC: finishes its arithmetic, sends nothing
  PENPLOT(A(), IA(), 6, 6, kPenDown);
  ConSetKeyQueue(nullptr);
  EXPECT_EQ(errs.iercod, 104);
  EXPECT_EQ(PlotRecordText(), "");
  EXPECT_EQ(gks.askx, 5.0);
}

}  // namespace
