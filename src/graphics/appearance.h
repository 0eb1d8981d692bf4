// Plot appearance given by SET: screen colours and palette, contour fill order, and the
// bitmap captures of the plot window. Process-wide (kept over NEW); the fill order is
// also written by SAVE and read back by RESTORE.
#pragma once
#include <cstdint>

inline constexpr int kFillColourCount = 13;

struct PlotAppearance {
  int32_t iback = 8;    // background colour, 0-15 (the foreground is gdev.ifgcol)
  int32_t ipalet = 1;   // palette number given by SET _palette
  int32_t ifilcol[kFillColourCount] = {13, 12, 4, 6, 14, 10, 2, 11, 3, 9, 1, 7, 8};  // fill order
  bool operator==(const PlotAppearance&) const = default;
};
inline PlotAppearance pap;

struct BitmapCapture {
  int32_t ipcxon = 0;    // a bitmap at each press of the capture key on the plot window
  int32_t ipcxev = 0;    // a bitmap every npcxst steps while stepping
  int32_t npcxst = 1000;
  int32_t iautnm = 0;    // bitmap files are named automatically
  bool operator==(const BitmapCapture&) const = default;
};
inline BitmapCapture bcap;

// Steps between bitmaps while stepping: an interval below 1 counts as 1.
inline int32_t PcxInterval() { return bcap.npcxst < 1 ? 1 : bcap.npcxst; }
