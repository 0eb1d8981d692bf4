// Range parser: finds the range keywords of a command line, marks the selected grid
// records in bit 0x1 of their flag word, and returns a bounding box and the position
// of the first range token.
#pragma once
#include <cstdint>

#include "frame/build.h"

namespace fsn {  // flood-fill stack node words (integer view), 3 entries
inline constexpr int LINK = 0;  // the node below; 0 ends
inline constexpr int I = 1;
inline constexpr int J = 2;
inline constexpr int32_t SIZE = 3;
}  // namespace fsn

struct RangeState {
  int32_t izonsel = 0; // 1 when the last selection marked zones: a region fill or a polygon
  int32_t ifstk = 0;   // head of the flood-fill stack (3-entry nodes: link, i, j)
  bool operator==(const RangeState&) const = default;
};
inline RangeState rng;

// The grid points of the last selection, whose box RNGPARSE ended at (i2, j2).
struct SelectionGridPoints {
  bool zones;      // it marked zones (a region or a polygon): its grid points are their corners
  int32_t i2, j2;  // the last column and row: for zones one past the box, at most the grid's
                   // last; otherwise i2 and j2 as given
};
SelectionGridPoints GridPointBounds(int32_t i2, int32_t j2);

// The selection of the range on the current line. The box i1..i2 by j1..j2 holds every
// selected record; callers that loop over it test bit 0x1. firsttok is the position of
// the first range keyword, 40 when there is none. Non-zero filters apply "group" and
// "notnull" after the selection.
void RNGPARSE(Real* A, int32_t* IA, int32_t& i1, int32_t& i2, int32_t& j1, int32_t& j2,
              int32_t& firsttok, int32_t filters);
// The index box of "i a [b]" and "j c [d]" (the whole grid for a missing keyword). A word of
// the dictionary `stop` after a single value ends it, as the other keyword does.
void RNGIJ(Real* A, int32_t* IA, int32_t& i1, int32_t& i2, int32_t& j1, int32_t& j2,
           int32_t& firsttok, const char* stop = nullptr);
// Flood fill of zones from the seed (si,sj): marks the filled zones and returns their box.
// Without nmregion the fill stops at outlines of marked grid points.
void RNGFLOOD(Real* A, int32_t* IA, int32_t si, int32_t sj, int32_t& i1, int32_t& i2, int32_t& j1,
              int32_t& j2, int nmregion);
// The end grid points of "from a b to c d" (each point as indices or "xy x y"). pos: the
// position of "from" (0: search the line; out: where it stands, 0 when absent). count: the
// tokens read (6 to 8 for a complete from-to range).
void RNGFROM(Real* A, int32_t* IA, int32_t& i1, int32_t& i2, int32_t& j1, int32_t& j2,
             int32_t& pos, int32_t& count);
// The grid point nearest to (x, y): a corner of the non-null zone holding it, else the
// nearest non-null grid point. Returns 1 when every grid point is null.
int GPNEAR(Real* A, int32_t* IA, double x, double y, int32_t& i, int32_t& j);
// "from node n [k] to node m" at position pos: returns non-zero (no error) when the tokens
// there are not "from node"; next is the optional second node (0 when absent).
int RNGNODE(Real* A, int32_t* IA, int32_t& first, int32_t& last, int32_t& next, int32_t pos);
// "var a b" at pos: non-zero (values 0) when the token is not "var"; else reads the two
// reals and moves pos past them (a getter failure raises its error).
int RNGVAR(Real* A, int32_t* IA, int32_t& pos, double& a, double& b);
// "rdev d" at pos, as RNGVAR with one real.
int RNGRDEV(Real* A, int32_t* IA, int32_t& pos, double& d);
