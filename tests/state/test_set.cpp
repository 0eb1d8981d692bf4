/*
 * Runs SET command lines through a MuraSession and compares the global state, error codes, printed
 * text and main-array records they leave behind. Most tests are tables: RunCases gives each row a
 * new session, runs optional preparation lines, clears the last error, runs the line under test,
 * then reads one value through a lambda. The remaining tests drive one session step by step,
 * because they look at linked lists, grid records, output text or files that build up over several
 * commands. The state lives in globals such as sc, mset, fset and dmp, so a value has to be read
 * after the line has run and before another session is made.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "app/session.h"
#include "graphics/graphics.h"
#include "grid/recaddr.h"
#include "records/gridrec.h"
#include "plot/plot.h"
#include "solver/timestep.h"
#include "records/gpb.h"
#include "testutil.h"

namespace {

using testutil::SplitLines;

// One table row. A line that changes several globals is repeated in several rows, one for each
// value checked, or its flags are packed into one number.
struct Case {
  const char* prep;  // lines run first ("" for none; lines separated by ';')
  const char* line;
  // Called only after the line has run, so it sees the resulting state and not the state at the
  // time the table was built.
  std::function<double()> get;
  double want;
  int code;  // error reported by the line, 0 for none
};

// Rows do not depend on each other: whatever a row needs beyond a new session must stand in its
// prep field. The prep text and the line are added to each failure message, since one test covers
// many rows.
void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    MuraSession s(5000);
    if (*c.prep) s.Run(SplitLines(c.prep));
    // Without this an error left by the preparation lines could be taken for the result of the
    // line under test.
    errs.ierlst = 0;
    s.Run(c.line);
    EXPECT_EQ(errs.ierlst, c.code) << c.prep << " | " << c.line;
    // The tolerance is relative above 1 and absolute below it: 5e5 may be off by 0.5, while 0.3
    // may be off by 1e-6. Rows that expect a tiny value, such as 1e-5, therefore get the full
    // 1e-6.
    const double tol = 1e-6 * std::max(1.0, std::fabs(c.want));
    EXPECT_NEAR(c.get(), c.want, tol) << c.prep << " | " << c.line;
  }
}

// Makes a lambda without captures, so expr may name only globals and constants, not locals of the
// test. The cast lets integer flags and real settings share one column type.
#define V(expr) [] { return static_cast<double>(expr); }

// Refused input leaves the earlier value: "set step 5.5" reports 2 and steplim stays 100000.
// Out-of-range tolint values are instead pulled to a bound without an error, 1 to 0.1 and 0 to
// 1e-6. A trailing "large" shows whether the keyword loop went on after the arguments. In the
// nexgpm row the expected 10 means nexgpm is 1 and ilarge is 0, so there "large" had no effect.
TEST(Set, SolutionControlSettings) {
  const double pi = std::numbers::pi;
  // Gravity takes a magnitude and an angle in degrees measured from straight down: 10 at 90 gives
  // gravx 10 and gravy near 0, and 10 at 30 gives gravy -8.66.
  RunCases({
      {"", "set gravity 10", V(mset.gravy), -10, 0},
      {"", "set gravity 10", V(mset.gravx), 0, 0},
      {"", "set gravity 10 90", V(mset.gravx), 10, 0},
      {"", "set gravity 10 90", V(std::fabs(mset.gravy) < 1e-5), 1, 0},
      {"", "set gravity 10 30", V(mset.gravy), -10 * std::cos(pi / 6), 0},
      {"", "set gravity 10 large", V(sc.ilarge), 1, 0},
      {"", "set gravity", V(mset.gravy), 0, 8},
      {"", "set gravity x", V(mset.gravy), 0, 3},
      {"", "set large", V(sc.ilarge), 1, 0},
      {"", "set large small", V(sc.ilarge), 0, 0},
      {"", "set clock 30", V(sc.clocklim), 30, 0},
      {"", "set step 5000", V(sc.steplim), 5000, 0},
      {"", "set step 5.5", V(sc.steplim), 100000, 2},
      {"", "set force 12.5", V(sc.forclim), 12.5, 0},
      {"", "set sratio 1e-5", V(sc.sratlim), 1e-5, 0},
      {"", "set geometry 0.3", V(sc.geomlim), 0.3, 0},
      {"", "set munb 0.2", V(sc.munblim), 0.2, 0},
      {"", "set aunb 0.02", V(sc.aunblim), 0.02, 0},
      {"", "set mechanical off", V(sc.imechon), 0, 0},
      {"set mech off", "set mechanical", V(sc.imechon), 1, 0},
      {"set mech off", "set mechanical large", V(sc.imechon), 1, 0},
      {"", "set mechanical maybe", V(sc.imechon), 1, 4},
      {"", "set nmech 3", V(sc.nmech), 3, 0},
      {"", "set update 50", V(sc.nupdef), 50, 0},
      {"", "set seed 5 6 7", V(seeds.iseed1 * 1e6 + seeds.iseed2 * 1e3 + seeds.iseed3), 5006007, 0},
      {"", "set seed 5 6 x", V(seeds.iseed1), 1, 2},
      {"", "set seed 5 6", V(seeds.iseed1), 1, 8},
      {"", "set seed 0 0 0", V(seeds.iseed2), 10000, 2},
      {"", "set seed 30269 0 30323", V(seeds.iseed1), 1, 2},
      {"", "set seed 0 0 1", V(seeds.iseed3), 1, 0},
      {"", "set tolint 1", V(mset.tolint), 0.1, 0},
      {"", "set tolint 0", V(mset.tolint), 1e-6, 0},
      {"", "set tolint 0.001", V(mset.tolint), 0.001, 0},
      {"", "set _tol 5 large", V(sc.ilarge), 1, 0},
      {"", "set nexgpm 1 large", V(mset.nexgpm * 10 + sc.ilarge), 10, 0},
      {"", "set kmin 2.5", V(mset.kmin), 2.5, 0},
      {"", "set pmom_func f", V(mset.ipmomf), 0, 4},
      {"", "set _p-stress", V(0), 0, 89},
      {"", "set _baud", V(0), 0, 90},
      {"", "set damping 0.5 large", V(sc.ilarge), 1, 0},
      {"", "set @@@ large", V(sc.ilarge), 1, 0},
      {"", "set fobu 5e5", V(sc.fobu), 5e5, 0},
      {"", "set fobl 500", V(sc.fobl), 500, 0},
      {"", "set umul 0.25", V(sc.umul), 0.25, 0},
      {"", "set lmul 4", V(sc.lmul), 4, 0},
      {"", "set latency 20", V(sc.nlatcy), 20, 0},
      {"", "set latency 2.5", V(sc.nlatcy), 100, 2},
  });
}

// Automatic mode starts at a step of 100, which the bounds then move: maxdt 50 lowers it to 50 and
// mindt 500 raises it to 500. Giving a number turns automatic mode off. Setting creeptime also
// empties the list of step changes, so idtpnt goes back to 0.
TEST(Set, CreepTimeStep) {
  RunCases({
      {"", "set dt 5", V(sc.crdt), 5, 0},
      {"", "set crdt 5", V(sc.iautdt), 0, 0},
      {"", "set dt auto", V(sc.crdt), 100, 0},
      {"", "set dt auto", V(sc.iautdt), 1, 0},
      {"set dt auto", "set dt 7", V(sc.iautdt), 0, 0},
      {"", "set dt", V(sc.crdt), 0, 8},
      {"", "set dt x", V(sc.crdt), 0, 3},
      {"set dt auto", "set maxdt 50", V(sc.crdt), 50, 0},
      {"set dt auto", "set mindt 500", V(sc.crdt), 500, 0},
      {"set dt 20", "set maxdt 10", V(sc.crdt), 20, 0},  // bounds act only in automatic mode
      {"set dt 20", "set maxdt 10", V(sc.maxdt), 10, 0},
      {"set dt 5;set dt 6", "set creeptime 3", V(sc.crtime), 3, 0},
      {"set dt 5;set dt 6", "set creeptime 3", V(mp.idtpnt), 0, 0},
  });
}

// Each real change of the creep step adds a node to a list in the main array, with idtpnt at the
// newest node. Setting the step to the value it already has adds nothing.
TEST(Set, CreepStepMessagesAndChangeLog) {
  MuraSession s(5000);
  EXPECT_NE(s.Run("set dt 0").find(" Creep calculation is OFF"), std::string::npos);
  EXPECT_EQ(mp.idtpnt, 0);  // the step did not change
  EXPECT_NE(s.Run("set dt 5").find(" Creep calculation is ON"), std::string::npos);
  // Set by hand so that the later nodes carry a cycle number different from the first: node one
  // records 0 and node three records 40.
  sc.ncycle = 40;
  // Three commands but only two new nodes, as the second "set dt 6" changes nothing. With the
  // earlier 5, the steps on record are 5, 6 and the automatic 100.
  s.Run(std::vector<std::string>{"set dt 6", "set dt 6", "set dt auto"});
  // Three changes, newest first through word 0, oldest to newest through word 1.
  Real* A = s.A();
  // A and IA are indexed with the same offsets: a node keeps its step as a Real and its links and
  // cycle as integers.
  int32_t* IA = s.IA();
  int32_t n3 = mp.idtpnt, n2 = IA[n3 + dtw::OLDER], n1 = IA[n2 + dtw::OLDER];
  EXPECT_EQ(IA[n1 + dtw::OLDER], 0);
  EXPECT_EQ(A[n1 + dtw::STEP], 5);
  EXPECT_EQ(A[n2 + dtw::STEP], 6);
  EXPECT_EQ(A[n3 + dtw::STEP], 100);
  EXPECT_EQ(IA[n1 + dtw::CYCLE], 0);
  EXPECT_EQ(IA[n3 + dtw::CYCLE], 40);
  // The NEWER link of the newest node leads back to the oldest, so the whole list can be walked in
  // time order starting from idtpnt alone: n3, n1, n2, n3. The OLDER chain ends with 0 instead.
  EXPECT_EQ(IA[n3 + dtw::NEWER], n1);
  EXPECT_EQ(IA[n1 + dtw::NEWER], n2);
  EXPECT_EQ(IA[n2 + dtw::NEWER], n3);
  // creeptime frees the list: the three nodes are given out again.
  s.Run("set creeptime 0");
  int32_t idx = 0;
  // A request of exactly one node's size shows the order of reuse: the oldest node comes back
  // first.
  GETMEM(A, IA, dtw::SIZE, idx);
  EXPECT_EQ(idx, n1);
}

// Keywords act one at a time from left to right. In "large foo 3 small" the error at foo stops the
// line, so large holds and small is never reached. In "large mode 3 small" there is no error and
// small still acts. "echo large" expects 11, iecho 1 and ilarge 1: a switch without on or off
// turns on and leaves the next word to the loop.
TEST(Set, KeywordLoopAndTaloFallback) {
  RunCases({
      {"", "set", V(0), 0, 8},
      {"", "set ?", V(0), 0, 8},
      {"", "set large ?", V(sc.ilarge), 1, 0},
      // No TALO variable exists: a word that is no keyword is refused, earlier keywords stay.
      {"", "set foo 3", V(0), 0, 4},
      {"", "set large foo 3 small", V(sc.ilarge), 1, 4},
      {"", "set echo off", V(prg.iecho), 0, 0},
      {"", "set echo large", V(prg.iecho * 10 + sc.ilarge), 11, 0},
      {"set echo off", "set echo maybe", V(prg.iecho), 0, 4},
      // mode lists the modes for a key it does not know; the loop goes on after the key.
      {"", "set large mode 3 small", V(sc.ilarge), 0, 0},
      {"", "set talocall 1 f", V(0), 0, 106},
  });
  MuraSession s(5000);
  std::string out = s.Run("set frobnicate 3");
  EXPECT_NE(out.find(" *** Bad keyword ... frobnicate"), std::string::npos) << out;
}

// Most switches need a matching config first, and without it they report an error and stay 0. Flow
// and thermal exclude each other: whichever is asked for second is refused with 156. The gwdt and
// thdt rows add a flag to the step, so 1.5 means a step of 0.5 with iflwdt at 1. Turning dynamic
// off sets ldmpg1, and turning it on again sets ldmpg3.
TEST(Set, FlowThermalAndDynamicSwitches) {
  RunCases({
      {"", "set flow on", V(cfg.iflowon), 0, 78},
      {"", "set flow off", V(cfg.iflowon), 0, 0},
      {"config gwflow thermal", "set flow on", V(cfg.iflowon), 1, 0},
      {"config tpflow", "set flow", V(cfg.iflowon), 1, 0},
      {"config gwflow thermal", "set thermal on", V(cfg.ithermon), 1, 0},
      {"config gwflow thermal", "set thermal on flow on", V(cfg.iflowon), 0, 156},
      {"config gwflow thermal", "set flow on thermal on", V(cfg.ithermon), 0, 156},
      {"", "set thermal on", V(cfg.ithermon), 0, 86},
      {"", "set ngwater 4", V(sc.ngw), 4, 0},
      {"", "set nthermal 3", V(sc.ntherm), 3, 0},
      {"", "set gwdt 0.5", V(sc.flowdt + fset.iflwdt), 1.5, 0},
      {"", "set thdt 2", V(sc.thermdt + fset.ithdtu), 3, 0},
      {"", "set gwtime 3", V(sc.gwtime), 0, 78},
      {"config gwflow", "set gwtime 3", V(sc.gwtime), 3, 0},
      {"", "set temperature 20", V(fset.thtemp), 20, 0},
      {"", "set implicit", V(sc.implic), 1, 0},
      {"", "set fastflow on", V(sc.ifastfl), 0, 78},
      {"config gwflow", "set fastflow on", V(sc.ifastfl), 1, 0},
      {"config gwflow", "set incflow on", V(fset.iincfl), 0, 78},
      {"config gwflow;set fastflow", "set incflow on", V(fset.iincfl), 1, 0},
      {"", "set funsat on", V(fset.ifunst), 0, 231},
      {"", "set fastwb on", V(fset.ifastw), 0, 229},
      {"", "set nfunstep 5", V(fset.nfunst), 5, 0},
      {"", "set biot on", V(fset.ibiot), 0, 78},
      {"config gwflow", "set biot on", V(fset.ibiot), 1, 0},
      {"", "set gardner on", V(fset.igardn), 0, 207},
      {"config tpflow", "set onephase on", V(fset.ionephs), 1, 0},
      {"", "set ats", V(cfg.icfats), 1, 0},
      {"config ats", "set ats off", V(cfg.icfats), 0, 0},
      {"", "set synchronize", V(sc.isynch), 1, 0},
      {"", "set lambda 0.7", V(fset.lambda), 0.7, 0},
      {"", "set fpcoef 0.05", V(fset.fpcoef), 0.05, 0},
      {"", "set dynamic on", V(cfg.idynon), 0, 117},
      {"", "set dynamic off", V(cfg.idynon), 0, 117},
      {"config dynamic", "set dynamic off", V(cfg.idynon * 10 + dmp.ldmpg1), 1, 0},
      {"config dynamic", "set dynamic off dynamic on", V(dmp.ldmpg3), 1, 0},
      {"", "set dytime 3", V(sc.dytime), 0, 117},
      {"config dynamic", "set dytime 3", V(sc.dytime), 3, 0},
      {"config dynamic", "set dydt 1e-4", V(fset.dydtus), 1e-4, 0},
      {"", "set rayleigh large", V(sc.ilarge), 1, 0},
  });
}

// Meets the conditions for funsat one after the other. In a new session it fails with 231; with
// gravity and water density set it fails with 229, and a nonzero wbulk0 removes that too.
TEST(Set, FlowOptionsNeedGravityAndBulkModulus) {
  MuraSession s(5000);
  s.Run("set gravity 10");
  mset.rhow = 1000;
  s.Run("set funsat on");
  EXPECT_EQ(errs.ierlst, 229);
  EXPECT_EQ(fset.ifunst, 0);
  wat.wbulk0 = 2e9;
  // The 229 from the first attempt must be cleared, or the next check could read it again.
  errs.ierlst = 0;
  s.Run("set funsat on fastwb on");
  EXPECT_EQ(errs.ierlst, 0);
  EXPECT_EQ(fset.ifunst + fset.ifastw, 2);
  s.Run("set flow off");  // clears both, on or off
  EXPECT_EQ(fset.ifunst + fset.ifastw, 0);
}

// The multistep limit is rounded down to a power of two: 100 becomes 64, 64 stays, and 2147483000
// becomes 1073741824, which is 2^30. Zero stays 0. Outside dynamic mode multistep stays off with a
// warning but no error code, so that row expects 0. A 3d_damping width of 0 is replaced by 1, and
// a bad ff value reports 139 with iffsid at 1.
TEST(Set, MultistepAndThreeDDamping) {
  RunCases({
      {"", "set multistep on", V(sc.imultst), 0, 0},
      {"config dynamic", "set multistep on", V(sc.imultst), 1, 0},
      {"config dynamic", "set multistep on max 100", V(fset.mstmax), 64, 0},
      {"config dynamic", "set multistep on max 64", V(fset.mstmax), 64, 0},
      {"config dynamic", "set multistep on max 1", V(fset.mstmax), 1, 0},
      {"config dynamic", "set multistep on max 0", V(fset.mstmax), 0, 0},
      {"config dynamic", "set multistep on max 1073741824", V(fset.mstmax), 1073741824, 0},
      {"config dynamic", "set multistep on max 2147483000", V(fset.mstmax), 1073741824, 0},
      // A limit that would round to 2^31 is refused with its own message; multistepping
      // stays as it was.
      {"config dynamic", "set multistep on max 2147483647", V(fset.mstmax), 0, 192},
      {"config dynamic", "set multistep on max 2147483647", V(sc.imultst), 0, 192},
      {"config dynamic;set multistep on max 8", "set multistep on max 2147483647", V(fset.mstmax), 8, 192},
      {"config dynamic;set multistep on max 8", "set multistep on max 2147483647", V(sc.imultst), 1, 192},
      // Limits beyond a 4-byte integer are bad integers.
      {"config dynamic", "set multistep on max 3000000000", V(fset.mstmax), 0, 2},
      {"config dynamic", "set multistep on max", V(fset.mstmax), 0, 8},
      {"config dynamic", "set multistep off", V(sc.imultst), 0, 0},
      {"", "set 3d_damping on", V(fset.i3ddmp), 0, 117},
      {"config dynamic", "set 3d_damping on", V(fset.i3ddmp), 1, 0},
      {"config dynamic", "set 3d_damping width 0", V(fset.dmpwid), 1, 0},
      {"config dynamic", "set 3d_damping width 2.5 large", V(fset.dmpwid + sc.ilarge), 3.5, 0},
      {"config dynamic", "set 3d_damping ff 2", V(fset.iffsid), 2, 0},
      {"config dynamic", "set 3d_damping ff 3", V(fset.iffsid), 1, 139},
      {"config dynamic", "set 3d_damping foo", V(fset.i3ddmp), 0, 4},
  });
  // The rest uses one session on purpose: the refused limit is tried while substepping is already
  // on.
  MuraSession s(5000);
  std::string out = s.Run(std::vector<std::string>{"config dynamic", "set multistep on max 100", "set 3d_d width 0"});
  EXPECT_NE(out.find(" Dynamic substepping active\n Multistepping limit set to           64\n"), std::string::npos)
      << out;
  // Giving only a width does not turn 3d_damping on.
  EXPECT_NE(out.find(" assumed WIDTH=1.0\n 3d_damping is OFF\n"), std::string::npos) << out;
  out = s.Run("set multistep on max 2147483647");
  EXPECT_NE(out.find(" *** Multistepping limit too large (largest 1073741824)\n"), std::string::npos) << out;
  // This rules out "inactive" as well, because that word contains "active": a refused limit prints
  // no status line at all.
  EXPECT_EQ(out.find("active"), std::string::npos) << out;
  out = s.Run("set multi on");
  EXPECT_NE(out.find(" Dynamic substepping active"), std::string::npos);
  // "new" drops the dynamic configuration, so the same command now meets the warning.
  out = s.Run(std::vector<std::string>{"new", "set multistep on"});
  EXPECT_NE(out.find(" * Warning! * substepping only valid in dynamic mode\n Dynamic substepping inactive\n"),
            std::string::npos)
      << out;
}

// The kind of damping is stored as 1 for local, 2 for combined and 3 for Rayleigh, and many rows
// add it to a coefficient: "st_damping local" expects 9, which is 0.8 * 10 + 1. The structure form
// changes only its own values, so stdampc + istdamp remains 0.8 + 1 = 1.8.
TEST(Set, DampingSpecifications) {
  const double twoPi = 2 * std::numbers::pi;
  // Rayleigh damping with fraction 0.05 at frequency 2 gives a mass term of 2 pi * 2 * 0.05 =
  // 0.628 and a stiffness term of 0.05 / (2 pi * 2) = 0.00398. The words mass and stiffness keep
  // one term and set the other to 0. A frequency of 0 is refused with 115.
  RunCases({
      {"", "set st_damping local", V(dmp.stdampc * 10 + cfg.istdamp), 9, 0},
      {"set st_damping local 0.3", "set st_damping local", V(dmp.stdampc), 0.8, 0},
      {"", "set st_damping local 0.5 large", V(dmp.stdampc + sc.ilarge), 1.5, 0},
      {"", "set st_damping combined 0.3", V(dmp.ldmpg2 + dmp.dampg), 1.3, 0},
      {"", "set st_damping structure combined 0.3", V(dmp.dlocss + dmp.kdmpss), 2.3, 0},
      {"", "set st_damping structure combined 0.3", V(dmp.stdampc + cfg.istdamp), 1.8, 0},
      {"", "set st_damping structure combined 0.3", V(dmp.ldmps2 + dmp.damps), 1.3, 0},
      {"", "set st_damping", V(0), 0, 8},
      {"", "set st_damping structure", V(0), 0, 8},
      {"", "set st_damping foo", V(0), 0, 4},
      {"", "set st_damping rayleigh 0.05 2", V(dmp.ldmpg3 + cfg.istdamp), 4, 0},
      {"", "set dy_damping local", V(0), 0, 117},
      {"config dynamic", "set dy_damping rayleigh 0.05 2.0", V(dmp.rayag), twoPi * 2 * 0.05, 0},
      {"config dynamic", "set dy_damping rayleigh 0.05 2.0", V(dmp.raybg), 0.05 / (twoPi * 2), 0},
      {"config dynamic", "set dy_damping rayleigh 0.05 2.0 mass", V(dmp.raybg), 0, 0},
      {"config dynamic", "set dy_damping rayleigh 0.05 2.0 mass", V(dmp.rayag), twoPi * 2 * 0.05, 0},
      {"config dynamic", "set dy_damping rayleigh 0.05 2.0 stiffness", V(dmp.rayag), 0, 0},
      {"config dynamic", "set dy_damping rayleigh 0.05 0", V(dmp.rayxg), 0, 115},
      {"config dynamic", "set dy_damping rayleigh 0.05", V(0), 0, 8},
      {"config dynamic", "set dy_damping structure rayleigh 0.1 1", V(dmp.rayxs + dmp.kdmpds), 3.1, 0},
      {"config dynamic", "set dy_damping local 0.4", V(dmp.dydampc * 10 + dmp.idydamp), 5, 0},
      {"config dynamic", "set dy_damping local 0.4", V(dmp.dampg), 0.4, 0},
      {"config dynamic", "set dy_damping avisc 0.1 0.2", V(dmp.avisc1 + dmp.avisc2 + dmp.iavisc), 1.3, 0},
      {"config dynamic", "set dy_damping avisc 0.1 -1", V(dmp.iavisc + dmp.avisc2), 1, 196},
      {"", "set st_damping pile_sd off", V(dmp.ipilsd), 0, 0},
  });
}

// A grid of nx x ny zones made directly in the main array (GRID comes later).
void MakeGrid(MuraSession& s, int nx, int ny) {
  // There is one more grid point than zones in each direction, so 3 x 2 zones make 4 x 3 points
  // and 12 records.
  grd.izones = nx;
  grd.jzones = ny;
  grd.igpts = nx + 1;
  grd.jgpts = ny + 1;
  int32_t idx = 0;
  // The record width is read here, so a config command that changes it has to run before MakeGrid.
  GETMEM(s.A(), s.IA(), (nx + 1) * (ny + 1) * cfg.igrwid, idx);
  // ASSERT_FALSE leaves the function with a plain return, so MakeGrid has to return void.
  ASSERT_FALSE(ERRFLG());
  // The stored offset is one below the first word of the block.
  mp.igroff = idx - 1;
}

// Damping given by SET is copied into the records of all grid points, not only kept in globals.
// Static and dynamic damping use separate words, so a point can hold kind 2 for one and kind 3 for
// the other.
TEST(Set, DampingIsWrittenToEveryGridRecord) {
  MuraSession s(20000);
  // Must come before MakeGrid, which sizes the records from the configuration in force.
  s.Run("config dynamic");
  MakeGrid(s, 3, 2);
  Real* A = s.A();
  int32_t* IA = s.IA();
  s.Run(std::vector<std::string>{"set st_damping combined 0.3", "set dy_damping rayleigh 0.05 2 stiffness",
                                 "set dy_damping avisc 0.1 0.2"});
  for (int j = 1; j <= 3; ++j) {
    for (int i = 1; i <= 4; ++i) {
      const int32_t rs = GPREC(i, j);
      EXPECT_EQ(IA[rs + gw::DAMPK], 2);
      EXPECT_NEAR(A[rs + gw::DAMPC], 0.3, 1e-6);
      // The places of the dynamic words are held in cfg and looked up at run time, unlike the
      // fixed gw words above.
      EXPECT_EQ(IA[rs + OPTW(cfg.ofdmpknd)], 3);
      EXPECT_EQ(IA[rs + OPTW(cfg.ofdy25)], 2);
      EXPECT_NEAR(A[rs + OPTW(cfg.ofdy26)], 0.05, 1e-7);
      EXPECT_EQ(A[rs + OPTW(cfg.ofdy27)], 2);
      EXPECT_NEAR(A[rs + OPTW(cfg.ofavq)], 0.1, 1e-7);
      EXPECT_NEAR(A[rs + OPTW(cfg.ofavl)], 0.2, 1e-7);
    }
  }
  // Static Rayleigh damping given by SET leaves the records alone.
  s.Run("set st_damping rayleigh 0.1 1");
  // The kind is still 2 from the combined damping; had the Rayleigh setting been written, it would
  // be 3.
  EXPECT_EQ(IA[GPREC(2, 2) + gw::DAMPK], 2);
}

// A new creep step multiplies grid velocities by new step / old step. From 10 to 5 the factor is
// 0.5, so 4 becomes 2 and -2 becomes -1. With an old step of 0 there is no such ratio and the
// velocities are kept.
TEST(Set, CreepStepRescalesVelocities) {
  MuraSession s(20000);
  MakeGrid(s, 2, 2);
  Real* A = s.A();
  // Sets the old step before the velocities are filled in, so only the later change scales them.
  s.Run("set dt 10");
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) A[GPREC(i, j) + gw::XVEL] = 4, A[GPREC(i, j) + gw::YVEL] = -2;
  s.Run("set dt 5");
  EXPECT_EQ(A[GPREC(3, 3) + gw::XVEL], 2);
  EXPECT_EQ(A[GPREC(1, 2) + gw::YVEL], -1);
  s.Run("set dt 0");  // to static: velocities scaled by 0
  EXPECT_EQ(A[GPREC(2, 2) + gw::XVEL], 0);
  // The step to 0 wiped the velocity, so a nonzero value is needed to show that the next change
  // keeps it.
  A[GPREC(2, 2) + gw::XVEL] = 3;
  s.Run("set dt 8");  // from static: velocities kept
  EXPECT_EQ(A[GPREC(2, 2) + gw::XVEL], 3);
}

// Each datum command adds a box at the head of a list that starts at idatpt. The x and y ranges
// may come in either order, and a range not given stays practically unbounded, as YMIN of -1e20
// shows.
TEST(Set, DatumBoxes) {
  MuraSession s(5000);
  s.Run("set datum 5 xrange 0 10 large");
  EXPECT_EQ(sc.ilarge, 1);
  Real* A = s.A();
  int32_t* IA = s.IA();
  int32_t b1 = fset.idatpt;
  EXPECT_EQ(A[b1 + dbw::XMAX], 10);
  EXPECT_EQ(A[b1 + dbw::YMIN], static_cast<Real>(-1.0e20));
  EXPECT_EQ(A[b1 + dbw::DATUM], 5);
  s.Run("set datum 7 yrange 1 2 xrange 3 4");
  int32_t b2 = fset.idatpt;
  EXPECT_EQ(IA[b2 + dbw::NEXT], b1);
  EXPECT_EQ(A[b2 + dbw::XMIN], 3);
  EXPECT_EQ(A[b2 + dbw::YMAX], 2);
  s.Run("set datum 7 xrange 3");
  EXPECT_EQ(errs.ierlst, 8);
  // An incomplete range must not leave a half-filled box on the list: the head is still the second
  // box.
  EXPECT_EQ(fset.idatpt, b2);
}

// The column count is held between 65 and 132: 40 gives 65 and 200 gives 132, both without an
// error. The legend row expects 10, meaning ilgoff is 1 and ilegon is 0.
TEST(Set, OutputSettings) {
  RunCases({
      {"", "set columns 40", V(prg.ncols), 65, 0},
      {"", "set columns 200", V(prg.ncols), 132, 0},
      {"", "set pagelength 40", V(prg.npglen), 40, 0},
      {"", "set paginate off", V(prg.ipagin), 0, 0},
      {"", "set message off", V(job.imsgon), 0, 0},
      {"", "set ncwrite 50", V(prg.ncwrite), 50, 0},
      {"", "set beep off", V(prg.ibeep), 0, 0},
      {"", "set replot off", V(plset.ireplot), 0, 0},
      {"", "set xform on", V(prg.ixform), 1, 0},
      {"", "set legend off", V(plset.ilgoff * 10 + plset.ilegon), 10, 0},
      {"", "set aspect 1.16", V(hcs.aspect), 1.16, 0},
      {"", "set vector 100", V(plset.nvecmx), 100, 0},
      {"", "set ncontours 7", V(plset.ncontr), 7, 0},
      {"", "set plttension 3", V(plset.pltten), 3, 0},
      {"", "set hbs 0.5", V(plset.hbs), 0.5, 0},
  });
}

// The log goes to a relative file name, so the test works inside a temporary directory of its own.
TEST(Set, LogOnAndOff) {
  namespace fs = std::filesystem;
  fs::path old = fs::current_path();
  std::string dir = (fs::temp_directory_path() / "mura_setlog_XXXXXX").string();
  // mkdtemp writes the final name over the X characters in place, so it needs the writable buffer
  // and dir names the real directory afterwards.
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  fs::current_path(dir);
  {
    // The inner scope ends the session before the directory is removed.
    MuraSession s(5000);
    // The second "log on" comes while the log is already open; it adds a restart note and keeps
    // what was written before.
    s.Run(std::vector<std::string>{"set log on", "set large", "set log on", "set log off"});
    EXPECT_EQ(prg.ilogon, 0);
    EXPECT_FALSE(LogIsOpen());
    std::ifstream in("mura.log");
    std::stringstream ss;
    ss << in.rdbuf();
    std::string log = ss.str();
    // Position 0 means the file begins with the opening line.
    EXPECT_EQ(log.find(" * MURA log-file opened "), 0u) << log;
    EXPECT_NE(log.find("\n From File :\n * log-file recording re-started "), std::string::npos) << log;
    EXPECT_NE(log.find(" * log-file recording stopped "), std::string::npos) << log;
    // Giving a name stores it for later use; the next "set log on" opens that file.
    std::string out = s.Run("set log other.log");
    EXPECT_NE(out.find(" log file will be sent to other.log"), std::string::npos) << out;
    EXPECT_EQ(prg.logname, "other.log");
    s.Run("set log on");
    EXPECT_TRUE(fs::exists("other.log"));
  }
  // Go back before deleting, so the process is not left in a removed directory when other tests
  // run.
  fs::current_path(old);
  fs::remove_all(dir);
}

}  // namespace
