// Line tokenizer and argument getters.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/hooks.h"
#include "frame/text.h"
#include "frame/tokens.h"

// Tokens lie back to back in toktxt, and itokst holds their 1-based starts, so a token ends where
// the next begins. "SET LOG" is stored as "SETLOG" with starts 1 and 4 and end mark 7. An empty
// view means there is no such token.
std::string_view TOKEN(int k) {
  if (k < 1 || k > tok.ntoken || k > 399) return {};
  int b = tok.itokst[k];
  int e = tok.itokst[k + 1];
  if (b < 1 || e <= b || e - 1 > static_cast<int>(tok.toktxt.size())) return {};
  return std::string_view(tok.toktxt).substr(b - 1, e - b);
}

std::string STRARGTXT() {
  return txt::TrimRight(std::string_view(tok.strarg).substr(0, std::clamp(tok.lenarg, 0, 80)));
}

bool DELIMCHK(char c) {
  return c == ' ' || c == ',' || c == '=' || c == ')' || c == '(' || c == '\t' || c == '\0';
}

// Appends the tokens of one input line to toktxt. When icontp is set, the counts and text of the
// earlier lines are kept and numbering goes on from them; otherwise everything starts afresh. An
// '&' sets icontn, which is not cleared here.
void TOKENIZE(Real*, int32_t*) {
  if (tok.icontp == 0) {
    tok.badtok = 0;
    tok.lenarg = 0;
    tok.ntoken = 0;
    tok.itxlen = 0;
    std::fill(std::begin(tok.itokst), std::end(tok.itokst), 0);
    tok.toktxt.assign(2000, ' ');
  } else if (tok.toktxt.size() < 2000) {
    tok.toktxt.resize(2000, ' ');
  }
  // Characters from column 81 on are dropped here; CommandPastColumn can tell whether a line has
  // command text that far out.
  std::string line = txt::Pad(tok.inplin, 80);
  int pos = tok.itxlen + 1;  // next write position in toktxt, 1-based
  int col = 0;
  bool quote = false;
  for (;;) {
    while (col < 80 && DELIMCHK(line[col])) ++col;
    if (col >= 80) break;
    char c = line[col];
    if (c == ';') break;
    // A '*' opens a comment only where a token would start and no '.' follows; inside a token it
    // is ordinary text.
    if (c == '*' && !(col + 1 < 80 && line[col + 1] == '.')) break;
    if (c == '&') {
      tok.icontn = 1;
      break;
    }
    ++tok.ntoken;
    if (tok.ntoken > kMaxTokens) {
      RAISE(err::kTooManyParams);
      return;
    }
    tok.itokst[tok.ntoken] = pos;
    bool lineEnd = false;
    while (col < 80) {
      c = line[col];
      // Between quotes, delimiters and ';' are plain characters, so 'a b' stays one token; the
      // quote marks are stored with it.
      if (!quote && DELIMCHK(c)) {
        ++col;
        break;
      }
      if (!quote && c == ';') {
        lineEnd = true;
        break;
      }
      if (c == '\'') quote = !quote;
      if (pos >= 2000) {
        RAISE(err::kTooManyChars);
        return;
      }
      tok.toktxt[pos - 1] = c;
      ++pos;
      ++col;
    }
    if (lineEnd) break;
  }
  // The end mark of the last token, without which TOKEN could not measure it.
  tok.itokst[tok.ntoken + 1] = pos;
  if (quote) {
    RAISE(err::kMissingQuote);
    return;
  }
  tok.itxlen = pos - 1;
  // Once the command is complete, inplin holds the packed token text instead of the raw line.
  if (tok.icontn == 0) tok.inplin = tok.toktxt.substr(0, 80);
}

// Follows the token rules of TOKENIZE on a line of any length without storing anything. With cols
// 5, "SET LOG" gives true at the 'O', which has index 5. open becomes true only when the scan
// reaches the line's end with no comment, ';' or '&' stopping it.
bool CommandPastColumn(std::string_view line, size_t cols, bool& open) {
  const size_t n = line.size();
  size_t col = 0;
  bool quote = false;
  open = false;
  for (;;) {
    while (col < n && DELIMCHK(line[col])) ++col;
    if (col >= n) {
      open = true;
      return false;
    }
    const char c = line[col];
    if (c == ';' || (c == '*' && !(col + 1 < n && line[col + 1] == '.'))) return false;
    if (c == '&') return col >= cols;
    for (; col < n; ++col) {
      const char t = line[col];
      if (!quote && DELIMCHK(t)) break;
      if (!quote && t == ';') return false;
      if (t == '\'') quote = !quote;
      if (col >= cols) return true;
    }
  }
}

