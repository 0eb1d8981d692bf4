// X-y graphs inside the plot window: the frame with its ticks and numbers (GRAXES), the
// clipped curves (GRPLOT), and the tick arithmetic shared with the axis scale.
#pragma once
#include <cstdint>

#include "frame/build.h"
#include "graphics/graphics.h"

// Data range of the current graph; GRAXES replaces it by the rounded range.
struct GraphLimits {
  double ymin = 0, ymax = 0, xmin = 0, xmax = 0;
  bool operator==(const GraphLimits&) const = default;
};
inline GraphLimits glim;

// Limits asked for by PLOT modifiers and history-plot options; a minimum of 1e20 or more
// and a maximum of -1e20 or less are not asked.
struct GraphRequest {
  double ymin = 1e20, ymax = -1e20, xmin = 1e20, xmax = -1e20;
  bool operator==(const GraphRequest&) const = default;
};
inline GraphRequest greq;

// Graph data to world: x = (x - dxmin) * sxs + gx0, y = (y - dymin) * sys + gy0.
struct GraphTransform {
  double gx0 = 0, dxmin = 0, sxs = 1;
  double gy0 = 0, dymin = 0, sys = 1;
  PlotWindowLimits saved{0, 0, 0, 0};  // the plot window before the graph
  int32_t windowSaved = 0;             // saved holds a window to give back
  double lastx = -666, lasty = -666;   // last point given to GRPLOT
  int32_t newCurve = 1;
  bool operator==(const GraphTransform&) const = default;
};
inline GraphTransform gtr;

// Decade of the larger magnitude of a and b: p = 10^e. A zero range gives 1 and 0.
void DECEXP(double a, double b, double& p, int32_t& e);
// A tick step of 1, 2, 2.5 or 5 times a power of ten cutting [lo, hi] into n..2n
// intervals (n <= 1 counts as 10); 0 when hi <= lo.
double NICESTEP(int32_t n, double lo, double hi);
// Indices of the multiples of step inside [lo, hi] (a multiple on lo is left out when
// lo >= 0, one on hi when hi < 0); 0, 0 for a zero step.
void TICKIDX(double lo, double hi, double step, int64_t& first, int64_t& last);
// Clips a data segment to GraphLimits.
void GRCLIP(double& x1, double& y1, double& x2, double& y2, bool& visible, bool& firstOut, bool& secondIn);
// The range GRAXES rounds: GraphLimits with SET range and GraphRequest applied, clamped,
// and an empty axis widened.
GraphLimits GraphWorkingRange();
// Frame, ticks and numbers of the graph; sets GraphLimits and GraphTransform.
void GRAXES(Real* A, int32_t* IA);
// One curve step in data units: -1 new curve, 0 move, 1 line, 2 cross marker, 3 marker
// and line, 4 end of the graph (the plot window is given back), 5 dot.
void GRPLOT(Real* A, int32_t* IA, double x, double y, int32_t mode);
