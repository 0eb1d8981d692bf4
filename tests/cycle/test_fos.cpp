// SOLVE fos (strength reduction) and SOLVE elastic.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cmath>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/program.h"
#include "app/session.h"
#include "grid/recaddr.h"
#include "interface/interface.h"
#include "models/blockwords.h"
#include "records/gridrec.h"
#include "cycle/cycle.h"
#include "cycle/fos.h"
#include "cycle/solvecommand.h"
#include "records/gpb.h"
#include "child.h"
#include "fullfs.h"
#include "platform/folderlock.h"
#include "talo/talo.h"
#include "testutil.h"

namespace {

namespace fs = std::filesystem;

// Tolerance of a value stored as Real.
double Tol(double v) { return kDoubleBuild ? 1e-9 * std::fabs(v) : 2e-6 * std::fabs(v); }

Real Prop(const MuraSession& s, int i, int j, int w) {
  return s.A()[s.IA()[GPREC(i, j) + gw::PROPS] + w];
}

// Two Mohr-Coulomb zones and one ubiquitous-joint zone.
void SmallModel(MuraSession& s) {
  s.Run(testutil::SplitLines(
      "grid 3 1;model mohr i=1,2;model ubiq i=3;"
      "prop shear 1e7 bulk 2e7 dens 2000 coh 1e4 fric 30 dil 10 ten 5e3;"
      "prop jcoh 2e3 jfric 20 jdil 5 jten 1e3 jangle 0 i=3"));
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
}

// The strengths divided by a factor: friction through its tangent, cohesion and tension
// in proportion, by the include and exclude flags, with the associated dilation.
TEST(Fos, ReductionOfStrengths) {
  testutil::TempDir dir;
  MuraSession s;
  SmallModel(s);
  const double f = 2.0, phi30 = std::atan(std::tan(30 * M_PI / 180) / f) * 180 / M_PI,
               phi20 = std::atan(std::tan(20 * M_PI / 180) / f) * 180 / M_PI;
  struct Case {
    int32_t flags[kFosFlags + 1];
    int asc;
    double fric, coh, ten, dil, jfric, jcoh, jten;
  };
  const Case cases[] = {
      // defaults: friction, cohesion, jfriction, jcohesion
      {{0, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 0}, 0, phi30, 5e3, 5e3, 10, phi20, 1e3, 1e3},
      // include tension and jtension; associated
      {{0, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1, 1}, 1, phi30, 5e3, 2.5e3, phi30, phi20, 1e3, 500},
      // exclude cohesion and jfriction
      {{0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}, 0, phi30, 1e4, 5e3, 10, 20, 1e3, 1e3},
  };
  for (const Case& c : cases) {
    s.Run("prop coh 1e4 fric 30 dil 10 ten 5e3 jcoh 2e3 jfric 20 jdil 5 jten 1e3");
    fos.ifosasc = c.asc;
    int32_t fifteen = 7;
    FOSREDUC(s.A(), s.IA(), 1.0 / f, 0.0, c.flags, kFosFlags, fifteen);
    EXPECT_EQ(fifteen, 0);
    for (int i = 1; i <= 3; ++i) {
      EXPECT_NEAR(Prop(s, i, 1, mw::mohr::FRICTION), c.fric, 1e-4);
      EXPECT_NEAR(Prop(s, i, 1, mw::mohr::COHESION), c.coh, Tol(c.coh));
      EXPECT_NEAR(Prop(s, i, 1, mw::mohr::TENSION), c.ten, Tol(c.ten));
      EXPECT_NEAR(Prop(s, i, 1, mw::mohr::DILATION), c.dil, 1e-4);
    }
    EXPECT_NEAR(Prop(s, 3, 1, mw::ubiq::JFRICTION), c.jfric, 1e-4);
    EXPECT_NEAR(Prop(s, 3, 1, mw::ubiq::JCOHESION), c.jcoh, Tol(c.jcoh));
    EXPECT_NEAR(Prop(s, 3, 1, mw::ubiq::JTENSION), c.jten, Tol(c.jten));
    EXPECT_NEAR(Prop(s, 3, 1, mw::ubiq::JDILATION), c.asc ? c.jfric : 5.0, 1e-4);
  }
  fos.ifosasc = 0;
  // Cohesionless with a friction below 5 degrees after the reduction: fifteen stages.
  s.Run("prop coh 0 fric 8 jcoh 0 jfric 8");
  const int32_t flags[kFosFlags + 1] = {0, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 0};
  int32_t fifteen = 0;
  FOSREDUC(s.A(), s.IA(), 0.5, 0.0, flags, kFosFlags, fifteen);
  EXPECT_EQ(fifteen, 1);
  // v = 0 sets the strengths instead.
  const int32_t raise[kFosFlags + 1] = {0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1};
  FOSREDUC(s.A(), s.IA(), 0.0, 1e20, raise, kFosFlags, fifteen);
  EXPECT_NEAR(Prop(s, 1, 1, mw::mohr::COHESION), 1e20, Tol(1e20));
  EXPECT_NEAR(Prop(s, 3, 1, mw::ubiq::JTENSION), 1e20, Tol(1e20));
  EXPECT_NEAR(Prop(s, 1, 1, mw::mohr::FRICTION), std::atan(0.5 * std::tan(8 * M_PI / 180)) * 180 / M_PI, 1e-4);
}

// A vertical cut of height H in undrained clay (friction 0, no tension
// cut-off): the limit-equilibrium stability number gamma H / c = 3.83 gives the factor of
// safety F = 3.83 c / (gamma H). On this coarse grid of 1 m zones the strength reduction
// must come within 10 % of it (it gives about 7 % above). About 2.5 s in a Release build:
// the suite name marks it slow (ctest -E Slow leaves it out).
TEST(FosSlow, VerticalCutAgainstStabilityNumber) {
  testutil::TempDir dir;
  MuraSession s(300000);
  prg.ibeep = 0;
  const double c = 8e4, gamma = 2000 * 10.0, h = 10.0;
  s.Run(testutil::SplitLines(
      "grid 24 14;gen 0,0 0,14 24,14 24,0;model mohr;model null i=1,8 j=5,14;"
      "prop shear 3e7 bulk 5e7 dens 2000 coh 8e4 fric 0 dil 0 ten 1e10;"
      "set grav 10;fix x i=1;fix x i=25;fix x y j=1;solve"));
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  const Real syyBefore = s.A()[GPREC(20, 2) + gw::TRI_SYY(0)];
  const int32_t ncycleBefore = sc.ncycle;
  const std::string out = s.Run("solve fos");
  ASSERT_EQ(errs.ierlst, 0) << out;
  const double expected = 3.83 * c / (gamma * h);
  EXPECT_NEAR(sc.fosval, expected, 0.10 * expected) << out;
  EXPECT_NE(out.find(" *** Final estimate for Safety Factor =" + ff::F(sc.fosval, 5, 2)),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(" To see failure mode, restore FoSmode.fsv"), std::string::npos);
  // The model is the one before the search; the steps of all stages count.
  EXPECT_EQ(s.A()[GPREC(20, 2) + gw::TRI_SYY(0)], syyBefore);
  EXPECT_GT(sc.ncycle, ncycleBefore);
  EXPECT_NEAR(Prop(s, 20, 2, mw::mohr::COHESION), c, Tol(c));
  EXPECT_FALSE(fs::exists(kFosTempFile));
  EXPECT_TRUE(fs::exists(kFosModeFile));
  const std::string printed = s.Run("print fos");
  EXPECT_NE(printed.find(" Factor of Safety:  " + ff::F(sc.fosval, 5, 2)),
            std::string::npos)
      << printed;
  // The failure-mode file holds the result and a reduced model.
  const double f = sc.fosval;
  const std::string restored = s.Run("restore FoSmode.fsv");
  ASSERT_EQ(errs.ierlst, 0) << restored;
  EXPECT_NEAR(sc.fosval, f, Tol(f)) << restored;
  EXPECT_LT(Prop(s, 20, 2, mw::mohr::COHESION), c / f);
}


// A small cohesive cut: few zones, a factor of safety near 1.5.
const char* kSmallCut =
    "grid 8 5;gen 0,0 0,10 16,10 16,0;model mohr;model null i=1,3 j=3,5;"
    "prop shear 3e7 bulk 5e7 dens 2000 coh 6e4 fric 0 dil 0 ten 1e10;"
    "set grav 10;fix x i=1;fix x i=9;fix x y j=1";

// A cut slope on a small grid, settled: a factor of safety of 5.41.
const char* kSmallSlope =
    "grid 6 3;model mohr;model null i 4 6 j 3;prop dens 2000 bulk 1e8 shear 3e7 fric 25 coh 2e4 tens 1e4;"
    "fix x i 1;fix x i 7;fix y j 1;set grav 10;solve sratio 1e-4";

// A stage ended by the clock limit has found no equilibrium: the trial says so (1) rather
// than counting the factor as stable, and a search stopped by it ends early with the
// model and its strengths as they were.
TEST(Fos, ClockLimitIsNoEquilibrium) {
  testutil::TempDir dir;
  MuraSession s;
  prg.ibeep = 0;
  s.Run(testutil::SplitLines(kSmallCut));
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  sc.clocklim = -1;
  scmd.ifos = 1;
  CLOCKSTART();
  int32_t stable = 7;
  EXPECT_EQ(FOSTRIAL(s.A(), s.IA(), 100, stable, 0), 1);
  EXPECT_EQ(stable, 0);
  EXPECT_EQ(errs.ierflg, 0);
  scmd.ifos = 0;
  s.Run("new");
  s.Run(testutil::SplitLines(kSmallCut));
  const std::string out = s.Run("solve clock -1 fos");
  EXPECT_EQ(errs.ierlst, 0) << out;
  EXPECT_EQ(testutil::Count(out, " *** Search for FoS terminated prematurely"), 1) << out;
  EXPECT_EQ(out.find("Final estimate"), std::string::npos) << out;
  EXPECT_EQ(sc.fosval, 0);
  EXPECT_NEAR(Prop(s, 5, 2, mw::mohr::COHESION), 6e4, Tol(6e4));
  EXPECT_EQ(fos.ifosint, 0);
}

// A model the search cannot reduce: the two message lines and error 212, also when no
// failure-mode file exists; a failure-mode file of an earlier model is not read into the
// current one, and afterwards holds the current model.
TEST(Fos, RefusedModelKeepsItsErrorAndItsModel) {
  for (bool earlier : {false, true}) {
    SCOPED_TRACE(earlier);
    testutil::TempDir dir;
    MuraSession s;
    if (earlier) {
      s.Run(testutil::SplitLines("grid 3 3;model mohr;save FoSmode.fsv;new"));
      ASSERT_EQ(errs.ierlst, 0) << s.Output();
    }
    s.Run(testutil::SplitLines("grid 2 1;model elastic;prop shear 1e7 bulk 2e7 dens 2000"));
    errs.ierlst = 0;
    const std::string out = s.Run("solve fos");
    EXPECT_EQ(errs.ierlst, 212) << out;
    EXPECT_NE(out.find(" *** Only built-in Mohr-Coulomb and Ubiquitous-Joint models allowed\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(" *** Cannot perform factor-of-safety analysis"), std::string::npos);
    EXPECT_EQ(grd.izones, 2);
    EXPECT_EQ(s.IA()[GPREC(1, 1) + gw::MODEL], 2);
    EXPECT_FALSE(fs::exists(kFosTempFile));
    s.Run(testutil::SplitLines("new;restore FoSmode.fsv"));
    EXPECT_EQ(grd.izones, 2);
  }
}

// Bad options do nothing.
TEST(Fos, BadOptionDoesNothing) {
  testutil::TempDir dir;
  MuraSession s;
  s.Run(testutil::SplitLines(kSmallCut));
  errs.ierlst = 0;
  s.Run("solve fos include cohesion bogus");
  EXPECT_EQ(errs.ierlst, 4);
  EXPECT_EQ(sc.ncycle, 0);
  EXPECT_FALSE(fs::exists(kFosTempFile));
  EXPECT_FALSE(fs::exists(kFosModeFile));
}

// With no_restore the model is left in its failure state (reduced strengths), and the
// settings the stages change are the user's again; a file name is taken.
TEST(Fos, NoRestoreLeavesFailureStateAndSettings) {
  testutil::TempDir dir;
  MuraSession s(200000);
  prg.ibeep = 0;
  s.Run(testutil::SplitLines(kSmallCut));
  s.Run("solve");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  s.Run(testutil::SplitLines("set large;set message off"));
  sc.sratlim = static_cast<Real>(5e-4);
  sc.forclim = 7;
  sc.iautor = 1;
  const std::string out = s.Run("solve fos file fm.fsv no_restore");
  ASSERT_EQ(errs.ierlst, 0) << out;
  ASSERT_GT(sc.fosval, 0) << out;
  EXPECT_NE(out.find(" *** Final estimate for Safety Factor ="), std::string::npos) << out;
  EXPECT_EQ(out.find("To see failure mode"), std::string::npos) << out;
  EXPECT_TRUE(fs::exists("fm.fsv"));
  EXPECT_FALSE(fs::exists(kFosModeFile));
  // The smallest unstable factor lies above the result.
  EXPECT_LT(Prop(s, 6, 2, mw::mohr::COHESION), 6e4 / sc.fosval);
  EXPECT_EQ(sc.ilarge, 1);
  EXPECT_EQ(job.imsgon, 0);
  EXPECT_EQ(sc.sratlim, static_cast<Real>(5e-4));
  EXPECT_EQ(sc.forclim, 7);
  EXPECT_EQ(sc.iautor, 1);
  EXPECT_EQ(prg.isolve, 1);
}

// The search's saves are held while it runs: a function stepped with the search (each
// trial puts its variables back) cannot write over them, and the search finds the factor
// and gives the model back as without the function.
TEST(Fos, ItsSavesAreHeldAgainstEveryOtherWriter) {
  std::string listing[2];
  double factor[2] = {};
  for (const bool writer : {false, true}) {
    testutil::TempDir dir;
    MuraSession s(200000);
    prg.ibeep = 0;
    s.Run(testutil::SplitLines(kSmallSlope));
    if (writer) {
      s.Run(testutil::SplitLines(
          "def zw;while_stepping;if fos_f > 0 then;if tries = 0 then;tries = 1;"
          "r1 = open('$$fos$$.tmp', 1, 0);c1 = close;r2 = open('$$fos$$.org', 1, 1);c2 = close;"
          "end_if;end_if;end"));
    }
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
    const std::string out = s.Run("solve fos");
    ASSERT_EQ(errs.ierlst, 0) << out;
    factor[writer] = sc.fosval;
    listing[writer] = s.Run(testutil::SplitLines("print ydisp syy coh"));
    EXPECT_FALSE(fs::exists(kFosTempFile));
    EXPECT_FALSE(fs::exists(FosFoundName(0)));
  }
  EXPECT_GT(factor[0], 1);
  EXPECT_EQ(factor[1], factor[0]);
  EXPECT_EQ(listing[1], listing[0]);
}

// The second of two programs searching in one folder, started while the first searches, is
// refused at its start and writes nothing there; the first ends as it would alone. A
// program that ended during its search (killed) leaves nothing that stops a later search.
namespace second {
std::string output;
int status = -1;
bool ran = false;
// At the first point of a trial, the other program runs its whole session in the folder.
void Run(Real*, int32_t*, int) {
  if (ran || fos.fostrial <= 0) return;
  ran = true;
  testutil::Child c = testutil::StartProgram(fs::current_path(), {});
  if (c.pid <= 0) return;
  testutil::Send(c, "set beep off\n" + std::string(kSmallSlope) + "\nsolve fos\nstop\n");
  close(c.input);
  testutil::WaitEnd(c, status, std::chrono::seconds(120), &output);
  close(c.output);
}
}  // namespace second

TEST(Fos, ASecondSearchInTheFolderIsRefusedAtItsStart) {
  std::string listing[2];
  double factor[2] = {};
  for (const bool other : {false, true}) {
    testutil::TempDir dir;
    MuraSession s(200000);
    prg.ibeep = 0;
    s.Run(testutil::SplitLines(kSmallSlope));
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
    second::ran = false;
    second::output.clear();
    if (other) tcallhook = &second::Run;
    const std::string out = s.Run("solve fos");
    tcallhook = nullptr;
    ASSERT_EQ(errs.ierlst, 0) << out;
    factor[other] = sc.fosval;
    listing[other] = s.Run(testutil::SplitLines("print ydisp syy coh"));
    EXPECT_FALSE(fs::exists(kFosTempFile));
    EXPECT_FALSE(fs::exists(FosFoundName(0)));
    if (!other) continue;
    ASSERT_TRUE(second::ran);
    EXPECT_TRUE(WIFEXITED(second::status) && WEXITSTATUS(second::status) == 0) << second::status;
    const std::string& o = second::output;
    EXPECT_EQ(testutil::Count(o, " *** The search files of this folder are in use by another SOLVE fos\n"), 1)
        << o;
    EXPECT_EQ(testutil::Count(o, " *** "), 1) << o;
    // No stage ran there, and the rest of its input was read.
    EXPECT_EQ(o.find(" Steps Stages"), std::string::npos) << o;
    EXPECT_NE(o.find("mura:stop"), std::string::npos) << o;
    // A program that holds the folder and is killed: a later search runs.
    const pid_t p = fork();
    if (p == 0) {
      int fd = -1;
      if (LockFolder(".", fd) != 0) _exit(1);
      raise(SIGKILL);
      _exit(2);
    }
    int st = 0;
    ASSERT_EQ(waitpid(p, &st, 0), p);
    ASSERT_TRUE(WIFSIGNALED(st)) << st;
    s.Run("solve fos");
    EXPECT_EQ(errs.ierlst, 0) << s.Output();
    EXPECT_EQ(sc.fosval, factor[1]);
  }
  EXPECT_GT(factor[0], 1);
  EXPECT_EQ(factor[1], factor[0]);
  EXPECT_EQ(listing[1], listing[0]);
}

// SOLVE elastic: an elastic equilibrium first, then the real strengths from it. The
// strengths come back from their raised values; a second run is refused.
TEST(SolveElastic, TwoStagesAndStrengthsBack) {
  testutil::TempDir dir;
  MuraSession s;
  prg.ibeep = 0;
  s.Run(testutil::SplitLines(kSmallCut));
  s.Run("prop fric 25 ten 2e4 i=4");
  errs.ierlst = 0;
  const std::string out = s.Run("solve elastic");
  ASSERT_EQ(errs.ierlst, 0) << out;
  EXPECT_EQ(sc.ielast, 2);
  EXPECT_EQ(testutil::Count(out, "Unbalanced force ratio is now below set limit"), 2) << out;
  EXPECT_NEAR(Prop(s, 6, 2, mw::mohr::COHESION), 6e4, kDoubleBuild ? 1e-3 : 0.1);
  EXPECT_NEAR(Prop(s, 6, 2, mw::mohr::TENSION), 1e10, 1e10 * (kDoubleBuild ? 1e-9 : 1e-6));
  EXPECT_NEAR(Prop(s, 4, 2, mw::mohr::FRICTION), 25, 1e-5);
  EXPECT_NEAR(Prop(s, 4, 2, mw::mohr::TENSION), 2e4, kDoubleBuild ? 1e-3 : 0.1);
  EXPECT_FALSE(fs::exists(kSolElTempFile));
  // Vertical stress near the base under the far column: the weight above it.
  const double syy = s.A()[GPREC(8, 1) + gw::TRI_SYY(0)];
  EXPECT_NEAR(syy, -2000 * 10.0 * 9.0, 0.1 * 2000 * 10.0 * 9.0);
  errs.ierlst = 0;
  s.Run("solve elastic");
  EXPECT_EQ(errs.ierlst, 216);
}

// A model other than null, Mohr-Coulomb or ubiquitous joint: the two lines that say so and
// nothing else; nothing is stepped, and a command file stops there.
TEST(SolveElastic, RefusedModelTwoLinesAndFileStops) {
  testutil::TempDir dir;
  MuraSession s;
  prg.ibeep = 0;
  s.Run(testutil::SplitLines(kSmallCut));
  s.Run(testutil::SplitLines("model elastic i 8 j 5;prop shear 3e7 bulk 5e7 dens 2000 i 8 j 5"));
  dir.Write("sel.dat", "solve elastic\nprint ncycle\n");
  const std::string out = s.Run("call sel.dat");
  EXPECT_NE(out.find("solve elastic\n"
                     " *** Only built-in Mohr-Coulomb and Ubiquitous-Joint models allowed\n\n"
                     " Reading of data file has been PAUSED due to error\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("One of the models"), std::string::npos) << out;
  EXPECT_EQ(out.find("print ncycle"), std::string::npos) << out;
  EXPECT_EQ(sc.ncycle, 0);
  EXPECT_EQ(sc.ielast, 0);
  EXPECT_FALSE(fs::exists(kSolElTempFile));
}

}  // namespace

namespace {

struct GiveBack {
  const char* name;
  bool large, dynamic;
};
void PrintTo(const GiveBack& c, std::ostream* os) { *os << c.name; }

// A model with contacts: every word of the interface nodes and of the grid points, and the
// listing of the interfaces.
struct State {
  std::vector<double> words;
  std::string listing;
};
State Take(MuraSession& s) {
  State st;
  for (int32_t ir = mp.intpnt; ir != 0; ir = s.IA()[ir + irw::NEXT])
    for (int side = 0; side < 2; ++side)
      for (int32_t n = s.IA()[ir + irw::HEADA + side]; n != 0; n = s.IA()[n + inw::NEXT])
        for (const int w : {inw::LEN, inw::Q, inw::NX, inw::NY, inw::FN, inw::FS, inw::USUM,
                            inw::UNSUM, inw::PSHEAR})
          st.words.push_back(s.A()[n + w]);
  for (int j = 1; j <= grd.jgpts; ++j)
    for (int i = 1; i <= grd.igpts; ++i)
      for (const int w : {gw::XLS, gw::YLS, gw::XVEL, gw::YVEL, gw::XDISP, gw::YDISP,
                          gw::TRI_SXX(0), gw::TRI_SYY(0)})
        st.words.push_back(s.A()[GPREC(i, j) + w]);
  st.listing = s.Run("print int");
  return st;
}

// A block mid-slide on a sloping base across an interface.
class FosGivesBack : public ::testing::TestWithParam<GiveBack> {};

// The block stepped mid-slide in each stepping (dynamic: from rest, with Rayleigh stiffness
// damping), then with and without `solve fos` between (in dynamic stepping under SET dyn
// off): after it, and after 120 more steps, the interface and the grid hold the same words
// as in the run without it. (The geometry is brought up to date every step: the search's
// steps count in the step number, which sets when it is otherwise.)
TEST_P(FosGivesBack, TheWholeModelItFoundContactsIncluded) {
  const GiveBack c = GetParam();
  testutil::TempDir dir;
  MuraSession s(300000);
  prg.ibeep = 0;
  State before[2], after[2];
  for (const bool fos : {false, true}) {
    s.Run("new");
    s.Run(testutil::SplitLines(
        std::string("config dynamic;grid 12 5;model mohr;model null j 3;model null i 5 12 j 4 5;"
                    "gen 0 0 0 1 6 1 6 0 i 1 13 j 1 3;"
                    "gen 0.55 1 0.55 2 2.55 2 2.55 1 i 1 5 j 4 6;"
                    "prop dens 2000 bulk 2e9 shear 1e9 fric 40 coh 1e6 tens 1e6;fix x y j 1 3;"
                    "int 1 aside from 1 3 to 13 3 bside from 1 4 to 5 4;"
                    "int 1 kn 1e8 ks 1e8 fric 45;set grav 10 20;set update 1;set dyn off;") +
        (c.large ? "set large;" : "set small;") +
        "solve sratio 1e-5;int 1 fric 30;ini xvel 0 yvel 0 xdisp 0 ydisp 0;"
        "ini xvel 2 i 1 5 j 4 6;" +
        (c.dynamic ? "set dyn on;set dy_damp rayleigh 0.05 100 stiffness;" : "") + "step 150"));
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
    if (fos) {
      const int32_t steps = sc.ncycle;
      s.Run(testutil::SplitLines(c.dynamic ? "set dyn off;solve fos;set dyn on" : "solve fos"));
      ASSERT_GT(sc.ncycle, steps) << s.Output();
    }
    before[fos] = Take(s);
    errs.ierlst = 0;  // a search may end early (error 212): the model comes back all the same
    s.Run("step 120");
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
    after[fos] = Take(s);
  }
  EXPECT_EQ(before[0].listing, before[1].listing);
  EXPECT_TRUE(before[0].words == before[1].words) << "the model given back";
  EXPECT_EQ(after[0].listing, after[1].listing);
  EXPECT_TRUE(after[0].words == after[1].words) << "the steps after it";
}

// A bad option, or the option dictionary listed, after a large-strain settle of a block on
// a base across an interface (and after a few steps of a nudge from there): the search
// does nothing; every word of the main array is as the command found it, and the listing
// as before (the set-up of a search would have located the contacts again).
TEST(Fos, ABadOptionDoesNothingAfterALargeStrainSettle) {
  for (const char* settle : {"solve", "solve;ini xvel 1e-3 i 1 5 j 4 6;step 3"}) {
    SCOPED_TRACE(settle);
    testutil::TempDir dir;
    MuraSession s(300000);
    prg.ibeep = 0;
    s.Run(testutil::SplitLines(
        "config dynamic;grid 8 5;model mohr;model null j 3;model null i 5 8 j 4 5;"
        "gen 0 0 0 1 6 1 6 0 i 1 9 j 1 3;gen 0.5 1 0.55 2 2.55 2 2.55 1 i 1 5 j 4 6;"
        "prop dens 2000 bulk 2e8 shear 1e8 fric 30 coh 1e4 tens 1e5;"
        "fix x y j 1;fix x i 1 j 1 3;fix x i 9 j 1 3;"
        "int 1 aside from 1 3 to 9 3 bside from 1 4 to 5 4;int 1 kn 1e8 ks 1e8 fric 30 cohesion 1000;"
        "set grav 10 0;set dyn off;set large;" + std::string(settle)));
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
    // Both views of the array, bit for bit.
    auto words = [&] {
      std::vector<unsigned char> out(reinterpret_cast<const unsigned char*>(s.A() + 1),
                                     reinterpret_cast<const unsigned char*>(s.A() + mp.mfree));
      out.insert(out.end(), reinterpret_cast<const unsigned char*>(s.IA() + 1),
                 reinterpret_cast<const unsigned char*>(s.IA() + mp.mfree));
      return out;
    };
    const std::string listing = s.Run("print int");
    const int32_t steps = sc.ncycle;
    const std::vector<std::string> files = testutil::FilesIn(".");
    const struct {
      const char* line;
      int code;
    } cases[] = {
        {"solve fos step 500", 4},
        {"solve fos include cohesion bogus", 4},
        {"solve fos file f.fsv no_restore 3", 4},
        {"solve fos ?", 0},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.line);
      const std::vector<unsigned char> before = words();
      errs.ierlst = 0;
      const std::string out = s.Run(c.line);
      EXPECT_EQ(errs.ierlst, c.code) << out;
      EXPECT_TRUE(words() == before);
      EXPECT_EQ(s.Run("print int"), listing);
      EXPECT_EQ(sc.ncycle, steps);
      EXPECT_EQ(testutil::FilesIn("."), files);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fos, FosGivesBack,
                         ::testing::Values(GiveBack{"StaticSmall", false, false},
                                           GiveBack{"StaticLarge", true, false},
                                           GiveBack{"DynamicSmall", false, true},
                                           GiveBack{"DynamicLarge", true, true}),
                         [](const ::testing::TestParamInfo<GiveBack>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

namespace {

// The folders SOLVE fos may find itself in.
enum class Folder { kWritable, kReadOnly, kFull, kFileOfCopyName, kFolderOfCopyName, kFolderOfScratchName };
struct FolderCase {
  const char* name;
  Folder kind;
  const char* refused;  // the message that names the file it could not write; null: the search runs
  const char* elastic;  // the same of SOLVE elastic, where it cannot write either
};
void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

// A read-only folder for the object's lifetime, in the working folder: by its mode where
// that binds (not root), else an empty file system mounted read-only on it (root).
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const std::string& dir) : dir_(dir) {
    fs::create_directory(dir_);
    chmod(dir_.c_str(), 0555);
    if (Writable() && mount("tmpfs", dir_.c_str(), "tmpfs", MS_RDONLY | MS_NOSUID | MS_NODEV, "size=16k") == 0)
      mounted_ = true;
  }
  ~ReadOnlyFolder() {
    if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
    chmod(dir_.c_str(), 0755);
  }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
  bool Writable() const {
    const std::string probe = dir_ + "/probe";
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return false;
    close(fd);
    unlink(probe.c_str());
    return true;
  }

 private:
  std::string dir_;
  bool mounted_ = false;
};

class FosFolders : public ::testing::TestWithParam<FolderCase> {};

// SOLVE fos, and SOLVE elastic, in every kind of folder, on a model without contacts (a
// Mohr-Coulomb cut) and one with them (a block on a base across an interface): the model
// lists afterwards as before; a save that cannot be written whole stops the command before
// it changes anything, with the message that names that file; a file or a folder of the
// user's is as it was, and no scratch file is left.
TEST_P(FosFolders, TheModelAndTheUsersFilesAsTheyWere) {
  const FolderCase c = GetParam();
  const char* const models[] = {
      kSmallSlope,
      "grid 8 5;model mohr;model null j 3;model null i 5 8 j 4 5;"
      "gen 0 0 0 1 6 1 6 0 i 1 9 j 1 3;gen 0.55 1 0.55 2 2.55 2 2.55 1 i 1 5 j 4 6;"
      "prop dens 2000 bulk 2e8 shear 1e8 fric 30 coh 1e4 tens 1e5;"
      "fix x y j 1;fix x i 1 j 1 3;fix x i 9 j 1 3;"
      "int 1 aside from 1 3 to 9 3 bside from 1 4 to 5 4;int 1 kn 1e8 ks 1e8 fric 30 cohesion 1e3;"
      "set grav 10 0;solve sratio 1e-4"};
  for (const char* model : models) {
    SCOPED_TRACE(model);
    testutil::TempDir dir;
    MuraSession s(300000);
    prg.ibeep = 0;
    s.Run(testutil::SplitLines(model));
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
    const std::string listing = "print ydisp syy coh;print int";
    const std::string before = s.Run(testutil::SplitLines(listing));
    std::string mine;  // a file of the user's where the search would put its own
    std::unique_ptr<ReadOnlyFolder> readOnly;
    std::unique_ptr<testutil::FileSizeLimit> limit;
    switch (c.kind) {
      case Folder::kReadOnly:
        readOnly = std::make_unique<ReadOnlyFolder>("ro");
        if (readOnly->Writable()) GTEST_SKIP() << "no read-only folder here (root without mount)";
        fs::current_path("ro");
        break;
      case Folder::kFull: mine = "$$fos$$.tmp"; break;
      case Folder::kFileOfCopyName: mine = "$$fos$$.org"; break;
      case Folder::kFolderOfCopyName:
        fs::create_directory("$$fos$$.org");
        mine = "$$fos$$.org/mine";
        break;
      case Folder::kFolderOfScratchName: fs::create_directory("$$fos$$.tmp"); break;
      default: break;
    }
    if (!mine.empty()) dir.Write(mine, "my notes\n");
    const std::vector<std::string> files = testutil::FilesIn(".");
    if (c.kind == Folder::kFull) limit = std::make_unique<testutil::FileSizeLimit>(1024);
    errs.ierlst = 0;
    std::string out = s.Run("solve fos");
    if (c.elastic != nullptr) {
      // SOLVE elastic saves the model first as well.
      const std::string elastic = s.Run("solve elastic");
      EXPECT_NE(elastic.find(std::string(c.elastic) + "\n"), std::string::npos) << elastic;
      EXPECT_EQ(sc.ielast, 0);
    }
    limit.reset();
    const std::string after = s.Run(testutil::SplitLines(listing));
    if (readOnly) fs::current_path(dir.Path());
    EXPECT_EQ(after, before) << out;
    if (c.refused == nullptr) {
      EXPECT_NE(out.find(" *** Final estimate for Safety Factor ="), std::string::npos) << out;
    } else {
      EXPECT_NE(out.find(std::string(c.refused) + "\n"), std::string::npos) << out;
      EXPECT_EQ(out.find("Final estimate"), std::string::npos) << out;
    }
    // The user's files as they were, and nothing of the program's left but the result.
    std::vector<std::string> left = testutil::FilesIn(readOnly ? "ro" : ".");
    std::erase(left, std::string(kFosModeFile));
    EXPECT_EQ(left, files) << out;
    if (!mine.empty()) {
      EXPECT_EQ(dir.Read(mine), "my notes\n");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fos, FosFolders,
    ::testing::Values(FolderCase{"Writable", Folder::kWritable, nullptr, nullptr},
                      FolderCase{"ReadOnly", Folder::kReadOnly, " *** Cannot open file $$fos$$.org",
                                 " *** Cannot open file $sol_el$.tmp"},
                      FolderCase{"Full", Folder::kFull, " *** Error accessing file $$fos$$.org",
                                 " *** Error accessing file $sol_el$.tmp"},
                      FolderCase{"FileOfTheCopysName", Folder::kFileOfCopyName, nullptr, nullptr},
                      FolderCase{"FolderOfTheCopysName", Folder::kFolderOfCopyName, nullptr, nullptr},
                      FolderCase{"FolderOfTheScratchName", Folder::kFolderOfScratchName,
                                 " *** Cannot open file $$fos$$.tmp", nullptr}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// SOLVE fos `file` naming a file the program holds (the log) or a name of the scratch saves
// (the copy it gives back, in use or not, its scratch save and SOLVE elastic's): by its
// name, as "./name", through a link to the folder, by its absolute path, or by a link of
// its own that leads to it (or to where it would be): refused with the held file's message
// before anything is done. The model and the folder are as they were.
// SOLVE fos with `file spelling` is refused with the held file's message: no search, no
// step, no file made or removed, the model as the listing showed it before.
void ExpectRefused(MuraSession& s, const std::string& spelling, int32_t steps,
                   const std::vector<std::string>& files, const std::string& listing,
                   const std::string& before) {
  errs.ierlst = 0;
  const std::string out = s.Run("solve fos file " + spelling);
  EXPECT_NE(out.find("\n *** Error, File Already Opened\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("Safety Factor"), std::string::npos) << out;
  EXPECT_EQ(sc.ncycle, steps);
  EXPECT_EQ(testutil::FilesIn("."), files);
  EXPECT_EQ(s.Run(testutil::SplitLines(listing)), before);
}

TEST(Fos, AFailureModeFileOfTheProgramsOwnIsRefusedFirst) {
  testutil::TempDir dir;
  MuraSession s;
  prg.ibeep = 0;
  s.Run(testutil::SplitLines(kSmallSlope));
  s.Run(testutil::SplitLines("set log log.txt;set log on"));
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  ASSERT_EQ(symlink(".", "dl"), 0);
  dir.Write(FosFoundName(0), "my notes\n");  // the copy takes "$$fos$$1.org"
  const std::string listing = "print ydisp syy coh";
  const std::string before = s.Run(testutil::SplitLines(listing));
  const int32_t steps = sc.ncycle;
  for (const std::string& name : {FosFoundName(0), FosFoundName(1), FosFoundName(7),
                                 std::string(kFosTempFile), std::string(kSolElTempFile),
                                 std::string("log.txt")}) {
    ASSERT_EQ(symlink(name.c_str(), "to.fsv"), 0);
    const std::vector<std::string> files = testutil::FilesIn(".");
    for (const std::string& spelling :
         {name, "./" + name, "dl/" + name, dir.Path() + "/" + name, std::string("to.fsv")}) {
      SCOPED_TRACE(spelling);
      ExpectRefused(s, spelling, steps, files, listing, before);
    }
    fs::remove("to.fsv");
  }
  EXPECT_EQ(dir.Read(FosFoundName(0)), "my notes\n");
}

// A name of the scratch saves given as the failure-mode file, plain or as "./name", is
// refused by that name whatever stands under it: a link there, to a file of the user's or
// to nothing, is never followed. The held file's message, nothing done; the link, the
// user's file, the folder and the model are as they were.
TEST(Fos, AScratchNameAsTheFileIsRefusedBeforeItsLinkIsFollowed) {
  testutil::TempDir dir;
  MuraSession s;
  prg.ibeep = 0;
  s.Run(testutil::SplitLines(kSmallSlope));
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  dir.Write("user.txt", "user data\n");
  const std::string listing = "print ydisp syy coh";
  const std::string before = s.Run(testutil::SplitLines(listing));
  const int32_t steps = sc.ncycle;
  for (const std::string& name : {std::string(kSolElTempFile), std::string(kFosTempFile),
                                 FosFoundName(0), FosFoundName(2)}) {
    for (const char* target : {"user.txt", "nowhere.txt"}) {
      ASSERT_EQ(symlink(target, name.c_str()), 0);
      const std::vector<std::string> files = testutil::FilesIn(".");
      for (const std::string& spelling : {name, "./" + name}) {
        SCOPED_TRACE(spelling + " -> " + target);
        ExpectRefused(s, spelling, steps, files, listing, before);
        EXPECT_EQ(dir.Read("user.txt"), "user data\n");
        EXPECT_EQ(fs::read_symlink(name), target);
      }
      fs::remove(name);
    }
  }
}

// A symbolic link under a scratch save's name, to a file of the user's or to nothing, is
// never written through nor replaced: under "$$fos$$.tmp" and "$sol_el$.tmp" SOLVE fos and
// SOLVE elastic stop with that name and the model as it was; "$$fos$$.org" is passed over
// for the next free name and the search runs. The user's file and the link are as they
// were, and no save is left.
TEST(Fos, ALinkOfAScratchNameIsNeverWrittenThrough) {
  const struct {
    const char* link;
    const char* command;
    const char* refused;  // null: the search runs
  } cases[] = {
      {"$$fos$$.tmp", "solve fos", " *** Cannot open file $$fos$$.tmp"},
      {"$sol_el$.tmp", "solve elastic", " *** Cannot open file $sol_el$.tmp"},
      {"$$fos$$.org", "solve fos", nullptr},
  };
  for (const auto& c : cases) {
    for (const char* target : {"user.txt", "nowhere.txt"}) {
      SCOPED_TRACE(std::string(c.link) + " -> " + target);
      testutil::TempDir dir;
      MuraSession s;
      prg.ibeep = 0;
      s.Run(testutil::SplitLines(kSmallSlope));
      ASSERT_EQ(errs.ierlst, 0) << s.Output();
      dir.Write("user.txt", "user data\n");
      ASSERT_EQ(symlink(target, c.link), 0);
      const std::string listing = "print ydisp syy coh";
      const std::string before = s.Run(testutil::SplitLines(listing));
      const std::vector<std::string> files = testutil::FilesIn(".");
      errs.ierlst = 0;
      const std::string out = s.Run(c.command);
      if (c.refused != nullptr) {
        EXPECT_EQ(errs.ierlst, 16);
        EXPECT_NE(out.find(std::string(c.refused) + "\n"), std::string::npos) << out;
        EXPECT_EQ(sc.ielast, 0);
      } else {
        EXPECT_NE(out.find(" *** Final estimate for Safety Factor = 5.41\n"), std::string::npos) << out;
      }
      EXPECT_EQ(s.Run(testutil::SplitLines(listing)), before);
      std::vector<std::string> left = testutil::FilesIn(".");
      std::erase(left, std::string(kFosModeFile));
      EXPECT_EQ(left, files);
      EXPECT_EQ(dir.Read("user.txt"), "user data\n");
      EXPECT_EQ(fs::read_symlink(c.link), target);
    }
  }
}

}  // namespace
