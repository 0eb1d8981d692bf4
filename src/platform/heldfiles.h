// The files the program holds while it runs, by device and inode: the files it writes (an
// open output unit, a binary stream open for writing, a scratch file) and what a higher
// layer holds besides (the log, the CALL files), asked through heldAbove. No output is
// written onto one of them: the routines that open a file for writing, update it or rename
// onto it (replacefile.h, files.h, inputfile.h) refuse it and say so by their status; they
// print nothing (the refusal's message is the frame's, frame/heldfiles.h).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// A file on disk.
struct FileId {
  uint64_t dev = 0;
  uint64_t ino = 0;
  bool operator==(const FileId&) const = default;
};
// True when fd (-1: none) is open on file; when name (empty: none) leads to file, its
// symbolic links followed.
bool IsOpenOn(const FileId& file, int fd);
bool IsNamed(const FileId& file, const std::string& name);

// What a higher layer holds besides the files held here: true when file is one of them.
// The default holds nothing; filled in at start-up.
struct HeldAbove {
  bool (*holds)(const FileId& file) = nullptr;
};
extern HeldAbove heldAbove;

// True when name leads (its symbolic links followed) to the same file on disk, by device
// and inode, as a held file; a name that leads to nothing is held when it is the path of a
// file a writer of the program is about to make there.
bool FileHeld(std::string_view name);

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
