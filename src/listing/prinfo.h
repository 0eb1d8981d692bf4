// PRINT information: the topic listings and the names they show.
#pragma once
#include <cstdint>
#include <string>

#include "frame/build.h"


// The 13-character name of palette colour c (blanks outside 0-15).
std::string ColourName(int32_t c);
// The 15-character name of the hard-copy device (kind, colour mode, front end).
std::string PlotDeviceName();
// "US", "A3" or "A4".
std::string PaperName();

// Smallest and largest x and y of the non-null grid points (current positions) and the
// structural-element end nodes; all 0 when there are none.
struct ModelExtent {
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};
ModelExtent ModelExtentOf(Real* A, int32_t* IA);
