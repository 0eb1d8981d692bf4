// The command table: one row per word of the command dictionary, in its order (the
// command number is the row's position + 1), with the handler and what the command loop
// does around it. A new command is a new dictionary word and a new row at the same place.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "frame/build.h"
#include "frame/keywords.h"

using CommandHandler = void (*)(Real* A, int32_t* IA);

enum CommandFlag : uint32_t {
  kCmdNoSection = 1u << 0,    // error 109 when the line comes from a TALO COMMAND section,
  kCmdPauseAllows = 1u << 1,  // ... unless reading of a CALL file is paused
  kCmdEndsPass = 1u << 2,     // the pass ends when the handler raised no error (NEW)
};

struct CommandEntry {
  std::string_view word;   // the dictionary word
  CommandHandler handler;  // nullptr: the word does nothing
  uint32_t flags;
};

inline constexpr int kCommandCount = DictWordCount(kCommandDictionary);

// The rows in dictionary order.
std::span<const CommandEntry> CommandTable();
