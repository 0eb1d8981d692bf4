// Free-field columns: two 1-D soil columns beside the left and right grid boundaries,
// stepped with the grid in dynamic analysis. Both live in one main-array block of
// 2*(ny+1) grid records (mp.ifflpt, mp.iffrpt); row j of a column is the grid record
// GPREC(nx+2, j) (left) or GPREC(nx+3, j) (right); it carries grid point j and the
// column zone j between grid points j and j+1. The globals are ffg (records/settings.h).
#pragma once
#include <cstdint>

#include "frame/build.h"

// Builds both columns from the side zone columns (APPLY ffield): flag is set to 1 when
// the third token is "ilimits". Errors 182, 211, 110, 9, 10.
void FFCREATE(Real* A, int32_t* IA, int32_t& flag);
// Equilibrium forces of the columns and of the boundary beside them (end of APPLY ffield).
void FFEQUIL(Real* A, int32_t* IA);
// Copies fixity, applied node and loads of the boundary grid points to the columns.
// Errors 141 and 121.
void FFCOUPLE(Real* A, int32_t* IA);
// Releases the columns and their block; the globals return to 0.
void FFRELEASE(Real* A, int32_t* IA);
// Before columns in use are released: the boundary grid points lose the columns' forces (the
// equilibrium force and the zones' stresses), so their last unbalanced forces are again
// those without the columns, and a quiet condition left at one, not fixed there, takes the
// force over as its static reaction (it waits for APREACTPLACE), as it would from a fixity.
void GiveBackColumnForces(Real* A, int32_t* IA);

// Record start of row j of a column (side 1 left, 2 right).
int32_t FFROW(int side, int32_t j);

// Words of a column record besides the grid-record words it shares (gw): the column zone
// has one triangle, and words of the others hold the equilibrium forces of APPLY ffield and
// the velocities before a step.
namespace ffw {
inline constexpr int XBOUND = 10;  // on the boundary grid point beside row j
inline constexpr int YBOUND = 11;
inline constexpr int XEQUIL = 13;  // on the column grid point of row j
inline constexpr int YEQUIL = 14;
inline constexpr int XVOLD = 15;   // velocities at the start of the column step
inline constexpr int YVOLD = 17;
}  // namespace ffw

// Pore fluid of the columns (CONFIG gwflow). FFGWCHK: conductances, pore volumes and the
// flow-step check, which only ever lowers flowdt (errors 149, 150). FFGWSAT: pressures and
// saturations from the volume change of the last column step. FFZDISCH: vertical specific
// discharge q of the column zone in record r (0 without a gw_linear fluid model).
void FFGWCHK(Real* A, int32_t* IA);
void FFGWSAT(Real* A, int32_t* IA);
void FFZDISCH(Real* A, int32_t* IA, int32_t r, double& q);

// Two-phase fluids of the columns (CONFIG tpflow). FFTPINIT: the set-up clamps of the grid's
// two-phase set-up on the column grid points, and the zone pore pressures. FFTPCHK:
// conductances, pore volumes and the flow-step check, which only ever lowers flowdt (errors
// 149, 150). FFTPMECH: pressures and saturations from the volume change of the last column
// step.
void FFTPINIT(Real* A, int32_t* IA);
void FFTPCHK(Real* A, int32_t* IA);
void FFTPMECH(Real* A, int32_t* IA);
