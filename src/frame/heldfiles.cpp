// The files the program holds: the log and the CALL files.
#include "frame/heldfiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "frame/callfile.h"
#include "frame/pager.h"
#include "frame/text.h"
#include "platform/textfile.h"

namespace {

bool Same(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool SameAsOpen(const struct stat& target, int fd) {
  struct stat st {};
  return fd >= 0 && ::fstat(fd, &st) == 0 && Same(st, target);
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
    struct stat st {};
    held = !name.empty() && ::stat(name.c_str(), &st) == 0 && Same(st, target);
  }
  ::close(fd);
  return held;
}

}  // namespace

bool FileHeld(std::string_view name) {
  const std::string path = txt::TrimRight(name);
  struct stat target {};
  if (path.empty() || ::stat(path.c_str(), &target) != 0) return false;
  return SameAsOpen(target, LogFileDescriptor()) || SameAsOpen(target, TextFileDescriptor()) ||
         NamedInStack(target);
}

bool RefuseHeldFile(std::string_view name) {
  if (!FileHeld(name)) return false;
  PAGELINE(" *** Error, File Already Opened");
  PAGEBLNK();
  return true;
}
