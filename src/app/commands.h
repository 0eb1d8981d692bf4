// Command handlers reached from the command loop's dispatch table.
#pragma once
#include <cstdint>

#include "frame/build.h"

// The application's own.
void CONFCMD(Real* A, int32_t* IA);
void SYSCMD(Real* A, int32_t* IA);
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
// Solver.
void STEPCMD(Real* A, int32_t* IA);
// Boundaries, interfaces, flow, structures.
void APPLYCMD(Real* A, int32_t* IA, int mode);
void IEBCMD(Real* A, int32_t* IA);
void INTCMD(Real* A, int32_t* IA);
void ATTCMD(Real* A, int32_t* IA);
void TRACKCMD(Real* A, int32_t* IA);
void STRUCMD(Real* A, int32_t* IA);
// Histories and settings (SAVE and RESTORE: SAVRES in state/savefile.h).
void SETCMD(Real* A, int32_t* IA);
void HISCMD(Real* A, int32_t* IA);
// Listings.
void PRINTCMD(Real* A, int32_t* IA);
// Global defaults of a pass: zero the array, reset every subsystem, print the start-up report.
void SETDFLT(Real* A, int32_t* IA);
