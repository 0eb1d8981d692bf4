// Files and directories: a table of binary streams, delete, rename, the working
// directory, directory listing lines and the free-space check.
// Names are plain strings; trailing blanks (of a padded field) are ignored.
// Status codes: 0 success; 1 bad or empty slot, no free slot, a file that does not open or
// a missing name; 2 file not found; 3 path not found; 4 too many files open; 5 access
// denied or target exists; 6 a file the program holds (platform/heldfiles.h), refused
// without a word (the caller reports it); 7 end of file; 8 a read that failed or was stopped; 9 short write; 17 not
// the same device.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kStreamSlots = 20;
inline constexpr int kStatusHeld = 6;

// With regularOnly, only a regular file opens (symbolic links followed): a FIFO, a device or a
// socket is never opened, so never waited on. Otherwise a FIFO or a device is read
// through the input guard (platform/inputfile.h).
int OpenStreamForRead(std::string_view name, int& slot, bool regularOnly = false);
// A new file for the name: a missing one is created at once; an existing regular file is
// written under a temporary name and replaced when the stream is closed whole; a device
// or a pipe is written as it stands (platform/replacefile.h). With whole, a missing one
// too is written under a temporary name and takes the name only when closed whole. A
// held file is 6.
int OpenStreamForWrite(std::string_view name, int& slot, bool whole = false);
// 9 when buffered bytes cannot be written or the old file cannot be replaced (it then
// stays as it was).
int CloseStream(int slot);
// Closes a stream whose file is not whole: a file written under a temporary name is
// dropped (the old file of its name stays as it was, a missing one stays missing).
int DiscardStream(int slot);
// count: bytes wanted in, bytes read out; 7 when no byte was read at the end of the file;
// 8 when the read failed or the input guard stopped it (ESC, a stop signal), count then
// holds the bytes read before.
int ReadStream(void* buffer, int slot, int64_t& count);
// 9 when fewer bytes were written.
int WriteStream(const void* buffer, int slot, int64_t count);
// Closes every stream (tests and program end).
void CloseAllStreams();
// A stream open for writing: its descriptor and the file it writes, or replaces when it
// is closed, by the name made absolute when it was opened.
struct StreamTarget {
  int fd = -1;
  std::string name;
};
std::vector<StreamTarget> WriteStreamTargets();

// 0, or the status of the failure (a directory is not removed).
int RemoveFile(std::string_view name);
// 0; 5 when the new name exists (never overwritten); 6 when it is held; else the
// failure's status.
int RenameFile(std::string_view oldName, std::string_view newName);

// 0, or -1 after writing a tab, "Directory [ name ] does not exist!" and a line end.
int ChangeDirectory(std::string_view dir);
// The working directory blank-padded to the field length; 1 (field blank) when it does not
// fit or cannot be read, with the diagnostic line written.
int GetWorkDirShort(std::string& field80);
int GetWorkDir(std::string& field240, int& length);

// Directory listing: call 1 (or less) starts a new search on the pattern (a name with
// the wildcards * and ?; a last part "*.*" or "name.*" also takes names without a dot);
// a larger call number continues it. 1 with the next line, 0 when there is none.
// Line: "mm/dd/yy  hh:mmX  size-or-<DIR>  name" as an 80-character field, 12-hour clock.
int ListDirectory(std::string_view pattern, std::string& line80, int call);
// The listing line of one entry (exposed for tests): time of last write in local time.
std::string DirectoryLine(int64_t mtime, bool isDir, uint64_t size, std::string_view name);

// bytes: required in, available out (free space plus the size of an existing file of
// that name, which the write replaces). flag and result 1 when there is not enough room;
// 0 otherwise, also when the free space cannot be found out.
int HasEnoughDiskSpace(std::string_view path, int64_t& bytes, int& flag);
