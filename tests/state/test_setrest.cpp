// SET PLOT and pages, plot appearance and captures, display, customer lines, cd and the
// front end's stored settings.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "frame/errors.h"
#include "frame/filename.h"
#include "frame/console.h"
#include "frame/program.h"
#include "app/session.h"
#include "graphics/appearance.h"
#include "graphics/graphics.h"
#include "graphics/hardcopy.h"
#include "platform/settings.h"
#include "plot/plot.h"
#include "records/gpb.h"
#include "state/set.h"
#include "testutil.h"

namespace {

namespace fs = std::filesystem;
using testutil::SplitLines;

// One table row for RunCases. The getter runs after the line, so it sees the state the line left
// behind; with a nonzero code it shows what a refused line did or didn't change.
struct Case {
  const char* prep;  // lines run first ("" for none; lines separated by ';')
  const char* line;
  std::function<double()> get;
  double want;
  int code;  // error reported by the line, 0 for none
};

// Runs each row in a session of its own, so rows can be reordered or added freely. Four records
// are reset by hand here; a row that reads another one, such as hcs or plset, relies on the new
// session for its start values.
void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    MuraSession s(5000);
    // Process-wide settings start from their start values in every case.
    gdev = GraphicsDeviceState{};
    hcd = HardCopyDevice{};
    pap = PlotAppearance{};
    bcap = BitmapCapture{};
    if (*c.prep) s.Run(SplitLines(c.prep));
    // Cleared after the preparation lines, so that the code checked below belongs to the tested
    // line alone.
    errs.ierlst = 0;
    s.Run(c.line);
    EXPECT_EQ(errs.ierlst, c.code) << c.prep << " | " << c.line;
    // Relative tolerance with an absolute floor: a wanted 13868.04 may be off by about 0.014,
    // while a wanted 0 still allows 1e-6 instead of demanding an exact match.
    const double tol = 1e-6 * std::max(1.0, std::fabs(c.want));
    EXPECT_NEAR(c.get(), c.want, tol) << c.prep << " | " << c.line;
  }
  // The same reset once more after the last row, because these records outlive the session and a
  // later test would otherwise inherit that row's device and colours.
  gdev = GraphicsDeviceState{};
  hcd = HardCopyDevice{};
  pap = PlotAppearance{};
  bcap = BitmapCapture{};
}

// Wraps an expression in a lambda so that it is evaluated after the line has run, not when the
// table is built. The lambda captures nothing, so the expression can't use a test's ordinary local
// variables. A bool becomes 1 or 0. Commas in a FillIs list are protected from the macro by the
// call's own parentheses.
#define V(expr) [] { return static_cast<double>(expr); }

// The fill order as one number per entry compared with an expected order.
bool FillIs(std::vector<int> want) {
  // Compares as many entries as the expected list has, so a shorter list would leave the tail
  // unchecked, and a list longer than ifilcol would read past its end.
  return std::equal(want.begin(), want.end(), pap.ifilcol);
}

