// TALO lexer: case folding, operators, numbers, strings, comments, and the
// classification of every name (keyword, intrinsic, local property, user symbol).
#include "talo/tlexer.h"

#include <array>
#include <cmath>
#include <string>

#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "talo/intrinsic.h"
#include "talo/symtab.h"
#include "talo/talo.h"
#include "talo/talorec.h"
#include "talo/talostate.h"
#include "talo/talostr.h"

// Cuts the input line in one left-to-right pass and builds a linked list of token records in the
// main array. TTOKEN drives the pass: it folds case, then at each column takes a string, an
// operator or a word, and TOKADD links the new record before its kind and value are settled. A
// failure on the way therefore frees the whole list through TOKFREE. Words that do not read as
// numbers go to ClassifyName, where the first lookup that matches decides the kind. Columns count
// from 1, so column col is character col - 1 of the line.
static bool TKEYWORD(std::string_view text, int32_t& code);

namespace {

struct Keyword {
  std::string_view word;
  int32_t code;
};

// Tried in this order; several spellings share a code.
constexpr std::array<Keyword, 33> kKeywords = {{
    {"def", tkw::DEF},
    {"end", tkw::END},
    {"command", tkw::COMMAND},
    {"while_stepping", tkw::WHILESTEP},
    {"loop", tkw::LOOP},
    {"end_loop", tkw::ENDLOOP},
    {"if", tkw::IF},
    {"then", tkw::THEN},
    {"else", tkw::ELSE},
    {"exit", tkw::EXIT},
    {"end_if", tkw::ENDIF},
    {"end_command", tkw::ENDCOMMAND},
    {"constitutive_model", tkw::CONSTMODEL},
    {"f_prop", tkw::FPROP},
    {"int", tkw::INT},
    {"float", tkw::FLOAT},
    {"string", tkw::STRING},
    {"case_of", tkw::CASEOF},
    {"case", tkw::CASE},
    {"end_case", tkw::ENDCASE},
    {"while", tkw::WHILE},
    {"section", tkw::SECTION},
    {"end_section", tkw::ENDSECTION},
    {"array", tkw::ARRAY},
    {"whilestepping", tkw::WHILESTEP},
    {"endloop", tkw::ENDLOOP},
    {"endif", tkw::ENDIF},
    {"endcommand", tkw::ENDCOMMAND},
    {"constitutivemodel", tkw::CONSTMODEL},
    {"caseof", tkw::CASEOF},
    {"endcase", tkw::ENDCASE},
    {"endsection", tkw::ENDSECTION},
    {"friend", tkw::FRIEND},
}};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSeparator(char c) { return c == ' ' || c == '\t'; }

// Reported means TERROR has already been called, and TTOKEN then returns error 1; NoMemory gives
// an empty list with error 0.
enum class NameResult { Ok, Reported, NoMemory };

// Kind and value of a name, by keyword, intrinsic, local property and symbol.
NameResult ClassifyName(Real* A, int32_t* IA, std::string_view name, char after, int32_t column,
                  int32_t cmodel, int32_t tokenRec) {
  int32_t code = 0;
  if (TKEYWORD(name, code)) {
    // A type word directly followed by a bracket is not a keyword here: int(x) goes on to the
    // intrinsic lookup, while int (x), with a blank between, stays the keyword.
    const bool typeWord = code == tkw::INT || code == tkw::FLOAT || code == tkw::STRING;
    if (!(typeWord && (after == '(' || after == '['))) {
      IA[tokenRec + ttoken::KIND] = tkind::KEYWORD;
      IA[tokenRec + ttoken::VALUE] = code;
      return NameResult::Ok;
    }
  }
  int32_t kind = 0, number = 0, ivalue = 0;
  double rvalue = 0.0;
  TINTRIN(A, IA, 1, name, kind, number, ivalue, rvalue);
  if (kind != 0) {
    IA[tokenRec + ttoken::KIND] = kind;
    IA[tokenRec + ttoken::VALUE] = number;
    return NameResult::Ok;
  }
  int32_t slot = 0, record = 0;
  int found = 0;
  TLPROPFD(A, IA, name, slot, record, found);
  if (found == 1) {
    // Outside a constitutive model, and with ifrnda zero, the name stands for the property's
    // record. Otherwise it stands for a value at the slot's offset, which needs a slot above 0.
    if (cmodel == 0 && tls.run.ifrnda == 0) {
      IA[tokenRec + ttoken::KIND] = tkind::LPROPNAME;
      IA[tokenRec + ttoken::VALUE] = record;
      return NameResult::Ok;
    }
    if (slot > 0) {
      IA[tokenRec + ttoken::KIND] = tkind::LOCALPROP;
      IA[tokenRec + ttoken::VALUE] = LocalPropOffset(slot);
      return NameResult::Ok;
    }
    TERROR(terr::kPropertyOutOfContext, column);
    return NameResult::Reported;
  }
  int32_t sym = 0;
  int error = 0;
  // This lookup comes last, so a symbol never hides a keyword, an intrinsic or a local property.
  // No symbol coming back is treated as a full array, not as an unknown name.
  TSYMFIND(A, IA, name, 1, sym, error);
  if (error != 0 || sym == 0) return NameResult::NoMemory;
  IA[tokenRec + ttoken::KIND] = tkind::SYMBOL;
  IA[tokenRec + ttoken::VALUE] = sym;
  return NameResult::Ok;
}

}  // namespace

