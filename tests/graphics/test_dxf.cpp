// The DXF drawing file of device 4: group values, the polygon fan of SOLIDs, colours and
// layers, the legend column and frame in drawing coordinates, failures; a grid drawing
// read back by ezdxf.
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "frame/fieldfmt.h"
#include "frame/program.h"
#include "frame/text.h"
#include "graphics/dxf.h"
#include "graphics/hardcopy.h"
#include "graphics/legend.h"
#include "graphics/plot_fixture.h"
#include "graphics/plotlife.h"
#include "graphics/pspage.h"
#include "graphics/screen.h"
#include "plot/items.h"
#include "records/gpb.h"
#include "testutil.h"

namespace {

const char* const kPython = "/usr/bin/python3";

// One entity: its groups in order (code, value line).
struct Entity {
  std::vector<std::pair<int, std::string>> g;
  std::string Get(int code, int nth = 0) const {
    for (const auto& [c, v] : g)
      if (c == code && nth-- == 0) return v;
    return "<none>";
  }
  double Real(int code) const { return std::stod(Get(code)); }
  bool Has(int code) const { return Get(code) != "<none>"; }
};

class DxfFile : public PlotTest {
 protected:
  DxfFile() {
    plset.iwauto = 0;
    plst.isvdat = 1;
    ldate.text = "14-Dec-26  12:00";
    gdev.plotfn = "mura.eps";
    gdev.ihcdev = kDevDxf;
  }
  ~DxfFile() override {
    if (PlotUnit() != nullptr) PLOTFCLOSE();
  }

  // One plot on device 4 around the drawing (items numbered from 1); what it said.
  std::string Page(const std::function<void()>& items = [] {}) {
    const size_t before = s.Output().size();
    cdev.ipldev = kDevDxf;
    plps.nplitm = 0;
    PLOTOPEN(A(), IA());
    PLOTLIM(A(), IA());
    plps.nplitm = 1;
    items();
    PLOTEND(A(), IA(), 0);
    PLOTCLOS(A(), IA());
    cdev.ipldev = kDevRecord;
    EXPECT_EQ(PlotUnit(), nullptr);
    return s.Output().substr(before);
  }

  // The groups of a file, split into entities at every group 0.
  std::vector<Entity> Parse(const std::string& name = "mura.eps") const {
    const std::string text = dir.Read(name);
    std::vector<Entity> out;
    size_t p = 0;
    auto next = [&](std::string& line) {
      if (p >= text.size()) return false;
      size_t e = text.find("\r\n", p);
      if (e == std::string::npos) e = text.size();
      line = text.substr(p, e - p);
      p = e + 2;
      return true;
    };
    std::string code, value;
    while (next(code) && next(value)) {
      const int c = std::stoi(code);
      if (c == 0 || out.empty()) out.emplace_back();
      out.back().g.emplace_back(c, value);
    }
    return out;
  }
  static std::vector<Entity> Of(const std::vector<Entity>& all, const std::string& kind) {
    std::vector<Entity> out;
    for (const Entity& e : all)
      if (e.Get(0) == kind) out.push_back(e);
    return out;
  }

  // Runs a python script in the test directory; its output.
  std::string Python(const std::string& script) {
    dir.Write("look.py", script);
    const std::string cmd = std::string(kPython) + " look.py > look.out 2>&1";
    const int rc = std::system(cmd.c_str());
    const std::string out = dir.Read("look.out");
    EXPECT_EQ(rc, 0) << out;
    return out;
  }
  static bool HaveEzdxf() {
    return access(kPython, X_OK) == 0 &&
           std::system((std::string(kPython) + " -c 'import ezdxf' > /dev/null 2>&1").c_str()) == 0;
  }

