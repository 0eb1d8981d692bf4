// The device table: the routine set each device code reaches.
#include <array>
#include <cstdlib>

#include "bridge/dravplot.h"
#include "frame/errors.h"
#include "graphics/device.h"
#include "graphics/dxf.h"
#include "graphics/graphics.h"
#include "graphics/hpgl.h"
#include "graphics/pspage.h"
#include "graphics/record.h"
#include "graphics/wdcopy.h"

namespace {

struct DeviceTable {
  // Indexed by the device code itself, so slot 0 stays null and is never handed out.
  std::array<PlotDevice*, 8> slot{};
  bool ready = false;
};

DeviceTable& Table() {
  static DeviceTable table;
  return table;
}

// The device of a code 1..7.
PlotDevice* BuiltIn(int32_t code) {
  if (code == kDevRecord) return &RecordingDevice();
  if (code == kDevScreen) return &ScreenDeviceInstance();
  if (code == kDevPostScript) return &PostScriptDeviceInstance();
  if (code == kDevHpgl) return &HpglDeviceInstance();
  if (code == kDevHardCopy) return &HardCopyDeviceInstance();
  if (code == kDevFrontEnd) return &DravDeviceInstance();
  return &DxfDeviceInstance();  // kDevDxf
}

void Ready() {
  DeviceTable& t = Table();
  if (t.ready) return;
  // Set before the work is done, because RecordScreen below calls SetPlotDevice, which calls Ready
  // again; otherwise the two would call each other without end.
  t.ready = true;
  for (int32_t code = 1; code <= 7; ++code) t.slot[code] = BuiltIn(code);
  // Headless runs: the plot window's calls are recorded in the named file instead.
  const char* file = std::getenv("MURA_PLOT_RECORD");
  // This must follow the loop, which would overwrite the recorder in the screen's slot. An empty
  // variable counts as unset.
  if (file != nullptr && *file != '\0') RecordScreen(true, file);
}

}  // namespace

PlotDevice* PlotDeviceFor(int32_t code) {
  Ready();
  if (code < 1 || code > 7) return nullptr;
  return Table().slot[code];
}

PlotDevice* LiveDevice() {
  if (ERRFLG()) return nullptr;
  return PlotDeviceFor(cdev.ipldev);
}

void SetPlotDevice(int32_t code, PlotDevice* device) {
  // The table is filled before the slot is replaced; a later first fill would put the built-in
  // device over the one set here.
  Ready();
  if (code < 1 || code > 7) return;
  Table().slot[code] = device != nullptr ? device : BuiltIn(code);
}
