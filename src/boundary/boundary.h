// Services of the boundary-conditions subsystem used by the grid, the flow and the
// solver.
#pragma once
#include <cstdint>

#include "boundary/apstate.h"
#include "frame/build.h"

// Evaluates an applied list: mode 2 thermal, 3 groundwater, 5 two-phase, 4 mechanical for
// plotting, else mechanical; mechanical pass 1 per step (time-varying parts into words
// 36/37), else the set-up pass (constant parts added to words 32/33).
void APPEVAL(Real* A, int32_t* IA, int32_t kind, int32_t pass);
// Copies the kinds, local-axis cosines and current values of the applied node cgp.iapnd
// (taken from word 38 of a grid point) into cgp.
void GETAPND(Real* A, int32_t* IA);
// The same for the grid point g (the grid-point loop's own copy).
struct CurGridPoint;
void GETAPND(Real* A, int32_t* IA, CurGridPoint& g);
// Runs the zone's model for its moduli (service 3) and leaves its density and impedances in zrho,
// zimpp and zimps (fluid switch: saturated pore fluid included).
void ZMODULI(Real* A, int32_t* IA, int32_t zs, int32_t fluid);

inline double zrho = 0;   // density of the zone last given to ZMODULI
inline double zimpp = 0;  // its p-wave impedance
inline double zimps = 0;  // its s-wave impedance

// Boundary conductances for the stable time steps: mode 2 adds those of groundwater
// leakage conditions to qsum of their grid points, mode 3 those of thermal convection,
// radiation and temperature conditions to the thermal conductance sum (ofth2).
void APPCONDS(Real* A, int32_t* IA, int mode);
// Removes from the applied lists the grid points that are no longer on a boundary.
void APPPRUNE(Real* A, int32_t* IA);
// 1 when the applied list in iapcur holds a free-field item of the side (1 left, 2 right).
int APPHASFF(Real* A, int32_t* IA, int side);

// Infinite elastic boundary: set-up before stepping, and the velocities of its grid points
// once per mechanical sub-step (nothing without a boundary).
void IEBPREP(Real* A, int32_t* IA);
void IEBVEL(Real* A, int32_t* IA);

// The law of motion of the grid point whose record starts at s.
using GridPointMotion = void (*)(Real* A, int32_t* IA, int32_t s);

// Dynamic boundaries and the dynamic time step. FFZINIT initialises the models of the
// free-field zones, FFSETUP the column masses and stiffnesses, FFDAMP the column damping;
// DYNTSTEP sets dyndt (errors 112 and 160). FFSTEP steps the free field once per
// mechanical sub-step, moving the column grid points by the law of motion it is handed
// (the solver's, which sits above this layer); FFGWFLOW and FFGWPP (FFTPFLOW and FFTPPP
// with two-phase flow) are its part of a flow sub-step.
void FFZINIT(Real* A, int32_t* IA);
void FFSETUP(Real* A, int32_t* IA);
void FFDAMP(Real* A, int32_t* IA);
void DYNTSTEP(Real* A, int32_t* IA);
void FFSTEP(Real* A, int32_t* IA, GridPointMotion motion);
void FFGWFLOW(Real* A, int32_t* IA);
void FFGWPP(Real* A, int32_t* IA);
void FFTPFLOW(Real* A, int32_t* IA);
void FFTPPP(Real* A, int32_t* IA);
// Hands the static reaction of a released boundary grid point (i,j) to its free-field
// column (component 1 x, 2 y); nothing while no free field exists.
void FFREACT(Real* A, int32_t* IA, int32_t i, int32_t j, int component, double& value);
