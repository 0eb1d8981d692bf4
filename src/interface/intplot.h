// The interface plot item's keywords and drawing.
#pragma once
#include <cstdint>

#include "frame/build.h"

inline constexpr const char* kIfacePlotDictionary =
    "nstress sstress ndisp sdisp closure ride slip line shear id altns altss %";

// Token k as an interface plot word: 1-7 the quantities, -1 line, 6 shear, 8 id, 1 and 2
// for altns and altss (which set the alternate flag plmod.ialtst); 0 with badtok or
// nomore when the token is missing or not a word of the list ("?" lists the words).
void INTPLKEY(Real* A, int32_t* IA, int32_t k, int32_t& code);
// The interface item for interface number (0 every interface) and quantity code.
void INTPLOT(Real* A, int32_t* IA, int32_t number, int32_t code);