// Many rows pack several fields into one number. For example, 12 is ia3pg 1 times 10 plus ihcdev
// 2, and -49879 is hprng[0] = -4988 times 10 plus ihproland 1. Refused rows want the start value,
// such as device 5, page width 750 or height 564, which shows that the bad line changed nothing
// there.
TEST(SetRest, PlotDeviceAndPage) {
  // SET A3 enlarges both plotter ranges by 10300 / 7650, about 1.346: the short side 7650 becomes
  // 10300 and the long side 10300 becomes 13868.04. SET A4 undoes it, and a second SET A4 must not
  // shrink the page again.
  const double a3x2 = 10300.0 * 10300.0 / 7650.0;  // 13868.04
  RunCases({
      {"", "set plot ps 1 2 0.5 0.5 45", V(hcs.psoffx), 72, 0},
      {"", "set plot ps 1 2 0.5 0.5 45", V(hcs.psoffy), 144, 0},
      {"", "set plot ps 1 2 0.5 0.5 45", V(hcs.psscx * 10 + hcs.psscy), 5.5, 0},
      {"", "set plot ps 1 2 0.5 0.5 45", V(hcs.psrot), 45, 0},
      {"", "set plot ps 1 2 0.5 0.5 45", V(gdev.ihcdev), 3, 0},
      {"set plot ps 1 2 1 1 45", "set plot ps 1 2 0.5 0.5", V(hcs.psrot), 90, 0},
      {"set plot ps 1 2 1 1 45", "set plot ps", V(hcs.psoffx + hcs.psscx + hcs.psrot), 46, 0},
      {"set plot ps 1 2 1 1 45", "set plot ps 3", V(hcs.psoffx + hcs.psrot), 117, 0},
      {"", "set plot ps 1 2 0.5", V(hcs.psoffx), 0, 4},
      {"", "set plot ps bw", V(hcs.ipscol), 0, 0},
      {"", "set a3", V(hcs.hprng[1]), a3x2, 0},
      {"set a3", "set plot hp7470a", V(hcs.hprng[0]), 0, 0},
      {"set a3", "set plot hp7470a", V(hcs.hprng[1]), a3x2, 0},
      {"set a3", "set plot hp7470a", V(hcs.hprng[2]), 0, 0},
      {"set a3", "set plot hp7470a", V(hcs.hprng[3]), 10300, 0},
      {"set a3", "set plot hp7470a", V(hcs.ia3pg * 10 + gdev.ihcdev), 12, 0},
      {"set a3", "set a4", V(hcs.hprng[1]), 10300, 0},
      {"set a3", "set a4", V(hcs.hprng[3]), 7650, 0},
      {"set a3", "set a4", V(hcs.ia3pg * 10 + hcs.ia4pg), 1, 0},
      {"set a4", "set a4", V(hcs.hprng[1]), 10300, 0},
      {"set a3", "set a_us", V(hcs.ia3pg * 10 + hcs.ia4pg), 0, 0},
      {"", "set plot hp7550a", V(hcs.hprng[1] + hcs.hprng[3] + hcd.npens), 10170 + 7600 + 6, 0},
      {"", "set plot _oland", V(hcs.hprng[0] * 10 + hcd.ihproland), -49879, 0},
      {"", "set plot hpgl", V(hcs.hprng[0] + hcs.ipscol + hcd.ihpgen), 301, 0},
      {"", "set plot hpgl color", V(hcs.ipscol * 10 + hcd.npens), 17, 0},
      {"", "set plot hpgl 10 20 30 40", V(hcs.hprng[3]), 40, 0},
      {"", "set plot hpp 0 10000 0 7000", V(hcs.hprng[1] + hcs.hprng[3]), 17000, 0},
      {"", "set plot hpp 0 10000", V(hcs.hprng[1]), 10300, 4},
      // A range with equal ends would divide by zero in SET A3 and A4: refused.
      {"", "set plot hpp 5 5 0 7000", V(hcs.hprng[0]), 0, 4},
      {"", "set plot hpp 0 10000 3 3", V(hcs.hprng[1]), 10300, 4},
      {"", "set plot windows 1", V(gdev.ihcdev), 5, 4},
      {"set plot ps 1 2 1 1 45", "set plot windows", V(hcs.psoffx + hcs.psscx + hcs.psrot), 91, 0},
      {"", "set plot windows 1 1 2 2", V(hcs.psoffy + hcs.psscy), 74, 0},
      {"", "set plot dxf 256", V(gdev.ihcdev * 10 + hcd.idxf256), 41, 0},
      {"set plot dxf 256", "set plot dxf", V(hcd.idxf256), 0, 0},
      {"", "set plot bmp size 800 600 grayscale", V(gdev.hcpagex + gdev.hcpagey + hcs.ipscol), 1400, 0},
      {"", "set plot bmp", V(hcd.iwdknd * 10 + hcd.iwdbmp), 51, 0},
      {"", "set plot size 0 600", V(gdev.hcpagex), 750, 4},
      {"", "set plot jpg size 800 -1", V(gdev.hcpagey), 564, 4},
      // No bitmap page has a side above 32767.
      {"", "set plot bmp size 40000 600", V(gdev.hcpagex), 750, 4},
      {"", "set plot pcx size 600 32768", V(gdev.hcpagey), 564, 4},
      {"", "set plot jpg size 32767 2", V(gdev.hcpagex + gdev.hcpagey), 32769, 0},
      {"", "set plot drav", V(gdev.ihcdev), 6, 0},
      {"", "set plot _rinter", V(hcs.iprmf * 10 + gdev.ihcdev), 13, 0},
      {"", "set plot foo", V(gdev.ihcdev), 5, 4},
      {"", "set plot", V(gdev.ihcdev), 5, 0},
      {"", "set pslow", V(hcd.ipslow), 1, 0},
      {"set pslow", "set pfast", V(hcd.ipslow), 0, 0},
      {"", "set _char 3 4", V(hcd.ichr1 * 10 + hcd.ichr2), 34, 0},
      {"", "set psterminator off", V(hcd.ipseot), 0, 0},
  });
}

