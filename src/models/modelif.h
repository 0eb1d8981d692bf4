// The contract between the callers of a zone's constitutive model and the model
// routines: the service selector ModelService, the call state ZoneModelState, the shared
// records ModelModuli and ZonePairFlags, and the dispatch by zone model number.
//
// A model routine is called as routine(A, IA, blk, service, st): blk is the index of the
// zone's property block (block word k is A[blk + k], named in models/blockwords.h), service
// what it is asked for, st the call state owned by the caller. It writes nothing global
// but ModelModuli (services 3 and 5) and the error state, so that zone loops can hand
// each zone its own call state. What each built-in model is (number, name, routine,
// properties, block size, switches) is one row of models/modeltraits.h.
#pragma once
#include <cstdint>

#include "frame/build.h"
#include "frame/constants.h"

// Service selector. Services 1 to 5 are those of the constitutive models; the fluid and
// thermal model routines take the same numbers with meanings of their own (6 is the zone
// coupling service that the zone kernels ask of them: strain-dependent porosity and
// permeability of the fluid model, expansion terms of the thermal model; 7 to 9 are
// thermal services).
enum class ModelService : int32_t {
  kInitialise = 1,        // check the properties, derive the constants into the block
  kStressUpdate = 2,      // stress update of one triangle for one step
  kModuli = 3,            // constrained and shear modulus into ModelModuli
  kIsotropicStress = 4,   // isotropic stress ztsa..ztsd from volumetric strain ztea..zted
  kHysteresis = 5,        // whether the model accepts hysteretic damping (ModelModuli)
  kZoneCoupling = 6,      // fluid and thermal model routines, see above
  // The fluid and thermal model routines' names of the numbers (working words in ftmp):
  kFlux = 1,              // flux qx, qy from the gradient g0, g1
  kCornerFlows = 2,       // corner flows q from the corner values p through the zone matrix
  kStiffness = 3,         // fluid stiffness added to cmod; thermal: expansion coefficient
  kCapacity = 4,          // porosity; thermal: specific heat (into ftmp.por)
  kStoreMatrix = 5,       // the zone matrix m into the block
  kAdvection = 7,         // th_ac: advective heat of the zone (thx.advq)
  kAdvectionUpdate = 8,   // th_ac: fluid flux, effective conductivity and heat into the block
  kFluidDensity = 9,      // th_ac: fluid density ratio at the zone temperature (thx.dratio)
};

// The words of one model call, in the order of the exchange record (word 1 zs11 .. word
// 29 zhfac), in value type V.
template <class V>
struct ZoneModelStateOf {
  V zs11 = 0, zs22 = 0, zs33 = 0, zs12 = 0;       // stresses (tension positive)
  V zde11 = 0, zde22 = 0, zde33 = 0, zde12 = 0;   // strain increments (zde12 tensor form)
  V zdrot = 0;                                    // rotation increment (large strain)
  V zsubno = 0;                                   // 1..4 triangles A..D, 5 whole zone
  V zvisc = 0;                                    // out: 1 elastic step, 0 plastic
  V zdpp = 0;                                     // out: pore-pressure change
  V zsub = 0;                                     // TALO models: sub-zones to average
  V ztsa = 0, ztsb = 0, ztsc = 0, ztsd = 0;       // out (service 4): isotropic stress
  V ztea = 0, zteb = 0, ztec = 0, zted = 0;       // in (service 4): volumetric strain
  V zart = 0;                                     // area of the current triangle
  V zxbar = 0;                                    // mean radius (axisymmetric kernel)
  V zporos = 0;                                   // zone porosity (gwflow)
  V zrotac = 0;                                   // rotation accumulator of joint models
  V zartc = 0;                                    // second copy of the triangle area
  V zzarea = 0;                                   // area of the whole zone
  V zw28 = 0;                                     // cleared by the cycle at its start
  V zhfac = 1;                                    // shear-modulus factor of hysteretic damping
  V ztemp = 0;  // zone mean temperature under CONFIG thermal (salt creep); no exchange word
  // 1 when the zone's fluid takes a returned zdpp as pore pressure (plane kernel under
  // gwflow: M != 0, ordinary flow, a corner whose pore pressure is free); no exchange word
  V zfluid = 0;
  bool operator==(const ZoneModelStateOf&) const = default;
};

