#include "platform/files.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

#include "fmt/format.h"
#include "platform/heldfiles.h"
#include "platform/inputfile.h"
#include "platform/replacefile.h"
#include "platform/terminal.h"

namespace fs = std::filesystem;

namespace {

struct StreamTable {
  FILE* slot[kStreamSlots] = {};
  int used = 0;  // slots ever handed out
  // A file being written that replaces an old one: its temporary name until closed, and
  // the name it replaces.
  std::string tmp[kStreamSlots];
  std::string name[kStreamSlots];
  // A stream open for writing: the file it writes, by its absolute name; else empty.
  std::string target[kStreamSlots];
};
StreamTable g_streams;

std::string Trimmed(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0')) --n;
  return std::string(s.substr(0, n));
}

int FreeSlot() {
  for (int i = 0; i < g_streams.used; ++i)
    if (!g_streams.slot[i]) return i;
  return g_streams.used < kStreamSlots ? g_streams.used : -1;
}

// strict: a file read must be a regular one; a file written takes its name only when it
// is closed whole.
int OpenStream(std::string_view name, const char* mode, int& slot, bool strict = false) {
  slot = -1;
  std::string n = Trimmed(name);
  int s = FreeSlot();
  if (n.empty() || s < 0) return 1;
  struct stat st {};
  if (stat(n.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 1;
  // A FIFO or a device read from goes through the input guard: no endless wait (when
  // strict, only a regular file is opened at all). A file written replaces an old one of
  // its name only when it is closed whole; a missing one is created at once (or, when
  // strict, also only at the close), and a device or a pipe is written as it stands.
  std::string tmp;
  FILE* f = nullptr;
  if (mode[0] == 'r') {
    f = strict ? OpenRegularFile(n, "rb") : OpenInputFile(n, false);
  } else {
    const OutputKind kind = ResolveOutput(n).kind;
    bool held = false;
    if (kind == OutputKind::kRegular || (strict && kind == OutputKind::kMissing)) f = ReplaceOpen(n, true, tmp, held);
    else f = CreateOutput(n, true, held);
    if (!f) return held ? kStatusHeld : 1;
  }
  if (!f) return 1;
  g_streams.slot[s] = f;
  g_streams.tmp[s] = tmp;
  g_streams.name[s] = tmp.empty() ? std::string() : n;
  if (mode[0] != 'r') {
    std::error_code ec;
    const fs::path abs = fs::absolute(n, ec);
    g_streams.target[s] = ec ? n : abs.lexically_normal().string();
  }
  if (s == g_streams.used) ++g_streams.used;
  slot = s;
  return 0;
}

FILE* Stream(int slot) {
  if (slot < 0 || slot >= kStreamSlots) return nullptr;
  return g_streams.slot[slot];
}

// The status numbers of the file routines for a failed call's errno.
int StatusOf(int err) {
  switch (err) {
    case ENOENT: return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EXDEV: return 17;
    default: return 5;
  }
}

// ENOENT of a rename or delete: the file itself (2) or a directory on its path (3).
int MissingStatus(const std::string& oldName) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(oldName, ec))) {
    fs::path dir = fs::path(oldName).parent_path();
    return (dir.empty() || fs::is_directory(dir, ec)) ? 2 : 3;
  }
  return 3;  // the old name exists: the new name's directory is missing
}

// Matches a name against the last part of a pattern; a pattern ending in ".*" also takes
// the name without that part ("*.*" takes every name).
bool NameMatches(const std::string& pattern, const std::string& name) {
  if (fnmatch(pattern.c_str(), name.c_str(), 0) == 0) return true;
  if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0)
    return fnmatch(pattern.substr(0, pattern.size() - 2).c_str(), name.c_str(), 0) == 0;
  return false;
}

struct ListingEntry {
  std::string name;
  int64_t mtime = 0;
  bool isDir = false;
  uint64_t size = 0;
};

struct DirectorySearch {
  bool open = false;
  std::vector<ListingEntry> entries;
  size_t next = 0;
};
DirectorySearch g_search;

