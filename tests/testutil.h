// Small helpers shared by the tests.
#pragma once
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/session.h"
#include "frame/text.h"
#include "frame/tokens.h"

namespace testutil {

// Tokenizes a line as the command loop does, with no error pending.
inline void Tok(const MuraSession& s, const std::string& line) {
  tok.icontp = 0;
  CLRERR();
  tok.inplin = txt::Pad(line, 80);
  TOKENIZE(s.A(), s.IA());
}

// The command lines of a text whose lines are separated by ';'.
inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> out;
  size_t b = 0;
  while (b < text.size()) {
    size_t e = text.find(';', b);
    if (e == std::string::npos) e = text.size();
    out.push_back(text.substr(b, e - b));
    b = e + 1;
  }
  return out;
}

// The lines of a text, each without its newline (a last line may lack one).
inline std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> out;
  for (size_t b = 0; b < text.size();) {
    const size_t e = text.find('\n', b);
    if (e == std::string::npos) {
      out.push_back(text.substr(b));
      break;
    }
    out.push_back(text.substr(b, e - b));
    b = e + 1;
  }
  return out;
}

// How often part occurs in text.
inline int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
  return n;
}

// A fresh temporary directory, made the working directory for the object's lifetime.
class TempDir {
 public:
  TempDir() {
    std::string t = (std::filesystem::temp_directory_path() / "mura_test_XXXXXX").string();
    path_ = mkdtemp(t.data());
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~TempDir() {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(path_);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(std::filesystem::path(path_) / name, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(std::filesystem::path(path_) / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::filesystem::path old_;
};

// An environment variable set for the object's lifetime; the old value (or none) comes back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      had_ = true;
      old_ = old;
    }
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (had_) setenv(name_, old_.c_str(), 1);
    else unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

// Runs a shell command in the current directory; its output (with standard error) and exit status.
inline std::string Shell(const std::string& cmd, int& rc) {
  std::string out;
  std::FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (p == nullptr) {
    rc = -1;
    return out;
  }
  char buf[4096];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int st = pclose(p);
  rc = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

// Makes a character device node of major 1 in the current directory (minor 3: the null
// device, 7: the full device), so that no test writes to the machine's own /dev; false when
// the system refuses (mknod needs root).
inline bool MakeCharNode(const std::string& name, unsigned minor) {
  return mknod(name.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0;
}

// Whether the name (not followed when a link) is a character device, a symbolic link.
inline bool IsCharNode(const std::string& name) {
  struct stat st {};
  return lstat(name.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}
inline bool IsLink(const std::string& name) {
  struct stat st {};
  return lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace testutil
