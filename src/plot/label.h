// Label records: user texts for tables and histories, plot labels, arrows and lines, one
// 29-entry record per label chained from mp.ilbpnt (newest first).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "frame/build.h"

namespace lbw {  // LabelRecord words
inline constexpr int LINK = 0;   // next record (integer), 0 ends the list
inline constexpr int KIND = 1;   // 1 table, 2 history, 3 plot label, 4 arrow, 7 line (integer)
inline constexpr int ID = 2;     // table, history or label number (integer)
inline constexpr int X1 = 3;     // real: text position and first end point
inline constexpr int Y1 = 4;
inline constexpr int X2 = 5;     // real: second end point (arrow, line)
inline constexpr int Y2 = 6;
inline constexpr int LEN = 7;    // text length (integer)
inline constexpr int TEXT = 8;   // 80 characters, 4 per entry, the first in the lowest byte
inline constexpr int32_t TEXTCHARS = 80;
inline constexpr int32_t SIZE = 29;
}  // namespace lbw

// The 80-character text packed in the entries from IA[text] on.
std::string LBLTEXT(const Real* A, const int32_t* IA, int32_t text);
// The record of (kind, id), 0 when none; text gets its 80 characters (blank when none).
int32_t LBLFIND(const Real* A, const int32_t* IA, int32_t kind, int32_t id, std::string& text);
