// Plot items of the grid subsystem (water table, groups).
#pragma once
#include <cstdint>

#include "frame/build.h"

// The water table as a polyline with its caption; nothing when no water table exists.
void WTPLOT(Real* A, int32_t* IA);
// Every zone of a group filled in its group's colour, one legend key per group.
void GRPPLOT(Real* A, int32_t* IA);
