// The contract between the callers of a zone's constitutive model and the model
// routines: the service selector mcmode, the shared records ZoneModelState and
// ModelModuli, and the dispatch by zone model number.
#pragma once
#include <cstdint>

#include "frame/build.h"

// Service selector: 1 initialise, 2 stress update of one triangle, 3 moduli,
// 4 isotropic stress from volumetric strain, 5 hysteresis acceptance; 6-9 fluid/thermal.
inline int32_t mcmode = 1;

// One call's inputs and outputs. Transient (never saved), so it is held in double
// precision in both builds; values are rounded when the caller stores them.
struct ZoneModelState {
  double zs11 = 0, zs22 = 0, zs33 = 0, zs12 = 0;       // stresses (tension positive)
  double zde11 = 0, zde22 = 0, zde33 = 0, zde12 = 0;   // strain increments (zde12 tensor form)
  double zdrot = 0;                                    // rotation increment (large strain)
  double zsubno = 0;                                   // 1..4 triangles A..D, 5 whole zone
  double zvisc = 0;                                    // out: 1 elastic step, 0 plastic
  double zdpp = 0;                                     // out: pore-pressure change
  double zsub = 0;                                     // TALO models: sub-zones to average
  double ztsa = 0, ztsb = 0, ztsc = 0, ztsd = 0;       // out (mcmode 4): isotropic stress
  double ztea = 0, zteb = 0, ztec = 0, zted = 0;       // in (mcmode 4): volumetric strain
  double zart = 0;                                     // area of the current triangle
  double zxbar = 0;                                    // mean radius (axisymmetric kernel)
  double zporos = 0;                                   // zone porosity (gwflow)
  double zrotac = 0;                                   // rotation accumulator of joint models
  double zartc = 0;                                    // second copy of the triangle area
  double zzarea = 0;                                   // area of the whole zone
  double zw28 = 0;                                     // cleared by the cycle at its start
  double zhfac = 1;                                    // shear-modulus factor of hysteretic damping
};
inline ZoneModelState zms;

struct ModelModuli {
  double cmod = 0;     // constrained modulus (K + 4G/3 for isotropic models)
  double gmod = 0;     // shear modulus
  int32_t ihysok = 0;  // 1 = the model accepts hysteretic damping
};
inline ModelModuli mmod;

// Triangle-pair switches of the zone being updated, copied from its flag word.
struct ZonePairFlags {
  int32_t ioffab = 0;
  int32_t ioffcd = 0;
};
inline ZonePairFlags zpf;

// A built-in model routine: the views and the index of the zone's property block
// (block word k is A[blk + k]).
using ModelRoutine = void (*)(Real* A, int32_t* IA, int32_t blk);

// The elastic model (model 2).
void CMELAS(Real* A, int32_t* IA, int32_t blk);
