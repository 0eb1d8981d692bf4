// MOVIE: the options and their report lines, the refused intervals, and which settings
// make stepping replay the last PLOT (plots go to the recording device).
#include "frame/errors.h"
#include "graphics/appearance.h"
#include "graphics/plot_fixture.h"
#include "graphics/record.h"
#include "plot/plot.h"

namespace {

class MovieTest : public PlotTest {
 protected:
  static void Reset() {
    plst = PlotCommandState{};
    gdev = GraphicsDeviceState{};
    bcap = BitmapCapture{};
  }
};

// What a MOVIE line leaves: capture, file, replay flag, interval, frame size, palette.
struct Movie {
  int on;
  std::string file;
  int bySteps, interval, w, h, full;
  bool operator==(const Movie&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Movie& m) {
  return o << "on " << m.on << " file '" << m.file << "' steps " << m.bySteps << " every " << m.interval
           << " size " << m.w << "x" << m.h << " full " << m.full;
}

Movie Now() {
  return {plst.movieOn, plst.movnam, plst.movieBySteps, plst.movieStepInterval, gdev.movframex, gdev.movframey,
          plst.movieFullPalette};
}

constexpr const char* kEvery50 = " A new bit image file will be created every        50 steps\n";
constexpr const char* kOff = " movie image creation during cycling is OFF\n";

TEST_F(MovieTest, WordsSetTheOptionsAndReportThem) {
  const Movie start = Now();
  ASSERT_EQ(start, (Movie{0, "mura.dcx ", 0, 1000, 750, 564, 1}));
  struct Case {
    const char* prep;
    const char* line;
    const char* out;
    Movie want;
  };
  const Case cases[] = {
      {"", "movie", "", {1, "mura.dcx ", 0, 1000, 750, 564, 1}},
      {"", "movie file run1.dcx on step 50", kEvery50, {1, "run1.dcx", 1, 50, 750, 564, 1}},
      {"", "movie cycle on 50", kEvery50, {0, "mura.dcx ", 1, 50, 750, 564, 1}},
      {"", "movie on file", "", {1, "mura.dcx ", 0, 1000, 750, 564, 1}},
      // off leaves the file and the replay as they were; step off leaves capture as it was.
      {"movie file a.dcx step 10", "movie off", "", {0, "a.dcx", 1, 10, 750, 564, 1}},
      {"movie on step 20", "movie step off", kOff, {1, "mura.dcx ", 0, 20, 750, 564, 1}},
      // The word after off is read as the next word.
      {"", "movie step off fullpalette off",
       " movie image creation during cycling is OFF\n movie images will be saved with 4 bit palette\n",
       {0, "mura.dcx ", 0, 1000, 750, 564, 0}},
      {"", "movie nstep 20",
       " A new bit image file will be created every        20 steps\n", {0, "mura.dcx ", 0, 20, 750, 564, 1}},
      {"", "movie size 640 480", " movie image size is 640 by  480\n", {0, "mura.dcx ", 0, 1000, 640, 480, 1}},
      {"movie fullpalette off", "movie fullpalette",
       " movie images will be saved with full palette\n", {0, "mura.dcx ", 0, 1000, 750, 564, 1}},
      {"", "movie _iew _cx", "", {0, "mura.dcx ", 0, 1000, 750, 564, 1}},
  };
  for (const Case& c : cases) {
    Reset();
    if (*c.prep) s.Run(c.prep);
    errs.ierlst = 0;
    EXPECT_EQ(Out(c.line), c.out) << c.line;
    EXPECT_EQ(errs.ierlst, 0) << c.line;
    EXPECT_EQ(Now(), c.want) << c.line;
  }
}

// An interval must be a positive integer (the step loop divides by it); errors end the
// command and leave the words read before them changed.
TEST_F(MovieTest, BadWordsAndIntervalsAreRefused) {
  struct Case {
    const char* line;
    int code;
    const char* message;
    Movie want;
  };
  const Case cases[] = {
      {"movie step 0", 2, " *** Bad integer ... 0", {0, "mura.dcx ", 0, 1000, 750, 564, 1}},
      {"movie cycle -5", 2, " *** Bad integer ... -5", {0, "mura.dcx ", 0, 1000, 750, 564, 1}},
      {"movie nstep 0", 2, " *** Bad integer ... 0", {0, "mura.dcx ", 0, 1000, 750, 564, 1}},
      {"movie ncycle -1", 2, " *** Bad integer ... -1", {0, "mura.dcx ", 0, 1000, 750, 564, 1}},
      {"movie on step on 0", 2, " *** Bad integer ... 0", {1, "mura.dcx ", 1, 1000, 750, 564, 1}},
      {"movie step on", 8, " *** Missing parameter", {0, "mura.dcx ", 1, 1000, 750, 564, 1}},
      {"movie step", 8, " *** Missing parameter", {0, "mura.dcx ", 1, 1000, 750, 564, 1}},
      {"movie nstep x", 2, " *** Bad integer ... x", {0, "mura.dcx ", 0, 1000, 750, 564, 1}},
      {"movie size 640", 8, " *** Missing parameter", {0, "mura.dcx ", 0, 1000, 750, 564, 1}},
      {"movie on bogus off", 4, " *** Bad keyword ... bogus", {1, "mura.dcx ", 0, 1000, 750, 564, 1}},
      {"movie fullpalette maybe", 4, " *** Bad keyword ... maybe", {0, "mura.dcx ", 0, 1000, 750, 564, 1}},
  };
  for (const Case& c : cases) {
    Reset();
    errs.ierlst = 0;
    const std::string out = Out(c.line);
    EXPECT_EQ(errs.ierlst, c.code) << c.line;
    EXPECT_EQ(out.rfind(c.message, 0), 0u) << c.line << ": " << out;
    EXPECT_EQ(Now(), c.want) << c.line;
  }
}

// Stepping replays the last PLOT every n steps while the replay is on and capture, SET pcx
// or SET pcx step is on; each replay is one plot on the screen, ended without a wait.
TEST_F(MovieTest, SteppingReplaysThePlotWhileACaptureIsOn) {
  RecordScreen(true);
  Fresh(1, 1);
  s.Run("prop density 1 bulk 1 shear 1");
  ASSERT_EQ(Code("plot grid"), 0);
  struct Case {
    const char* line;
    int pcxon, pcxev;
    int opens;
  };
  const Case cases[] = {
      {"movie off step 2", 0, 0, 0}, {"movie on step 2", 0, 0, 3}, {"movie off step 2", 1, 0, 3},
      {"movie off step 2", 0, 1, 3}, {"movie on step off", 1, 1, 0},
  };
  for (const Case& c : cases) {
    Reset();
    ASSERT_EQ(Code(c.line), 0);
    bcap.ipcxon = c.pcxon;
    bcap.ipcxev = c.pcxev;
    PlotRecordClear();
    ASSERT_EQ(Code("step 6"), 0);
    EXPECT_EQ(int(Lines("open").size()), c.opens) << c.line << " pcx " << c.pcxon << c.pcxev;
    EXPECT_EQ(int(Lines("wait").size()), c.opens) << c.line;
  }
  RecordScreen(false);
}

}  // namespace
