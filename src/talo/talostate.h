// TALO state outside the main array. The symbol list, p-code chain and model list heads
// (isypnt, ipcpnt, iumpnt) live in MainPointers, saved with the parameter block; the
// line-source flag itacmd belongs to the command loop (prg).
#pragma once
#include <cstdint>

inline constexpr int kTalocallPoints = 21;  // points 0..20
inline constexpr int kTaloSlots = 30;       // argument slots 1..30
inline constexpr int kTcArgs = 20;          // tc_arg entries 1..20

// Saved with the model: SAVE writes the TALOCALL heads beside the parameter block.
struct TaloSaved {
  int32_t italcl[kTalocallPoints] = {};  // list heads of functions run at each point
  bool operator==(const TaloSaved&) const = default;
};

// Transient: the state of one compilation or run.
struct TaloTransient {
  int32_t iwharr = 0;  // whole-array flag of the node being executed
  int32_t iarstk = 0;  // argument-frame stack head
  int32_t itaerr = 0;  // code of the last TALO error reported (nerr_talo)
  int32_t idefsy = 0;  // symbol of the function being compiled, 0 outside DEFINE
  int32_t ifrnda = 0;  // the last local property lookup granted access through FRIEND
  int32_t icpblk = 0;  // property block of the zone whose TALO-written model runs (0: none)
  // Argument slots 1..30 (entry 0 unused): type (tvt), integer word, real word. A string
  // or an array travels as its index in the integer word.
  int32_t iargt[kTaloSlots + 1] = {};
  int32_t iargi[kTaloSlots + 1] = {};
  double iargr[kTaloSlots + 1] = {};
  // TcArgBlock: numbers handed to and from a function run by the factor-of-safety search
  // and the structures (tc_arg(n)); type 1 integer or 2 real.
  int32_t tcargt[kTcArgs + 1] = {};
  int32_t tcargi[kTcArgs + 1] = {};
  double tcargr[kTcArgs + 1] = {};
  bool operator==(const TaloTransient&) const = default;
};

// Holding handles: the TALO text file (unit 13) or binary file (stream slot itfstr).
// Closed, never restored.
struct TaloFiles {
  int32_t itfopn = 0;  // a file is open
  int32_t itfmod = 0;  // its mode: 0 binary, 1 text (2 after open of a socket channel)
  int32_t itfdir = 0;  // its direction: 0 read, 1 write
  int32_t itfstr = 0;  // the binary file's stream slot
  bool operator==(const TaloFiles&) const = default;
};

// Transient: one DEFINE being compiled. Its records (tokens, stacks, lists) are freed
// at END or when the DEFINE fails.
struct TaloCompile {
  int32_t header = 0;     // header of the function being compiled
  int32_t node = 0;       // current node: the next node is appended after it
  int32_t tokens = 0;     // token list of the current line
  int32_t ifstk = 0;      // open IF blocks (JumpListEntry)
  int32_t loopstk = 0;    // open loops (LoopRecord)
  int32_t casestk = 0;    // open CASE_OF blocks (CaseOfEntry)
  int32_t exits = 0;      // EXIT branches (JumpListEntry)
  int32_t secexits = 0;   // EXIT SECTION branches (JumpListEntry)
  int32_t model = 0;      // TaloModel made by a CONSTITUTIVE_MODEL line
  int32_t hascmd = 0;     // the function has a COMMAND section
  int32_t cmdopen = 0;    // a COMMAND section is open
  int32_t whilestep = 0;  // WHILE_STEPPING given
  int32_t cmodel = 0;     // CONSTITUTIVE_MODEL given
  int32_t section = 0;    // a SECTION is open
  int32_t iargnd[6] = {}; // argument nodes 1-5 of the argument list compiled last
  bool operator==(const TaloCompile&) const = default;
};

struct TaloState {
  TaloSaved saved;
  TaloTransient run;
  TaloFiles files;
  TaloCompile comp;
  bool operator==(const TaloState&) const = default;
};

inline TaloState tls;