  testutil::TempDir dir;
};

TEST(DxfGroups, RealsStringsAndIntegers) {
  struct Case {
    double v;
    const char* text;
  };
  for (const Case& c : {Case{256.0, "  256.0    "}, Case{0.05, " 5.0000E-02"}, Case{0.0, "  0.000    "},
                        Case{-0.5, "-0.5000    "}, Case{9999.0, "  9999.    "}, Case{12345.0, " 1.2345E+04"},
                        Case{0.1, " 0.1000    "}, Case{-2.5e-7, "-2.5000E-07"}})
    EXPECT_EQ(DxfReal(c.v), c.text) << c.v;
  testutil::TempDir dir;
  PlotUnit() = std::fopen("g.dxf", "wb");
  ASSERT_NE(PlotUnit(), nullptr);
  DXFGI(70, 3);
  DXFGR(40, 256.0);
  DXFGS(1, "(*10^-3)");
  DXFGS(4, "");
  DXFGS(1, std::string(120, 'a'));  // cut, not dropped
  DXFGS(1, std::string(98, 'b') + "^");  // the pair would pass 99: left out whole
  std::fclose(PlotUnit());
  PlotUnit() = nullptr;
  EXPECT_EQ(dir.Read("g.dxf"), " 70\r\n  3\r\n 40\r\n  256.0    \r\n  1\r\n(*10**-3)\r\n  4\r\n\r\n  1\r\n" +
                                   std::string(99, 'a') + "\r\n  1\r\n" + std::string(98, 'b') + "\r\n");
}

TEST_F(DxfFile, HeaderTablesReportAndFrame) {
  Fresh(2, 1);
  Window(0, 2, -0.5, 0.5);
  job.title = "A title";
  prg.customer[0] = "Customer one";
  const std::string said = Page();
  ASSERT_FALSE(ERRFLG()) << said;
  EXPECT_NE(said.find(" Plot data is for AutoCAD Drawing Interchange File Format in 16 Colors\n"
                      " Plot data is being sent to mura.eps\n"),
            std::string::npos)
      << said;
  const std::vector<Entity> all = Parse();
  ASSERT_GE(all.size(), 10u);
  // HEADER: version and the page corners; e = 2, centred on (1, 0).
  const Entity& head = all[0];
  EXPECT_EQ(head.Get(2), "HEADER");
  EXPECT_EQ(head.Get(1), "AC1006");
  const double e = 2, x0 = 1 - e / 2 - e * 256 / 472, y0 = -e / 2 - e * 84 / 472;
  const double x1 = 1 - e / 2 + e * (792 - 256) / 472.0, y1 = -e / 2 + e * (612 - 84) / 472.0;
  EXPECT_NEAR(std::stod(head.Get(10, 0)), x0, 1e-3);
  EXPECT_NEAR(std::stod(head.Get(20, 0)), y0, 1e-3);
  EXPECT_NEAR(std::stod(head.Get(10, 1)), x1, 1e-3);
  EXPECT_NEAR(std::stod(head.Get(20, 1)), y1, 1e-3);
  EXPECT_EQ(head.Get(10, 3), head.Get(10, 1));  // $LIMMAX = $EXTMAX
  EXPECT_EQ(head.Get(20, 3), head.Get(20, 1));
  EXPECT_EQ(Of(all, "STYLE").size(), 3u);
  EXPECT_EQ(Of(all, "STYLE")[1].Get(2), "MURA1");
  EXPECT_EQ(Of(all, "STYLE")[2].Get(3), "romant");
  // The legend head: the version text, LEGEND, date, step and window-limit lines.
  const std::vector<Entity> texts = Of(all, "TEXT");
  ASSERT_GE(texts.size(), 6u);
  EXPECT_EQ(texts[0].Get(1), "MURA (Version " + ff::F(prg.vernum, 4, 2) + ")");
  EXPECT_EQ(texts[0].Get(7), "MURA2");
  EXPECT_FALSE(texts[0].Has(62));
  EXPECT_NEAR(texts[0].Real(40), 0.024 * e, 1e-6);
  EXPECT_EQ(texts[1].Get(1), "LEGEND");
  EXPECT_NEAR(texts[1].Real(20), -e / 2 + e * (488 - 84) / 472.0, 1e-3);
  EXPECT_EQ(texts[2].Get(1), "   14-Dec-26  12:00 ");
  EXPECT_EQ(texts[4].Get(1), "  0.000E+00 <x<  2.000E+00");
  EXPECT_EQ(texts[5].Get(1), " -5.000E-01 <y<  5.000E-01");
  EXPECT_NEAR(texts[5].Real(20), -e / 2 + e * (410 - 84) / 472.0, 1e-3);
  for (const Entity& t : texts) EXPECT_EQ(t.Get(8), "MURA0");
  EXPECT_EQ(texts[1].Get(62), "  8");
  // The frame, the title block and the customer lines close the drawing.
  const Entity* title = nullptr;
  for (const Entity& t : texts)
    if (t.Get(1).starts_with("JOB TITLE : ")) title = &t;
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->Get(1), "JOB TITLE : " + txt::Pad("A title", 80));
  EXPECT_EQ(texts.back().Get(1), txt::Pad("", 33));
  EXPECT_EQ(texts[texts.size() - 2].Get(1), txt::Pad("Customer one", 33));
  EXPECT_EQ(all[all.size() - 2].Get(0), "ENDSEC");
  EXPECT_EQ(all.back().Get(0), "EOF");
  EXPECT_EQ(all.back().g.size(), 1u);
}

