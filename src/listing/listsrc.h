// Values that the listings and the zone quantities read from records owned by other
// subsystems (solution control, SET settings, strength-plot values, datum boxes).
// Every such read goes through this one header.
#pragma once
#include <cstdint>

#include "frame/build.h"
#include "solver/mechstate.h"
#include "state/gpb.h"

// Words of other subsystems that do not exist yet: their start values.
struct ListSourceStandIn {
  // SOLVE limits.
  double forclim = 0, sratlim = 0.001, steplim = 100000, clocklim = 1440, geomlim = 0.19;
  double aunblim = 0.001, munblim = 0.01;
  // Creep state and automatic creep time step.
  double crtime = 0, crdt = 0;
  int32_t iautdt = 0, nlatcy = 100;
  double fobl = 10000, fobu = 100000, mindt = 100, maxdt = 10000, umul = 0.5, lmul = 2;
  int32_t idtpnt = 0;  // creep time-step change log (newest node)
  // Factor of safety of the last search.
  double fosval = 0;
  // Strength-plot values of SET.
  double pltfri = 0, pltcoh = 0, pltten = -1, ucs = 0, hbm = 0, hbs = 0;
  // Datum boxes of SET DATUM.
  double datum = 0;
  int32_t idatpt = 0;
};
inline ListSourceStandIn lss;

namespace lsrc {

// SOLVE limits and the results of the last step.
inline double forclim() { return lss.forclim; }
inline double sratlim() { return lss.sratlim; }
inline double steplim() { return lss.steplim; }
inline double clocklim() { return lss.clocklim; }
inline double geomlim() { return lss.geomlim; }
inline double aunblim() { return lss.aunblim; }
inline double munblim() { return lss.munblim; }
inline double unbmax() { return ::unbmax; }
inline double ratmax() { return ::ratmax; }

// Creep.
inline double crtime() { return lss.crtime; }
inline double crdt() { return lss.crdt; }
inline int32_t iautdt() { return lss.iautdt; }
inline double fobl() { return lss.fobl; }
inline double fobu() { return lss.fobu; }
inline double mindt() { return lss.mindt; }
inline double maxdt() { return lss.maxdt; }
inline double umul() { return lss.umul; }
inline double lmul() { return lss.lmul; }
inline int32_t nlatcy() { return lss.nlatcy; }
// Creep time-step change log: head (newest node) and node words.
inline int32_t idtpnt() { return lss.idtpnt; }
inline constexpr int kDtNewer = 1;  // integer: next newer node; the newest links to the oldest
inline constexpr int kDtCycle = 2;  // integer: step number of the change
inline constexpr int kDtStep = 3;   // real: the new creep time step

// Factor of safety.
inline double fosval() { return lss.fosval; }

// Dynamic stepping.
inline int32_t idynon() { return cfg.idynon; }
inline double dyndt() { return ::dyndt; }

// Fluid density and gravity.
inline double rhow() { return ::rhow; }
inline double gravy() { return ::gravy; }

// Strength-plot values.
inline double pltfri() { return lss.pltfri; }
inline double pltcoh() { return lss.pltcoh; }
inline double pltten() { return lss.pltten; }
inline double ucs() { return lss.ucs; }
inline double hbm() { return lss.hbm; }
inline double hbs() { return lss.hbs; }

// Datum boxes: default datum, chain head and box words (next, x1, x2, y1, y2, datum).
inline double datum() { return lss.datum; }
inline int32_t idatpt() { return lss.idatpt; }
inline constexpr int kDbNext = 0, kDbXmin = 1, kDbXmax = 2, kDbYmin = 3, kDbYmax = 4, kDbDatum = 5;

}  // namespace lsrc
