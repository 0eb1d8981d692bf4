// PRINT information: topic choice, the general, output and model listings, the device
// names, the fill order and scan lines, and the short topic listings.
#include <sstream>
#include <string>
#include <vector>

#include "frame/alloc.h"
#include "frame/build.h"
#include "graphics/appearance.h"
#include "graphics/graphics.h"
#include "graphics/hardcopy.h"
#include "grid/grid_fixture.h"
#include "grid/recaddr.h"
#include "listing/prinfo.h"
#include "plot/contour.h"
#include "plot/plot.h"

namespace {

// Runs PRINT information commands on a small test grid and compares the text that comes back,
// either whole lines by index or single lines picked by how they start. Lines feeds a command
// through Out and splits the result, and Find then picks one line from it. Settings come in two
// ways: through SET and CONFIG commands, or straight into the shared globals and grid records that
// the listing reads. The PrintInfoNames tests need no grid: they call the naming functions
// directly and put back the globals they change.
class PrintInfo : public GridTest {
 protected:
  // The output lines of one command.
  std::vector<std::string> Lines(const std::string& cmd) {
    // getline drops the line ends but keeps blank lines as empty strings, so a fixed index such as
    // v[19] counts the blank lines too.
    std::vector<std::string> v;
    std::istringstream in(Out(cmd));
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
  }
  // The first line that starts with head ("" when none).
  static std::string Find(const std::vector<std::string>& v, const std::string& head) {
    // A plain prefix match, so blanks in head count. Tests that cut the result with substr(35) or
    // the like rely on the line being there: on "" such a call throws std::out_of_range and the
    // test fails.
    for (const auto& l : v)
      if (l.compare(0, head.size(), head) == 0) return l;
    return "";
  }
};

TEST_F(PrintInfo, GeneralBeforeGrid) {
  // No Build comes first, so the grid size is 0 X 0 and all four extent values are zero.
  const auto v = Lines("print information");
  // The highest index read below is v[20], so 21 lines must exist before any of them is touched.
  ASSERT_GE(v.size(), 21u);
  EXPECT_EQ(v[0], "Configure Settings:  Basic Model Info:            Basic Output Info:");
  EXPECT_EQ(v[1], "-------------------  ---------------------------  ---------------------------");
  // Line n of the listing is v[n + 1].
  EXPECT_EQ(v[6], "  Gwflow      : off    Grid Size  :    0 X    0    Movie   : off");
  // The word follows the build's own precision, so the same expectation holds in single and double
  // builds.
  EXPECT_EQ(v[16], std::string(23, ' ') + "Precision  : " + (kDoubleBuild ? "double" : "single"));
  EXPECT_EQ(v[9], "  Cppudm      : off    Extent-Xmin:   0.0000E+00   Plot    : Win Printer Col");
  EXPECT_EQ(v[10], std::string(23, ' ') + "       Xmax:   0.0000E+00   Replot  : ON");
  EXPECT_EQ(v[11], std::string(23, ' ') + "       Ymin:   0.0000E+00   Xform   : off");
  EXPECT_EQ(v[12], std::string(23, ' ') + "       Ymax:   0.0000E+00");
  EXPECT_EQ(v[19], "Available Keywords are: GENERAL, OUTPUT, MODEL, DYNAMIC,");
  EXPECT_EQ(v[20], "                        CREEP, GROUNDWATER, and THERMAL");
}

TEST_F(PrintInfo, TopicWordsAndAbbreviations) {
  // Both GENERAL and GROUNDWATER start with g. A lone "g" gives the general listing, and "gr" is
  // the shortest form tried here that reaches groundwater. No word at all also means general. Only
  // the start of the first line is compared, to the length of the expected text.
  const struct {
    const char* word;
    const char* first;
  } cases[] = {
      {"", "Configure Settings:"},      {"g", "Configure Settings:"},
      {"gr", "  Config Gw Flow : off"}, {"o", "  Basic Output Settings:"},
      {"m", "Model Settings:"},         {"d", "  3D-Damping      : off"},
      {"c", "  Config Creep   : off"},  {"t", "  Config Thermal   : off"},
  };
  for (const auto& c : cases) {
    const auto v = Lines(std::string("print information ") + c.word);
    ASSERT_FALSE(v.empty()) << c.word;
    EXPECT_EQ(v[0].substr(0, std::string(c.first).size()), c.first) << c.word;
  }
}

TEST_F(PrintInfo, OtherWordIsPrintNextItem) {
  Build(2, 2);
  // "memory" is no topic, so the general listing comes out first and the word is then taken as the
  // next PRINT item. An unknown word goes the same way and ends in code 4, as it does after a bare
  // PRINT.
  const auto v = Lines("print information memory");
  EXPECT_EQ(v[0], "Configure Settings:  Basic Model Info:            Basic Output Info:");
  EXPECT_NE(Find(v, " MURA memory:"), "");
  EXPECT_EQ(Code("print information xyz"), 4);
}

TEST_F(PrintInfo, HelpListsTopicsWithoutError) {
  // Asking for help here is no error, unlike "print ?", which returns code 8. The topic list
  // replaces the general listing instead of preceding it.
  EXPECT_EQ(Code("print information ?"), 0);
  const std::string o = Out("print information help");
  EXPECT_NE(o.find("groundwater"), std::string::npos);
  EXPECT_EQ(o.find("Configure Settings:"), std::string::npos);
}

// The extent is the grid-point position: base word plus large-strain movement (words 0+1,
// 2+3); null grid points do not count.
TEST_F(PrintInfo, ModelExtentFromPositions) {
  // Ten unit zones by one give grid points at x = 0 to 10 and y = 0 to 1.
  Build(10, 1);
  auto v = Lines("print information");
  // The label ends at column 34 and column 35 is blank, so substr(36, 12) cuts out the number
  // alone. The next three extent lines use the same columns.
  EXPECT_EQ(Find(v, "  Cppudm      : off    Extent-Xmin:").substr(36, 12), "  0.0000E+00");
  EXPECT_EQ(v[10].substr(36, 12), "  1.0000E+01");
  EXPECT_EQ(v[11].substr(36, 12), "  0.0000E+00");
  EXPECT_EQ(v[12].substr(36, 12), "  1.0000E+00");
  EXPECT_EQ(v[6], "  Gwflow      : off    Grid Size  :   10 X    1    Movie   : off");
  // GPREC(11, 2) is the top right corner with base x = 10, so a movement of 2 puts it at 12. The
  // base word stays as it was, which shows that the movement is added.
  A()[GPREC(11, 2) + gw::XLS] = 2;    // moved to x = 12
  A()[GPREC(1, 1) + gw::YLS] = -0.5;  // moved to y = -0.5
  Flags(1, 2) |= gf::NULLGP;          // would not change the extent anyway
  const ModelExtent e = ModelExtentOf(A(), IA());
  EXPECT_DOUBLE_EQ(e.xmin, 0.0);
  EXPECT_DOUBLE_EQ(e.xmax, 12.0);
  EXPECT_DOUBLE_EQ(e.ymin, -0.5);
  EXPECT_DOUBLE_EQ(e.ymax, 1.0);
  // With the moved corner null, the largest x left is that of grid point (11, 1), which is 10.
  Flags(11, 2) |= gf::NULLGP;
  EXPECT_DOUBLE_EQ(ModelExtentOf(A(), IA()).xmax, 10.0);
}

TEST_F(PrintInfo, RayleighFractionAndFrequency) {
  s.Run("config dynamic");
  Build(2, 2);
  // Without a closing word both the stiffness and the mass part are on; naming one switches the
  // other off. Fraction and frequency differ between the first two cases and the last, so a value
  // left from an earlier case would show.
  const struct {
    const char* set;
    const char* frac;   // line head, the value follows
    const char* freq;
    const char* stiff;  // switch words, trailing blank cut
    const char* mass;
  } cases[] = {
      {"set dy_damping rayleigh 0.05 2.0", "5.0000E-02", "2.0000E+00", "ON", "ON"},
      {"set dy_damping rayleigh 0.05 2.0 stiffness", "5.0000E-02", "2.0000E+00", "ON", "off"},
      {"set dy_damping rayleigh 0.1 4.0 mass", "1.0000E-01", "4.0000E+00", "off", "ON"},
  };
  for (const auto& c : cases) {
    s.Run("set dy_damping rayleigh 0 1");  // clears the previous case
    EXPECT_EQ(Code(c.set), 0) << c.set;
    const auto v = Lines("print information model");
    // The listing has two columns, and the fraction stands to the right of a left-hand label that
    // has nothing to do with it. The whole line is compared, so the padding between the columns is
    // checked as well.
    EXPECT_EQ(Find(v, "    Dyn. Str. : "), std::string("    Dyn. Str. : Rayleigh") + std::string(11, ' ') +
                                               "frac          :   " + c.frac)
        << c.set;
    EXPECT_EQ(Find(v, "  Damp. Factor"),
              std::string("  Damp. Factor - Local/Comb:       freq          :   ") + c.freq)
        << c.set;
    // substr(35) keeps the right column only. The head includes the first digit of the left value
    // because labels such as "Stat. Str.:" occur more than once and need the text after the colon
    // to tell them apart.
    EXPECT_EQ(Find(v, "    Static    :   8").substr(35), std::string("stiffness     : ") + c.stiff);
    EXPECT_EQ(Find(v, "    Dynamic   :   8").substr(35), std::string("mass          : ") + c.mass);
    EXPECT_EQ(Find(v, "    Stat. Str.: Local").substr(33), "Rayleigh Damping: ON");
  }
  // Structural Rayleigh damping has its own fraction and frequency.
  EXPECT_EQ(Code("set dy_damping structure rayleigh 0.02 5.0"), 0);
  // These heads belong to the structural lines: 0.02 shows as 2.0000E-02 and 5.0 as 5.0000E+00.
  // The "freq" label has one blank less before its colon than "frac", and the comparison depends
  // on it.
  const auto v = Lines("print information model");
  EXPECT_EQ(Find(v, "  Flow        : "), "  Flow        : off" + std::string(16, ' ') + "frac          :   2.0000E-02");
  EXPECT_EQ(Find(v, "  Force       : "), "  Force       :   0.0000E+00" + std::string(8, ' ') + "freq         :   5.0000E+00");
  EXPECT_EQ(Find(v, "  Dynamic     : "), "  Dynamic     : ON " + std::string(14, ' ') + "Struct. Rayleigh: ON");
  EXPECT_EQ(Find(v, "    Stat. Str.:   8"), "    Stat. Str.:   8.0000E-01     Step            :   100000");
}

// The foreground colour is the one SET chose, and listing it does not change it.
TEST_F(PrintInfo, ForegroundColourAsSet) {
  EXPECT_EQ(Code("set foreground 3"), 0);
  const auto v = Lines("print information output");
  EXPECT_EQ(Find(v, "  Foreground Color"),
            "  Foreground Color :  3 Cyan             PCX         : off");
  EXPECT_EQ(gdev.ifgcol, 3);
  // A colour can be given by word as well as by number; iwhite is listed as colour 15.
  s.Run("set foreground iwhite");
  EXPECT_EQ(Find(Lines("print information output"), "  Foreground Color"),
            "  Foreground Color : 15 Intense White    PCX         : off");
}

TEST_F(PrintInfo, OutputListingLines) {
  // Four different values, so that any two limits swapped on the way to the listing would be
  // noticed.
  s.Run("set range 1 2 3 4");
  const auto v = Lines("print information output");
  EXPECT_EQ(v[0], "  Basic Output Settings:");
  EXPECT_EQ(v[1], "  ------------------------------------   -----------------------------");
  EXPECT_EQ(v[2], "  Autoname         : off                 Ncwrite     :  10");
  EXPECT_EQ(Find(v, "  Background"), "  Background Color :  8 Gray             Page Length :  25");
  EXPECT_EQ(Find(v, "  Movie            :"), "  Movie            : off                   Rotation  :    90.");
  EXPECT_EQ(Find(v, "  Ncont"), "  Ncont            :   5                 Bitmap Size :  750 X  564");
  EXPECT_EQ(Find(v, "  Range"), "  Range            : Active");
  // Given in the order ymin ymax xmin xmax.
  EXPECT_EQ(Find(v, "    xl"), "    xl             :   3.0000E+00");
  EXPECT_EQ(Find(v, "    xu"), "    xu             :   4.0000E+00");
  EXPECT_EQ(Find(v, "    yl"), "    yl             :   1.0000E+00");
  EXPECT_EQ(Find(v, "    yu"), "    yu             :   2.0000E+00");
  EXPECT_EQ(Find(v, "  SCLINEs"), "  SCLINEs          : off");
}

// The listing shows the user's fill order even after a plot modifier changed the active
// order, and leaves the active order equal to it.
TEST_F(PrintInfo, FillOrderIsTheUsersOrder) {
  PALSEL(A(), IA(), -2);
  // The test proves something only if the active order really differs from the user's order at
  // this point, so it stops here if the first colours agree.
  ASSERT_NE(plps.icntcol[0], pap.ifilcol[0]);
  const auto v = Lines("print information output");
  // The slots run down three columns, 1 to 5, 6 to 9 and 10 to 13. Row 1 therefore holds slots 1,
  // 6 and 10, and row 5 has slot 5 alone.
  EXPECT_EQ(Find(v, "    1 : "),
            "    1 : 13 Light Magenta    6 : 10 Light Green      10 :  9 Light Blue");
  EXPECT_EQ(Find(v, "    4 : "), "    4 :  6 Brown            9 :  3 Cyan             13 :  8 Gray");
  EXPECT_EQ(Find(v, "    5 : "), "    5 : 14 Yellow");
  for (int i = 0; i < kFillColourCount; ++i) EXPECT_EQ(plps.icntcol[i], pap.ifilcol[i]) << i;
}

TEST_F(PrintInfo, ScanLinesInSlotOrder) {
  plset.iscan = 1;
  scl.nscan = 2;
  // The # column shows these ids, not the slot index: slot 0 prints as 2 and slot 1 as 5.
  // Coordinates are set for slot 1 only, so a mix-up of slots would move them to the wrong row.
  scl.ids[0] = 2;
  scl.ids[1] = 5;
  scl.x1[1] = 1.5;
  scl.y2[1] = -2;
  const auto v = Lines("print information output");
  EXPECT_EQ(Find(v, "  SCLINEs"), "  SCLINEs          : ON");
  EXPECT_NE(Find(v, "    #       x1           y1           x2           y2"), "");
  EXPECT_NE(Find(v, "   --- ------------ ------------ ------------ ------------"), "");
  EXPECT_EQ(Find(v, "    2  "), "    2    0.0000E+00   0.0000E+00   0.0000E+00   0.0000E+00");
  EXPECT_EQ(Find(v, "    5  "), "    5    1.5000E+00   0.0000E+00   0.0000E+00  -2.0000E+00");
}

TEST(PrintInfoNames, PlotDevice) {
  // There is no fixture here to restore the globals, so they are copied first and written back
  // after the loop. The loop uses EXPECT, which does not leave the test on a failure, so the
  // restore is still reached.
  const HardCopySettings hs0 = hcs;
  const HardCopyDevice hd0 = hcd;
  const int32_t dev0 = gdev.ihcdev;
  // Device 3 takes iprmf before the colour flag. Device 5 goes by the clipboard, metafile and
  // bitmap flags, and with none set it is the Windows printer. For a bitmap the kind picks the
  // name: 4 is PCX, 5 BMP, 6 JPG, and 2 or 9 plain "Bitmap". Each name is padded to 15 characters.
  const struct {
    int32_t dev, prmf, colour, dxf256, clip, emf, bmp, kind;
    const char* name;
  } cases[] = {
      {2, 0, 1, 0, 0, 0, 0, 1, "HP Pen Plotter "}, {3, 1, 1, 0, 0, 0, 0, 1, "Printer        "},
      {3, 0, 1, 0, 0, 0, 0, 1, "Color P-Script "}, {3, 0, 0, 0, 0, 0, 0, 1, "PostScript     "},
      {4, 0, 1, 1, 0, 0, 0, 1, "AutoCAD DXF 256"}, {4, 0, 1, 0, 0, 0, 0, 1, "AutoCAD DXF 16 "},
      {5, 0, 1, 0, 1, 0, 0, 2, "Clipboard Color"}, {5, 0, 0, 0, 1, 0, 0, 2, "Clipboard B/W  "},
      {5, 0, 1, 0, 0, 1, 0, 3, "MetaFile  Color"}, {5, 0, 0, 0, 0, 1, 0, 3, "MetaFile  B/W  "},
      {5, 0, 1, 0, 0, 0, 1, 4, "PCX BitmapColor"}, {5, 0, 0, 0, 0, 0, 1, 4, "PCX Bitmap B/W "},
      {5, 0, 1, 0, 0, 0, 1, 5, "BMP BitmapColor"}, {5, 0, 0, 0, 0, 0, 1, 5, "BMP Bitmap B/W "},
      {5, 0, 1, 0, 0, 0, 1, 6, "JPG BitmapColor"}, {5, 0, 0, 0, 0, 0, 1, 6, "JPG Bitmap B/W "},
      {5, 0, 1, 0, 0, 0, 1, 2, "Bitmap    Color"}, {5, 0, 0, 0, 0, 0, 1, 9, "Bitmap    B/W  "},
      {5, 0, 1, 0, 0, 0, 0, 1, "Win Printer Col"}, {5, 0, 0, 0, 0, 0, 0, 1, "Win Printer B/W"},
      {6, 0, 1, 0, 0, 0, 0, 1, "DRAV front end "}, {9, 0, 1, 0, 0, 0, 0, 1, "Unknown device "},
      {1, 0, 1, 0, 0, 0, 0, 1, "Unknown device "},
  };
  for (const auto& c : cases) {
    // All seven inputs are set in every pass, so no case depends on the one before it.
    gdev.ihcdev = c.dev;
    hcs.iprmf = c.prmf;
    hcs.ipscol = c.colour;
    hcd.idxf256 = c.dxf256;
    hcd.iwdclip = c.clip;
    hcd.iwdemf = c.emf;
    hcd.iwdbmp = c.bmp;
    hcd.iwdknd = c.kind;
    EXPECT_EQ(PlotDeviceName(), c.name) << c.dev << " " << c.kind;
  }
  hcs = hs0;
  hcd = hd0;
  gdev.ihcdev = dev0;
}

TEST(PrintInfoNames, PaperAndColours) {
  const HardCopySettings hs0 = hcs;
  // With both flags set A4 wins over A3, and with neither the paper is US.
  const struct {
    int32_t a3, a4;
    const char* name;
  } papers[] = {{0, 0, "US"}, {1, 0, "A3"}, {0, 1, "A4"}, {1, 1, "A4"}};
  for (const auto& p : papers) {
    hcs.ia3pg = p.a3;
    hcs.ia4pg = p.a4;
    EXPECT_EQ(PaperName(), p.name);
  }
  hcs = hs0;
  EXPECT_EQ(ColourName(0), "Black        ");
  EXPECT_EQ(ColourName(13), "Light Magenta");
  // A number past the last colour gives 13 blanks, the width of "Light Magenta", so the columns
  // beside it stay in line.
  EXPECT_EQ(ColourName(16), std::string(13, ' '));
}

TEST_F(PrintInfo, DynamicCriticalPoint) {
  s.Run("config dynamic");
  Build(3, 3);
  auto v = Lines("print information dynamic");
  EXPECT_EQ(Find(v, "  Last Critical Gp"), "");
  EXPECT_EQ(Find(v, "    free field    : "), "    free field    : left");
  // icritgp holds the record address less one. The listing has to turn it back into i and j, here
  // (2, 3); before it is set, the line is left out.
  fset.icritgp = GPREC(2, 3) - 1;
  v = Lines("print information dynamic");
  EXPECT_EQ(Find(v, "  Last Critical Gp"), "  Last Critical Gp: (   2,   3)");
  EXPECT_EQ(Find(v, "  Config Dynamic  : "), "  Config Dynamic  : ON");
}

TEST_F(PrintInfo, GroundwaterDatumBoxes) {
  auto v = Lines("print information groundwater");
  ASSERT_FALSE(v.empty());
  EXPECT_EQ(v[10], "  Groundwater Head Datum:");
  // Without any datum no table follows the heading. The size is tested first, so v[11] is read
  // only when it exists.
  EXPECT_EQ(v.size() == 11 || v[11].empty(), true);
  // The ranges are given as x pair and y pair but listed as corner points: x 0 to 2 and y 1 to 3
  // become 0, 1, 2, 3. A datum without a range gets limits of -1e20 and 1e20.
  s.Run("set datum 5 xrange 0 2 yrange 1 3");
  s.Run("set datum 7");
  v = Lines("print information groundwater");
  EXPECT_EQ(v[11], "     Value          x1           y1           x2           y2");
  EXPECT_EQ(v[12], "  ------------ ------------ ------------ ------------ ------------");
  // Newest first, as the chain holds them.
  EXPECT_EQ(v[13], "     7.0000E+00  -1.0000E+20  -1.0000E+20   1.0000E+20   1.0000E+20");
  EXPECT_EQ(v[14], "     5.0000E+00   0.0000E+00   1.0000E+00   2.0000E+00   3.0000E+00");
}

TEST_F(PrintInfo, CreepTimestepAuto) {
  EXPECT_EQ(Find(Lines("print information creep"), "  Creep Timestep"),
            "  Creep Timestep :   0.0000E+00");
  // With the automatic timestep on, the word replaces the number.
  sc.iautdt = 1;
  EXPECT_EQ(Find(Lines("print information creep"), "  Creep Timestep"), "  Creep Timestep : auto");
}

}  // namespace
