// Groundwater flow: the words of a zone's fluid property block, the scratch record through
// which the flow kernels and the zone fluid model talk, and the routines of the flow time
// step.
#pragma once
#include <cstdint>

#include "frame/build.h"

// GwFluidBlock: word w of the block at b is A[b + w]. A property numbered p in the fluid
// name dictionary (counted from 1) is word p - 1. A gw_linear block holds its 8 properties,
// then the zone flow matrix: the lower triangle column by column (M11 M21 M31 M41 M22 M32
// M42 M33 M43 M44) and, in axisymmetry only, the upper triangle (M12 M13 M23 M14 M24 M34).
namespace gfb {
inline constexpr int POROSITY = 0;
inline constexpr int K11 = 1;
inline constexpr int K22 = 2;
inline constexpr int K12 = 3;
inline constexpr int POR_TABLE = 4;   // x-y table of porosity against volumetric strain
inline constexpr int PER_TABLE = 5;   // x-y table of mean permeability against it
inline constexpr int VOL_STRAIN = 6;  // accumulated volumetric strain
inline constexpr int BIOT_C = 7;
inline constexpr int NPROPS = 8;
inline constexpr int MLOWER = 8;      // 10 words
inline constexpr int MUPPER = 18;     // 6 words (axisymmetry)
// Word of M(r,c), rows and columns 1 to 4, in the stored layout (r >= c lower, else upper).
inline constexpr int MWORD(int r, int c) {
  return r >= c ? MLOWER + (c - 1) * (10 - c) / 2 + (r - c) : MUPPER + (c - 1) * (c - 2) / 2 + (r - 1);
}
}  // namespace gfb

// Corner data of the zone being processed, in and out of the fluid model. Index k - 1 holds
// corner k: 1 = (i+1,j+1), 2 = (i,j+1), 3 = (i,j), 4 = (i+1,j). The volumetric-strain
// increment of the table service is zmeanev (flow/flow.h), the permeability-change flag
// igwperc.
struct FlowTemporaries {
  double x[4] = {}, y[4] = {};  // corner coordinates
  double p[4] = {};             // corner pressures (matrix service in)
  double q[4] = {};             // corner outflows (matrix service out)
  double g0 = 0, g1 = 0;        // -dp/dy and dp/dx (flux service in)
  double qx = 0, qy = 0;        // Darcy flux (flux service out)
  double por = 0;               // porosity (porosity service out)
  double m[16] = {};            // probe matrix, row by row: m[4(i-1) + l-1] = M(i,l)
  bool operator==(const FlowTemporaries&) const = default;
};
inline FlowTemporaries ftmp;

// The matrix service of gw_linear: corner outflows q = M^T p from the block at blk (the
// lower triangle read as symmetric in plane geometry, the full matrix in axisymmetry).
inline void GwOutflows(const Real* A, int32_t blk, bool axi, const double p[4], double q[4]) {
  for (int l = 1; l <= 4; ++l) {
    double s = 0;
    for (int i = 1; i <= 4; ++i)
      s += A[blk + ((axi || i >= l) ? gfb::MWORD(i, l) : gfb::MWORD(l, i))] * p[i - 1];
    q[l - 1] = s;
  }
}

// The flux service of gw_linear: Darcy flux (qx, qy) from -dp/dy (g0) and dp/dx (g1).
inline void GwFlux(const Real* A, int32_t blk, double g0, double g1, double& qx, double& qy) {
  const double k11 = A[blk + gfb::K11], k22 = A[blk + gfb::K22], k12 = A[blk + gfb::K12];
  qx = k12 * g0 - k11 * g1;
  qy = k22 * g0 - k12 * g1;
}

// Quantities of the last flow time-step pass.
struct GwStepState {
  double flxscale = 0;  // mean |zone pore pressure| x unit-gradient flux over flow zones
  int32_t nflx = 0;     // zones summed into flxscale
  double stifmod = 0;   // largest 20 x porosity x zone skeleton modulus
  double funsmod = 0;   // fluid modulus of the unsaturated start
  double funsdt = 0;    // flow step with funsmod
  bool operator==(const GwStepState&) const = default;
};
inline GwStepState gwts;

// Gravity terms of the flow sub-step, set by GWZSTEP and GWWEIGHT (and by the callers of
// ZQFLOW outside the step): gravity on when a gravity component and the fluid density are
// non-zero; rhogx, rhogy the fluid weight components.
struct GwGravity {
  int32_t igwgrav = 0;
  double rhogx = 0, rhogy = 0;
  bool operator==(const GwGravity&) const = default;
};
inline GwGravity gwgrav;
// Sets gwgrav from the gravity and the fluid density.
void GWGRAVSET();

enum class ModelService : int32_t;  // models/modelif.h
// A zone fluid model routine: the service for the block at blk.
using FluidModelRoutine = void (*)(Real* A, int32_t* IA, int32_t blk, ModelService service);

// (k11 + k22) / 8 of the zone at record start zs.
double GWKQTR(Real* A, int32_t* IA, int32_t zs);
// Corner flows of zone zs (fluid block blk) added to qsum of its corners, or of the grid
// points an interface corner is in contact with.
void GWZFLOW(Real* A, int32_t* IA, int32_t zs, int32_t blk, FluidModelRoutine model);
// The zone half of a flow sub-step in parts: its start (tallies, flow time, gravity terms,
// kept pressures) and the flows of the zones of row j.
void GwZoneHalfBegin(Real* A);
void GwZoneFlowRow(Real* A, int32_t* IA, int32_t j);
// Specific discharge (qx, qy) of zone zs from the flows of GWZFLOW; no qsum is changed.
// Needs the gravity terms (gwgrav).
void ZQFLOW(Real* A, int32_t* IA, int32_t zs, double& qx, double& qy);
// Implicit scheme: set-up of the work array (error 85 when it cannot be had), attachment
// pass (mode 1 relaxation factors, mode 2 flows of an iteration), the attachment pass
// before the solve, and the solve, which leaves the pore-pressure changes in qsum.
void GWIMINIT(Real* A, int32_t* IA);
void GWIMATT(Real* A, int32_t* IA, int mode);
void GWATTIMP(Real* A, int32_t* IA);
void GWIMSOLV(Real* A, int32_t* IA);
