// Device 4, the DXF drawing file: each plot is one complete drawing ("AC1006") on unit 7
// with LINE, TEXT and SOLID entities in the world coordinates of the plot window. What the
// page devices place in page points (legend column, frame, title block, axis scale) is
// carried into the drawing by DXFXY: the plot square becomes the square of side e (the
// larger window range) centred on the window.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "frame/build.h"

// A real as its group value: 4-byte precision, 11 columns; 4 significant digits in 7
// columns and 4 blanks from 0.1 to below 10000 and for zero, else d.ddddE+xx.
std::string DxfReal(double v);
// Groups: integer, real, string. A string is written with each '^' as "**" and cut to 99
// characters (a pair is never split).
void DXFGI(int32_t code, int32_t v);
void DXFGR(int32_t code, double v);
void DXFGS(int32_t code, std::string_view text);
// SOLID entities covering a polygon as a fan of quadrilaterals from its first point.
void DXFSOLID(const double* x, const double* y, int32_t n, int32_t colour);
// "MURA" and the layer digit ('*' for a number past 9).
std::string DxfLayer();

// The driver state back to its start (the state registry's run reset).
void DxfDriverReset();

class PlotDevice;
PlotDevice& DxfDeviceInstance();
