// The files the program holds while it runs: the log and the CALL files of the input
// stack. No output is written onto one of them.
#pragma once
#include <string_view>

// True when name leads (its symbolic links followed) to the same file on disk, by device
// and inode, as the open log or a CALL file at any depth of the input stack; a name that
// leads to nothing is not held.
bool FileHeld(std::string_view name);
// FileHeld; a held file is refused with " *** Error, File Already Opened" and a blank
// line through the pager.
bool RefuseHeldFile(std::string_view name);
