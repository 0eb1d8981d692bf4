// Services of fluid flow and heat transfer used by the solver.
#pragma once
#include <cstdint>

#include "frame/build.h"

// Porosity of the zone at record start zs: the first word of its fluid block.
double GWPOROS(Real* A, int32_t* IA, int32_t zs);
// Biot coefficient of the zone (1.0 unless SET biot is on).
double BIOTCOEF(Real* A, int32_t* IA, int32_t zs);
// The zone fluid model, service mcmode (6: the zone's volumetric strain increment).
void GWMODEL(Real* A, int32_t* IA, int32_t blk);
// Thermal expansion terms of the zone into thexpfl and thexpgr (mcmode 6 of its model).
void THZONEM(Real* A, int32_t* IA, int32_t zs);

inline double zmeanev = 0;   // mean volumetric strain increment of the current zone
inline double thexpfl = 0;   // fluid thermal-expansion term of the current zone
inline double thexpgr = 0;   // grain thermal-expansion term of the current zone
