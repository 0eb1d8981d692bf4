/*
 * Grabs the client area of the plot window and stores it on disk, as one PCX picture or as the
 * next page of a DCX movie. SAVEPCX and MOVFRAME take the file name and options from the shared
 * plot settings and hand them to the two writers. Both writers first trim the name, then capture,
 * and encode only after a good capture, so a failed capture touches no file. Problems go to the
 * console or, for a file that is not a movie, to the error system.
 */
#include "graphics/wincapture.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "fmt/format.h"
#include "frame/errors.h"
#include "frame/filename.h"
#include "frame/heldfiles.h"
#include "frame/text.h"
#include "graphics/appearance.h"
#include "graphics/graphics.h"
#include "platform/dcxfile.h"
#include "platform/plotwin.h"
#include "platform/terminal.h"
#include "platform/winpcx.h"
#include "plot/plot.h"

namespace {

// The window's client area; false (with the message) when the capture failed, false
// without one when there is no window.
bool Capture(WindowImage& im) {
  const int status = CapturePlotClient(im.pixels, im.width, im.height, im.dpiX, im.dpiY);
  if (status == kCaptureNoWindow) return false;
  // A picture without width or height counts as a failure too, since the encoders that follow need
  // at least one pixel.
  if (status != kCaptured || im.width < 1 || im.height < 1) {
    ConWrite(fmt::format("\n*** Image capture failed, error code = {} \n", status));
    return false;
  }
  return true;
}

void SaveFailed(int status) { ConWrite(fmt::format("*** Save file failed, error code = {} \n", status)); }

}  // namespace

void SavePlotWindowPcx(std::string_view name) {
  const std::string path = txt::TrimRight(name.substr(0, std::min<size_t>(name.size(), 80)));
  WindowImage im;
  if (!Capture(im)) return;
  // A failed write leaves the old file as it was (and a device as it is).
  const int status = WriteBitmapBytes(path, EncodeWindowPcx(im));
  if (status == kBitmapHeld) ReportHeldFile();
  // A held file has had its own report by now, so it must not get the general failure message as
  // well.
  if (status == kBitmapWritten || status == kBitmapHeld) return;
  SaveFailed(status);
}

void AppendMovieFrame(std::string_view name, int32_t fullPalette) {
  const std::string path = txt::TrimRight(name.substr(0, std::min<size_t>(name.size(), 80)));
  WindowImage im;
  if (!Capture(im)) return;
  // The page count is checked before encoding; AppendDcxPage can still answer held, not a movie or
  // full, so those cases are handled again after it.
  const int frames = DcxPageCount(path);
  if (frames == kDcxHeldFile) {
    ReportHeldFile();
    return;
  }
  if (frames < 0) {
    RAISE(err::kNotDcx);
    return;
  }
  if (frames + 1 > kDcxMaxPages) {
    ConWrite(" *** movie file full (1024 frames maximum)\n");
    return;
  }
  ConWrite(fmt::format("\nMovie image size {} by {} \n", im.width, im.height));
  ConWrite(fmt::format("Movie image number {}\n", frames + 1));
  const std::vector<uint8_t> page = fullPalette != 0 ? EncodeRgbPcx(im) : EncodePcx(WindowInPlotColours(im));
  int number = 0;
  const int status = AppendDcxPage(path, page, number);
  if (status == kDcxHeld) {
    ReportHeldFile();
  } else if (status == kDcxNotDcx) {
    RAISE(err::kNotDcx);
  } else if (status == kDcxFull) {
    ConWrite(" *** movie file full (1024 frames maximum)\n");
  } else if (status != kDcxAppended) {
    SaveFailed(status);
  }
}

int32_t TrimmedStringLength(std::string_view text, int32_t n) {
  // A negative n clamps to 0 and gives length 0; text "ab  " with n = 3 gives 2.
  size_t len = std::min<size_t>(text.size(), size_t(std::clamp(n, 0, 600)));
  while (len > 0 && text[len - 1] == ' ') --len;
  return int32_t(len);
}

void SAVEPCX(int32_t kind) {
  if (!PlotWindowIsOpen()) return;
  if (bcap.iautnm != 0) {
    std::string name = txt::Pad(gdev.pcxnam, 80);
    // A nonzero return ends the command before the stored name changes or a capture is made.
    if (BMPNAME(name, kind) != 0) return;
    gdev.pcxnam = txt::TrimRight(name);
  }
  SavePlotWindowPcx(gdev.pcxnam);
}

void MOVFRAME() { AppendMovieFrame(plst.movnam, plst.movieFullPalette); }
