// Bitmap files of our own: PCX (16 colours in four bit planes, or 256 colours with the
// palette at the end), BMP (4 or 8 bits per pixel with a palette) and JPEG (libjpeg).
// Images are rows from the top, one palette index (or one RGB triple) per pixel.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct BitmapRgb {
  uint8_t r = 0, g = 0, b = 0;
};

// An image of palette indices; the palette holds 16 colours (4-bit files) or up to 256.
struct IndexedImage {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // width * height indices, rows from the top
  std::vector<BitmapRgb> palette;
};

// Status of a write: 0 written, 1 the file could not be opened, 2 a write failed, 3 the
// program holds the file (refused without a word, platform/heldfiles.h).
inline constexpr int kBitmapWritten = 0, kBitmapNoFile = 1, kBitmapWriteFailed = 2, kBitmapHeld = 3;

// The PCX encoding of an image (also one page of a multi-page file): 4 planes of 1 bit
// with the palette in the header for 16 colours or fewer, else 1 plane of 8 bits and the
// 256-colour palette after the pixels.
std::vector<uint8_t> EncodePcx(const IndexedImage& image);
// The BMP encoding: 4 bits per pixel for 16 colours or fewer, else 8.
std::vector<uint8_t> EncodeBmp(const IndexedImage& image);
// Writes bytes to a file (replacing it).
int WriteBitmapBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// JPEG of an RGB image (3 bytes a pixel, rows from the top) at a quality of 1-100.
int WriteJpegFile(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb, int quality);
