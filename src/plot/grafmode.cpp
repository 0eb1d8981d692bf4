// SET mode: the graphics-mode table, its listing, and the choice of a row, tried by
// opening the plot window once. The mode code is only stored; the window is the same for
// every row.
#include "plot/grafmode.h"

#include <string>

#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/keywords.h"
#include "frame/pager.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "graphics/graphics.h"
#include "graphics/screen.h"
#include "platform/plotwin.h"

// Order matters here: kDefaultGraphicsModeRow picks its row by position, so a row added or removed
// above "i:23" must move that constant too. Screen codes do not identify a row, since "q:2" and
// "st:30" both carry 5441. gmtab takes its starting rows from this function, and later size
// changes go to gmtab alone.
std::array<GraphicsModeRow, kGraphicsModeRows> GraphicsModeRows() {
  const char* const wonderXl = "ATI, VGA Wonder XL";
  const char* const ultra = "ATI, Graphics Ultra Pro";
  const char* const ibm = "IBM, VGA";
  const char* const quadram = "Quadram, VGA Spectra";
  const char* const stb = "STB, VGA Extra/EM";
  const char* const s3 = "S3 Incorporated";
  const char* const tecmar = "Tecmar, VGA/AD";
  const char* const trident = "Trident Impact";
  const char* const tseng = "Tseng 4000";
  const char* const vesa = "VESA SuperVGA";
  const char* const vram = "V7, VRAM II";
  return {{
      {"ai:30", "ATI, VGA Wonder", 640, 480, 275},
      {"ai:31", wonderXl, 800, 600, 291},
      {"ai:32", wonderXl, 1024, 768, 307},
      {"ai:40", wonderXl, 640, 480, 276},
      {"ai:50", ultra, 640, 480, 8723},
      {"ai:51", ultra, 800, 600, 8739},
      {"ai:52", ultra, 1024, 768, 6754},
      {"ai:53", ultra, 1280, 1024, 8771},
      {"cp:11", "Compaq Advanced VGA", 640, 480, 1058},
      {"cp:12", "Compaq QVision  VGA", 1024, 768, 1059},
      {"g:5", "Genoa, SuperVGA 5000", 640, 350, 2114},
      {"g:6", "Genoa, SuperVGA 5000", 640, 480, 2130},
      {"g:8", "Genoa, SuperVGA 6000", 640, 480, 2083},
      {"i:23", ibm, 640, 480, 3139},
      {"i:25", ibm, 320, 200, 3171},
      {"ok:3", "OAK VGA", 640, 480, 8017},
      {"p:4", "Paradise, VGA 1024", 640, 480, 4674},
      {"q:2", quadram, 640, 350, 5441},
      {"q:3", quadram, 640, 480, 5457},
      {"st:30", stb, 640, 350, 5441},
      {"st:31", stb, 640, 480, 5457},
      {"s3:10", s3, 640, 480, 8468},
      {"s3:11", s3, 800, 600, 8484},
      {"s3:12", s3, 1024, 768, 8500},
      {"tc:3", tecmar, 640, 350, 5697},
      {"tc:4", tecmar, 640, 480, 5713},
      {"tr:3", trident, 640, 480, 8257},
      {"tr:4", trident, 800, 600, 8273},
      {"tr:5", trident, 1024, 768, 8305},
      {"ts:30", "Diamond Speedstar", 640, 350, 6450},
      {"ts:31", tseng, 640, 480, 6466},
      {"ts:32", tseng, 800, 600, 6482},
      {"ts:34", tseng, 1024, 768, 6514},
      {"ts:40", tseng, 640, 480, 6420},
      {"ts:41", tseng, 800, 600, 6436},
      {"ve:31", vesa, 640, 480, 6674},
      {"ve:32", vesa, 800, 600, 6690},
      {"ve:33", vesa, 1024, 768, 6706},
      {"ve:34", vesa, 1280, 1024, 6707},
      {"ve:40", vesa, 640, 480, 6723},
      {"ve:41", vesa, 640, 480, 6724},
      {"ve:42", vesa, 800, 600, 6721},
      {"ve:43", vesa, 800, 600, 6722},
      {"ve:44", vesa, 1024, 768, 6725},
      {"ve:45", vesa, 1024, 768, 6726},
      {"ve:46", vesa, 1280, 1024, 6727},
      {"ve:47", vesa, 1280, 1024, 6728},
      {"ve:71", vesa, 640, 480, 6769},
      {"ve:72", vesa, 800, 600, 6770},
      {"ve:53", "8514A (interlaced)", 1024, 768, 6738},
      {"ve:55", "8514A (non-interlaced)", 1024, 768, 6754},
      {"v7:7", "V7, FastWrite VGA", 640, 480, 6930},
      {"v7:10", vram, 640, 480, 6932},
      {"v7:11", vram, 800, 600, 6948},
      {"v7:12", vram, 1024, 768, 6964},
  }};
}

