// The state registry: every global record of the program, listed once in one table
// (state/stateregistry.cpp) with its owner, when it is reset, and what SAVE and RESTORE do
// with it. The global defaults of a pass walk the table in order; SAVE and RESTORE walk
// the same table.
//
// A new record: a struct in its subsystem's header whose member initializers are its
// defaults, with `bool operator==(const T&) const = default;`, one instance, and one row
// in state/stateregistry.cpp (where in the order, pass or run, saved or not).
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "frame/build.h"

// What SAVE and RESTORE do with a record.
enum class Persist : uint8_t {
  kSaved,      // written by SAVE and read back by RESTORE (the note says where)
  kTransient,  // never saved
  kHandles,    // saved, but some words name live objects (heap objects, files): the note
               // says what rebuilds them after RESTORE
};

// When a record is reset.
enum class Life : uint8_t {
  kPass,  // by the global defaults of every pass (start, NEW, the start of RESTORE)
  kRun,   // once, when the run starts; kept over NEW
};

using StateRoutine = void (*)(Real* A, int32_t* IA);

struct StateRecord {
  std::string_view name;   // the record as the code names it
  std::string_view owner;  // the subsystem folder that owns it
  Persist persist;
  Life life;
  std::string_view note;   // where SAVE puts it, what survives NEW, what rebuilds it
  StateRoutine reset;      // the defaults of a pass; nullptr when the pass start resets it
                           // elsewhere (the note says where) or for a run record
  StateRoutine rebuild;    // run after RESTORE for what is derived from restored records
  // The object itself; data is nullptr for a record that is not one object (the main array).
  void* data;
  size_t bytes;
  void* (*copy)(const void* from);                 // a heap copy of the object
  void (*destroy)(void* copy);
  bool (*same)(const void* a, const void* b);      // equal values
  void (*keep)(void* into, const void* from);      // copies the words that survive NEW
};

// The rows in reset order.
std::span<const StateRecord> StateRecords();
// The defaults of a pass: each pass record's reset, in table order (the main array is
// zeroed first, the plug-in model table rebuilt last).
void ResetPassState(Real* A, int32_t* IA);
// After RESTORE: each record's rebuild, in table order.
void RebuildRestoredState(Real* A, int32_t* IA);
