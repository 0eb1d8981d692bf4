// Test and benchmark grids: records filled as GRID and MODEL fill them, and a small
// stepping driver made of the solver's own routines.
#pragma once
#include <cstdint>

#include "frame/alloc.h"
#include "frame/commands.h"
#include "frame/errors.h"
#include "grid/gridrec.h"
#include "models/modelif.h"
#include "solver/mechsolve.h"
#include "solver/mechstate.h"
#include "state/gpb.h"

namespace testgrid {

inline int32_t Rec(int32_t i, int32_t j) { return GPINDEX(i, j) + 1; }

// Appends the dynamic fields as CONFIG dynamic does (before the grid is made).
inline void ConfigDynamic() {
  const int32_t w = cfg.igrwid;
  cfg.idynam = 1;
  cfg.idynon = 1;
  cfg.ofaccx = w + 1;
  cfg.ofaccy = w + 2;
  for (int t = 0; t < 4; ++t) cfg.oftmass[t] = w + 3 + t;
  cfg.ofquietx = w + 7;
  cfg.ofquiety = w + 8;
  cfg.ofdsxx = w + 12;
  cfg.ofdsyy = w + 13;
  cfg.ofdsxy = w + 14;
  cfg.ofdszz = w + 15;
  cfg.ofzmstep = w + 16;
  cfg.ofgmstep = w + 17;
  cfg.ofrayv1 = w + 18;
  cfg.ofrayv2 = w + 19;
  cfg.ofrayk = w + 20;
  cfg.ofdmpknd = w + 21;
  cfg.ofdmpcof = w + 22;
  cfg.ofavq = w + 28;
  cfg.ofavl = w + 29;
  cfg.ofhyst = w + 30;
  cfg.igrwid = w + 30;
}

// Appends the groundwater fields as CONFIG gwflow does (before the grid is made).
inline void ConfigGwflow() {
  const int32_t w = cfg.igrwid;
  cfg.igwflo = 1;
  cfg.iflowon = 1;
  cfg.effpp = 1;
  cfg.ofgpp = w + 1;
  cfg.offlow = w + 2;
  cfg.ofgwmod = w + 4;
  cfg.ofgwblk = w + 5;
  cfg.ofsat = w + 7;
  cfg.offmod = w + 9;
  cfg.ofgwwt = w + 11;
  cfg.ofgwfs = w + 15;
  cfg.ofgwac = w + 17;
  cfg.ofgwzp = w + 22;
  cfg.ofgwzm = w + 23;
  cfg.ofgwdv = w + 24;
  cfg.igrwid = w + cfg.ngwwid;
}

// An nx by ny grid with spacing dx, dy as GRID makes it: every zone null.
inline bool Make(Real* A, int32_t* IA, int32_t nx, int32_t ny, double dx = 1.0, double dy = 1.0) {
  const int32_t w = cfg.igrwid;
  int32_t idx = 0;
  GETMEM(A, IA, (nx + 1) * (ny + 1) * w, idx);
  if (ERRFLG()) return false;
  mp.igroff = idx - 1;
  grd.izones = nx;
  grd.jzones = ny;
  grd.igpts = nx + 1;
  grd.jgpts = ny + 1;
  grd.ioffi = w;
  grd.ioffj = (nx + 1) * w;
  grd.ioffij = (nx + 1) * w + w;
  for (int32_t i = 1; i <= nx + 1; ++i) {
    for (int32_t j = 1; j <= ny + 1; ++j) {
      const int32_t s = Rec(i, j);
      IA[s + gw::MODEL] = 1;
      IA[s + gw::FLAGS] = 0x408;
      A[s + gw::X] = static_cast<Real>((i - 1) * dx);
      A[s + gw::Y] = static_cast<Real>((j - 1) * dy);
      IA[s + gw::DAMPK] = cfg.istdamp;
      A[s + gw::DAMPC] = stdampc;
      if (cfg.igwflo != 0) {
        IA[s + cfg.ofgwmod - 1] = 1;
        A[s + cfg.ofsat - 1] = 1;
      }
      if (cfg.idynam != 0) {
        IA[s + cfg.ofzmstep - 1] = 1;
        IA[s + cfg.ofgmstep - 1] = 1;
        A[s + cfg.ofrayv1 - 1] = 1;
        A[s + cfg.ofrayv2 - 1] = 1;
        IA[s + cfg.ofdmpknd - 1] = idydamp;
        A[s + cfg.ofdmpcof - 1] = dydampc;
      }
    }
  }
  CORNOFF(A, IA);
  return true;
}

// Gives every zone the elastic model with its properties and density, and recomputes
// the null grid points as MODEL does.
inline bool MakeElastic(Real* A, int32_t* IA, double g, double k, double rho) {
  const int32_t nx = grd.izones, ny = grd.jzones;
  for (int32_t i = 1; i <= nx; ++i) {
    for (int32_t j = 1; j <= ny; ++j) {
      const int32_t s = Rec(i, j);
      int32_t b = 0;
      GETMEM(A, IA, 5, b);
      if (ERRFLG()) return false;
      A[b] = static_cast<Real>(g);
      A[b + 1] = static_cast<Real>(k);
      IA[s + gw::MODEL] = 2;
      IA[s + gw::PROPS] = b;
      A[s + gw::DENS] = static_cast<Real>(rho);
    }
  }
  for (int32_t i = 1; i <= nx + 1; ++i)
    for (int32_t j = 1; j <= ny + 1; ++j) IA[Rec(i, j) + gw::FLAGS] |= gf::NULLGP;
  for (int32_t i = 1; i <= nx; ++i) {
    for (int32_t j = 1; j <= ny; ++j) {
      if (IA[Rec(i, j) + gw::MODEL] == 1) continue;
      for (int32_t r : {Rec(i, j), Rec(i + 1, j), Rec(i + 1, j + 1), Rec(i, j + 1)})
        IA[r + gw::FLAGS] &= ~gf::NULLGP;
    }
  }
  return true;
}

// Initialises every zone's model as the set-up before stepping does.
inline bool InitModels(Real* A, int32_t* IA) {
  mcmode = 1;
  for (int32_t j = 1; j <= grd.jzones; ++j) {
    for (int32_t i = 1; i <= grd.izones; ++i) {
      ZMODCALL(A, IA, Rec(i, j));
      if (ERRFLG()) return false;
    }
  }
  return true;
}

// Fixes the grid points of row j (x and/or y) or column i.
inline void FixRow(int32_t* IA, int32_t j, int32_t bits) {
  for (int32_t i = 1; i <= grd.igpts; ++i) IA[Rec(i, j) + gw::FLAGS] |= bits;
}
inline void FixColumn(int32_t* IA, int32_t i, int32_t bits) {
  for (int32_t j = 1; j <= grd.jgpts; ++j) IA[Rec(i, j) + gw::FLAGS] |= bits;
}

// One mechanical sub-step as the cycle runs it (no interfaces, structures or free field).
inline void Step(Real* A, int32_t* IA) {
  mcmode = 2;
  ++ncycle;
  ZONELOOP(A, IA);
  unbmax = 0;
  ratmax = 0;
  GPLOOP(A, IA);
}

}  // namespace testgrid
