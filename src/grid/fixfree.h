// FIX, FREE, MARK and UNMARK.
#pragma once
#include <cstdint>

#include "frame/build.h"

// FIX (mode 1) and FREE (mode 2) keyword [keyword ...] [value after temperature] [mark]
// [range].
void FIXFREE(Real* A, int32_t* IA, int mode);
// MARK (mode 1) and UNMARK (mode 2) [range].
void MARKCMD(Real* A, int32_t* IA, int mode);
