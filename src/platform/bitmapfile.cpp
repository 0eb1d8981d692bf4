/*
 * Turns images into PCX, BMP and JPEG data and puts them on disk. The PCX and BMP encoders build
 * the whole file in memory from palette indices and touch no file; WriteBitmapBytes then stores
 * such bytes. JPEG goes straight from RGB rows to the open file through libjpeg, whose errors come
 * back by a long jump. Both writers keep one order: ReplaceOpen, write, ReplaceCommit, fclose,
 * with ReplaceDiscard in place of the close when writing or committing fails.
 */
#include "platform/bitmapfile.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "platform/replacefile.h"

namespace {

void Put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = uint8_t(v & 0xff);
  out[at + 1] = uint8_t((v >> 8) & 0xff);
}
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  Put16(out, at, v & 0xffff);
  Put16(out, at + 2, v >> 16);
}

// Run-length code of one plane row: a run of 2 to 63 equal bytes, or a byte with both top
// bits set, is written as a count byte (0xC0 | n) and the value.
void PcxRow(std::vector<uint8_t>& out, const std::vector<uint8_t>& row) {
  // The count has the six bits below 0xC0, hence at most 63. Seventy bytes of 05 become FF 05 C7
  // 05, and a lone C5 becomes C1 C5, as bare it would read as a count.
  size_t k = 0;
  while (k < row.size()) {
    const uint8_t v = row[k];
    size_t n = 1;
    while (k + n < row.size() && row[k + n] == v && n < 63) ++n;
    if (n > 1 || (v & 0xC0) == 0xC0) out.push_back(uint8_t(0xC0 | n));
    out.push_back(v);
    k += n;
  }
}

}  // namespace

std::vector<uint8_t> EncodePcx(const IndexedImage& im) {
  const bool planar = im.palette.size() <= 16;
  const int w = im.width, h = im.height;
  // Rows are padded to an even number of bytes: a width of 17 gives 4 bytes per plane, or 18 with
  // 8 bits.
  const int bytesPerLine = planar ? ((w + 7) / 8 + 1) / 2 * 2 : (w + 1) / 2 * 2;
  std::vector<uint8_t> out(128, 0);
  out[0] = 0x0A;  // maker
  out[1] = 5;     // version with a palette
  out[2] = 1;     // run-length coded
  out[3] = planar ? 1 : 8;
  // The header stores the last column and row, not the size; the first ones, at 4 to 7, stay 0.
  Put16(out, 8, uint32_t(w - 1));
  Put16(out, 10, uint32_t(h - 1));
  Put16(out, 12, 96);
  Put16(out, 14, 96);
  if (planar)
    for (size_t c = 0; c < im.palette.size(); ++c) {
      out[16 + 3 * c] = im.palette[c].r;
      out[17 + 3 * c] = im.palette[c].g;
      out[18 + 3 * c] = im.palette[c].b;
    }
  out[65] = planar ? 4 : 1;
  Put16(out, 66, uint32_t(bytesPerLine));
  Put16(out, 68, 1);
  std::vector<uint8_t> row(size_t(bytesPerLine), 0);
  for (int y = 0; y < h; ++y) {
    const uint8_t* p = im.pixels.data() + size_t(y) * size_t(w);
    if (planar) {
      for (int plane = 0; plane < 4; ++plane) {
        // The bits are OR-ed in, so the plane before must be wiped first. A pixel of 5 sets its
        // bit in planes 0 and 2.
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < w; ++x)
          if ((p[x] >> plane) & 1) row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        PcxRow(out, row);
      }
    } else {
      std::fill(row.begin(), row.end(), 0);
      for (int x = 0; x < w; ++x) row[size_t(x)] = p[x];
      PcxRow(out, row);
    }
  }
  if (!planar) {
    out.push_back(0x0C);
    // The loop writes 256 entries, black beyond the palette, since readers look for the mark 769
    // bytes before the end.
    for (size_t c = 0; c < 256; ++c) {
      const BitmapRgb rgb = c < im.palette.size() ? im.palette[c] : BitmapRgb{};
      out.push_back(rgb.r);
      out.push_back(rgb.g);
      out.push_back(rgb.b);
    }
  }
  return out;
}

