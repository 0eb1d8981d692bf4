// The graphics kernel: pens, clipped moves and draws, markers, arrows, text, legend
// lines and filled polygons in world coordinates, handed to the current plot device
// (graphics/device.h). Every operation does nothing while the error flag is set, and
// every drawing operation polls ESC first. All arithmetic is double in both builds.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "frame/build.h"

// Pen codes of PENPLOT and DEVPLOT; any other code is ignored.
inline constexpr int32_t kPenUp = 3;    // move
inline constexpr int32_t kPenDown = 2;  // draw

// Line-style code c: width class w (1 thin, 2 medium, 3 thick) and dash pattern p
// (0 white, 1 solid, 2 dashed, 3 dotted, 4 long dashes, 5 dot-long-dot, 6 dot-dash).
inline int32_t LineWidthClass(int32_t c) {
  if (c == 6) return 1;
  if (c == 12) return 2;
  return c / 6 + 1;
}
inline int32_t LinePattern(int32_t c) { return c - 6 * (LineWidthClass(c) - 1); }

// A point whose coordinates are both finite: every other is left out of a plot.
inline bool FinitePoint(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

// Kernel state. Transient (never saved); the pen and the pen track live for the whole
// run: the first move of a plot is clipped against the path the previous plot left.
struct GraphicsKernelState {
  int32_t ipncol = 0;  // pen colour (palette index)
  int32_t ipnsty = 0;  // pen line-style code
  // Pen track: the last point PENPLOT was asked to reach, the last point sent.
  double askx = 0, asky = 0;
  double sentx = 0, senty = 0;
  // A point that is not finite cut the pen path: the next point starts a new one.
  bool cut = false;
  // Legend cursor: position of the next legend line and its step, in the units of the
  // device's legend area.
  double legx = 0, legy = 0, legstep = 0;
  // Corners of the zone last loaded by ZCORNER: 1 (i+1,j+1), 2 (i,j+1), 3 (i,j),
  // 4 (i+1,j); element 5 is free for the caller. Index 0 is unused.
  double zx[6] = {};
  double zy[6] = {};
  bool operator==(const GraphicsKernelState&) const = default;
};
inline GraphicsKernelState gks;

void GETPEN(int32_t& colour, int32_t& style);
void SETPEN(Real* A, int32_t* IA, int32_t colour, int32_t style);
// Sends the pen to the device without storing it.
void DEVCOLOR(Real* A, int32_t* IA, int32_t colour, int32_t style);
// Move (kPenUp) or draw (kPenDown) to a world point, clipped to the plot window. A point
// that is not finite is left out with the strokes to and from it.
void PENPLOT(Real* A, int32_t* IA, double x, double y, int32_t pen);
// Unclipped device move or draw. A point that is not finite is left out as by PENPLOT.
void DEVPLOT(Real* A, int32_t* IA, double x, double y, int32_t pen);

// Markers at a world point in the given pen; the previous pen is restored afterwards.
// Nothing at a point that is not finite.
void MKCROSS(Real* A, int32_t* IA, double x, double y, int32_t colour, int32_t style);
void MKPLUS(Real* A, int32_t* IA, double x, double y, int32_t colour, int32_t style);
void MKDIAMND(Real* A, int32_t* IA, double x, double y, int32_t colour, int32_t style);
void MKCIRCLE(Real* A, int32_t* IA, double x, double y, int32_t colour, int32_t style);
void MKDOT(Real* A, int32_t* IA, double x, double y, int32_t colour, int32_t style);
void MKSTAR(Real* A, int32_t* IA, double x, double y, int32_t colour, int32_t style);
void MKHASH(Real* A, int32_t* IA, double x, double y, int32_t colour, int32_t style);
void MKUP(Real* A, int32_t* IA, double x, double y, int32_t colour, int32_t style);
void MKDOWN(Real* A, int32_t* IA, double x, double y, int32_t colour, int32_t style);
void MKPOINT(Real* A, int32_t* IA, double x, double y, int32_t colour, int32_t style);
// Arrow from (x, y) to (x + dx, y + dy) in the current pen; nothing when shorter than 4e-10
// or not finite. An arrow reaching a million times beyond the window is cut back to there.
void DRARROW(Real* A, int32_t* IA, double x, double y, double dx, double dy);

// One character at a world point. The text routines leave out a point that is not finite.
void TEXTAT(Real* A, int32_t* IA, double x, double y, std::string_view text);
// The first n characters (at most 80) in the current pen.
void TEXTSZ(Real* A, int32_t* IA, double x, double y, int32_t n, std::string_view text);
// The first n characters in the given colour (line style 1); the pen is restored.
void TEXTCOL(Real* A, int32_t* IA, double x, double y, int32_t n, std::string_view text, int32_t colour);
// False for a text anchor (world point) farther than three window spans outside the plot
// window, or not finite: no text line is long enough to reach the page from there, and the
// page devices leave such a text out rather than write its position.
bool TextMayShow(double x, double y);
// One caption line in the legend column with the pen (colour, style) as its key; nothing
// while legends are off. length is the caption's field length.
void LEGLINE(Real* A, int32_t* IA, std::string_view text, int32_t colour, int32_t style, int32_t length);

// Filled polygon of n world points, clipped to the plot window. The clipped set keeps
// every point the clip produces. A polygon with a point that is not finite is left out.
void FILLPOLY(Real* A, int32_t* IA, const double* x, const double* y, int32_t n, int32_t colour,
              int32_t shade);
// Intersection of the segments (a1, a2) and (b1, b2), ends included; false for a
// zero-length segment or parallel segments.
bool SEGCROSS(double ax1, double ay1, double ax2, double ay2, double bx1, double by1, double bx2, double by2,
              double& xi, double& yi);

// True when the zone of the grid record starting at rs is null.
bool ZNULL(Real* A, int32_t* IA, int32_t rs);
// Loads the corners of the zone whose grid record starts at rs into gks.zx, gks.zy (1..4),
// through the corner offsets of CORNOFF.
void ZCORNER(Real* A, int32_t* IA, int32_t rs);
