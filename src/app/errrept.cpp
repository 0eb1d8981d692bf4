// Error reporter.
#include "app/errrept.h"

#include <algorithm>

#include "fmt/format.h"
#include "frame/errmsg_table.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "plot/plot.h"
#include "talo/talo.h"

namespace {

// The message table is made before the main array takes the memory, so that a memory
// error can still be reported.
const auto& kMessagesMade = ErrorMessageTable();

// Binary search, so the message table has to stay sorted by ascending code. A code that falls
// between two entries gives nullptr, not its neighbour.
const ErrorMessage* Find(int32_t code) {
  const auto& t = ErrorMessageTable();
  auto it = std::lower_bound(t.begin(), t.end(), code,
                             [](const ErrorMessage& m, int32_t c) { return m.code < c; });
  return (it != t.end() && it->code == code) ? &*it : nullptr;
}

bool IsHelpToken(std::string_view t) { return t == "help" || t == "?"; }

// Copies the line and replaces each {key} with a value from the token, error or movie state. For
// "{I3}" at i = 0, e is 3 and key is "I3"; i then becomes 3, so the loop's ++i goes on after the
// brace. A key that matches no branch adds nothing.
std::string Expand(const std::string& line) {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '{') {
      out += line[i];
      continue;
    }
    size_t e = line.find('}', i);
    std::string key = line.substr(i + 1, e - i - 1);
    i = e;
    if (key == "T20" || key == "T30") {
      size_t n = key == "T20" ? 20 : 30;
      std::string_view t = TOKEN(tok.lstarg + 1);
      out += std::string(t.substr(0, std::min(n, t.size())));
    } else if (key == "L3") {
      if (tok.lstarg != 0) out += ff::I(tok.lstarg, 3) + ")";
      return out;  // without a number the line stops after "(number"
    } else if (key == "L8") {
      out += ff::I(tok.lstarg, 8);
    } else if (key == "I3") {
      out += ff::I(errs.ierri, 3);
    } else if (key == "J3") {
      out += ff::I(errs.ierrj, 3);
    } else if (key == "I4") {
      out += ff::I(errs.ierri, 4);
    } else if (key == "J4") {
      out += ff::I(errs.ierrj, 4);
    } else if (key == "S40") {
      // A name stored with the error wins over the file name in strarg.
      out += txt::TrimRight(txt::Pad(errs.iername[0] != '\0' ? std::string(errs.iername) : tok.strarg, 40));
    } else if (key == "M68") {
      out += txt::TrimRight(txt::Pad(plst.movnam, 68));
    } else if (key == "R9") {
      out += ff::I(errs.nbyreq, 9);
    } else if (key == "V9") {
      out += ff::I(errs.nbyavl, 9);
    }
  }
  return out;
}

}  // namespace

// A code above 234 is looked up as kNotRecognized, and a code without a table entry gives an empty
// list. The list is also empty when the tested token is help or ?, and for an end of file met
// while ikbinp is not 0.
std::vector<std::string> ErrorMessageLines(int32_t code) {
  if (code > 234) code = err::kNotRecognized;
  const ErrorMessage* m = Find(code);
  if (!m) return {};
  switch (code) {
    case err::kBadInteger:
    case err::kBadNumber:
    case err::kBadKeyword:
    case err::kNotModelVariable:
      // The token tested here is the one after lstarg; the next two codes test lstarg's own.
      if (IsHelpToken(TOKEN(tok.lstarg + 1))) return {};
      break;
    case err::kMissingParameter:
    case err::kNoGrid:
      if (IsHelpToken(TOKEN(tok.lstarg))) return {};
      break;
    case err::kEndOfFile:
      if (prg.ikbinp != 0) return {};
      break;
    default:
      break;
  }
  std::vector<std::string> lines;
  for (const std::string& l : m->lines) lines.push_back(Expand(l));
  return lines;
}

void ERRREPT(Real* A, int32_t* IA) {
  if (errs.ierflg == 0) return;
  // Lowering the flag first makes a second call return at once; ierlst keeps the code.
  errs.ierflg = 0;
  errs.ierlst = errs.iercod;
  int32_t code = errs.iercod;
  // Codes of zero or less have no entry lookup here and go to TERRMSG.
  if (code <= 0) {
    errs.iername[0] = '\0';
    TERRMSG(A, IA);
    return;
  }
  // An empty list prints no message, yet the blank line and the pause below still follow.
  for (const std::string& line : ErrorMessageLines(code)) PAGELINE(line, 3);
  // The stored name belongs to this error: one raised later without a name (a TALO
  // function's code) names the file in strarg.
  errs.iername[0] = '\0';
  PAGELINE(" ", 3);
  // Sets the same ikbinp and ipause as PAUSE does, so the keyboard has control until CONTINUE. A
  // kTaloCompile error pauses too, without the two lines.
  if (prg.ikbinp == 0) {
    tok.icontp = 0;
    tok.icontn = 0;
    prg.ikbinp = 1;
    prg.ipause = 1;
    if (code != err::kTaloCompile) {
      PAGELINE(" Reading of data file has been PAUSED due to error", 3);
      PAGELINE(" type CONTINUE to resume reading of data file", 3);
    }
  }
  PAGECLR();
}