// The call state handed to a model routine: held in double in both programs (mura and
// mura_sp), as all arithmetic is; the caller rounds what it stores. Transient, never
// saved. A zone loop keeps one for all its zones, so zrotac carries over between the
// sub-zone calls of a zone.
using ZoneModelState = ZoneModelStateOf<double>;

// The exchange record: the same words as the program's reals (double in mura, float in
// mura_sp), the record through which TALO-written models read and write the call by
// word name and from which the plug-in bridge takes word 28. Only those bridges copy a
// call state into it and back; built-in routines never touch it. Transient.
using ZoneModelRecord = ZoneModelStateOf<Real>;
inline ZoneModelRecord zms;

// Output of the moduli and hysteresis services. Transient.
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
inline thread_local ZonePairFlags zpf;  // one per thread of the zone loop

using ModelRoutine = void (*)(Real* A, int32_t* IA, int32_t blk, ModelService service,
                              ZoneModelState& st);

// Built-in model routines; their numbers are in the traits rows.
void CMELAS(Real* A, int32_t* IA, int32_t blk, ModelService service, ZoneModelState& st);
void CMMOHR(Real* A, int32_t* IA, int32_t blk, ModelService service, ZoneModelState& st);
void CMANISO(Real* A, int32_t* IA, int32_t blk, ModelService service, ZoneModelState& st);
void CMUBIQ(Real* A, int32_t* IA, int32_t blk, ModelService service, ZoneModelState& st);
void CMSS(Real* A, int32_t* IA, int32_t blk, ModelService service, ZoneModelState& st);
void CMVISC(Real* A, int32_t* IA, int32_t blk, ModelService service, ZoneModelState& st);
void CMPOWER(Real* A, int32_t* IA, int32_t blk, ModelService service, ZoneModelState& st);
void CMWIPP(Real* A, int32_t* IA, int32_t blk, ModelService service, ZoneModelState& st);
void CMDY(Real* A, int32_t* IA, int32_t blk, ModelService service, ZoneModelState& st);
void CMCAMCL(Real* A, int32_t* IA, int32_t blk, ModelService service, ZoneModelState& st);
void CMDRUCK(Real* A, int32_t* IA, int32_t blk, ModelService service, ZoneModelState& st);
void CMCWIPP(Real* A, int32_t* IA, int32_t blk, ModelService service, ZoneModelState& st);
void CMPWIPP(Real* A, int32_t* IA, int32_t blk, ModelService service, ZoneModelState& st);
void CMCVISC(Real* A, int32_t* IA, int32_t blk, ModelService service, ZoneModelState& st);
void CMSUBIQ(Real* A, int32_t* IA, int32_t blk, ModelService service, ZoneModelState& st);

// Plug-in models: zone model number -k with k <= ndllmx runs RunDllModel with the
// zone's 2-entry block. ndllmx is the capacity of the plug-in table.
inline int32_t ndllmx = 100;
inline bool ISDLLMOD(int32_t model) { return model < 0 && model >= -ndllmx; }
void RunDllModel(Real* A, int32_t* IA, int32_t blk, ModelService service, ZoneModelState& st);

// TALO-written models: zone model number -k with k > ndllmx, reached through
// models/talomodels.h. Their selection sets iumodk = k and ipropad = the zone's property
// block before the call. udmmode is the service of the TALO-written model being run, set
// by its routine for the length of the run: the model's code reads it as the scalar
// "mode", directly by address from optimized code, so it is a variable rather than an
// argument; one per thread, although those models run on the command thread only.
inline int32_t iumodk = 0;
inline int32_t ipropad = 0;
inline thread_local ModelService udmmode = ModelService::kInitialise;

// Routine and block of the zone whose record starts at entry zs (word 0 at A[zs]):
// nullptr for a null zone; blk is the block to hand to the routine.
ModelRoutine ZMODSEL(Real* A, int32_t* IA, int32_t zs, int32_t& blk);

// Runs the model of the zone at record start zs for the service with the call state st
// (nothing for a null zone). Errors travel through the error state.
void ZMODCALL(Real* A, int32_t* IA, int32_t zs, ModelService service, ZoneModelState& st);

// Model catalogue and the plug-in models.
void BuildModelCatalogue(Real* A, int32_t* IA);
void DLLFREE(Real* A, int32_t* IA);
// Makes and fills the plug-in model table (every pass, from the global defaults).
void DLLTABIN(Real* A, int32_t* IA);
