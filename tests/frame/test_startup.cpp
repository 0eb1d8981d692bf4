#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "child.h"
#include "app/startup.h"

namespace fs = std::filesystem;

namespace {

int64_t Args(std::vector<std::string> args) {
  std::vector<char*> argv{const_cast<char*>("mura")};
  for (std::string& a : args) argv.push_back(a.data());
  return STARTUPARGS(static_cast<int>(argv.size()), argv.data(), 7777);
}

// The memory argument: millions of bytes read list-directed as a single-precision real, as
// the save file's items are read (D and Q exponents, a sign alone for one, a repeat
// count). Every value is range-checked before it is converted; more than the 4-byte byte
// count can name asks for the largest size. A null value is no number.
TEST(Startup, MemoryArgument) {
  struct Case {
    std::vector<std::string> args;
    int64_t bytes;
  } cases[] = {
      {{}, 7777},
      {{"48"}, 48'000'000},
      {{"0.5"}, 500'000},
      {{"12abc"}, -1},
      {{"2147"}, 2'147'000'064},  // 2147 as a single-precision real times 1e6
      {{"3000"}, kLargestMainBytes},
      {{"1e30"}, kLargestMainBytes},
      {{"3.4e38"}, kLargestMainBytes},
      {{"1e39"}, -1},     // no single-precision real
      {{"-1e39"}, -1},
      {{"-1e30"}, -2147483648LL},
      {{"-5"}, -5'000'000},
      {{"1e-30"}, 0},
      {{"1e-50"}, 0},  // below the smallest single-precision real: zero
      {{"48", "drav", "30"}, 30'000'000},
      {{"3d1"}, 30'000'000},
      {{"3q1"}, 30'000'000},
      {{"3Q+1"}, 30'000'000},
      {{"3+1"}, 30'000'000},
      {{"300-1"}, 30'000'000},
      {{"2*30"}, 30'000'000},
      {{"30,40"}, 30'000'000},
      {{"30/"}, 30'000'000},
      {{"3+"}, -1},
      {{"3q"}, -1},
      {{","}, -1},
      {{"/"}, -1},
      {{"2*"}, -1},
      {{"0*30"}, -1},
      {{""}, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(Args(c.args), c.bytes) << (c.args.empty() ? "" : c.args[0]);
}

// A request beyond what can be had starts the program with the largest block that can be
// allocated, found 4096 bytes at a time below the request.
TEST(Startup, LargeRequestStartsWithLargestBlockThatCanBeHad) {
#ifdef MURA_NO_ADDRESS_LIMIT
  GTEST_SKIP() << "the sanitizer needs an unlimited address space";
#else
  std::string t = (fs::temp_directory_path() / "mura_start_XXXXXX").string();
  ASSERT_NE(mkdtemp(t.data()), nullptr);
  const fs::path dir(t);
  constexpr double kLimitMB = 96.0;
  testutil::Child c = testutil::StartProgram(dir, {"3000"}, static_cast<rlim_t>(kLimitMB * 1e6));
  ASSERT_GT(c.pid, 0);
  testutil::Send(c, "stop\n");
  close(c.input);
  const std::string out = testutil::ReadOutput(c);
  close(c.output);
  int status = 0;
  ASSERT_TRUE(testutil::WaitEnd(c, status, std::chrono::seconds(120)));
  fs::remove_all(dir);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  EXPECT_EQ(out.find("Error in Dynamic Memory Allocation"), std::string::npos) << out;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, std::regex(R"(Memory:\s+([0-9.]+) MBytes)"))) << out;
  const double mb = std::atof(m[1].str().c_str());
  EXPECT_LT(mb, kLimitMB);
  EXPECT_GT(mb, kLimitMB / 3);
#endif
}

}  // namespace
