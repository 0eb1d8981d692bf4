// One way to address the words of a grid record.
// A record is held by its start, the entry of its word 0: rs = GPREC(i, j).
// Base words are rs + gw::NAME (grid/gridrec.h); a CONFIG option field is
// rs + OPTW(cfg.ofname), since the option offsets count positions from 1 in the record.
// A record obtained from GETMEM at index b has its word k at b + k.
#pragma once
#include <cstdint>

#include "frame/alloc.h"

inline int32_t GPREC(int32_t i, int32_t j) { return GPINDEX(i, j) + 1; }
inline constexpr int32_t OPTW(int32_t of) { return of - 1; }
// Records that name a grid point keep its GPINDEX offset (the saved form); its record start.
inline constexpr int32_t GPRECOF(int32_t offset) { return offset + 1; }
