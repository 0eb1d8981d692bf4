// A small file system of a test's own, to fill up: a tmpfs of 256 kB mounted on a folder
// (root only; a test skips with the reason when the mount is refused); and a limit on the
// size of the files the process writes, a full disk for any user.
#pragma once
#include <sys/mount.h>
#include <sys/resource.h>

#include <csignal>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace testutil {

// A tmpfs of 256 kB mounted on a folder for the object's lifetime.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(const std::string& dir) : dir_(dir) {
    std::filesystem::create_directory(dir_);
    if (mount("tmpfs", dir_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k") == 0) mounted_ = true;
    else why_ = std::strerror(errno);
  }
  ~SmallFileSystem() {
    if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  bool Mounted() const { return mounted_; }
  const std::string& Why() const { return why_; }
  // The file "fill" takes every byte left; false when it does not fill up.
  bool Fill() const {
    std::FILE* f = std::fopen((dir_ + "/fill").c_str(), "ab");
    if (f == nullptr) return false;
    std::setvbuf(f, nullptr, _IONBF, 0);
    const std::string block(512, 'f');
    bool full = false;
    for (int k = 0; k < 4096 && !full; ++k) full = std::fwrite(block.data(), 1, block.size(), f) != block.size();
    std::fclose(f);
    return full;
  }

 private:
  std::string dir_;
  bool mounted_ = false;
  std::string why_;
};

// Files of the process can grow to at most bytes while the object lives (the signal the
// limit would raise is ignored, so the write fails instead).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    old_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &kept_);
    rlimit r = kept_;
    r.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &r);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &kept_);
    std::signal(SIGXFSZ, old_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit kept_{};
  void (*old_)(int) = SIG_DFL;
};

// The names in a folder, sorted.
inline std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace testutil
