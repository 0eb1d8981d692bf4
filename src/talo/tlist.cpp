// PRINT of TALO: symbols with their values, symbol records, p-code, optimized functions,
// CASE tables, TALO-written models, the TALOCALL table, and one symbol by its name.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/keywords.h"
#include "frame/pager.h"
#include "frame/tokens.h"
#include "records/gpb.h"
#include "talo/symtab.h"
#include "talo/talo.h"
#include "talo/talostate.h"
#include "talo/talostr.h"
#include "talo/texec.h"

// Turns one command word into printed lines. TLIST matches the word against a fixed dictionary and
// calls one list walker, or, when no keyword matches, looks the word up as a symbol and has
// TSYMPRT print it. The walkers follow links stored as indices in IA, starting from heads kept in
// mp or tls, and write through PAGELINE; TLIST calls PAGECLR once a listing is done. A and IA are
// read with the same indices, and a type word decides which of the two holds a value. The walkers
// leave the lists unchanged, but printing a function symbol executes its code first.
static bool TWILDMAT(const std::string& name, const std::string& pattern);

namespace {

constexpr std::string_view kListDictionary = "-pc -sym talo -o -t -u $talo tc talocall %";
// The values are the 1-based positions of the words in kListDictionary, so a word added or moved
// there must be added or moved here too.
enum ListWord { kPcode = 1, kSymbols, kTalo, kOptimized, kCaseTables, kModels, kDollarTalo,
                kTc, kTalocall };

constexpr int kPerLine = 8;

// Walks of the lists are bounded by the used part of the array.
int32_t WalkMax() { return mp.mfree; }

std::string Sci(double v, int w, int d) { return ff::E(v, w, d, 1); }

// Value of a symbol record in 12 columns, a real in scientific form.
std::string RecordValue(const Real* A, const int32_t* IA, int32_t sym) {
  if (IA[sym + tsym::TYPE] == tvt::REAL) return Sci(A[sym + tsym::VALUE], 12, 4);
  return ff::I(IA[sym + tsym::VALUE], 12);
}

void ListValues(Real* A, int32_t* IA, bool dollar, const std::string& pattern, bool narrowed) {
  PAGELINE(ff::X(10) + "TALO symbols ...");
  PAGELINE(ff::X(24) + "Value    Name");
  PAGELINE(ff::X(24) + "-----    ----");
  // The step budget ends the walk even if a damaged link makes the chain loop.
  int32_t steps = WalkMax();
  for (int32_t s = mp.isypnt; s > 0 && steps-- > 0; s = IA[s + tsym::LINK]) {
    const std::string name = TaloName(IA, s);
    // A name starting with '$' is listed only for $talo, other names only for talo; an empty name
    // counts as having no '$'.
    if ((!name.empty() && name[0] == '$') != dollar) continue;
    if (narrowed && !TWILDMAT(name, pattern)) continue;
    std::string line = "  ";
    const int32_t header = IA[s + tsym::FUNC];
    if (header == 0) {
      // Fifteen blanks match the six-character tag plus the nine of "function)", which keeps the
      // value column aligned.
      line += ff::X(6) + ff::X(9);
    } else {
      const int32_t kind = IA[header + tfun::KIND];
      line += kind == tfun::WHILESTEP ? " (w_s " : kind == tfun::CONSTMODEL ? " (c_m " : "     (";
      line += "function)";
    }
    switch (IA[s + tsym::TYPE]) {
      case tvt::REAL: line += Sci(A[s + tsym::VALUE], 12, 4); break;
      // The text is 12 characters wide, like the numbers it stands in for.
      case tvt::STRING: line += "  - string -"; break;
      case tvt::ARRAY: line += "   - array -"; break;
      default: line += ff::I(IA[s + tsym::VALUE], 12); break;
    }
    line += ff::X(4) + name.substr(0, 35);
    PAGELINE(line);
  }
}

void ListSymbolRecords(Real* A, int32_t* IA) {
  PAGELINE(ff::X(10) + "--- symbols ---");
  int32_t steps = WalkMax();
  for (int32_t s = mp.isypnt; s > 0 && steps-- > 0; s = IA[s + tsym::LINK])
    PAGELINE(" " + ff::I(s, 8) + ff::I(IA[s + tsym::FUNC], 8) + RecordValue(A, IA, s) + "  " +
             TaloName(IA, s));
}

void ListPcode(int32_t* IA) {
  PAGELINE(ff::X(10) + "--- P-code ---");
  int32_t steps = WalkMax();
  for (int32_t n = mp.ipcpnt; n > 0 && steps-- > 0; n = IA[n + tnode::LINK]) {
    PAGELINE(" " + ff::I(n, 8) + ff::I(IA[n + tnode::OPCODE], 3) + ff::I(IA[n + tnode::AKIND], 7) +
             ff::I(IA[n + tnode::AVAL], 7) + "  " + ff::I(IA[n + tnode::BKIND], 7) +
             ff::I(IA[n + tnode::BVAL], 7) + "  " + ff::I(IA[n + tnode::RKIND], 7) +
             ff::I(IA[n + tnode::RVAL], 7) + "  " + ff::I(IA[n + tnode::WHOLE], 3));
  }
}

bool IsHeader(const int32_t* IA, int32_t n) { return IA[n + tnode::OPCODE] == topc::HEADER; }

void ListOptimized(Real* A, int32_t* IA) {
  PAGELINE(" O-code:");
  int32_t steps = WalkMax();
  // Headers lie in the same chain as the other p-code nodes, so the opcode is tested before a tfun
  // field is read.
  for (int32_t n = mp.ipcpnt; n > 0 && steps-- > 0; n = IA[n + tnode::LINK])
    if (IsHeader(IA, n) && IA[n + tfun::COMPACT] != 0)
      TFNNAME(A, IA, std::abs(IA[n + tfun::SYMBOL]));
}

// Numbers, eight to a line after the given lead.
void Rows(const std::string& lead, const std::string& indent, int32_t count,
          const auto& item) {
  std::string line = lead;
  for (int32_t i = 0; i < count; ++i) {
    // A full line is printed only when another item follows: 8 items give one line, 10 give lines
    // of 8 and 2. With no items the lead is still printed, by the call after the loop.
    if (i > 0 && i % kPerLine == 0) {
      PAGELINE(line);
      line = indent;
    }
    line += ff::I(item(i), 8);
  }
  PAGELINE(line);
}

void ListCaseTables(int32_t* IA) {
  int32_t steps = WalkMax();
  for (int32_t n = mp.ipcpnt; n > 0 && steps-- > 0; n = IA[n + tnode::LINK]) {
    if (IA[n + tnode::OPCODE] != topc::BRANCH || IA[n + tnode::BR_TEST] != ttest::CASE) continue;
    const int32_t table = IA[n + tnode::CASE_TABLE];
    PAGELINE("   CASE table " + ff::I(table, 8));
    // The table is indexed by the case value from 0 to CASE_MAX, hence the + 1: a maximum of 9
    // prints ten entries.
    if (table > 0)
      Rows(" ", " ", IA[n + tnode::CASE_MAX] + 1, [&](int32_t v) { return IA[table + v]; });
  }
}

void ListModels(int32_t* IA) {
  int32_t steps = WalkMax();
  for (int32_t m = mp.iumpnt; m > 0 && steps-- > 0; m = IA[m + tmodel::LINK]) {
    PAGELINE(" Header" + ff::I(m, 8) + ff::I(IA[m + tmodel::NUMBER], 8) +
             ff::I(IA[m + tmodel::NPROPS], 8) + ff::I(IA[m + tmodel::HEADER], 8));
    // The properties draw on the same step budget as the models, so the two nested walks together
    // stay bounded.
    for (int32_t p = IA[m + tmodel::PROPS]; p > 0 && steps-- > 0; p = IA[p + tlprop::LINK])
      PAGELINE(ff::X(10) + ff::I(p, 8) + ff::I(IA[p + tlprop::MODEL], 8) + "  " +
               ff::I(IA[p + tlprop::SLOT], 4) + ff::I(IA[p + tlprop::NLEN], 4));
  }
}

void ListTalocall(int32_t* IA) {
  PAGELINE(" Talocall number       Function name");
  PAGELINE(" ---------------       -------------");
  int32_t steps = WalkMax();
  for (int32_t point = 0; point < kTalocallPoints; ++point) {
    // An entry is two words: the link to the next entry, then the index of the function header.
    // One budget covers the chains of all the points.
    for (int32_t e = tls.saved.italcl[point]; e > 0 && steps-- > 0; e = IA[e]) {
      // The symbol word may be negative, so its magnitude is the index; 0 means no symbol and
      // prints a blank name.
      const int32_t sym = std::abs(IA[IA[e + 1] + tfun::SYMBOL]);
      const std::string name = sym > 0 ? TaloName(IA, sym) : std::string();
      PAGELINE(ff::X(6) + ff::I(point, 10) + ff::X(7) + name.substr(0, 35));
    }
  }
}

// Integer value after " =": its width grows with its magnitude.
std::string IntegerField(int32_t v) {
  // Widening to 64 bits first keeps the magnitude of the most negative 32-bit integer from
  // overflowing.
  const int64_t m = std::llabs(static_cast<int64_t>(v));
  // The widths leave room for a sign and a blank: 42 takes 4 columns, -1234 takes 6, 999999 takes
  // 8, and 1000000 jumps to 18.
  const int w = m < 100 ? 4 : m < 10000 ? 6 : m < 1000000 ? 8 : 18;
  return ff::I(v, w);
}

}  // namespace

