// The plot window and the scan lines as the global parameter block keeps them: SAVE copies
// them in from the plot records, RESTORE copies them back.
#pragma once
#include <cstdint>

#include "frame/build.h"

struct PlotViewWords {
  Real xmin = 0, xmax = 1, ymin = 0, ymax = 1;  // plot window, model units
  int32_t iwauto = 1;                           // 1: the next plot ranges the window itself
  int32_t iscan = 0;                            // scan lines in use
  int32_t nscan = 0;                            // slots filled
  int32_t ids[5] = {};                          // user number of each slot
  Real x1[5] = {}, y1[5] = {}, x2[5] = {}, y2[5] = {};
  bool operator==(const PlotViewWords&) const = default;
};
