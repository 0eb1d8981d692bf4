// Services and settings of the graphics kernel used by the frame.
#pragma once
#include <cstdint>
#include <string>

struct GraphicsDeviceState {
  int32_t ipldev = 1;                 // current plot device 1..6
  int32_t ihcdev = 5;                 // hard-copy device
  std::string plotfn = "mura.eps";    // plot file name (80 characters)
  std::string pcxnam = "mura.pcx";    // PCX file name
  int32_t plotFileOpen = 0;           // plot file (unit 7) open
  int32_t igrmod = 3139;              // graphics mode words
  int32_t icolsc = 1;                 // colour screen mode
  int32_t ifgcol = 15;                // foreground colour
  double scrnx = 640.0, scrny = 480.0;
  int32_t hcpagex = 750, hcpagey = 564;
  int32_t movframex = 750, movframey = 564;
  int32_t lastkey = 0;                // last key stored by the plot window's procedure
};

inline GraphicsDeviceState gdev;

// Closes an open plot file (unit 7).
void PLOTFCLOSE();

// Key source of the plot window and the console: a character code, or the scan code times
// 256 for a key without a character; 0 when none and wait is 0; waits for a key when wait is 1.
int32_t ReadPlotOrConsoleKey(int wait);
// The last key stored by the plot window (not cleared).
int32_t GetLastPlotKey();
// The key code last posted by the plot window; 0 when none.
int32_t WINKEY();
