// Test and benchmark grids: records made by GRID's and MODEL's own routines, and a
// stepping driver that runs the cycle's own mechanical sub-step.
#pragma once
#include <cstdint>

#include "frame/alloc.h"
#include "app/defaults.h"
#include "frame/errors.h"
#include "grid/gridmake.h"
#include "grid/recaddr.h"
#include "models/blockwords.h"
#include "records/gridrec.h"
#include "models/modelif.h"
#include "cycle/cycle.h"
#include "solver/mechsolve.h"
#include "records/mechstate.h"
#include "records/gpb.h"

namespace testgrid {

// An nx by ny grid as GRID makes it (every zone null), with spacing dx, dy.
inline bool Make(Real* A, int32_t* IA, int32_t nx, int32_t ny, double dx = 1.0, double dy = 1.0) {
  GRIDMAKE(A, IA, nx, ny);
  if (ERRFLG()) return false;
  for (int32_t i = 1; i <= nx + 1; ++i) {
    for (int32_t j = 1; j <= ny + 1; ++j) {
      A[GPREC(i, j) + gw::X] = static_cast<Real>((i - 1) * dx);
      A[GPREC(i, j) + gw::Y] = static_cast<Real>((j - 1) * dy);
    }
  }
  return true;
}

// Gives every zone the elastic model with its properties and density, and recomputes
// the null grid points as MODEL does.
inline bool MakeElastic(Real* A, int32_t* IA, double g, double k, double rho) {
  for (int32_t i = 1; i <= grd.izones; ++i) {
    for (int32_t j = 1; j <= grd.jzones; ++j) {
      const int32_t s = GPREC(i, j);
      int32_t b = 0;
      GETMEM(A, IA, mw::elastic::SIZE, b);
      if (ERRFLG()) return false;
      A[b + mw::elastic::SHEAR_MOD] = static_cast<Real>(g);
      A[b + mw::elastic::BULK_MOD] = static_cast<Real>(k);
      IA[s + gw::MODEL] = 2;
      IA[s + gw::PROPS] = b;
      A[s + gw::DENS] = static_cast<Real>(rho);
    }
  }
  NULLPASS(A, IA);
  return true;
}

// Initialises every zone's model as the set-up before stepping does.
inline bool InitModels(Real* A, int32_t* IA) {
  ZoneModelState st;
  for (int32_t j = 1; j <= grd.jzones; ++j) {
    for (int32_t i = 1; i <= grd.izones; ++i) {
      ZMODCALL(A, IA, GPREC(i, j), ModelService::kInitialise, st);
      if (ERRFLG()) return false;
    }
  }
  return true;
}

// Fixes the grid points of row j (x and/or y) or column i.
inline void FixRow(int32_t* IA, int32_t j, int32_t bits) {
  for (int32_t i = 1; i <= grd.igpts; ++i) IA[GPREC(i, j) + gw::FLAGS] |= bits;
}
inline void FixColumn(int32_t* IA, int32_t i, int32_t bits) {
  for (int32_t j = 1; j <= grd.jgpts; ++j) IA[GPREC(i, j) + gw::FLAGS] |= bits;
}

// One step of the mechanical calculation alone: the cycle's own mechanical sub-step.
inline void Step(Real* A, int32_t* IA) {
  ++sc.ncycle;
  MechSubStep(A, IA, mp.istpnt != 0);
}

}  // namespace testgrid
