// Error codes of the TALO error reporter, named after their messages (talo/terror.cpp,
// which checks at compile time that the names and the message table agree).
// TERROR(terr::kBadSyntax, column); a plain enum, so a code compares with itaerr directly.
#pragma once
#include <cstdint>
#include <iterator>

// name, code
#define MURA_TALO_ERROR_CODES(X)        \
  X(kUnbalancedParentheses, 1)          \
  X(kTwoEqualSigns, 2)                  \
  X(kNothingAfterEqual, 3)              \
  X(kPrematureEndOfLine, 4)             \
  X(kBadSyntax, 5)                      \
  X(kInappropriateRightParenthesis, 6)  \
  X(kInappropriateKeyword, 7)           \
  X(kBadItemLeftOfEqual, 8)             \
  X(kModelFunctionRedefined, 9)         \
  X(kRecursiveFunction, 10)             \
  X(kNameIsKeyword, 11)                 \
  X(kNoFunctionName, 12)                \
  X(kArgumentCountChanged, 13)          \
  X(kGridIndexOutOfRange, 14)           \
  X(kWrongArgumentCount, 15)            \
  X(kSqrtOfNegative, 16)                \
  X(kNoGroundwater, 17)                 \
  X(kLogOfNonPositive, 18)              \
  X(kNoTwoPhaseFlow, 19)                \
  X(kArgumentsNotAllowed, 20)           \
  X(kMissingArguments, 21)              \
  X(kUnclosedLoop, 22)                  \
  X(kMissingEndIf, 23)                  \
  X(kNoPrecedingIf, 24)                 \
  X(kNoPrecedingLoop, 25)               \
  X(kTwoElses, 26)                      \
  X(kMissingThen, 27)                   \
  X(kMissingTestSymbol, 28)             \
  X(kMultipleTestSymbols, 29)           \
  X(kInappropriateMaterial, 30)         \
  X(kInternalError, 31)                 \
  X(kNotAFunction, 32)                  \
  X(kNoExtraVariables, 33)              \
  X(kBadExtraVariable, 34)              \
  X(kNoPrecedingCommand, 35)            \
  X(kCommandsNotHere, 36)               \
  X(kWhileSteppingWithCommand, 37)      \
  X(kModelWithCommand, 38)              \
  X(kModelWithWhileStepping, 39)        \
  X(kPropertyOutsideModel, 40)          \
  X(kSymbolNameTaken, 41)               \
  X(kDuplicateProperty, 42)             \
  X(kPropertyOutOfContext, 43)          \
  X(kNotUserSymbol, 44)                 \
  X(kBadDimension, 45)                  \
  X(kAlreadyAnArray, 46)                \
  X(kNameIsFunction, 47)                \
  X(kNoSuchTableOrItem, 48)             \
  X(kMissingEndCase, 49)                \
  X(kNoPrecedingCaseOf, 50)             \
  X(kNoPrecedingSection, 51)            \
  X(kNotInSection, 52)                  \
  X(kMissingEndSection, 53)             \
  X(kNestedSection, 54)                 \
  X(kEmptyCaseOf, 55)                   \
  X(kBadCaseNumber, 56)                 \
  X(kDuplicateCaseNumber, 57)           \
  X(kBadModelId, 58)                    \
  X(kModelIdTaken, 59)                  \
  X(kDuplicateModelLine, 60)            \
  X(kMissingMaterial, 61)               \
  X(kIncompleteString, 62)              \
  X(kNoThermal, 63)                     \
  X(kArrayHasNoValue, 64)               \
  X(kValueToArray, 65)                  \
  X(kTalocallOutOfBounds, 66)           \
  X(kMatrixNeedsArray, 67)              \
  X(kMatrixDimensions, 68)              \
  X(kVariableCalledAsFunction, 69)      \
  X(kReadWriteNeedsArray, 70)           \
  X(kArrayTooSmall, 71)                 \
  X(kBadFunctionName, 72)               \
  X(kBadParseArguments, 73)             \
  X(kReadWriteNotString, 74)            \
  X(kNotOpenForReading, 75)             \
  X(kNotOpenForWriting, 76)             \
  X(kNoDynamic, 77)                     \
  X(kBadSocketArguments, 78)            \
  X(kNoCppUdm, 79)

namespace terr {

// Each enumerator takes its number from the list, so the numbers, not the order of the lines, fix
// the values. The names sit directly in namespace terr and convert to an integer without a cast,
// which is how TERROR can store one in itaerr. No name stands for 0, so a zero-initialised Code
// matches no error.
enum Code : int32_t {
// Turns one list entry into one enumerator: X(kBadSyntax, 5) becomes kBadSyntax = 5 followed by a
// comma. The comma after the last entry is allowed in an enum. The macro is undefined straight
// after use, so it does not leak into the files that include this header.
#define MURA_TALO_ERROR_ENUMERATOR(name, code) name = code,
  // The compiler accepts two names with the same number here, and gaps between numbers as well.
  // Such slips are caught only by the static_assert in terror.cpp, so a change to the list is
  // fully checked when that file is built.
  MURA_TALO_ERROR_CODES(MURA_TALO_ERROR_ENUMERATOR)
#undef MURA_TALO_ERROR_ENUMERATOR
};

// Holds the names in list order, expanded from the same list as the enum, so the two cannot drift
// apart. Its length gives kTaloErrorCount, now 79, which in turn sizes the message table. A new
// entry therefore needs a new message row too, and its number must be the next free one, 80, for
// the check in terror.cpp to pass.
inline constexpr Code kAllCodes[] = {
#define MURA_TALO_ERROR_LISTED(name, code) name,
    MURA_TALO_ERROR_CODES(MURA_TALO_ERROR_LISTED)
#undef MURA_TALO_ERROR_LISTED
};

}  // namespace terr

// Codes run from 1 to this.
inline constexpr int kTaloErrorCount = static_cast<int>(std::size(terr::kAllCodes));
