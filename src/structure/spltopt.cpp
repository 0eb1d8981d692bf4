// The option words of the structure plot item.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>

#include "frame/errors.h"
#include "frame/keywords.h"
#include "frame/tokens.h"
#include "graphics/screen.h"
#include "plot/plot.h"
#include "structure/splot.h"

namespace {

// Reads one structure plot option as a type word, an option word, "not" and one or two structure
// numbers, in that order. The two dictionaries are tried on overlapping tokens, so a word spelled
// out in full as an option is kept away from the type match. After a match the badtok flag decides
// whether the part was there, and k advances only then.
bool OptionWordInFull(std::string_view t) {
  std::string low(t);
  for (char& c : low) c = char(std::tolower(static_cast<unsigned char>(c)));
  std::string_view d = kStructPlotOptionDictionary;
  for (size_t at = 0; at < d.size();) {
    const size_t end = std::min(d.find(' ', at), d.size());
    if (d.substr(at, end - at) == low) return true;
    at = end + 1;
  }
  return false;
}

}  // namespace

void SPLTOPT(Real* A, int32_t* IA, int32_t& k, int32_t* opt) {
  int32_t& idlo = opt[1];
  int32_t& idhi = opt[2];
  int n = 0;
  if (ISHELP(k)) {
    KWGET(kStructPlotTypeDictionary, k, n);
    DICTHELP(kStructPlotOptionDictionary, k, 0);
    return;
  }
  // "line" is an option word written out, not the type "liner" abbreviated.
  tok.badtok = 1;
  if (!OptionWordInFull(TOKEN(k))) KWMATCH(kStructPlotTypeDictionary, k, n);
  if (tok.badtok == 0) {
    plmod.istsel = n;
    ++k;
  }
  KWMATCH(kStructPlotOptionDictionary, k, n);
  if (tok.badtok == 0) {
    // Words 24 (line) and 27 (profile) switch the mode and leave opt[0] alone; 23 (sbond) shares
    // code 6 with bond.
    if (n == 24 || n == 27) {
      plps.iline = 1;
      scrf.igraph = 1;
    } else {
      opt[0] = n == 23 ? 6 : n;
    }
    ++k;
  }
  bool negate = false;
  KWMATCH("not %", k, n);
  if (tok.badtok == 0) {
    negate = true;
    ++k;
  }
  CLRERR();
  int32_t v = 0;
  if (GETINT(A, IA, k, v) != 0) {
    // The options end here (the getter left badtok or nomore).
    errs.iercod = 0;
    if (plmod.istsel == 0) tok.badtok = 1;
  } else {
    idlo = negate ? -v : v;
    ++k;
    int32_t w = 0;
    if (GETINT(A, IA, k, w) != 0) {
      errs.iercod = 0;
      tok.badtok = 0;
      tok.nomore = 0;
      --k;
    } else {
      idhi = w;
      // Reversed bounds are put in order with the sign kept on idlo: "not 5 2" gives idlo -2 and
      // idhi 5.
      if (std::abs(idlo) > idhi) {
        const int32_t lo = std::abs(idhi), hi = std::abs(idlo);
        idhi = hi;
        idlo = negate ? -lo : lo;
      }
    }
  }
  // Line mode needs a positive idlo, so a negated number is refused.
  if (plps.iline != 0 && idlo < 1) RAISE(err::kStructPlotId);
}