TEST_F(DxfFile, PolygonFansColoursAndLayers) {
  Fresh(2, 1);
  Window(0, 10, 0, 10);
  const double px[12] = {0, 2, 3, 2, 0, -1, 1, 4, 5, 6, 7, 8};
  const double py[12] = {0, 0, 1, 2, 2, 1, 5, 5, 6, 7, 8, 9};
  Page([&] {
    DXFSOLID(px, py, 5, 4);
    DXFSOLID(px, py, 3, 20);   // no colour outside the palette
    DXFSOLID(px, py, 12, -1);  // every vertex is kept
    for (int32_t item = 1; item <= 12; ++item) {
      plps.nplitm = item;
      SETPEN(A(), IA(), item == 2 ? 1 : 15, 1);
      DEVPLOT(A(), IA(), 1, 1, kPenUp);
      DEVPLOT(A(), IA(), 2, 2, kPenDown);
    }
  });
  ASSERT_FALSE(ERRFLG());
  const std::vector<Entity> all = Parse();
  const std::vector<Entity> solids = Of(all, "SOLID");
  ASSERT_EQ(solids.size(), 2u + 1u + 5u);
  auto corners = [&](const Entity& s) {
    std::string out;
    for (int k = 0; k < 4; ++k) out += fmt::format("({:g},{:g})", s.Real(10 + k), s.Real(20 + k));
    return out;
  };
  // The pentagon: (P1, P2, P4, P3) and (P1, P4, P5, P5).
  EXPECT_EQ(corners(solids[0]), "(0,0)(2,0)(2,2)(3,1)");
  EXPECT_EQ(corners(solids[1]), "(0,0)(2,2)(0,2)(0,2)");
  EXPECT_EQ(solids[0].Get(62), "  9");
  EXPECT_EQ(solids[0].Get(8), "MURA1");
  EXPECT_EQ(corners(solids[2]), "(0,0)(2,0)(3,1)(3,1)");
  EXPECT_FALSE(solids[2].Has(62));
  EXPECT_FALSE(solids[3].Has(62));
  EXPECT_EQ(corners(solids.back()), "(0,0)(6,7)(8,9)(7,8)");  // P1, P10, P12, P11
  // One line per item: layers MURA1..MURA9, then MURA*; palette 1 gives 13.
  std::vector<Entity> lines;
  for (const Entity& l : Of(all, "LINE"))
    if (l.Real(10) == 1 && l.Real(21) == 2) lines.push_back(l);
  ASSERT_EQ(lines.size(), 12u);
  for (size_t k = 0; k < 12; ++k)
    EXPECT_EQ(lines[k].Get(8), k < 9 ? "MURA" + std::to_string(k + 1) : std::string("MURA*")) << k;
  EXPECT_EQ(lines[1].Get(62), " 13");
  EXPECT_EQ(lines[0].Get(62), "  7");
  // The frame and the axis scale stay on layer 0.
  EXPECT_EQ(Of(all, "LINE").back().Get(8), "MURA0");
}

