// The files the program holds while it runs: the log, the CALL files of the input stack,
// the stack's and the histories' scratch files, and the files it writes (an open output
// unit, a binary stream open for writing, a scratch save of a solution driver). No output
// is written onto one of them: the routines that open a file for writing, update it or
// rename onto it (OPENOUT, and platform/replacefile.h, files.h and inputfile.h below it)
// refuse it themselves, so that no writer asks first.
#pragma once
#include <string_view>

// True when name leads (its symbolic links followed) to the same file on disk, by device
// and inode, as a held file; a name that leads to nothing is held when it is the path of a
// file a writer of the program is about to make there.
bool FileHeld(std::string_view name);
// FileHeld; a held file is refused with " *** Error, File Already Opened" and a blank
// line through the pager.
bool RefuseHeldFile(std::string_view name);

// Holds a file the program writes, from HoldFile to LetGoFile: the file open on fd (-1:
// none) and the file name leads to when it is asked about (empty: none; a relative name
// counts from the working directory of the call). The key returned is never 0.
int HoldFile(int fd, std::string_view name);
// Lets go of the file of key (0: none).
void LetGoFile(int key);

// While it lives, the file held under key (0: none) is its holder's to write: not held.
class HolderWrites {
 public:
  explicit HolderWrites(int key);
  ~HolderWrites();
  HolderWrites(const HolderWrites&) = delete;
  HolderWrites& operator=(const HolderWrites&) = delete;

 private:
  int key_;
};
