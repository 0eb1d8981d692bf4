// The zone and grid-point loops in bands of rows: every thread count gives the main array
// of one thread bit for bit, and the modes that must stay on one thread do.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "child.h"
#include "testutil.h"

#include "frame/errors.h"
#include "frame/mainarray.h"
#include "app/session.h"
#include "models/modeltraits.h"
#include "records/mechstate.h"
#include "solver/mechsolve.h"
#include "solver/threads.h"
#include "records/gpb.h"

namespace {

// The state a run leaves: both views of the used entries and the step's results.
struct Result {
  std::vector<unsigned char> words;
  Real unbmax = 0, ratmax = 0;
  double zsmmean = 0;
  ZoneLoopOut loop;  // what the last zone loop left
  CurGridPoint cgp;  // what the last grid-point loop left
  int threads = 0;   // threads of the last zone loop
  std::string output;
};

Result RunWith(const std::vector<std::string>& lines, int threads) {
  SetMechThreads(threads);
  Result r;
  {
    MuraSession s{400000};
    s.Run(lines);
    r.output = s.Output();
    const size_t used = static_cast<size_t>(mp.mfree - 1);
    r.words.resize(used * (sizeof(Real) + sizeof(int32_t)));
    std::memcpy(r.words.data(), s.A() + 1, used * sizeof(Real));
    std::memcpy(r.words.data() + used * sizeof(Real), s.IA() + 1, used * sizeof(int32_t));
    r.unbmax = sc.unbmax;
    r.ratmax = sc.ratmax;
    r.zsmmean = zsmmean;
    r.loop = LastZoneLoop();
    r.cgp = cgp;
    r.threads = LastZoneThreads();
  }
  SetMechThreads(0);
  return r;
}

struct Case {
  const char* name;
  std::vector<std::string> setup;
  bool shared;  // the zone loop runs in bands
};

// A 36 x 41 block (odd row count: uneven bands) under gravity.
const std::vector<std::string> kGrid = {"grid 36 41", "fix x y j 1", "set grav 10"};

std::vector<std::string> With(std::vector<std::string> head, const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

const std::string kElastic = "prop bulk 2e8 shear 1e8 density 2000";
const std::string kMohr = "prop bulk 2e8 shear 1e8 density 2000 coh 0 fric 20 tension 0";
const std::string kStress = "ini sxx -2e4 syy -1e5 szz -2e4";
// The creep models step in creep time under a stress that makes them creep (and cvisc
// and pwipp yield); the salt models share their creep law.
const std::vector<std::string> kCreepGrid = With({"config creep"}, kGrid);
const std::string kDeep = "ini sxx -2e5 syy -1e6 szz -5e5";
const std::vector<std::string> kSalt = {
    "prop shear 1e9 bulk 2e9 gas_c 1.987 act_energy 12000 n_wipp 4.9 dens 2000",
    "prop d_wipp 5.79e-30 e_dot_star 5.39e-8 a_wipp 4.56 b_wipp 127 temp_wipp 300"};
// Cam-clay under gravity from an at-rest stress: the deeper zones start beyond the
// envelope and yield.
const std::vector<std::string> kCamClay = {
    "model cam", "prop bulk 1e9 poiss 0.3 mm 1.2 kappa 0.02 lambda 0.2 mv_l 4",
    "prop mpc 6e5 dens 2000", "ini syy -8.2e5 var 0 8.2e5", "ini sxx -4.1e5 var 0 4.1e5",
    "ini szz -4.1e5 var 0 4.1e5", "step 30"};

const Case kCases[] = {
    {"elastic", With(kGrid, {"model elastic", kElastic, "step 30"}), true},
    {"mohr_yielding", With(kGrid, {"model mohr", kMohr, kStress, "step 30"}), true},
    {"mohr_large_strain", With(kGrid, {"model mohr", kMohr, kStress, "set large", "step 30"}), true},
    {"mixed_null_and_elastic",
     With(kGrid, {"model mohr", kMohr, kStress, "model elastic i 5 20 j 10 30", kElastic + " i 5 20 j 10 30",
                  "model null i 25 30 j 35 41", "step 30"}),
     true},
    {"ubiquitous",
     With(kGrid, {"model ubiq", "prop bulk 2e8 shear 1e8 density 2000 coh 1e10 fric 40 tension 1e10",
                  "prop jangle 30 jcoh 0 jfric 20 jtension 0", kStress, "step 30"}),
     true},
    {"groundwater_coupled",
     With({"config gwflow"}, With(kGrid, {"model elastic", kElastic, "prop perm 1e-10 poros 0.3",
                                          "water bulk 2e9 dens 1000", "ini pp 1e4 j 20 41",
                                          "set flow on", "step 30"})),
     true},
    {"groundwater_mohr",
     With({"config gwflow"}, With(kGrid, {"model mohr", kMohr, "prop perm 1e-10 poros 0.3", kStress,
                                          "water bulk 2e9 dens 1000", "ini pp 1e4 j 20 41",
                                          "set flow on", "step 30"})),
     true},
    // Porosity and permeability follow tables of the volumetric strain: a permeability
    // change asks for a new flow time step.
    {"groundwater_tables",
     With({"config gwflow"},
          With(kGrid, {"model mohr", kMohr, "prop perm 1e-10 poros 0.3 per_table 3 por_table 4",
                       "table 3 -1 1e-10 1 3e-10", "table 4 -1 0.25 1 0.35", kStress,
                       "water bulk 2e9 dens 1000", "ini pp 1e4 j 20 41", "set flow on", "step 30"})),
     true},
    {"viscous",
     With(kCreepGrid, {"model viscous", "prop shear 1e8 bulk 2e8 visc 1e12 dens 2000", kDeep,
                       "set crdt 100", "step 30"}),
     true},
    {"power",
     With(kCreepGrid, {"model power", "prop shear 1e8 bulk 2e8 a_1 1e-22 n_1 3 dens 2000", kDeep,
                       "set crdt 1", "step 30"}),
     true},
    {"wipp", With(With(kCreepGrid, With({"model wipp"}, kSalt)), {kDeep, "set crdt 1000", "step 30"}),
     true},
    {"cwipp",
     With(With(kCreepGrid, With({"model cwipp"}, kSalt)),
          {"prop shear 1e8 bulk 2e8 b_f 2e10 s_f 1e10 d_f 2160 rho 1400",
           "prop b0_sk 1e-3 b1_sk 1e-7 b2_sk -3e-3", kDeep, "set crdt 1000", "step 30"}),
     true},
    {"pwipp",
     With(With(kCreepGrid, With({"model pwipp"}, kSalt)),
          {"prop qvol 0.1 kshear 2e5 tension 1e5", kDeep, "set crdt 1000", "step 30"}),
     true},
    {"cvisc",
     With(kCreepGrid, {"model cvisc", "prop shear 1e8 bulk 2e8 k_shear 1e8 k_visc 1e13 visc 1e14",
                       "prop coh 1e4 fric 30 tension 0 dens 2000", kDeep, "set crdt 100", "step 30"}),
     true},
    {"cam_clay", With(kGrid, kCamClay), true},
    // The strain-softening model has no mt::THREADS: one thread.
    {"softening_one_thread",
     With(kGrid, {"model ss", kMohr + " ctable 1 ftable 2", "table 1 0 0 0.01 0",
                  "table 2 0 20 0.01 15", kStress, "step 30"}),
     false},
};

class Threads : public ::testing::TestWithParam<Case> {};

TEST_P(Threads, EveryCountGivesTheArrayOfOneThread) {
  const Case& c = GetParam();
  const Result one = RunWith(c.setup, 1);
  ASSERT_EQ(errs.ierlst, 0) << one.output;
  EXPECT_EQ(one.threads, 1);
  for (int threads : {2, 3, 4, 8}) {
    const Result many = RunWith(c.setup, threads);
    EXPECT_EQ(many.threads, c.shared ? threads : 1) << threads << " threads";
    ASSERT_EQ(many.words.size(), one.words.size());
    EXPECT_TRUE(many.words == one.words) << threads << " threads: the main array differs";
    EXPECT_EQ(std::memcmp(&many.unbmax, &one.unbmax, sizeof(Real)), 0) << threads;
    EXPECT_EQ(std::memcmp(&many.ratmax, &one.ratmax, sizeof(Real)), 0) << threads;
    EXPECT_EQ(std::memcmp(&many.zsmmean, &one.zsmmean, sizeof(double)), 0) << threads;
    EXPECT_EQ(many.loop, one.loop) << threads;
    EXPECT_EQ(many.cgp, one.cgp) << threads;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, Threads, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every model that may run on several threads has a row above that runs it there.
TEST(ThreadCount, EveryThreadedModelHasARow) {
  for (const ModelTraits& m : kModelTraits) {
    if (!m.Has(mt::THREADS)) continue;
    bool found = false;
    for (const Case& c : kCases)
      for (const std::string& line : c.setup)
        if (c.shared && line.rfind("model ", 0) == 0) {
          const std::string word = line.substr(6, line.find(' ', 6) - 6);
          found = found || (!word.empty() && m.name.substr(0, word.size()) == word);
        }
    EXPECT_TRUE(found) << m.name << " has mt::THREADS and no row in kCases";
  }
}

// Small grids are not shared: the step is too short.
TEST(ThreadCount, SmallGridsRunOnOneThread) {
  SetMechThreads(4);
  EXPECT_EQ(MechThreads(), 4);
  EXPECT_EQ(MechThreadsFor(10, 10), 1);
  EXPECT_EQ(MechThreadsFor(40, 40), 4);
  EXPECT_EQ(MechThreadsFor(4, 1000), 2);  // two rows a band at least
  SetMechThreads(0);
  EXPECT_GE(MechThreads(), 1);
}

// When the worker threads cannot be started (here a stack limit larger than any address
// space makes every thread stack fail, as a main array near the address-space limit does),
// the step runs on one thread and saves the file of one thread byte for byte.
TEST(ThreadCount, WorkersThatCannotStartLeaveTheStepToOneThread) {
  using namespace std::chrono_literals;
  const std::string commands = "grid 40 40\nmodel mohr\n" + kMohr + "\n" + kStress +
                               "\nfix x y j 1\nset grav 10\nstep 40\nsave s.sav\nstop\n";
  const auto run = [&](const char* threads, bool starts, std::string& out, int& status) {
    testutil::TempDir dir;
    testutil::ScopedEnv count("OMP_NUM_THREADS", threads);
    testutil::Child c = testutil::StartProgram(dir.Path(), {}, 0, [starts] {
      rlimit r{};
      if (starts) return true;
      if (getrlimit(RLIMIT_STACK, &r) != 0) return false;
      r.rlim_cur = rlim_t(1) << 48;
      return (r.rlim_max == RLIM_INFINITY || r.rlim_max >= r.rlim_cur) && setrlimit(RLIMIT_STACK, &r) == 0;
    });
    testutil::Send(c, commands);
    EXPECT_TRUE(testutil::WaitEnd(c, status, 120s, &out)) << out;
    close(c.input);
    close(c.output);
    // The file is the same but for the date and time of the save and the last record, the
    // checksum that covers them (its length word, the CRC and the length word again).
    static const std::regex when(R"(\d{1,2}-[A-Z][a-z]{2}-\d{2} +\d{1,2}:\d{2})");
    const std::string saved = dir.Read("s.sav");
    return std::regex_replace(saved.substr(0, saved.size() >= 12 ? saved.size() - 12 : 0), when, "date");
  };
  std::string one, failed;
  int status = 0;
  const std::string fallback = run("4", false, failed, status);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77 && failed.empty()) GTEST_SKIP() << "stack limit not raised";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << failed;
  EXPECT_EQ(failed.find("***"), std::string::npos) << failed;
  const std::string serial = run("1", true, one, status);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << one;
  ASSERT_FALSE(serial.empty()) << one;
  EXPECT_TRUE(fallback == serial) << "the save files differ";
}

}  // namespace
