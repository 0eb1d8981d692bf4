// Device 1, the screen: the plot window's viewport (plot area, legend column, text cells),
// the world-to-pixel mapping, the end-of-plot wait and the mouse zoom. Pixels count from
// the bottom-left corner of the client area, y upwards.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "graphics/graphics.h"

// The plot window's layout, recomputed at every open.
struct ScreenViewport {
  double cw = 0, ch = 0;                  // client size W x H
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;  // plot area
  double columns = 0, rows = 0;           // W / 8 and H / 14 text cells
  int32_t cellh = 14;
  int32_t toprow = 0;                     // trunc(H / 14) - 1
  int32_t plottoprow = 0;                 // trunc(y2 / 14) - 1
  double sx = 1, ox = 0, sy = 1, oy = 0;  // pixel = s * world + o
  int32_t prevx = 0, prevy = 0;           // pixel end of the last move or draw
  int32_t colour = 0;                     // colour of the current pen
  bool operator==(const ScreenViewport&) const = default;
};
inline ScreenViewport svp;

// Screen flags of the plot lifecycle.
struct ScreenFlags {
  int32_t iwinop = 0;  // window opened by the screen device
  int32_t igron = 0;   // graphics mode on
  int32_t ireplt = 0;  // replot requested (zoom, repaint)
  int32_t icaptr = 0;  // capture requested (F2)
  int32_t isquar = 0;  // WINDOW square
  int32_t igraph = 0;  // the plot is a graph
  bool operator==(const ScreenFlags&) const = default;
};
inline ScreenFlags scrf;

// Opens the window (fixed movie frame size while MOVIE is on) and lays out the viewport;
// width and height receive the client size. Nonzero when the window cannot be made.
int32_t SCROPEN(int32_t mode, int32_t& width, int32_t& height);
// Lays out the viewport for a W x H client (SET legend decides the plot area).
void SCRLAYOUT(double width, double height);
void SCRDEST();
// World-to-pixel mapping onto the plot area.
void SETVIEW(double xmin, double xmax, double ymin, double ymax);
void W2PIX(double x, double y, int32_t& px, int32_t& py);
void PIX2W(int32_t px, int32_t py, double& x, double& y);
void PIXLINE(int32_t px1, int32_t py1, int32_t px2, int32_t py2, int32_t colour);
void SCRPOLY(const int32_t* px, const int32_t* py, int32_t n, int32_t colour);
// The first n characters of text in a character cell (8 x 14 pixels).
void SCRTXTRC(int32_t n, std::string_view text, int32_t colour, int32_t column, int32_t row);
// End-of-plot wait (mode 2: none): Enter or Esc end it, Z zooms, F2 asks for a capture.
// Returns the capture request.
int32_t SCRWAIT(int32_t mode);
// WINDOW square: widens the shorter half-extent to the longer one about the centre.
void SquareWindow(PlotWindowLimits& w);
// "WIN", the display (or off-screen surface) size and 2^(bits per pixel - 1).
void SCRINFO(std::string& type, int32_t& width, int32_t& height, int32_t& colour);
