// TALO error reporter: a marker under the offending column, then the message; the
// command that started the work fails with error 206 (a run-time error is turned into
// 106 by the abort that follows).
#include "talo/terror.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "frame/errors.h"
#include "frame/hooks.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "frame/text.h"
#include "talo/talo.h"
#include "talo/talostate.h"

namespace {

// Messages by code; a message made of two texts printed on one line is joined here.
constexpr std::array<std::string_view, kTaloErrorCount + 1> kTaloErrorTable = {
    "",
    " *** parentheses do not balance",
    " *** more than one '=' sign",
    " *** empty line after '=' ",
    " *** premature end of line",
    " *** bad syntax",
    " *** inappropriate right parenthesis",
    " *** inappropriate keyword",
    " *** bad item to left of '=' sign",
    " *** cannot re-define constitutive function",
    " *** the following function is being used recursively",
    " *** name conflicts with keyword or intrinsic name",
    " *** no function name",
    " *** number of arguments conflicts with previous usage",
    " *** grid (i,j) out of range",
    " *** wrong number of arguments",
    " *** square root of negative number",
    " *** MURA not configured for groundwater",
    " *** log of zero or negative number",
    " *** MURA not configured for groundwater2",
    " *** argument(s) not allowed",
    " *** missing argument(s)",
    " *** reached END, but with unclosed LOOP",
    " *** reached END, but with missing END_IF",
    " *** ELSE or END_IF, but no preceding IF",
    " *** END_LOOP, but no preceding LOOP",
    " *** cannot have two or more ELSEs in IF section",
    " *** missing THEN at end of IF line",
    " *** expected  =  <  >  #  <=  or  >=  but missing",
    " *** multiple test symbols:  =,<,>,#,<= or >=",
    " *** inappropriate material",
    " *** internal TALO error .. send data file to Kalmet",
    " *** cannot process ... not a DEFined function",
    " *** MURA not CONFigured for EXtra grid variables",
    " *** bad ID number for EXtra grid variable",
    " *** END_COMMAND, but no preceding COMMAND",
    " *** TALO function cannot execute MURA commands in this context",
    " *** WHILE_STEPPING & COMMAND cannot co-exist in a function",
    " *** CONSTITUTIVE_MODEL & COMMAND cannot co-exist in a function",
    " *** CONSTITUTIVE_MODEL & WHILE_STEPPING cannot co-exist",
    " *** F_PROP must be in a CONSTITUTIVE_MODEL function",
    " *** name conflicts with existing symbol name",
    " *** duplicate property name",
    " *** local property name used in wrong context",
    " *** not a user-defined symbol",
    " *** dimension should be positive integer",
    " *** name is already an array; cannot re-define",
    " *** name corresponds to an existing function",
    " *** requested table or item does not exist",
    " *** reached end, but with missing END_CASE",
    " *** CASE or END_CASE, but no preceding CASE_OF",
    " *** no preceding SECTION statement",
    " *** not currently within a SECTION",
    " *** reached END but with mission END_SECTION",
    " *** nested SECTIONs not allowed",
    " *** CASE_OF must be followed by something",
    " *** CASE must be followed by integer between 0 and 256",
    " *** duplicate numbers attached to CASE statements",
    " *** constit. model ID should be a positive integer",
    " *** model ID number conflicts with MURA model number",
    " *** duplicate CONSTITUTIVE_MODEL line",
    " *** missing material",
    " *** incomplete string (missing quotation mark)",
    " *** MURA not configured for thermal",
    " *** cannot obtain a \"value\" from TALO array",
    " *** cannot assign a single value to TALO array",
    " *** TALOCALL number out of bounds",
    " *** matrix function needs an array argument (missing)",
    " *** wrong array dimension(s) for matrix function",
    " *** above variable name used in a function call",
    " *** READ or WRITE needs array name as first argument",
    " *** array size smaller than READ/WRITE size request",
    " *** function name missing or incorrect",
    " *** argument(s) bad to PARSE (e.g., not string)",
    " *** READ/WRITE array variable not a string",
    " *** READ request, but file not open for reading",
    " *** WRITE request, but file not open for writing",
    " *** MURA not configured for dynamic (damping)",
    " *** Bad arguments to SREAD/SWRITE",
    " *** MURA not configured for cppudm",
};

constexpr int kCaretWidth = 78;
// Code 30 of the console's character set, an upward triangle.
constexpr std::string_view kTriangle = "\u25B2";

}  // namespace

std::string TaloErrorMessage(int code) {
  if (code < 1 || code > kTaloErrorCount) code = 1;
  return std::string(kTaloErrorTable[static_cast<size_t>(code)]);
}

void TERROR(int code, int column) {
  tls.run.itaerr = code;
  if (column > 0) {
    const int p = std::min(prg.ikbinp == 1 ? column + 4 : column, kCaretWidth);
    const std::string_view marker = (prg.ilogon == 1 || hooks.frontEnd.attached()) ? "^" : kTriangle;
    std::string line = " " + std::string(static_cast<size_t>(p - 1), ' ');
    line += marker;
    line += std::string(static_cast<size_t>(kCaretWidth - p), ' ');
    PAGELINE(line, 0);
  }
  PAGELINE(txt::Pad(TaloErrorMessage(code), kCaretWidth), 3);
  PAGECLR();
  RAISE(err::kTaloCompile);
}
