// The TALO executor's interfaces: operand load and store, argument slots and frames,
// the grid (i,j) check, the lookups of TALO-written models, and the listings of symbols.
// The intrinsics and the compact executor use them; the compiler does not.
#pragma once
#include <cstdint>
#include <string>

#include "frame/build.h"
#include "talo/talorec.h"

// Runs from node (normally a header) as TEXEC does, with the optimized-caller flag: 1 when
// the compact executor runs one p-code call, which then returns at once after the callee's
// return; on return it is 1 only after such a return, else 0.
void TEXECRUN(Real* A, int32_t* IA, int32_t& node, int32_t& suspended, int32_t& optimized);
// A long run looks for ESC every kEscPollSteps steps (a stop signal reads as ESC); count is
// the run's own counter. True when ESC came: error 104 is raised and the run is to end.
inline constexpr uint32_t kEscPollSteps = 1u << 18;
bool TESCPOLL(uint32_t& count);
// Evaluates node k as the executor does when its opcode is 1 to 5 or 7 (nothing for any
// other); a run-time error is reported and the run aborted.
void TEVALNODE(Real* A, int32_t* IA, int32_t k);
// The word of the zone-model exchange record named by zone-state number n (nullptr when
// none).
Real* TZSWORD(int32_t n);
// Writes "     ---> " and the symbol's name through the pager, then clears the headers.
void TFNNAME(Real* A, int32_t* IA, int32_t sym);

// Reads the operand whose kind word is entry e. fresh is set when the value is a string
// made for the caller (an array element's copy, an intrinsic's result), which the caller
// owns; any other string is lent (a symbol's own string, a constant, a temporary's).
TaloValue TOPLOAD(Real* A, int32_t* IA, int32_t e, bool& fresh);
// Writes a value into the operand whose kind word is entry e. With fresh set the string
// is handed over: returns true when the target kept it, false when the caller still owns
// it (and frees it). A symbol, an array element or a temporary keeps a string of its own.
bool TOPSTORE(Real* A, int32_t* IA, int32_t e, const TaloValue& v, bool fresh = false);

// A real truncated toward zero, kept within the integer range (NaN gives 0).
int32_t TTRUNC(double v);
// Argument slot n (1..30) as an integer: its integer, or its real truncated toward zero.
int32_t TARGINT(int32_t n);

// The record start of grid record (i,j), i and j from argument slots 1 and 2, checked
// against 1..imax and 1..jmax; 0 after TALO error 14 and the abort.
int32_t TGPCHK(Real* A, int32_t* IA, int32_t imax, int32_t jmax);
// The TaloModel of zone model number m (its header is -m), 0 when none.
int32_t TMODFIND(const int32_t* IA, int32_t m);
// The local property of model named by command-line token k: its slot and record, both
// 0 when there is none. Upper-case token letters match the stored lower case.
void TMPROPFD(Real* A, int32_t* IA, int k, int32_t model, int32_t& slot, int32_t& record);
// A local property's value in the zone whose record starts at zone; 0.0 when the zone
// carries another model.
double TMPROPV(Real* A, int32_t* IA, int32_t record, int32_t zone);

// Argument frames: saves slots 1..n on a new frame and clears them; restores the slots
// from the top frame and releases it; drops every frame, restoring the slots as the
// bottom frame held them (every function idle).
void TARGPUSH(Real* A, int32_t* IA, int32_t n);
void TARGPOP(Real* A, int32_t* IA);
void TARGCLR(Real* A, int32_t* IA);

// The symbol's name, at most 14 characters, blank-filled to 14.
std::string TSYMNAME(const int32_t* IA, int32_t sym);
// Token k as a local property name of a TALO-written model: 0 with its record and the
// token's first 12 characters blank-filled to 12; 1 when it is none.
int TPROPTOK(Real* A, int32_t* IA, int k, int32_t& record, std::string& field);
