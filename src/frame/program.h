// Process-wide state of the frame: version words, start values set once per run (kept
// over NEW), and the input state shared by the command loop, CALL files and the reporter.
#pragma once
#include <cstdint>
#include <string>

#include "frame/build.h"

struct ProgramState {
  // Version data (set at start-up).
  double vernum = kVersion;
  int32_t ibuild[4] = {kBuildNumber, kBuildNumber, kBuildNumber, kBuildNumber};
  int32_t irelknd = kReleaseKind;
  int32_t ititle = 3;
  std::string prgdir;                         // program directory with trailing separator
  std::string customer[2] = {std::string(33, ' '), std::string(33, ' ')};

  // First-line flags of a pass.
  int32_t inicall = 1;
  int32_t istart = 1;

  // Input state.
  int32_t ikbinp = 1;   // 1 keyboard (or front end), 0 innermost CALL file
  int32_t ipause = 0;   // reading of a CALL file paused, keyboard in charge
  int32_t itacmd = 0;   // lines come from a TALO COMMAND section
  std::string lstlin = std::string(80, ' ');  // last raw line before tokenizing
  int32_t islope = 0;   // slope mode
  int32_t isolve = 0;   // the stepping command is SOLVE

  // Process-wide settings (start values, changed by SET, kept over NEW).
  int32_t iecho = 1;
  int32_t ilogon = 0;
  int32_t ilogop = 0;
  std::string logname = "mura.log";
  int32_t ipagin = 1;
  int32_t npglen = 25;
  int32_t ncols = 80;
  int32_t iinpu = 5;
  int32_t iscrn = 6;
  int32_t ibeep = 1;
  int32_t ixform = 0;   // text-save flag
  std::string hisfile = "mura.his";
  int32_t ncwrite = 10;

  // Set by a STOP or QUIT in the in-process test entry instead of ending the process.
  bool stopRequested = false;
  bool embedded = false;  // running inside the test entry
  bool operator==(const ProgramState&) const = default;
};

inline ProgramState prg;

// Words of the frame that belong to the model: reset for every new model (the save file
// keeps the title).
struct JobState {
  std::string title = std::string(80, ' ');  // job title (80 characters)
  int32_t imsgon = 1;                         // progress messages (SET message)
  bool operator==(const JobState&) const = default;
};
inline JobState job;

