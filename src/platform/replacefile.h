// Output files and the names they are written under.
//
// A name that exists and is not a regular file (a device, a pipe, a socket) is written as
// it stands: it is never deleted, renamed over or replaced. A symbolic link is written
// through: the file it leads to is replaced in that file's own directory and the link
// stays a link. Only a regular file or a missing name is deleted, created or replaced.
//
// A file that replaces another only when it is complete is written under a temporary
// name in the same directory and renamed over the final name after it has been flushed
// to disk, so a full disk, a failed write or a killed run leaves the old file whole.
//
// The openers below refuse a file the program holds (platform/heldfiles.h: a file it
// writes, the log, a CALL file, a scratch file), by whatever name it is reached: nullptr
// with held set, nothing printed (the writer reports it). held is false after any other
// failure.
#pragma once
#include <cstdio>
#include <string>

// What an output name leads to once its symbolic links are followed.
enum class OutputKind {
  kMissing,    // nothing there (a link that leads nowhere included): a file may be made
  kRegular,    // a regular file
  kDirectory,  // a directory: never written
  kOther,      // a device, a pipe or a socket: written as it stands
  kBroken,     // a link loop, a path through a file, or a name that cannot be looked at
};
struct OutputTarget {
  OutputKind kind = OutputKind::kMissing;
  std::string path;  // the file that is written: name with its symbolic links followed
};
OutputTarget ResolveOutput(const std::string& name);

// True when name is a symbolic link, to a file or to nothing.
bool IsSymbolicLink(const std::string& name);

// True when name as given, its last part not followed, is an entry directly in the working
// directory, by whatever path its folder is reached; leaf receives that entry's name.
bool NamesInWorkingDirectory(const std::string& name, std::string& leaf);
// True when name, its symbolic links followed (to nothing included), leads to an entry
// directly in the working directory, by whatever path; leaf receives that entry's name.
bool LeadsIntoWorkingDirectory(const std::string& name, std::string& leaf);

// Opens name as it stands for writing at its end, creating it when it is missing (a
// device, a pipe, a port name, a file the user wants appended to as a device). A pipe
// without a reader is not waited for: nullptr, as for any open that fails.
std::FILE* OpenAsDevice(const std::string& name, bool binary, bool& held);
// A new file under name at once: a regular file is deleted first (the file a link leads
// to: the link stays), a missing one is created; a device or pipe is opened as it stands.
// nullptr for a directory or when the open fails.
std::FILE* CreateOutput(const std::string& name, bool binary, bool& held);

// Creates the temporary file for name (binary or text stream); nullptr when it cannot be
// made. tmp receives its path. An existing file's permission bits are taken over. A name
// that exists but is not a regular file is opened as it stands, tmp empty.
std::FILE* ReplaceOpen(const std::string& name, bool binary, std::string& tmp, bool& held);
// Flushes the stream, syncs it, and renames tmp over the file name leads to (the stream
// stays open and now writes the file of that name); with tmp empty it only flushes. False
// when a write or the rename failed, or when name no longer leads to a regular file or a
// missing one beside tmp; the temporary file is then left for ReplaceDiscard.
bool ReplaceCommit(std::FILE* f, const std::string& tmp, const std::string& name);
// Closes the stream (when not null) and removes the temporary file.
void ReplaceDiscard(std::FILE* f, const std::string& tmp);

// Removes a scratch file of the program's own when the name is a regular file; a name
// that is anything else (a link included) is left as it is.
void RemoveScratchFile(const std::string& name);
