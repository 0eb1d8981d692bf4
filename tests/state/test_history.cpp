#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fmt/format.h"
#include "frame/datetime.h"
#include "frame/errors.h"
#include "frame/mainarray.h"
#include "frame/program.h"
#include "app/session.h"
#include "frame/text.h"
#include "frame/alloc.h"
#include "records/gridrec.h"
#include "grid/table.h"
#include "platform/terminal.h"
#include "records/mechstate.h"
#include "records/gpb.h"
#include "records/structrec.h"
#include "state/history.h"
#include "state/openout.h"
#include "talo/symtab.h"
#include "talo/talorec.h"
#include "testutil.h"

namespace {

namespace fs = std::filesystem;
using testutil::Count;
using testutil::SplitLines;

// A session in a fresh working directory (where the scratch file is made).
class History : public ::testing::Test {
 protected:
  testutil::TempDir dir;
  MuraSession s{200000};
  std::string Run(const std::string& lines) {
    errs.ierlst = 0;
    return s.Run(SplitLines(lines));
  }
  Real* A() const { return s.A(); }
  int32_t* IA() const { return s.IA(); }

  // Every sample of history n as (cycle, x, y).
  struct Sample {
    int32_t cycle;
    double x, y;
  };
  std::vector<Sample> Samples(int32_t n) {
    std::vector<Sample> out;
    int32_t state = 1, cycle = 0;
    double x = 0, y = 0;
    for (;;) {
      HISNEXT(A(), IA(), n, x, y, state, cycle);
      if (state != 0) break;
      out.push_back({cycle, x, y});
    }
    return out;
  }
  int32_t Number(int32_t slot) {
    for (int32_t l = hst.ihsnum; l != 0; l = IA()[l + hn::LINK])
      if (IA()[l + hn::INPUT] == 0 && IA()[l + hn::TARGET] == slot) return IA()[l + hn::NUMBER];
    return 0;
  }
  std::vector<std::string> ScratchFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.Path()))
      if (e.path().filename().string().rfind("QH", 0) == 0) names.push_back(e.path().filename());
    return names;
  }
};

