// Implicit flow and thermal schemes: the work arrays and the iteration limits. Part of the
// global parameter block (saved with the model; NEW resets it with the main array).
#pragma once
#include <cstdint>

#include "frame/build.h"

// A work array holds three reals per grid point, i = 1..nx+1 and j = 1..ny+1 row by row;
// the slot of (i,j) starts at index + 3((j-1)(nx+1) + (i-1)).
namespace imw {
inline constexpr int W1 = 0;  // estimate of the increment
inline constexpr int W2 = 1;  // relaxation factor
inline constexpr int W3 = 2;  // flows caused by the estimates
inline constexpr int SLOT = 3;
}  // namespace imw

struct ImplicitState {
  int32_t ithimwk = 0;   // thermal work array (main-array index); 0 not allocated
  int32_t igwimwk = 0;   // groundwater work array
  int32_t iwkoffi = 0;   // strides to the slots of (i+1,j), (i,j+1), (i+1,j+1)
  int32_t iwkoffj = 0;
  int32_t iwkoffij = 0;
  int32_t nimpmax = 500;  // most iterations
  Real resallow = 0.01;   // allowable residue
  bool operator==(const ImplicitState&) const = default;
};
