// Command handlers reached from the command loop's dispatch table.
#pragma once
#include <cstdint>

#include "frame/build.h"

// Program frame.
void CONFCMD(Real* A, int32_t* IA);
void SYSCMD(Real* A, int32_t* IA);
void DUMPCMD(Real* A, int32_t* IA, int32_t first, int32_t last, int32_t mode);
// The arguments of _dump from token 2 on; false with an error raised for a bad one.
bool DUMPARGS(Real* A, int32_t* IA, int32_t& first, int32_t& last, int32_t& mode);
void CORNOFF(Real* A, int32_t* IA);
// CALL files.
void CALLPUSH(Real* A, int32_t* IA);
void CALLPOP(Real* A, int32_t* IA);
void NEXTLINE(Real* A, int32_t* IA);
void CALLRSET();
// Grid and model set-up.
void GRIDCMD(Real* A, int32_t* IA);
void INITCMD(Real* A, int32_t* IA);
void MODEL(Real* A, int32_t* IA);
void FIXFREE(Real* A, int32_t* IA, int mode);
void PROP(Real* A, int32_t* IA);
void TABLECMD(Real* A, int32_t* IA);
void WATERCMD(Real* A, int32_t* IA);
void GENCMD(Real* A, int32_t* IA);
void MARKCMD(Real* A, int32_t* IA, int mode);
void GROUPCMD(Real* A, int32_t* IA);
// Constitutive models.
void BuildModelCatalogue(Real* A, int32_t* IA);
void DLLFREE(Real* A, int32_t* IA);
// Makes and fills the plug-in model table (every pass, from the global defaults).
void DLLTABIN(Real* A, int32_t* IA);
// Solver.
void STEPCMD(Real* A, int32_t* IA);
// Boundaries, interfaces, flow, structures.
void APPLYCMD(Real* A, int32_t* IA, int mode);
void IEBCMD(Real* A, int32_t* IA);
void INTCMD(Real* A, int32_t* IA);
void ATTCMD(Real* A, int32_t* IA);
void TRACKCMD(Real* A, int32_t* IA);
void STRUCMD(Real* A, int32_t* IA);
// Histories, save files and settings.
void SETCMD(Real* A, int32_t* IA);
void SAVRES(Real* A, int32_t* IA, int mode);
void HISCMD(Real* A, int32_t* IA);
// Listings.
void PRINTCMD(Real* A, int32_t* IA);
// Listings and fillers of other subsystems that PRINT calls (k: the keyword's position in,
// the last token consumed out).
void PRAPPLY(Real* A, int32_t* IA, int mode);
void PRSTRUC(Real* A, int32_t* IA, int& k);
void PRPILE(Real* A, int32_t* IA);
void PRHINGE(Real* A, int32_t* IA);
void TRKLIST(Real* A, int32_t* IA);
void HISLIST(Real* A, int32_t* IA);
void GRPLIST(Real* A, int32_t* IA);
void HYSPRINT(Real* A, int32_t* IA, int& k, int32_t i1, int32_t i2, int32_t j1, int32_t j2);
void FLOWVEC(Real* A, int32_t* IA);
// TALO listings and symbol values; badtok stays set when token k is neither.
void TLIST(Real* A, int32_t* IA, int& k);
// Token k as extra grid variable "ex_n": n, or badtok set (TALO errors 33, 34 raised).
void EXVARTOK(Real* A, int32_t* IA, int k, int32_t& n);
// Global defaults of a pass: zero the array, reset every subsystem, print the start-up report.
void SETDFLT(Real* A, int32_t* IA);
