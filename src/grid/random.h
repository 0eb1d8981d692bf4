// The program's one uniform and one Gaussian random sequence, shared by PROPERTY
// and the TALO intrinsics "urand" and "grand".
#pragma once
#include <cstdint>

#include "records/gpb.h"

// The seeds of the uniform generator are the words `seeds` of the global parameter block:
// set once at start-up, not by the per-pass defaults; SET seed changes them.

// Next uniform number in [0, 1).
double URAND();
// Next standard normal number (polar method, the second value of a pair is cached).
double GRAND();
// kind 2: mean + dev * GRAND; any other kind: mean + dev * (4 * URAND - 2).
double RANDDEV(double mean, double dev, int32_t kind);
// Start-up state: the seeds' start values and an empty Gaussian cache.
void RANDRESET();