namespace {

std::string Size(const GraphicsModeRow& r) { return ff::I(r.width, 4) + " X " + ff::I(r.height, 4); }

void Listing() {
  // Reads gmtab rather than a fresh table, so a row that has been opened earlier is listed with
  // its client size.
  for (const GraphicsModeRow& r : gmtab.rows)
    PAGELINE(" " + ff::L(r.key, 5) + " = " + ff::L(r.card, 23) + " res: " + Size(r));
}

// Opens the plot window for the row; its client size becomes the row's size.
bool TryOpen(GraphicsModeRow& r) {
  // SCROPEN works on copies, so a failed open leaves the row's size as it was.
  int32_t width = r.width, height = r.height;
  if (SCROPEN(r.code, width, height) != 0) return false;
  // The new size stays in gmtab, so choosing this row again asks for the client size of the last
  // successful open, not the size first listed.
  r.width = width;
  r.height = height;
  return true;
}

// The row of a key, exactly as typed (no abbreviation); -1 when none.
int RowOf(Real* A, int32_t* IA, int k) {
  std::string field;
  // Both sides of the comparison are 20 characters wide, so "s3:1" does not match "s3:10".
  TOKCOPY(A, IA, k, field, 20);
  for (int i = 0; i < kGraphicsModeRows; ++i)
    if (field == txt::Pad(gmtab.rows[size_t(i)].key, 20)) return i;
  return -1;
}

// i is an index from 0, as RowOf returns it.
void Choose(int i) {
  // The window is only tried: its failure is told by the lines below alone.
  struct Quiet {
    Quiet() { QuietPlotWindowFailure(true); }
    // The destructor turns the messages back on at every way out, including the early return after
    // RAISE.
    ~Quiet() { QuietPlotWindowFailure(false); }
  } quiet;
  if (!TryOpen(gmtab.rows[size_t(i)])) {
    PAGELINE(" *** InitGraphics has already been called");
    PAGELINE(" *** Cannot initalize graphics in selected mode.");
    PAGELINE("     Using Default mode.");
    // The constant counts from 1, so row 14 becomes index 13. Changing i also makes the report and
    // the stored code below follow the default row.
    i = kDefaultGraphicsModeRow - 1;
    SCRDEST();
    if (!TryOpen(gmtab.rows[size_t(i)])) {
      // Returning here leaves gdev.igrmod with its previous code.
      RAISE(err::kGraphicsMode);
      return;
    }
  }
  // The trial window is closed again; what remains of the choice is the row's size and the code
  // stored below.
  SCRDEST();
  const GraphicsModeRow& r = gmtab.rows[size_t(i)];
  PAGELINE(" graphics set to " + ff::L(r.key, 5) + " " + ff::L(r.card, 23));
  PAGELINE(" resolution " + Size(r));
  gdev.igrmod = r.code;
}

}  // namespace

void GRAFMODE(Real* A, int32_t* IA, int& k) {
  // k moves from "mode" to the word after it, and the caller sees the change because k is a
  // reference.
  ++k;
  int n = 0;
  KWMATCH("? help %", k, n);
  if (tok.badtok == 0) {
    PAGELINE(" *** Legal graphics card settings are:");
    Listing();
  } else {
    // A word outside the dictionary may still be a row key, so the error state of the failed match
    // is cleared before the table is searched.
    CLRERR();
    const int row = RowOf(A, IA, k);
    // Index 0 is a valid row ("ai:30"); only -1 means that no key matched.
    if (row >= 0) {
      Choose(row);
    } else {
      PAGELINE(" *** Unknown graphics mode, legal graphics card settings are:");
      Listing();
    }
  }
  PAGECLR();
}
