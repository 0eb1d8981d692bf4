// The files the program holds: the log, the CALL files, the scratch files and the files it
// writes.
#include "frame/heldfiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/callfile.h"
#include "frame/pager.h"
#include "frame/text.h"
#include "platform/files.h"
#include "platform/replacefile.h"
#include "platform/textfile.h"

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

std::string Absolute(const std::string& name) {
  std::error_code ec;
  const fs::path p = fs::absolute(name, ec);
  return ec ? name : p.lexically_normal().string();
}

bool Same(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool SameAsOpen(const struct stat& target, int fd) {
  struct stat st {};
  return fd >= 0 && ::fstat(fd, &st) == 0 && Same(st, target);
}

bool SameAsNamed(const struct stat& target, const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && Same(st, target);
}

// The CALL files of every depth are named in the records of the stack's scratch file; an
// outer one is opened again by that name when the inner one returns.
bool NamedInStack(const struct stat& target) {
  if (cst.ncdep < 1 || CallScratchPath().empty()) return false;
  const int fd = ::open(CallScratchPath().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool held = false;
  char record[kCallRecordLen];
  for (int32_t d = 1; d <= cst.ncdep && !held; ++d) {
    const off_t at = static_cast<off_t>(d - 1) * kCallRecordLen;
    if (::pread(fd, record, kCallRecordLen, at) != kCallRecordLen) break;
    const std::string name = txt::TrimRight(std::string_view(record, 80));
    held = SameAsNamed(target, name);
  }
  ::close(fd);
  return held;
}

// A file the program writes: one held, or one a binary stream writes.
bool Written(const struct stat& target) {
  for (const Held& h : g_held)
    if (!h.holderWrites && (SameAsOpen(target, h.fd) || SameAsNamed(target, h.path))) return true;
  for (const StreamTarget& s : WriteStreamTargets())
    if (SameAsOpen(target, s.fd) || SameAsNamed(target, s.name)) return true;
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

bool FileHeld(std::string_view name) {
  const std::string path = txt::TrimRight(name);
  if (path.empty()) return false;
  struct stat target {};
  if (::stat(path.c_str(), &target) != 0) {
    const OutputTarget t = ResolveOutput(path);
    return t.kind == OutputKind::kMissing && ToBeWritten(Absolute(t.path));
  }
  return SameAsOpen(target, LogFileDescriptor()) || SameAsOpen(target, TextFileDescriptor()) ||
         SameAsOpen(target, CallScratchDescriptor()) || NamedInStack(target) || Written(target);
}

bool RefuseHeldFile(std::string_view name) {
  if (!FileHeld(name)) return false;
  PAGELINE(" *** Error, File Already Opened");
  PAGEBLNK();
  return true;
}

int HoldFile(int fd, std::string_view name) {
  const std::string path = txt::TrimRight(name);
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
