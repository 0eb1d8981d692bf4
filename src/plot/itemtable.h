// The PLOT item table: one row per item word, at the word's position in the item
// dictionary, with the routine that draws the item.
#pragma once
#include <cstdint>
#include <string>

#include "frame/build.h"

// Draws one item: code is the item's code, k the current token (items that read tokens
// advance it), name the 12-character property or hysteresis name of the items that take one.
using PlotItemRoutine = void (*)(Real* A, int32_t* IA, int32_t code, int32_t& k, const std::string& name);

struct PlotItemRow {
  const char* word;      // the dictionary word; "" for the property and extra-variable items
  int32_t code;          // the pit:: code
  PlotItemRoutine draw;  // nullptr: the item draws nothing (pen, scale, hold, ...)
};

// The row of an item code: a word of the dictionary, pit::PROPERTY or pit::EXTRA; any
// other code gets a row that draws nothing.
const PlotItemRow& PlotItemFor(int32_t code);
