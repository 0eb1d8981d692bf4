// An exclusive lock on a folder among the programs that ask for it: flock on the folder
// itself, so no file is made, and the kernel lets go of it however the process ends.
#pragma once
#include <string>

inline constexpr int kFolderLockBusy = 1;    // another open of the folder holds the lock
inline constexpr int kFolderLockFailed = 2;  // the folder cannot be opened or locked here

// Locks folder path without waiting: 0, with fd the lock's descriptor (closed when a program
// is started from this one), or kFolderLockBusy or kFolderLockFailed, fd then -1.
int LockFolder(const std::string& path, int& fd);
// Lets go of a lock from LockFolder (fd -1: none).
void UnlockFolder(int fd);
