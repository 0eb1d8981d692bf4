// Opening of output files (and of port names used as devices), with the question asked
// when the file exists and a user is at the keyboard.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "frame/build.h"

// Open modes.
namespace oom {
inline constexpr int APPEND = 1;     // text; an existing file is appended to by default
inline constexpr int BINARY = 2;     // binary; an existing file is overwritten
inline constexpr int TEXT = 3;       // text; an existing file is overwritten
inline constexpr int PLOTFILE = 4;   // text; overwritten by default, with the full question
// Added to APPEND or PLOTFILE: a new file replaces the old when committed.
inline constexpr int REPLACE = 0x100;
// Added to TEXT: a file that does not exist is created under its name at once; an
// existing one is still replaced only when the new one is committed.
inline constexpr int CREATE_NOW = 0x200;
}  // namespace oom

// Opens the named file (trailing blanks ignored) for output in the given mode. On return
// cancelled is 0 with unit open and ready, else 1 with unit null; every failure is
// reported by a message, no error code is raised. A file the program holds
// (frame/heldfiles.h) is refused, before any question, with " *** Error, File Already
// Opened"; a file opened here (but a port) is held until it is closed.
void OPENOUT(Real* A, int32_t* IA, std::FILE*& unit, std::string_view name, int32_t& cancelled,
             int mode);
// A file that OPENOUT creates or overwrites in mode BINARY, TEXT, APPEND + REPLACE or
// PLOTFILE + REPLACE is written under a temporary name beside it; the old file stays as it
// was until the new one is committed. Other files are written in place. A name that is not
// a regular file (a device, a pipe) is opened as it stands, with no question and no
// message, and never deleted or replaced; a symbolic link is written through
// (platform/replacefile.h).
// Flushes the unit to disk and, the first time, puts the new file in place of the old
// one; the unit stays open. False when a write or the replacement failed.
bool OUTCOMMIT(std::FILE* unit);
// Commits (when not yet done) and closes a unit opened by OPENOUT and sets it to null;
// false when the close or the commit failed (the old file then stays; a file appended to
// goes back to its size at the open or the last commit).
bool OUTCLOSE(std::FILE*& unit);
// Closes the unit and drops a file not yet committed: the old file stays, and a file
// appended to goes back to its size at the open or the last commit.
void OUTDISCARD(std::FILE*& unit);
// Hands a unit opened by OPENOUT to an owner that closes it itself (the log): the new file
// is put in place and OPENOUT forgets it; the unit stays open.
void OUTRELEASE(std::FILE* unit);