// The pattern of the word after token k when it holds '*': the characters before the '*'
// (k then names that word); false, k unchanged, otherwise.
static bool TWILDRNG(int& k, std::string& pattern) {
  const std::string_view t = TOKEN(k + 1);
  const size_t star = t.find('*');
  if (star == std::string_view::npos) return false;
  pattern.clear();
  // Characters after the '*' are ignored, so "AB*C" gives "ab". A lone '*' gives an empty pattern,
  // which matches every name.
  for (char c : t.substr(0, star))
    pattern += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  ++k;
  return true;
}

// True when the name begins with the pattern.
static bool TWILDMAT(const std::string& name, const std::string& pattern) {
  // The comparison is case-sensitive, and a name shorter than the pattern does not match.
  return name.compare(0, pattern.size(), pattern) == 0;
}

// Prints one symbol (a function is run first).
static void TSYMPRT(Real* A, int32_t* IA, int32_t sym) {
  if (sym <= 0) return;
  // The run comes before the type and value are read below, so the printed value is the one it
  // leaves behind.
  if (int32_t node = IA[sym + tsym::FUNC]; node != 0) {
    int32_t suspended = 0;
    TEXEC(A, IA, node, suspended, 0);
    // A suspended run is reported here unless an error is already flagged; with the flag set, no
    // value is printed.
    if (suspended != 0 && !ERRFLG()) TCMDERR(A, IA);
    if (ERRFLG()) return;
  }
  // The cut to 40 characters also keeps the unsigned 59 - name.size() below from wrapping around.
  const std::string name = TaloName(IA, sym).substr(0, 40);
  const std::string line = " " + name;
  switch (IA[sym + tsym::TYPE]) {
    case tvt::INTEGER: PAGELINE(line + " =" + IntegerField(IA[sym + tsym::VALUE])); break;
    case tvt::REAL: PAGELINE(line + " = " + Sci(A[sym + tsym::VALUE], 11, 3)); break;
    case tvt::STRING: {
      const std::string text = TaloStringText(IA, IA[sym + tsym::VALUE]);
      // With a 9-character name, a text of up to 50 characters stays on the name's line; a longer
      // one goes to a line of its own, cut to 76 characters.
      if (text.size() > 59 - name.size()) {
        PAGELINE(line + " = ");
        PAGELINE(" '" + text.substr(0, 76) + "'");
      } else {
        PAGELINE(line + " = '" + text + "'");
      }
      break;
    }
    case tvt::ARRAY: {
      PAGELINE(line);
      const int32_t h = IA[sym + tsym::VALUE];
      const std::string lead = "   - array of dimensions: ";
      // The indent is as long as the lead, so further dimensions line up under the first eight.
      Rows(lead, ff::X(static_cast<int>(lead.size())), IA[h + tarr::NDIM],
           [&](int32_t m) { return IA[h + tarr::DIM + m]; });
      break;
    }
    default: PAGELINE(line + " = * undefined *"); break;
  }
}

