// Device 2, the HPGL plot file: pen plotters get plain HPGL, HPGL printers the HPGL inside
// a PCL job. The page has three scalings selected by "ip"/"sc"/"sr" commands: the whole
// page (frame and title), the legend column (fixed legend units) and the plot area (world
// points times the factors fx, fy).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "frame/build.h"

// Factors by which world x and y are multiplied before they are written; set by every
// plot-area scaling.
struct HpglScale {
  double fx = 1, fy = 1;
  bool operator==(const HpglScale&) const = default;
};
inline HpglScale hps;

// The colour and line type of the previous pen selection (kept over plots and files).
struct HpglPenState {
  int32_t colour = 0, ltype = 0;
  bool operator==(const HpglPenState&) const = default;
};
inline HpglPenState hpen;

class PlotDevice;
PlotDevice& HpglDeviceInstance();

// The power-of-ten factor of a window range (1 when either end is 100 or more in size).
double HpglFactor(double lo, double hi);
// Filled polygon of n points in the current scaling (divided by fx, fy).
void HPFILL(const double* x, const double* y, int32_t n, int32_t colour, int32_t shade);
// A label text with its control bytes removed: ETX would end the label early and ESC
// would start a printer command.
std::string HpglLabel(std::string_view text);
