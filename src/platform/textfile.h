// Text reader of command data files: one file open at a time, read line by line.
#pragma once
#include <string>

inline constexpr size_t kTextLineLen = 1000;

// Opens the file for reading (closing any open one); 1 when opened, 0 otherwise
// (a directory does not open). A FIFO or a device is read through the input guard.
int OpenTextFile(const std::string& name);
// The next line into a blank-filled 1000-character field: 0 with a line, 1 at end of file.
// A line feed ends a line; a carriage return is not stored but keeps its column (a blank);
// a longer line ends after 1000 characters, the next character is lost and the rest is
// read as the next line; a last line without a line feed is still a line.
// With rest given, a line longer than 1000 characters is read to its end here instead, and
// rest tells whether its characters beyond the 1000th held more than blanks.
int ReadTextLine(std::string& field, bool* rest = nullptr);
void CloseTextFile();
// The descriptor of the open file; -1 when none.
int TextFileDescriptor();
