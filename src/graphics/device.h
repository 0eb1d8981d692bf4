// Plot devices: the routines each kernel operation and each plot lifecycle step reach on
// the current device `ipldev`. A device overrides what it does; the rest does nothing.
// The kernel calls a device only while no error is pending (Close is the exception).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "frame/build.h"

// Device codes: 1 plot window, 2 HPGL, 3 PostScript (or the printer text metafile),
// 4 DXF, 5 Windows-style hard copy, 6 front end; 7 the recording device, which no
// command selects (tests set it, and MURA_PLOT_RECORD puts it in place of the screen).
inline constexpr int32_t kDevScreen = 1;
inline constexpr int32_t kDevHpgl = 2;
inline constexpr int32_t kDevPostScript = 3;
inline constexpr int32_t kDevDxf = 4;
inline constexpr int32_t kDevHardCopy = 5;
inline constexpr int32_t kDevFrontEnd = 6;
inline constexpr int32_t kDevRecord = 7;

// Which text routine of the kernel asks: one character, n characters in the current pen,
// n characters in a given colour.
enum class TextKind { Char, Sized, Coloured };

class PlotDevice {
 public:
  virtual ~PlotDevice() = default;

  // Lifecycle. Open returns nonzero when the device cannot start (the screen's window);
  // devices that fail otherwise raise their own error.
  virtual int32_t Open(Real*, int32_t*) { return 0; }
  // Screen: world-to-pixel mapping of the aspect-corrected window and the legend cursor.
  virtual void View(double, double, double, double) {}
  virtual void Limits(Real*, int32_t*) {}
  // Screen: frame and title block at the end of a plot (colour-class screen modes).
  virtual void TitleBlock(Real*, int32_t*) {}
  // Screen end-of-plot wait (mode 1 waits for a key, 2 does not); 1 = capture requested.
  virtual int32_t Wait(int32_t) { return 0; }
  // Screen captures after a capture request: movie frame, bitmap file.
  virtual void Capture(Real*, int32_t*) {}
  // Finishes the page (devices other than the screen).
  virtual void End(Real*, int32_t*, int32_t /*hold*/) {}
  // Closes the device; errorEnded when the plot ended with an error pending.
  virtual void Close(bool /*errorEnded*/) {}

  // Drawing.
  virtual void Pen(int32_t /*colour*/, int32_t /*style*/) {}
  virtual void FillColour(int32_t) {}
  virtual void Move(double, double) {}
  virtual void Draw(double, double) {}
  // A marker sent whole; false when the device wants the kernel's strokes.
  virtual bool Symbol(int32_t /*kind*/, double, double, double /*size*/) { return false; }
  virtual void Text(double, double, int32_t /*n*/, std::string_view, TextKind) {}
  // A legend caption: the text (blank-padded field) and its field length.
  virtual void Legend(Real*, int32_t*, std::string_view, int32_t) {}
  virtual void Fill(const double*, const double*, int32_t /*n*/, int32_t /*colour*/, int32_t /*shade*/) {}
  // Length-scale bar of reference length L in the legend (hard-copy devices).
  virtual void ScaleBar(double) {}
  // The legend step and plot-area clip of an item that adds no scale bar (hard-copy devices).
  virtual void LegendStep(Real*, int32_t*) {}
  // Graphs on the hard-copy devices: HPGL scales to its plot area, the page devices clip
  // to the plot square.
  virtual void GraphArea() {}
  // The axis scale handed to the page devices: label width, first tick indices, steps and
  // exponents of x and y, and the window.
  virtual void AxisScale(int32_t /*width*/, int32_t /*ix*/, int32_t /*iy*/, double /*sx*/, double /*sy*/,
                         int32_t /*ex*/, int32_t /*ey*/) {}
};

// The views a plot-file device keeps from the last call that passed them, for its
// routines that are reached without them.
struct PlotViews {
  Real* A = nullptr;
  int32_t* IA = nullptr;
  void Keep(Real* a, int32_t* ia) {
    A = a;
    IA = ia;
  }
};

// The device of a code, nullptr for a code outside 1-7.
PlotDevice* PlotDeviceFor(int32_t code);
// The device of `ipldev`, nullptr when none or while an error is pending.
PlotDevice* LiveDevice();
// Puts a device in the table under a code (1-7); nullptr puts back the built-in one.
void SetPlotDevice(int32_t code, PlotDevice* device);
// The recording device (graphics/record.h reads what it recorded).
PlotDevice& RecordingDevice();
// The screen device (graphics/screen.h).
PlotDevice& ScreenDeviceInstance();
