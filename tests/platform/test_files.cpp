#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "child.h"
#include "platform/files.h"
#include "platform/inputfile.h"
#include "platform/jvm.h"
#include "platform/terminal.h"
#include "testutil.h"

namespace fs = std::filesystem;

namespace {

using testutil::TempDir;

int64_t LocalTime(int year, int month, int day, int hour, int minute) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&tm));
}

TEST(Streams, TwentySlotsThenNoneAndFreedSlotsAreReused) {
  TempDir d;
  d.Write("f", "x");
  std::vector<int> slots;
  for (int i = 0; i < kStreamSlots; ++i) {
    int slot = -1;
    ASSERT_EQ(OpenStreamForRead("f", slot), 0);
    slots.push_back(slot);
  }
  EXPECT_EQ(slots.front(), 0);
  EXPECT_EQ(slots.back(), kStreamSlots - 1);
  int slot = -1;
  EXPECT_EQ(OpenStreamForRead("f", slot), 1);
  EXPECT_EQ(CloseStream(7), 0);
  EXPECT_EQ(CloseStream(7), 1);  // already empty
  EXPECT_EQ(OpenStreamForWrite("g", slot), 0);
  EXPECT_EQ(slot, 7);
  EXPECT_EQ(CloseStream(-1), 1);
  EXPECT_EQ(CloseStream(kStreamSlots), 1);
  CloseAllStreams();
}

TEST(Streams, ReadsToEndOfFileAndFailsOnBadSlotsAndNames) {
  TempDir d;
  d.Write("f", "abcde");
  fs::create_directory("dir");
  int in = -1, out = -1;
  EXPECT_EQ(OpenStreamForRead("missing", in), 1);
  EXPECT_EQ(OpenStreamForRead("dir", in), 1);
  EXPECT_EQ(OpenStreamForRead("   ", in), 1);
  ASSERT_EQ(OpenStreamForRead("f   ", in), 0);  // trailing blanks of a field are not part of the name
  char buf[8] = {};
  int64_t n = 3;
  EXPECT_EQ(ReadStream(buf, in, n), 0);
  EXPECT_EQ(n, 3);
  n = 8;
  EXPECT_EQ(ReadStream(buf, in, n), 0);
  EXPECT_EQ(n, 2);
  n = 8;
  EXPECT_EQ(ReadStream(buf, in, n), 7);
  EXPECT_EQ(n, 0);
  ASSERT_EQ(OpenStreamForWrite("g", out), 0);
  EXPECT_EQ(WriteStream("xyz", out, 3), 0);
  EXPECT_EQ(CloseStream(out), 0);
  EXPECT_EQ(d.Read("g"), "xyz");
  EXPECT_EQ(WriteStream("xyz", out, 3), 1);
  n = 1;
  EXPECT_EQ(ReadStream(buf, out, n), 1);
  CloseAllStreams();
}

