#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/errrept.h"
#include "flow/flow.h"
#include "fmt/format.h"
#include "frame/errors.h"
#include "frame/mainarray.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "app/session.h"
#include "frame/text.h"
#include "grid/recaddr.h"
#include "grid/table.h"
#include "models/modeltraits.h"
#include "frame/tokens.h"
#include "platform/terminal.h"
#include "cycle/cycle.h"
#include "records/mechstate.h"
#include "cycle/solvecommand.h"
#include "solver/testgrid.h"
#include "solver/threads.h"
#include "solver/timestep.h"
#include "records/gpb.h"
#include "state/history.h"
#include "talo/talo.h"
#include "testutil.h"

namespace {

using testutil::SplitLines;

// TALOCALL points run, as the test hook tcallhook sees them.
std::vector<int> g_points;
void Record(Real*, int32_t*, int point) { g_points.push_back(point); }

std::vector<int> Repeat(std::vector<int> v, int n) {
  std::vector<int> out;
  for (int k = 0; k < n; ++k) out.insert(out.end(), v.begin(), v.end());
  return out;
}

std::vector<int> Cat(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

class Cycle : public ::testing::Test {
 protected:
  MuraSession s{200000};
  void SetUp() override {
    g_points.clear();
    tcallhook = nullptr;
    prg.ibeep = 0;
  }
  std::string Run(const std::string& lines) { return s.Run(SplitLines(lines)); }
  // A stepping command. Flow stepping on a groundwater or two-phase grid without flow zones
  // stops at its flow time step (error 149), and one with flow zones is refused until the
  // flow sub-step is built; there the command only parses its options and the cycle is run
  // directly.
  std::string Steps(const std::string& cmd) {
    if ((cfg.igwflo == 0 && cfg.itpflo == 0) || cfg.iflowon == 0) return Run(cmd);
    const size_t before = s.Output().size();
    Run(cmd);
    EXPECT_EQ(errs.ierlst, 149) << cmd;
    errs.ierlst = 0;
    CYCLOOP(s.A(), s.IA());
    EXPECT_FALSE(ERRFLG());
    PAGECLR();
    return s.Output().substr(before);
  }
};

// The TALOCALL points of one step bracket its stages, so their sequence is the order of
// the step's actions under each configuration.
TEST_F(Cycle, OrderOfOneStep) {
  const std::vector<int> mech = {6, 7, 10, 11, 14, 15};
  const std::vector<int> mechFlow = {6, 7, 8, 9, 10, 11, 14, 15};
  struct Case {
    const char* lines;  // set-up lines before "step 1"
    bool special;       // a structure list exists, or (with flow) the unsaturated start
    std::vector<int> points;
  } cases[] = {
      {"grid 2 2", false, Cat({{0}, mech, {19, 18}})},
      {"grid 2 2;set mech off", false, {0, 19, 18}},
      {"grid 2 2", true, {0, 6, 7, 10, 11, 12, 13, 14, 15, 19, 18}},
      {"grid 2 2;set nmech 2", false, Cat({{0}, Repeat(mech, 2), {19, 18}})},
      {"config gwflow;grid 2 2;set ngw 2 nmech 2", false,
       Cat({{0}, Repeat({1, 2, 3}, 2), Repeat(mechFlow, 2), {19, 18}})},
      {"config gwflow;grid 2 2;set nfunstep 3", true,
       Cat({{0}, Repeat({1, 2}, 3), {3}, mechFlow, {19, 18}})},
      {"config gwflow;grid 2 2;set flow off", false, Cat({{0}, mechFlow, {19, 18}})},
      {"config tpflow;grid 2 2", false, Cat({{0, 1, 2, 3}, mechFlow, {19, 18}})},
      {"config thermal;grid 2 2;set thermal on nthermal 2", false,
       Cat({{0, 4, 5}, mech, {16, 17, 16, 17, 19, 18}})},
      {"config thermal;grid 2 2;set thermal on mech off", false, {0, 16, 17, 19, 18}},
  };
  for (const Case& c : cases) {
    Run("new;" + std::string(c.lines));
    if (c.special && cfg.igwflo != 0) {
      fset.ifunst = 1;
    } else if (c.special) {
      int32_t blk = 0;
      GETMEM(s.A(), s.IA(), 8, blk);
      mp.istpnt = blk;
    }
    g_points.clear();
    tcallhook = Record;
    Steps("step 1");
    tcallhook = nullptr;
    EXPECT_EQ(errs.ierlst, 0) << c.lines;
    EXPECT_EQ(g_points, c.points) << c.lines;
    mp.istpnt = 0;
  }
}

// SOLVE auto: once a mechanical sub-step has converged the rest are skipped and the next
// step runs twice the flow sub-steps; the ratio is back to its old value afterwards.
TEST_F(Cycle, AutomaticFlowRatio) {
  Run("config gwflow;grid 1 1;set nmech 3");
  tcallhook = Record;
  Steps("solve auto step 3");
  tcallhook = nullptr;
  const std::vector<int> mf = {6, 7, 8, 9, 10, 11, 14, 15};
  EXPECT_EQ(g_points, Cat({{0, 1, 2, 3}, mf, {19, 18},           // ngw 1
                           {0}, Repeat({1, 2, 3}, 2), mf, {19, 18},  // ngw 2
                           {0}, Repeat({1, 2, 3}, 4), mf, {19, 18}}));
  EXPECT_EQ(sc.ngw, 1);
  EXPECT_EQ(sc.iautor, 1);
}

// Each SOLVE limit ends the run with its own message; the first limit met wins.
TEST_F(Cycle, SolveLimits) {
  struct Case {
    const char* name;
    std::function<void()> set;
    int counter;
    const char* message;  // nullptr: the run goes on
  } cases[] = {
      {"ratio", [] { sc.ratmax = 1e-4; }, 2, "    Unbalanced force ratio is now below set limit"},
      // A ratio of 0 with forces unbalanced: measured against no zone force (a free body).
      {"ratio against nothing", [] { sc.ratmax = 0; }, 2, nullptr},
      {"ratio 0 in equilibrium", [] { sc.ratmax = 0; sc.unbmax = 0; sc.forclim = 0; }, 2,
       "    Unbalanced force ratio is now below set limit"},
      {"ratio not on the first step", [] { sc.ratmax = 1e-4; }, 1, nullptr},
      {"force before ratio", [] { sc.forclim = 100; sc.unbmax = 50; sc.ratmax = 1e-4; }, 3,
       "    Unbalanced force is now below set limit"},
      {"force limit 0 never ends", [] { sc.unbmax = 0; }, 2, nullptr},
      {"geometry", [] { gmratio = 0.1; }, 1, "    Bad Geometry minimum ratio is now below set limit"},
      {"clock", [] { sc.clocklim = -1; sc.ratmax = 1e-4; }, 2, "    Clock time has reached set limit"},
      {"no equilibrium test under auto", [] { sc.iautor = 1; sc.ratmax = 0; gmratio = 0; }, 2, nullptr},
      {"flow ratio", [] { sc.imechon = 0; cfg.igwflo = 1; cfg.iflowon = 1; flowrat = 1e-4; }, 2,
       "    Flow ratio is now below set limit"},
      {"flow ratio not with mechanics on", [] { cfg.igwflo = 1; cfg.iflowon = 1; flowrat = 0; }, 2, nullptr},
      {"thermal ratio", [] { sc.imechon = 0; cfg.itherm = 1; cfg.ithermon = 1; thermrat = 1e-4; }, 2,
       "    Thermal ratio is now below set limit"},
      {"temperature", [] { cfg.ithermon = 1; sc.dtempmx = 6; sc.templim = 5; }, 1,
       "               Temperature change is now above set limit"},
      {"mechanical age", [] { sc.iageon = 1; sc.agelim = 10; sc.crtime = 10; }, 1,
       "    Mech. Age (Problem time) has reached set limit"},
      {"noage", [] { sc.iageon = 0; sc.agelim = 10; sc.crtime = 20; }, 1, nullptr},
      {"fluid age", [] { sc.imechon = 0; cfg.iflowon = 1; sc.iageon = 1; sc.agelim = 1; sc.gwtime = 2; }, 1,
       "    Fluid Age (Problem time) has reached set limit"},
      {"thermal age", [] { sc.imechon = 0; cfg.ithermon = 1; sc.iageon = 1; sc.thtime = 0; }, 1,
       "    Thermal Age (Problem time) has reached set limit"},
      {"dynamic time, no equilibrium test",
       [] { cfg.idynon = 1; sc.idytlim = 1; sc.dytlim = 1; sc.dytime = 1; sc.ratmax = 0; gmratio = 0; }, 2,
       "    Dynamic Time has reached set limit"},
      {"dynamic time needs dynamic on", [] { sc.idytlim = 1; sc.dytime = 1; }, 2, nullptr},
  };
  for (const Case& c : cases) {
    sc = SolveControl{};
    cfg = ConfigRecord{};
    sc.unbmax = 1e6;
    sc.ratmax = 1;
    gmratio = 0.5;
    flowrat = thermrat = 1;
    vunbavg = vunbmax = 1;
    CLOCKSTART();
    c.set();
    int32_t alt = 0;
    const size_t before = s.Output().size();
    const int stop = SOLVELIM(s.A(), s.IA(), c.counter, alt);
    const std::string out = s.Output().substr(before);
    EXPECT_EQ(stop, c.message ? 1 : 0) << c.name;
    EXPECT_EQ(out, c.message ? std::string(c.message) + "\n" : "") << c.name;
  }
  // Fast flow: the run ends on the second step (not necessarily the next) on which the
  // volume conditions hold.
  sc = SolveControl{};
  cfg = ConfigRecord{};
  sc.ifastfl = 1;
  vunbmax = 0.001;
  vunbavg = 0.0001;
  sc.ratmax = 1e-4;
  gmratio = 0.5;
  int32_t alt = 0;
  EXPECT_EQ(SOLVELIM(s.A(), s.IA(), 5, alt), 0);
  vunbmax = 1;
  EXPECT_EQ(SOLVELIM(s.A(), s.IA(), 6, alt), 0);
  vunbmax = 0.001;
  const size_t before = s.Output().size();
  EXPECT_EQ(SOLVELIM(s.A(), s.IA(), 9, alt), 1);
  EXPECT_EQ(s.Output().substr(before), "    Unbalanced volume ratio is now below set limit\n");
  sc = SolveControl{};
  cfg = ConfigRecord{};
}

// Elapsed minutes of a long SOLVE: every midnight passed adds a day.
TEST(Clock, AcrossMidnights) {
  scmd = SolveCommand{};
  scmd.iclock0[0] = 23;
  scmd.iclkhr = 23;
  EXPECT_DOUBLE_EQ(CLOCKMIN(23, 30, 30), 30.5);
  EXPECT_DOUBLE_EQ(CLOCKMIN(1, 0, 0), 120);
  EXPECT_DOUBLE_EQ(CLOCKMIN(12, 0, 0), 13 * 60);
  EXPECT_DOUBLE_EQ(CLOCKMIN(0, 30, 0), 25.5 * 60);
  EXPECT_DOUBLE_EQ(CLOCKMIN(23, 0, 0), 48 * 60);
  scmd = SolveCommand{};
}

// Arguments of STEP, CYCLE and SOLVE: steps taken, words set and errors.
TEST_F(Cycle, Arguments) {
  testutil::TempDir dir;  // SOLVE fos may leave its files in the working directory
  struct Case {
    const char* lines;
    int steps;  // steps taken by the last line
    int code;   // error reported, 0 for none
    std::function<bool()> check;
  } cases[] = {
      {"step 5", 5, 0, nullptr},
      {"cycle 3", 3, 0, nullptr},
      {"step", 0, 0, nullptr},
      {"step 0", 0, 0, nullptr},
      {"step x", 0, 2, nullptr},
      {"step -2", 0, 0, nullptr},
      {"solve step 4 sratio -1", 4, 0, [] { return sc.steplim == 4 && sc.sratlim == -1; }},
      {"solve update 0 step 2 sratio -1", 2, 0, [] { return scmd.nupdat == 1; }},
      {"solve update 500 step 1", 1, 0, [] { return scmd.nupdat == 100; }},
      {"solve bogus", 0, 4, nullptr},
      {"solve force", 0, 8, nullptr},
      {"solve force x", 0, 3, nullptr},
      {"solve step 2.5", 0, 2, nullptr},
      {"solve dytime 1", 0, 117, [] { return sc.idytlim == 0; }},
      {"solve age 1e3 noage step 1", 1, 0, [] { return sc.agelim == 1000 && sc.iageon == 0; }},
      {"solve auto step 1", 1, 0, [] { return sc.iautor == 1; }},
      {"solve auto off step 1", 1, 0, [] { return sc.iautor == 0; }},
      {"solve auto maybe", 0, 4, nullptr},
      {"solve implicit omega 0.5 synch clock 5 temperature 7 step 1 &;munb 0.2 aunb 0.3 geom 0.1", 1, 0,
       [] {
         return sc.implic == 1 && sc.omegaw == Real(0.5) && sc.isynch == 1 && sc.clocklim == 5 &&
                sc.templim == 7 && sc.munblim == Real(0.2) && sc.aunblim == Real(0.3) &&
                sc.geomlim == Real(0.1);
       }},
      {"set synch on;step 1", 1, 0, [] { return sc.isynch == 0; }},
      {"new;config dynamic;grid 2 2;set crdt 10;step 1", 0, 153, nullptr},
      {"solve continue", 0, 0, nullptr},
      {"model elastic;prop shear 1e7 bulk 2e7 dens 2000;solve fos", 0, 212, [] { return scmd.ifos == 1 && job.imsgon == 1; }},
      {"model elastic;prop shear 1e7 bulk 2e7 dens 2000;solve elastic", 0, 13, [] { return sc.ielast == 0; }},
  };
  for (const Case& c : cases) {
    Run("new;grid 2 2");
    // The last command, with the lines it continues ("&").
    const std::vector<std::string> lines = SplitLines(c.lines);
    size_t first = lines.size() - 1;
    while (first > 0 && lines[first - 1].back() == '&') --first;
    if (first > 0) s.Run(std::vector<std::string>(lines.begin(), lines.begin() + first));
    errs.ierlst = 0;
    const int before = sc.ncycle;
    s.Run(std::vector<std::string>(lines.begin() + first, lines.end()));
    EXPECT_EQ(sc.ncycle - before, c.steps) << c.lines;
    EXPECT_EQ(errs.ierlst, c.code) << c.lines;
    if (c.check) {
      EXPECT_TRUE(c.check()) << c.lines;
    }
  }
  // A second SOLVE elastic after a completed one is refused and is no longer a SOLVE.
  sc.ielast = 2;
  Run("solve elastic");
  EXPECT_EQ(errs.ierlst, 216);
  EXPECT_EQ(prg.isolve, 0);
}

// A step limit below 1, from SET or from SOLVE, is kept: every SOLVE then takes no step
// and runs no set-up (these zones would fail it). A limit of 0 says so in one line; a
// negative one prints the heading and the end line of a run of no step.
TEST_F(Cycle, StepLimitBelowOneTakesNoStep) {
  struct Case {
    const char* lines;
    double steplim;
    bool lines_shown;
  } cases[] = {
      {"set step 0;solve", 0, false},
      {"set step -1;solve", -1, true},
      {"solve step 0", 0, false},
      {"solve", 0, false},  // a later bare SOLVE says it again
      {"solve step -3", -3, true},
      {"solve", -3, true},  // the limit of the line before
      {"solve sratio 1e-4", -3, true},
  };
  Run("grid 2 2;model elastic");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    errs.ierlst = 0;
    const std::string out = Run(c.lines);
    EXPECT_EQ(sc.ncycle, 0);
    EXPECT_EQ(sc.steplim, c.steplim);
    EXPECT_EQ(errs.ierlst, 0) << out;
    EXPECT_EQ(out.find("    Step       force     Ratio\n") != std::string::npos, c.lines_shown) << out;
    EXPECT_EQ(out.find("    Step       0    ") != std::string::npos, c.lines_shown) << out;
    EXPECT_EQ(testutil::Count(out, "    Step limit is 0 - no step taken\n"), c.steplim == 0 ? 1 : 0)
        << out;
  }
  // With a limit of 1 or more SOLVE steps again (and its set-up runs).
  Run("set step 3;solve");
  EXPECT_EQ(errs.ierlst, 15);  // zero density, found by the set-up
  Run("prop bulk 1e8 shear 1e8 dens 1000;solve sratio -1");
  EXPECT_EQ(sc.ncycle, 3);
}

// Intervals of 0 (or below) must not stop the step loop: they act every step.
TEST_F(Cycle, ZeroIntervals) {
  const std::string out = Run("grid 2 2;set large update 0 ncwrite 0;step 3");
  EXPECT_EQ(sc.ncycle, 3);
  EXPECT_NE(out.find("\r       3"), std::string::npos);
  testutil::TempDir dir;  // the history scratch file is made in the working directory
  Run("history unbal");
  ASSERT_EQ(hst.hsopen, 1);
  hst.hnstep = 0;  // HISTORY refuses it; the step loop must not divide by it either
  Run("set update -4 ncwrite -1;step 2");
  EXPECT_EQ(sc.ncycle, 5);
}

// Heading, progress lines every ncwrite steps (status lines), the limit message and the
// end line.
TEST_F(Cycle, ProgressTable) {
  const std::string out = Run("grid 2 2;set ncwrite 2;solve step 5 sratio -1");
  const std::string want =
      "          Unbalanced     Equil\n"
      "    Step       force     Ratio\n"
      "\r       2   0.000E+00 0.000E+00"
      "\r       4   0.000E+00 0.000E+00";
  EXPECT_NE(out.find(want), std::string::npos) << out;
  EXPECT_NE(out.find("    Number of steps has reached set limit\n    Step       5    "),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("\r       5"), std::string::npos);
  // A creep run: whole lines with the time and its step; the end lines give the time.
  const std::string creep = Run("set crdt 2 ncwrite 1;step 1");
  EXPECT_NE(creep.find("          Unbalanced     Equil     Problem    Timestep\n"
                       "    Step       force     Ratio        time\n"
                       "\r       6   0.000E+00 0.000E+00   2.000E+00   2.000E+00"),
            std::string::npos)
      << creep;
  EXPECT_NE(creep.find("    Mech.time =  2.000E+00\n"), std::string::npos) << creep;
  // Columns prepared for flow and heat; fast flow shows the unbalanced volumes; a dynamic
  // run has whole lines.
  struct Head {
    const char* lines;
    const char* table;  // heading and first progress line
  } heads[] = {
      {"new;config gwflow;grid 1 1",
       "          Unbalanced     Equil   Flow Time  NMECH    NGW\n"
       "    Step       force     Ratio\n"
       "\r       1   0.000E+00 0.000E+00   0.000E+00      1      1"},
      // (no zone stress level to compare with: the average ratio is 1)
      {"new;config gwflow;grid 1 1;set fastflow on",
       "             Av. unb   Max unb   Flow Time  NMECH    NGW\n"
       "    Step      volume    volume\n"
       "\r       1   1.000E+00 0.000E+00   0.000E+00      1      1"},
      // (no thermal zone: the thermal step is 0.8 times the single-precision 1e20)
      {"new;config thermal;grid 1 1",
       "          Unbalanced     Equil                           Therm. Time\n"
       "    Step       force     Ratio\n"
       "\r       1   0.000E+00 0.000E+00                             8.000E+19"},
  };
  for (const Head& h : heads) {
    Run(h.lines);
    vunbavg = vunbmax = 0;  // results of the flow step, kept from earlier runs
    Run("set ncwrite 1");
    const std::string table = Steps("step 1");
    EXPECT_NE(table.find(h.table), std::string::npos) << h.lines << "\n" << table;
  }
  // A dynamic run: whole lines with the dynamic time and step (the step asked for).
  Run("new;config dynamic;grid 1 1;model elastic;prop bulk 1e8 shear 3e7 dens 2000;"
      "set dynamic on;set dydt 1e-5;set ncwrite 1");
  const std::string dyn = Run("step 1");
  EXPECT_EQ(sc.ncycle, 1);
  EXPECT_NE(dyn.find("          Unbalanced     Equil     Problem    Timestep\n"
                     "    Step       force     Ratio        time\n"
                     "\r       1   0.000E+00 0.000E+00   1.000E-05   1.000E-05"),
            std::string::npos)
      << dyn;
  Run("new");
  // SET message off: no table at all.
  EXPECT_EQ(Run("set message off;step 1").find("Step"), std::string::npos);
}

// ESC stops the run; a CALL file being read is paused and STEP continue runs the rest.
TEST_F(Cycle, EscapeStopsAndContinueResumes) {
  Run("grid 2 2");
  std::deque<int32_t> keys;
  static std::deque<int32_t>* queue;
  queue = &keys;
  tcallhook = [](Real*, int32_t*, int point) {
    if (point == 0 && sc.ncycle == 4) queue->push_back(27);
  };
  ConSetKeyQueue(&keys);
  auto command = [&](const char* line, int solve) {
    tok.inplin = txt::Pad(line, 80);
    TOKENIZE(s.A(), s.IA());
    prg.isolve = solve;
    const size_t before = s.Output().size();
    STEPCMD(s.A(), s.IA());
    return s.Output().substr(before);
  };
  prg.ikbinp = 0;  // as if the line came from a CALL file
  std::string out = command("step 10", 0);
  EXPECT_EQ(sc.ncycle, 4);
  EXPECT_EQ(scmd.nstleft, 6);
  EXPECT_NE(out.find("    Calculation stopped from keyboard\n"
                     " Processing has been paused\n"
                     " type CONTINUE to resume\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(prg.ipause, 1);
  EXPECT_EQ(prg.ikbinp, 1);
  EXPECT_FALSE(ERRFLG());
  out = command("step continue", 0);
  EXPECT_EQ(sc.ncycle, 10);
  EXPECT_EQ(prg.ipause, 0);
  EXPECT_EQ(prg.ikbinp, 0);  // the file is read again
  // At the keyboard: no pause; SOLVE continue keeps the limits of the stopped SOLVE.
  prg.ikbinp = 1;
  tcallhook = [](Real*, int32_t*, int point) {
    if (point == 0 && sc.ncycle == 12) queue->push_back(27);
  };
  out = command("solve step 5 sratio -1", 1);
  EXPECT_EQ(sc.ncycle, 12);
  EXPECT_EQ(out.find("Processing has been paused"), std::string::npos);
  out = command("solve force -1 continue step 1", 1);
  EXPECT_EQ(sc.ncycle, 15);
  EXPECT_EQ(sc.forclim, -1);
  EXPECT_EQ(sc.steplim, 5);
  EXPECT_NE(out.find("    Number of steps has reached set limit\n"), std::string::npos) << out;
  ConSetKeyQueue(nullptr);
  tcallhook = nullptr;
}

// Automatic creep step: after nlatcy steps without a change the step follows the
// unbalanced force, the velocities are rescaled with it and every change is logged.
TEST_F(Cycle, AutomaticCreepStep) {
  Run("grid 2 2");
  Real* A = s.A();
  int32_t* IA = s.IA();
  const int32_t g = GPREC(2, 2);
  sc.crdt = 1000;
  A[g + gw::XVEL] = 2;
  sc.ncycle = 100;
  struct Case {
    int32_t since;  // nsincdt before the call
    double unb, crdt, vel;
    int32_t sinceAfter, nodes;
  } cases[] = {
      {98, 2e5, 1000, 2, 99, 0},   // latency not reached
      {99, 2e5, 500, 1, 0, 1},     // above fobu: max(mindt, 0.5 x 1000)
      {99, 5e4, 500, 1, 100, 1},   // between fobl and fobu: no change, tested again
      {100, 5e4, 500, 1, 101, 1},
      {200, 10, 1000, 2, 0, 2},    // below fobl: min(maxdt, 2 x 500)
      {99, 2e5, 500, 1, 0, 3},
      {99, 2e5, 250, 0.5, 0, 4},
      {99, 2e5, 125, 0.25, 0, 5},
      {99, 2e5, 100, 0.2, 0, 6},   // held at mindt
      {99, 2e5, 100, 0.2, 100, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unb);
    sc.nsincdt = c.since;
    sc.unbmax = static_cast<Real>(c.unb);
    ++sc.ncycle;
    AUTODT(A, IA, 0);
    EXPECT_EQ(sc.crdt, Real(c.crdt));
    EXPECT_NEAR(A[g + gw::XVEL], c.vel, 1e-6);
    EXPECT_EQ(sc.nsincdt, c.sinceAfter);
    int nodes = 0;
    for (int32_t n = mp.idtpnt; n != 0; n = IA[n + dtw::OLDER]) ++nodes;
    EXPECT_EQ(nodes, c.nodes);
  }
  // Newest first; the newest links back to the oldest, each older node to its successor.
  const int32_t newest = mp.idtpnt;
  EXPECT_EQ(IA[newest + dtw::CYCLE], 109);
  EXPECT_EQ(A[newest + dtw::STEP], 100);
  int32_t oldest = newest;
  while (IA[oldest + dtw::OLDER] != 0) oldest = IA[oldest + dtw::OLDER];
  EXPECT_EQ(IA[newest + dtw::NEWER], oldest);
  EXPECT_EQ(IA[oldest + dtw::CYCLE], 102);
  EXPECT_EQ(A[oldest + dtw::STEP], 500);
  EXPECT_EQ(IA[IA[newest + dtw::OLDER] + dtw::NEWER], newest);
  // With flow on the step is held to the flow step kept at the command's start.
  cfg.iflowon = 1;
  sc.nsincdt = 99;
  sc.unbmax = 10;
  AUTODT(A, IA, 150);
  EXPECT_EQ(sc.crdt, 150);
  EXPECT_EQ(sc.flowdt, 150);
  cfg.iflowon = 0;
}

// An error raised inside a step does not cut the step short: the run stops after the
// step's last point.
TEST_F(Cycle, ErrorStopsAfterTheStep) {
  Run("grid 2 2");
  tcallhook = [](Real*, int32_t*, int point) {
    g_points.push_back(point);
    if (point == 0 && sc.ncycle == 2) RAISE(err::kTaloCompile);
  };
  Run("step 5");
  tcallhook = nullptr;
  EXPECT_EQ(sc.ncycle, 2);
  EXPECT_EQ(errs.ierlst, 206);
  EXPECT_EQ(g_points.back(), 18);
  EXPECT_EQ(std::count(g_points.begin(), g_points.end(), 14), 2);
}

// Static large-strain steps on unit zones whose increments carry grid points onto or past
// their neighbours. The zone kernel works at the corners' middle positions x - v/2: a row
// 2 moving up at 2 lies there on row 1 (zone (1,1) flat). A row 2 moving down at 1.9 leaves
// zone (1,2) sound midway, but the step's own move takes row 3 below row 2. Either way the
// step ends the run with bad geometry naming the zone, leaves every value finite, and the
// next STEP refuses the grid again.
TEST_F(Cycle, LargeStrainStepThatFlattensAZoneEndsWithBadGeometry) {
  const std::string elastic = "model elastic;prop dens 2000 bulk 2e8 shear 1e8;set large;";
  const struct Case {
    const char* what;
    std::string lines;
    int i, j;
    bool inverted;  // zone (i,j) is inside out after the step
  } cases[] = {
      {"row 2 onto row 1 midway", "grid 2 2;" + elastic + "ini yvel 0 var 0 2 j 1 2", 1, 1, false},
      {"a longer row", "grid 4 2;" + elastic + "ini yvel 2 j 2", 1, 1, false},
      {"axisymmetric", "config axi;grid 2 2;" + elastic + "ini yvel 0 var 0 2 j 1 2", 1, 1, false},
      {"Mohr-Coulomb zones through a polygon range",
       "grid 3 3;model mohr;prop dens 2000 bulk 1e8 shear 5e7 fric 30 coh 1e4 tens 1e4;"
       "table 14 1.44 0.49 0.81 0.25 0.24 0.04 0.87 1.70 0.39 1.89 1.31 -0.06;"
       "ini yvel 1e-3 var 0 2 region table 14;set large",
       1, 1, false},
      {"row 3 below row 2 after the move", "grid 2 2;" + elastic + "ini yvel -1.9 j 2", 1, 2, true},
      {"axisymmetric, after the move", "config axi;grid 2 2;" + elastic + "ini yvel -1.9 j 2", 1, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Run("new");
    Run(c.lines);
    ASSERT_EQ(errs.ierlst, 0);
    const std::string out = Run("step 3");
    EXPECT_EQ(errs.ierlst, 21);
    EXPECT_NE(out.find(fmt::format(" *** Bad geometry ... impossible to continue: zone{:4},{:4}\n", c.i, c.j)),
              std::string::npos)
        << out;
    EXPECT_EQ(sc.ncycle, 1);
    const Real* A = s.A();
    for (int j = 1; j <= grd.jzones + 1; ++j) {
      for (int i = 1; i <= grd.izones + 1; ++i) {
        const int32_t r = GPREC(i, j);
        for (int w : {gw::XLS, gw::YLS, gw::XVEL, gw::YVEL, gw::XDISP, gw::YDISP})
          EXPECT_TRUE(std::isfinite(A[r + w])) << i << "," << j << " word " << w;
        if (i > grd.izones || j > grd.jzones) continue;
        for (int w = gw::SIG; w <= gw::DENS; ++w) EXPECT_TRUE(std::isfinite(A[r + w])) << i << "," << j << " word " << w << " " << A[r + w];
      }
    }
    auto y = [&](int i, int j) { return double(A[GPREC(i, j) + gw::Y]) + A[GPREC(i, j) + gw::YLS]; };
    if (c.inverted) {
      EXPECT_LT(y(c.i, c.j + 1), y(c.i, c.j));
    }
    Run("step 1");
    EXPECT_EQ(errs.ierlst, 21);
  }
  // Row 2 held at 1/64 a step towards row 1 lays zone (1,1) flat at the end of step 64,
  // exactly: the check left out while the moves cannot flatten a triangle still stops
  // that step, also with the masses kept over the whole run.
  for (const char* update : {"", "set update 1000;"}) {
    SCOPED_TRACE(update);
    Run(std::string("new;grid 2 2;") + elastic + update +
        "fix x;fix y j 1;fix y j 3;fix y j 2;ini yvel -0.015625 j 2");
    const std::string out = Run("step 100");
    EXPECT_EQ(errs.ierlst, 21);
    EXPECT_NE(out.find(" *** Bad geometry ... impossible to continue: zone   1,   1\n"), std::string::npos)
        << out;
    EXPECT_EQ(sc.ncycle, 64);
  }
  // The check is left out only while the moves since the last one stay below ta / (4 L) of
  // every triangle (ta twice its area, L the sum of |dx| + |dy| of its two edges from the
  // vertex the area is taken at). One zone, corners a (0,0), b (2,-1), c (4,0), d (2,1/4):
  // triangle (c,d,a) has ta = 1, L = 6.25 and the least clearance, 0.04. d moves at 1/64 a
  // step towards the edge from a to c, which moves towards d as fast: the triangle is flat
  // at the end of step 8, when the moves since the run's first check (after step 1, which
  // finds 0.0352) are 7/64, 3.1 times that. A bound 4 times looser would leave step 8 out.
  Run("new;grid 1 1;gen 0,0 2,0.25 4,0 2,-1;" + elastic +
      "fix x;fix y;ini yvel 0.015625 i 1 j 1;ini yvel 0.015625 i 2 j 2;ini yvel -0.015625 i 1 j 2");
  ASSERT_EQ(errs.ierlst, 0);
  {
    const std::string out = Run("step 100");
    EXPECT_EQ(errs.ierlst, 21);
    EXPECT_NE(out.find(" *** Bad geometry ... impossible to continue: zone   1,   1\n"), std::string::npos)
        << out;
    EXPECT_EQ(sc.ncycle, 8);
  }
  // Rows 10 and 30 of a grid the check takes in bands: the first zone in zone order is
  // named whatever the thread count.
  for (const int threads : {1, 4}) {
    SetMechThreads(threads);
    Run("new;grid 40 40;" + elastic + "ini yvel -1.9 j 30;ini yvel -1.9 j 10");
    const std::string out = Run("step 1");
    EXPECT_NE(out.find(" *** Bad geometry ... impossible to continue: zone   1,  10\n"), std::string::npos)
        << threads << out;
  }
  SetMechThreads(0);
}

}  // namespace

namespace {

// An elastic column on a fixed base between smooth walls, solved under gravity to the
// ratio limit: stresses at the zone centroids and the settlement of the top. The scheme
// is exact for this load at equilibrium, so a tighter limit brings the numbers closer.
TEST(GravityColumn, SolvedToClosedForm) {
  MuraSession s(100000);
  prg.ibeep = 0;
  const int ny = 10;
  const double K = 1e8, G = 3e7, rho = 2000, g = 10, H = ny;
  const double M = K + 4.0 * G / 3.0, nu = (3 * K - 2 * G) / (2 * (3 * K + G));
  s.Run({"grid 1 10", "model elastic", "prop bulk 1e8 shear 3e7 dens 2000", "fix x i=1",
         "fix x i=2", "fix y j=1", "set grav 10"});
  ASSERT_EQ(errs.ierlst, 0);
  struct Stage {
    const char* line;
    double tol;  // relative to the largest stress and to the settlement
  } stages[] = {{"solve", 1.5e-3}, {"solve sratio 1e-7", kDoubleBuild ? 1e-6 : 2e-5}};
  for (const Stage& st : stages) {
    const std::string out = s.Run(st.line);
    ASSERT_EQ(errs.ierlst, 0) << out;
    EXPECT_NE(out.find("    Unbalanced force ratio is now below set limit\n"), std::string::npos)
        << out;
    for (int j = 1; j <= ny; ++j) {
      const int32_t zs = GPREC(1, j);
      double sxx = 0, syy = 0;
      for (int t = 0; t < 4; ++t) {
        sxx += 0.25 * s.A()[zs + gw::TRI_SXX(t)];
        syy += 0.25 * s.A()[zs + gw::TRI_SYY(t)];
      }
      const double want = -rho * g * (H - (j - 0.5));
      EXPECT_NEAR(syy, want, st.tol * rho * g * H) << st.line << " zone " << j;
      EXPECT_NEAR(sxx, nu / (1 - nu) * want, st.tol * rho * g * H) << st.line << " zone " << j;
    }
    const double settle = rho * g * H * H / (2 * M);
    for (int i = 1; i <= 2; ++i)
      EXPECT_NEAR(-s.A()[GPREC(i, ny + 1) + gw::YDISP], settle, st.tol * settle) << st.line;
  }
}

}  // namespace

namespace {

// Axisymmetry, corners of zones that step: one clearly left of the axis is error 84 naming
// it, before anything is moved or stepped; one just left of the axis (round-off) or right
// of it within a hundredth of the zone size is put on the axis.
TEST(StepSetup, AxisymmetricCornersLeftOfTheAxis) {
  struct Case {
    double x;        // x of grid point (1,2)
    int code;        // error of STEP
    double after;    // x after the command
  } cases[] = {{-0.3, 84, -0.3}, {-1e-11, 84, -1e-11}, {-5e-13, 0, 0}, {0.002, 0, 0}, {0.2, 0, 0.2}};
  for (const Case& c : cases) {
    MuraSession s(100000);
    prg.ibeep = 0;
    s.Run({"config axi", "grid 2 2", "gen 0,0 0,1 1,1 1,0", "model elastic",
           "prop bulk 1e8 shear 3e7 dens 2000", "fix y j 1"});
    Real* A = s.A();
    A[GPREC(1, 2) + gw::X] = static_cast<Real>(c.x);
    errs.ierlst = 0;
    const std::string out = s.Run("step 1");
    EXPECT_EQ(errs.ierlst, c.code) << c.x;
    EXPECT_EQ(sc.ncycle, c.code == 0 ? 1 : 0) << c.x;
    EXPECT_EQ(A[GPREC(1, 2) + gw::X], static_cast<Real>(c.after)) << c.x;
    if (c.code != 0) {
      EXPECT_NE(out.find(" *** x must be positive for axisymmetric problem:   1,   2"),
                std::string::npos)
          << out;
    }
  }
}

// The set-up's own checks: an axisymmetric grid point left of the axis (in the zone part
// of the set-up and through STEP), a water table that does not exist.
TEST(StepSetup, ChecksAndWarnings) {
  MuraSession s(100000);
  prg.ibeep = 0;
  s.Run({"config axi", "grid 2 2", "model elastic i=2", "prop bulk 1e8 shear 3e7 dens 2000"});
  // Grid point (1,1) belongs to the null zone (1,1) only, so the masses leave it alone.
  Real* A = s.A();
  A[GPREC(1, 1) + gw::X] = static_cast<Real>(-5e-13);
  ZONEINIT(A, s.IA());
  EXPECT_FALSE(ERRFLG());
  A[GPREC(1, 1) + gw::X] = static_cast<Real>(-1e-11);
  ZONEINIT(A, s.IA());
  ASSERT_TRUE(ERRFLG());
  EXPECT_EQ(errs.iercod, 84);
  const size_t before = s.Output().size();
  ERRREPT(A, s.IA());
  EXPECT_NE(s.Output().find(" *** x must be positive for axisymmetric problem:   1,   1", before),
            std::string::npos)
      << s.Output().substr(before);
  CLRERR();
  errs.ierlst = 0;
  s.Run("step 1");
  EXPECT_EQ(errs.ierlst, 84);
  EXPECT_EQ(sc.ncycle, 0);

  s.Run({"new", "grid 2 1", "model elastic", "prop bulk 1e8 shear 3e7 dens 2000"});
  wat.iwtab = 3;
  std::string out = s.Run("step 1");
  EXPECT_EQ(errs.ierlst, 25);
  EXPECT_EQ(sc.ncycle, 0);
  s.Run("table 3 10 0 0 0");
  errs.ierlst = 0;
  s.Run("step 1");
  EXPECT_EQ(errs.ierlst, 0);
  EXPECT_EQ(sc.ncycle, 1);
  double x = -1;
  int fail = 0;
  TABPOINT(A, s.IA(), 1, 3, 1, x, fail);  // sorted by x
  EXPECT_EQ(x, 0);
}

// Dilation above asin(1 - 2 nu) in plane strain: one warning per set-up naming the first
// such zone and how many there are; none below the limit, in axisymmetry or plane stress.
// The moduli give nu = 0.25, a limit of 30 degrees.
TEST(StepSetup, DilationAboveThePoissonLimitWarnsOnce) {
  const std::string mc = "prop bulk 2e8 shear 1.2e8 dens 2000 coh 1e6 fric 40 ten 1e6 dil ";
  struct Case {
    std::string config, model, dilation, says;  // says: "" for no warning
  } cases[] = {
      {"", "model mohr", "31", "in 2 zones, first (1,1)"},
      {"", "model mohr i 2", "35", "in zone (2,1)"},
      {"", "model ss", "35", "in 2 zones, first (1,1)"},
      {"", "model ubiq", "35", "in 2 zones, first (1,1)"},
      {"", "model mohr", "29", ""},
      {"config axi", "model mohr", "35", ""},
      {"config p_stress", "model ss", "35", ""},
  };
  const std::string tail =
      "\n          the out-of-plane stress may grow without bound near a free face\n\n";
  for (const Case& c : cases) {
    MuraSession s(100000);
    prg.ibeep = 0;
    std::vector<std::string> lines;
    if (!c.config.empty()) lines.push_back(c.config);
    for (const std::string& l : {std::string("grid 2 1"), std::string("gen 1,0 1,1 3,1 3,0"),
                                 std::string("model elastic"), c.model, mc + c.dilation,
                                 std::string("fix x y j 1")})
      lines.push_back(l);
    s.Run(lines);
    errs.ierlst = 0;
    const std::string out = s.Run("step 2");
    EXPECT_EQ(errs.ierlst, 0) << c.config << c.model << out;
    EXPECT_EQ(sc.ncycle, 2) << c.config << c.model;
    const size_t at = out.find(" Warning! dilation");
    if (c.says.empty()) {
      EXPECT_EQ(at, std::string::npos) << c.config << c.model << out;
      continue;
    }
    const std::string full = " Warning! dilation exceeds asin(1 - 2 nu) " + c.says + tail;
    ASSERT_NE(at, std::string::npos) << c.config << c.model << out;
    EXPECT_EQ(out.find(full), at) << out;
    EXPECT_EQ(out.find(" Warning! dilation", at + 1), std::string::npos) << out;  // once
  }
}

// The dilation warning is given again only when the zones it names change, not at every
// STEP of a run.
TEST(StepSetup, DilationWarningRepeatsOnlyWhenTheZonesChange) {
  MuraSession s(100000);
  prg.ibeep = 0;
  s.Run({"grid 2 1", "model mohr i 2",
         "prop bulk 2e8 shear 1.2e8 dens 2000 coh 1e6 fric 40 ten 1e6 dil 35", "fix x y j 1"});
  const auto warned = [&](const std::string& line) {
    return s.Run(line).find(" Warning! dilation") != std::string::npos;
  };
  EXPECT_TRUE(warned("step 1"));
  EXPECT_FALSE(warned("step 1"));
  EXPECT_FALSE(warned("solve step 2"));
  s.Run(std::vector<std::string>{"model mohr", "prop bulk 2e8 shear 1.2e8 dens 2000 coh 1e6 fric 40 ten 1e6 dil 35"});
  EXPECT_TRUE(warned("step 1"));  // two zones now
  s.Run("prop dil 20");
  EXPECT_FALSE(warned("step 1"));
  s.Run("prop dil 35");
  EXPECT_TRUE(warned("step 1"));
  s.Run({"new", "grid 2 1", "model mohr i 2",
         "prop bulk 2e8 shear 1.2e8 dens 2000 coh 1e6 fric 40 ten 1e6 dil 35", "fix x y j 1"});
  EXPECT_TRUE(warned("step 1"));  // a new problem
}

// The out-of-plane stress warning of the models that ask for szz: once per set-up and only
// before the first step.
TEST(StepSetup, SzzWarningBeforeFirstStep) {
  const ModelTraits* row = nullptr;
  for (const ModelTraits& t : kModelTraits)
    if (t.Has(mt::NEEDS_SZZ)) row = row != nullptr ? row : &t;
  ASSERT_NE(row, nullptr);
  MuraSession s(100000);
  prg.ibeep = 0;
  s.Run({"grid 2 1", "model " + std::string(row->name), "prop bulk 1e8 shear 3e7 dens 2000"});
  Real* A = s.A();
  for (int i = 1; i <= 2; ++i) {
    A[GPREC(i, 1) + gw::TRI_SXX(0)] = static_cast<Real>(-1e5);
    A[GPREC(i, 1) + gw::TRI_SYY(0)] = static_cast<Real>(-1e5);
  }
  const std::string warning = " *** Warning! Out-of-plane stress (szz) is zero\n\n";
  std::string out = s.Run("step 1");
  EXPECT_EQ(errs.ierlst, 0);
  const size_t at = out.find(warning);
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_EQ(out.find(warning, at + 1), std::string::npos) << out;  // once per set-up
  out = s.Run("step 1");
  EXPECT_EQ(out.find("Out-of-plane"), std::string::npos) << out;
}

}  // namespace