// Guards the rule that SET output swallows everything after the keyword, blanks included, so
// nothing behind the name can be read as a further SET keyword.
TEST(SetRest, OutputTakesTheRestOfTheLine) {
  MuraSession s(5000);
  gdev = GraphicsDeviceState{};
  errs.ierlst = 0;
  const std::string out = s.Run("set output my plot.eps large");
  EXPECT_EQ(errs.ierlst, 0);
  EXPECT_EQ(gdev.plotfn, "my plot.eps large");
  // Had the trailing word been read as a keyword, large-strain mode would be on here.
  EXPECT_EQ(sc.ilarge, 0);
  EXPECT_NE(out.find(" output will be sent to my plot.eps large"), std::string::npos) << out;
  s.Run("set output");
  EXPECT_EQ(errs.ierlst, 8);
  // A name continued past the 80 characters of its field is refused, not cut.
  errs.ierlst = 0;
  // The ampersand joins the two lines into one name of at least 90 characters, so the limit has to
  // be checked on the joined text rather than on each typed line.
  s.Run(std::vector<std::string>{"set output " + std::string(60, 'a') + " &", std::string(30, 'b')});
  EXPECT_EQ(errs.ierlst, 4);
  // The name set earlier survives both refused commands, the one without a name and the one that
  // is too long.
  EXPECT_EQ(gdev.plotfn, "my plot.eps large");
  gdev = GraphicsDeviceState{};
}

