// Plot items of the grid subsystem (water table, groups).
#pragma once
#include <cstdint>

#include "frame/build.h"

void WTPLOT(Real* A, int32_t* IA);
void GRPPLOT(Real* A, int32_t* IA);