void StartSearch(const std::string& pattern) {
  g_search = DirectorySearch{};
  g_search.open = true;
  size_t cut = pattern.find_last_of('/');
  std::string dir = cut == std::string::npos ? "." : pattern.substr(0, cut + 1);
  std::string part = cut == std::string::npos ? pattern : pattern.substr(cut + 1);
  if (part.empty()) return;
  std::error_code ec;
  std::vector<std::string> names;
  if (part.find_first_of("*?[") == std::string::npos) {
    // A plain name: that entry itself.
    if (fs::exists(fs::symlink_status(fs::path(dir) / part, ec))) names.push_back(part);
  } else {
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      std::string n = it->path().filename().string();
      if (NameMatches(part, n)) names.push_back(n);
    }
  }
  std::sort(names.begin(), names.end());
  for (const std::string& n : names) {
    std::string full = (fs::path(dir) / n).string();
    struct stat st {};
    if (stat(full.c_str(), &st) != 0 && lstat(full.c_str(), &st) != 0) continue;
    ListingEntry e;
    e.name = n;
    e.mtime = static_cast<int64_t>(st.st_mtime);
    e.isDir = S_ISDIR(st.st_mode);
    e.size = static_cast<uint64_t>(st.st_size);
    g_search.entries.push_back(e);
  }
}

}  // namespace

int OpenStreamForRead(std::string_view name, int& slot, bool regularOnly) {
  return OpenStream(name, "rb", slot, regularOnly);
}

int OpenStreamForWrite(std::string_view name, int& slot, bool whole) { return OpenStream(name, "wb", slot, whole); }

int CloseStream(int slot) {
  FILE* f = Stream(slot);
  if (!f) return 1;
  g_streams.slot[slot] = nullptr;
  const std::string tmp = std::move(g_streams.tmp[slot]);
  const std::string name = std::move(g_streams.name[slot]);
  g_streams.tmp[slot].clear();
  g_streams.name[slot].clear();
  g_streams.target[slot].clear();
  if (!tmp.empty() && !ReplaceCommit(f, tmp, name)) {
    ReplaceDiscard(f, tmp);
    return 9;
  }
  return std::fclose(f) == 0 ? 0 : 9;
}

int DiscardStream(int slot) {
  FILE* f = Stream(slot);
  if (!f) return 1;
  g_streams.slot[slot] = nullptr;
  const std::string tmp = std::move(g_streams.tmp[slot]);
  g_streams.tmp[slot].clear();
  g_streams.name[slot].clear();
  g_streams.target[slot].clear();
  if (!tmp.empty()) {
    ReplaceDiscard(f, tmp);
    return 0;
  }
  return std::fclose(f) == 0 ? 0 : 9;
}

int ReadStream(void* buffer, int slot, int64_t& count) {
  FILE* f = Stream(slot);
  if (!f) {
    count = 0;
    return 1;
  }
  size_t want = count > 0 ? static_cast<size_t>(count) : 0;
  size_t got = want > 0 ? std::fread(buffer, 1, want, f) : 0;
  count = static_cast<int64_t>(got);
  // A short read is the end of the file only when no error cut it.
  if (got < want && std::ferror(f)) return 8;
  return got == 0 ? 7 : 0;
}

int WriteStream(const void* buffer, int slot, int64_t count) {
  FILE* f = Stream(slot);
  if (!f) return 1;
  if (count <= 0) return 0;
  size_t put = std::fwrite(buffer, 1, static_cast<size_t>(count), f);
  return put < static_cast<size_t>(count) ? 9 : 0;
}

void CloseAllStreams() {
  for (int i = 0; i < kStreamSlots; ++i) CloseStream(i);
  g_streams.used = 0;
}

std::vector<StreamTarget> WriteStreamTargets() {
  std::vector<StreamTarget> out;
  for (int i = 0; i < g_streams.used; ++i)
    if (g_streams.slot[i] != nullptr && !g_streams.target[i].empty())
      out.push_back({::fileno(g_streams.slot[i]), g_streams.target[i]});
  return out;
}

int RemoveFile(std::string_view name) {
  std::string n = Trimmed(name);
  if (n.empty()) return 1;
  if (unlink(n.c_str()) == 0) return 0;
  int err = errno;
  if (err == ENOENT) return MissingStatus(n);
  return StatusOf(err);
}

