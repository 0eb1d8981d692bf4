// The hysteresis section of the save file: the objects of the zones whose hysteresis
// word is set, in the order of models/hysttab.h (grid zones row by row, then the zones of
// the left and right free-field columns).
#pragma once
#include <cstdint>
#include <vector>

#include "frame/build.h"

struct GpbFields;

// Indices (into the integer view) of the hysteresis words of every zone, in save order,
// for the model described by the block g; null marks a null grid zone. False when a word
// would lie outside entries 1..mfree (a damaged block).
struct HystWord {
  int32_t index;
  bool null;
};

// The number of objects SAVE writes for the model of g and its integer view (set words of
// non-null zones); -1 when HystWords refuses the block.
int32_t HystObjectCount(const int32_t* IA, const GpbFields& g);

// Mode 1: writes the object of every counted zone to the save records (WriteHystObject);
// 1 at the first failure. Mode 2: for every counted zone a fresh object read back
// (ReadHystObject) replaces the saved word, and the word of every null zone is cleared.
int HYSSAV(Real* A, int32_t* IA, int mode);