// Unlike CommandPastColumn, this treats '*' and '&' as text; only a ';' outside quotes ends the
// scan, and blanks and tabs past the column do not count.
bool TextPastColumn(std::string_view line, size_t cols, bool& open) {
  bool quote = false;
  open = false;
  for (size_t col = 0; col < line.size(); ++col) {
    const char c = line[col];
    if (!quote && c == ';') return false;
    if (c == '\'') quote = !quote;
    if (col >= cols && c != ' ' && c != '\t') return true;
  }
  open = true;
  return false;
}

// Looks at the first non-blank character only; a field of blanks sets nomore.
static int ISNAME(std::string_view field) {
  for (char c : field) {
    if (c == ' ') continue;
    return ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') ? 1 : 0;
  }
  tok.nomore = 1;
  return 0;
}

static int ISREAL(std::string_view field) {
  return field.find_first_of(".Ee") != std::string_view::npos ? 1 : 0;
}

void CLRERR() {
  tok.nomore = 0;
  tok.badtok = 0;
  errs.iercod = 0;
  errs.ierflg = 0;
  errs.iername[0] = '\0';
}

// Puts token k right-justified into the 20-character numfld, keeping the first 20 characters of a
// longer token. nomore tells whether the token was missing.
static void TOKFLD(int k) {
  tok.lstarg = k - 1;
  tok.numfld.assign(20, ' ');
  std::string_view t = TOKEN(k);
  if (t.empty()) {
    tok.nomore = 1;
    return;
  }
  size_t n = std::min<size_t>(t.size(), 20);
  tok.numfld.replace(20 - n, n, t.substr(0, n));
  tok.nomore = 0;
}

namespace {

int32_t SymbolInt(Real* A, int32_t* IA, int k) {
  int32_t sym = 0;
  hooks.talo.symbolOfToken(A, IA, k, sym);
  // With badtok set there is no symbol to read, so the value is 0 and the caller must check the
  // flag.
  if (tok.badtok) return 0;
  int32_t v = 0;
  hooks.talo.symbolInt(A, IA, sym, v);
  return v;
}

double SymbolReal(Real* A, int32_t* IA, int k) {
  int32_t sym = 0;
  hooks.talo.symbolOfToken(A, IA, k, sym);
  if (tok.badtok) return 0.0;
  double v = 0.0;
  hooks.talo.symbolReal(A, IA, sym, v);
  return v;
}

// Outcome of a getter: a missing token stores code 8, a bad one badCode; 1 for either.
int GetterCode(err::Code badCode) {
  // A missing token is tested first, so it takes precedence over a bad one; on success iercod is
  // left alone.
  if (tok.nomore) {
    errs.iercod = err::kMissingParameter;
    return 1;
  }
  if (tok.badtok) {
    errs.iercod = badCode;
    return 1;
  }
  return 0;
}

}  // namespace

int32_t TOKINT(Real* A, int32_t* IA, int k) {
  // A badtok left from an earlier token skips the number reading altogether; ArgInt and ArgReal
  // clear it before they call.
  if (tok.badtok) return SymbolInt(A, IA, k);
  TOKFLD(k);
  if (ISNAME(tok.numfld)) return SymbolInt(A, IA, k);
  if (tok.nomore) return 0;
  // "1e3" or "2." is marked bad here instead of being cut to an integer.
  if (ISREAL(tok.numfld)) {
    tok.badtok = 1;
    return 0;
  }
  long long v = 0;
  // Text that is neither a name nor a number gets a last try as a symbol.
  if (ff::ReadInt(tok.numfld, v)) return static_cast<int32_t>(v);
  return SymbolInt(A, IA, k);
}

