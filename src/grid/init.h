// INITIALIZE and the hysteresis query of a zone.
#pragma once
#include <cstdint>

#include "frame/build.h"

// 1 when the zone whose record starts at zs accepts hysteretic damping, else 0: its
// model's answer to the hysteresis service (left in the ModelModuli flag); a null zone
// answers no, a TALO-written model yes without being asked. Errors of the model routine
// travel through the error state.
int ZHYSCAP(Real* A, int32_t* IA, int32_t zs);

// INITIALIZE group [group ...] [mark] [range]
void INITCMD(Real* A, int32_t* IA);
