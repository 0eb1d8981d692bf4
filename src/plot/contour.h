// Contour plots: the colour orders, the scan lines that contour letters are placed on,
// and the letters placed in the current PLOT command.
#pragma once
#include <cstdint>

#include "frame/build.h"

// Scan lines of SCLINE: slots 1..nscan hold the user number and the end points of a line
// (index 0-4). They are in use while plset.iscan is set.
struct ScanLines {
  int32_t nscan = 0;
  int32_t ids[5] = {};
  double x1[5] = {}, y1[5] = {}, x2[5] = {}, y2[5] = {};
  bool operator==(const ScanLines&) const = default;
};
inline ScanLines scl;

// Letters placed where contours cross the scan lines, for one PLOT command: the highest
// and lowest letter numbers (1 = A) with the pen each was placed in, the level number of
// letter A of the current item and the letter number of the level being drawn.
struct ContourLabels {
  int32_t highest = 0, lowest = 26;
  int32_t highPen = 0, lowPen = 0;
  int64_t first = 0;
  int64_t letter = 0;
  bool operator==(const ContourLabels&) const = default;
};
inline ContourLabels ctl;

// The built-in colour orders (codes -1, -2, -3).
inline constexpr int32_t kContourOrders[3][13] = {
    {13, 12, 4, 6, 14, 10, 2, 11, 3, 9, 1, 7, 8},
    {8, 7, 1, 9, 3, 11, 2, 10, 14, 6, 4, 12, 13},
    {1, 2, 3, 4, 6, 8, 9, 10, 11, 12, 13, 14, 15}};

// Sets the active contour colour order: 0 the user order, -1..-3 a built-in order; another
// negative code sets the error flag without a code (the caller names the error); a positive
// code changes nothing.
void PALSEL(Real* A, int32_t* IA, int32_t code);
