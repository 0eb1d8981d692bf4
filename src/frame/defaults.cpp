// Global defaults of a pass and the start-up report.
#include "frame/defaults.h"

#include <cstring>
#include <numbers>
#include <string_view>

#include "boundary/apstate.h"
#include "bridge/bridge.h"
#include "frame/commands.h"
#include "frame/console.h"
#include "frame/constants.h"
#include "solver/mechstate.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/mainarray.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "graphics/graphics.h"
#include "models/hysttab.h"
#include "models/modelif.h"
#include "platform/terminal.h"
#include "plot/plot.h"
#include "solver/solvecontrol.h"
#include "state/gpb.h"
#include "state/history.h"
#include "talo/talo.h"

namespace {

constexpr int kBoxText = 44;
const std::string kIndent(15, ' ');

std::string Repeat(std::string_view glyph, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += glyph;
  return s;
}

// Text centred in the box row.
std::string Centred(std::string_view text) {
  int left = (kBoxText - static_cast<int>(text.size())) / 2;
  return txt::Pad(std::string(static_cast<size_t>(left), ' ') + std::string(text), kBoxText);
}

}  // namespace

std::string BannerRow(int row) {
  switch (row) {
    case 1: return Centred("two-dimensional explicit finite-difference");
    case 2: return Centred("analysis of soil, rock and structures");
    default: return Centred("static, creep, flow, thermal and dynamic");
  }
}

void TITLEBNR(Real*, int32_t*) {
  const std::string horiz = Repeat("═", kBoxText);
  std::string out = "\n\n\n";
  out += kIndent + "             M U R A: VERSION " + ff::F(prg.vernum, 4, 2) + "\n";
  out += kIndent + "╔" + horiz + "╗\n";
  out += kIndent + "║" + BannerRow(1) + "║\n";
  out += kIndent + "╠" + horiz + "╣\n";
  out += kIndent + "║" + BannerRow(2) + "║\n";
  out += kIndent + "║" + BannerRow(3) + "║\n";
  out += kIndent + "╚" + horiz + "╝\n";
  ConWrite(out);
  if (prg.ilogon) {
    LogWriteLine("");
    LogWriteLine("");
    LogWriteLine(kIndent + "M U R A  " + ff::F(prg.vernum, 4, 2));
    LogWriteLine(kIndent + "-------------");
    LogWriteLine("");
  }
}

void STARTRPT(Real* A, int32_t* IA) {
  if (!IsDravAttached()) TITLEBNR(A, IA);
  for (int i = 0; i < 4; ++i) PAGEBLNK();
  // Millions of bytes of the main array, computed in single precision.
  float mbytes = static_cast<float>(marr.mainsz) * static_cast<float>(kBytesPerEntry) / 1.0e6f;
  PAGELINE(kIndent + " Memory:     " + ff::F(mbytes, 7, 2) + " MBytes");
  PAGELINE(kIndent + " Precision:     " + kPrecisionName);
  PAGECLR();
}

void SETDFLT(Real* A, int32_t* IA) {
  // 1. The whole main array, both views.
  std::memset(A + 1, 0, sizeof(Real) * static_cast<size_t>(marr.mainsz));
  if (static_cast<void*>(IA) != static_cast<void*>(A))
    std::memset(IA + 1, 0, sizeof(int32_t) * static_cast<size_t>(marr.mainsz));
  // 2. Text mode.
  GRMODE(2);
  // 3. The report, unless a CONFIG has succeeded for this model (RESTORE after CONFIG).
  if (cfg.icfdone != 1) STARTRPT(A, IA);
  // 4. TALO.
  TALONEW(A, IA);
  // 5. Defaults (the constants are compile-time values). The generator seeds and the synchronize flag are not
  // model defaults: they keep their values.
  const RandomSeeds keptSeeds = seeds;
  const int32_t keptSynch = sc.isynch;
  gpb = GlobalParameterBlock{};
  seeds = keptSeeds;
  sc.isynch = keptSynch;
  SolveDefaults();
  MECHRESET();
  HistoryDefaults();
  BoundaryDefaults();
  WATERRST();
  GROUPRST();
  HYSTRESET();
  GraphicsDefaults();
  PlotDefaults();
  prg.ireplot = 1;
  kin.iescpl = 1;
  kin.iplotg = 0;
  kin.nescct = 0;
  kin.lstfnc = 0;
  kin.lstfln.assign(80, ' ');
  prg.imsgon = 1;
  prg.title.assign(80, ' ');
  mmod = ModelModuli{};
  errs = ErrorState{};
  CLRERR();
  // 6. The plug-in model table.
  DLLTABIN(A, IA);
}
