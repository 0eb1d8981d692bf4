// Group lookups used by ranges and TALO.
#pragma once
#include <cstdint>
#include <string_view>

#include "frame/build.h"

// Group of the name in the first `len` characters of `field` (blanks trimmed; a name
// with a blank is looked for between quotes). Mode 1 finds only; any other mode also
// creates it. 0 when not found, refused or out of memory.
int32_t GRPFIND(Real* A, int32_t* IA, std::string_view field, int32_t len, int mode);
// Group whose stored name is exactly `name`; 0 when none.
int32_t GRPSEEK(Real* A, int32_t* IA, std::string_view name);
