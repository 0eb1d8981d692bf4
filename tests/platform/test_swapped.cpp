// A name that becomes a FIFO just after the program has looked at it: MODEL LOAD, the DXF
// and user overlays and the JVM library read or load what they looked at, or refuse at
// once; none opens the name again and waits on the FIFO.
//
// This file puts its own stat and open in front of the C library's for the whole test
// program: they do what the C library does, and, while a name is watched, the first
// stat or open of a name ending in that last part renames a FIFO over it once it returns.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/session.h"
#include "child.h"
#include "platform/jvm.h"
#include "testutil.h"

namespace {

std::string g_watched;  // the last part of the name to swap; empty when none
std::string g_fifo;     // the FIFO renamed over it

void SwapWatched(const char* path) {
  if (g_watched.empty() || path == nullptr) return;
  const std::string p(path);
  const size_t slash = p.find_last_of('/');
  if (p.substr(slash == std::string::npos ? 0 : slash + 1) != g_watched) return;
  g_watched.clear();
  const int saved = errno;
  std::rename(g_fifo.c_str(), path);
  errno = saved;
}

}  // namespace

extern "C" int stat(const char* __restrict path, struct stat* __restrict st) noexcept {
  using Fn = int (*)(const char*, struct stat*);
  static const Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "stat"));
  const int r = real(path, st);
  SwapWatched(path);
  return r;
}

extern "C" int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list ap;
    va_start(ap, flags);
    mode = va_arg(ap, mode_t);
    va_end(ap);
  }
  using Fn = int (*)(const char*, int, ...);
  static const Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "open"));
  const int fd = real(path, flags, mode);
  SwapWatched(path);
  return fd;
}

namespace {

// Runs body in a child process, which ends with status 0 when body returns true; false
// when it ends otherwise or is still running after 30 s (it is then killed).
bool InChild(const std::function<bool()>& body, std::string& why) {
  testutil::Child child;
  child.pid = fork();
  if (child.pid < 0) {
    why = "fork failed";
    return false;
  }
  if (child.pid == 0) _exit(body() ? 0 : 1);
  int status = 0;
  if (!testutil::WaitEnd(child, status, std::chrono::seconds(30))) {
    why = "still waiting after 30 s";
    return false;
  }
  why = "status " + std::to_string(status);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(SwappedNames, AFifoPutInPlaceAfterTheLookIsNeverWaitedOn) {
  struct Case {
    std::string name;
    std::string file;  // made a regular file, then swapped for a FIFO
    std::vector<std::string> lines;
    std::string shown;  // what the run says (empty: no message)
  } cases[] = {
      // The loader is given the file that was opened: a text file is no library.
      {"MODEL LOAD", "ff.so", {"config cppudm", "grid 1 1", "model load ff.so"},
       "    *** Error: cannot load model library ./ff.so (./ff.so: invalid ELF header)\n"},
      {"PLOT dxf", "f.dxf", {"grid 2 2", "plot dxf f.dxf"}, " *** Error accessing file f.dxf"},
      // A user overlay that cannot be read draws nothing and says nothing.
      {"PLOT overlay", "f.ovr", {"grid 2 2", "set overlay filename f.ovr", "plot overlay"}, ""},
      {"JVM library", "libjvm.so", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testutil::TempDir dir;
    dir.Write(c.file, std::string(200, '#') + "\n");
    ASSERT_EQ(mkfifo("swap.fifo", 0600), 0);
    std::string why;
    const bool ok = InChild(
        [&] {
          g_fifo = dir.Path() + "/swap.fifo";
          g_watched = c.file;
          if (c.lines.empty()) return JvmLoadLibrary(dir.Path() + "/" + c.file) == 1 && g_watched.empty();
          MuraSession s(100000);
          const std::string out = s.Run(c.lines);
          const bool said = c.shown.empty() ? out.find("***") == std::string::npos
                                            : out.find(c.shown) != std::string::npos;
          if (!said || out.find("/proc/") != std::string::npos) {
            std::fprintf(stderr, "%s\n", out.c_str());
            return false;
          }
          return g_watched.empty();  // the name was swapped
        },
        why);
    EXPECT_TRUE(ok) << why;
  }
}

}  // namespace
