// The program's one uniform and one Gaussian random sequence, shared by PROPERTY
// and the TALO intrinsics "urand" and "grand".
#pragma once
#include <cstdint>

// Seeds of the uniform generator: set once at start-up, not by the per-pass
// defaults; SET seed changes them and SAVE keeps them with the model.
struct RandomSeeds {
  int32_t iseed1 = 1;
  int32_t iseed2 = 10000;
  int32_t iseed3 = 3000;
};
inline RandomSeeds rseeds;

// Next uniform number in [0, 1).
double URAND();
// Next standard normal number (polar method, the second value of a pair is cached).
double GRAND();
// kind 2: mean + dev * GRAND; any other kind: mean + dev * (4 * URAND - 2).
double RANDDEV(double mean, double dev, int32_t kind);
// Start-up state: the seeds' start values and an empty Gaussian cache.
void RANDRESET();
