// SET mode: the table of graphics cards and display modes, and the choice of a row by
// opening the plot window once.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "frame/build.h"

inline constexpr int kGraphicsModeRows = 55;
inline constexpr int kDefaultGraphicsModeRow = 14;  // "i:23", counted from 1

struct GraphicsModeRow {
  std::string key;   // the word after "mode" (5 characters)
  std::string card;  // card name (23 characters)
  int32_t width = 0, height = 0;  // listed resolution; the client size once opened for the row
  int32_t code = 0;  // screen mode stored when the row is chosen
  bool operator==(const GraphicsModeRow&) const = default;
};

std::array<GraphicsModeRow, kGraphicsModeRows> GraphicsModeRows();

// The rows as the run has left them (kept for the whole run).
struct GraphicsModeTable {
  std::array<GraphicsModeRow, kGraphicsModeRows> rows = GraphicsModeRows();
  bool operator==(const GraphicsModeTable&) const = default;
};
inline GraphicsModeTable gmtab;

// SET mode at token k ("mode"): "?" or "help" lists the rows, a key chooses its row after
// a trial open of the plot window (falling back to the default row); anything else lists
// the rows. k ends on the token read. Error 179 when not even the default row opens.
void GRAFMODE(Real* A, int32_t* IA, int& k);
