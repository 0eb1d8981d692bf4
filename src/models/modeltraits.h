// What the program knows about each built-in constitutive model, one row per model:
// number, name, routine, property list, block size and switches. The name dictionary,
// the property lists and block sizes of PROPDICT, MODEL's checks, the set-up and the
// zone loop all read these rows.
//
// Adding a built-in model: its routine in a file of its own (models/cmxxx.cpp, declared
// in modelif.h), its block words and property names in blockwords.h (new property names
// also go at the end of the property dictionary in propdict.h), and one row below. A row
// without mt::THREADS or mt::MASS_CACHE says why in a comment above it.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "models/blockwords.h"
#include "models/modelif.h"

namespace mt {  // switches of a row
inline constexpr uint32_t CREEP = 0x1;         // MODEL needs CONFIG creep (error 130)
inline constexpr uint32_t TEMPERATURE = 0x2;   // reads the zone mean temperature ztemp
inline constexpr uint32_t NEEDS_SZZ = 0x4;     // set-up warns of in-plane stress with szz 0
inline constexpr uint32_t PLANE_STRESS = 0x8;  // allowed under CONFIG p_stress (else error 93)
inline constexpr uint32_t ANISOTROPY = 0x10;   // MODEL warns under CONFIG axisymmetry
// The zone loop may run the stress updates of several zones at once (bands of rows on
// several threads): an update writes its zone's block, its call state and the error state,
// nothing shared (no console or pager line, no table), and reads nothing another zone
// writes. A pass with a zone of a model without it runs on one thread.
inline constexpr uint32_t THREADS = 0x20;
// The masses may be kept between the passes of a stepping run while their inputs stay as
// they were: the moduli service reads only words that the stress update never writes.
// (Plug-in and TALO-written models have neither: one thread, masses remade.)
inline constexpr uint32_t MASS_CACHE = 0x40;
}  // namespace mt

struct ModelTraits {
  int32_t number;                                // zone model number (word 27)
  std::string_view name;                         // word of the model name dictionary
  ModelRoutine routine;                          // nullptr for the null model
  std::span<const std::string_view> properties;  // property names in block-word order
  int32_t blockSize;                             // entries of the property block
  uint32_t flags;                                // mt:: switches
  // Block word of the dilation angle of a Mohr-Coulomb shear return in the three principal
  // stresses (szz one of them), whose shear and bulk moduli are words 0 and 1; -1 for none.
  int32_t dilationWord = -1;

  constexpr bool Has(uint32_t f) const { return (flags & f) != 0; }
};