std::vector<uint8_t> EncodeBmp(const IndexedImage& im) {
  const bool four = im.palette.size() <= 16;
  const int bits = four ? 4 : 8;
  const uint32_t colours = four ? 16 : 256;
  const int w = im.width, h = im.height;
  // Rows fill whole groups of 4 bytes: 9 pixels of 4 bits are 36 bits and take 8 bytes.
  const uint32_t stride = uint32_t((w * bits + 31) / 32 * 4);
  const uint32_t offset = 14 + 40 + 4 * colours;
  std::vector<uint8_t> out(offset + stride * uint32_t(h), 0);
  out[0] = 'B';
  out[1] = 'M';
  Put32(out, 2, uint32_t(out.size()));
  Put32(out, 10, offset);
  Put32(out, 14, 40);
  Put32(out, 18, uint32_t(w));
  Put32(out, 22, uint32_t(h));
  Put16(out, 26, 1);
  Put16(out, 28, uint32_t(bits));
  Put32(out, 34, stride * uint32_t(h));
  Put32(out, 38, 3780);  // 96 per inch
  Put32(out, 42, 3780);
  Put32(out, 46, colours);
  for (size_t c = 0; c < im.palette.size() && c < colours; ++c) {
    out[54 + 4 * c] = im.palette[c].b;
    out[55 + 4 * c] = im.palette[c].g;
    out[56 + 4 * c] = im.palette[c].r;
  }
  for (int y = 0; y < h; ++y) {
    const uint8_t* p = im.pixels.data() + size_t(y) * size_t(w);
    uint8_t* row = out.data() + offset + size_t(h - 1 - y) * stride;  // rows from the bottom
    for (int x = 0; x < w; ++x) {
      // Two pixels share a byte, the left one in the high half; the mask keeps an index over 15
      // out of its neighbour.
      if (four) row[x / 2] |= uint8_t((p[x] & 15) << (x % 2 == 0 ? 4 : 0));
      else row[x] = p[x];
    }
  }
  return out;
}

// A bitmap replaces an older file of its name only once it is whole on disk.
int WriteBitmapBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::string tmp;
  bool held = false;
  std::FILE* f = ReplaceOpen(path, true, tmp, held);
  if (f == nullptr) return held ? kBitmapHeld : kBitmapNoFile;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() &&
                  ReplaceCommit(f, tmp, path);
  if (!ok) {
    ReplaceDiscard(f, tmp);
    return kBitmapWriteFailed;
  }
  return std::fclose(f) == 0 ? kBitmapWritten : kBitmapWriteFailed;
}

namespace {

// mgr must stay first: JpegFail casts the library's pointer to it back to JpegError.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

// libjpeg's own error_exit ends the program, and a replacement must not return, hence the jump.
void JpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
void JpegQuiet(j_common_ptr, int) {}

// The encoder proper; kept free of objects with destructors because of the long jump.
int EncodeJpeg(std::FILE* f, int width, int height, const uint8_t* rgb, int quality) {
  jpeg_compress_struct info;
  JpegError err;
  // jpeg_std_error fills in the whole handler table, so our two handlers are set after it.
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegFail;
  err.mgr.emit_message = JpegQuiet;
  if (setjmp(err.jump) != 0) {
    jpeg_destroy_compress(&info);
    return kBitmapWriteFailed;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, f);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space and reset the quality, so they stand between the two.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(rgb + size_t(info.next_scanline) * size_t(width) * 3);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return kBitmapWritten;
}

}  // namespace

int WriteJpegFile(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb, int quality) {
  // Checked before the open, so that bad input leaves an older file alone and the encoder does not
  // read past rgb.
  if (width < 1 || height < 1 || rgb.size() < size_t(width) * size_t(height) * 3) return kBitmapWriteFailed;
  std::string tmp;
  bool held = false;
  std::FILE* f = ReplaceOpen(path, true, tmp, held);
  if (f == nullptr) return held ? kBitmapHeld : kBitmapNoFile;
  int status = EncodeJpeg(f, width, height, rgb.data(), quality);
  if (status != kBitmapWritten || !ReplaceCommit(f, tmp, path)) {
    ReplaceDiscard(f, tmp);
    return kBitmapWriteFailed;
  }
  if (std::fclose(f) != 0) status = kBitmapWriteFailed;
  return status;
}
