// The hard-copy page: one cairo surface in page points (792 x 612 landscape, y upward)
// drawn on one target at a time: a PDF handed to CUPS (`lp`), SVG put on the X clipboard
// (`xclip`), an SVG file, or a bitmap saved as PCX, BMP (16 colours) or JPEG. Lines have
// our own dash machine; bitmaps are drawn without antialiasing. Every drawing call does
// nothing while no target is open.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bitmapfile.h"

// Targets.
inline constexpr int kHcPrinter = 1, kHcClipboard = 2, kHcMetafile = 3, kHcPcx = 4, kHcBmp = 5, kHcJpeg = 6;
// The longest side of a bitmap page (cairo makes no larger image).
inline constexpr int kHcBitmapMaxSide = 32767;

// Why the last open or close failed.
enum class HardCopyFault {
  None,
  Cancelled,      // no printer chosen at the keyboard
  NoPrinter,      // no CUPS destination
  NoDisplay,      // the clipboard needs an X display
  NoClipTool,     // xclip is not installed
  FileOpen,       // the file cannot be created
  Held,           // the file is one the program holds (refused without a word)
  FileWrite,      // writing or finishing the file failed
  PrintRejected,  // lp did not take the job
  ClipRejected    // xclip did not take the plot
};
HardCopyFault HardCopyLastFault();

// Opens a target: kind 1-6, the file of kinds 3-6, colour flag, bitmap width and height,
// ask flag (the printer is chosen at the keyboard among the CUPS destinations). 1 when a
// target is open, 0 when not (see HardCopyLastFault). The file of a metafile or a bitmap
// is refused at the open when the program holds it (platform/heldfiles.h).
int OpenHardCopyDevice(int kind, const std::string& file, int colour, int width, int height, int ask);
// Finishes the target and releases everything; with abandon, a printer or clipboard page
// is dropped (files are still written). 0 when the target was finished and handed on, 1 on a failure.
int CloseHardCopyDevice(bool abandon = false);
// Drops the target unfinished: no file is written or replaced (an older file of its name
// stays as it was) and nothing is printed or copied.
void DiscardHardCopyDevice();
bool HardCopyDeviceOpen();

void SetHardCopyPageScale(float sx, float sy);
void SetHardCopyPageOrigin(float x, float y);
void SelectHardCopyColour(int index);
void SelectHardCopyLineStyle(int pattern, int width);
void PageToDeviceCoords(float x, float y, int& X, int& Y);
void DrawHardCopyLine(float x1, float y1, float x2, float y2);
void DrawHardCopyRectangle(float x1, float y1, float x2, float y2);
void DrawHardCopyText(float x, float y, std::string_view text, int size, int colour, int length);
void SetHardCopyClipRect(float x1, float y1, float x2, float y2);
void FillHardCopyPolygon(const double* x, const double* y, int n);
void FillHardCopyPolygonGrey(const double* x, const double* y, int n, float grey);
BitmapRgb HardCopyPaletteColour(int index);

// The mapping of the open target: extents and viewport origin in device units.
struct HardCopyMapping {
  int xext = 0, yext = 0, xorg = 0, yorg = 0;
  double pageWidth = 0, pageHeight = 0;  // the target's size in device units
};
HardCopyMapping HardCopyCurrentMapping();
