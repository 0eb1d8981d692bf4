// Zone properties: the position cache of PROPERTY and the read-back of a property.
#pragma once
#include <cstdint>

#include "frame/build.h"

namespace pcr {  // property position cache record words (integer view), 3 entries
inline constexpr int LINK = 0;
inline constexpr int MODEL = 1;
inline constexpr int POS = 2;
inline constexpr int32_t SIZE = 3;
}  // namespace pcr

// Position of the property named by token k in zone model `model`, through the cache of
// 3-entry records (link, model, position) headed by `head`; a new answer other than 0 is
// put at the head. When no record can be made the error stays raised and the position is
// still returned.
void PROPIDX(Real* A, int32_t* IA, int32_t& head, int32_t model, int k, int32_t& pos);
// Property n of zone (i,j): 0 for a null zone, else word n-1 of its block (or the
// plug-in instance's property n).
double ZPROPVAL(Real* A, int32_t* IA, int32_t i, int32_t j, int32_t n);
// Frees the position cache headed by `head`; an error already pending keeps its code.
void FreePropCache(Real* A, int32_t* IA, int32_t& head);

// PROPERTY name value [rdev d] [var dx dy] [name value ...] [range].
void PROP(Real* A, int32_t* IA);
