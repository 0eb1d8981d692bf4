// TALO lexer: a DEFINE line cut into a chained list of TaloToken records.
#pragma once
#include <cstdint>
#include <string_view>

#include "frame/build.h"

namespace tokop {  // operator codes (token kind 1, value word)
inline constexpr int32_t POW = 1;
inline constexpr int32_t DIV = 2;
inline constexpr int32_t MUL = 3;
inline constexpr int32_t SUB = 4;    // also unary minus
inline constexpr int32_t ADD = 5;    // also unary plus
inline constexpr int32_t OPEN = 6;   // ( or [
inline constexpr int32_t CLOSE = 7;  // ) or ]
inline constexpr int32_t EQ = 8;     // assignment or the test "equal"
inline constexpr int32_t COMMA = 9;
inline constexpr int32_t CALLOPEN = 10;   // set by the expression compiler
inline constexpr int32_t CALLCLOSE = 11;  // set by the expression compiler
inline constexpr int32_t GT = 12;
inline constexpr int32_t LT = 13;
inline constexpr int32_t NE = 14;  // #
inline constexpr int32_t GE = 15;
inline constexpr int32_t LE = 16;
}  // namespace tokop

namespace tkw {  // statement keyword codes (token kind 6, value word)
inline constexpr int32_t DEF = 1;
inline constexpr int32_t END = 2;
inline constexpr int32_t COMMAND = 3;
inline constexpr int32_t WHILESTEP = 4;
inline constexpr int32_t LOOP = 5;
inline constexpr int32_t ENDLOOP = 6;
inline constexpr int32_t IF = 7;
inline constexpr int32_t THEN = 8;
inline constexpr int32_t ELSE = 9;
inline constexpr int32_t EXIT = 10;
inline constexpr int32_t ENDIF = 11;
inline constexpr int32_t ENDCOMMAND = 12;
inline constexpr int32_t CONSTMODEL = 13;
inline constexpr int32_t FPROP = 14;
inline constexpr int32_t INT = 15;
inline constexpr int32_t FLOAT = 16;
inline constexpr int32_t STRING = 17;
inline constexpr int32_t CASEOF = 18;
inline constexpr int32_t CASE = 19;
inline constexpr int32_t ENDCASE = 20;
inline constexpr int32_t WHILE = 21;
inline constexpr int32_t SECTION = 22;
inline constexpr int32_t ENDSECTION = 23;
inline constexpr int32_t ARRAY = 24;
inline constexpr int32_t FRIEND = 25;
}  // namespace tkw

// Cuts the 80-column input line (folded to lower case in place outside quotes) into
// tokens. cmodel is 1 while the function being compiled is a constitutive model. On a
// tokenizing error (5, 43, 62, reported with their caret) error is 1 and the list is
// empty; after a full array (error 9) the list is empty too. An error raised by the
// intrinsic lookup leaves the flag raised and the line tokenized.
void TTOKEN(Real* A, int32_t* IA, int32_t& head, int& error, int32_t cmodel);
// Frees every token of a list and clears its head.
void TOKFREE(Real* A, int32_t* IA, int32_t& head);
// Frees a block without letting an error already pending stop the free-list update.
void TFREE(Real* A, int32_t* IA, int32_t n, int32_t index);
