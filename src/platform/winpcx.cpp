/*
 * Turns a captured window into PCX bytes or into a palette image. Both PCX encoders write the
 * 128-byte header first, then build each row in a zero-padded buffer and pass it through the
 * run-length coder. The 4-bit picture and the palette image map every pixel to the nearest
 * hard-copy colour, while the RGB picture keeps the pixel values and writes three plane rows per
 * line.
 */
#include "platform/winpcx.h"

#include "platform/hcpage.h"

namespace {

// Low byte first, as PCX stores its words: 640 becomes 0x80, 0x02.
void Put16(std::vector<uint8_t>& out, size_t at, int v) {
  out[at] = uint8_t(v & 0xff);
  out[at + 1] = uint8_t((v >> 8) & 0xff);
}

std::vector<uint8_t> Header(const WindowImage& im, int bits, int planes, int bytesPerRow) {
  std::vector<uint8_t> out(128, 0);
  out[0] = 10;
  out[1] = 5;
  out[2] = 1;
  out[3] = uint8_t(bits);
  // The window limits are inclusive, so a width of 640 is stored as 639.
  Put16(out, 8, im.width - 1);
  Put16(out, 10, im.height - 1);
  Put16(out, 12, im.dpiX);
  Put16(out, 14, im.dpiY);
  for (int c = 0; c < 16; ++c) {
    const BitmapRgb rgb = HardCopyPaletteColour(c);
    out[size_t(16 + 3 * c)] = rgb.r;
    out[size_t(17 + 3 * c)] = rgb.g;
    out[size_t(18 + 3 * c)] = rgb.b;
  }
  out[65] = uint8_t(planes);
  Put16(out, 66, bytesPerRow);
  Put16(out, 68, 1);
  Put16(out, 70, im.width);
  Put16(out, 72, im.height);
  return out;
}

void PutRow(std::vector<uint8_t>& out, const std::vector<uint8_t>& row) {
  // The run state starts afresh here, so no run crosses from one row or plane into the next.
  uint8_t last = 0;
  int count = 0;
  for (size_t k = 0; k < row.size(); ++k) PcxRunLengthPut(out, row[k], last, count, k + 1 == row.size());
}

}  // namespace

// One run: 2 to 63 equal bytes, or one byte of 0xC0 or more, as 0xC0 + count and the
// value; a single byte below 0xC0 alone.
static void PcxWriteRun(std::vector<uint8_t>& out, uint8_t value, int count) {
  if (count < 1) return;
  if (count > 1 || value >= 0xC0) out.push_back(uint8_t(0xC0 + count));
  out.push_back(value);
}

void PcxRunLengthPut(std::vector<uint8_t>& out, uint8_t byte, uint8_t& last, int& count, bool endOfRow) {
  if (count > 0 && byte == last) {
    ++count;
  } else {
    if (count > 0) PcxWriteRun(out, last, count);
    last = byte;
    count = 1;
  }
  // The count shares its byte with the 0xC0 marker, so 63 is the most it can hold. Seventy bytes
  // of 5 become FF 05 and then C7 05.
  if (count >= 63 || endOfRow) {
    PcxWriteRun(out, last, count);
    count = 0;
  }
}

// The nearest of the 16 plot colours (the hard-copy table).
static uint8_t NearestPlotColour(uint32_t rgb) {
  const long r = long((rgb >> 16) & 255), g = long((rgb >> 8) & 255), b = long(rgb & 255);
  int best = 0;
  long bestD = -1;
  for (int k = 0; k < 16; ++k) {
    const BitmapRgb c = HardCopyPaletteColour(k);
    const long dr = r - c.r, dg = g - c.g, db = b - c.b;
    const long d = dr * dr + dg * dg + db * db;
    // The strict comparison keeps the lower index when two colours are equally near.
    if (bestD < 0 || d < bestD) {
      bestD = d;
      best = k;
    }
  }
  return uint8_t(best);
}

int WindowPcxBytesPerRow(int width) { return ((width + 1) / 2 + 3) / 4 * 4; }

std::vector<uint8_t> EncodeWindowPcx(const WindowImage& im) {
  const int stride = WindowPcxBytesPerRow(im.width);
  std::vector<uint8_t> out = Header(im, 4, 1, stride);
  std::vector<uint8_t> row(static_cast<size_t>(stride));
  for (int y = 0; y < im.height; ++y) {
    // Pixels are ORed into the row, so the previous row's bits must be cleared first.
    std::fill(row.begin(), row.end(), 0);
    const uint32_t* p = im.pixels.data() + size_t(y) * size_t(im.width);
    for (int x = 0; x < im.width; ++x)
      row[size_t(x / 2)] |= uint8_t(NearestPlotColour(p[x]) << (x % 2 == 0 ? 4 : 0));
    PutRow(out, row);
  }
  return out;
}

IndexedImage WindowInPlotColours(const WindowImage& im) {
  IndexedImage out;
  out.width = im.width;
  out.height = im.height;
  out.pixels.resize(im.pixels.size());
  for (size_t k = 0; k < im.pixels.size(); ++k) out.pixels[k] = NearestPlotColour(im.pixels[k]);
  for (int c = 0; c < 16; ++c) out.palette.push_back(HardCopyPaletteColour(c));
  return out;
}

std::vector<uint8_t> EncodeRgbPcx(const WindowImage& im) {
  // Rounded up to an even number of bytes per plane: width 5 gives 6, the last byte staying 0.
  const int stride = (im.width + 1) / 2 * 2;
  std::vector<uint8_t> out = Header(im, 8, 3, stride);
  std::vector<uint8_t> row(static_cast<size_t>(stride));
  for (int y = 0; y < im.height; ++y) {
    const uint32_t* p = im.pixels.data() + size_t(y) * size_t(im.width);
    for (int shift : {16, 8, 0}) {
      std::fill(row.begin(), row.end(), 0);
      for (int x = 0; x < im.width; ++x) row[size_t(x)] = uint8_t((p[x] >> shift) & 255);
      PutRow(out, row);
    }
  }
  return out;
}
