// SET mode without an X display: the table's listing, unknown keys, a row chosen on the
// off-screen plot surface, and a display that cannot be reached.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/errmsg_table.h"
#include "frame/errors.h"
#include "app/session.h"
#include "graphics/graphics.h"
#include "graphics/screen.h"
#include "platform/plotwin.h"
#include "platform/settings.h"
#include "platform/terminal.h"
#include "plot/grafmode.h"
#include "testutil.h"

namespace {

class GrafModeTest : public ::testing::Test {
 protected:
  // The lines written by one command (echo and prompt left out) and its error code.
  std::vector<std::string> Lines(const std::string& line, int& code) {
    errs.ierlst = 0;
    std::string out = s.Run(line);
    code = errs.ierlst;
    std::vector<std::string> r;
    size_t b = out.find('\n') + 1;
    for (size_t e; (e = out.find('\n', b)) != std::string::npos; b = e + 1) r.push_back(out.substr(b, e - b));
    return r;
  }
  // The plot surface: no display, a 320 x 200 placement (stored before the session
  // captures the console).
  static bool Place() {
    PlotWindowShutdown();
    PlotWindowSetDisplay("");
    std::string out;
    ConSetCapture(&out);
    SaveWindowPlacement(0, 0, 320, 200, 1);
    ConSetCapture(nullptr);
    return true;
  }
  testutil::TempDir dir;
  testutil::ScopedEnv config{"XDG_CONFIG_HOME", dir.Path() + "/config"};
  bool placed = Place();
  MuraSession s{5000};
};

// The 55 rows as listed at start-up, key, name (23 columns) and resolution.
const std::vector<std::string>& Rows() {
  static const std::vector<std::string> rows = [] {
    struct R {
      const char* key;
      const char* card;
      const char* res;
    };
    const R table[] = {
        {"ai:30", "ATI, VGA Wonder        ", " 640 X  480"}, {"ai:31", "ATI, VGA Wonder XL     ", " 800 X  600"},
        {"ai:32", "ATI, VGA Wonder XL     ", "1024 X  768"}, {"ai:40", "ATI, VGA Wonder XL     ", " 640 X  480"},
        {"ai:50", "ATI, Graphics Ultra Pro", " 640 X  480"}, {"ai:51", "ATI, Graphics Ultra Pro", " 800 X  600"},
        {"ai:52", "ATI, Graphics Ultra Pro", "1024 X  768"}, {"ai:53", "ATI, Graphics Ultra Pro", "1280 X 1024"},
        {"cp:11", "Compaq Advanced VGA    ", " 640 X  480"}, {"cp:12", "Compaq QVision  VGA    ", "1024 X  768"},
        {"g:5  ", "Genoa, SuperVGA 5000   ", " 640 X  350"}, {"g:6  ", "Genoa, SuperVGA 5000   ", " 640 X  480"},
        {"g:8  ", "Genoa, SuperVGA 6000   ", " 640 X  480"}, {"i:23 ", "IBM, VGA               ", " 640 X  480"},
        {"i:25 ", "IBM, VGA               ", " 320 X  200"}, {"ok:3 ", "OAK VGA                ", " 640 X  480"},
        {"p:4  ", "Paradise, VGA 1024     ", " 640 X  480"}, {"q:2  ", "Quadram, VGA Spectra   ", " 640 X  350"},
        {"q:3  ", "Quadram, VGA Spectra   ", " 640 X  480"}, {"st:30", "STB, VGA Extra/EM      ", " 640 X  350"},
        {"st:31", "STB, VGA Extra/EM      ", " 640 X  480"}, {"s3:10", "S3 Incorporated        ", " 640 X  480"},
        {"s3:11", "S3 Incorporated        ", " 800 X  600"}, {"s3:12", "S3 Incorporated        ", "1024 X  768"},
        {"tc:3 ", "Tecmar, VGA/AD         ", " 640 X  350"}, {"tc:4 ", "Tecmar, VGA/AD         ", " 640 X  480"},
        {"tr:3 ", "Trident Impact         ", " 640 X  480"}, {"tr:4 ", "Trident Impact         ", " 800 X  600"},
        {"tr:5 ", "Trident Impact         ", "1024 X  768"}, {"ts:30", "Diamond Speedstar      ", " 640 X  350"},
        {"ts:31", "Tseng 4000             ", " 640 X  480"}, {"ts:32", "Tseng 4000             ", " 800 X  600"},
        {"ts:34", "Tseng 4000             ", "1024 X  768"}, {"ts:40", "Tseng 4000             ", " 640 X  480"},
        {"ts:41", "Tseng 4000             ", " 800 X  600"}, {"ve:31", "VESA SuperVGA          ", " 640 X  480"},
        {"ve:32", "VESA SuperVGA          ", " 800 X  600"}, {"ve:33", "VESA SuperVGA          ", "1024 X  768"},
        {"ve:34", "VESA SuperVGA          ", "1280 X 1024"}, {"ve:40", "VESA SuperVGA          ", " 640 X  480"},
        {"ve:41", "VESA SuperVGA          ", " 640 X  480"}, {"ve:42", "VESA SuperVGA          ", " 800 X  600"},
        {"ve:43", "VESA SuperVGA          ", " 800 X  600"}, {"ve:44", "VESA SuperVGA          ", "1024 X  768"},
        {"ve:45", "VESA SuperVGA          ", "1024 X  768"}, {"ve:46", "VESA SuperVGA          ", "1280 X 1024"},
        {"ve:47", "VESA SuperVGA          ", "1280 X 1024"}, {"ve:71", "VESA SuperVGA          ", " 640 X  480"},
        {"ve:72", "VESA SuperVGA          ", " 800 X  600"}, {"ve:53", "8514A (interlaced)     ", "1024 X  768"},
        {"ve:55", "8514A (non-interlaced) ", "1024 X  768"}, {"v7:7 ", "V7, FastWrite VGA      ", " 640 X  480"},
        {"v7:10", "V7, VRAM II            ", " 640 X  480"}, {"v7:11", "V7, VRAM II            ", " 800 X  600"},
        {"v7:12", "V7, VRAM II            ", "1024 X  768"},
    };
    std::vector<std::string> out;
    for (const R& r : table) out.push_back(std::string(" ") + r.key + " = " + r.card + " res: " + r.res);
    return out;
  }();
  return rows;
}

std::vector<std::string> Listing(const char* heading, const std::vector<std::string>& rows) {
  std::vector<std::string> out{heading};
  out.insert(out.end(), rows.begin(), rows.end());
  return out;
}

TEST_F(GrafModeTest, HelpAndUnknownKeysListTheTable) {
  ASSERT_EQ(Rows().size(), 55u);
  const char* legal = " *** Legal graphics card settings are:";
  const char* unknown = " *** Unknown graphics mode, legal graphics card settings are:";
  struct Case {
    const char* line;
    const char* heading;
  };
  // Keys are matched whole ("ve:3" is no key) and as typed.
  for (const Case& c : {Case{"set mode ?", legal}, Case{"set mode help", legal}, Case{"set mode ve:3", unknown},
                        Case{"set mode VE:33", unknown}, Case{"set mode", unknown}}) {
    int code = -1;
    EXPECT_EQ(Lines(c.line, code), Listing(c.heading, Rows())) << c.line;
    EXPECT_EQ(code, 0) << c.line;
    EXPECT_EQ(gdev.igrmod, 3139) << c.line;
    EXPECT_FALSE(PlotWindowIsOpen()) << c.line;
  }
}

// A chosen row is tried on the plot surface (320 x 200 here): its size becomes the
// surface's, its code the screen mode, and the surface is gone again.
TEST_F(GrafModeTest, AKeyChoosesItsRowWithTheClientSize) {
  int code = -1;
  EXPECT_EQ(Lines("set mode ve:33", code),
            (std::vector<std::string>{" graphics set to ve:33 VESA SuperVGA", " resolution  320 X  200"}));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(gdev.igrmod, 6706);
  EXPECT_FALSE(PlotWindowIsOpen());
  EXPECT_EQ(scrf.iwinop, 0);
  std::vector<std::string> rows = Rows();
  rows[37] = " ve:33 = VESA SuperVGA           res:  320 X  200";
  EXPECT_EQ(Lines("set mode ?", code), Listing(" *** Legal graphics card settings are:", rows));
  // The keyword loop goes on after the key.
  EXPECT_EQ(Lines("set mode i:23 _vga", code).at(0), " graphics set to i:23  IBM, VGA");
  EXPECT_EQ(gdev.igrmod, 18);
}

// A display that cannot be reached: the row fails, the default row fails too, error 179,
// and the screen mode stays. Only the three lines and the error message are written; a
// plot there still says that the window failed.
TEST_F(GrafModeTest, NoWindowAtAllIsError179) {
  PlotWindowSetDisplay("unix:31999");
  gdev.igrmod = 18;
  int code = -1;
  const std::vector<std::string> out = Lines("set mode ve:33", code);
  EXPECT_EQ(code, 179);
  EXPECT_EQ(gdev.igrmod, 18);
  const std::vector<std::string> want = {" *** InitGraphics has already been called",
                                         " *** Cannot initalize graphics in selected mode.",
                                         "     Using Default mode.", " *** Unable to set graphics mode"};
  ASSERT_GE(out.size(), want.size());
  EXPECT_EQ(std::vector<std::string>(out.begin(), out.begin() + long(want.size())), want);
  for (const std::string& l : out) EXPECT_EQ(l.find("Failed"), std::string::npos) << l;
  EXPECT_EQ(gmtab, GraphicsModeTable{});
  EXPECT_FALSE(PlotWindowIsOpen());
  int32_t width = 0, height = 0;
  const std::string before = s.Output();
  EXPECT_EQ(SCROPEN(0, width, height), 1);
  EXPECT_EQ(s.Output().substr(before.size()), "Failed to create plot window!\n");
}

}  // namespace
