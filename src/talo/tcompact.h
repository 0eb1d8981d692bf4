// Compact code of optimized TALO functions (mura_sp only): the instruction set, the block
// layouts and the cell handles its operands use. The compiler is toptfn.cpp, the command
// toptcmd.cpp, the executor tcrun.cpp, relocation and FRIEND links tfriend.cpp.
//
// A cell is a 4-byte handle: a positive handle is the byte offset of a word of the main
// array from the start of the real view (entry e is e * sizeof(Real)), so relocation to a
// zone's property block is offset arithmetic; a negative handle -g names global cell g, a
// variable outside the array (argument slot words, zone-model state words, scalar
// variables) in a table kept by the executor; 0 is no cell.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "frame/build.h"

namespace tcc {  // instruction codes; operands follow the code
inline constexpr int32_t RADD = 1;    // a, b, r: r := a + b (real)
inline constexpr int32_t RSUB = 2;
inline constexpr int32_t RMUL = 3;
inline constexpr int32_t RDIV = 4;
inline constexpr int32_t COPY = 5;    // a, r: r := a
inline constexpr int32_t IADD = 6;    // a, b, r (integer)
inline constexpr int32_t ISUB = 7;
inline constexpr int32_t IMUL = 8;
inline constexpr int32_t IDIV = 9;
inline constexpr int32_t JUMP = 10;   // t
inline constexpr int32_t CASE = 11;   // s, t0 .. tmax
inline constexpr int32_t RCMP = 12;   // c, a, b, t: jump when a c b (reals)
inline constexpr int32_t ICMP = 13;   // c, a, b, t (integers)
inline constexpr int32_t EVAL = 14;   // n: p-code node n by the general evaluator
inline constexpr int32_t IMM = 15;    // v, r: r := v
inline constexpr int32_t CALL = 16;   // n, h: p-code call node n (h its callee, not read)
inline constexpr int32_t ASTORE = 17; // a, h, s: element at subscripts s.. of array h := a
inline constexpr int32_t ALOAD = 18;  // h, r, s: r := element at subscripts s.. of array h
// Words of each instruction, the code included (CASE: max + 3).
inline constexpr int32_t kLength[19] = {0, 4, 4, 4, 4, 3, 4, 4, 4, 4, 2, 0, 5, 5, 2, 3, 3, 4, 4};
// Relation codes of RCMP and ICMP: the p-code branch test minus 2.
inline constexpr int32_t EQ = 0, LT = 1, GT = 2, LE = 3, GE = 4, NE = 5;
}  // namespace tcc

namespace tccblk {  // CompactCode: word 0 its length L, instructions at 1..L-2, 0 at L-1
inline constexpr int LEN = 0;
}  // namespace tccblk

namespace treloc {  // RelocationBlock: words of the compact code that hold zone offsets
inline constexpr int COUNT = 0;  // n = 3 + entries
inline constexpr int BASE = 1;   // the base last applied (byte offset), 0 when made
inline constexpr int NEXT = 2;   // next block of the chain (entry index), 0 at the end
inline constexpr int FIRST = 3;  // entry indices of the words to relocate
inline constexpr int32_t HEAD = 3;
}  // namespace treloc

// Access classes of an operand (TOPTADDR).
namespace tcls {
inline constexpr int NONE = 0;
inline constexpr int FIXED = 1;
inline constexpr int ZONE = 2;   // cell: byte offset in the zone's property block
inline constexpr int ARRAY = 3;  // cell: the word that holds the array's header index
}  // namespace tcls

// Global cells: the handle of a variable outside the array (width 4: int32_t or float,
// width 8: double), and the variable a handle names.
int32_t TCELLGLOBAL(void* address, int width);
// Forgets the global cells (the state registry's run reset; no compact code is left).
void ResetGlobalCells();
// The handle of main-array entry e.
inline int32_t TCELLENTRY(int32_t e) { return e * static_cast<int32_t>(sizeof(Real)); }

// Compiles the function with the given header; verbose 1 prints the result line.
void TOPTFN(Real* A, int32_t* IA, int32_t header, int verbose);
// Frees the compact code and relocation block of a function (header words 4 and 6 become
// 0) and cuts every model's relocation chain, which the next FRIEND check rebuilds.
void TOPTDROP(Real* A, int32_t* IA, int32_t header);
// Drops the compact code of the function with the given header, which runs as p-code until
// OPTIMIZE again; with a TALO-written model's go its optimized FRIENDs' (stepping refuses an
// optimized FRIEND of a model without compact code). The symbols of the functions whose
// code went are appended to dropped.
void DropCompactCode(Real* A, int32_t* IA, int32_t header, std::vector<int32_t>& dropped);
// Says once, in one warning, which functions (their symbols) lost their compact code;
// nothing when none did.
void SayCompactDropped(Real* A, int32_t* IA, const std::vector<int32_t>& dropped);
// Variable sym is about to become a string or an array: the compact code that uses its
// value word as a number cell is dropped (and said). False, with the run stopped by an
// error naming the variable, when such code is running: the variable then stays as it is.
bool DropCodeUsingVariable(Real* A, int32_t* IA, int32_t sym);
// Compiles again every optimized function after RESTORE (in mura it only clears words 4
// and 6, which no compact code can use there). A function that cannot be compiled again
// (a call line whose callee is now a variable) comes back as p-code, said once, without
// an error.
void TREOPT(Real* A, int32_t* IA);
// A symbol's name, at most 25 characters, blank-filled to 25.
std::string TOPTNAME(const int32_t* IA, int32_t sym);

// Runs the compact code block whose word 0 is entry block.
void RunCompactCode(Real* A, int32_t* IA, int32_t block);
// True while block runs: an instruction of it is executed, or a node it handed back or a
// function it called is.
bool CompactCodeRuns(int32_t block);
// Forgets the blocks running (the state registry's run reset; nothing runs then).
void ResetRunningBlocks();
// Points the zone-relative cells of the optimized function with the given header (and of
// its linked FRIENDs) at the property block whose word 0 is entry propBlock, and returns
// its compact code block; 0 when the function has no compact code (then nothing moves).
int32_t TOPTZONE(Real* A, int32_t* IA, int32_t header, int32_t propBlock);
// The compact code block the executor runs when it enters the function with the given
// header, its zone-relative cells pointed at the property block of the zone whose model
// runs (tls.run.icpblk); 0, to run its p-code, when it has none or it reads a zone's
// properties and no zone's model runs.
int32_t CompactCodeToRun(Real* A, int32_t* IA, int32_t header);
