// Paged output writer and log: every listing line is formatted into outlin and
// written with PAGEOUT.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "frame/build.h"

struct OutputPage {
  std::string outlin = std::string(132, ' ');
  std::string hdrlin[5];
  int32_t ihdrus[5] = {};
  int32_t npglin = 0;
  int32_t ipgabt = 0;
  bool operator==(const OutputPage&) const = default;
};

inline OutputPage pg;

void PAGEINIT();
// Modes: 0 line, 1 header line into slot, 2 clear slot(s), 3 line of the error kind, 4 status line.
void PAGEOUT(int mode, int slot);
void PAGEBLNK();
void PAGECLR();
void PAGEBRK(int& counter);
// Sets outlin to the text and writes it in the given mode (0 by default).
void PAGELINE(std::string_view text, int mode = 0, int slot = 0);

// Log file (unit 2): opened by SET LOG (appending to or overwriting an existing file),
// closed by SET LOG, STOP and QUIT. A line that cannot be written (a full disk) is
// reported once, and the log is closed and logging turned off.
bool LogOpen(const std::string& name, bool append);
// Makes an open file the log file (opened by the output-file opener); the log owns it.
void LogAdopt(std::FILE* unit);
void LogClose();
void LogWriteLine(std::string_view line);
// Says on the screen that the log cannot be written and logging is off; the line being
// shown through the pager is kept.
void LogReportFailure();
bool LogIsOpen();
// The descriptor of the open log file; -1 when none.
int LogFileDescriptor();
