// X-y tables: numbered lists of points (x, y) in the main array, hanging on itbpnt.
#pragma once
#include <cstdint>

#include "frame/build.h"

namespace tbh {  // TableHeader words (integer view), 6 entries
inline constexpr int LINK = 0;    // next header
inline constexpr int NUMBER = 1;  // table number
inline constexpr int FIRST = 2;   // first point (0 = none)
inline constexpr int LAST = 3;    // last point
inline constexpr int CURK = 4;    // cursor: number of the point last reached (0 = none)
inline constexpr int CURP = 5;    // cursor: index of that point
inline constexpr int32_t SIZE = 6;
}  // namespace tbh

namespace tbp {  // TablePoint words, 3 entries
inline constexpr int LINK = 0;  // next point (integer)
inline constexpr int X = 1;     // real
inline constexpr int Y = 2;     // real
inline constexpr int32_t SIZE = 3;
}  // namespace tbp

// First point of table n (0 when missing or empty); header index or 0.
int32_t TABFIND(Real* A, int32_t* IA, int32_t n, int32_t& header);
// y of table n at x; 0 when the table does not exist.
void TABLOOK(Real* A, int32_t* IA, double x, int32_t n, double& y);
// Interpolated y at x, searching forward from `point`; `point` is left at the start of
// the segment used (0 when x lies below every point tried). Below the first x: 0;
// beyond the last x: the last y.
void TABINTRP(Real* A, int32_t* IA, double x, int32_t& point, double& y);
// Slope of the segment that holds x (0 on a vertical segment, below or beyond the points).
void TABSLOPE(Real* A, int32_t* IA, double x, int32_t& point, double& slope);
// Adds (x, y) to table n, creating the table; with `insert` the point goes in x order
// and an equal x replaces that point's y.
void TABADDPT(Real* A, int32_t* IA, int32_t n, double x, double y, int insert);
// Sorts table n by ascending x, keeping the order of equal x.
void TABSORT(Real* A, int32_t* IA, int32_t n);
// Kind 1 read x, 2 read y, 3 write x, 4 write y of point k of table n; fail = 1 on failure.
// A write creates the table and the missing points (zeroed).
void TABPOINT(Real* A, int32_t* IA, int kind, int32_t n, int32_t k, double& value, int& fail);
// Deletes table n: its points are given back and its header unlinked.
void TABDEL(Real* A, int32_t* IA, int32_t n);

// TABLE n [insert] [delete] [erase] x1 y1 x2 y2 ...
void TABLECMD(Real* A, int32_t* IA);
