// Files the program makes for itself.
#include "platform/newfile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

// Creates files with O_CREAT and O_EXCL, so testing for the name and making the file are one
// atomic step, whose EEXIST drives the search through a series.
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
  // Needed when count is zero or less: no open has then set errno.
  errno = EEXIST;
  return -1;
}
