// Multi-page PCX files (DCX): a 4-byte mark, a table of page offsets ending with a zero,
// then the PCX pages. Our files keep room for 1024 offsets and the closing zero.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint32_t kDcxMark = 987654321;
inline constexpr int kDcxMaxPages = 1024;
inline constexpr int kDcxTableBytes = 4 + 4 * (kDcxMaxPages + 1);

// Pages of the file: 0 when it does not exist or is empty, -1 when it is something else
// than a multi-page PCX file (no mark, offsets outside the file, or not a regular file: a
// FIFO or a device is never opened), kDcxHeldFile when the program holds it (a file no page
// goes onto, platform/heldfiles.h). Nothing is printed.
inline constexpr int kDcxHeldFile = -2;
int DcxPageCount(const std::string& path);

// Status of an append (kDcxHeld: the program holds the file, refused without a word).
inline constexpr int kDcxAppended = 0, kDcxNoFile = 1, kDcxWriteFailed = 2, kDcxNotDcx = 3, kDcxFull = 4,
                     kDcxHeld = 5;
// Adds a page after the last; pageNumber receives its number (from 1). A new file is
// created when there is none (or it is empty); a failed write leaves the file as it was
// (a new file is removed). A name that is a FIFO, a device or a directory is kDcxNotDcx.
int AppendDcxPage(const std::string& path, const std::vector<uint8_t>& page, int& pageNumber);
