// Plot lifecycle: open, window-limit lines, end, close; the hard-copy device switch.
#include <algorithm>
#include <iterator>
#include <string>

#include "frame/alloc.h"
#include "frame/console.h"
#include "frame/errors.h"
#include "frame/program.h"
#include "frame/text.h"
#include "graphics/appearance.h"
#include "graphics/device.h"
#include "graphics/graphics.h"
#include "graphics/plotlife.h"
#include "graphics/pspage.h"
#include "plot/plot.h"

void PLOTOPEN(Real* A, int32_t* IA) {
  if (ERRFLG()) return;
  if (pwl.xmin == pwl.xmax || pwl.ymin == pwl.ymax) plset.iwauto = 1;
  if (plset.iwauto != 0) AUTOWIN(A, IA);
  CORNOFF(A, IA);
  std::copy(std::begin(pap.ifilcol), std::end(pap.ifilcol), std::begin(plps.icntcol));
  kin.iplotg = 1;
  PlotDevice* dev = PlotDeviceFor(cdev.ipldev);
  if (dev == nullptr) {
    kin.iplotg = 0;
    return;
  }
  if (cdev.ipldev != kDevScreen) {
    dev->Open(A, IA);
    return;
  }
  if (dev->Open(A, IA) != 0) {
    RAISE(err::kGraphicsMode);
    return;
  }
  // The screen shows the window widened for its aspect factor; the stored window stays.
  double x1 = pwl.xmin, x2 = pwl.xmax, y1 = pwl.ymin, y2 = pwl.ymax;
  const double a = hcs.aspect;
  if (a > 1.0) {
    const double d = (a - 1.0) * (x2 - x1) / 2.0;
    x1 -= d;
    x2 += d;
  } else if (a < 1.0) {
    const double d = (1.0 / a - 1.0) * (y2 - y1) / 2.0;
    y1 -= d;
    y2 += d;
  }
  if (x1 == x2 || y1 == y2) {
    RAISE(err::kWindowEqual);
    return;
  }
  dev->View(x1, x2, y1, y2);
}

void PLOTLIM(Real* A, int32_t* IA) {
  if (ERRFLG() || cdev.ipldev == kDevScreen || plset.ilegon == 0) return;
  if (PlotDevice* dev = LiveDevice()) dev->Limits(A, IA);
}

void PLOTEND(Real* A, int32_t* IA, int32_t hold) {
  PlotDevice* dev = LiveDevice();
  if (dev == nullptr) return;
  switch (cdev.ipldev) {
    case kDevScreen: {
      if (gdev.icolsc != 0) {
        dev->TitleBlock(A, IA);
        PLOTAXES(A, IA);
      }
      // Typed commands wait for a key (a TALO COMMAND section only with hold); CALL files
      // and frames drawn while stepping wait only with hold.
      if (prg.ikbinp == 1 && plset.iplend == 0) {
        const int32_t mode = (prg.itacmd == 1 && hold == 0) ? 2 : 1;
        while (!ERRFLG() && dev->Wait(mode) != 0) dev->Capture(A, IA);
      } else {
        // CALL files and frames drawn while stepping: one wait, then the captures once.
        dev->Wait(hold != 0 ? 1 : 2);
        dev->Capture(A, IA);
      }
      break;
    }
    case kDevPostScript:
    case kDevDxf:
    case kDevHardCopy:
      PLOTAXES(A, IA);
      dev->End(A, IA, hold);
      break;
    default: dev->End(A, IA, hold); break;
  }
}

void PLOTCLOS(Real*, int32_t*) {
  if (PlotDevice* dev = PlotDeviceFor(cdev.ipldev)) dev->Close(ERRFLG());
  // A plot cut short by ESC or a stop signal leaves the older file of its name as it was;
  // a plot file the disk could not take is reported as a bitmap is.
  if (cdev.ipldev >= kDevHpgl && cdev.ipldev <= kDevHardCopy && gdev.plotFileOpen != 0) {
    if (PlotInterrupted()) PlotUnitDiscard();
    else if (!PLOTFCLOSE() && !ERRFLG()) RAISE(err::kDiskFull);
  }
  kin.iplotg = 0;
}

void COPYDEV() {
  if (hcs.iprmf != 0) {
    const std::string name = txt::TrimRight(gdev.plotfn);
    for (const char* port : {"com1", "com2", "com3", "com4", "lpt1", "lpt2", "lpt3"})
      if (name == port) {
        RAISE(err::kNoPrinterFile);
        return;
      }
  }
  cdev.ipldev = gdev.ihcdev;
}

void PLTSCBAR(Real*, int32_t*, double length) {
  if (cdev.ipldev < kDevHpgl || cdev.ipldev > kDevHardCopy) return;
  if (PlotDevice* dev = LiveDevice()) dev->ScaleBar(length);
}

void PLTLEGSTP(Real* A, int32_t* IA) {
  if (cdev.ipldev < kDevHpgl || cdev.ipldev > kDevHardCopy) return;
  if (PlotDevice* dev = LiveDevice()) dev->LegendStep(A, IA);
}