inline constexpr ModelTraits kModelTraits[] = {
    {1, "null", nullptr, {}, 0, mt::PLANE_STRESS | mt::THREADS | mt::MASS_CACHE},
    {2, "elastic", CMELAS, mw::elastic::PROPS, mw::elastic::SIZE,
     mt::PLANE_STRESS | mt::THREADS | mt::MASS_CACHE},
    {3, "mohr-coulomb", CMMOHR, mw::mohr::PROPS, mw::mohr::SIZE,
     mt::NEEDS_SZZ | mt::THREADS | mt::MASS_CACHE, mw::mohr::DILATION},
    // One thread: under large strain its update may print the singular-compliance report.
    // Masses remade: never tried with the cache (its moduli are its elastic properties).
    {4, "anisotropic", CMANISO, mw::aniso::PROPS, mw::aniso::SIZE,
     mt::PLANE_STRESS | mt::ANISOTROPY},
    {5, "ubiquitous", CMUBIQ, mw::ubiq::PROPS, mw::ubiq::SIZE,
     mt::NEEDS_SZZ | mt::ANISOTROPY | mt::THREADS | mt::MASS_CACHE, mw::ubiq::DILATION},
    // One thread: its plane-stress tension error clears the busy notice on the console.
    // Masses remade: never tried with the cache (its softening leaves K and G as they are).
    {6, "ss", CMSS, mw::ss::PROPS, mw::ss::SIZE, mt::NEEDS_SZZ | mt::PLANE_STRESS,
     mw::ss::DILATION},
    // Masses remade: never tried with the cache (its update leaves K and G as they are).
    {7, "viscous", CMVISC, mw::viscous::PROPS, mw::viscous::SIZE, mt::CREEP | mt::THREADS},
    // Masses remade: never tried with the cache (its update leaves K and G as they are).
    {8, "power", CMPOWER, mw::power::PROPS, mw::power::SIZE, mt::CREEP | mt::THREADS},
    // Masses remade: never tried with the cache (its update leaves K and G as they are).
    {9, "wipp", CMWIPP, mw::wipp::PROPS, mw::wipp::SIZE,
     mt::CREEP | mt::TEMPERATURE | mt::THREADS},
    // One thread: never tried on several (its update writes its block, reads its tables).
    // Masses remade: never tried with the cache (its hardening leaves K and G as they are).
    {10, "dy", CMDY, mw::dy::PROPS, mw::dy::SIZE, mt::NEEDS_SZZ, mw::dy::DILATION},
    // Masses remade: its update changes its shear modulus with the mean pressure.
    {11, "cam-clay", CMCAMCL, mw::camclay::PROPS, mw::camclay::SIZE, mt::THREADS},
    // One thread: its plane-stress return writes diagnostic lines to the pager.
    // Masses remade: never tried with the cache (its update leaves K and G as they are).
    {12, "drucker", CMDRUCK, mw::drucker::PROPS, mw::drucker::SIZE, 0},
    // Masses remade: never tried with the cache (its moduli are the final values B_F, S_F).
    {13, "cwipp", CMCWIPP, mw::cwipp::PROPS, mw::cwipp::SIZE,
     mt::CREEP | mt::TEMPERATURE | mt::THREADS},
    // Masses remade: never tried with the cache (its update leaves K and G as they are).
    {14, "pwipp", CMPWIPP, mw::pwipp::PROPS, mw::pwipp::SIZE, mt::TEMPERATURE | mt::THREADS},
    // Masses remade: its update raises a zero shear modulus to a tiny one.
    {15, "cvisc", CMCVISC, mw::cvisc::PROPS, mw::cvisc::SIZE, mt::THREADS, mw::cvisc::DILATION},
    // One thread: each table look-up of its softening sorts the table (TABSORT) in place.
    // Masses remade: never tried with the cache (its softening leaves K and G as they are).
    {16, "subiquitous", CMSUBIQ, mw::subiq::PROPS, mw::subiq::SIZE, 0,
     mw::subiq::DILATION},
};

inline constexpr int32_t kBuiltinModels = static_cast<int32_t>(std::size(kModelTraits));

// The rows are numbered 1, 2, ... in order, and every property list fits its block.
inline constexpr bool RowsWellFormed() {
  for (int32_t m = 1; m <= kBuiltinModels; ++m) {
    const ModelTraits& t = kModelTraits[m - 1];
    if (t.number != m || t.name.empty()) return false;
    if (static_cast<int32_t>(t.properties.size()) > t.blockSize) return false;
    if (t.dilationWord >= t.blockSize) return false;
  }
  return true;
}
static_assert(RowsWellFormed());
// The rows with a dilation word keep their moduli in words 0 (shear) and 1 (bulk).
static_assert(mw::mohr::SHEAR_MOD == 0 && mw::mohr::BULK_MOD == 1 && mw::ubiq::SHEAR_MOD == 0 &&
              mw::ubiq::BULK_MOD == 1 && mw::ss::SHEAR_MOD == 0 && mw::ss::BULK_MOD == 1 &&
              mw::dy::SHEAR_MOD == 0 && mw::dy::BULK_MOD == 1 && mw::cvisc::SHEAR_MOD == 0 &&
              mw::cvisc::BULK_MOD == 1 && mw::subiq::SHEAR_MOD == 0 && mw::subiq::BULK_MOD == 1);

// The row that serves zone model number m >= 0: its own for 1..kBuiltinModels; the
// elastic row for any other number, which the dispatch sends to the elastic routine.
inline const ModelTraits& ModelRow(int32_t m) {
  return (m >= 1 && m <= kBuiltinModels) ? kModelTraits[m - 1] : kModelTraits[1];
}