// A FIFO read through the input guard: a read the guard stops (ESC, a stop signal) is an
// error, not the end of the file, also after some bytes came; the end is the writer's close.
TEST(Streams, AReadTheGuardStopsIsAnErrorNotTheEnd) {
  TempDir d;
  ASSERT_EQ(mkfifo("p", 0600), 0);
  static int checks = 0;
  const auto stopSecond = [] { return ++checks >= 2; };
  for (const bool stopped : {true, false}) {
    SCOPED_TRACE(stopped ? "stopped" : "writer closed");
    int in = -1;
    ASSERT_EQ(OpenStreamForRead("p", in), 0);
    const int w = open("p", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(w, 0);
    ASSERT_EQ(write(w, "abc", 3), 3);
    if (!stopped) close(w);
    checks = 0;
    SetInputInterruptCheck(stopped ? +stopSecond : nullptr);
    char buf[8] = {};
    int64_t n = 8;
    EXPECT_EQ(ReadStream(buf, in, n), stopped ? 8 : 0);
    EXPECT_EQ(n, 3);
    n = 8;
    EXPECT_EQ(ReadStream(buf, in, n), stopped ? 8 : 7);
    EXPECT_EQ(n, 0);
    SetInputInterruptCheck(nullptr);
    if (stopped) close(w);
    EXPECT_EQ(CloseStream(in), 0);
  }
}

TEST(RenameFile, NeverOverwritesAndGivesTheStatusOfEachFailure) {
  TempDir d;
  d.Write("a", "A");
  d.Write("b", "B");
  struct Case {
    const char* from;
    const char* to;
    int status;
  };
  const Case cases[] = {
      {"a", "b", 5},           // target exists
      {"none", "c", 2},        // file not found
      {"nodir/x", "c", 3},     // path not found
      {"a", "nodir/c", 3},     // target's directory missing
      {"", "c", 1},            // missing name
      {"a", "  ", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(RenameFile(c.from, c.to), c.status) << c.from << " -> " << c.to;
  EXPECT_EQ(d.Read("a"), "A");
  EXPECT_EQ(d.Read("b"), "B");
  EXPECT_EQ(RenameFile("a", "c"), 0);
  EXPECT_FALSE(fs::exists("a"));
  EXPECT_EQ(d.Read("c"), "A");
}

TEST(RemoveFile, RemovesFilesButNotDirectories) {
  TempDir d;
  d.Write("a", "A");
  fs::create_directory("dir");
  EXPECT_EQ(RemoveFile("a"), 0);
  EXPECT_FALSE(fs::exists("a"));
  EXPECT_EQ(RemoveFile("a"), 2);
  EXPECT_EQ(RemoveFile("nodir/a"), 3);
  EXPECT_EQ(RemoveFile("dir"), 5);
  EXPECT_TRUE(fs::exists("dir"));
  EXPECT_EQ(RemoveFile(""), 1);
}

TEST(DirectoryLine, TwelveHourClockFullSizesAndDirectories) {
  struct Case {
    int hour, minute;
    bool dir;
    uint64_t size;
    const char* line;
  };
  const Case cases[] = {
      {0, 15, false, 0, "03/05/24  00:15a             0 a.dat"},
      {9, 5, false, 123, "03/05/24  09:05a           123 a.dat"},
      {12, 30, false, 1, "03/05/24  12:30p             1 a.dat"},
      {13, 5, false, 5000000000ULL, "03/05/24  01:05p    5000000000 a.dat"},
      {23, 59, true, 4096, "03/05/24  11:59p       <DIR>   a.dat"},
  };
  for (const Case& c : cases) {
    std::string line = DirectoryLine(LocalTime(2024, 3, 5, c.hour, c.minute), c.dir, c.size, "a.dat");
    EXPECT_EQ(line.size(), 80u);
    EXPECT_EQ(line.substr(0, std::string(c.line).size()), c.line);
  }
  // A long name is cut with the line at 80 columns.
  EXPECT_EQ(DirectoryLine(0, false, 1, std::string(100, 'n')).size(), 80u);
}

std::vector<std::string> List(const std::string& pattern) {
  std::vector<std::string> names;
  std::string line;
  for (int call = 1; ListDirectory(pattern, line, call); ++call) names.push_back(line.substr(31, 48));
  for (std::string& n : names) n.erase(n.find_last_not_of(' ') + 1);
  return names;
}

TEST(ListDirectory, MatchesPatternsInNameOrder) {
  TempDir d;
  for (const char* n : {"b.txt", "a.txt", "README", "c.dat"}) d.Write(n, "x");
  fs::create_directory("sub");
  d.Write("sub/s.txt", "x");
  using V = std::vector<std::string>;
  EXPECT_EQ(List("*.*"), (V{"README", "a.txt", "b.txt", "c.dat", "sub"}));
  EXPECT_EQ(List("*.txt"), (V{"a.txt", "b.txt"}));
  EXPECT_EQ(List("?.dat"), (V{"c.dat"}));
  EXPECT_EQ(List("README.*"), (V{"README"}));
  EXPECT_EQ(List("sub/*"), (V{"s.txt"}));
  EXPECT_EQ(List("sub"), (V{"sub"}));  // a plain name: the entry itself
  EXPECT_EQ(List("*.none"), V{});
  EXPECT_EQ(List("nodir/*"), V{});
  // Call 1 starts again after a search that was left open.
  std::string line;
  ASSERT_EQ(ListDirectory("*.txt", line, 1), 1);
  ASSERT_EQ(ListDirectory("*.dat", line, 1), 1);
  EXPECT_NE(line.find("c.dat"), std::string::npos);
  EXPECT_EQ(ListDirectory("*.dat", line, 2), 0);
}

TEST(HasEnoughDiskSpace, CountsTheReplacedFileAndSizesBeyond32Bits) {
  TempDir d;
  d.Write("old.sav", "");
  fs::resize_file("old.sav", 5'000'000'000LL);  // sparse: takes no room
  int flag = -1;
  int64_t bytes = 0;
  EXPECT_EQ(HasEnoughDiskSpace("old.sav", bytes, flag), 0);
  EXPECT_EQ(flag, 0);
  EXPECT_GE(bytes, 5'000'000'000LL);
  // Other processes may write meanwhile: ask far beyond the room, compare within 1 GB.
  int64_t available = bytes;
  bytes = available + 1'000'000'000'000LL;
  EXPECT_EQ(HasEnoughDiskSpace("old.sav", bytes, flag), 1);
  EXPECT_EQ(flag, 1);
  EXPECT_NEAR(double(bytes), double(available), 1e9);
  // Without the old file that room is not there.
  bytes = available;
  EXPECT_EQ(HasEnoughDiskSpace("new.sav", bytes, flag), 1);
  EXPECT_LT(bytes, available);
}

TEST(WorkingDirectory, ChangeReportsAMissingDirectory) {
  TempDir d;
  fs::create_directory("sub");
  std::string out;
  ConSetCapture(&out);
  EXPECT_EQ(ChangeDirectory("nowhere   "), -1);
  EXPECT_EQ(ChangeDirectory("sub    "), 0);
  ConSetCapture(nullptr);
  EXPECT_EQ(out, "\tDirectory [ nowhere ] does not exist!\n");
  std::string field;
  int len = 0;
  ASSERT_EQ(GetWorkDir(field, len), 0);
  EXPECT_EQ(field.size(), 240u);
  EXPECT_EQ(field.substr(0, len), fs::canonical(fs::path(d.Path()) / "sub").string());
  ASSERT_EQ(GetWorkDirShort(field), 0);
  EXPECT_EQ(field.size(), 80u);
}

// Readers that need a whole file open only a regular one (links followed): a FIFO or a
// directory is never opened, so nothing waits for a writer.
TEST(RegularFiles, OnlyARegularFileIsOpened) {
  TempDir d;
  d.Write("f", "abc\n");
  ASSERT_EQ(mkfifo("p", 0600), 0);
  fs::create_directory("dir");
  ASSERT_EQ(symlink("f", "lf"), 0);
  ASSERT_EQ(symlink("p", "lp"), 0);
  for (const char* mode : {"r", "rb", "r+", "r+b"}) {
    SCOPED_TRACE(mode);
    for (const char* name : {"f", "lf"}) {
      std::FILE* f = OpenRegularFile(name, mode);
      ASSERT_NE(f, nullptr) << name;
      EXPECT_EQ(std::fgetc(f), 'a');
      std::fclose(f);
    }
    for (const char* name : {"p", "lp", "dir"}) {
      EXPECT_EQ(OpenRegularFile(name, mode), nullptr) << name;
    }
    EXPECT_EQ(OpenRegularFile("missing", mode), nullptr);
  }
}

// A FIFO where the settings name the JVM library is refused at once. Run in a child with a
// deadline: a loader that waited on it would never come back.
TEST(RegularFiles, AFifoInPlaceOfTheJvmLibraryIsRefused) {
  TempDir d;
  ASSERT_EQ(mkfifo("libjvm.so", 0600), 0);
  const std::string path = d.Path() + "/libjvm.so";
  testutil::Child child;
  child.pid = fork();
  ASSERT_GE(child.pid, 0);
  if (child.pid == 0) _exit(JvmLoadLibrary(path));
  int status = 0;
  ASSERT_TRUE(testutil::WaitEnd(child, status, std::chrono::seconds(30)))
      << "the load waited on the FIFO";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
}

}  // namespace
