// Files written whole before they replace the old ones.
#include "platform/replacefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <random>

namespace fs = std::filesystem;

namespace {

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

}  // namespace

std::FILE* ReplaceOpen(const std::string& name, bool binary, std::string& tmp) {
  tmp.clear();
  // A name that is not a regular file (a device, a pipe) is written as it stands.
  struct stat target {};
  if (::stat(name.c_str(), &target) == 0 && !S_ISREG(target.st_mode))
    return std::fopen(name.c_str(), binary ? "wb" : "w");
  const fs::path p(name);
  const std::string base = p.filename().string();
  if (base.empty()) return nullptr;
  static std::mt19937 gen(static_cast<unsigned>(::getpid()) ^
                          static_cast<unsigned>(::time(nullptr)));
  static const char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  int fd = -1;
  std::string path;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    std::string suffix;
    for (int k = 0; k < 6; ++k) suffix += kDigits[gen() % 36];
    const std::string leaf = "." + base + "." + suffix + ".tmp";
    path = p.has_parent_path() ? (p.parent_path() / leaf).string() : leaf;
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return nullptr;
  }
  if (fd < 0) return nullptr;
  if (::stat(name.c_str(), &target) == 0 && S_ISREG(target.st_mode))
    ::fchmod(fd, target.st_mode & 07777);
  std::FILE* f = ::fdopen(fd, binary ? "wb" : "w");
  if (f == nullptr) {
    ::close(fd);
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
  if (std::rename(tmp.c_str(), name.c_str()) != 0) return false;
  SyncDir(DirOf(name));
  return true;
}

void ReplaceDiscard(std::FILE* f, const std::string& tmp) {
  if (f != nullptr) std::fclose(f);
  if (!tmp.empty()) ::unlink(tmp.c_str());
}
