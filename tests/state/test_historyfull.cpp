// Histories on a disk that fills up: the program runs as a child under a file-size limit.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include "app/session.h"
#include "fmt/format.h"
#include "frame/errors.h"
#include "grid/table.h"
#include "state/history.h"
#include "testutil.h"
// Last: the terminal headers it takes in name VMIN, a word of the history records.
#include "child.h"

namespace {

using testutil::Count;

struct Sample {
  int32_t cycle;
  double y;
};

// Every sample of history n.
std::vector<Sample> Samples(Real* A, int32_t* IA, int32_t n) {
  std::vector<Sample> out;
  int32_t state = 1, cycle = 0;
  double x = 0, y = 0;
  for (;;) {
    HISNEXT(A, IA, n, x, y, state, cycle);
    if (state != 0) break;
    out.push_back({cycle, y});
  }
  return out;
}

// A disk that fills up (a file-size limit on the program, run as a child) refuses, in
// turn, a sample of the scratch file, a SAVE and a HISTORY WRITE. The refused sample is
// not counted: the block closes at the last whole one, so every history up to it is
// read, copied into a table, and saved to a device at once and to a file once there is
// room; the old save and history files are left as they were.
TEST(HistoryFullDisk, AFullDiskCostsOnlyWhatItRefused) {
  // Room for 512 records: 4 of the block's header, then 2 histories a sample.
  constexpr int32_t kWhole = (512 - 4) / 2;
  const rlim_t limit = 512 * sizeof(Real);
  testutil::TempDir dir;
  dir.Write("old.sav", "an older save file\n");
  dir.Write("old.his", "an older history file\n");
  testutil::Child child = testutil::StartProgram(dir.Path(), {}, 0, [limit] {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit r{limit, RLIM_INFINITY};
    return setrlimit(RLIMIT_FSIZE, &r) == 0;
  });
  ASSERT_GT(child.pid, 0);
  testutil::Send(child,
                 "set beep off\ngrid 4 4\ngen 0,0 0,4 4,4 4,0\nmodel elastic\n"
                 "prop density 2000 bulk 5e7 shear 3e7\nfix x i 1\nfix x i 5\nfix y j 1\nset gravity 10\n"
                 "hist unbal\nhist ydisp i 3 j 5\nhist nstep 1\nstep 300\n"
                 "table 3 0 0 1 1\nhist write 2 table 3\nhist dump 2 begin 250\nhist limits 1 2\n"
                 "save old.sav\nset hisfile old.his\nhist write 1\nsave /dev/null\nset xform on\n"
                 "save /dev/null\nset xform off\n");
  std::string screen;
  const std::string last = "mura:set xform off\n";
  ASSERT_TRUE(testutil::WaitFor(child, screen, std::chrono::seconds(60), [&] {
    const size_t at = screen.find(last);
    return at != std::string::npos && screen.find("mura:", at + last.size()) != std::string::npos;
  })) << screen;
  // Room again.
  const rlimit room{RLIM_INFINITY, RLIM_INFINITY};
  EXPECT_EQ(prlimit(child.pid, RLIMIT_FSIZE, &room, nullptr), 0);
  testutil::Send(child, "save h.sav\nstop\n");
  int status = 0;
  EXPECT_TRUE(testutil::WaitEnd(child, status, std::chrono::seconds(60), &screen)) << screen;
  close(child.input);
  close(child.output);
  EXPECT_EQ(Count(screen, " *** I/O error on scratch file"), 1) << screen;
  EXPECT_EQ(Count(screen, " *** Error in reading history files"), 0) << screen;
  // The two refused files: error 17 each.
  EXPECT_EQ(Count(screen, " *** Error accessing file"), 2) << screen;
  EXPECT_EQ(dir.Read("old.sav"), "an older save file\n");
  EXPECT_EQ(dir.Read("old.his"), "an older history file\n");
  // The dump ends at the last whole sample.
  EXPECT_NE(screen.find(fmt::format("{:.7f}E+002", kWhole / 100.0)), std::string::npos) << screen;
  EXPECT_EQ(screen.find(fmt::format("{:.7f}E+002", (kWhole + 1) / 100.0)), std::string::npos) << screen;

  MuraSession s(200000);
  errs.ierlst = 0;
  s.Run("restore h.sav");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  Real* A = s.A();
  int32_t* IA = s.IA();
  for (int32_t n : {1, 2}) {
    const std::vector<Sample> got = Samples(A, IA, n);
    ASSERT_EQ(static_cast<int32_t>(got.size()), kWhole) << n;
    EXPECT_EQ(got.back().cycle, kWhole);
  }
  // The table holds every sample of history 2, in place of its two old points.
  const std::vector<Sample> ydisp = Samples(A, IA, 2);
  int32_t header = 0;
  int32_t p = TABFIND(A, IA, 3, header);
  for (const Sample& m : ydisp) {
    ASSERT_NE(p, 0);
    EXPECT_EQ(A[p + tbp::X], m.cycle);
    EXPECT_EQ(A[p + tbp::Y], static_cast<Real>(m.y));
    p = IA[p + tbp::LINK];
  }
  EXPECT_EQ(p, 0);
}

}  // namespace