// An elastic column under gravity, fixed at its base and on its sides in x, settles at
// its top by rho g H^2 / (2 M), M the constrained modulus; the history of the top
// displacement records it, sampled every nstep steps, and is written to the history file.
TEST_F(History, GravityColumnTopDisplacement) {
  const double rho = 2000, g = 10, K = 2e8, G = 1e8, H = 10;
  const std::string out = Run(
      "set message off;grid 2 10;model elastic;prop dens 2000 bulk 2e8 shear 1e8;set grav 10;"
      "fix x i 1;fix x i 3;fix y j 1;history nstep 50 ydisp i 1 j 11;history 3 unbal;"
      "solve sratio 1e-6");
  ASSERT_EQ(errs.ierlst, 0) << out;
  const std::vector<Sample> top = Samples(1);
  ASSERT_EQ(static_cast<int32_t>(top.size()), sc.ncycle / 50);
  for (size_t m = 0; m < top.size(); ++m) {
    EXPECT_EQ(top[m].cycle, 50 * static_cast<int32_t>(m + 1));
    EXPECT_EQ(top[m].x, top[m].cycle);
  }
  const double M = K + 4.0 * G / 3.0;
  const double settle = rho * g * H * H / (2.0 * M);
  EXPECT_NEAR(top.back().y, -settle, (kDoubleBuild ? 2e-5 : 2e-4) * settle);
  // The unbalanced force of the last sample is small against the column's weight per
  // grid point, and the extremes kept in the records bound every sample.
  const std::vector<Sample> unbal = Samples(3);
  ASSERT_EQ(unbal.size(), top.size());
  EXPECT_LT(unbal.back().y, 1e-3 * rho * g * 1.0 * 1.0);
  int32_t kind = 0, rec = 0;
  HISFIND(A(), IA(), 1, kind, rec);
  ASSERT_NE(rec, 0);
  for (const Sample& m : top) {
    EXPECT_GE(m.y, A()[rec + hr::VMIN]);
    EXPECT_LE(m.y, A()[rec + hr::VMAX]);
  }

  // The written file: the table of each listed history, the second one negated.
  Run("history write 1 -3");
  ASSERT_EQ(errs.ierlst, 0);
  std::ifstream file(fs::path(dir.Path()) / "mura.his");
  std::vector<std::string> lines;
  for (std::string l; std::getline(file, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 2 * (4 + top.size()));
  EXPECT_EQ(lines[0], "History  1 vs Number of Cycles");
  EXPECT_EQ(lines[1], std::string(34, '-'));
  EXPECT_EQ(lines[2], "   Number of Cyc.             Y displacement(   1,  11)");
  EXPECT_EQ(lines[3], "     ---------------------      ---------------------");
  // 7 blanks, the cycle in 17 columns, 10 blanks, the value in 17 columns.
  EXPECT_EQ(lines[4].substr(0, 24), "          5.0000000E+001");
  EXPECT_EQ(lines[4].size(), 51u);
  for (size_t m = 0; m < top.size(); ++m) {
    double c = 0, v = 0;
    std::istringstream(lines[4 + m]) >> c >> v;
    EXPECT_EQ(c, top[m].cycle);
    EXPECT_NEAR(v, top[m].y, 1e-7 * std::fabs(top[m].y));
    std::istringstream(lines[8 + top.size() + m]) >> c >> v;
    EXPECT_NEAR(v, -unbal[m].y, 1e-7 * std::fabs(unbal[m].y) + 1e-30);
  }
  EXPECT_EQ(lines[4 + top.size()], "History  3 vs Number of Cycles");
  EXPECT_EQ(lines[6 + top.size()], "   Number of Cyc.             Max.  unbal.  force");
}


// HISTORY WRITE TABLE puts its table in place of the old one only when it is whole: when
// a sample cannot be read, or the main array has no room for the points, the old table
// stays as it was.
TEST_F(History, WriteTableReplacesTheOldTableOnlyWhenWhole) {
  auto points = [&] {
    std::vector<std::pair<double, double>> out;
    int32_t header = 0;
    for (int32_t p = TABFIND(A(), IA(), 3, header); p != 0; p = IA()[p + tbp::LINK])
      out.emplace_back(A()[p + tbp::X], A()[p + tbp::Y]);
    return out;
  };
  const std::vector<std::pair<double, double>> old = {{0, 0}, {1, 1}};
  const struct {
    const char* what;
    void (*fail)(Real*, int32_t*);
    int32_t code;
  } cases[] = {
      {"the last sample lost",
       [](Real*, int32_t*) {
         ASSERT_EQ(ftruncate(hfs.scratch, static_cast<off_t>(hst.hslast - 1) * sizeof(Real)), 0);
       },
       err::kHistoryRead},
      {"no room for the points",
       [](Real* A, int32_t* IA) {
         // All but 10 entries of the array taken.
         int32_t taken = 0;
         GETMEM(A, IA, marr.mainsz - mp.mfree - 10, taken);
         ASSERT_NE(taken, 0);
       },
       err::kMemoryOverflow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Run("new;set message off;grid 1 1;model elastic;prop dens 1000 bulk 1e8 shear 1e8;history nstep 1 unbal;step 20;table 3 0,0 1,1");
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
    c.fail(A(), IA());
    Run("history write 1 table 3");
    EXPECT_EQ(errs.ierlst, c.code);
    EXPECT_EQ(points(), old);
  }
  // With every sample and room: the samples, in place of the old points.
  Run("new;set message off;grid 1 1;model elastic;prop dens 1000 bulk 1e8 shear 1e8;history nstep 1 unbal;step 20;table 3 0,0 1,1;"
      "history write 1 table 3");
  ASSERT_EQ(errs.ierlst, 0);
  const std::vector<Sample> unbal = Samples(1);
  std::vector<std::pair<double, double>> want;
  for (const Sample& m : unbal) want.emplace_back(m.x, static_cast<Real>(m.y));
  EXPECT_EQ(points().size(), 20u);
  EXPECT_EQ(points(), want);
}

// WRITE TABLE to a negative number, with and without negative tables standing: the samples
// go into the table asked for, the others are as they were, and no spare table is left.
TEST_F(History, WriteTableToANegativeNumber) {
  using Points = std::vector<std::pair<double, double>>;
  // Every table, by number, with its points.
  auto tables = [&] {
    std::vector<std::pair<int32_t, Points>> out;
    for (int32_t h = mp.itbpnt; h != 0; h = IA()[h + tbh::LINK]) {
      Points pts;
      for (int32_t p = IA()[h + tbh::FIRST]; p != 0; p = IA()[p + tbp::LINK])
        pts.emplace_back(A()[p + tbp::X], A()[p + tbp::Y]);
      out.emplace_back(IA()[h + tbh::NUMBER], pts);
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  const Points mine = {{1, 1}, {2, 2}};
  const struct {
    const char* tables;  // made before the write
    int32_t table;
    std::vector<int32_t> mineAt;  // the numbers that keep the points (1,1) (2,2)
  } cases[] = {
      {"", -1, {}},
      {"", -2, {}},
      {"table -1 1,1 2,2", -2, {-1}},
      {"table -1 1,1 2,2", -1, {}},
      {"table -2 1,1 2,2;table 5 1,1 2,2", -1, {-2, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tables) + " write to " + std::to_string(c.table));
    Run(std::string("new;set message off;grid 1 1;model elastic;prop dens 1000 bulk 1e8 shear 1e8;"
                    "history nstep 3 unbal;step 9;") + c.tables);
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
    Run("history write 1 table " + std::to_string(c.table));
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
    Points samples;
    for (const Sample& m : Samples(1)) samples.emplace_back(m.x, static_cast<Real>(m.y));
    ASSERT_EQ(samples.size(), 3u);
    std::vector<std::pair<int32_t, Points>> want = {{c.table, samples}};
    for (const int32_t n : c.mineAt) want.emplace_back(n, mine);
    std::sort(want.begin(), want.end());
    EXPECT_EQ(tables(), want);
  }
}

// Table 0 is no table: WRITE TABLE 0 gives the error of adding a point to it and leaves the
// tables as they were, with nothing kept that a SAVE would write.
TEST_F(History, WriteTableZeroIsRefused) {
  Run("set message off;grid 1 1;model elastic;prop dens 1000 bulk 1e8 shear 1e8;history nstep 1 unbal;step 6;table 3 0,0 1,1");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  const int32_t head = mp.itbpnt;
  const std::string out = Run("history write 1 table 0");
  EXPECT_NE(out.find(" *** requested table or item does not exist\n *** TALO compilation error\n"),
            std::string::npos) << out;
  EXPECT_EQ(mp.itbpnt, head);
  int32_t header = 0;
  TABFIND(A(), IA(), 0, header);
  EXPECT_EQ(header, 0);
  EXPECT_EQ(IA()[head + tbh::LINK], 0);  // table 3 alone: no spare left behind
}

// Refused lines, each in a fresh model: the error reported, and nothing left half made.
TEST_F(History, CommandErrors) {
  dir.Write("ramp.his", "ramp\n4 1.0\n1\n2\n3\n4\n");
  dir.Write("short.his", "short\n5 1.0\n1\n2\n");
  dir.Write("badcount.his", "bad\nmany 1.0\n1\n");
  struct Case {
    const char* prep;
    const char* line;
    int code;
  } cases[] = {
      {"", "history", 8},
      {"", "history nstep", 8},
      {"", "history nstep x", 2},
      {"", "history nstep 0", 2},  // sampling divides the step number by it
      {"", "history nstep -5", 2},
      {"grid 2 2", "history gpp i 1 j 1", 215},
      {"grid 2 2", "history temperature", 86},
      {"grid 2 2", "history xacc", 117},
      {"grid 2 2", "history vszz", 117},
      {"grid 2 2", "history gwtime", 78},
      {"grid 2 2", "history thtime", 86},
      {"grid 2 2", "history dytime", 117},
      {"grid 2 2", "history nonsense", 228},
      {"grid 2 2;model elastic", "history cohesion i 1 j 1", 228},
      {"grid 2 2", "history ex_1", 206},
      {"grid 2 2", "history node 3 xvel", 46},
      {"grid 2 2", "history element 2 axial", 184},
      {"grid 2 2", "history node", 8},
      {"grid 2 2", "history hyst bogus", 228},
      {"", "history hyst c0", 228},
      {"", "history read nofile.his", 16},
      {"", "history read short.his", 17},
      {"", "history read badcount.his", 17},
      {"", "history write table 3", 40},
      {"history unbal", "history write 1 vs 4 table 3", 40},
      {"history read ramp.his;history unbal", "history dump 2 vs 1", 147},
      {"history unbal", "history dump 1 color red", 0},
      {"history unbal", "history max 1 minimum", 8},
      {"history unbal", "history dump 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 &;"
                        " 21 22 23 24 25 26 27 28 29 30 31 32 33 34 35 36", 220},
  };
  for (const Case& c : cases) {
    MuraSession t(20000);
    errs.ierlst = 0;
    if (*c.prep) t.Run(SplitLines(c.prep));
    const int32_t nhist = hst.nhist;
    errs.ierlst = 0;
    const std::string out = t.Run(SplitLines(c.line));
    EXPECT_EQ(errs.ierlst, c.code) << c.prep << " | " << c.line << "\n" << out;
    EXPECT_EQ(hst.nhist, nhist) << c.line;
  }
  // Help lists the three dictionaries; the help word itself is then reported silently.
  MuraSession t(20000);
  const std::string out = t.Run("history ?");
  EXPECT_EQ(Count(out, "additional keywords available under history"), 3) << out;
  EXPECT_EQ(Count(out, "***"), 0) << out;
}

// User numbers: the lowest free one when none is given, a given one kept pending until the
// first history of the line, and a taken one replaced with a warning.
TEST_F(History, Numbering) {
  Run("grid 3 3;history 5 unbal xdisp i 2 j 3");
  EXPECT_EQ(Number(1), 5);
  EXPECT_EQ(Number(2), 1);
  Run("history 6 nstep 20 xvel i 1 j 1");
  EXPECT_EQ(Number(3), 6);
  EXPECT_EQ(hst.hnstep, 20);
  Run("history 2 crtime");  // numbers 1, 2, 5, 6 in use
  const std::string out = Run("history 2 sratio;history 0 gwtime");
  EXPECT_EQ(Number(5), 3);
  EXPECT_EQ(Count(out, " *** Warning! Bad or Repeated History Number.\n"
                       "     A New Number has been Assigned.\n"),
            1);
  EXPECT_EQ(errs.ierlst, 78);  // gwtime needs flow: refused before it is numbered
  Run("history 0 unbal");
  EXPECT_EQ(Number(6), 4);
  // Titles.
  auto title = [&](int32_t n) {
    int32_t kind = 0, rec = 0;
    HISFIND(A(), IA(), n, kind, rec);
    return HISTITLE(IA(), kind, rec, 35);
  };
  EXPECT_EQ(title(5), "Max.  unbal.  force                ");
  EXPECT_EQ(title(1), "X displacement(   2,   3)          ");
  EXPECT_EQ(title(6), "X velocity    (   1,   1)          ");
  EXPECT_EQ(title(2), "Creep-flow mech. time              ");
  EXPECT_EQ(title(3), "Solve ratio                        ");
  int32_t kind = 0, rec = 0;
  HISFIND(A(), IA(), 9, kind, rec);
  EXPECT_EQ(rec, 0);
}

// The value of one history, by kind and code, against the quantities it names.
TEST_F(History, Values) {
  Run("config extra 3;grid 2 2;model elastic;prop dens 2000 bulk 1e8 shear 5e7");
  int32_t sym = 0;
  int error = 0;
  TSYMFIND(A(), IA(), "abc", 1, sym, error);
  IA()[sym + tsym::TYPE] = tvt::REAL;
  A()[sym + tsym::VALUE] = static_cast<Real>(2.5);
  // Zone (1,1): sxx -30, syy -10, sxy 0, szz -5 in every triangle, pore pressure 2.
  const int32_t zs = GPINDEX(1, 1) + 1;
  for (int t = 0; t < 4; ++t) {
    A()[zs + gw::TRI_SXX(t)] = -30;
    A()[zs + gw::TRI_SYY(t)] = -10;
    A()[zs + gw::TRI_SXY(t)] = 0;
    A()[zs + gw::TRI_SZZ(t)] = -5;
  }
  A()[zs + gw::PP] = 2;
  // Zone (2,2): equal normal stresses, no shear: no principal direction.
  const int32_t zs2 = GPINDEX(2, 2) + 1;
  for (int t = 0; t < 4; ++t) {
    A()[zs2 + gw::TRI_SXX(t)] = -7;
    A()[zs2 + gw::TRI_SYY(t)] = -7;
  }
  const int32_t gp = GPINDEX(3, 2) + 1;
  A()[gp + gw::XVEL] = 3;
  A()[gp + gw::XLS] = 0.25;
  A()[gp + gw::XDISP] = -4;
  A()[GPINDEX(2, 1) + 1 + cfg.ofextra] = 11;  // ex_2 of (2,1)
  Run("history sxx syy szz sig1 sig2 angle esxx esyy eszz i 1 j 1;history angle i 2 j 2;"
      "history xvel x xdisp i 3 j 2;history density bulk i 1 j 1;history abc;"
      "history ex_2 i 2 j 1;history hyst c0 i 1 j 1");
  ASSERT_EQ(errs.ierlst, 0);
  struct Want {
    int32_t number;
    double value;
    const char* title;
  } wants[] = {
      {1, -30, "Ave. SXX      (   1,   1)"}, {2, -10, "Ave. SYY      (   1,   1)"},
      {3, -5, "Ave. SZZ      (   1,   1)"},  {4, -30, "Prin. stress 1(   1,   1)"},
      {5, -10, "Prin. stress 2(   1,   1)"}, {6, -90, "Prin. angle   (   1,   1)"},
      {7, -28, "Effective SXX (   1,   1)"}, {8, -8, "Effective SYY (   1,   1)"},
      {9, -3, "Effective SZZ (   1,   1)"},  {10, 0, "Prin. angle   (   2,   2)"},
      {11, 3, "X velocity    (   3,   2)"},  {12, 2.25, "X coordinate  (   3,   2)"},
      {13, -4, "X displacement(   3,   2)"}, {14, 2000, "Density       (   1,   1)"},
      {15, 1e8, "bulk          (  1,  1) PRP"}, {16, 2.5, "abc            (TALO)  "},
      {17, 11, "EX_ 2 (  2,  1)      "},     {18, 1.0, "  c0          (   1,   1)"},
  };
  for (const Want& w : wants) {
    int32_t kind = 0, rec = 0;
    HISFIND(A(), IA(), w.number, kind, rec);
    ASSERT_NE(rec, 0) << w.number;
    double v = 0;
    HISVAL(A(), IA(), rec, v);
    EXPECT_NEAR(v, w.value, 1e-6 * std::max(1.0, std::fabs(w.value))) << w.title;
    EXPECT_EQ(HISTITLE(IA(), kind, rec, 35), txt::Pad(w.title, 35));
  }
  // In creep the velocity is a displacement per creep step: divided by the step.
  sc.crdt = 0.5;
  int32_t kind = 0, rec = 0;
  HISFIND(A(), IA(), 11, kind, rec);
  double v = 0;
  HISVAL(A(), IA(), rec, v);
  EXPECT_NEAR(v, 6.0, 1e-6);
  // A property of a zone that no longer has the model reads 0.
  Run("model null i 1 j 1");
  HISFIND(A(), IA(), 15, kind, rec);
  HISVAL(A(), IA(), rec, v);
  EXPECT_EQ(v, 0.0);
}

// In-plane principal stresses: Mohr's circle of (sxx, syy, sxy).
// A history of a structural element or node whose record is deleted records 0 from then
// on, also once a new element or node takes the freed record, and also across SAVE and
// RESTORE: of the model made afterwards (binary and text), and of a file that still holds
// the freed record in the history (as files of earlier builds do), free or taken again.
TEST_F(History, DeletedStructuralRecordIsNeverReadAgain) {
  enum Mode { kPlain, kSavedAfter, kSavedAfterText, kOlderFile, kOlderFileTaken };
  struct Case {
    const char* kind;
    const char* chain;     // element 2 and node 2 carry a load after a few steps
    const char* quantity;  // of element 2
  };
  const Case cases[] = {
      {"cable", "begin 0.5 0.5 end 3.5 3.5 segment 3", "axial"},
      {"beam", "begin grid 1 3 end grid 5 3 segment 4", "shear"},
      {"liner", "begin grid 1 3 end grid 5 3 segment 4", "shear"},
  };
  for (const Case& c : cases) {
    for (Mode mode : {kPlain, kSavedAfter, kSavedAfterText, kOlderFile, kOlderFileTaken}) {
      SCOPED_TRACE(std::string(c.kind) + " mode " + std::to_string(mode));
      const std::string make = std::string("structure ") + c.kind + " " + c.chain + " prop 1";
      Run("new;set message off;set xform off;grid 4 4;model elastic;"
          "prop dens 2000 bulk 2e8 shear 1e8;fix x i 1;fix x i 5;fix y j 1;set grav 10;"
          "structure prop 1 e 2e11 area 1e-3 i 1e-6 height 0.1;"
          "structure prop 1 kbond 1e9 sbond 1e4 yield 1e5 ycomp 1e5;" +
          make + ";history nstep 5;history element 2 " + c.quantity + ";history node 2 ydisp;step 10");
      ASSERT_EQ(errs.ierlst, 0);
      auto bound = [&](int32_t number) {
        int32_t k = 0, rec = 0;
        HISFIND(A(), IA(), number, k, rec);
        return rec;
      };
      auto value = [&](int32_t number) {
        double v = 0;
        HISVAL(A(), IA(), bound(number), v);
        return v;
      };
      const int32_t element = IA()[bound(1) + hr::I], node = IA()[bound(2) + hr::I];
      ASSERT_EQ(IA()[element + se::NUMBER], 2);
      ASSERT_EQ(IA()[node + sn::NUMBER], 2);
      Run(std::string("structure ") + c.kind + " delete");
      if (mode == kOlderFile) {
        // What an earlier build left in the histories: the freed records.
        IA()[bound(1) + hr::I] = element;
        IA()[bound(2) + hr::I] = node;
        Run("save old.sav;new;restore old.sav");
      }
      Run(make);
      ASSERT_EQ(errs.ierlst, 0);
      // The newcomers that took the freed records.
      int32_t newElement = 0, newNode = 0;
      for (int32_t e = IA()[mp.istpnt + stb::ELEMS]; e != 0; e = IA()[e + se::LINK])
        if (e == element) newElement = IA()[e + se::NUMBER];
      for (int32_t n = IA()[mp.istpnt + stb::NODES]; n != 0; n = IA()[n + sn::LINK])
        if (n == node) newNode = IA()[n + sn::NUMBER];
      ASSERT_GT(newElement, 2);
      ASSERT_GT(newNode, 2);
      if (mode == kOlderFileTaken) {
        // An earlier build's file written now: the histories still hold the freed records,
        // which the newcomers have taken.
        IA()[bound(1) + hr::I] = element;
        IA()[bound(2) + hr::I] = node;
        Run("save old.sav;new;restore old.sav");
        ASSERT_EQ(errs.ierlst, 0);
      }
      if (mode == kSavedAfter || mode == kSavedAfterText) {
        const std::string form = mode == kSavedAfterText ? "on" : "off";
        Run("set xform " + form + ";save new.sav;new;set xform " + form + ";restore new.sav");
        ASSERT_EQ(errs.ierlst, 0);
      }
      Run("step 10;history element " + std::to_string(newElement) + " " + c.quantity +
          ";history node " + std::to_string(newNode) + " ydisp");
      ASSERT_EQ(errs.ierlst, 0);
      EXPECT_NE(value(3), 0.0);
      EXPECT_NE(value(4), 0.0);
      EXPECT_EQ(value(1), 0.0);
      EXPECT_EQ(value(2), 0.0);
      // Sampled at cycles 5 and 10 on the deleted records, at 15 and 20 on none.
      for (int32_t number : {1, 2}) {
        const std::vector<Sample> samples = Samples(number);
        ASSERT_EQ(samples.size(), 4u) << number;
        for (size_t k = 0; k < samples.size(); ++k)
          EXPECT_EQ(samples[k].y != 0.0, k < 2) << number << " " << k << " " << samples[k].y;
      }
    }
  }
}

TEST(HistoryPrincipal, MohrCircle) {
  const double r2 = std::sqrt(200.0);
  struct Case {
    double sxx, syy, sxy, smin, smax, angle;
  } cases[] = {
      {-10, -10, 0, -10, -10, 0}, {-30, -10, 0, -30, -10, -90}, {0, 0, 5, -5, 5, 45},
      {-20, 0, -10, -10 - r2, -10 + r2, -67.5}, {10, -10, 0, -10, 10, 0},
  };
  for (const Case& c : cases) {
    double smin = 0, smax = 0, angle = 0;
    PRIN2D(c.sxx, c.syy, c.sxy, smin, smax, angle);
    EXPECT_NEAR(smin, c.smin, 1e-12);
    EXPECT_NEAR(smax, c.smax, 1e-12);
    EXPECT_NEAR(angle, c.angle, 1e-12) << c.sxx << " " << c.syy << " " << c.sxy;
  }
}

// Scratch-file blocks: one per run that took samples, its header, and the histories made
// between runs, served only from the later blocks.
TEST_F(History, BlocksOfRuns) {
  Run("set message off;grid 2 2;history nstep 10 x i 2 j 1;step 50");
  Run("history y i 2 j 2;step 50");
  ASSERT_EQ(errs.ierlst, 0);
  const int32_t nh = hst.nhist;
  ASSERT_EQ(nh, 2);
  auto rec = [&](int32_t n) {
    double v = 0;
    HISRREC(A(), IA(), v, n);
    return v;
  };
  // Block 1: 5 samples of 1 history from cycle 10; block 2: 5 samples of 2 from cycle 60.
  EXPECT_EQ(rec(1), 5);
  EXPECT_EQ(rec(2), 1);
  EXPECT_EQ(rec(3), 10);
  EXPECT_EQ(rec(4), 10);
  const int32_t b2 = 4 + 5 * 1;
  EXPECT_EQ(rec(b2 + 1), 5);
  EXPECT_EQ(rec(b2 + 2), 2);
  EXPECT_EQ(rec(b2 + 3), 60);
  EXPECT_EQ(rec(b2 + 4), 10);
  EXPECT_EQ(hst.hslast, b2 + 4 + 5 * 2);
  const std::vector<Sample> x = Samples(1), y = Samples(2);
  ASSERT_EQ(x.size(), 10u);
  ASSERT_EQ(y.size(), 5u);
  EXPECT_EQ(x[5].cycle, 60);
  EXPECT_EQ(y[0].cycle, 60);
  EXPECT_EQ(y[4].cycle, 100);
  EXPECT_EQ(x[0].y, 1.0);
  EXPECT_EQ(y[0].y, 1.0);
  // A run without histories in the list writes its header with 0 histories per sample.
  Run("history reset;history nstep 5;step 10");
  EXPECT_EQ(rec(1), 2);
  EXPECT_EQ(rec(2), 0);
  EXPECT_EQ(rec(3), 105);
  EXPECT_EQ(rec(4), 5);
  EXPECT_EQ(hst.hslast, 4);
  // Records below 1 and beyond the file are refused.
  HISWREC(A(), IA(), 1.0, 0);
  EXPECT_EQ(errs.iercod, 41);
  CLRERR();
  double unread = 0;
  HISRREC(A(), IA(), unread, 1000);
  EXPECT_EQ(errs.iercod, 41);
  CLRERR();
}

// The cycles of a block are counted in 64 bits: an interval word near the integers' end
// gives cycles beyond them, never wrapped ones.
TEST_F(History, CyclesOfAHugeIntervalDoNotWrap) {
  Run("set message off;grid 2 2;history nstep 10 x i 2 j 1;step 30");
  ASSERT_EQ(errs.ierlst, 0);
  HISWREC(A(), IA(), 2.0e9, 4);
  ASSERT_FALSE(ERRFLG());
  const std::vector<Sample> x = Samples(1);
  ASSERT_EQ(x.size(), 3u);
  const double expected[] = {10.0, 2000000010.0, 4000000010.0};
  for (size_t k = 0; k < 3; ++k) EXPECT_EQ(x[k].x, expected[k]) << k;
  EXPECT_EQ(x[0].cycle, 10);
  EXPECT_EQ(x[2].cycle, std::numeric_limits<int32_t>::max());
}

// The scratch file: made in the working directory by the first HISTORY, deleted by HISTORY
// RESET, NEW and STOP; a failed write stops stepping with an error instead of losing samples.
TEST_F(History, ScratchFileLife) {
  Run("history unbal");
  ASSERT_EQ(hst.hsopen, 1);
  std::vector<std::string> names = ScratchFiles();
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].size(), 12u);
  EXPECT_EQ(names[0].substr(8), ".tmp");
  EXPECT_EQ(names[0].find_first_not_of("0123456789", 2), 8u);
  const std::string out = Run("history reset");
  EXPECT_NE(out.find("\n History traces have all been RESET\n\n"), std::string::npos) << out;
  EXPECT_TRUE(ScratchFiles().empty());
  EXPECT_EQ(hst.hsopen, 0);
  EXPECT_EQ(hst.ihspnt, 0);
  EXPECT_EQ(hst.ihsnum, 0);
  Run("history unbal");
  EXPECT_EQ(ScratchFiles().size(), 1u);
  Run("new");
  EXPECT_TRUE(ScratchFiles().empty());
  EXPECT_EQ(hst.hsopen, 0);
  Run("grid 2 2;history nstep 1 unbal");
  EXPECT_EQ(ScratchFiles().size(), 1u);
  // The descriptor now refuses writes.
  const int ro = open(hfs.scratchPath.c_str(), O_RDONLY);
  ASSERT_GE(ro, 0);
  ASSERT_GE(dup2(ro, hfs.scratch), 0);
  close(ro);
  const int32_t before = sc.ncycle;
  Run("set message off;step 10");
  EXPECT_EQ(errs.ierlst, 19);
  EXPECT_EQ(sc.ncycle, before + 1);
  Run("stop");
  EXPECT_TRUE(ScratchFiles().empty());
}

// When the scratch file cannot be made in the working directory it goes to the TEMP
// directory as "tmpfile" (the working directory when TEMP is empty), else to $TMPDIR under
// a name of its own; error 41 when that fails too.
TEST_F(History, ScratchFileFallback) {
  int h = 0, m = 0, sec = 0, flag = 0;
  GETTIME(h, m, sec, flag);
  const int now = h * 3600 + m * 60 + sec;
  for (int d = 0; d < 5; ++d) {
    const int t = (now + d) % 86400;
    dir.Write(fmt::format("QH{:02d}{:02d}{:02d}.tmp", t / 3600, t / 60 % 60, t % 60), "");
  }
  const char* old = std::getenv("TEMP");
  const std::string kept = old ? old : "";
  fs::create_directory(fs::path(dir.Path()) / "tmp");
  const std::string temp = (fs::path(dir.Path()) / "tmp").string();
  setenv("TEMP", temp.c_str(), 1);
  Run("history unbal");
  EXPECT_EQ(errs.ierlst, 0);
  EXPECT_EQ(hfs.scratchPath, temp + "/tmpfile");
  EXPECT_TRUE(fs::exists(temp + "/tmpfile"));
  Run("history reset");
  EXPECT_FALSE(fs::exists(temp + "/tmpfile"));
  dir.Write("tmp/tmpfile", "");
  const char* oldTmpdir = std::getenv("TMPDIR");
  const std::string keptTmpdir = oldTmpdir ? oldTmpdir : "";
  const fs::path system = fs::path(dir.Path()) / "system";
  fs::create_directory(system);
  setenv("TMPDIR", system.c_str(), 1);
  Run("history unbal");
  EXPECT_EQ(errs.ierlst, 0);
  EXPECT_EQ(fs::path(hfs.scratchPath).parent_path(), system);
  EXPECT_EQ(fs::path(hfs.scratchPath).filename().string().substr(0, 2), "QH");
  Run("history reset");
  EXPECT_TRUE(fs::is_empty(system));
  setenv("TMPDIR", (system / "missing").c_str(), 1);
  Run("history unbal");
  EXPECT_EQ(errs.ierlst, 41);
  EXPECT_EQ(hst.hsopen, 0);
  if (oldTmpdir)
    setenv("TMPDIR", keptTmpdir.c_str(), 1);
  else
    unsetenv("TMPDIR");
  setenv("TEMP", "", 1);
  Run("history unbal");
  EXPECT_EQ(errs.ierlst, 0);
  EXPECT_EQ(hfs.scratchPath, (fs::path(dir.Path()) / "tmpfile").string());
  if (old)
    setenv("TEMP", kept.c_str(), 1);
  else
    unsetenv("TEMP");
}

// A READ or R_INTEGRATE that fails (no file, a short file, no name, a file too large for
// memory) takes no number and leaves no record: the next history gets the number asked for
// without a warning, and each number shows its own series.
TEST_F(History, FailedReadTakesNoNumber) {
  dir.Write("good.his", "good series\n3 1.0\n10\n20\n30\n");
  dir.Write("short.his", "short\n5 1.0\n1\n2\n");
  dir.Write("huge.his", "huge\n900000 1.0\n1\n");
  struct Case {
    const char* line;
    int code;
  } fails[] = {{"history read 5 wrong.his", 16},    {"history read 5 short.his", 17},
               {"history read", 16},                {"history read 2 huge.his", 9},
               {"history r_integrate 1 short.his", 17}, {"history r_integrate 1 nofile.his", 16}};
  int32_t mfree = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (const Case& c : fails) {
      EXPECT_EQ((Run(c.line), errs.ierlst), c.code) << c.line;
      EXPECT_EQ(hst.ihsnum, 0) << c.line;
      EXPECT_EQ(mp.ihspin, 0) << c.line;
    }
    if (pass == 0) mfree = mp.mfree;
  }
  EXPECT_EQ(mp.mfree, mfree);  // the second round reuses what the first gave back
  std::string out = Run("history read 5 good.his");
  EXPECT_EQ(errs.ierlst, 0);
  EXPECT_EQ(out.find("Warning"), std::string::npos) << out;
  Run("history unbal");
  out = Run("history list");
  EXPECT_NE(out.find("    1   Out  Max.  unbal.  force"), std::string::npos) << out;
  EXPECT_NE(out.find("    5   Inp  good series"), std::string::npos) << out;
  EXPECT_EQ(Count(out, "Inp"), 1) << out;
  const std::vector<Sample> five = Samples(5);
  ASSERT_EQ(five.size(), 3u);
  EXPECT_NEAR(five[2].y, 30, 1e-6);
  int32_t kind = 0, rec = 0;
  for (int32_t n : {2, 3, 4}) {
    HISFIND(A(), IA(), n, kind, rec);
    EXPECT_EQ(rec, 0) << n;
  }
}

// Input histories: read, listed, integrated, interpolated at a time, copied into a table.
TEST_F(History, InputHistories) {
  dir.Write("ramp.his", "A ramp\n4 1.0\n10\n20 extra words\n30\n40\n");
  dir.Write("const.his", "constant\n3 1\n2\n2\n2\n");
  dir.Write("half.his", "half\n3 0.5\n1\n2\n3\n");
  std::string out = Run("history read ramp.his");
  EXPECT_NE(out.find("\n read history no.  1 from file ramp.his                         :\n\n"
                     "          A ramp\n\n"
                     " no. points =     4     time increment = 1.000E+00\n\n"),
            std::string::npos)
      << out;
  struct At {
    double t, v;
  } ats[] = {{0, 0}, {1, 10}, {2.5, 25}, {3.75, 37.5}, {4, 0}, {5, 0}, {-1, 0}};
  for (const At& a : ats) {
    double v = -1;
    HISATT(A(), IA(), 1, a.t, v);
    EXPECT_NEAR(v, a.v, 1e-6) << a.t;
  }
  double v = -1;
  Run("history unbal");
  HISATT(A(), IA(), 2, 1.0, v);  // not an input history
  EXPECT_EQ(v, 0.0);
  // R_INTEGRATE of a constant 2 times 3: the series 6 and its integral 3, 9, 15.
  out = Run("history r_integrate 3 const.his");
  EXPECT_NE(out.find("\n read history no. 3 from file const.his\n\n"
                     "          constant\n\n"
                     " no. points =     3     time increment = 1.000E+00\n\n"
                     " integrate and store as history no. 4\n\n"),
            std::string::npos)
      << out;
  const double series[] = {6, 6, 6}, integral[] = {3, 9, 15};
  const std::vector<Sample> s3 = Samples(3), s4 = Samples(4);
  ASSERT_EQ(s3.size(), 3u);
  ASSERT_EQ(s4.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(s3[k].y, series[k], 1e-6);
    EXPECT_NEAR(s4[k].y, integral[k], 1e-6);
    EXPECT_EQ(s4[k].x, k * 1.0);
    EXPECT_EQ(s4[k].cycle, k + 1);
  }
  out = Run("history list");
  EXPECT_NE(out.find("    1   Inp  A ramp"), std::string::npos) << out;
  EXPECT_NE(out.find("    4   Inp  (Integrated) constant"), std::string::npos) << out;
  // Listed on the time axis.
  Run("history read half.his");
  out = Run("history dump 5");
  EXPECT_NE(out.find("\nHistory  5\n" + std::string(34, '-') +
                     "\n   " + txt::Pad("     Time", 25) + "  half\n" +
                     "     ---------------------      ---------------------\n"
                     "          0.0000000E+000             1.0000000E+000\n"
                     "          5.0000000E-001             2.0000000E+000\n"
                     "          1.0000000E+000             3.0000000E+000\n"),
            std::string::npos)
      << out;
  // Into a table, negated, replacing the points the table had.
  Run("table 7 0,0 9,9 10,10 11,11");
  Run("history write -1 skip 2 table 7");
  ASSERT_EQ(errs.ierlst, 0);
  int32_t header = 0;
  int32_t p = TABFIND(A(), IA(), 7, header);
  std::vector<std::pair<double, double>> points;
  for (; p != 0; p = IA()[p + tbp::LINK]) points.emplace_back(A()[p + tbp::X], A()[p + tbp::Y]);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0], std::make_pair(1.0, -20.0));
  EXPECT_EQ(points[1], std::make_pair(3.0, -40.0));
  // An input history cannot be the abscissa.
  Run("history dump 2 vs 1");
  EXPECT_EQ(errs.ierlst, 147);
}

