// Services of fluid flow and heat transfer used by the grid and the solver.
#pragma once
#include <cstdint>

#include "frame/build.h"

// Data of the zone last examined by ZCORNERS / PTINZONE. Corner k: 1 = (i+1,j+1),
// 2 = (i,j+1), 3 = (i,j), 4 = (i+1,j) (stored at index k-1).
struct ZoneCornerData {
  double x[4] = {};
  double y[4] = {};
  double xmid = 0.0, ymid = 0.0;  // corner mean
  double sat = 0.0;               // mean corner saturation (a flow option configured)
  double d[4] = {};               // distances from the point last given to PTINZONE
  bool operator==(const ZoneCornerData&) const = default;
};
inline ZoneCornerData zcd;

// Corner coordinates, their mean and the mean corner saturation of the zone whose record
// starts at `zone`.
void ZCORNERS(Real* A, int32_t* IA, int32_t zone);
// 1 when i < 1, j < 1, i > nx, j > ny or zone (i,j) is null; else 0.
int TRKZBAD(Real* A, int32_t* IA, int32_t i, int32_t j);
// 1 when (x, y) lies in zone (i,j) (edges accepted within a small tolerance), else 0.
// Leaves the corner data and the distances d1..d4 of the zone in zcd.
int PTINZONE(Real* A, int32_t* IA, int32_t i, int32_t j, double x, double y);

// Porosity of the zone at record start zs: the first word of its fluid block.
double GWPOROS(Real* A, int32_t* IA, int32_t zs);
// Biot coefficient of the zone (1.0 unless SET biot is on).
double BIOTCOEF(Real* A, int32_t* IA, int32_t zs);
// Applies a change dp of the pore pressure of the zone at record start zs to the normal
// stresses of its active triangles, times the Biot coefficient, when the pore-pressure
// coupling (ats) is on; dp is left multiplied by the coefficient.
void ZPPSTRS(Real* A, int32_t* IA, int32_t zs, double& dp);
// Every non-null zone's pore pressure becomes the mean of its corners' pressures (ofgpp);
// the change reaches its stresses through ZPPSTRS.
void ZPPMEAN(Real* A, int32_t* IA);
// Shares a pore-pressure change dp of grid point (i,j) out to the non-null zones around it
// (a quarter each, into their pore pressure and stresses) when the coupling (ats) is on.
void GPPPDIST(Real* A, int32_t* IA, int32_t i, int32_t j, double dp);
enum class ModelService : int32_t;  // models/modelif.h
// The zone fluid model for the service (6: the zone's volumetric strain increment).
void GWMODEL(Real* A, int32_t* IA, int32_t blk, ModelService service);
// Its service 6 for the strain increment dev: porosity and permeability from their tables;
// perc is set to 1 when the permeability changed by 5 % or more.
void GWZSTRAIN(Real* A, int32_t* IA, int32_t blk, double dev, int32_t& perc);
// Thermal expansion terms of the zone into thexpfl and thexpgr (service 6 of its model).
void THZONEM(Real* A, int32_t* IA, int32_t zs);

inline double zmeanev = 0;   // mean volumetric strain increment of the current zone
inline double thexpfl = 0;   // fluid thermal-expansion term of the current zone
inline double thexpgr = 0;   // grain thermal-expansion term of the current zone

// Results of the flow and thermal steps read by the SOLVE limits and the progress line:
// flow and thermal ratios, average and largest unbalanced volume ratio (fast flow).
inline double flowrat = 0;
inline double thermrat = 0;
inline double vunbavg = 0;
inline double vunbmax = 0;
// Set by the fluid model when it took a porosity or a permeability from its table during
// a mechanical sub-step (a permeability change asks for a new flow time step).
inline int32_t igwporc = 0;
inline int32_t igwperc = 0;
// The implicit solver's unsaturated-flow warning has been given in this command.
inline int32_t igwunsw = 0;

// Flow, two-phase and thermal time steps (print flag 1: the step and its warnings are
// printed); errors 21, 112, 149, 150.
void GWTSTEP(Real* A, int32_t* IA, int print);
void TPTSTEP(Real* A, int32_t* IA, int print);
void THTSTEP(Real* A, int32_t* IA);
// Two-phase set-up before stepping.
void TPFINIT(Real* A, int32_t* IA);
// Every non-null zone's pore pressure from its corners: the mean wetting pressure weighted
// by the mean saturation, the mean non-wetting pressure (oftp2) by the rest.
void ZPP2PH(Real* A, int32_t* IA);

// One groundwater flow update: fluid moduli rescaled (funsat), zone part, grid-point part.
void GWMSCALE(Real* A, int32_t* IA);
void GWZSTEP(Real* A, int32_t* IA);
void GWGSTEP(Real* A, int32_t* IA);
// GWZSTEP and GWGSTEP in one sweep of the grid, with the same results; false (nothing
// done) when the implicit scheme, attachments, interfaces or applied groundwater
// conditions are present. Only for callers that run nothing between the two.
bool GwSubStepFused(Real* A, int32_t* IA);
// Pore pressures from the mechanical volume change; implicit-weighted fast-flow flows.
void GWMECH(Real* A, int32_t* IA);
void GWWEIGHT(Real* A, int32_t* IA);
// The same parts of two-phase flow.
void TPZSTEP(Real* A, int32_t* IA);
void TPGSTEP(Real* A, int32_t* IA);
void TPMECH(Real* A, int32_t* IA);
// Heat: thermal strains before the zone loop, temperature changes cleared after it, one
// thermal sub-step.
void THSTRAIN(Real* A, int32_t* IA);
void THDTCLR(Real* A, int32_t* IA);
void THSTEP(Real* A, int32_t* IA);
// Particle tracks (mode 2 from a flow sub-step, 1 after the law of motion).
void TRKSTEP(Real* A, int32_t* IA, int mode);

// Flow vectors: every zone's specific discharge into its scratch words 30 and 31.
void FLOWVEC(Real* A, int32_t* IA);
