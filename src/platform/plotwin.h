// Plot window layer: one X11 window drawn with cairo, or an off-screen cairo surface when
// no display is set. Everything is drawn into an image that the window shows (so an
// exposed window repaints from it); the zoom cursor is XORed into the same image with the
// GXxor rule (pixel ^= pen pixel). Pixel coordinates have their origin at the bottom-left
// corner of the client area, y upwards.
// Key codes: a character key is its code (13 Enter, 27 Esc, 90 'Z'); a key without a
// character is its scan code times 256 (F1 59 * 256, F2 60 * 256).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Creates (if needed), activates and clears the window: placement from the settings store
// (a zero size or Max = 3 opens it over the whole screen); with fixed set, (0, 0, width,
// height). Without a display, an off-screen surface of the placement's size (else the
// desktop size) takes its place. 0, or 1 when a display is set but no window can be made.
// A size no image can hold (a side above 32767) gives 0 without an image, and no new
// window is made for it: nothing is drawn, and a capture finds no window.
int CreatePlotWindow(int fixed, int width, int height);
// While set, a failed CreatePlotWindow writes no line of its own (the caller reports).
void QuietPlotWindowFailure(bool quiet);
// Clears the key word and the button state; shows the window.
void ShowPlotWindow();
// Client size in pixels (unchanged when there is no window or surface).
void GetPlotClientSize(int& width, int& height);
void ClearPlotWindow(int colour, int width, int height);
void SelectScreenColour(int colour);
// 0x00RRGGBB of a palette index; black outside 0-15.
uint32_t ScreenPaletteColour(int index);
void MovePlotPen(int x, int y);
void DrawPlotLineTo(int x, int y);
// The first length characters (cut to the text) with their baseline at (x, y).
void DrawPlotText(double x, double y, int size, const std::string& text, int length);
// Filled polygon without outline.
void FillScreenPolygon(const int* x, const int* y, int n);
// 1 = XOR line drawing, anything else normal drawing.
void SetPlotRasterOp(int mode);
void SetPlotCursorPos(int x, int y);
// Waits for a window event (or a console key), then reads the pointer and button state.
void GetPlotCursorPos(int& button, int& x, int& y);
void ReleasePlotDrawing();
// Destroys the window unless a redraw is pending; returns the redraw-pending flag and
// clears it.
void DestroyPlotWindow(int& redrawPending);
// A key code, or 0 when none is ready and wait is 0. Keys come from the window (Enter,
// Esc, Z, F1, F2) and from the console; without a window or surface only the console is
// read, by its rules (a wait does not block when input is not a terminal).
int32_t ReadPlotOrConsoleKey(int wait);
// The key word (not cleared).
int32_t GetLastPlotKey();
// Stores a key in the key word, as the window procedure does.
void PostPlotKey(int32_t key);
// Handles every pending window event.
void PumpWindowMessages();
// Screen size in pixels and 2^(bits per pixel - 1); without a display the off-screen
// surface size (640 x 480 before one exists) and 2^23.
void GetDesktopMetrics(int& width, int& height, int& colour);

// True while an X window exists; true while a window or an off-screen surface exists.
bool PlotWindowIsX();
bool PlotWindowIsOpen();

// Test and capture hooks. The display named is used instead of $DISPLAY ("" = none,
// nullptr = $DISPLAY again); it takes effect after PlotWindowShutdown.
void PlotWindowSetDisplay(const char* name);
// Destroys the window and the surface and closes the display connection.
void PlotWindowShutdown();
// The X window id (0 when none) and the drawn image as 0x00RRGGBB rows, top row first.
unsigned long PlotWindowId();
std::vector<uint32_t> PlotWindowPixels(int& width, int& height);
// Writes the drawn image as a PNG file; 0 or 1.
int PlotWindowWritePng(const std::string& path);

// The client area as the window shows it (XGetImage of the X window, else the off-screen
// surface) as 0x00RRGGBB rows, top row first, with the display's pixels per inch (96 off
// screen). 0 captured, 1 no window or surface, 2 the capture failed.
inline constexpr int kCaptured = 0, kCaptureNoWindow = 1, kCaptureFailed = 2;
int CapturePlotClient(std::vector<uint32_t>& pixels, int& width, int& height, int& dpiX, int& dpiY);