// One number after filcolor picks a whole stored order; a number and a colour change one entry,
// counted from 1, so "5 9" lands in ifilcol[4]. The table row interpolates between (1, 3) and (13,
// 15), giving entry k the colour k + 2. With (13, 20) instead, the first entry would be a valid 3,
// yet 13 must remain: the values are checked before the order is replaced.
TEST(SetRest, AppearanceSettings) {
  // Some rows report an error and still expect a change: "range 1 2 x" keeps the first two limits
  // (1 * 10 + 2 = 12), and "pcx step" without a number leaves captures on. The 1011 of "pcx step
  // 10" is interval 10, captures on and automatic names on, so a step also turns on naming.
  RunCases({
      {"", "set filcolor 2", V(FillIs({8, 7, 1, 9, 3, 11, 2, 10, 14, 6, 4, 12, 13})), 1, 0},
      {"set filcolor 2", "set filcolor 3", V(FillIs({1, 2, 3, 4, 6, 8, 9, 10, 11, 12, 13, 14, 15})), 1, 0},
      {"", "set filcolor 3 red", V(pap.ifilcol[2]), 4, 0},
      {"", "set filcolor 3 red", V(FillIs({13, 12, 4, 6, 14, 10, 2, 11, 3, 9, 1, 7, 8})), 1, 0},
      {"", "set filcolor 14 red", V(FillIs({13, 12, 4, 6, 14, 10, 2, 11, 3, 9, 1, 7, 8})), 1, 0},
      {"", "set filcolor 5 9", V(pap.ifilcol[4]), 9, 0},
      {"", "set filcolor 4", V(pap.ifilcol[0]), 13, 80},
      {"", "set filcolor", V(pap.ifilcol[0]), 13, 8},
      {"", "set filcolor table 5", V(pap.ifilcol[0]), 13, 91},
      {"table 5 1 3 13 15", "set filcolor table 5", V(FillIs({3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})), 1, 0},
      // Colours index 16-entry tables: anything outside 0-15 is refused.
      {"", "set filcolor 3 16", V(pap.ifilcol[2]), 4, 2},
      {"table 5 1 3 13 20", "set filcolor table 5", V(pap.ifilcol[0]), 13, 2},
      {"", "set back blue", V(pap.iback), 1, 0},
      {"", "set back iwhite", V(pap.iback), 15, 0},
      {"", "set back 7", V(pap.iback), 7, 0},
      {"", "set back", V(pap.iback), 8, 8},
      {"", "set back 16", V(pap.iback), 8, 2},
      {"", "set back -1", V(pap.iback), 8, 2},
      {"", "set foreground red", V(gdev.ifgcol), 4, 0},
      {"", "set foreground 99", V(gdev.ifgcol), 15, 2},
      {"", "set _palette 3", V(pap.ipalet), 3, 0},
      {"", "set _cga", V(gdev.igrmod + hcs.aspect), 5.16, 0},
      {"", "set _vga", V(gdev.igrmod + hcs.aspect + gdev.icolsc), 20, 0},
      {"", "set _monochrome", V(pap.iback * 10 + gdev.igrmod), 26, 0},
      {"", "set range 1 2 3 4", V(plset.iprng * 10000 + plset.prng[0] * 1000 + plset.prng[3]), 11004, 0},
      {"", "set range 1 2 x", V(plset.iprng * 10 + plset.prng[1]), 12, 3},
      {"", "set _chkesc off", V(kin.iescpl), 0, 0},
      {"", "set autoname", V(bcap.iautnm), 1, 0},
      {"", "set overwrite", V(hcname.iovwrt), 1, 0},
      {"set overwrite", "set overwrite off", V(hcname.iovwrt), 0, 0},
      {"", "set pcx on", V(bcap.ipcxon), 1, 0},
      {"", "set pcx step 10", V(bcap.npcxst * 100 + bcap.ipcxev * 10 + bcap.iautnm), 1011, 0},
      {"set pcx step 10", "set pcx step off", V(bcap.ipcxev), 0, 0},
      {"", "set pcx step on 20", V(bcap.npcxst), 20, 0},
      {"", "set pcx step", V(bcap.ipcxev), 1, 8},
      // An interval of 0 never divides: it counts as every step, as SET ncwrite 0 does.
      {"", "set pcx step 0", V(PcxInterval() * 10 + bcap.ipcxev), 11, 0},
      {"set pcx filename pic.pcx", "set pcx filename", V(gdev.pcxnam == "mura.pcx"), 1, 0},
      {"", "set pcx filename pic.pcx", V(gdev.pcxnam == "pic.pcx"), 1, 0},
      {"", "set mode 3", V(gdev.igrmod), 3139, 0},
  });
}

TEST(SetRest, NamesLongerThanTheirFieldAreRefused) {
  // One character more than the 32 that the last command of this test gets accepted.
  const std::string name33(33, 'a');
  MuraSession s(5000);
  // The message says the name is too long.
  const std::vector<std::vector<std::string>> lines = {
      {"set hisfile " + name33}, {"set log " + name33}, {"set cd name /" + std::string(60, 'c') + " &", std::string(30, 'd')}};
  for (const auto& line : lines) {
    // Every refused line must raise the error itself; a code left by the previous one would hide a
    // line that was silently accepted.
    errs.ierlst = 0;
    const std::string out = s.Run(line);
    EXPECT_EQ(errs.ierlst, 219) << line[0];
    EXPECT_NE(out.find(" *** Too many characters\n"), std::string::npos) << out;
  }
  // The refused names were not stored in shortened form either.
  EXPECT_EQ(prg.hisfile, "mura.his");
  EXPECT_EQ(prg.logname, "mura.log");
  errs.ierlst = 0;
  // The boundary case: exactly 32 characters fit and are stored whole.
  s.Run("set hisfile " + std::string(32, 'b'));
  EXPECT_EQ(errs.ierlst, 0);
  EXPECT_EQ(prg.hisfile, std::string(32, 'b'));
  // Put back by hand so that later tests find the usual history file name.
  prg.hisfile = "mura.his";
}

