// Heat transfer: the thermal words of the grid records, the words of a zone's thermal
// property block, the thermal model routines and the per-zone routines of the thermal
// time step and the thermal step. Private to the flow folder (the services the solver
// calls are declared in flow/flow.h).
#pragma once
#include <cstdint>

#include "frame/build.h"
#include "grid/recaddr.h"
#include "records/gridrec.h"
#include "records/gpb.h"

namespace thf {  // thermal option fields of a grid record (zone words on the zone's record)

inline Real& Temp(Real* A, int32_t rs) { return A[rs + OPTW(cfg.oftemp)]; }
// Heat sum of the step (net heat leaving); conductance sum in the time-step pass.
inline Real& Heat(Real* A, int32_t rs) { return A[rs + OPTW(cfg.ofth2)]; }
// Temperature change since the last mechanical sub-step.
inline Real& DTemp(Real* A, int32_t rs) { return A[rs + OPTW(cfg.ofdtemp)]; }
// Capacity sum in the time-step pass, then its inverse (0 where the sum is 0).
inline Real& Cap(Real* A, int32_t rs) { return A[rs + OPTW(cfg.ofth4)]; }
// Unbalanced heat of the last thermal step.
inline Real& HeatOut(Real* A, int32_t rs) { return A[rs + OPTW(cfg.ofth8)]; }
inline int32_t Model(const int32_t* IA, int32_t zs) { return IA[zs + OPTW(cfg.ofthmod)]; }
inline int32_t Block(const int32_t* IA, int32_t zs) { return IA[zs + OPTW(cfg.ofthblk)]; }
// Interface node lying on the grid point, 0 if none.
inline int32_t Inode(const int32_t* IA, int32_t rs) { return IA[rs + OPTW(cfg.ofth7)]; }

}  // namespace thf

// Thermal model numbers.
namespace thm {
inline constexpr int32_t NUL = 1;
inline constexpr int32_t ISOTROPIC = 2;
inline constexpr int32_t ANISO = 3;
inline constexpr int32_t GENERAL = 4;
inline constexpr int32_t AC = 5;
}  // namespace thm

// ThermalPropertyBlock: word w of the block at b is A[b + w]; a property at position p of
// its model's list is word p - 1. The conductance matrix starts at the model's MATRIX word:
// M11 M21 M31 M41 M22 M32 M42 M33 M43 M44, then in axisymmetry M12 M13 M23 M14 M24 M34
// (M(i,l): heat leaving corner l for a unit temperature at corner i).
namespace thb {
inline constexpr int SPEC_HEAT = 0;
inline constexpr int THEXP = 1;
namespace iso {
inline constexpr int COND = 2, F_THEXP = 3, G_THEXP = 4, MATRIX = 5;
}
namespace aniso {
inline constexpr int KXX = 2, KYY = 3, KXY = 4, F_THEXP = 5, G_THEXP = 6, MATRIX = 7;
}
namespace gen {
inline constexpr int CON1 = 2, CON2 = 3, NCOND = 4, F_THEXP = 5, G_THEXP = 6;
inline constexpr int KUSED = 7;  // conductivity the matrix was built with
inline constexpr int TMEAN = 8;  // zone mean temperature at that time
inline constexpr int MATRIX = 9;
}  // namespace gen
namespace ac {
inline constexpr int COND = 2, F_THEXP = 3, G_THEXP = 4, LSPEC_HEAT = 5, LCOND = 6,
                     ESPEC_HEAT = 7, ECOND = 8, F_QX = 9, F_QY = 10, F_T0 = 11, F_RHO = 12,
                     MATRIX = 13;
}
// Offset of M(r,c) (rows and columns 1 to 4) from the matrix start: r >= c in the lower
// part, otherwise in the upper part (axisymmetry).
inline constexpr int MOFF(int r, int c) {
  return r >= c ? (c - 1) * (10 - c) / 2 + (r - c) : 10 + (c - 1) * (c - 2) / 2 + (r - 1);
}
static_assert(MOFF(4, 4) == 9 && MOFF(1, 2) == 10 && MOFF(3, 4) == 15);
}  // namespace thb

// Data the thermal model routines exchange with their callers besides FlowTemporaries
// (flow/gwflow.h: corner coordinates, temperatures p, heat flows q, gradient g0 g1, flux
// qx qy, specific heat in por, matrix m). Transient.
struct ThermalExchange {
  double thzmean = 0;          // zone mean temperature (th_general)
  double adva = 0, advb = 0;   // advection pair (-dT/dx, -dT/dy) (th_ac, service 7)
  double advq = 0;             // advection heat of the zone (service 7 out)
  // Service 8 inputs: flow vector, mean saturation, porosity, fluid and zone density.
  double fqx = 0, fqy = 0, fsat = 0, fpor = 0, frhof = 0, frho = 0;
  double dtemp = 0, dratio = 1;  // service 9: zone mean temperature in, density ratio out
  // Service 2 of th_general: when set, the law takes tlaw as the zone temperature instead
  // of the mean of the corner values (the implicit iteration passes increments there).
  int32_t itlaw = 0;
  double tlaw = 0;
  bool operator==(const ThermalExchange&) const = default;
};
inline ThermalExchange thx;

enum class ModelService : int32_t;  // models/modelif.h
// A thermal model routine: the service for the block at blk.
using ThermalModelRoutine = void (*)(Real* A, int32_t* IA, int32_t blk, ModelService service);

void THADVCON(Real* A, int32_t* IA, int32_t blk, ModelService service);
// Routine of thermal model 2 to 5 (th_isotropic for any other number).
ThermalModelRoutine THROUTINE(int32_t model);

// Implicit thermal scheme: set-up of the work array (error 85), attachment pass (mode 1
// relaxation factors, mode 2 heat of an iteration), convection of the estimates, and the
// solve, which replaces the explicit increments in the heat sums by the implicit ones.
void THIMINIT(Real* A, int32_t* IA);
void THIMATT(Real* A, int32_t* IA, int mode);
void THIMSOLV(Real* A, int32_t* IA);
