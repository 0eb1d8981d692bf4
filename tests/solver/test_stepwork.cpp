// Work a step leaves out when nothing needs it: the force-ratio measure of steps whose ratio
// nothing reads, the masses while nothing they read has changed, the clearing of a main
// array fresh from the allocator. None of it may change a word of the model.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "boundary/apstate.h"
#include "flow/flow.h"
#include "frame/errors.h"
#include "frame/mainarray.h"
#include "app/session.h"
#include "grid/recaddr.h"
#include "records/gridrec.h"
#include "solver/mechsolve.h"
#include "solver/threads.h"
#include "records/gpb.h"
#include "talo/talo.h"

namespace {

std::vector<unsigned char> Words(const MuraSession& s) {
  const size_t used = static_cast<size_t>(mp.mfree - 1);
  std::vector<unsigned char> w(used * (sizeof(Real) + sizeof(int32_t)));
  std::memcpy(w.data(), s.A() + 1, used * sizeof(Real));
  std::memcpy(w.data() + used * sizeof(Real), s.IA() + 1, used * sizeof(int32_t));
  return w;
}

const std::vector<std::string> kMohr = {
    "grid 12 10", "model mohr", "prop bulk 2e8 shear 1e8 density 2000 coh 0 fric 20 tension 0",
    "ini sxx -2e4 syy -1e5 szz -2e4", "fix x y j 1", "set grav 10"};

// One STEP of 25 measures the ratio only at its last step; 25 STEPs of 1 measure every
// step. Both leave the same model, ratio and reference.
TEST(StepWork, RatioLeftOutOfUnreadStepsChangesNothing) {
  std::vector<unsigned char> once, each;
  Real ratOnce = 0, ratEach = 0;
  {
    MuraSession s{200000};
    s.Run(kMohr);
    s.Run("step 25");
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
    once = Words(s);
    ratOnce = sc.ratmax;
  }
  {
    MuraSession s{200000};
    s.Run(kMohr);
    for (int n = 0; n < 25; ++n) s.Run("step 1");
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
    each = Words(s);
    ratEach = sc.ratmax;
  }
  EXPECT_GT(ratOnce, 0);
  EXPECT_EQ(std::memcmp(&ratOnce, &ratEach, sizeof(Real)), 0);
  EXPECT_TRUE(once == each);
}

// Within a run the masses are current while their inputs are; a pass made again then
// writes every word as it was.
TEST(StepWork, MassesCurrentUntilAnInputChanges) {
  MuraSession s{200000};
  s.Run({"config gwflow", "grid 8 6", "model elastic", "prop bulk 2e8 shear 1e8 density 2000",
         "prop perm 1e-10 poros 0.3", "water bulk 2e9 dens 1000", "fix x y j 1", "step 5"});
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  Real* A = s.A();
  int32_t* IA = s.IA();
  EXPECT_FALSE(MASSCURRENT(A, IA));  // outside a run
  MechRunBegin();
  GPMASS(A, IA);
  EXPECT_TRUE(MASSCURRENT(A, IA));
  const std::vector<unsigned char> before = Words(s);
  GPMASS(A, IA);
  EXPECT_TRUE(Words(s) == before);
  const int32_t rs = GPREC(3, 4);
  const Real sat = A[rs + OPTW(cfg.ofsat)];
  A[rs + OPTW(cfg.ofsat)] = static_cast<Real>(0.5);
  EXPECT_FALSE(MASSCURRENT(A, IA));
  A[rs + OPTW(cfg.ofsat)] = sat;
  EXPECT_TRUE(MASSCURRENT(A, IA));
  A[GPREC(2, 2) + gw::DENS] = static_cast<Real>(2100);
  EXPECT_FALSE(MASSCURRENT(A, IA));
  MechRunEnd();
  EXPECT_FALSE(MASSCURRENT(A, IA));
}

void NoHook(Real*, int32_t*, int) {}

// The two halves of a flow sub-step run in one sweep of the grid unless something runs
// between them; a test hook there makes them run apart. Both leave the same words.
TEST(StepWork, FlowHalvesInOneSweepChangeNothing) {
  const std::vector<std::string> model = {
      "config gwflow", "grid 7 6", "model elastic", "prop bulk 2e8 shear 1e8 density 2000",
      "prop perm 1e-8 poros 0.3", "water bulk 2e9 dens 1000", "fix x y j 1", "set grav 10",
      "set biot on", "prop biot_c 0.8", "ini pp 2e4", "ini pp 0 j 7", "fix pp j 7",
      "ini sat 0.6 i 2 4 j 5 6", "ini pp 0 i 2 4 j 5 6", "ini pp 5e4 i 8 j 1 3",
      "fix pp i 8 j 1 3"};
  std::vector<unsigned char> apart, fused;
  double rateApart = 0, rateFused = 0, inApart = 0, inFused = 0;
  for (bool hook : {true, false}) {
    MuraSession s{200000};
    s.Run(model);
    tcallhook = hook ? NoHook : nullptr;
    s.Run("step 30");
    tcallhook = nullptr;
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
    (hook ? apart : fused) = Words(s);
    (hook ? rateApart : rateFused) = flowrat;
    (hook ? inApart : inFused) = aps.apqin;
  }
  EXPECT_GT(inFused, 0);
  EXPECT_EQ(std::memcmp(&rateApart, &rateFused, sizeof rateFused), 0);
  EXPECT_EQ(std::memcmp(&inApart, &inFused, sizeof inFused), 0);
  EXPECT_TRUE(apart == fused);
}

long ResidentKb() {
  long pages = 0, resident = 0;
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return -1;
  const int n = std::fscanf(f, "%ld %ld", &pages, &resident);
  std::fclose(f);
  return n == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

// The first pass does not clear a main array the allocator gave zeroed: its pages are not
// made resident before the model uses them.
TEST(StepWork, FreshMainArrayIsNotCleared) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator decides what is resident";
#endif
  const long before = ResidentKb();
  ASSERT_GE(before, 0);
  MuraSession s{8000000};  // 96 MB in mura, 32 MB in mura_sp
  const long after = ResidentKb();
  EXPECT_LT(after - before, 16 * 1024);
  // NEW still clears what the pass used.
  s.Run({"grid 5 5", "model elastic", "new"});
  int nonZero = 0;
  for (int32_t k = mp.mfree; k < mp.mfree + 2000; ++k) nonZero += s.A()[k] != 0 || s.IA()[k] != 0;
  EXPECT_EQ(nonZero, 0);
}

}  // namespace