TEST(SetRest, DeviceReports) {
  struct Report {
    const char* line;
    const char* text;
  };
  // The texts are matched as substrings. The row for "windows bw" therefore ends in a newline:
  // without it, the text would also match the report that goes on with "(color)".
  const std::vector<Report> reports = {
      {"set plot hp7470a", " Plot device is HP7470A pen plotter"},
      {"set plot hp7550a", " Plot device is HP7550A pen plotter"},
      {"set plot hp7475a", " Plot device is HP7475A pen plotter"},
      {"set plot _oland", " Device is Roland GRX 300 Plotter"},
      {"set plot hpgl", " Plot device is HPGL printer"},
      {"set plot hpgl color", " Plot device is COLOR HPGL printer"},
      {"set plot hpp", " Plot device is HP pen plotter"},
      {"set plot ps", " device is color postscript printer"},
      {"set plot ps bw", " device is postscript laserprinter"},
      {"set plot _rinter", " device is selected printer"},
      {"set plot windows", " hard copy device is default windows printer (color)"},
      {"set plot windows bw", " hard copy device is default windows printer\n"},
      {"set plot clipboard", " hard copy device is windows clipboard (color)"},
      {"set plot emf grayscale", " hard copy device is enhanced meta file (greyscale)"},
      {"set plot pcx", " hard copy device is PCX bitmap file (color)"},
      {"set plot bmp bw", " hard copy device is BMP bitmap file (greyscale)"},
      {"set plot jpg", " hard copy device is JPEG bitmap file (color)"},
      {"set plot dxf", " Plot device is AutoCAD Drawing Interchange File\n Format (*.DXF) at 16 colors"},
  };
  for (const Report& r : reports) {
    MuraSession s(5000);
    const std::string out = s.Run(r.line);
    EXPECT_NE(out.find(r.text), std::string::npos) << r.line << "\n" << out;
  }
  // The last row leaves a DXF device selected in these process-wide records.
  gdev = GraphicsDeviceState{};
  hcd = HardCopyDevice{};
}

// Unlike the tables above, the rows here share one session and their order matters. "off" must
// bring the kind to 0 before history -3 sets it to 1 again, the three refused rows must leave that
// 1 alone, and "history reset" must clear it because the displayed history is gone.
TEST(SetRest, Display) {
  MuraSession s(20000);
  s.Run(SplitLines("grid 2 2;history unbal;history 3 unbal"));
  struct D {
    const char* line;
    int kind;
    int code;
  };
  for (const D& d : std::vector<D>{{"set display history 3", 1, 0},
                                   {"set display off", 0, 0},
                                   {"set display history -3", 1, 0},
                                   {"set display history 99", 1, 202},
                                   {"set display", 1, 8},
                                   {"set display nosuchname", 1, 4},
                                   {"history reset", 0, 0}}) {
    errs.ierlst = 0;
    s.Run(d.line);
    EXPECT_EQ(errs.ierlst, d.code) << d.line;
    EXPECT_EQ(mset.idspkd, d.kind) << d.line;
  }
  s.Run(SplitLines("def val;val=2.5;end;set display val"));
  int32_t on = 0;
  double value = 0;
  std::string title;
  // Asked with 2, DISPOPT is checked for the on flag and the value; asked with 3 further down, for
  // the title.
  DISPOPT(s.A(), s.IA(), 2, on, value, title);
  EXPECT_EQ(on, 1);
  EXPECT_DOUBLE_EQ(value, 2.5);
  DISPOPT(s.A(), s.IA(), 3, on, value, title);
  // The title comes back padded to 30 characters: 3 letters and 27 blanks.
  EXPECT_EQ(title, "val" + std::string(27, ' '));
  // Shown in the progress lines while stepping.
  const std::string out = s.Run(SplitLines("set ncwrite 1;step 2"));
  EXPECT_NE(out.find("val"), std::string::npos) << out;
  // With an interval of 1 both steps write a progress line, so the value must appear at least
  // twice.
  EXPECT_GE(testutil::Count(out, " 2.50E+00"), 2) << out;
}

