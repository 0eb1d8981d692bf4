// Plot device 6: pen paths gathered into polylines, markers, vectors, tensor glyphs, filled
// polygons and texts passed to the front end's drawing calls, and the plot-end byte.
// Every sender does nothing while the front end is not attached.
#pragma once
#include <cstdint>
#include <string_view>

class PlotDevice;

// Points one path holds before it is sent and continued from its last point.
inline constexpr int32_t kDravPathPoints = 100;
// Characters of a text call and of a legend caption.
inline constexpr int32_t kDravTextMax = 999;
inline constexpr int32_t kDravCaptionMax = 30;

// The plot-end byte (1 when an error is pending, else 0), after the path still open.
void SendPlotEndMark();
void EndDravPlot();
void SetDravPenColor(int32_t colour);
void BeginDravPolyline(double x, double y);
void AddDravPolylinePoint(double x, double y);
// Empties the path without sending it.
void ResetDravPolyline();
// The path and the pen back to their start (the state registry's run reset).
void DravPlotReset();
void DrawDravSymbol(int32_t kind, double x, double y, double size);
void DrawDravTensor(double x, double y, double s1, double s2, double angle);
// n corner points x[0..n-1], y[0..n-1].
void FillDravPolygon(const double* x, const double* y, int32_t n);
void DrawDravText(double x, double y, int32_t n, std::string_view text);
void DrawDravShortText(int32_t n, std::string_view text, int32_t a, int32_t b, int32_t c);
void SendDravSetArr();
// Graph pen command of a graph point: -1 lift, 0 start, 1 draw, 2 mark, 3 draw and mark.
void DravPenCommand(double x, double y, int32_t command);

// The device of code 6.
PlotDevice& DravDeviceInstance();
