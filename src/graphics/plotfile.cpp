// The plot file (unit 7) of the plot-file devices.
#include "frame/errors.h"
#include "graphics/graphics.h"
#include "graphics/pspage.h"
#include "platform/terminal.h"
#include "state/openout.h"

// Holds the one plot file handle and writes lines to it. OpenPlotUnit must succeed before
// PlotUnitLine has any effect; PLOTFCLOSE or PlotUnitDiscard ends the file and clears
// gdev.plotFileOpen.
std::FILE*& PlotUnit() {
  static std::FILE* unit = nullptr;
  return unit;
}

bool PlotUnitClose() { return OUTCLOSE(PlotUnit()); }

void PlotUnitDiscard() {
  OUTDISCARD(PlotUnit());
  gdev.plotFileOpen = 0;
}

// A stop signal counts only once an error is flagged.
bool PlotInterrupted() { return ERRFLG() && (errs.iercod == err::kEscape || ConStopSignal() != 0); }

// The open flag is cleared even when the close reports failure.
bool PLOTFCLOSE() {
  const bool written = PlotUnitClose();
  gdev.plotFileOpen = 0;
  return written;
}

bool OpenPlotUnit(Real* A, int32_t* IA, std::string_view name) {
  if (gdev.plotFileOpen != 0 && PlotUnit() != nullptr) return true;
  int32_t cancelled = 1;
  std::FILE* unit = nullptr;
  // The plot replaces an older file of its name when the unit is closed whole.
  OPENOUT(A, IA, unit, name, cancelled, oom::PLOTFILE | oom::REPLACE);
  if (cancelled != 0 || unit == nullptr) {
    gdev.plotFileOpen = 0;
    RAISE(err::kAccessDenied);
    return false;
  }
  // Stored only after success, so a failed open leaves the handle unchanged.
  PlotUnit() = unit;
  gdev.plotFileOpen = 1;
  return true;
}

void PlotUnitLine(std::string_view s) {
  std::FILE* f = PlotUnit();
  if (f == nullptr) return;
  std::fwrite(s.data(), 1, s.size(), f);
  std::fwrite("\r\n", 1, 2, f);
}
