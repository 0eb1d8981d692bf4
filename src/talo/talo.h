// Services of the TALO language used by the frame and the other subsystems.
//
// Where TALO lives (src/talo/):
//   talorec.h            record layouts in the main array, operand kinds, opcodes, tests
//   talostate.h/.cpp     state outside the array (saved, transient, file handles); reset
//   symtab.h/.cpp        symbol table and local property lookup
//   talostr.h/.cpp       packed strings; strconv.cpp their conversions
//   terror.h/.cpp        the error reporter and its message table; terrcodes.h the
//                        names of its codes (terr::)
//   cmdsym.cpp           symbols on command lines, run abort
//   intrinsic.h          intrinsic name tables and the dispatcher;
//   intrinsic_names.cpp    its name lookup; intrinsic_run.h/intrinsic.cpp the run-time modes:
//   iscalar.cpp, igridvar.cpp, ifunc.cpp, izprop.cpp  scalars, grid variables, functions,
//                        zone properties and tables; tmatrix.cpp matrices; zcopy.cpp the
//                        zone model call and the zone and grid-point copies
//   tlexer.h/.cpp        lexer: a DEFINE line to TaloToken records, statement keywords
//   tcompile.h           the compiler's own interfaces (expressions, statements, linking)
//   texpr.cpp            expression compiler: tokens to three-address p-code
//   tstmt.cpp            statement compilers
//   tdefine.cpp          DEFINE..END: reading the lines, END, discarding a failed DEFINE
//   tlink.cpp            linking at END, calls for function names read as values,
//                        deleting a function
//   texec.h              the executor's interfaces for the intrinsics and compact code
//   texec.cpp            p-code executor (TEXEC), COMMAND-section hand-off
//   toperand.cpp         operand load and store, grid (i,j) check, model property lookups
//   talocall.cpp         TALOCALL point lists and runs, SET TALOCALL, argument frames
//   tlist.cpp            PRINT listings of TALO and of one symbol
//   tio.h/.cpp           out, in, the TALO file, socket transfers, talo_msg errors
//   tcompact.h           compact code: instructions, blocks, cell handles (mura_sp)
//   toptcmd.cpp          OPTIMIZE; toptfn.cpp the compact code compiler and TREOPT
//   tcrun.cpp            compact code executor; tfriend.cpp relocation, FRIEND check
//   udmopt.cpp           optimized run of a TALO-written model
// The compiler (lexer, texpr, tstmt, tdefine, tlink) and the executor (texec, toperand,
// talocall, tlist) share only talorec.h and the records it describes.
#pragma once
#include <cstdint>
#include <string>

#include "frame/build.h"
#include "talo/terrcodes.h"

void TCMDINIT();
// Clears all TALO state (global defaults: start, NEW, RESTORE).
void TALONEW(Real* A, int32_t* IA);
void TDEFINE(Real* A, int32_t* IA);
void TOPTCMD(Real* A, int32_t* IA);
// Closes the TALO file when one is open (NEW, RESTORE).
void TFCLOSE(Real* A, int32_t* IA);
// Looks token k up as an existing TALO symbol: badtok = 1 when none (nomore = 1 too
// for a missing token), else 0 and its index.
void TSYMTOK(Real* A, int32_t* IA, int k, int32_t& sym);
// The function-header word of a symbol (0 = not a function).
int32_t TSYMFNHDR(Real* A, int32_t* IA, int32_t sym);
// A symbol's value as a command argument (its function is run first); an array is
// TALO error 64 and ends the run.
void TSYMINT(Real* A, int32_t* IA, int32_t sym, int32_t& value);
void TSYMREAL(Real* A, int32_t* IA, int32_t sym, double& value);
// Assigns the value of token k (a symbol's value, a number or a quoted string) to the
// symbol; badtok = 1 with its own code on failure.
void TSYMSET(Real* A, int32_t* IA, int k, int32_t sym);
// Reads a TALOCALL entry from token k (point 0-20, optional remove, function
// name) and advances k; non-zero on failure, with its own code raised.
int TCALLCMD(Real* A, int32_t* IA, int& k);
// Runs a function; suspended != 0 when it stopped at a COMMAND section (node then names it).
void TEXEC(Real* A, int32_t* IA, int32_t& node, int32_t& suspended, int32_t nested);
// First COMMAND-section line record and the node to resume at, for a suspended function.
void TCMDSECT(Real* A, int32_t* IA, int32_t node, int32_t& firstLine, int32_t& resumeNode);
// Unpacks a COMMAND-section line into inplin and advances the record (0 at the end).
void TSTRLINE(Real* A, int32_t* IA, int32_t& lineRec);
// Marks every function idle.
void TRESETAC(Real* A, int32_t* IA);
// Ends a TALO run after an error: every function idle, error 106 pending; returns 1.
int TABORT(Real* A, int32_t* IA);
// A COMMAND section met where commands cannot run: TALO error 36, then TABORT.
int TCMDERR(Real* A, int32_t* IA);
// Text of a TALO string variable named by toktxt[first..last] (1-based) into strarg (mode 1)
// or the title (mode 2); badtok = 1 when there is no such variable.
void TSTRSUBS(Real* A, int32_t* IA, int first, int last, int mode);
// TALO error reporter: marker under column col when col > 0, then the message of code;
// raises error 206 and keeps code as the last TALO error.
void TERROR(terr::Code code, int col);
// Prints the message of an error signalled by a TALO function (pending code <= 0).
void TERRMSG(Real* A, int32_t* IA);
// Adds a function (its header) at a TALOCALL point, once; removes it. 0 on success, 1
// after error 66 (point outside 0-20) or a full array, the run aborted.
int TCALLADD(Real* A, int32_t* IA, int32_t point, int32_t header);
int TCALLDEL(Real* A, int32_t* IA, int32_t point, int32_t header);
// Runs the functions registered at TALOCALL point 0-20; a failing function leaves its
// code with ierflg set for the caller to test.
void TCALLRUN(Real* A, int32_t* IA, int point);
// Test hook: when set, TCALLRUN hands it every point it is asked to run, before the
// functions registered there, so that tests see the order of the stages of a step and can
// act at a chosen point (press a key, change a limit). Nothing in the program sets it.
using TalocallHook = void (*)(Real* A, int32_t* IA, int point);
inline TalocallHook tcallhook = nullptr;
void TFRIEND(Real* A, int32_t* IA);

// TALO listings and symbol values; badtok stays set when token k is neither.
void TLIST(Real* A, int32_t* IA, int& k);
// Token k as extra grid variable "ex_n": n, or badtok set (TALO errors 33, 34 raised).
void EXVARTOK(Real* A, int32_t* IA, int k, int32_t& n);
