// Files the program makes for itself, and where an output name leads.
#include "platform/newfile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "platform/replacefile.h"

int CreateNewFile(const std::string& path, NewFileAccess access, int perms) {
  const int how = access == NewFileAccess::kReadWrite ? O_RDWR : O_WRONLY;
  return ::open(path.c_str(), how | O_CREAT | O_EXCL | O_CLOEXEC, perms);
}

int CreateFirstFree(const std::function<std::string(int)>& nameOf, int count, std::string& path,
                    NewFileAccess access, int perms) {
  path.clear();
  for (int n = 0; n < count; ++n) {
    path = nameOf(n);
    const int fd = CreateNewFile(path, access, perms);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

bool IsSymbolicLink(const std::string& name) {
  struct stat st {};
  return ::lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool LeadsIntoWorkingDirectory(const std::string& name, std::string& leaf) {
  leaf.clear();
  const OutputTarget t = ResolveOutput(name);
  if (t.kind == OutputKind::kBroken) return false;
  const std::filesystem::path p(t.path);
  const std::string base = p.filename().string();
  if (base.empty() || base == "." || base == "..") return false;
  const std::string dir = p.has_parent_path() ? p.parent_path().string() : std::string(".");
  struct stat in {}, here {};
  if (::stat(dir.c_str(), &in) != 0 || ::stat(".", &here) != 0) return false;
  if (in.st_dev != here.st_dev || in.st_ino != here.st_ino) return false;
  leaf = base;
  return true;
}