TEST_F(DxfFile, LegendEntriesScaleBarAndAxisExponent) {
  Fresh(2, 1);
  Window(0, 0.004, 0, 0.004);
  const double e = 0.004;
  auto pageY = [&](double y) { return -0 + e * (y - 84) / 472; };
  Page([&] {
    LEGLINE(A(), IA(), "First entry", 3, 1, 30);
    PLTSCBAR(A(), IA(), 0.001);
  });
  ASSERT_FALSE(ERRFLG());
  const std::vector<Entity> texts = Of(Parse(), "TEXT");
  auto find = [&](const std::string& t) -> const Entity* {
    for (const Entity& x : texts)
      if (x.Get(1) == t) return &x;
    return nullptr;
  };
  const Entity* first = find("First entry");
  ASSERT_NE(first, nullptr);
  EXPECT_NEAR(first->Real(20), pageY(380), 1e-6);
  EXPECT_EQ(first->Get(62), " 12");
  EXPECT_EQ(first->Get(8), "MURA1");
  // a = 118 page units: log10(145/118) gives one division, m = 0.
  const Entity* label = find("  1E  0");
  ASSERT_NE(label, nullptr);
  EXPECT_NEAR(label->Real(20), pageY(350), 1e-6);
  // The axis exponent: the caret doubled into "**".
  EXPECT_NE(find("(*10**-2)"), nullptr);

  // The colour scale: value texts, two SOLID halves per level, edges in palette 0; then a
  // block key: caption and outline in palette 0, the box in the entry's colour.
  Page([&] {
    csleg = ColourScaleLegend{0, 3, 0, 0, 1};
    plmod.pltint = 1;
    LEGLINE(A(), IA(), std::string(27, ' '), 1, 1, 27);
    plmod.iblock = 1;
    LEGLINE(A(), IA(), "Block key", 4, 1, 30);
    plmod.iblock = 0;
  });
  const std::vector<Entity> legend = Parse();
  const std::vector<Entity> boxes = Of(legend, "SOLID");
  ASSERT_EQ(boxes.size(), 5u);
  const int32_t pens16[16] = {8, 13, 11, 12, 9, 14, 10, 15, 8, 5, 3, 4, 1, 6, 2, 7};
  for (int k = 0; k < 4; ++k) {
    const int32_t c = pens16[ContourColour(k == 0 ? 2 : k == 3 ? 4 : 3)];
    EXPECT_EQ(boxes[size_t(k)].Get(62), ff::I(c, 3)) << k;
  }
  EXPECT_EQ(boxes[4].Get(62), "  9");
  // Two level rows and the step clear of the last box, then the key.
  EXPECT_NEAR(boxes[4].Real(20), pageY(380 - 3 * 15 - 2), 1e-6);
  int values = 0, blockCaption = 0;
  for (const Entity& t : Of(legend, "TEXT")) {
    values += t.Get(1) == "        1.00E+00" || t.Get(1) == "        2.00E+00";
    if (t.Get(1) == "Block key") blockCaption += t.Get(62) == "  8";
  }
  EXPECT_EQ(values, 2);
  EXPECT_EQ(blockCaption, 1);

  // Slope mode: no step and limit lines; the first entry at 410.
  prg.islope = 1;
  Page([&] { LEGLINE(A(), IA(), "First entry", 3, 1, 30); });
  const std::vector<Entity> slope = Of(Parse(), "TEXT");
  EXPECT_TRUE(slope[0].Get(1).starts_with("MURA/SLOPE (Version "));
  int found = 0;
  for (const Entity& t : slope) {
    if (t.Get(1) != "First entry") continue;
    EXPECT_NEAR(t.Real(20), pageY(410), 1e-6);
    found += 1;
  }
  EXPECT_EQ(found, 1);
  prg.islope = 0;

  // Legends off: no head, no entries; the frame and the title block stay.
  plset.ilgoff = 1;
  Page([&] { LEGLINE(A(), IA(), "First entry", 3, 1, 30); });
  const std::vector<Entity> off = Of(Parse(), "TEXT");
  ASSERT_EQ(off.size(), 3u);
  EXPECT_TRUE(off[0].Get(1).starts_with("JOB TITLE : "));
}