int RenameFile(std::string_view oldName, std::string_view newName) {
  std::string from = Trimmed(oldName);
  std::string to = Trimmed(newName);
  if (from.empty() || to.empty()) return 1;
  if (FileHeld(to)) return kStatusHeld;
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  int err = errno;
  if (err == EINVAL || err == ENOSYS) {
    // A file system without the no-replace rename: a hard link fails on an existing
    // name, and the old name is removed only once the link stands.
    struct stat st {};
    if (lstat(from.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
      if (link(from.c_str(), to.c_str()) == 0) {
        unlink(from.c_str());
        return 0;
      }
      err = errno;
    } else if (lstat(to.c_str(), &st) == 0) {
      err = EEXIST;
    } else if (rename(from.c_str(), to.c_str()) == 0) {
      return 0;
    } else {
      err = errno;
    }
  }
  if (err == EEXIST) return 5;
  if (err == ENOENT) return MissingStatus(from);
  return StatusOf(err);
}

int ChangeDirectory(std::string_view dir) {
  std::string d = Trimmed(dir);
  if (!d.empty() && chdir(d.c_str()) == 0) return 0;
  ConWrite("\tDirectory [ " + d + " ] does not exist!\n");
  return -1;
}

namespace {

int WorkDir(std::string& field, size_t width, int* length) {
  std::error_code ec;
  std::string cwd;
  std::vector<char> buf(width + 1);
  if (getcwd(buf.data(), buf.size()) != nullptr) {
    cwd = buf.data();
  } else {
    int err = errno;
    if (err == ERANGE)
      ConWrite("Error on getcwd - directory name length longer than buffer\n");
    else
      ConWrite("Error on getcwd, errno=" + std::to_string(err) + "\n");
    field.assign(width, ' ');
    if (length) *length = 0;
    return 1;
  }
  field = cwd;
  field.resize(width, ' ');
  if (length) *length = static_cast<int>(cwd.size());
  return 0;
}

}  // namespace

int GetWorkDirShort(std::string& field80) { return WorkDir(field80, 80, nullptr); }

int GetWorkDir(std::string& field240, int& length) { return WorkDir(field240, 240, &length); }

std::string DirectoryLine(int64_t mtime, bool isDir, uint64_t size, std::string_view name) {
  std::time_t t = static_cast<std::time_t>(mtime);
  std::tm tm{};
  localtime_r(&t, &tm);
  // 12-hour clock: noon and the hours after it are p.
  int hour = tm.tm_hour;
  char half = hour >= 12 ? 'p' : 'a';
  if (hour > 12) hour -= 12;
  std::string sizeText = isDir ? "<DIR>  " : std::to_string(size);
  std::string line = fmt::format("{:02d}/{:02d}/{:02d}  {:02d}:{:02d}{}  {:>12} {:<48}", tm.tm_mon + 1,
                                 tm.tm_mday, tm.tm_year % 100, hour, tm.tm_min, half, sizeText, name);
  line.resize(80, ' ');
  return line;
}

int ListDirectory(std::string_view pattern, std::string& line80, int call) {
  if (call <= 1) StartSearch(Trimmed(pattern));
  if (!g_search.open) return 0;
  if (g_search.next >= g_search.entries.size()) {
    g_search = DirectorySearch{};
    return 0;
  }
  const ListingEntry& e = g_search.entries[g_search.next++];
  line80 = DirectoryLine(e.mtime, e.isDir, e.size, e.name);
  return 1;
}

int HasEnoughDiskSpace(std::string_view path, int64_t& bytes, int& flag) {
  std::string p = Trimmed(path);
  int64_t required = bytes;
  flag = 0;
  int64_t oldSize = 0;
  struct stat st {};
  if (!p.empty() && access(p.c_str(), F_OK) == 0) {
    if (stat(p.c_str(), &st) != 0) return 0;  // exists, status unknown: enough
    if (!S_ISDIR(st.st_mode)) oldSize = static_cast<int64_t>(st.st_size);
  }
  fs::path dir = fs::path(p).parent_path();
  if (dir.empty()) dir = ".";
  struct statvfs vfs {};
  if (statvfs(dir.c_str(), &vfs) != 0) return 0;
  unsigned __int128 freeBytes = static_cast<unsigned __int128>(vfs.f_bavail) * vfs.f_frsize;
  const unsigned __int128 cap = static_cast<unsigned __int128>(INT64_MAX / 2);
  int64_t available = static_cast<int64_t>(freeBytes > cap ? cap : freeBytes) + oldSize;
  bytes = available;
  if (available < required) {
    flag = 1;
    return 1;
  }
  return 0;
}