// The settings store is pointed at a temporary directory for the test.
class SetStore : public ::testing::Test {
 protected:
  // Saves the old environment value and machine path before replacing them. The text from getenv
  // is copied first, since setenv may invalidate the pointer.
  void SetUp() override {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    hadOld_ = old != nullptr;
    if (hadOld_) old_ = old;
    setenv("XDG_CONFIG_HOME", (fs::path(dir_.Path()) / "config").c_str(), 1);
    oldMachine_ = SettingsMachinePath();
    SettingsSetMachinePath("");
  }
  // An unset variable is removed again instead of being set to an empty text, which is why hadOld_
  // is kept apart from old_. This runs before dir_ is destroyed, so the store stops pointing at
  // the folder while it still exists.
  void TearDown() override {
    SettingsSetMachinePath(oldMachine_);
    if (hadOld_)
      setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }
  testutil::TempDir dir_;
  bool hadOld_ = false;
  std::string old_, oldMachine_;
};

// Checks values written by SET lines by reading them back from the settings store.
TEST_F(SetStore, FrontEndValues) {
  MuraSession s(5000);
  s.Run("set maxdravmem 1234567890123 large");
  std::string v;
  ASSERT_EQ(QueryUserSettingValue("maxdravmem", v), 1);
  // Of the 13 digits typed, the first 9 are stored.
  EXPECT_EQ(v, "123456789");
  EXPECT_EQ(sc.ilarge, 0);  // the command ended after the value
  s.Run("set dravpath /opt/drav");
  // An assertion that ends the test, because after a failed query v could still hold the number
  // read before.
  ASSERT_EQ(QueryUserSettingValue("dravpath", v), 1);
  EXPECT_EQ(v, "/opt/drav");
  const std::string out = s.Run("set jrepath");
  EXPECT_NE(out.find(" *** Expected directory path after \"jrepath\""), std::string::npos) << out;
}

TEST_F(SetStore, CustomerLineFromCallFile) {
  // The text for each customer line is the file line after its SET command. The second SET carries
  // another keyword, and its text line is blank, so the file covers both a filled and an emptied
  // line.
  dir_.Write("c.dat", "set cust1\nKalmet Consulting Ltd\nset cust2 large\n\n");
  MuraSession s(5000);
  errs.ierlst = 0;
  s.Run("call c.dat");
  EXPECT_EQ(errs.ierlst, 0);  // the text line is not run as a command
  // The record holds the text padded to 33 characters, while the stored setting is read back
  // without the padding. The record counts lines from 0, ReadCustomerValue from 1.
  EXPECT_EQ(prg.customer[0], txt::Pad("Kalmet Consulting Ltd", 33));
  EXPECT_EQ(prg.customer[1], std::string(33, ' '));
  EXPECT_EQ(sc.ilarge, 1);  // the rest of the SET line is read on
  EXPECT_EQ(ReadCustomerValue(1), "Kalmet Consulting Ltd");
  // Typed at the keyboard: the prompt, then the next line typed is the text.
  const std::string out = s.Run(std::vector<std::string>{"set cust2", "Second line"});
  EXPECT_NE(out.find("  Customer Address line 2: "), std::string::npos) << out;
  EXPECT_EQ(prg.customer[1], txt::Pad("Second line", 33));
  EXPECT_EQ(ReadCustomerValue(2), "Second line");
  // From a TALO string: the line is set and the next word is read as a keyword.
  s.Run(SplitLines("def cname;cname='Acme Ltd';end;set small;set cust2 @cname large"));
  EXPECT_EQ(prg.customer[1], txt::Pad("Acme Ltd", 33));
  // Large strain was already on from the call file; the "set small" in between makes this 1 prove
  // that the word after the string was read.
  EXPECT_EQ(sc.ilarge, 1);
  prg.customer[0] = prg.customer[1] = std::string(33, ' ');
}

