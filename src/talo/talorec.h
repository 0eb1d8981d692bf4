// TALO records in the main array. A record of n words that GETMEM gives at index k
// occupies entries k..k+n-1 and word w is entry k+w, read through the integer view
// unless the layout says real. A chained record has its link in word 0; 0 means none.
// Every layout here is saved with the model.
#pragma once
#include <cstdint>

#include "frame/build.h"

namespace tvt {  // value types of a run-time value
inline constexpr int32_t INTEGER = 1;
inline constexpr int32_t REAL = 2;    // the build's real width when stored
inline constexpr int32_t STRING = 3;  // value: TaloString index
inline constexpr int32_t ARRAY = 4;   // value: TaloArray header (whole-array passing only)
}  // namespace tvt

namespace tkind {  // operand kinds (kind, value) of tokens and p-code nodes
inline constexpr int32_t EMPTY = 0;
inline constexpr int32_t OPERATOR = 1;    // tokens only: operator code
inline constexpr int32_t INTCONST = 2;    // integer
inline constexpr int32_t REALCONST = 3;   // real (real word)
inline constexpr int32_t SYMBOL = 4;      // TaloSymbol index
inline constexpr int32_t VALUEREF = 5;    // index of a (kind, value) pair, read as the kind found there
inline constexpr int32_t KEYWORD = 6;     // tokens only: keyword code
inline constexpr int32_t SCALAR = 7;      // intrinsic scalar number
inline constexpr int32_t TABLEMEM = 8;    // table or memory intrinsic number
inline constexpr int32_t GRIDVAR = 9;     // grid variable number
inline constexpr int32_t FUNCTION = 10;   // intrinsic function number
inline constexpr int32_t ARGSLOT = 11;    // argument slot, from 1
inline constexpr int32_t ZONEPROP = 12;   // property number of the built-in models
inline constexpr int32_t EXTRAVAR = 13;   // extra grid variable ex_n: n
inline constexpr int32_t GWPROP = 14;     // groundwater property number
inline constexpr int32_t STRCONST = 15;   // TaloString index
inline constexpr int32_t ZMSTATE = 16;    // zone-model state variable number
inline constexpr int32_t LOCALPROP = 17;  // byte offset in the running zone's block of reals
inline constexpr int32_t LPROPNAME = 18;  // LocalPropertyName index (outside the model's function)
inline constexpr int32_t THERMPROP = 19;  // thermal property number
}  // namespace tkind

// True for the kinds that an argument list may follow: a call, a subscript or an (i,j) pair.
inline constexpr bool TARGKIND(int32_t kind) {
  return kind == tkind::SYMBOL || kind == tkind::TABLEMEM || kind == tkind::GRIDVAR ||
         kind == tkind::FUNCTION || kind == tkind::ZONEPROP || kind == tkind::EXTRAVAR ||
         kind == tkind::GWPROP || kind == tkind::LPROPNAME || kind == tkind::THERMPROP;
}

// Kind-17 value of local property slot s (from 1): its byte offset among the block's reals.
inline constexpr int32_t LocalPropOffset(int32_t slot) {
  return (slot - 1) * static_cast<int32_t>(sizeof(Real));
}

namespace topc {  // opcodes of a PcodeNode
inline constexpr int32_t NOP = 0;  // also a label while compiling; any opcode above 12 acts the same
inline constexpr int32_t POW = 1;
inline constexpr int32_t DIV = 2;
inline constexpr int32_t MUL = 3;
inline constexpr int32_t SUB = 4;
inline constexpr int32_t ADD = 5;  // strings: concatenation
inline constexpr int32_t NEG = 6;
inline constexpr int32_t ASSIGN = 7;
inline constexpr int32_t RETURN = 8;
inline constexpr int32_t HEADER = 9;
inline constexpr int32_t CALL = 10;
inline constexpr int32_t BRANCH = 11;
inline constexpr int32_t COMMAND = 12;
}  // namespace topc

