// The test programs' main. The tests run without an X display, whatever DISPLAY the caller
// has: with one, an in-process PLOT waits at its window for a key, and a child program
// opens windows of its own. A test that needs a display starts its own Xvfb (xvfb.h) and
// gives DISPLAY back as it found it (testutil::ScopedEnv); one that leaves it set fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "child.h"
#include "testutil.h"

namespace {

class DisplayLeftSet : public testing::EmptyTestEventListener {
  // Called before the result is printed, while the test is still the current one.
  void OnTestEnd(const testing::TestInfo&) override {
    if (const char* d = std::getenv("DISPLAY")) {
      ADD_FAILURE() << "the test left DISPLAY set (\"" << d << "\")";
      unsetenv("DISPLAY");
    }
  }
};

// No display in the test program, and none in the programs it starts, even when the
// test has set one.
TEST(TestProgram, RunsWithoutADisplayAndSoDoTheProgramsItStarts) {
  EXPECT_EQ(std::getenv("DISPLAY"), nullptr);
  testutil::TempDir dir;
  testutil::ScopedEnv display("DISPLAY", ":31999");
  testutil::Child c = testutil::StartProgram(dir.Path(), {});
  ASSERT_GT(c.pid, 0);
  std::string out;
  // Once the program writes, it runs in its own image and its environment is the one it
  // was started with.
  const bool started = testutil::WaitFor(c, out, std::chrono::seconds(60), [&] { return !out.empty(); });
  const std::string env = started ? testutil::ReadFile("/proc/" + std::to_string(c.pid) + "/environ") : "";
  testutil::Send(c, "stop\n");
  int status = 0;
  EXPECT_TRUE(testutil::WaitEnd(c, status, std::chrono::seconds(60), &out)) << out;
  close(c.input);
  close(c.output);
  ASSERT_TRUE(started) << out;
  std::vector<std::string> vars;
  for (size_t b = 0, e = 0; b < env.size(); b = e + 1) {
    e = std::min(env.find('\0', b), env.size());
    vars.push_back(env.substr(b, e - b));
  }
  EXPECT_NE(std::find(vars.begin(), vars.end(), "XDG_CONFIG_HOME=" + dir.Path() + "/config"), vars.end());
  for (const std::string& v : vars) EXPECT_NE(v.rfind("DISPLAY=", 0), 0u) << v;
}

}  // namespace

int main(int argc, char** argv) {
  unsetenv("DISPLAY");
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new DisplayLeftSet);
  return RUN_ALL_TESTS();
}