// The history file: opened once, appended to when it exists and nobody is asked, asked
// about at the keyboard; SET hisfile closes it.
TEST_F(History, HistoryFileOpening) {
  dir.Write("mura.his", "old line");
  Run("set message off;grid 1 1;history nstep 1 x i 2 j 1;step 2");
  std::string out = Run("history write 1");
  EXPECT_NE(out.find("\n Appending to existing file\n"), std::string::npos) << out;
  EXPECT_EQ(hfs.ihwopn, 1);
  Run("history write 1");
  std::string text = dir.Read("mura.his");
  EXPECT_EQ(text.rfind("old line\n\n\nHistory  1 vs Number of Cycles\n", 0), 0u) << text;
  EXPECT_EQ(Count(text, "History  1 vs"), 2);
  // Another file: the open one is closed first.
  Run("set hisfile other.his");
  EXPECT_EQ(hfs.ihwopn, 0);
  EXPECT_EQ(hfs.hisFile, nullptr);
  out = Run("history write 1");
  EXPECT_NE(out.find("\n Creating new file\n"), std::string::npos) << out;
  EXPECT_EQ(Count(dir.Read("other.his"), "History  1 vs"), 1);
  Run("set hisfile mura.his");
  // At the keyboard (the handler run directly, the line editor would read the keys):
  // keys other than the offered ones are ignored.
  auto typed = [&](const std::string& line) {
    const size_t before = s.Output().size();
    testutil::Tok(s, line);
    HISCMD(A(), IA());
    return s.Output().substr(before);
  };
  std::deque<int32_t> keys = {'x', 'C'};
  ConSetKeyQueue(&keys);
  out = typed("history write 1");
  EXPECT_NE(out.find("\r File Already Exists!\n Warning - if file is device do not use append!\n"
                     " A)ppend, O)verwrite, D)evice, or C)ancel? >"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(" File Operation Canceled\n"), std::string::npos);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(hfs.ihwopn, 0);
  EXPECT_EQ(Count(dir.Read("mura.his"), "History  1 vs"), 2);
  keys = {'o'};
  out = typed("history write 1");
  EXPECT_NE(out.find(" Deleting existing file\n"), std::string::npos) << out;
  EXPECT_EQ(dir.Read("mura.his").rfind("History  1 vs", 0), 0u);
  // Modes that overwrite ask the short question.
  keys = {'o'};
  std::FILE* f = nullptr;
  int32_t cancelled = 1;
  OPENOUT(A(), IA(), f, "other.his", cancelled, oom::BINARY);
  ConSetKeyQueue(nullptr);
  EXPECT_EQ(cancelled, 0);
  EXPECT_NE(s.Output().find("\r File Already Exists! O)verwrite or C)ancel? >"), std::string::npos);
  // A file open already is not opened again.
  std::FILE* g = nullptr;
  OPENOUT(A(), IA(), g, "other.his", cancelled, oom::TEXT);
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(g, nullptr);
  EXPECT_NE(s.Output().find(" *** Error, File Already Opened\n"), std::string::npos);
  OUTCLOSE(f);
  // A port name is opened as a device, without a question.
  dir.Write("lpt1", "");
  keys = {};
  ConSetKeyQueue(&keys);
  OPENOUT(A(), IA(), g, "lpt1", cancelled, oom::PLOTFILE);
  ConSetKeyQueue(nullptr);
  EXPECT_EQ(cancelled, 0);
  OUTCLOSE(g);
}

}  // namespace
