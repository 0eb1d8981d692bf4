#include "platform/inputfile.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/heldfiles.h"
#include "platform/terminal.h"

namespace {

bool (*g_check)() = nullptr;

// A wait for data is cut into slices so that the interrupt check runs meanwhile.
constexpr int kSliceMs = 100;

struct Guard {
  int fd = -1;
  bool text = false;
  size_t line = 0;    // characters since the last line feed
  bool failed = false;  // the next read reports the error
  bool ended = false;   // nothing more is read
};

bool Interrupted() { return ConStopSignal() != 0 || (g_check != nullptr && g_check()); }

ssize_t Fail(Guard& g, int err) {
  g.ended = true;
  errno = err;
  return -1;
}

ssize_t GuardRead(void* cookie, char* buf, size_t size) {
  Guard& g = *static_cast<Guard*>(cookie);
  if (g.failed) {
    g.failed = false;
    return Fail(g, EFBIG);
  }
  if (g.ended || size == 0) return 0;
  for (;;) {
    if (Interrupted()) return Fail(g, EINTR);
    struct pollfd p {
      g.fd, POLLIN, 0
    };
    const int r = poll(&p, 1, kSliceMs);
    if (r < 0 && errno != EINTR) return Fail(g, errno);
    if (r <= 0) continue;
    ssize_t n = read(g.fd, buf, size);
    if (n < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      return Fail(g, errno);
    }
    if (n == 0) {
      g.ended = true;
      return 0;
    }
    if (g.text) {
      // A line without end is cut at the bound; the next read reports it.
      size_t i = 0;
      for (; i < static_cast<size_t>(n); ++i) {
        g.line = buf[i] == '\n' ? 0 : g.line + 1;
        if (g.line > kLongestInputLine) {
          g.failed = true;
          break;
        }
      }
      if (g.failed) {
        if (i == 0) {
          g.failed = false;
          return Fail(g, EFBIG);
        }
        n = static_cast<ssize_t>(i);
      }
    }
    return n;
  }
}

int GuardClose(void* cookie) {
  Guard* g = static_cast<Guard*>(cookie);
  const int r = close(g->fd);
  delete g;
  return r;
}

}  // namespace

void SetInputInterruptCheck(bool (*check)()) { g_check = check; }

std::FILE* OpenRegularFile(const std::string& name, const char* mode, bool* held) {
  if (held != nullptr) *held = false;
  struct stat st {};
  if (name.empty() || stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  // Not blocking in the open, and looked at again once open: a name that has become a
  // FIFO or a device since is closed unread.
  const bool update = std::strchr(mode, '+') != nullptr;
  if (update && FileHeld(name)) {
    if (held != nullptr) *held = true;
    return nullptr;
  }
  const int fd = open(name.c_str(), (update ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  const int flags = fcntl(fd, F_GETFL);
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    close(fd);
    return nullptr;
  }
  std::FILE* f = fdopen(fd, mode);
  if (f == nullptr) close(fd);
  return f;
}

std::FILE* OpenInputFile(const std::string& name, bool text) {
  struct stat st {};
  if (name.empty() || stat(name.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return nullptr;
  if (S_ISREG(st.st_mode)) return OpenRegularFile(name, text ? "r" : "rb");
  const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  Guard* g = new Guard;
  g->fd = fd;
  g->text = text;
  cookie_io_functions_t io{};
  io.read = GuardRead;
  io.close = GuardClose;
  std::FILE* f = fopencookie(g, "r", io);
  if (f == nullptr) GuardClose(g);
  return f;
}
