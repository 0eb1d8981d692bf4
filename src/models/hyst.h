// Hysteretic damping services: the entry points through which the numerical part reaches
// the zones' hysteresis objects (models/hystdamp.h) by their handles (models/hysttab.h).
// h is a zone's hysteresis word (option field ofhyst of CONFIG dynamic), 0 for none.
#pragma once
#include <cstdint>
#include <string>

#include "frame/build.h"

// Modulus factor of the zone's hysteresis object h for a plane strain increment (1.0
// when h designates no object).
double UpdateHystPlane(int32_t h, double de11, double de22, double de12);
// The same for an axisymmetric increment (shear increment before the hoop increment).
double UpdateHystAxi(int32_t h, double de11, double de22, double de12, double de33);
// Replaces the object of h by a new one of backbone model m with parameters c0..c3.
void SetHystModel(int32_t& h, int32_t m, double c0, double c1, double c2, double c3);
// Deletes the object of h, if any; h becomes 0.
void DeleteHystObject(int32_t& h);
// dst designates a new copy of src's object (0 when src has none); whatever dst held is
// overwritten, not released.
void CopyHystObject(int32_t& dst, int32_t src);
// Value k of the object: 1..4 c0..c3, 5 modfac, 6 model; 0.0 otherwise.
double GetHystValue(int32_t h, int32_t k);
// Writes the object of h to the save records (nothing for h = 0): 1 at the first failure.
int WriteHystObject(int32_t h);
// For non-zero h (a marker only), a fresh object read from the save records replaces it
// in h: 1 at the first failure, the object then keeps what was read.
int ReadHystObject(int32_t& h);

// Releases the hysteresis objects of every zone, grid and free-field columns, and clears
// their words (after NEW and before RESTORE).
void HYSFREE(Real* A, int32_t* IA);
