// Conversions between TALO strings and numbers, file names, fields and command tokens.
#include <algorithm>

#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "talo/talostr.h"

// Strings are copied into a new record. Numbers are formatted to a field of 15 columns and then
// lose their leading blanks. A precision of 5 gives 2 blanks and a 13-column E field with 5
// decimals; above 7 counts as 7, and 0 or less gives 4 decimals.
int32_t TTOSTR(Real* A, int32_t* IA, const TaloValue& v, int32_t precision) {
  if (v.type == tvt::STRING) return TSTRCOPY(A, IA, v.ival);
  std::string field;
  if (v.type == tvt::REAL) {
    if (precision <= 0) {
      field = ff::X(3) + ff::E(v.rval, 12, 4, 1);
    } else {
      const int g = std::min(precision, 7);
      field = ff::X(7 - g) + ff::E(v.rval, g + 8, g, 1);
    }
  } else {
    field = ff::I(v.ival, 15);
  }
  const size_t first = field.find_first_not_of(' ');
  return TaloStringMake(A, IA, first == std::string::npos ? "0" : field.substr(first));
}

// An empty string returns 1 and leaves strarg as it was.
int TSTRFNAM(Real*, int32_t* IA, int32_t s) {
  const std::string text = TaloStringText(IA, s);
  if (text.empty()) return 1;
  tok.strarg = txt::Pad(txt::Pad(text, 32), kLineCols);
  return 0;
}

// The field always comes back n characters wide: shorter text is filled with blanks, longer text
// is cut. An empty string returns 1 with a blank field.
int TSTRFLD(Real*, int32_t* IA, int32_t s, std::string& field, int n) {
  field.assign(static_cast<size_t>(std::max(n, 0)), ' ');
  const std::string text = TaloStringText(IA, s);
  if (text.empty()) return 1;
  field.replace(0, std::min(text.size(), field.size()), text.substr(0, field.size()));
  return 0;
}

int32_t TFLDSTR(Real* A, int32_t* IA, std::string_view field, int n) {
  field = field.substr(0, static_cast<size_t>(std::max(n, 0)));
  // Blanks and quotes are stripped from both ends only, so " 'a b' " becomes "a b". A field of
  // nothing else gives string index 0.
  const size_t first = field.find_first_not_of(" '");
  if (first == std::string_view::npos) return 0;
  const size_t last = field.find_last_not_of(" '");
  return TaloStringMake(A, IA, field.substr(first, last - first + 1));
}

TaloValue TSTRPARS(Real* A, int32_t* IA, int t, int32_t s, int mode, int c1, int c2) {
  // The string takes the place of the command line; the command's own tokens come back.
  const TokenStore kept = tok;
  // Kept apart from the token store because trying a token as a number may change the pending
  // code.
  const int32_t keptCode = errs.iercod;
  const std::string line = txt::Pad(TaloStringText(IA, s), kLineCols);
  tok.inplin = line;
  if (mode == 2) {
    // Columns are limited to the line, and token 1 is laid over them by hand: columns 3 to 7 give
    // starts 3 and 8, the second being one past the end. A reversed range gives no token.
    const int first = std::clamp(c1, 1, kLineCols);
    const int last = std::clamp(c2, 1, kLineCols);
    tok.toktxt = line;
    tok.ntoken = last >= first ? 1 : 0;
    tok.itokst[1] = first;
    tok.itokst[2] = last >= first ? last + 1 : first;
    t = 1;
  } else {
    tok.icontp = 0;
    tok.icontn = 0;
    TOKENIZE(A, IA);
  }
  TaloValue v;  // a missing token: the integer 0
  const std::string word(TOKEN(t));
  if (!ERRFLG() && !word.empty()) {
    int32_t i = 0;
    double r = 0.0;
    tok.badtok = 0;
    tok.nomore = 0;
    // The tries go from narrowest to widest: integer, real, then string. The failure marks of one
    // try must be cleared before the next. Mode 1 returns only the kind found: 1, 2 or 3, and 0
    // for a missing token.
    if (GETINT(A, IA, t, i) == 0) {
      v.ival = mode == 1 ? 1 : i;
    } else {
      tok.badtok = 0;
      tok.nomore = 0;
      if (!ERRFLG() && GETREAL(A, IA, t, r) == 0) {
        if (mode == 1) {
          v.ival = 2;
        } else {
          v.type = tvt::REAL;
          v.rval = r;
        }
      } else if (!ERRFLG()) {
        if (mode == 1) {
          v.ival = 3;
        } else {
          v.type = tvt::STRING;
          v.ival = TaloStringMake(A, IA, word);
        }
      }
    }
  }
  tok = kept;
  // A raised error must reach the caller, so the old code is put back only when there is none.
  if (!ERRFLG()) errs.iercod = keptCode;
  return v;
}