void TLIST(Real* A, int32_t* IA, int& k) {
  int n = 0;
  KWGET(kListDictionary, k, n);
  if (tok.nomore) return;
  // A zero badtok means the word was a keyword and n is its position; otherwise it is tried as a
  // symbol name below.
  if (tok.badtok == 0) {
    std::string pattern;
    switch (n) {
      case kPcode: ListPcode(IA); break;
      case kSymbols: ListSymbolRecords(A, IA); break;
      case kTalo:
      case kDollarTalo: {
        // Only these two lists accept a pattern; TWILDRNG moves k past it when there is one.
        const bool narrowed = TWILDRNG(k, pattern);
        ListValues(A, IA, n == kDollarTalo, pattern, narrowed);
        break;
      }
      case kOptimized: ListOptimized(A, IA); break;
      case kCaseTables: ListCaseTables(IA); break;
      case kModels: ListModels(IA); break;
      // Reached by both tc and talocall, which are synonyms.
      default: ListTalocall(IA); break;
    }
    PAGECLR();
    return;
  }
  // Saved before the symbol lookup so that a failed lookup can put it back.
  const int32_t nomore = tok.nomore;
  int32_t sym = 0;
  TSYMTOK(A, IA, k, sym);
  if (sym != 0) {
    TSYMPRT(A, IA, sym);
    PAGECLR();
    return;
  }
  // Neither keyword nor symbol: the end-of-input state is restored and the word is marked as bad
  // for the caller.
  tok.nomore = nomore;
  tok.badtok = 1;
}
