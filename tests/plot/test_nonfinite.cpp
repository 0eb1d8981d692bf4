// Plots that cannot be drawn whole: a model whose values went non-finite, and vectors
// scaled far past the window. What cannot be drawn is left out, the rest is drawn, every
// plot file holds finite numbers only and the PostScript pages render.
#include <cmath>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "graphics/plot_fixture.h"
#include "graphics/pspage.h"
#include "records/gridrec.h"
#include "testutil.h"

namespace {

// The file devices by their SET PLOT words, and the file each plot is copied to.
struct FileDevice {
  const char* set;
  const char* file;
  bool postscript;
};
constexpr FileDevice kFileDevices[] = {
    {"postscript", "c.eps", true}, {"postscript bw", "g.eps", true}, {"_rinter", "m.mf", false},
    {"hpgl", "h.hpg", false},      {"dxf", "d.dxf", false},          {"emf", "e.svg", false},
};

class NonFinitePlotTest : public PlotTest {
 protected:
  NonFinitePlotTest() { RecordScreen(true); }
  ~NonFinitePlotTest() override {
    if (PlotUnit() != nullptr) PLOTFCLOSE();
  }

  // The plot on the recording device: every number it received is finite. The recorded
  // lines of the kind before the plot's frame.
  std::vector<PlotRecordLine> Plotted(const std::string& line, const std::string& kind) {
    PlotRecordClear();
    EXPECT_EQ(Code(line), 0) << line;
    std::vector<PlotRecordLine> out;
    bool framed = false;
    for (const PlotRecordLine& r : PlotRecordLines()) {
      for (double v : r.v) EXPECT_TRUE(std::isfinite(v)) << line << ": " << r.op;
      framed = framed || r.op == "titleblock";
      if (!framed && r.op == kind) out.push_back(r);
    }
    return out;
  }

  // The last plot copied to each file device: no number that is not finite (DXF writes
  // such a real as a field of asterisks). The PostScript files are listed for Renders.
  void CopiesHoldFiniteNumbersOnly(const std::string& what) {
    static const std::regex kNotFinite(R"(\b[-+]?(nan|inf|infinity)\b|\*{11})", std::regex::icase);
    for (const FileDevice& d : kFileDevices) {
      SCOPED_TRACE(what + " copied to " + d.set);
      const std::string file = std::to_string(++copies) + d.file;
      ASSERT_EQ(Code(std::string("set plot ") + d.set), 0);
      ASSERT_EQ(Code("copy " + file), 0);
      const std::string text = dir.Read(file);
      EXPECT_GT(text.size(), 100u);
      std::smatch m;
      EXPECT_FALSE(std::regex_search(text, m, kNotFinite)) << "'" << m.str() << "' at byte " << m.position();
      if (d.postscript) pages += " " + file;
    }
    ASSERT_EQ(Code("set plot postscript"), 0);
  }
  // Ghostscript renders every PostScript file copied (nothing to check without it).
  void Renders() {
    if (std::system("test -x /usr/bin/gs") != 0) return;
    const std::string cmd = "/usr/bin/gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage" + pages + " > gs.log 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << dir.Read("gs.log");
  }

  int copies = 0;
  std::string pages;
  testutil::TempDir dir;
};

// A grid point's x velocity set past what the step can hold while stepping: the velocities,
// displacements and stresses of the left columns go non-finite, the rest of the model
// stays finite. Each plot leaves out the cells, strokes and arrows that touch them.
TEST_F(NonFinitePlotTest, AModelThatBlewUpIsPlottedWithoutItsNonFiniteParts) {
  const char* blowup = sizeof(Real) == 8 ? " xvel(1,4) = 1e300" : " xvel(1,4) = 1e30";
  s.Run(std::vector<std::string>{"grid 4 4", "model elastic", "prop dens 2000 bulk 2e9 shear 1e9", "fix x y j 1",
                                 "set grav 10", "step 3", "def fz", " while_stepping", blowup, "end", "step 5",
                                 "ini xvel 0", "step 5"});
  int nonFinite = 0, finite = 0;
  for (int j = 1; j <= 5; ++j)
    for (int i = 1; i <= 5; ++i) (std::isfinite(RWord(i, j, gw::XDISP)) ? finite : nonFinite) += 1;
  ASSERT_GT(nonFinite, 0);
  ASSERT_GT(finite, 10);

  struct Case {
    const char* plot;
    const char* kind;  // what the finite part of the model still draws
  } cases[] = {
      {"plot syy fill", "fill"},
      {"plot syy", "draw"},
      {"plot xdisp fill", "fill"},
      {"plot velocity", "draw"},
      {"plot displacement", "draw"},
      {"plot grid magnify", "draw"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Plotted(c.plot, c.kind).empty()) << c.plot;
    CopiesHoldFiniteNumbersOnly(c.plot);
  }
  Renders();
}

// A vector maximum so small that the arrows reach far beyond the window: each is drawn
// from the point up to the window's edge.
TEST_F(NonFinitePlotTest, VectorsScaledPastTheWindowAreCutAtItsEdge) {
  Fresh(3, 4);
  s.Run("initialize xvel 3 yvel 4 xdisp 3 ydisp 4");
  for (const char* plot : {"plot velocity max 1e-200", "plot displacement max 1e-300"}) {
    SCOPED_TRACE(plot);
    ASSERT_EQ(Plotted(plot, "draw").size(), 20u);  // one shaft per grid point
    // Each shaft from the window's upper or right edge back to its point, along (3, 4).
    double mx = 0, my = 0;
    for (const PlotRecordLine& r : PlotRecordLines()) {
      if (r.op == "titleblock") break;
      if (r.op == "move") mx = r.v[0], my = r.v[1];
      if (r.op != "draw") continue;
      const double px = r.v[0], py = r.v[1];
      EXPECT_TRUE(mx == pwl.xmax || my == pwl.ymax) << mx << " " << my;
      EXPECT_NEAR(4 * (mx - px) - 3 * (my - py), 0.0, 1e-9 * (pwl.xmax - pwl.xmin));
      EXPECT_GT(mx, px);
    }
    CopiesHoldFiniteNumbersOnly(plot);
  }
  Renders();
}

}  // namespace