double TOKREAL(Real* A, int32_t* IA, int k) {
  if (tok.badtok) return SymbolReal(A, IA, k);
  TOKFLD(k);
  if (ISNAME(tok.numfld)) return SymbolReal(A, IA, k);
  double v = 0.0;
  if (!ff::ReadReal(tok.numfld, v)) return SymbolReal(A, IA, k);
  // A number beyond the range of the stored reals is no number.
  if (!std::isfinite(static_cast<Real>(v))) {
    tok.badtok = 1;
    return 0.0;
  }
  return v;
}

// Returns 0 on success and 1 on failure; value is written in both cases.
int GETINT(Real* A, int32_t* IA, int k, int32_t& value) {
  value = TOKINT(A, IA, k);
  return GetterCode(err::kBadInteger);
}

int GETREAL(Real* A, int32_t* IA, int k, double& value) {
  value = TOKREAL(A, IA, k);
  return GetterCode(err::kBadNumber);
}

#ifdef MURA_SINGLE
int GETREAL(Real* A, int32_t* IA, int k, float& value) {
  double v = 0.0;
  int r = GETREAL(A, IA, k, v);
  value = static_cast<float>(v);
  return r;
}
#endif

// The result is turned round from GETREAL: true means success. Stale flags are cleared first, and
// a failure also sets ierflg.
bool ArgReal(Real* A, int32_t* IA, int k, double& value) {
  tok.nomore = 0;
  tok.badtok = 0;
  if (GETREAL(A, IA, k, value) == 0) return true;
  errs.ierflg = 1;
  return false;
}

bool ArgInt(Real* A, int32_t* IA, int k, int32_t& value) {
  tok.nomore = 0;
  tok.badtok = 0;
  if (GETINT(A, IA, k, value) == 0) return true;
  errs.ierflg = 1;
  return false;
}

void STRARG(Real* A, int32_t* IA, int k) {
  tok.strarg.assign(80, ' ');
  tok.lenarg = 0;
  if (k < 1) return;
  std::string_view t = TOKEN(k);
  if (t.empty()) return;
  int n = std::min<int>(static_cast<int>(t.size()), 80);
  tok.lenarg = n;
  if (t[0] == '@') {
    // The '@' itself is left out: a token "@AB" starting at 10 gives first 11 and last 12.
    int first = tok.itokst[k] + 1;
    int last = tok.itokst[k + 1] - 1;
    hooks.talo.stringText(A, IA, first, last, 1);
    if (tok.badtok == 0) return;
    // A failed string lookup is no error: the flag is cleared and the token is taken literally,
    // '@' included, with its length restored.
    tok.badtok = 0;
    tok.lenarg = n;
  }
  tok.strarg.replace(0, n, t.substr(0, n));
}

// Joins the tokens from k on with single blanks, and leaves k on the token that stopped it: a
// missing one, a quoted one or an '@' string that was found. MY JOB 'x' gives "MY JOB", lenarg 6
// and k at 'x'.
void RESTARG(Real* A, int32_t* IA, int& k) {
  tok.strarg.assign(80, ' ');
  int joined = 0;
  bool first = true;
  for (;; ++k) {
    std::string_view t = TOKEN(k);
    if (t.empty()) break;
    if (t[0] == '@') {
      hooks.talo.stringText(A, IA, tok.itokst[k] + 1, tok.itokst[k + 1] - 1, 1);
      if (tok.badtok == 0) return;
      tok.badtok = 0;
    }
    if (t[0] == '\'') {
      tok.lenarg = joined;
      return;
    }
    std::string piece = first ? std::string(t) : " " + std::string(t);
    first = false;
    for (char c : piece) {
      // Text beyond 80 characters is dropped, yet k still moves on over the remaining tokens.
      if (joined >= 80) break;
      tok.strarg[joined++] = c;
    }
  }
  tok.lenarg = joined;
}

// lenarg counts the token's characters, up to 80, even when the field is shorter; a missing token
// gives a blank field and 0.
void TOKCOPY(Real*, int32_t*, int k, std::string& field, int fieldLen) {
  std::string_view t = TOKEN(k);
  int n = std::min<int>(static_cast<int>(t.size()), 80);
  tok.lenarg = n;
  field = txt::Pad(t.substr(0, n), fieldLen);
}
