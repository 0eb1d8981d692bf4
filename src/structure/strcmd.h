// Routines of the STRUCTURE command, private to the structural subsystem.
#pragma once
#include <cstdint>

#include "frame/build.h"

// Token helpers: each leaves the parser flags clear.
// The number (1..) of the dictionary word that token k abbreviates; 0 when none or missing.
int StrWord(const char* dict, int k);
// Token k as an integer or real; false with the getter's error raised.
bool StrInt(Real* A, int32_t* IA, int k, int32_t& v);
bool StrReal(Real* A, int32_t* IA, int k, double& v);
// Token k as an integer or real when it is one; false, with nothing raised, otherwise.
bool StrTryInt(Real* A, int32_t* IA, int k, int32_t& v);
bool StrTryReal(Real* A, int32_t* IA, int k, double& v);

// STRUCTURE NODE.
void SNCREATE(Real* A, int32_t* IA);
// A node reference from token k (GRID i j | NODE n [conditions] | x y [conditions]); k
// moves past it. status: 1 an existing node, 2 a new node not yet linked nor numbered.
int32_t NODELOC(Real* A, int32_t* IA, int& k, int& status);
// The node tied to grid point (i,j), refreshed from the grid point; status 2 when new.
int32_t SNGRIDN(Real* A, int32_t* IA, int32_t i, int32_t j, int& status);
// Gives back a new node that was never linked (after a failed command).
void SNDROP(Real* A, int32_t* IA, int32_t node);
// STRUCTURE kind BEGIN ... and the path forms; STRUCTURE kind DELETE.
void SELBEGIN(Real* A, int32_t* IA, int32_t kind);
void SELPATH(Real* A, int32_t* IA, int32_t kind);
void SELDEL(Real* A, int32_t* IA, int32_t kind);

// Node conditions from token k until a word that is no condition keyword; returns the
// position of that word.
int SNCOND(Real* A, int32_t* IA, int k, int32_t node);
// The conditions for every node numbered first to last (no SLAVE or UNSLAVE).
void SNRANGE(Real* A, int32_t* IA, int k, int32_t first, int32_t last);
// Releases the node's slaving in x and/or y.
void SNUNSLV(Real* A, int32_t* IA, int32_t node, bool x, bool y);
// STRUCTURE HINGE first last.
void SHINGE(Real* A, int32_t* IA);

// STRUCTURE PROPERTY, CHPROP and SUPPORT.
void SPROPCMD(Real* A, int32_t* IA);
void SCHPROP(Real* A, int32_t* IA);
void SUPPCMD(Real* A, int32_t* IA);
