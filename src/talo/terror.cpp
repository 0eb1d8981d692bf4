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

// A message made of two texts printed on one line is joined here.
struct TaloErrorRow {
  // Needed only by the compile-time check: the lookup goes by position and never reads it. Keeping
  // the name beside its text lets the compiler notice a row that was moved or left out.
  terr::Code code;
  // Points at a string literal, which lives as long as the program, so the view cannot dangle. The
  // leading blank and stars are part of the text and are not added when it is printed.
  std::string_view text;
};

// The rows in code order, from code 1.
constexpr std::array<TaloErrorRow, kTaloErrorCount> kTaloErrorTable = {{
    {terr::kUnbalancedParentheses, " *** parentheses do not balance"},
    {terr::kTwoEqualSigns, " *** more than one '=' sign"},
    {terr::kNothingAfterEqual, " *** empty line after '=' "},
    {terr::kPrematureEndOfLine, " *** premature end of line"},
    {terr::kBadSyntax, " *** bad syntax"},
    {terr::kInappropriateRightParenthesis, " *** inappropriate right parenthesis"},
    {terr::kInappropriateKeyword, " *** inappropriate keyword"},
    {terr::kBadItemLeftOfEqual, " *** bad item to left of '=' sign"},
    {terr::kModelFunctionRedefined, " *** cannot re-define constitutive function"},
    {terr::kRecursiveFunction, " *** the following function is being used recursively"},
    {terr::kNameIsKeyword, " *** name conflicts with keyword or intrinsic name"},
    {terr::kNoFunctionName, " *** no function name"},
    {terr::kArgumentCountChanged, " *** number of arguments conflicts with previous usage"},
    {terr::kGridIndexOutOfRange, " *** grid (i,j) out of range"},
    {terr::kWrongArgumentCount, " *** wrong number of arguments"},
    {terr::kSqrtOfNegative, " *** square root of negative number"},
    {terr::kNoGroundwater, " *** MURA not configured for groundwater"},
    {terr::kLogOfNonPositive, " *** log of zero or negative number"},
    {terr::kNoTwoPhaseFlow, " *** MURA not configured for groundwater2"},
    {terr::kArgumentsNotAllowed, " *** argument(s) not allowed"},
    {terr::kMissingArguments, " *** missing argument(s)"},
    {terr::kUnclosedLoop, " *** reached END, but with unclosed LOOP"},
    {terr::kMissingEndIf, " *** reached END, but with missing END_IF"},
    {terr::kNoPrecedingIf, " *** ELSE or END_IF, but no preceding IF"},
    {terr::kNoPrecedingLoop, " *** END_LOOP, but no preceding LOOP"},
    {terr::kTwoElses, " *** cannot have two or more ELSEs in IF section"},
    {terr::kMissingThen, " *** missing THEN at end of IF line"},
    {terr::kMissingTestSymbol, " *** expected  =  <  >  #  <=  or  >=  but missing"},
    {terr::kMultipleTestSymbols, " *** multiple test symbols:  =,<,>,#,<= or >="},
    {terr::kInappropriateMaterial, " *** inappropriate material"},
    {terr::kInternalError, " *** internal TALO error .. send data file to Kalmet"},
    {terr::kNotAFunction, " *** cannot process ... not a DEFined function"},
    {terr::kNoExtraVariables, " *** MURA not CONFigured for EXtra grid variables"},
    {terr::kBadExtraVariable, " *** bad ID number for EXtra grid variable"},
    {terr::kNoPrecedingCommand, " *** END_COMMAND, but no preceding COMMAND"},
    {terr::kCommandsNotHere, " *** TALO function cannot execute MURA commands in this context"},
    {terr::kWhileSteppingWithCommand,
     " *** WHILE_STEPPING & COMMAND cannot co-exist in a function"},
    {terr::kModelWithCommand, " *** CONSTITUTIVE_MODEL & COMMAND cannot co-exist in a function"},
    {terr::kModelWithWhileStepping, " *** CONSTITUTIVE_MODEL & WHILE_STEPPING cannot co-exist"},
    {terr::kPropertyOutsideModel, " *** F_PROP must be in a CONSTITUTIVE_MODEL function"},
    {terr::kSymbolNameTaken, " *** name conflicts with existing symbol name"},
    {terr::kDuplicateProperty, " *** duplicate property name"},
    {terr::kPropertyOutOfContext, " *** local property name used in wrong context"},
    {terr::kNotUserSymbol, " *** not a user-defined symbol"},
    {terr::kBadDimension, " *** dimension should be positive integer"},
    {terr::kAlreadyAnArray, " *** name is already an array; cannot re-define"},
    {terr::kNameIsFunction, " *** name corresponds to an existing function"},
    {terr::kNoSuchTableOrItem, " *** requested table or item does not exist"},
    {terr::kMissingEndCase, " *** reached end, but with missing END_CASE"},
    {terr::kNoPrecedingCaseOf, " *** CASE or END_CASE, but no preceding CASE_OF"},
    {terr::kNoPrecedingSection, " *** no preceding SECTION statement"},
    {terr::kNotInSection, " *** not currently within a SECTION"},
    {terr::kMissingEndSection, " *** reached END but with mission END_SECTION"},
    {terr::kNestedSection, " *** nested SECTIONs not allowed"},
    {terr::kEmptyCaseOf, " *** CASE_OF must be followed by something"},
    {terr::kBadCaseNumber, " *** CASE must be followed by integer between 0 and 256"},
    {terr::kDuplicateCaseNumber, " *** duplicate numbers attached to CASE statements"},
    {terr::kBadModelId, " *** constit. model ID should be a positive integer"},
    {terr::kModelIdTaken, " *** model ID number conflicts with MURA model number"},
    {terr::kDuplicateModelLine, " *** duplicate CONSTITUTIVE_MODEL line"},
    {terr::kMissingMaterial, " *** missing material"},
    {terr::kIncompleteString, " *** incomplete string (missing quotation mark)"},
    {terr::kNoThermal, " *** MURA not configured for thermal"},
    {terr::kArrayHasNoValue, " *** cannot obtain a \"value\" from TALO array"},
    {terr::kValueToArray, " *** cannot assign a single value to TALO array"},
    {terr::kTalocallOutOfBounds, " *** TALOCALL number out of bounds"},
    {terr::kMatrixNeedsArray, " *** matrix function needs an array argument (missing)"},
    {terr::kMatrixDimensions, " *** wrong array dimension(s) for matrix function"},
    {terr::kVariableCalledAsFunction, " *** above variable name used in a function call"},
    {terr::kReadWriteNeedsArray, " *** READ or WRITE needs array name as first argument"},
    {terr::kArrayTooSmall, " *** array size smaller than READ/WRITE size request"},
    {terr::kBadFunctionName, " *** function name missing or incorrect"},
    {terr::kBadParseArguments, " *** argument(s) bad to PARSE (e.g., not string)"},
    {terr::kReadWriteNotString, " *** READ/WRITE array variable not a string"},
    {terr::kNotOpenForReading, " *** READ request, but file not open for reading"},
    {terr::kNotOpenForWriting, " *** WRITE request, but file not open for writing"},
    {terr::kNoDynamic, " *** MURA not configured for dynamic (damping)"},
    {terr::kBadSocketArguments, " *** Bad arguments to SREAD/SWRITE"},
    {terr::kNoCppUdm, " *** MURA not configured for cppudm"},
}};

