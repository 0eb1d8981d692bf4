// The overlay items: PLOT dxf and PLOT overlay drawing files written into a temporary
// directory, the transform and file names of SET dxf and SET overlay, and outside files
// that are broken or missing. Plots go to the recording device and are read back as
// segments.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "frame/errors.h"
#include "frame/text.h"
#include "graphics/graph.h"
#include "graphics/plot_fixture.h"
#include "graphics/plotlife.h"
#include "graphics/screen.h"
#include "plot/items.h"
#include "plot/overlay.h"
#include "testutil.h"

namespace {

using Seg = std::pair<std::pair<double, double>, std::pair<double, double>>;
using Segs = std::vector<Seg>;

Seg S(double x1, double y1, double x2, double y2) { return {{x1, y1}, {x2, y2}}; }

// A drawing file from code-value pairs, codes right-aligned in three columns.
std::string Dxf(const std::vector<std::pair<int, std::string>>& groups) {
  std::string out;
  for (const auto& [code, value] : groups) out += fmt::format("{:>3}\n{}\n", code, value);
  return out;
}

// Entities as a drawing's writer puts them.
using Groups = std::vector<std::pair<int, std::string>>;
Groups Polyline(bool closed, const std::vector<std::pair<double, double>>& pts) {
  Groups g = {{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"},
              {70, closed ? "1" : "0"}};
  for (const auto& [x, y] : pts) {
    g.insert(g.end(), {{0, "VERTEX"}, {8, "0"}, {10, fmt::format("{}", x)}, {20, fmt::format("{}", y)},
                       {30, "0.0"}});
  }
  g.push_back({0, "SEQEND"});
  return g;
}
Groups LwPolyline(int flag, const std::vector<std::pair<double, double>>& pts) {
  Groups g = {{0, "LWPOLYLINE"}, {5, "2F"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbPolyline"},
              {90, std::to_string(pts.size())}, {70, std::to_string(flag)}, {43, "0.0"}};
  for (const auto& [x, y] : pts) g.insert(g.end(), {{10, fmt::format("{}", x)}, {20, fmt::format("{}", y)}});
  return g;
}
Groups Line(double x1, double y1, double z1, double x2, double y2, double z2) {
  return {{0, "LINE"},
          {8, "0"},
          {10, fmt::format("{}", x1)},
          {20, fmt::format("{}", y1)},
          {30, fmt::format("{}", z1)},
          {11, fmt::format("{}", x2)},
          {21, fmt::format("{}", y2)},
          {31, fmt::format("{}", z2)}};
}
Groups Join(std::vector<Groups> parts, bool eof = true) {
  Groups g = {{0, "SECTION"}, {2, "ENTITIES"}};
  for (const Groups& p : parts) g.insert(g.end(), p.begin(), p.end());
  g.push_back({0, "ENDSEC"});
  if (eof) g.push_back({0, "EOF"});
  return g;
}

class OverlayTest : public PlotTest {
 protected:
  OverlayTest() {
    RecordScreen(true);
    Fresh(30, 30);  // the automatic window runs from -5 to 35 both ways
  }
  testutil::TempDir dir;

  int Plot(const std::string& line) {
    PlotRecordClear();
    return Code(line);
  }
  // The segments drawn after the legend line of the caption, up to the next legend line or
  // the end of the plot.
  static Segs Drawn(const std::string& caption) {
    Segs out;
    bool in = false;
    std::pair<double, double> at{0, 0};
    for (const PlotRecordLine& r : PlotRecordLines()) {
      if (r.op == "legend") {
        in = r.text == caption;
        continue;
      }
      if (r.op == "titleblock" || r.op == "end") in = false;
      if (!in) continue;
      if (r.op == "move") at = {r.v[0], r.v[1]};
      if (r.op == "draw") {
        out.push_back({at, {r.v[0], r.v[1]}});
        at = {r.v[0], r.v[1]};
      }
    }
    return out;
  }
  Segs DxfDrawn(const Groups& g, bool eof = true) {
    dir.Write("t.dxf", Dxf(Join({g}, eof)));
    EXPECT_EQ(Plot("plot dxf t.dxf"), 0);
    return Drawn("DXF overlay");
  }
};

TEST_F(OverlayTest, DxfEntitiesDrawTheirSegments) {
  const std::vector<std::pair<double, double>> tri = {{1, 1}, {5, 1}, {3, 4}};
  EXPECT_EQ(DxfDrawn(Polyline(true, tri)), (Segs{S(1, 1, 5, 1), S(5, 1, 3, 4), S(3, 4, 1, 1)}));
  EXPECT_EQ(DxfDrawn(Polyline(false, tri)), (Segs{S(1, 1, 5, 1), S(5, 1, 3, 4)}));
  const std::vector<std::pair<double, double>> quad = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
  EXPECT_EQ(DxfDrawn(LwPolyline(1, quad)), (Segs{S(0, 0, 2, 0), S(2, 0, 2, 2), S(2, 2, 0, 2), S(0, 2, 0, 0)}));
  EXPECT_EQ(DxfDrawn(LwPolyline(0, quad)), (Segs{S(0, 0, 2, 0), S(2, 0, 2, 2), S(2, 2, 0, 2)}));
  EXPECT_EQ(DxfDrawn(Line(1, 2, 0, 7, 8, 0)), (Segs{S(1, 2, 7, 8)}));
  // A two-dimensional LINE (no Z groups) too.
  EXPECT_EQ(DxfDrawn({{0, "LINE"}, {8, "0"}, {10, "3"}, {20, "4"}, {11, "5"}, {21, "6"}}), (Segs{S(3, 4, 5, 6)}));

  // Every entity in order; an LWPOLYLINE followed at once by another entity loses neither.
  Groups all = Polyline(true, tri);
  for (const Groups& g : {LwPolyline(0, {{10, 10}, {12, 10}}), Line(20, 20, 0, 21, 21, 0)})
    all.insert(all.end(), g.begin(), g.end());
  const Segs every = {S(1, 1, 5, 1), S(5, 1, 3, 4), S(3, 4, 1, 1), S(10, 10, 12, 10), S(20, 20, 21, 21)};
  EXPECT_EQ(DxfDrawn(all), every);
  // Without ENDSEC and EOF, ending right after the last point: read to its end.
  Groups open = Line(20, 20, 0, 21, 21, 0);
  const Groups last = LwPolyline(1, quad);
  open.insert(open.end(), last.begin(), last.end());
  dir.Write("t.dxf", Dxf(Groups{{0, "SECTION"}, {2, "ENTITIES"}}) + Dxf(open));
  ASSERT_EQ(Plot("plot dxf t.dxf"), 0);
  EXPECT_EQ(Drawn("DXF overlay"),
            (Segs{S(20, 20, 21, 21), S(0, 0, 2, 0), S(2, 0, 2, 2), S(2, 2, 0, 2), S(0, 2, 0, 0)}));
  EXPECT_EQ(plset.dxffil, "t.dxf");
}

TEST_F(OverlayTest, SetDxfPermutesShiftsAndScalesTheDrawing) {
  const Groups line = Line(1, 2, 3, 1, 2, 3);
  ASSERT_EQ(Code("set dxf xz xoff 10 xscale 2"), 0);
  EXPECT_EQ(DxfDrawn(line), (Segs{S(22, 3, 22, 3)}));
  ASSERT_EQ(Code("set dxf reset"), 0);
  EXPECT_EQ(DxfDrawn(line), (Segs{S(1, 2, 1, 2)}));
  // Each axis word: the plot x and y it gives the point (1, 2, 3).
  const struct {
    const char* word;
    double x, y;
  } axes[] = {{"xy", 1, 2}, {"xz", 1, 3}, {"yx", 2, 1}, {"yz", 2, 3}, {"zx", 3, 1}, {"zy", 3, 2}};
  for (const auto& a : axes) {
    ASSERT_EQ(Code(std::string("set dxf ") + a.word + " yoff -1 yscale 3"), 0) << a.word;
    EXPECT_EQ(DxfDrawn(line), (Segs{S(a.x, (a.y - 1) * 3, a.x, (a.y - 1) * 3)})) << a.word;
  }
  // A Z the file does not give keeps the last one read.
  ASSERT_EQ(Code("set dxf reset zx"), 0);
  EXPECT_EQ(DxfDrawn(Join({Line(1, 2, 3, 4, 5, 6), {{0, "LINE"}, {10, "7"}, {20, "8"}, {11, "9"}, {21, "9"}}})),
            (Segs{S(3, 1, 6, 4), S(6, 7, 6, 9)}));
}

TEST_F(OverlayTest, SetOptionsHandBackOtherWordsAndRefuseBadValues) {
  // A word that is no option goes back to SET.
  ASSERT_EQ(Code("set dxf yx filename d.dxf overlay filename u.ovr pagelength 40"), 0);
  EXPECT_EQ((std::vector<int32_t>(plset.ovaxis, plset.ovaxis + 3)), (std::vector<int32_t>{2, 1, 3}));
  EXPECT_EQ(plset.dxffil, "d.dxf");
  EXPECT_EQ(plset.ovrfil, "u.ovr");
  ASSERT_EQ(Code("set overlay filename"), 0);
  EXPECT_EQ(plset.ovrfil, "mura.ovr");

  // A bad or missing value: error 4 on its token, the options before it kept.
  const struct {
    const char* line;
    const char* message;
  } bad[] = {{"set dxf xoff 5 yscale abc", " *** Bad keyword ... abc"},
             {"set dxf xoff 5 yscale", " *** Bad keyword ..."},
             {"set dxf xoff 5 filename", " *** Bad keyword ..."}};
  for (const auto& b : bad) {
    plset = PlotSettings{};
    errs.ierlst = 0;
    const std::string out = s.Run(b.line);
    EXPECT_EQ(errs.ierlst, 4) << b.line;
    EXPECT_NE(out.find(b.message), std::string::npos) << out;
    EXPECT_EQ(plset.ovoff[0], 5.0) << b.line;
    EXPECT_EQ(plset.ovscl[1], 1.0) << b.line;
    EXPECT_EQ(plset.dxffil, "mura.dxf") << b.line;
  }
  // NEW gives back the defaults.
  ASSERT_EQ(Code("set dxf zy xoff 1 yoff 2 xscale 3 yscale 4 filename e.dxf overlay filename f.ovr"), 0);
  Fresh(30, 30);
  const PlotSettings d;
  EXPECT_TRUE(std::equal(d.ovaxis, d.ovaxis + 3, plset.ovaxis));
  EXPECT_TRUE(std::equal(d.ovoff, d.ovoff + 2, plset.ovoff));
  EXPECT_TRUE(std::equal(d.ovscl, d.ovscl + 2, plset.ovscl));
  EXPECT_EQ(plset.dxffil, "mura.dxf");
  EXPECT_EQ(plset.ovrfil, "mura.ovr");
}

TEST_F(OverlayTest, UserOverlayDrawsItsPolylines) {
  dir.Write("mura.ovr", "a\n0 0\n1 0\n1 1\nb\n2 2\n3 2\n");
  ASSERT_EQ(Plot("plot overlay"), 0);
  EXPECT_EQ(Drawn("User defined overlay"), (Segs{S(0, 0, 1, 0), S(1, 0, 1, 1), S(2, 2, 3, 2)}));

  // Commas, tabs, CR line ends and a bad line, which breaks the polyline; a named file.
  dir.Write("u.ovr", "_first\r\n4,4\r\n5\t4 extra\r\n6 x\r\n7 7\r\n8 8\r\n\r\n9 9\r\n10 10\r\n");
  ASSERT_EQ(Code("set overlay filename u.ovr"), 0);
  ASSERT_EQ(Plot("plot overlay"), 0);
  EXPECT_EQ(Drawn("User defined overlay"), (Segs{S(4, 4, 5, 4), S(7, 7, 8, 8), S(9, 9, 10, 10)}));

  // The alias modifier's caption.
  ASSERT_EQ(Plot("plot overlay alias 'roads'"), 0);
  EXPECT_EQ(Drawn("roads").size(), 3u);
}

TEST_F(OverlayTest, UserOverlayOnAGraphIsClippedAndMapped) {
  dir.Write("mura.ovr", "0 0\n10 10\n20 0\n");
  plset.iwauto = 1;
  PLOTOPEN(A(), IA());
  scrf.igraph = 1;
  glim = GraphLimits{0, 5, 0, 20};  // y 0..5, x 0..20
  gtr.gx0 = 1;
  gtr.dxmin = 0;
  gtr.sxs = 0.5;
  gtr.gy0 = 2;
  gtr.dymin = 0;
  gtr.sys = 2;
  PlotRecordClear();
  OVUSER(A(), IA());
  ASSERT_FALSE(ERRFLG());
  // Each segment cut at y = 5 and mapped: x' = 1 + x/2, y' = 2 + 2y.
  EXPECT_EQ(Drawn("User defined overlay"), (Segs{S(1, 2, 3.5, 12), S(8.5, 12, 11, 2)}));
  PLOTCLOS(A(), IA());
}

// An overlay file that cannot be opened: the user overlay draws nothing and raises no
// error (a data file reads on); the DXF overlay is error 17 naming the file. The plot is
// drawn and closed either way.
TEST_F(OverlayTest, MissingFilesDrawNothingAndOnlyDxfIsAnError) {
  dir.Write("shown.dat", "plot grid overlay\nset vector 321\n");
  const struct {
    const char* setup;
    const char* line;
    int code;
    const char* message;  // null: none
  } cases[] = {
      {"set overlay filename", "plot overlay", 0, nullptr},
      {"set overlay filename gone.ovr", "plot grid overlay", 0, nullptr},
      {"set overlay filename .", "plot overlay", 0, nullptr},
      {"set overlay filename", "call shown.dat", 0, nullptr},
      {"set dxf reset", "plot dxf gone.dxf", 17, " *** Error accessing file gone.dxf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_EQ(Code(c.setup), 0);
    PlotRecordClear();
    errs.ierlst = 0;
    const std::string out = s.Run(c.line);
    EXPECT_EQ(errs.ierlst, c.code) << out;
    if (c.message != nullptr) EXPECT_NE(out.find(c.message), std::string::npos) << out;
    else EXPECT_EQ(out.find("***"), std::string::npos) << out;
    EXPECT_EQ(Lines("close").size(), 1u);
    EXPECT_TRUE(Drawn("User defined overlay").empty());
  }
  EXPECT_EQ(plset.nvecmx, 321) << "the data file read on";
  // A directory is no file; PLOT dxf without a name reads nothing.
  EXPECT_EQ(Plot("plot dxf ."), 17);
  EXPECT_EQ(Plot("plot dxf"), 4);
  EXPECT_EQ(Rec({"legend"}).find("DXF"), std::string::npos);
}

TEST_F(OverlayTest, LongAndMalformedLinesNeverOverrun) {
  const std::string longLine(200000, '7');
  // DXF: a long header line, a long value, a code that is no number, a value that is
  // none, a huge exponent, and a LINE after them all.
  std::string dxf = Dxf({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, longLine}, {0, "ENDSEC"}});
  dxf += Dxf({{0, "SECTION"}, {2, "ENTITIES"}});
  dxf += "  0\nLINE\n 1O\n7\n";                                   // bad code: the LINE ends
  dxf += "  0\nLINE\n 10\n" + longLine + "x\n 20\n1\n";             // bad X
  dxf += "  0\nLWPOLYLINE\n 90\n2\n 10\n1e999\n 20\n1\n";          // infinite X
  dxf += "  0\nPOLYLINE\n 70\n" + longLine + "\n";                 // bad flags: the end
  dxf += Dxf(Line(2, 3, 0, 4, 5, 0));
  dir.Write("bad.dxf", dxf);
  EXPECT_EQ(Plot("plot dxf bad.dxf"), 0);
  EXPECT_TRUE(Drawn("DXF overlay").empty());  // the bad flags line ended the file
  // A number too large for a real ends its entity; the next one is drawn.
  dir.Write("bad.dxf", Dxf({{0, "LINE"}, {10, longLine + ".5"}, {20, "1"}}) + Dxf(Join({Line(2, 3, 0, 4, 5, 0)})));
  EXPECT_EQ(Plot("plot dxf bad.dxf"), 0);
  EXPECT_EQ(Drawn("DXF overlay"), (Segs{S(2, 3, 4, 5)}));

  // Overlay: a long line and malformed numbers break polylines and draw nothing wrong.
  dir.Write("mura.ovr", "1 1\n" + longLine + " " + longLine + "x\n2 2\n3 3\n1e400 1\n- 4\n4 4\n" + longLine +
                            "\n5 5\n1.5.5 2\n6 6\n");
  ASSERT_EQ(Plot("plot overlay"), 0);
  EXPECT_EQ(Drawn("User defined overlay"), (Segs{S(2, 2, 3, 3)}));
}

TEST(OverlayFreeFormat, ItemsOfALine) {
  int32_t i = 0;
  EXPECT_TRUE(FreeInt("  70", i));
  EXPECT_EQ(i, 70);
  EXPECT_TRUE(FreeInt("-3 9", i));
  EXPECT_EQ(i, -3);
  for (const char* no : {"", "   ", "7.0", "70x", "3000000000", ",5"}) EXPECT_FALSE(FreeInt(no, i)) << no;
  double v[2] = {0, 0};
  EXPECT_TRUE(FreeReals(" 1.5e1 , -2D0 ", v, 2));
  EXPECT_EQ(v[0], 15.0);
  EXPECT_EQ(v[1], -2.0);
  for (const char* no : {"1", "1,,2", "1 nan", "1 inf", "1e999 2", "1 2e"}) EXPECT_FALSE(FreeReals(no, v, 2)) << no;
}

}  // namespace
