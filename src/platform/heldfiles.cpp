// The files the program holds: the files it writes, and what a higher layer holds besides.
#include "platform/heldfiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <vector>

#include "platform/files.h"
#include "platform/replacefile.h"

HeldAbove heldAbove;

namespace {

namespace fs = std::filesystem;

struct Held {
  int key = 0;
  int fd = -1;
  std::string path;  // absolute; empty: none
  bool holderWrites = false;
};
std::vector<Held> g_held;
int g_lastKey = 0;

// The name without its trailing blanks and NULs (of a padded field).
std::string Bare(std::string_view name) {
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.remove_suffix(1);
  return std::string(name);
}

std::string Absolute(const std::string& name) {
  std::error_code ec;
  const fs::path p = fs::absolute(name, ec);
  return ec ? name : p.lexically_normal().string();
}

FileId IdOf(const struct stat& st) { return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)}; }

// A file the program writes: one held, or one a binary stream writes.
bool Written(const FileId& target) {
  for (const Held& h : g_held)
    if (!h.holderWrites && (IsOpenOn(target, h.fd) || IsNamed(target, h.path))) return true;
  for (const StreamTarget& s : WriteStreamTargets())
    if (IsOpenOn(target, s.fd) || IsNamed(target, s.name)) return true;
  return false;
}

// A path where nothing is yet that a writer of the program is to make.
bool ToBeWritten(const std::string& absolute) {
  for (const Held& h : g_held)
    if (!h.holderWrites && h.path == absolute) return true;
  for (const StreamTarget& s : WriteStreamTargets())
    if (s.name == absolute) return true;
  return false;
}

}  // namespace

bool IsOpenOn(const FileId& file, int fd) {
  struct stat st {};
  return fd >= 0 && ::fstat(fd, &st) == 0 && IdOf(st) == file;
}

bool IsNamed(const FileId& file, const std::string& name) {
  struct stat st {};
  return !name.empty() && ::stat(name.c_str(), &st) == 0 && IdOf(st) == file;
}

bool FileHeld(std::string_view name) {
  const std::string path = Bare(name);
  if (path.empty()) return false;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    const OutputTarget t = ResolveOutput(path);
    return t.kind == OutputKind::kMissing && ToBeWritten(Absolute(t.path));
  }
  const FileId target = IdOf(st);
  return Written(target) || (heldAbove.holds != nullptr && heldAbove.holds(target));
}

int HoldFile(int fd, std::string_view name) {
  const std::string path = Bare(name);
  g_lastKey = g_lastKey == INT32_MAX ? 1 : g_lastKey + 1;
  g_held.push_back({g_lastKey, fd, path.empty() ? std::string() : Absolute(path), false});
  return g_lastKey;
}

void LetGoFile(int key) {
  if (key == 0) return;
  g_held.erase(std::remove_if(g_held.begin(), g_held.end(), [key](const Held& h) { return h.key == key; }),
               g_held.end());
}

HolderWrites::HolderWrites(int key) : key_(key) {
  for (Held& h : g_held)
    if (h.key == key_) h.holderWrites = true;
}

HolderWrites::~HolderWrites() {
  for (Held& h : g_held)
    if (h.key == key_) h.holderWrites = false;
}