namespace ttest {  // branch tests: taken when the written condition is false
inline constexpr int32_t ALWAYS = 1;
inline constexpr int32_t EQ = 2;
inline constexpr int32_t LT = 3;
inline constexpr int32_t GT = 4;
inline constexpr int32_t LE = 5;
inline constexpr int32_t GE = 6;
inline constexpr int32_t NE = 7;
inline constexpr int32_t CASE = 8;  // jump-table entry v, v being operand A
}  // namespace ttest

namespace ttoken {  // TaloToken: the compiler's token list, freed after each line
inline constexpr int LINK = 0;
inline constexpr int KIND = 1;
inline constexpr int VALUE = 2;   // real word for kind 3
inline constexpr int COLUMN = 3;  // 1..80 of the first character, 0 when made by the compiler
inline constexpr int32_t SIZE = 4;
}  // namespace ttoken

namespace tsym {  // TaloSymbol (HEAD + n words); list isypnt sorted by name
inline constexpr int LINK = 0;
inline constexpr int TYPE = 1;   // tvt; new symbols are integers
inline constexpr int FUNC = 2;   // TaloFunction header when the symbol names a function
inline constexpr int VALUE = 3;  // integer, real (real word), string or array header
inline constexpr int NLEN = 4;   // name length
inline constexpr int NEWSYM = 5; // 1 when made by the last lookup
inline constexpr int NAME = 6;   // one character code per word, lower case
inline constexpr int32_t HEAD = 6;
inline constexpr int32_t MAXNAME = 30;
}  // namespace tsym

namespace tfun {  // TaloFunction: the header node (opcode 9) of a compiled function
inline constexpr int LINK = 0;     // first p-code node
inline constexpr int OPCODE = 1;   // 9
inline constexpr int KIND = 2;     // ORDINARY, WHILESTEP, CONSTMODEL
inline constexpr int SYMBOL = 3;   // function's TaloSymbol, set at END
inline constexpr int COMPACT = 4;  // CompactCode block, 0 when not optimized
inline constexpr int RETNODE = 5;  // where the caller continues while active; 0 when idle
inline constexpr int RELOC = 6;    // RelocationBlock of the compact code
inline constexpr int SPARE = 7;    // always 0
inline constexpr int NSLOTS = 8;   // highest argument slot written by the function's nodes
inline constexpr int32_t SIZE = 9;
inline constexpr int32_t ORDINARY = 0;
inline constexpr int32_t WHILESTEP = 1;
inline constexpr int32_t CONSTMODEL = 2;
}  // namespace tfun

namespace tnode {  // PcodeNode: one three-address instruction
inline constexpr int LINK = 0;
inline constexpr int OPCODE = 1;
inline constexpr int AKIND = 2;
inline constexpr int AVAL = 3;
inline constexpr int BKIND = 4;
inline constexpr int BVAL = 5;
inline constexpr int RKIND = 6;  // a temporary result lives in words 6-7
inline constexpr int RVAL = 7;
inline constexpr int WHOLE = 8;  // 1: an array operand passes the whole array
inline constexpr int32_t SIZE = 9;
// Opcode 8: the function's header. Opcode 10: callee header and symbol.
inline constexpr int RET_HEADER = 3;
inline constexpr int CALL_HEADER = 3;
inline constexpr int CALL_SYMBOL = 7;
// Opcode 11: target and test; a CASE test keeps its table, default and highest case.
inline constexpr int BR_TARGET = 6;
inline constexpr int BR_TEST = 7;
inline constexpr int CASE_TABLE = 4;
inline constexpr int CASE_DEFAULT = 5;
inline constexpr int CASE_MAX = 6;
// Opcode 12: first and last CommandSectionLine.
inline constexpr int CMD_FIRST = 3;
inline constexpr int CMD_LAST = 5;
}  // namespace tnode

