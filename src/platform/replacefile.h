// A file that replaces another only when it is complete: it is written under a temporary
// name in the same directory and renamed over the final name after it has been flushed
// to disk, so a full disk, a failed write or a killed run leaves the old file whole.
#pragma once
#include <cstdio>
#include <string>

// Creates the temporary file for name (binary or text stream); nullptr when it cannot be
// made. tmp receives its path. An existing file's permission bits are taken over. A name
// that exists but is not a regular file (a device, a pipe) is opened itself, tmp empty.
std::FILE* ReplaceOpen(const std::string& name, bool binary, std::string& tmp);
// Flushes the stream, syncs it, and renames tmp over name (the stream stays open and now
// writes the file of that name); with tmp empty it only flushes. False when a write or the
// rename failed; the temporary file is then left for ReplaceDiscard.
bool ReplaceCommit(std::FILE* f, const std::string& tmp, const std::string& name);
// Closes the stream (when not null) and removes the temporary file.
void ReplaceDiscard(std::FILE* f, const std::string& tmp);
