// Running out of memory outside the main array: SAVE and RESTORE fail with the memory
// error and keep the model and the old file; any other command that cannot allocate fails
// with the same error instead of ending the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "frame/errors.h"
#include "app/session.h"
#include "records/gpb.h"
#include "testutil.h"

namespace {

// The next allocation of at least this many bytes fails (once); none while it is the most.
size_t g_failFrom = static_cast<size_t>(-1);

void* Allocate(size_t n) {
  if (n >= g_failFrom) {
    g_failFrom = static_cast<size_t>(-1);
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(n != 0 ? n : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(size_t n) { return Allocate(n); }
void* operator new[](size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
// The nothrow forms too, so every form of new pairs with the delete above.
void* operator new(size_t n, const std::nothrow_t&) noexcept { return std::malloc(n != 0 ? n : 1); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return std::malloc(n != 0 ? n : 1); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> out;
  // The scratch files of the run (QC, QH) aside.
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("QC", 0) != 0 && name.rfind("QH", 0) != 0) out.push_back(name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

class SaveMemory : public ::testing::Test {
 protected:
  testutil::TempDir dir;
  MuraSession s{100000};
  std::string Run(const std::string& lines) {
    errs.ierlst = 0;
    return s.Run(testutil::SplitLines(lines));
  }
  // The used part of both views.
  std::vector<int32_t> Ints() const { return {s.IA() + 1, s.IA() + mp.mfree + 1}; }
};

// The staging copy of a model that does not fit: error 29, the model and the old file as
// they were, no file left behind.
TEST_F(SaveMemory, SaveAndRestoreWithoutRoomForTheirCopy) {
  Run("grid 8 8;model mohr;prop dens 2000 bulk 2e8 shear 1e8 coh 1e4 fric 30;set grav 10;"
      "fix x y j 1;history unbal;step 10;save m.sav;set xform on;save m.txt;set xform off");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  const std::string file = dir.Read("m.sav"), text = dir.Read("m.txt");
  Run("step 5");
  const std::vector<int32_t> before = Ints();
  const int32_t cycle = sc.ncycle;
  const size_t copy = static_cast<size_t>(mp.mfree) * 4;
  for (const char* line :
       {"save m.sav", "set xform on;save m.txt", "restore m.sav", "set xform on;restore m.txt"}) {
    SCOPED_TRACE(line);
    Run("set xform off");
    g_failFrom = copy;
    const std::string out = Run(line);
    g_failFrom = static_cast<size_t>(-1);
    EXPECT_EQ(errs.ierlst, 29) << out;
    EXPECT_NE(out.find(" *** Not enough memory for this model"), std::string::npos) << out;
    EXPECT_EQ(sc.ncycle, cycle);
    EXPECT_TRUE(Ints() == before);
    EXPECT_EQ(dir.Read("m.sav"), file);
    EXPECT_EQ(dir.Read("m.txt"), text);
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"m.sav", "m.txt"}));
  }
  Run("set xform off;restore m.sav");
  EXPECT_EQ(errs.ierlst, 0);
  EXPECT_EQ(sc.ncycle, 10);
}

// A command whose own buffer cannot be had reports the memory error; the run goes on.
TEST_F(SaveMemory, CommandsReportAFailedAllocation) {
  dir.Write("a.txt", std::string(50000, 'x'));
  g_failFrom = 32000;  // SYSTEM COPY's buffer
  std::string out = Run("system copy a.txt b.txt");
  g_failFrom = static_cast<size_t>(-1);
  EXPECT_EQ(errs.ierlst, 29) << out;
  EXPECT_NE(out.find(" *** Not enough memory for this model"), std::string::npos) << out;
  out = Run("grid 2 2;print info");
  EXPECT_EQ(errs.ierlst, 0) << out;
  EXPECT_EQ(grd.izones, 2);
}

}  // namespace
