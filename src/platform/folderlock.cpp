// Folder locks.
#include "platform/folderlock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

int LockFolder(const std::string& path, int& fd) {
  fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return kFolderLockFailed;
  int r;
  do {
    // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK; a call cut short by a
    // signal is simply repeated.
    r = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r == 0) return 0;
  // Read before close, which may change errno.
  const bool busy = errno == EWOULDBLOCK;
  ::close(fd);
  fd = -1;
  return busy ? kFolderLockBusy : kFolderLockFailed;
}

void UnlockFolder(int fd) {
  if (fd >= 0) ::close(fd);
}
