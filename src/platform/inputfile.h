// Input files that may never end: a FIFO that nobody writes, a device such as /dev/zero.
// A regular file opens as it is. Any other file opens without waiting for a writer and is
// read through a guard: a wait for data gives way to a stop signal (SIGTERM, SIGHUP) and to
// the interrupt check (ESC), which end the input with a read error; read as text, a line
// longer than kLongestInputLine characters ends it with a read error too.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

inline constexpr size_t kLongestInputLine = 65536;

// Opens the file for reading; nullptr when it cannot be opened or is a directory.
std::FILE* OpenInputFile(const std::string& name, bool text);
// For a reader that needs a whole file (one it seeks in, rewrites, or must not wait on):
// opens name (symbolic links followed) with the fopen mode "r", "rb", "r+" or "r+b" only
// when it is a regular file. Anything else (a FIFO, a device, a directory) is never opened,
// so nothing is waited for: nullptr, as when the open fails. A file the program holds is
// never opened for update: nullptr with *held (when given) set, nothing printed
// (platform/heldfiles.h).
std::FILE* OpenRegularFile(const std::string& name, const char* mode, bool* held = nullptr);
// The check made while a guarded file is read or waited for: true ends the input.
void SetInputInterruptCheck(bool (*check)());