namespace tarr {  // TaloArray: header of HEAD + d words, element block of 2 words per element
inline constexpr int ELEMENTS = 0;
inline constexpr int NDIM = 1;
inline constexpr int DIM = 2;  // size of dimension m (from 0) at DIM + m; the first varies fastest
inline constexpr int32_t HEAD = 2;
inline constexpr int ELTYPE = 0;   // word of an element pair: tvt INTEGER or REAL
inline constexpr int ELVALUE = 1;  // real word for REAL
inline constexpr int32_t ELWORDS = 2;
}  // namespace tarr

namespace tmodel {  // TaloModel: a TALO-written constitutive model; list iumpnt, newest first
inline constexpr int LINK = 0;
inline constexpr int NUMBER = 1;   // number on the CONSTITUTIVE_MODEL line (> 11), 0 when none
inline constexpr int NPROPS = 2;
inline constexpr int PROPS = 3;    // LocalPropertyName list, in declaration order
inline constexpr int HEADER = 4;   // the function's header: the model's identity (zone model -HEADER)
inline constexpr int FRIENDS = 5;  // FriendNode list
inline constexpr int SYMBOL = 6;   // the function's TaloSymbol
inline constexpr int32_t SIZE = 7;
}  // namespace tmodel

namespace tlprop {  // LocalPropertyName: a former TaloSymbol taken out of the symbol list
inline constexpr int LINK = 0;   // next property of the model
inline constexpr int ONE = 1;    // 1
inline constexpr int MODEL = 2;  // owning TaloModel
inline constexpr int SLOT = 3;   // from 1
inline constexpr int NLEN = 4;
inline constexpr int NEWSYM = 5;
inline constexpr int NAME = 6;
inline constexpr int32_t HEAD = 6;
}  // namespace tlprop

namespace tfriend {  // FriendNode: a function named on a FRIEND line
inline constexpr int LINK = 0;
inline constexpr int SYMBOL = 1;
inline constexpr int32_t SIZE = 2;
}  // namespace tfriend

namespace tcmdline {  // CommandSectionLine: one line of a COMMAND section, packed 4 to a word
inline constexpr int LINK = 0;
inline constexpr int TEXT = 1;
inline constexpr int32_t TEXTWORDS = 20;
inline constexpr int32_t SIZE = 21;
}  // namespace tcmdline

// Records used only while one DEFINE is compiled (freed at its END).
namespace tjump {  // stack of open IFs, EXIT and EXIT SECTION branches
inline constexpr int LINK = 0;
inline constexpr int NODE = 1;
inline constexpr int32_t SIZE = 2;
}  // namespace tjump

namespace tloop {  // stack of open loops
inline constexpr int LINK = 0;
inline constexpr int HEADNODE = 1;  // WHILE: the condition's branch node
inline constexpr int CTLKIND = 2;   // kind 0 marks a WHILE loop
inline constexpr int CTLVAL = 3;    // WHILE: first node of the condition's code
inline constexpr int ENDKIND = 4;
inline constexpr int ENDVAL = 5;
inline constexpr int32_t SIZE = 6;
}  // namespace tloop

namespace tcaseof {  // stack of open CASE_OF blocks
inline constexpr int LINK = 0;
inline constexpr int CASES = 1;   // CaseEntry list
inline constexpr int BRANCH = 2;  // the CASE branch node
inline constexpr int32_t SIZE = 3;
}  // namespace tcaseof

namespace tcase {  // one CASE of a CASE_OF block
inline constexpr int LINK = 0;
inline constexpr int NUMBER = 1;
inline constexpr int LASTNODE = 2;  // last node compiled before this case's body
inline constexpr int32_t SIZE = 3;
}  // namespace tcase

// A run-time value as the operand load gives it: a string travels as the index of its
// TaloString, an array as its header. Reals are held in double and rounded to Real
// when stored into a record.
struct TaloValue {
  int32_t type = tvt::INTEGER;
  int32_t ival = 0;
  double rval = 0.0;
};
