// CALL files and the input stack. Only one data file is open at a time; the outer files
// of a nesting are kept as records of the CALL-stack scratch file (one per level).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "frame/build.h"

struct CallStack {
  int32_t ncdep = 0;  // nesting depth: 0 keyboard, d the file of record d
  int32_t nclin = 0;  // lines read so far from the current file
  // Levels opened by CALLs of the COMMAND section in progress (its lines or its files'):
  // CALLPUSH counts them up, CALLPOP down, CALLRSET and the loop's end of the section clear.
  int32_t sectionCalls = 0;
  // The file of each level (levelPaths[d - 1] that of level d), its name made absolute at
  // its CALL: RETURN opens an outer file again by it, and it is held, whatever folder SET
  // cd has gone to since. The stack's records keep the names as given.
  std::vector<std::string> levelPaths;
  bool operator==(const CallStack&) const = default;
};

inline CallStack cst;

// One record of the scratch file: the file name (80 characters, blank-padded) and the
// lines read from it when it was left for an inner file.
inline constexpr int kCallRecordLen = 84;
// Deepest nesting of CALL files: a file that calls itself stops there with an error
// instead of growing the scratch file without end.
inline constexpr int32_t kMaxCallDepth = 1000;

// Creates the scratch file "QChhmmss.tmp" in dir for the time of day (seconds); when that
// name exists, the time is advanced one second at a time until a free name is found.
// Returns the open file descriptor (-1 on failure) and the path.
int OpenCallScratch(const std::string& dir, int secondsOfDay, std::string& path);
// Path of the CALL-stack scratch file of this run (empty when none), and its descriptor
// (-1 when none).
const std::string& CallScratchPath();
int CallScratchDescriptor();

// The numerical part's entries to the text reader.
int TXTOPEN(const std::string& name);
// The next line, blank-padded and cut at 80 characters; 1 at end of file. A line is read to
// its end however long it is; cut (when given) tells whether the command on it went on
// beyond column 80, textCut whether it did by the rule of TALO's lines (TextPastColumn).
int TXTREAD(std::string& field, bool* cut = nullptr, bool* textCut = nullptr);
void TXTCLOSE();

// CALL files.
void CALLPUSH(Real* A, int32_t* IA);
void CALLPOP(Real* A, int32_t* IA);
// The next line of the current file; at its end, the next line of the file it was CALLed
// from, and a blank line once input is back at the keyboard. The end of a file CALLed by the
// COMMAND section itself acts as RETURN and gives a blank line: the section goes on, nothing
// is read from the outer file.
void NEXTLINE(Real* A, int32_t* IA);
// Drops every level: the open file closed, input from the keyboard.
void CALLRSET();
// One line of the current file, as NEXTLINE reads it (ESC polled first): 0 with the line in
// the input line. 1 without one: no file is being read, or the file has ended and its level
// was left as RETURN leaves it (CALLPOP), nothing being read from the outer file; or an
// error was raised (ESC drops the stack).
int NextFileLine(Real* A, int32_t* IA);
// Input from the keyboard, no CALL file, and the CALL-stack scratch file created in the
// working directory; CALLEXIT deletes the scratch files.
void CALLINIT();
void CALLEXIT();