// True with the code when text is a statement keyword (exact, full word).
static bool TKEYWORD(std::string_view text, int32_t& code) {
  // The table is in lower case and the match is exact, so the text must have been folded first, as
  // TTOKEN does.
  for (const Keyword& k : kKeywords) {
    if (k.word == text) {
      code = k.code;
      return true;
    }
  }
  code = 0;
  return false;
}

// Operator code of one character (15 and 16 never), 0 for any other character.
static int32_t TOPCHAR(char c) {
  // Round and square brackets share their codes, so later stages cannot tell them apart. The
  // two-character tests >= and <= are joined in TTOKEN.
  switch (c) {
    case '^': return tokop::POW;
    case '/': return tokop::DIV;
    case '*': return tokop::MUL;
    case '-': return tokop::SUB;
    case '+': return tokop::ADD;
    case '(':
    case '[': return tokop::OPEN;
    case ')':
    case ']': return tokop::CLOSE;
    case '=': return tokop::EQ;
    case ',': return tokop::COMMA;
    case '>': return tokop::GT;
    case '<': return tokop::LT;
    case '#': return tokop::NE;
    default: return 0;
  }
}

void TFREE(Real* A, int32_t* IA, int32_t n, int32_t index) {
  if (index <= 0) return;
  const ErrorState saved = errs;
  errs.ierflg = 0;
  FREEMEM(A, IA, n, index);
  // An error pending on entry is put back whole, whatever FREEMEM raised; a new error survives
  // only when none was pending.
  if (saved.ierflg != 0 || errs.ierflg == 0) errs = saved;
}

// Appends a token at the given column to the list; 0 when the array is full (error 9).
static int32_t TOKADD(Real* A, int32_t* IA, int32_t column, int32_t& head, int32_t& tail) {
  int32_t t = 0;
  GETMEM(A, IA, ttoken::SIZE, t);
  if (t == 0) return 0;
  IA[t + ttoken::COLUMN] = column;
  // A tail of 0 means the list is empty, so the first token also becomes the head.
  if (tail != 0)
    IA[tail + ttoken::LINK] = t;
  else
    head = t;
  tail = t;
  return t;
}

void TOKFREE(Real* A, int32_t* IA, int32_t& head) {
  // The walk is bounded by the used part of the array, so a damaged list cannot hang it.
  int32_t steps = mp.mfree;
  for (int32_t t = head; t > 0 && steps-- > 0;) {
    // The link is read before the record is given back, since its words may not be used
    // afterwards.
    const int32_t next = IA[t + ttoken::LINK];
    TFREE(A, IA, ttoken::SIZE, t);
    t = next;
  }
  head = 0;
}