// Row k holds code k + 1 with a message of its own, and every code 1..kTaloErrorCount has
// one name.
constexpr bool CodesMatchMessages() {
  // Rows count from 0 and codes from 1, so row 4 must hold code 5. If the table has fewer rows
  // than there are codes, the remaining ones are filled with code 0 and an empty text, and this
  // loop rejects them. Too many rows do not compile at all.
  for (size_t k = 0; k < kTaloErrorTable.size(); ++k)
    if (kTaloErrorTable[k].code != static_cast<int32_t>(k + 1) || kTaloErrorTable[k].text.empty())
      return false;
  // The second pass looks at the list of names instead of the table. There are exactly
  // kTaloErrorCount names, so if each code in the range has one, none is left over with a number
  // outside it.
  for (int32_t code = 1; code <= kTaloErrorCount; ++code) {
    // Has to end at exactly 1: 0 means a gap in the numbering, 2 means that two names share a
    // number, which the enum itself would let through.
    int names = 0;
    for (terr::Code c : terr::kAllCodes) names += c == code ? 1 : 0;
    if (names != 1) return false;
  }
  return true;
}
// Evaluated by the compiler, so a mismatch stops the build and costs nothing at run time.
// TaloErrorMessage relies on it when it uses the code as a position in the table.
static_assert(CodesMatchMessages(), "a TALO error code without its message, or out of order");

// The furthest column the marker may take, and the width to which the marker line and the message
// are filled with blanks.
constexpr int kCaretWidth = 78;
// Code 30 of the console's character set, an upward triangle.
constexpr std::string_view kTriangle = "\u25B2";

}  // namespace

// Returns a string of its own, so the caller may change or keep it.
std::string TaloErrorMessage(int code) {
  // Keeps the index below inside the table: 0 and 80 both become 1 and so give row 0, while 79
  // gives the last row, 78.
  if (code < 1 || code > kTaloErrorCount) code = 1;
  return std::string(kTaloErrorTable[static_cast<size_t>(code - 1)].text);
}

// Prints and raises, but returns to its caller like any other function. The caller has to leave
// its work itself: the DEFINE code returns and its main loop then sees ERRFLG, and the executor
// calls TABORT next. A column of 0 means that the error belongs to no place in a line, as with an
// unclosed LOOP found at END, and only the message is printed.
void TERROR(terr::Code code, int column) {
  // Every TALO error raises the same frame error below, so this is where the particular cause
  // stays readable. The code is stored as given, without the range correction made for the message
  // text.
  tls.run.itaerr = code;
  if (column > 0) {
    // Puts the marker under the character as it stands on the screen. After the five-character
    // prompt " Def:", column 10 is the 15th on the screen: p is 14 and the leading blank adds one.
    // A line from a file is echoed after a single blank, so there p is the column itself. The
    // limit also keeps the filler count below from going negative: column 76 at the prompt would
    // give 80 and is held at 78.
    const int p = std::min(prg.ikbinp == 1 ? column + 4 : column, kCaretWidth);
    // The triangle is not an ASCII character, so a plain caret takes its place when a log is being
    // written or a front end is attached.
    const std::string_view marker = (prg.ilogon == 1 || hooks.frontEnd.attached()) ? "^" : kTriangle;
    // The first blank matches the one printed before an echoed line. Since column is above 0, p is
    // at least 1 and the count of further blanks cannot be negative.
    std::string line = " " + std::string(static_cast<size_t>(p - 1), ' ');
    line += marker;
    // Fills the line to the same width wherever the marker stands: for p = 14 it is 1 blank, 13
    // blanks, the marker and 64 blanks, 79 columns in all.
    line += std::string(static_cast<size_t>(kCaretWidth - p), ' ');
    PAGELINE(line, 0);
  }
  PAGELINE(txt::Pad(TaloErrorMessage(code), kCaretWidth), 3);
  PAGECLR();
  // Comes last, so the marker and the message have already gone to the pager when the error
  // becomes pending.
  RAISE(err::kTaloCompile);
}
