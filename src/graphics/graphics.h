// Services and settings of the graphics kernel used by the frame.
#pragma once
#include <cstdint>
#include <string>

#include "platform/plotwin.h"

// Start-up settings of the devices (kept over NEW).
struct GraphicsDeviceState {
  int32_t ihcdev = 5;                 // hard-copy device
  std::string plotfn = "mura.eps";    // plot file name (80 characters)
  std::string pcxnam = "mura.pcx";    // PCX file name
  int32_t plotFileOpen = 0;           // plot file (unit 7) open
  int32_t igrmod = 3139;              // graphics mode words
  int32_t icolsc = 1;                 // colour screen mode
  int32_t ifgcol = 15;                // foreground colour
  int32_t ibgcol = 8;                 // background colour
  double scrnx = 640.0, scrny = 480.0;
  int32_t hcpagex = 750, hcpagey = 564;
  int32_t movframex = 750, movframey = 564;
  bool operator==(const GraphicsDeviceState&) const = default;
};

inline GraphicsDeviceState gdev;

// The device that plots go to, reset for every new model.
struct CurrentDevice {
  int32_t ipldev = 1;  // 1..6; 1 the plot window
  int32_t iplting = 0; // 1 while a plot is being drawn
  bool operator==(const CurrentDevice&) const = default;
};
inline CurrentDevice cdev;

// Settings reset for every new model: hard-copy placement and page, screen aspect ratio
// (the save file keeps ia3pg).
struct HardCopySettings {
  int32_t iprmf = 0;                       // PostScript device writes the printer metafile
  int32_t ipscol = 1;                      // colour (1) or grey (0) hard copy
  double hprng[4] = {0, 10300, 0, 7650};   // HPGL page range x1, x2, y1, y2
  double psoffx = 0, psoffy = 0;           // page offsets in points
  double psscx = 1, psscy = 1;             // page scale factors
  double psrot = 90;                       // page angle in degrees
  int32_t ia3pg = 0, ia4pg = 0;            // A3 / A4 page
  double aspect = 1;                       // screen aspect ratio
  bool operator==(const HardCopySettings&) const = default;
};
inline HardCopySettings hcs;

// The current plot window.
struct PlotWindowLimits {
  double xmin = 0, xmax = 1, ymin = 0, ymax = 1;
  bool operator==(const PlotWindowLimits&) const = default;
};
inline PlotWindowLimits pwl;

// Sets the screen's graphics mode (2 = text mode, plot window closed).
void GRMODE(int mode);

// Closes the open plot file (unit 7) of a plot that has ended and puts it in place of an
// older file of its name; false when a line could not be written or the close failed (a
// full disk). A plot file still open anywhere else never ended: PlotUnitDiscard drops it.
bool PLOTFCLOSE();

// The key code last posted by the plot window; 0 when none.
int32_t WINKEY();

// Sets the console title from the version, the build number and the precision (1 double,
// else single) in the given form (1 "MURA 5.00 DP", 2 "MURA 5.00 DP Alpha 346",
// 3 "MURA 5.00.346 DP").
void InitConsoleAndPlotClass(float version, int32_t build, int32_t build2, int32_t build3, int32_t form,
                             int32_t precision);
std::string ConsoleTitle(float version, int32_t build, int32_t form, int32_t precision);
