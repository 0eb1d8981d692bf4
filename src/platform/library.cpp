#include "platform/library.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// A descriptor whose path was given to the loader, and its file.
struct Held {
  int fd = -1;
  dev_t dev = 0;
  ino_t ino = 0;
};
std::vector<Held> g_held;

std::string PathOf(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// The loader keeps a path it has loaded from (also for a file it had loaded already): a
// descriptor is closed, and its number may be used again, only once the loader has
// neither its path nor its file.
void ReleaseUnloaded() {
  std::erase_if(g_held, [](const Held& h) {
    if (void* known = dlopen(PathOf(h.fd).c_str(), RTLD_LAZY | RTLD_NOLOAD)) {
      dlclose(known);
      return false;
    }
    close(h.fd);
    return true;
  });
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
    text.replace(p, from.size(), to);
}

}  // namespace

void* OpenLibraryFile(const std::string& name, int flags, std::string& why) {
  why.clear();
  const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    why = name + ": cannot open shared object file: " + std::strerror(errno);
    return nullptr;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    why = "not a regular file";
    return nullptr;
  }
  ReleaseUnloaded();
  // A file the loader has from an earlier load is asked for by that load's path, which
  // adds no new path to it.
  int use = fd;
  for (const Held& h : g_held)
    if (h.dev == st.st_dev && h.ino == st.st_ino) use = h.fd;
  const std::string path = PathOf(use);
  void* handle = dlopen(path.c_str(), flags);
  if (handle == nullptr) {
    const char* e = dlerror();
    why = e != nullptr ? e : "cannot be loaded";
    ReplaceAll(why, path, name);
  }
  if (use != fd || handle == nullptr) close(fd);
  else g_held.push_back({fd, st.st_dev, st.st_ino});
  return handle;
}