void TTOKEN(Real* A, int32_t* IA, int32_t& head, int& error, int32_t cmodel) {
  head = 0;
  error = 0;
  tok.inplin = txt::Pad(tok.inplin, kLineCols);
  std::string& line = tok.inplin;
  // Text between quotes keeps its case because each quote flips the flag.
  bool quoted = false;
  for (char& c : line) {
    if (c == '\'')
      quoted = !quoted;
    else if (!quoted && c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  int32_t tail = 0;
  // drop: an error raised elsewhere (or none) ends the line; fail: a TALO error.
  auto drop = [&]() {
    TOKFREE(A, IA, head);
    error = 0;
  };
  auto fail = [&](terr::Code code, int column) {
    // The error is raised before the list is freed; TFREE keeps it pending through the frees.
    TERROR(code, column);
    TOKFREE(A, IA, head);
    error = 1;
  };
  int col = 1;
  while (col <= kLineCols) {
    const char c = line[static_cast<size_t>(col - 1)];
    if (IsSeparator(c)) {
      ++col;
      continue;
    }
    if (c == ';') break;
    if (c == '\'') {
      // With quotes in columns 5 and 9, the search starts at index 5 and close is 8; first is 6,
      // last is 8, and scanning resumes at column 10.
      const size_t close = line.find('\'', static_cast<size_t>(col));
      if (close == std::string::npos) {
        fail(terr::kIncompleteString, 0);
        return;
      }
      const int first = col + 1;
      const int last = static_cast<int>(close);  // column of the character before the quote
      const int32_t s = TSTRNEW(A, IA, first, last);
      const int32_t t = s != 0 ? TOKADD(A, IA, first, head, tail) : 0;
      if (t == 0) {
        // Without a token nothing refers to the new string, so it is released here.
        TSTRFREE(A, IA, s);
        drop();
        return;
      }
      IA[t + ttoken::KIND] = tkind::STRCONST;
      IA[t + ttoken::VALUE] = s;
      col = last + 2;
      continue;
    }
    const int32_t op = TOPCHAR(c);
    if (op != 0) {
      // An = joins a > or < that is the last token, even across blanks, and the token keeps its
      // column. The reverse order, =>, stays two tokens.
      if (op == tokop::EQ && tail != 0 && IA[tail + ttoken::KIND] == tkind::OPERATOR &&
          (IA[tail + ttoken::VALUE] == tokop::GT || IA[tail + ttoken::VALUE] == tokop::LT)) {
        IA[tail + ttoken::VALUE] = IA[tail + ttoken::VALUE] == tokop::GT ? tokop::GE : tokop::LE;
        ++col;
        continue;
      }
      const int32_t t = TOKADD(A, IA, col, head, tail);
      if (t == 0) {
        drop();
        return;
      }
      IA[t + ttoken::KIND] = tkind::OPERATOR;
      IA[t + ttoken::VALUE] = op;
      ++col;
      continue;
    }
    // A word: up to the next operator, separator or comment.
    const int start = col;
    const bool number = IsDigit(c);
    bool signTaken = false;
    int end = col;
    while (end <= kLineCols) {
      const char ch = line[static_cast<size_t>(end - 1)];
      if (IsSeparator(ch) || ch == ';') break;
      if (TOPCHAR(ch) != 0) {
        // One sign directly after an e belongs to a word that starts with a digit: 1e-5-2 gives
        // 1e-5, the operator - and 2, while x1e-5 is cut at the minus.
        const bool exponentSign = number && !signTaken && (ch == '+' || ch == '-') &&
                                  end > start && line[static_cast<size_t>(end - 2)] == 'e';
        if (!exponentSign) break;
        signTaken = true;
      }
      ++end;
    }
    std::string_view word = std::string_view(line).substr(static_cast<size_t>(start - 1),
                                                          static_cast<size_t>(end - start));
    // Only the word is shortened; col still moves past all of it, so names alike in their first
    // MAXNAME characters are one name.
    if (word.size() > static_cast<size_t>(tsym::MAXNAME)) word = word.substr(0, tsym::MAXNAME);
    const char after = end <= kLineCols ? line[static_cast<size_t>(end - 1)] : ' ';
    col = end;
    const int32_t t = TOKADD(A, IA, start, head, tail);
    if (t == 0) {
      drop();
      return;
    }
    // The word has at least one character, as separators, operators and ; were handled above. The
    // unsigned comparison sends bytes above 127 to the name lookup.
    if (static_cast<unsigned char>(word[0]) < 'A') {
      double v = 0.0;
      // The finite test is made after conversion to Real, so a value too large for Real is not
      // accepted as a number.
      const bool read = ff::ReadReal(word, v) && std::isfinite(static_cast<Real>(v));
      if (read) {
        bool digitsOnly = true;
        for (char d : word) digitsOnly = digitsOnly && IsDigit(d);
        long long iv = 0;
        // An all-digit word beyond the integer range keeps its value as a real.
        if (digitsOnly && ff::ReadInt(word, iv)) {
          IA[t + ttoken::KIND] = tkind::INTCONST;
          IA[t + ttoken::VALUE] = static_cast<int32_t>(iv);
        } else {
          IA[t + ttoken::KIND] = tkind::REALCONST;
          A[t + ttoken::VALUE] = static_cast<Real>(v);
        }
        continue;
      }
      // Only a word starting with a digit must be a number; one starting with, say, a dot is tried
      // as a name.
      if (number) {
        fail(terr::kBadSyntax, start);
        return;
      }
    }
    const NameResult r = ClassifyName(A, IA, word, after, start, cmodel, t);
    if (r != NameResult::Ok) {
      drop();
      // Set after drop, which clears error.
      error = r == NameResult::Reported ? 1 : 0;
      return;
    }
  }
}
