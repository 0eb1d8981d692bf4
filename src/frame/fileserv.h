// File services of the command part: padded-field conversions and thin wrappers over the
// platform's streams and files, taking names as PACKNAME makes them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.h"

// The name up to its first blank (all of it when it holds none), at most 80 characters.
std::string PACKNAME(std::string_view name);
// Copies text into field at offset, cut at the field's length; with offset 0 the whole
// field is blanked first. Returns the number of characters copied.
int CopyToPaddedField(std::string& field, size_t offset, std::string_view text);

inline int BOPENR(const std::string& packed, int& slot, bool regularOnly = false) {
  return OpenStreamForRead(packed, slot, regularOnly);
}
inline int BCLOSE(int slot) { return CloseStream(slot); }
inline int BREAD(void* buffer, int slot, int64_t& count) { return ReadStream(buffer, slot, count); }
inline int BWRITE(const void* buffer, int slot, int64_t count) { return WriteStream(buffer, slot, count); }
inline int FDELETE(const std::string& packed) { return RemoveFile(packed); }
// Opens the file for binary writing; a file the program holds is refused with its message
// (frame/heldfiles.h) as status 6.
int BOPENW(const std::string& packed, int& slot, bool whole = false);
// Renames a file, each name counted with at most its first 40 characters; a held new
// name is refused with its message as status 6.
int FRENAME(const std::string& oldPacked, const std::string& newPacked);

// Closes a stream whose file is not whole: one written under a temporary name is dropped
// (the old file of its name stays as it was).
inline int BDISCARD(int slot) { return DiscardStream(slot); }