TEST_F(DxfFile, CopyAfterSetPlotDxfWritesOneDrawingPerPlot) {
  Fresh(2, 1);
  RecordScreen(true);
  ASSERT_EQ(Code("set plot dxf 256"), 0);
  ASSERT_EQ(Code("plot grid boundary"), 0);
  const size_t before = s.Output().size();
  ASSERT_EQ(Code("copy out.dxf"), 0);
  EXPECT_NE(s.Output().find(" Plot data is for AutoCad Drawing Interchange File Format in 256 Colors\n", before),
            std::string::npos);
  RecordScreen(false);
  const std::vector<Entity> all = Parse("out.dxf");
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(Of(all, "EOF").size(), 1u);
  int grid = 0, boundary = 0;
  for (const Entity& l : Of(all, "LINE")) {
    grid += l.Get(8) == "MURA1";
    boundary += l.Get(8) == "MURA2";
    if (l.Get(8) != "MURA0") {
      EXPECT_EQ(l.Get(62), "255");  // the DXF default pen 15
    }
  }
  EXPECT_GT(grid, 0);
  EXPECT_GT(boundary, 0);
  std::vector<std::string> captions;
  for (const Entity& t : Of(all, "TEXT"))
    if (t.Get(8) != "MURA0") captions.push_back(t.Get(1));
  // Each item's caption and its length-scale bar.
  EXPECT_EQ(captions, (std::vector<std::string>{"Grid plot", "0", "  2E -1", "Boundary plot", "0", "  2E -1"}));
}

// A text far from the window stays in the drawing; one whose position no 4-byte real holds
// is left out rather than written as asterisks.
TEST_F(DxfFile, TextOutsideTheWindowKeepsReadablePositions) {
  Fresh(1, 1);
  Window(0, 1, 0, 1);
  Page([&] {
    TEXTSZ(A(), IA(), 1000, 0.5, 3, "Far");
    TEXTSZ(A(), IA(), 1e39, 0.5, 4, "Lost");
  });
  const std::string text = dir.Read("mura.eps");
  EXPECT_EQ(text.find("**"), std::string::npos);
  std::vector<std::string> texts;
  for (const Entity& t : Of(Parse(), "TEXT"))
    if (t.Get(8) != "MURA0") {
      texts.push_back(t.Get(1));
      EXPECT_EQ(t.Real(10), 1000.0);
    }
  EXPECT_EQ(texts, std::vector<std::string>{"Far"});
}

TEST_F(DxfFile, FailuresLongNamesAndStoppedPlots) {
  Fresh(2, 1);
  Window(0, 1, 0, 1);
  // The whole name is opened, not its first 32 characters; the report shows those.
  const std::string name = "a_plot_file_name_longer_than_thirty_two.dxf";
  gdev.plotfn = name;
  const std::string said = Page();
  ASSERT_FALSE(ERRFLG());
  EXPECT_NE(said.find("\n Plot data is being sent to a_plot_file_name_longer_than_thi\n"), std::string::npos) << said;
  EXPECT_EQ(Parse(name).back().Get(0), "EOF");
  EXPECT_EQ(access(name.substr(0, 32).c_str(), F_OK), -1);

  // A plot stopped by an error still ends its drawing; one stopped by ESC is dropped, and
  // the older file of its name stays as it was.
  for (const err::Code stop : {err::kBadKeyword, err::kEscape}) {
    SCOPED_TRACE(stop == err::kEscape ? "ESC" : "error");
    dir.Write("stop.dxf", "an older drawing\n");
    gdev.plotfn = "stop.dxf";
    cdev.ipldev = kDevDxf;
    PLOTOPEN(A(), IA());
    DEVPLOT(A(), IA(), 0.5, 0.5, kPenUp);
    RAISE(stop);
    PLOTEND(A(), IA(), 0);
    PLOTCLOS(A(), IA());
    cdev.ipldev = kDevRecord;
    CLRERR();
    EXPECT_EQ(PlotUnit(), nullptr);
    EXPECT_EQ(gdev.plotFileOpen, 0);
    if (stop == err::kEscape) {
      EXPECT_EQ(dir.Read("stop.dxf"), "an older drawing\n");
    } else {
      std::vector<Entity> stopped = Parse("stop.dxf");
      ASSERT_FALSE(stopped.empty());
      EXPECT_EQ(stopped.back().Get(0), "EOF");
      EXPECT_EQ(Of(stopped, "EOF").size(), 1u);
    }
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
      EXPECT_FALSE(e.path().filename().string().ends_with(".tmp")) << e.path();
  }

  // A file that cannot be opened: error 70, nothing left open.
  gdev.plotfn = "no/such/dir/p.dxf";
  cdev.ipldev = kDevDxf;
  PLOTOPEN(A(), IA());
  EXPECT_EQ(errs.iercod, 70);
  PLOTCLOS(A(), IA());
  cdev.ipldev = kDevRecord;
  CLRERR();
  EXPECT_EQ(gdev.plotFileOpen, 0);
  EXPECT_EQ(PlotUnit(), nullptr);
}

