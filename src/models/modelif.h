// The contract between the callers of a zone's constitutive model and the model
// routines: the service selector mcmode, the shared records ZoneModelState and
// ModelModuli, and the dispatch by zone model number.
#pragma once
#include <cstdint>

#include "frame/build.h"
#include "frame/constants.h"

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
  bool operator==(const ZoneModelState&) const = default;
};
inline ZoneModelState zms;

struct ModelModuli {
  double cmod = 0;     // constrained modulus (K + 4G/3 for isotropic models)
  double gmod = 0;     // shear modulus
  int32_t ihysok = 0;  // 1 = the model accepts hysteretic damping
  bool operator==(const ModelModuli&) const = default;
};
inline ModelModuli mmod;

// Triangle-pair switches of the zone being updated, copied from its flag word.
struct ZonePairFlags {
  int32_t ioffab = 0;
  int32_t ioffcd = 0;
  bool operator==(const ZonePairFlags&) const = default;
};
inline ZonePairFlags zpf;

// A built-in model routine: the views and the index of the zone's property block
// (block word k is A[blk + k]).
using ModelRoutine = void (*)(Real* A, int32_t* IA, int32_t blk);


// Built-in model routines by zone model number.
void CMELAS(Real* A, int32_t* IA, int32_t blk);   // 2 elastic
void CMMOHR(Real* A, int32_t* IA, int32_t blk);   // 3 mohr-coulomb
void CMANISO(Real* A, int32_t* IA, int32_t blk);  // 4 anisotropic
void CMUBIQ(Real* A, int32_t* IA, int32_t blk);   // 5 ubiquitous
void CMSS(Real* A, int32_t* IA, int32_t blk);     // 6 ss
void CMVISC(Real* A, int32_t* IA, int32_t blk);   // 7 viscous
void CMPOWER(Real* A, int32_t* IA, int32_t blk);  // 8 power
void CMWIPP(Real* A, int32_t* IA, int32_t blk);   // 9 wipp
void CMDY(Real* A, int32_t* IA, int32_t blk);     // 10 dy
void CMCAMCL(Real* A, int32_t* IA, int32_t blk);  // 11 cam-clay
void CMDRUCK(Real* A, int32_t* IA, int32_t blk);  // 12 drucker
void CMCWIPP(Real* A, int32_t* IA, int32_t blk);  // 13 cwipp
void CMPWIPP(Real* A, int32_t* IA, int32_t blk);  // 14 pwipp
void CMCVISC(Real* A, int32_t* IA, int32_t blk);  // 15 cvisc
void CMSUBIQ(Real* A, int32_t* IA, int32_t blk);  // 16 subiquitous

// Plug-in models: zone model number -k with k <= ndllmx runs RunDllModel with the
// zone's 2-entry block. ndllmx is the capacity of the plug-in table.
inline int32_t ndllmx = 100;
inline bool ISDLLMOD(int32_t model) { return model < 0 && -model <= ndllmx; }
void RunDllModel(Real* A, int32_t* IA, int32_t blk);

// TALO-written models: zone model number -k with k > ndllmx. The caller sets iumodk = k
// and ipropad = the zone's property block before the call.
inline int32_t iumodk = 0;
inline int32_t ipropad = 0;
void UDMCALL(Real* A, int32_t* IA, int32_t blk);
void UDMOPT(Real* A, int32_t* IA, int32_t blk);
// Routine and block for a TALO-written model k and the zone's property block: UDMOPT with
// the optimized code's block (its pointers moved to the zone's block), else UDMCALL.
ModelRoutine UDMSELECT(Real* A, int32_t* IA, int32_t k, int32_t& blk);

// The built-in routine of a model number 2..16; CMELAS for any other number.
ModelRoutine BUILTINMOD(int32_t model);

// Routine and block of the zone whose record starts at entry zs (word 0 at A[zs]):
// nullptr for a null zone; blk is the block to hand to the routine.
ModelRoutine ZMODSEL(Real* A, int32_t* IA, int32_t zs, int32_t& blk);

// Runs the model of the zone at record start zs in the current mcmode (nothing for a
// null zone). Errors travel through the error state.
void ZMODCALL(Real* A, int32_t* IA, int32_t zs);
