// The PRINT command: items left to right, optionally followed by one range. Keywords
// list program state; other words are tried as TALO items, grid and zone variables, zone
// properties and extra grid variables, listed as i-j tables over the range.
#include <cmath>
#include <string>

#include "frame/alloc.h"
#include "boundary/applied.h"
#include "structure/structure.h"
#include "flow/track.h"
#include "state/history.h"
#include "grid/group.h"
#include "talo/talo.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/keywords.h"
#include "frame/mainarray.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "records/gridrec.h"
#include "grid/range.h"
#include "grid/recaddr.h"
#include "listing/listing.h"
#include "models/plugin.h"
#include "platform/settings.h"
#include "platform/terminal.h"
#include "solver/timestep.h"
#include "records/gpb.h"

namespace {

// Walks the command's tokens from the second one and prints an item for each. PrintItems parses
// the range first, since its bounds are needed by the items to its left, then looks each word up
// in the dictionary; PrintOther tries unmatched words as variable names. Handlers that take extra
// words advance the shared index k to the last token they used, and the loop steps on from there.
// Errors travel through global flags, which are tested between items.
constexpr const char* kPrintDict =
    "table memory apply limits structures interface attach information creep track history "
    "iface fluid version piles hinges label group model fos dravpath jrepath hyst %";

// The values are the positions of the words in kPrintDict counted from 1, table 1 to hyst 23. A
// word added or moved in one must be added or moved in the other.
enum PrintWord {
  kTable = 1, kMemory, kApply, kLimits, kStructures, kInterface, kAttach, kInformation,
  kCreep, kTrack, kHistory, kIface, kFluid, kVersion, kPiles, kHinges, kLabel, kGroup,
  kModel, kFos, kDravpath, kJrepath, kHyst,
};

void PrintMemory() {
  // Sixty-four-bit counts keep the byte products from overflowing on large arrays. The percentage
  // is guarded against an empty array; 250 of 1000 entries prints as 25.0.
  const int64_t entries = marr.mainsz;
  const int64_t used = mp.mfree;
  PAGELINE(" MURA memory: ");
  PAGELINE("      Bytes available = " + ff::I(entries * kBytesPerEntry, 9));
  const double pct = entries > 0 ? 100.0 * double(used) / double(entries) : 0.0;
  PAGELINE("      Bytes used      = " + ff::I(used * kBytesPerEntry, 9) + " (" + ff::F(pct, 5, 1) +
           " percent)");
  PAGELINE(" ");
}

std::string E(double v, int w, int d) { return ff::E(v, w, d, 1); }

void PrintLimits() {
  PAGELINE(" Current limits for \"solve\" command are:");
  PAGELINE("            force = " + E(sc.forclim, 11, 3));
  PAGELINE("            ratio = " + E(sc.sratlim, 11, 3));
  PAGELINE("            steps = " + ff::I(static_cast<long long>(std::trunc(sc.steplim)), 11));
  PAGELINE("       clock-time = " + ff::F(sc.clocklim, 11, 2) + " minutes");
  PAGELINE("       geom. tol. = " + E(sc.geomlim, 11, 3));
  PAGELINE(" avg. unbal. flow = " + E(sc.aunblim, 11, 3));
  PAGELINE(" max. unbal. flow = " + E(sc.munblim, 11, 3));
  PAGELINE(" Last measured max. unbalanced force =" + E(sc.unbmax, 11, 3));
  PAGELINE(" Last measured force ratio =" + E(sc.ratmax, 11, 3));
}

void PrintCreep(Real* A, int32_t* IA) {
  PAGELINE(" Current creep time  : " + E(sc.crtime, 11, 4));
  PAGELINE(" Timestep            : " + E(sc.crdt, 11, 4));
  if (sc.iautdt) {
    auto pair = [](const char* head, double a, double b) {
      PAGELINE(std::string(head) + E(a, 11, 4) + ff::X(4) + E(b, 11, 4));
    };
    PAGELINE(" AUTOMATIC timestepping set");
    pair(" Force limits        : ", sc.fobl, sc.fobu);
    pair(" Timestep limits     : ", sc.mindt, sc.maxdt);
    pair(" Timestep multipliers: ", sc.umul, sc.lmul);
    PAGELINE(" Latency period      : " + ff::I(sc.nlatcy, 5));
  }
  const int32_t head = mp.idtpnt;
  if (head == 0) {
    PAGELINE(" Creep timestep not set");
    return;
  }
  PAGELINE("  Step number  Creep timestep     Time");
  PAGELINE("  -----------  --------------     ----");
  // From the oldest node (the one after the newest) up to the newest.
  int32_t node = IA[head + dtw::NEWER];
  double time = 0.0, prevDt = 0.0;
  int32_t prevStep = 0;
  bool first = true;
  // The guard ends the walk even if the links never return to the newest node.
  for (int32_t guard = 0; node != 0 && guard < marr.mainsz; ++guard) {
    const int32_t step = IA[node + dtw::CYCLE];
    const double dt = A[node + dtw::STEP];
    // Each row shows the time at which its timestep took effect, so the steps since the previous
    // row count at the previous timestep. Steps 0, 100 and 150 with timesteps 10, 20 and 5 give
    // times 0, 1000 and 1000 + 50 * 20 = 2000.
    if (!first) time += double(step - prevStep) * prevDt;
    first = false;
    PAGELINE(" " + ff::X(4) + ff::I(step, 6) + ff::X(6) + E(dt, 11, 4) + ff::X(2) + E(time, 11, 4));
    // The newest node is printed before this test stops the walk; going on would start the ring
    // again.
    if (node == head) break;
    prevStep = step;
    prevDt = dt;
    node = IA[node + dtw::NEWER];
  }
}

void PrintVersion(int& k) {
  int n = 0;
  KWMATCH("development %", k + 1, n);
  const std::string base =
      " MURA Version " + ff::F(prg.vernum, 5, 2) + "." + ff::I(prg.ibuild[0], 3, 3);
  std::string line;
  if (tok.badtok == 0) {
    ++k;
    line = base + " Beta " + ff::I(prg.ibuild[2], 3, 3) + " Alpha " + ff::I(prg.ibuild[1], 3, 3) +
           " Alpha5 " + ff::I(prg.ibuild[3], 3, 3);
  } else if (prg.irelknd == 1) {
    line = base;
  } else if (prg.irelknd == 3) {
    line = base + " Beta " + ff::I(prg.ibuild[2], 3, 3);
  } else {
    line = base + " Alpha " + ff::I(prg.ibuild[1], 3, 3);
  }
  // The word "development" is optional, so a failed match must not be left behind as an error.
  CLRERR();
  PAGELINE(line);
}

void PrintFos() {
  const double f = sc.fosval;
  // Zero serves as the mark that no factor has been computed.
  if (f != 0.0)
    PAGELINE(" Factor of Safety: " + ff::X(1) + ff::F(f, 5, 2));
  else
    PAGELINE(" Factor of Safety not calculated ");
}

// A registry path, straight to the console (neither the log nor the front end see it).
void PrintSettingPath(const char* name) {
  std::string value;
  std::string field(80, ' ');
  // A missing value or one longer than 80 characters leaves the field blank, so the brackets hold
  // 80 columns either way.
  if (QuerySettingValue(name, value) && value.size() <= 80) field = txt::Pad(value, 80);
  ConWrite(std::string(name) + "=[" + field + "]\n");
}

// Extra grid variable n at token k (k moves past "zone" when it follows).
void PrintExtra(Real* A, int32_t* IA, int& k, int32_t n, int32_t i1, int32_t i2, int32_t j1,
                int32_t j2) {
  int m = 0;
  KWMATCH("zone %", k + 1, m);
  bool gridpoint = true;
  // With "zone" the bounds are cut to the zones; without it they are converted to grid point
  // bounds, which the variable needs by default.
  if (tok.badtok == 0) {
    ++k;
    gridpoint = false;
    i2 = std::min(i2, grd.izones);
    j2 = std::min(j2, grd.jzones);
  } else {
    const SelectionGridPoints pts = GridPointBounds(i2, j2);
    i2 = pts.i2;
    j2 = pts.j2;
  }
  CLRERR();
  // The variables occupy consecutive words and selectors count from 1: with ofextra 50, variable 1
  // is selector 50 and variable 3 is 52.
  const int32_t sel = cfg.ofextra + n - 1;  // selector of the variable's word
  const std::string title = "Extra # " + ff::I(n, 2) + ff::X(2);
  // IJTABLE prints a value only where the code word is 0, and YFORCE may still hold marks from an
  // earlier listing such as hyst.
  for (int32_t j = 1; j <= grd.jzones + 1; ++j)
    for (int32_t i = 1; i <= grd.izones + 1; ++i) IA[GPREC(i, j) + gw::YFORCE] = 0;
  PROFPARS(A, IA, k);
  if (ERRFLG()) return;
  if (ppl.valid)
    PROFLIST(A, IA, sel, gridpoint ? 1 : 0, title);
  else
    IJTABLE(A, IA, title, sel, gw::YFORCE + 1, i1, i2, j1, j2);
}

// A word that is no PRINT keyword. Returns false when the command must end.
bool PrintOther(Real* A, int32_t* IA, int& k, bool noGrid, int32_t i1, int32_t i2, int32_t j1,
                int32_t j2) {
  CLRERR();
  // The order of the attempts decides what a name means: the first routine that accepts it prints
  // it. TALO items come before the grid test because they can be listed without a grid.
  TLIST(A, IA, k);
  if (ERRFLG()) return false;
  if (tok.badtok == 0) return true;
  if (noGrid) {
    RAISE(err::kNoGrid);
    return false;
  }
  GRIDVLST(A, IA, k, i1, i2, j1, j2);
  if (ERRFLG()) return false;
  if (tok.badtok == 0) return true;
  PROPLST(A, IA, k, i1, i2, j1, j2);
  if (tok.badtok == 0) return true;
  int32_t n = 0;
  EXVARTOK(A, IA, k, n);
  if (tok.badtok) {
    // An error already raised by EXVARTOK is kept; only a word that nothing recognised becomes a
    // bad keyword.
    if (!ERRFLG()) {
      tok.lstarg = k - 1;
      RAISE(err::kBadKeyword);
    }
    return false;
  }
  PrintExtra(A, IA, k, n, i1, i2, j1, j2);
  return true;
}

void PrintItems(Real* A, int32_t* IA) {
  int32_t i1 = 0, i2 = 0, j1 = 0, j2 = 0, first = 40;
  bool noGrid = false;
  RNGPARSE(A, IA, i1, i2, j1, j2, first, 0);
  if (ERRFLG()) {
    // Only the missing grid is forgiven, so that items such as version or memory still print. The
    // fact is remembered in noGrid for the words that do need a grid.
    if (errs.iercod != err::kNoGrid) return;
    errs.ierflg = 0;
    errs.iercod = 0;
    noGrid = true;
    first = 40;
  }
  for (int k = 2;; ++k) {
    if (ERRFLG()) return;
    // Tokens from first on belong to the range, so the items end here.
    if (k >= first) {
      PAGELINE(" ");
      return;
    }
    int word = 0;
    KWGET(kPrintDict, k, word);
    if (tok.nomore) {
      // Running out of words at the second token means that PRINT was given nothing to print;
      // later it is the normal end.
      if (k == 2)
        RAISE(err::kMissingParameter);
      else
        PAGELINE(" ");
      return;
    }
    if (tok.badtok) {
      if (!PrintOther(A, IA, k, noGrid, i1, i2, j1, j2)) return;
      continue;
    }
    switch (word) {
      case kTable: PRTABLE(A, IA, k); break;
      case kMemory: PrintMemory(); break;
      case kApply: PRAPPLY(A, IA, 1); break;
      case kLimits: PrintLimits(); break;
      case kStructures: PRSTRUC(A, IA, k); break;
      case kInterface:
      case kIface: PRINTFC(A, IA, k); break;
      case kAttach: PRATTACH(A, IA); break;
      case kInformation: PRINFO(A, IA, k); break;
      case kCreep: PrintCreep(A, IA); break;
      case kTrack: TRKLIST(A, IA); break;
      case kHistory: HISLIST(A, IA); break;
      case kFluid: PRFLUID(A, IA); break;
      case kVersion: PrintVersion(k); break;
      case kPiles: PRPILE(A, IA); break;
      case kHinges: PRHINGE(A, IA); break;
      case kLabel: PRLABEL(A, IA); break;
      case kGroup: GRPLIST(A, IA); break;
      case kModel: PrintModelCatalogue(A, IA, 0); break;
      case kFos: PrintFos(); break;
      case kDravpath: PrintSettingPath("dravpath"); break;
      case kJrepath: PrintSettingPath("jrepath"); break;
      case kHyst:
        HYSPRINT(A, IA, k, i1, i2, j1, j2);
        if (ERRFLG()) return;
        break;
      default: break;
    }
  }
}

}  // namespace

void PRINTCMD(Real* A, int32_t* IA) {
  // PAGECLR follows on every path, because PrintItems reports errors through flags and simply
  // returns.
  PrintItems(A, IA);
  PAGECLR();
}
