// Picture files of the plot window: the 4-bit PCX picture (one plane, two pixels a byte,
// the 16 plot colours in the header) and the pages of the movie file.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/bitmapfile.h"

// A captured client area: 0x00RRGGBB pixels, rows from the top.
struct WindowImage {
  int width = 0, height = 0;
  int dpiX = 96, dpiY = 96;
  std::vector<uint32_t> pixels;
};

// Adds one byte to the open run (count 0: none open) and writes runs as they close: at a
// different byte, at 63 bytes and at the end of the row.
void PcxRunLengthPut(std::vector<uint8_t>& out, uint8_t byte, uint8_t& last, int& count, bool endOfRow);

// Bytes per row of the 4-bit picture: two pixels a byte, rounded up to a multiple of 4.
int WindowPcxBytesPerRow(int width);
// The window as a 4-bit PCX picture: 128-byte header, then each row coded by itself.
std::vector<uint8_t> EncodeWindowPcx(const WindowImage& image);
// The window in the 16 plot colours (a 16-colour movie page).
IndexedImage WindowInPlotColours(const WindowImage& image);
// The window with its own colours: 3 planes of 8 bits (a full-palette movie page).
std::vector<uint8_t> EncodeRgbPcx(const WindowImage& image);
