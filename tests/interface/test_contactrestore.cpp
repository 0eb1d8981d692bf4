// A model with an interface saved in the middle of its stepping and restored steps on to
// the same words as the run that never stopped: in the same session, after NEW and in a
// new session, from binary and text files, whatever the stepping and the joint.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "app/session.h"
#include "frame/errors.h"
#include "frame/program.h"
#include "state/model_snapshot.h"
#include "testutil.h"

namespace {

// A block of 4 x 2 zones on a base of 12 x 3 across a null row, settled under gravity
// tilted 20 degrees at friction 45; joint: what follows the interface's properties.
std::string Settled(const std::string& joint, const std::string& strain) {
  return "config dynamic;grid 12 5;model elastic;model null j 3;model null i 5 12 j 4 5;"
         "gen 0 0 0 1 12 1 12 0 i 1 13 j 1 3;"
         "gen 1.3333 1 1.3333 2 5.3333 2 5.3333 1 i 1 5 j 4 6;"
         "prop dens 2000 bulk 2e9 shear 1e9;fix x y j 1 3;"
         "int 1 aside from 1 3 to 13 3 bside from 1 4 to 5 4;int 1 kn 1e8 ks 1e8 fric 45" +
         joint + ";set grav 10 20;set dyn off;set " + strain + ";solve sratio 1e-5";
}

// Launched down the slope at 2 m/s with friction 30, in dynamic stepping.
std::string Launch(const std::string& strain, const std::string& damping) {
  return "int 1 fric 30;ini xvel 0 yvel 0 xdisp 0 ydisp 0;ini xvel 2 i 1 5 j 4 6;"
         "set dyn on;set " + strain + damping;
}

const std::string kStiff = ";set dy_damp rayleigh 0.05 100 stiffness";

struct RestoreCase {
  const char* name;
  std::string before;  // the run up to the save
  std::string after;   // what follows it
};
void PrintTo(const RestoreCase& c, std::ostream* os) { *os << c.name; }

class ContactRestore : public ::testing::TestWithParam<RestoreCase> {
 protected:
  testutil::TempDir dir;
  std::unique_ptr<MuraSession> s = std::make_unique<MuraSession>(200000);
  void SetUp() override { prg.ibeep = 0; }
  void Run(const std::string& lines) {
    errs.ierlst = 0;
    const std::string out = s->Run(testutil::SplitLines(lines));
    ASSERT_EQ(errs.ierlst, 0) << lines << "\n" << out;
  }
  testsnap::Snapshot Now() const { return testsnap::Take(s->A(), s->IA()); }
};

TEST_P(ContactRestore, StepsOnAsTheRunThatNeverStopped) {
  const RestoreCase& c = GetParam();
  enum class Way { kInPlace, kAfterNew, kNewSession };
  for (const bool text : {false, true}) {
    const std::string form = std::string("set xform ") + (text ? "on" : "off");
    Run("new;" + form + ";" + c.before + ";save mid.sav");
    Run(c.after);
    const testsnap::Snapshot direct = Now();
    for (const Way way : {Way::kInPlace, Way::kAfterNew, Way::kNewSession}) {
      SCOPED_TRACE(std::string(text ? "text" : "binary") +
                   (way == Way::kInPlace ? ", in place" : way == Way::kAfterNew ? ", after NEW" : ", in a new session"));
      if (way == Way::kAfterNew) Run("new");
      if (way == Way::kNewSession) {
        s.reset();
        s = std::make_unique<MuraSession>(200000);
        prg.ibeep = 0;
      }
      Run(form + ";restore mid.sav");
      Run(c.after);
      testsnap::ExpectSame(Now(), direct);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Iface, ContactRestore,
    ::testing::Values(
        RestoreCase{"MidSlideLargeStrain", Settled("", "large") + ";" + Launch("large", kStiff) + ";step 150",
                    "step 120"},
        RestoreCase{"MidSlideSmallStrain", Settled("", "small") + ";" + Launch("small", kStiff) + ";step 150",
                    "step 120"},
        RestoreCase{"MidSlideMassDamped",
                    Settled(" cohesion 1e4", "large") + ";" +
                        Launch("large", ";set dy_damp rayleigh 0.05 10 mass") + ";step 100",
                    "step 100"},
        RestoreCase{"AfterTheStaticSettle", Settled("", "large"), Launch("large", kStiff) + ";step 150"},
        RestoreCase{"BetweenDynSwitches",
                    Settled("", "small") + ";" + Launch("large", "") + ";step 60;set dyn off;step 20",
                    "set dyn on;step 100"},
        RestoreCase{"GluedLargeStrain", Settled(";int 1 glue", "large") + ";" + Launch("large", kStiff) + ";step 100",
                    "step 100"},
        RestoreCase{"GluedSmallStrain", Settled(";int 1 glue", "small") + ";" + Launch("small", "") + ";step 100",
                    "step 100"},
        RestoreCase{"BondedBreaksAndSlides", Settled(" tbond 2e3", "large") + ";" + Launch("large", kStiff) + ";step 100",
                    "step 150"}),
    [](const ::testing::TestParamInfo<RestoreCase>& info) { return std::string(info.param.name); });

}  // namespace