// Inside a COMMAND section of a TALO function, SET cust1 must fail without touching the line. The
// old text is compared, not a fixed one, so the test doesn't depend on what the line held before.
TEST(SetRest, CustomerLineRefusedFromTaloCommand) {
  MuraSession s(5000);
  const std::string before = prg.customer[0];
  errs.ierlst = 0;
  s.Run(SplitLines("def f;command;set cust1;end_command;end;f"));
  EXPECT_EQ(prg.customer[0], before);
  EXPECT_NE(errs.ierlst, 0);
}

// The history lists directories that were left, oldest first, and holds ten. The test fills it,
// overflows it, fails a change with and without room, and then steps back.
TEST(SetRest, DirectoryHistory) {
  testutil::TempDir dir;
  for (int i = 0; i < 12; ++i) fs::create_directory(fs::path(dir.Path()) / ("d" + std::to_string(i)));
  MuraSession s(5000);
  // The working directory belongs to the whole process, so it is restored at the end, before the
  // temporary directory is removed.
  const std::string start = fs::current_path().string();
  for (int i = 0; i < 11; ++i) s.Run("set cd name " + (fs::path(dir.Path()) / ("d" + std::to_string(i))).string());
  EXPECT_EQ(cdh.count, 10);  // eleven names keep the last ten directories left
  // The eleven changes leave the start directory and d0 to d9. The eleventh entry pushes out the
  // start directory, so d0 is now the oldest.
  EXPECT_EQ(cdh.entries[0], (fs::path(dir.Path()) / "d0").string());
  EXPECT_EQ(fs::current_path(), fs::path(dir.Path()) / "d10");
  // A missing directory: the working directory stays; the directory left was pushed and
  // taken back off, so a full history has lost its oldest entry.
  const CdHistory before = cdh;
  const std::string out = s.Run("set cd name " + dir.Path() + "/nosuch");
  EXPECT_NE(out.find(" *** cannot cd to:"), std::string::npos) << out;
  EXPECT_EQ(fs::current_path(), fs::path(dir.Path()) / "d10");
  ASSERT_EQ(cdh.count, 9);
  // Pushing d10 dropped d0 and taking d10 off again left d1 to d9, so each entry has moved down by
  // one.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(cdh.entries[static_cast<size_t>(i)], before.entries[static_cast<size_t>(i + 1)]);
  // With room in the history, a failed change leaves it as it was.
  const CdHistory nine = cdh;
  s.Run("set cd name " + dir.Path() + "/nosuch");
  // Now the push makes ten entries without dropping one, and removing it gives back the same nine.
  EXPECT_EQ(cdh, nine);
  s.Run("set cd back");
  EXPECT_EQ(fs::current_path(), fs::path(dir.Path()) / "d9");
  // Going back to d9 uses up its entry and doesn't record d10, leaving d1 to d8.
  EXPECT_EQ(cdh.count, 8);
  const std::string list = s.Run("set cd print");
  EXPECT_NE(list.find("Current directory history:\n 1 " + (fs::path(dir.Path()) / "d1").string()), std::string::npos)
      << list;
  cdh = CdHistory{};
  EXPECT_NE(s.Run("set cd back").find(" *** Back failed - no cd history"), std::string::npos);
  EXPECT_NE(s.Run("set cd").find("No cd history"), std::string::npos);
  EXPECT_NE(s.Run("set cd sideways").find(" *** Bad keyword after \"cd\""), std::string::npos);
  fs::current_path(start);
}

TEST(SetRest, FillOrderTravelsWithTheModel) {
  testutil::TempDir dir;
  MuraSession s(20000);
  // The order is changed after the save, so order 2 can come back only through the restored file.
  s.Run(SplitLines("grid 2 2;model elastic;set filcolor 2;save f.sav;set filcolor 1"));
  // SET filcolor 1 gives the same order as the start values, which proves the saved order is no
  // longer in force before the restore.
  EXPECT_TRUE(FillIs({13, 12, 4, 6, 14, 10, 2, 11, 3, 9, 1, 7, 8}));
  s.Run("restore f.sav");
  EXPECT_TRUE(FillIs({8, 7, 1, 9, 3, 11, 2, 10, 14, 6, 4, 12, 13}));
  pap = PlotAppearance{};
}

}  // namespace