TEST_F(DxfFile, GridDrawingReadBackByEzdxf) {
  if (!HaveEzdxf()) GTEST_SKIP() << "python3 cannot import ezdxf (Debian package python3-ezdxf)";
  Fresh(2, 1);
  Window(-0.25, 2.25, -0.5, 1.5);
  auto items = [&] {
    SETPEN(A(), IA(), 1, 1);
    GRIDPLOT(A(), IA(), 1);
  };
  // The world points of the same drawing, recorded.
  SetPlotDevice(kDevDxf, &RecordingDevice());
  PlotRecordClear();
  Page(items);
  SetPlotDevice(kDevDxf, nullptr);
  std::vector<std::array<double, 4>> segments;
  double cx = 0, cy = 0;
  for (const PlotRecordLine& r : PlotRecordLines()) {
    if (r.op == "move") cx = r.v[0], cy = r.v[1];
    if (r.op != "draw") continue;
    segments.push_back({cx, cy, r.v[0], r.v[1]});
    cx = r.v[0], cy = r.v[1];
  }
  ASSERT_GE(segments.size(), 7u);
  const std::string script =
      "import ezdxf\n"
      "doc = ezdxf.readfile('mura.eps')\n"
      "for e in doc.modelspace():\n"
      "    if e.dxftype() == 'LINE' and e.dxf.layer == 'MURA1':\n"
      "        s, t = e.dxf.start, e.dxf.end\n"
      "        if min(s.x, t.x) < -0.25:\n"
      "            continue  # the scale bar in the legend column\n"
      "        print(e.dxf.color, repr(s.x), repr(s.y), repr(t.x), repr(t.y))\n";
  for (const auto& [set, colour] : {std::pair{0, 13}, std::pair{1, 170}}) {
    SCOPED_TRACE(set);
    hcd.idxf256 = set;
    Page(items);
    ASSERT_FALSE(ERRFLG());
    const std::string out = Python(script);
    std::vector<std::string> rows;
    for (size_t b = 0, e = 0; b < out.size(); b = e + 1) {
      e = out.find('\n', b);
      if (e == std::string::npos) e = out.size();
      rows.push_back(out.substr(b, e - b));
    }
    ASSERT_EQ(rows.size(), segments.size()) << out;
    for (size_t k = 0; k < rows.size(); ++k) {
      int c = 0;
      double v[4] = {};
      ASSERT_EQ(std::sscanf(rows[k].c_str(), "%d %lf %lf %lf %lf", &c, &v[0], &v[1], &v[2], &v[3]), 5) << rows[k];
      EXPECT_EQ(c, colour);
      for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(v[i], segments[k][size_t(i)], 5e-4 * std::max(1.0, std::abs(segments[k][size_t(i)]))) << k;
    }
  }
}

}  // namespace
