// Plot items of the flow subsystem (streamlines, particle tracks).
#pragma once
#include <cstdint>

#include "frame/build.h"

void STRMPLOT(Real* A, int32_t* IA);
void TRKPLOT(Real* A, int32_t* IA);
