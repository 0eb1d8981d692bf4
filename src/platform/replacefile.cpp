// Output names and files written whole before they replace the old ones.
#include "platform/replacefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <random>
#include <vector>

#include "platform/heldfiles.h"
#include "platform/newfile.h"

namespace fs = std::filesystem;

namespace {

// Symbolic links followed at most (the system's own limit).
constexpr int kMaxLinks = 40;

// The directory of name ("." for a plain name).
std::string DirOf(const std::string& name) {
  const fs::path p(name);
  return p.has_parent_path() ? p.parent_path().string() : std::string(".");
}

// Syncs the directory so that a rename in it survives a crash; failures are ignored (some
// file systems cannot sync a directory).
void SyncDir(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The text a symbolic link holds; false when it cannot be read.
bool LinkText(const std::string& path, std::string& text) {
  std::vector<char> buf(256);
  for (;;) {
    const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
    if (n < 0) return false;
    if (static_cast<size_t>(n) < buf.size()) {
      text.assign(buf.data(), static_cast<size_t>(n));
      return true;
    }
    if (buf.size() >= 65536) return false;
    buf.resize(buf.size() * 2);
  }
}

std::FILE* Stream(int fd, bool binary, bool append) {
  std::FILE* f = ::fdopen(fd, append ? (binary ? "ab" : "a") : (binary ? "wb" : "w"));
  if (f == nullptr) ::close(fd);
  return f;
}

// The name opened as it stands for writing at its end.
std::FILE* DeviceStream(const std::string& name, bool binary) {
  // Not blocking in the open: a pipe with no reader fails at once instead of waiting.
  const int fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return Stream(fd, binary, true);
}

}  // namespace

OutputTarget ResolveOutput(const std::string& name) {
  OutputTarget t;
  t.path = name;
  if (name.empty()) {
    t.kind = OutputKind::kBroken;
    return t;
  }
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    struct stat st {};
    if (::lstat(t.path.c_str(), &st) != 0) {
      t.kind = errno == ENOENT ? OutputKind::kMissing : OutputKind::kBroken;
      return t;
    }
    if (S_ISLNK(st.st_mode)) {
      std::string to;
      if (!LinkText(t.path, to) || to.empty()) break;
      // A relative link counts from the directory that holds it.
      const fs::path from(t.path);
      t.path = (to[0] == '/' || !from.has_parent_path()) ? to : (from.parent_path() / to).string();
      continue;
    }
    t.kind = S_ISREG(st.st_mode)   ? OutputKind::kRegular
             : S_ISDIR(st.st_mode) ? OutputKind::kDirectory
                                   : OutputKind::kOther;
    return t;
  }
  t.kind = OutputKind::kBroken;
  return t;
}

bool IsSymbolicLink(const std::string& name) {
  struct stat st {};
  return ::lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool NamesInWorkingDirectory(const std::string& name, std::string& leaf) {
  leaf.clear();
  const std::string base = fs::path(name).filename().string();
  if (base.empty() || base == "." || base == "..") return false;
  struct stat in {}, here {};
  if (::stat(DirOf(name).c_str(), &in) != 0 || ::stat(".", &here) != 0) return false;
  if (in.st_dev != here.st_dev || in.st_ino != here.st_ino) return false;
  leaf = base;
  return true;
}

bool LeadsIntoWorkingDirectory(const std::string& name, std::string& leaf) {
  leaf.clear();
  const OutputTarget t = ResolveOutput(name);
  return t.kind != OutputKind::kBroken && NamesInWorkingDirectory(t.path, leaf);
}

std::FILE* OpenAsDevice(const std::string& name, bool binary, bool& held) {
  held = FileHeld(name);
  if (held) return nullptr;
  return DeviceStream(name, binary);
}

std::FILE* CreateOutput(const std::string& name, bool binary, bool& held) {
  held = FileHeld(name);
  if (held) return nullptr;
  const OutputTarget t = ResolveOutput(name);
  switch (t.kind) {
    case OutputKind::kOther: return DeviceStream(t.path, binary);
    case OutputKind::kDirectory:
    case OutputKind::kBroken: return nullptr;
    case OutputKind::kRegular:
      if (::unlink(t.path.c_str()) != 0 && errno != ENOENT) return nullptr;
      break;
    case OutputKind::kMissing: break;
  }
  const int fd = CreateNewFile(t.path, NewFileAccess::kWrite, 0666);
  if (fd < 0) return nullptr;
  return Stream(fd, binary, false);
}

std::FILE* ReplaceOpen(const std::string& name, bool binary, std::string& tmp, bool& held) {
  tmp.clear();
  held = FileHeld(name);
  if (held) return nullptr;
  const OutputTarget t = ResolveOutput(name);
  if (t.kind == OutputKind::kOther) return DeviceStream(t.path, binary);
  if (t.kind != OutputKind::kMissing && t.kind != OutputKind::kRegular) return nullptr;
  const fs::path p(t.path);
  const std::string base = p.filename().string();
  if (base.empty()) return nullptr;
  static std::mt19937 gen(static_cast<unsigned>(::getpid()) ^
                          static_cast<unsigned>(::time(nullptr)));
  static const char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  auto nameOf = [&](int) {
    std::string suffix;
    for (int k = 0; k < 6; ++k) suffix += kDigits[gen() % 36];
    const std::string leaf = "." + base + "." + suffix + ".tmp";
    return p.has_parent_path() ? (p.parent_path() / leaf).string() : leaf;
  };
  std::string path;
  const int fd = CreateFirstFree(nameOf, 100, path, NewFileAccess::kWrite, 0666);
  if (fd < 0) return nullptr;
  struct stat target {};
  if (t.kind == OutputKind::kRegular && ::stat(t.path.c_str(), &target) == 0 && S_ISREG(target.st_mode))
    ::fchmod(fd, target.st_mode & 07777);
  std::FILE* f = Stream(fd, binary, false);
  if (f == nullptr) {
    ::unlink(path.c_str());
    return nullptr;
  }
  tmp = path;
  return f;
}

bool ReplaceCommit(std::FILE* f, const std::string& tmp, const std::string& name) {
  if (f == nullptr || std::ferror(f) != 0 || std::fflush(f) != 0) return false;
  if (tmp.empty()) return true;  // written in place
  if (::fsync(::fileno(f)) != 0) return false;
  // The name is looked at again: what stands there now decides, and only a regular file
  // or nothing beside the temporary file is replaced.
  const OutputTarget t = ResolveOutput(name);
  if (t.kind != OutputKind::kMissing && t.kind != OutputKind::kRegular) return false;
  if (DirOf(t.path) != DirOf(tmp)) return false;
  if (std::rename(tmp.c_str(), t.path.c_str()) != 0) return false;
  SyncDir(DirOf(t.path));
  return true;
}

void ReplaceDiscard(std::FILE* f, const std::string& tmp) {
  if (f != nullptr) std::fclose(f);
  if (!tmp.empty()) ::unlink(tmp.c_str());
}

void RemoveScratchFile(const std::string& name) {
  struct stat st {};
  if (::lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(name.c_str());
}
