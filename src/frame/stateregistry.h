// The state registry: every global record of the program, listed once in one table
// (app/stateregistry.cpp) with its owner, when it is reset, and what SAVE and RESTORE do
// with it. The global defaults of a pass walk the table in order; SAVE and RESTORE walk
// the same table.
//
// A new record: a struct in its subsystem's header whose member initializers are its
// defaults, with `bool operator==(const T&) const = default;`, one instance, and one row
// in app/stateregistry.cpp (where in the order, pass or run, saved or not). State that
// stays in a .cpp file is a row too: named "folder/file.cpp:name", or listed in the
// `covers` of the row whose reset clears it.
#pragma once
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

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
  StateRoutine reset;      // a pass record: the defaults of a pass; a run record: its start
                           // value, closing what it holds open; nullptr when it is reset
                           // elsewhere (the note says where)
  StateRoutine rebuild;    // run after RESTORE for what is derived from restored records
  // The object itself; data is nullptr for a record that is not one object (the main array).
  void* data;
  size_t bytes;
  void* (*copy)(const void* from);                 // a heap copy of the object
  void (*destroy)(void* copy);
  bool (*same)(const void* a, const void* b);      // equal values
  void (*keep)(void* into, const void* from);      // copies the words that survive NEW
  // File-scope variables of .cpp files that this row's reset also clears, blank-separated,
  // each as "folder/file.cpp:name" (a function's static as "file.cpp:Function()::name").
  std::string_view covers;
};

// A record that lives in its owner's .cpp file: the owner hands out its value operations
// through a function returning StateObjectOf<object>() and the table's row calls it.
struct StateObject {
  void* data;
  size_t bytes;
  void* (*copy)(const void* from);
  void (*destroy)(void* copy);
  bool (*same)(const void* a, const void* b);
  StateRoutine reset;  // back to the member initializers (a scalar to its start value)
};

namespace stateops {

template <class T>
struct Ops {
  static void* Copy(const void* p) { return new T(*static_cast<const T*>(p)); }
  static void Destroy(void* p) { delete static_cast<T*>(p); }
  static bool Same(const void* a, const void* b) {
    return *static_cast<const T*>(a) == *static_cast<const T*>(b);
  }
};

// The start value of a scalar record, taken before the run begins.
template <auto& Obj>
inline const std::remove_cvref_t<decltype(Obj)> kStart = Obj;

// A record back to its defaults: a struct to its member initializers, a scalar to its
// start value; Keep, when given, copies back the words that survive NEW.
template <auto& Obj, auto Keep = nullptr>
void ToDefaults(Real*, int32_t*) {
  using T = std::remove_cvref_t<decltype(Obj)>;
  if constexpr (std::is_class_v<T>) {
    if constexpr (!std::is_null_pointer_v<decltype(Keep)>) {
      const T kept = Obj;
      Obj = T{};
      Keep(&Obj, &kept);
    } else {
      Obj = T{};
    }
  } else {
    Obj = kStart<Obj>;
  }
}

}  // namespace stateops

template <auto& Obj, StateRoutine Reset = &stateops::ToDefaults<Obj>>
StateObject StateObjectOf() {
  using T = std::remove_cvref_t<decltype(Obj)>;
  static_assert(std::equality_comparable<T>, "a registered record compares by value");
  return {&Obj, sizeof(T), &stateops::Ops<T>::Copy, &stateops::Ops<T>::Destroy, &stateops::Ops<T>::Same, Reset};
}

// The rows in reset order.
std::span<const StateRecord> StateRecords();
// The defaults of a pass: each pass record's reset, in table order (the main array is
// zeroed first, the plug-in model table rebuilt last).
void ResetPassState(Real* A, int32_t* IA);
// After RESTORE: each record's rebuild, in table order.
void RebuildRestoredState(Real* A, int32_t* IA);
// A fresh run for the in-process session: each run record's reset, in table order (the
// main array is released, open files are closed). The pass records follow with the
// defaults of the first pass.
void ResetRunState();
