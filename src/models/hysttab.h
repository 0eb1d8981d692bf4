// Handle table of the hysteretic damping objects.
//
// Holds handles, transient. A handle is an index into this table of live objects, valid
// only in this process; 0 means "none". The words that hold handles are the integer word
// at option field ofhyst (appended by CONFIG dynamic) of every zone record:
//   - the grid zones (i = 1..nx, j = 1..ny, record GPINDEX(i,j) + 1);
//   - the zones of the free-field columns, when they exist (rows j = 1..ny of the columns
//     at ifflpt and iffrpt, record offset + (j - 1) * igrwid).
// No other word of the main array or the parameter block holds one. SAVE writes the
// objects of these zones after the array (WriteHystObject, zone by zone in that order);
// a saved word is then only a marker that an object follows: RESTORE replaces every
// non-zero word of a non-null zone by the handle of an object read back
// (ReadHystObject) and must clear the word of every null zone. HYSFREE releases every
// zone's object after NEW and before RESTORE; HYSTRESET then empties the table at every
// pass of the global defaults, so that no object outlives its model.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "models/hystdamp.h"

class HystTable {
 public:
  // Stores the object and returns its handle (>= 1).
  int32_t Add(std::unique_ptr<HystDamping> obj);
  // The object of h; nullptr for 0 and for any handle that is not live.
  HystDamping* Get(int32_t h) const;
  // Deletes the object of h (nothing when h is not live).
  void Remove(int32_t h);
  int32_t Live() const { return live_; }
  void Clear();

 private:
  std::vector<std::unique_ptr<HystDamping>> slots_;  // handle k in slot k - 1
  std::vector<int32_t> spare_;                       // released handles, reused first
  int32_t live_ = 0;
};

inline HystTable hysttab;

// Deletes every live object (global defaults of every pass).
void HYSTRESET();
