// Values that the listings and the zone quantities read from records owned by other
// subsystems (solution control, SET settings, strength-plot values, datum boxes).
#pragma once
#include <cstdint>

#include "frame/build.h"
#include "plot/plot.h"
#include "solver/timestep.h"
#include "state/gpb.h"

// The factor of safety of the last search belongs to the search, which is not built yet:
// until then no search has run.
struct ListSourceStandIn {
  double fosval = 0;
};
inline ListSourceStandIn lss;

namespace lsrc {

// SOLVE limits and the results of the last step.
inline double forclim() { return sc.forclim; }
inline double sratlim() { return sc.sratlim; }
inline double steplim() { return sc.steplim; }
inline double clocklim() { return sc.clocklim; }
inline double geomlim() { return sc.geomlim; }
inline double aunblim() { return sc.aunblim; }
inline double munblim() { return sc.munblim; }
inline double unbmax() { return sc.unbmax; }
inline double ratmax() { return sc.ratmax; }

// Creep.
inline double crtime() { return sc.crtime; }
inline double crdt() { return sc.crdt; }
inline int32_t iautdt() { return sc.iautdt; }
inline double fobl() { return sc.fobl; }
inline double fobu() { return sc.fobu; }
inline double mindt() { return sc.mindt; }
inline double maxdt() { return sc.maxdt; }
inline double umul() { return sc.umul; }
inline double lmul() { return sc.lmul; }
inline int32_t nlatcy() { return sc.nlatcy; }
// Creep time-step change log: head (newest node) and node words.
inline int32_t idtpnt() { return mp.idtpnt; }
inline constexpr int kDtNewer = dtw::NEWER;  // next newer node; the newest links to the oldest
inline constexpr int kDtCycle = dtw::CYCLE;  // step number of the change
inline constexpr int kDtStep = dtw::STEP;    // the new creep time step (real)

// Factor of safety.
inline double fosval() { return lss.fosval; }

// Dynamic stepping.
inline int32_t idynon() { return cfg.idynon; }
inline double dyndt() { return sc.dyndt; }

// Fluid density and gravity.
inline double rhow() { return mset.rhow; }
inline double gravy() { return mset.gravy; }

// Strength-plot values of SET.
inline double pltfri() { return plset.pltfri; }
inline double pltcoh() { return plset.pltcoh; }
inline double pltten() { return plset.pltten; }
inline double ucs() { return plset.ucs; }
inline double hbm() { return plset.hbm; }
inline double hbs() { return plset.hbs; }

// Datum boxes of SET DATUM (newest first); a zone outside every box has datum 0.
inline double datum() { return 0.0; }
inline int32_t idatpt() { return fset.idatpt; }
inline constexpr int kDbNext = dbw::NEXT, kDbXmin = dbw::XMIN, kDbXmax = dbw::XMAX,
                     kDbYmin = dbw::YMIN, kDbYmax = dbw::YMAX, kDbDatum = dbw::DATUM;

}  // namespace lsrc
