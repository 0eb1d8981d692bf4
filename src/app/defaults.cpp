// Global defaults of a pass and the start-up report.
#include "app/defaults.h"

#include <string_view>

#include "bridge/bridge.h"
#include "frame/fieldfmt.h"
#include "frame/mainarray.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "frame/stateregistry.h"
#include "frame/text.h"
#include "graphics/graphics.h"
#include "platform/terminal.h"
#include "records/gpb.h"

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

// The start-up report: banner, memory and precision lines.
static void STARTRPT(Real* A, int32_t* IA) {
  if (!IsDravAttached()) TITLEBNR(A, IA);
  for (int i = 0; i < 4; ++i) PAGEBLNK();
  // Millions of bytes of the main array, computed in single precision.
  float mbytes = static_cast<float>(marr.mainsz) * static_cast<float>(kBytesPerEntry) / 1.0e6f;
  PAGELINE(kIndent + " Memory:     " + ff::F(mbytes, 7, 2) + " MBytes");
  PAGELINE(kIndent + " Precision:     " + kPrecisionName);
  PAGECLR();
}

// The main array and every record of a pass go back to their defaults through the state
// registry; the report comes first because it reads the configuration words of the model
// being left (a RESTORE after CONFIG prints none).
void SETDFLT(Real* A, int32_t* IA) {
  GRMODE(2);
  if (cfg.icfdone != 1) STARTRPT(A, IA);
  ResetPassState(A, IA);
  marr.zeroed = false;  // the pass writes the array from here
}
