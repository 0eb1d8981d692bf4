// The TALO compiler's own interfaces: the expression compiler, the statement compilers
// and the linking at END. Only the compiler's files include this header.
#pragma once
#include <cstdint>

#include "frame/build.h"
#include "talo/talorec.h"

// An operand (kind, value) with its real value for kind 3.
struct Operand {
  int32_t kind = tkind::EMPTY;
  int32_t ival = 0;
  double rval = 0.0;
};

// The operand whose kind is word w of record rec (its value in word w + 1).
Operand TOPREAD(const Real* A, const int32_t* IA, int32_t rec, int w);
void TOPWRITE(Real* A, int32_t* IA, int32_t rec, int w, const Operand& op);

// Expression compiler. A stretch is given by the token before it (0: the list head) and
// its last token; it is compiled in place to one token naming its value, which last then
// names. node is the current node (the last node appended). err is 1 after a reported
// error (or a full array).
void TEXPR(Real* A, int32_t* IA, int32_t prev, int32_t& last, int32_t& node, int& err);
// Appends "result := source" (opcode 7); false when the array is full.
bool TASSIGN(Real* A, int32_t* IA, int32_t& node, const Operand& source, const Operand& result);
// Appends a node of that opcode after node and makes it the current node; false when the
// array is full.
bool TNODEADD(Real* A, int32_t* IA, int32_t& node, int32_t opcode);
bool TISOP(const int32_t* IA, int32_t token, int32_t code);

// Statement compilers, each on the current line's token list (comp.tokens); key is the
// keyword token. Each returns with the error flag raised after an error.
void TSIF(Real* A, int32_t* IA, int32_t key);
void TSLOOP(Real* A, int32_t* IA, int32_t key);
void TSENDLP(Real* A, int32_t* IA);
void TSELSE(Real* A, int32_t* IA);
void TSENDIF(Real* A, int32_t* IA);
void TSCASEOF(Real* A, int32_t* IA, int32_t key);
void TSCASE(Real* A, int32_t* IA, int32_t key);
void TSENDCAS(Real* A, int32_t* IA);
void TSEXIT(Real* A, int32_t* IA, int32_t key);
void TSSECT(Real* A, int32_t* IA, int32_t code);
void TSCMDLN(Real* A, int32_t* IA);
void TSCALL(Real* A, int32_t* IA);
void TSTYPE(Real* A, int32_t* IA, int32_t key, int32_t type);
void TSARRAY(Real* A, int32_t* IA, int32_t key);
void TSCMODEL(Real* A, int32_t* IA, int32_t key);
void TSFPROP(Real* A, int32_t* IA, int32_t key);
void TSFRIEND(Real* A, int32_t* IA, int32_t key);
void TSASSIGN(Real* A, int32_t* IA);

// Linking at END of the function from header to its return node: labels skipped and
// removed, the argument-slot count set, then TLABELS (a function that gains a call there
// loses its compact code).
void TLINKFN(Real* A, int32_t* IA, int32_t header, int32_t retnode);
// Deletes the function that the symbol names (nothing when none): off every TALOCALL
// point, its nodes freed, the calls inserted for it removed (with the compact code of the
// functions that held them), a call line's call left to be resolved again.
void TFNDEL(Real* A, int32_t* IA, int32_t sym);
// Frees the CASE jump table or COMMAND-section lines that a node owns.
void TNODEOWN(Real* A, int32_t* IA, int32_t node);

// Walk bound of the p-code chain and the other lists: a damaged chain cannot hang a walk.
int32_t TWALKMAX();
