// MODEL: constitutive, fluid-flow and thermal models of the zones of a range, their
// property blocks, and the null state of zones and grid points; MODEL LOAD.
#include <string>

#include "models/fluidnames.h"
#include "frame/alloc.h"
#include "frame/console.h"
#include "frame/errors.h"
#include "frame/keywords.h"
#include "frame/pager.h"
#include "frame/tokens.h"
#include "grid/gridmake.h"
#include "records/gridrec.h"
#include "grid/range.h"
#include "grid/modelblock.h"
#include "grid/recaddr.h"
#include "grid/water.h"
#include "models/modelif.h"
#include "models/modeltraits.h"
#include "models/plugin.h"
#include "models/propdict.h"
#include "records/gpb.h"
#include "talo/talo.h"

namespace {

using Family = ModelFamily;

// Entries of a zone's model word and block word for the family (zone record at zs).
struct ZoneWords {
  int32_t model;
  int32_t block;
};
ZoneWords WordsOf(int32_t zs, Family fam) {
  switch (fam) {
    case Family::kMech: return {zs + gw::MODEL, zs + gw::PROPS};
    case Family::kFluid: return {zs + OPTW(cfg.ofgwmod), zs + OPTW(cfg.ofgwblk)};
    default: return {zs + OPTW(cfg.ofthmod), zs + OPTW(cfg.ofthblk)};
  }
}

void ZeroEntries(Real* A, int32_t* IA, int32_t first, int32_t n) {
  for (int32_t e = first; e < first + n; ++e) {
    A[e] = 0;
    IA[e] = 0;
  }
}

// Gives back a zone's block of the family and makes the zone null in that family.
void ReleaseBlock(Real* A, int32_t* IA, int32_t zs, Family fam) {
  const ZoneWords w = WordsOf(zs, fam);
  const int32_t blk = IA[w.block];
  if (blk != 0) {
    if (fam == Family::kMech && ISDLLMOD(IA[w.model])) {
      DeleteDllModelInstance(IA[blk]);
      FREEMEM(A, IA, 2, blk);
    } else {
      FREEMEM(A, IA, ModelBlockLength(A, IA, fam, IA[w.model]), blk);
    }
  }
  IA[w.block] = 0;
  IA[w.model] = gm::NULLMODEL;
}

// Positions in a gw_linear block of the properties MODEL presets.
struct FluidPresets {
  int32_t porosity = 0;
  int32_t biot = 0;
};

FluidPresets FindPresets(Real* A, int32_t* IA) {
  FluidPresets p;
  int32_t model = 2, k = 0, flag = 0;
  std::string name = "porosity    ";
  GWNAMES(A, IA, 6, model, k, p.porosity, name, flag);
  if (flag != 0) p.porosity = 0;
  name = "biot_c      ";
  GWNAMES(A, IA, 6, model, k, p.biot, name, flag);
  if (flag != 0) p.biot = 0;
  tok.badtok = 0;
  return p;
}

// The fluid defaults of a new gw_linear block: porosity 0.5 and Biot coefficient 1.
void PresetFluid(Real* A, int32_t fblk, const FluidPresets& presets) {
  if (presets.porosity > 0) A[fblk + presets.porosity - 1] = static_cast<Real>(0.5);
  else PAGELINE(" ERROR IN MODEL routine ***");
  if (presets.biot > 0) A[fblk + presets.biot - 1] = static_cast<Real>(1.0);
  else PAGELINE(" ERROR IN MODEL routine ***");
}

// Gives zone (i,j) the model of the family. The new block is made before the old
// one is given back, so a zone that cannot get its block keeps its old model and
// properties. False with error 29 when memory runs out.
bool AssignZone(Real* A, int32_t* IA, int32_t i, int32_t j, Family fam, int32_t model,
                const FluidPresets& presets) {
  const int32_t zs = GPREC(i, j);
  const ZoneWords w = WordsOf(zs, fam);
  const int32_t old = IA[w.model];
  if (old == model) return true;
  const int32_t oldBlk = IA[w.block];
  const bool oldDll = fam == Family::kMech && ISDLLMOD(old);
  const int32_t oldLen = (oldBlk != 0 && !oldDll) ? ModelBlockLength(A, IA, fam, old) : 0;

  int32_t blk = 0;
  if (model != gm::NULLMODEL) {
    if (fam == Family::kMech && ISDLLMOD(model)) {
      int32_t instance = CreateDllModelInstance(model);
      GETMEM(A, IA, 2, blk);
      if (ERRFLG()) {
        DeleteDllModelInstance(instance);
        errs.iercod = err::kMemory;
        return false;
      }
      IA[blk] = instance;
    } else {
      const int32_t len = ModelBlockLength(A, IA, fam, model);
      if (oldBlk != 0 && !oldDll && len == oldLen) {
        // Same length: the old block serves as the new one, zeroed.
        ZeroEntries(A, IA, oldBlk, len);
        blk = oldBlk;
      } else {
        GETMEM(A, IA, len, blk);
        if (ERRFLG()) {
          errs.iercod = err::kMemory;
          return false;
        }
      }
    }
  }
  if (blk != oldBlk || oldBlk == 0) {
    ReleaseBlock(A, IA, zs, fam);
  } else {
    IA[w.block] = 0;
    IA[w.model] = gm::NULLMODEL;
  }
  if (fam == Family::kMech && model == gm::NULLMODEL) {
    if (cfg.igwflo) ReleaseBlock(A, IA, zs, Family::kFluid);
    if (cfg.itherm) ReleaseBlock(A, IA, zs, Family::kThermal);
  }
  if (ERRFLG()) {  // no room to file a freed block
    errs.iercod = err::kMemory;
    if (model != gm::NULLMODEL) {
      IA[w.model] = model;
      IA[w.block] = blk;
    }
    return false;
  }
  if (model == gm::NULLMODEL) return true;
  IA[w.model] = model;
  IA[w.block] = blk;
  if (fam == Family::kFluid && model == 2) PresetFluid(A, blk, presets);
  if (fam != Family::kMech) return true;

  if (cfg.igwflo && IA[zs + OPTW(cfg.ofgwmod)] == gm::NULLMODEL) {
    int32_t fblk = 0;
    GETMEM(A, IA, ModelBlockLength(A, IA, Family::kFluid, 2), fblk);
    if (ERRFLG()) {
      errs.iercod = err::kMemory;
      return false;
    }
    IA[zs + OPTW(cfg.ofgwmod)] = 2;
    IA[zs + OPTW(cfg.ofgwblk)] = fblk;
    PresetFluid(A, fblk, presets);
  }
  if (!cfg.igwflo && WATERDEF(A, IA)) {  // hydrostatic pore pressure below the water table
    WTPPONE(A, IA, wat.iwtab, 0.0, i, j);
  }
  if (cfg.itpflo && cfg.oftpor > 0 && A[zs + OPTW(cfg.oftpor)] == 0) {
    A[zs + OPTW(cfg.oftpor)] = static_cast<Real>(0.5);
  }
  return true;
}

}  // namespace

void NULLPASS(Real* A, int32_t* IA) {
  const int32_t nx = grd.izones, ny = grd.jzones;
  int32_t set = gf::NULLGP;
  if (cfg.igwflo) set |= gf::NOFLUID;
  if (cfg.itherm) set |= gf::NOTHERM;
  for (int32_t j = 1; j <= ny + 1; ++j)
    for (int32_t i = 1; i <= nx + 1; ++i) IA[GPREC(i, j) + gw::FLAGS] |= set;

  for (int32_t j = 1; j <= ny; ++j)
    for (int32_t i = 1; i <= nx; ++i) {
      const int32_t zs = GPREC(i, j);
      const int32_t corners[4] = {zs, GPREC(i + 1, j), GPREC(i + 1, j + 1), GPREC(i, j + 1)};
      int32_t clear = 0;
      if (IA[zs + gw::MODEL] != gm::NULLMODEL) {
        clear |= gf::NULLGP;
      } else {
        for (int32_t w = gw::SIG; w <= gw::TRI_SZZ(3); ++w) A[zs + w] = 0;
        if (cfg.itpflo) A[zs + gw::PP] = 0;
      }
      if (cfg.igwflo) {
        if (IA[zs + OPTW(cfg.ofgwmod)] != gm::NULLMODEL) clear |= gf::NOFLUID;
        else A[zs + gw::PP] = 0;
      }
      if (cfg.itherm && IA[zs + OPTW(cfg.ofthmod)] != gm::NULLMODEL) clear |= gf::NOTHERM;
      if (clear != 0)
        for (int32_t c : corners) IA[c + gw::FLAGS] &= ~clear;
    }

  for (int32_t j = 1; j <= ny + 1; ++j)
    for (int32_t i = 1; i <= nx + 1; ++i) {
      const int32_t rs = GPREC(i, j);
      const int32_t flags = IA[rs + gw::FLAGS];
      if (flags & gf::NULLGP) {
        A[rs + gw::XVEL] = 0;
        A[rs + gw::YVEL] = 0;
        A[rs + gw::XDISP] = 0;
        A[rs + gw::YDISP] = 0;
        if (cfg.itpflo) {
          if (cfg.ofgpp > 0) A[rs + OPTW(cfg.ofgpp)] = 0;
          if (cfg.oftp2 > 0) A[rs + OPTW(cfg.oftp2)] = 0;  // non-wetting pressure
          if (cfg.ofsat > 0) A[rs + OPTW(cfg.ofsat)] = static_cast<Real>(0.9999);
        }
      }
      if (cfg.igwflo && (flags & gf::NOFLUID) && cfg.ofgpp > 0) A[rs + OPTW(cfg.ofgpp)] = 0;
      if (cfg.itherm && (flags & gf::NOTHERM)) {
        if (cfg.oftemp > 0) A[rs + OPTW(cfg.oftemp)] = 0;
        if (cfg.ofdtemp > 0) A[rs + OPTW(cfg.ofdtemp)] = 0;
      }
    }
}

namespace {

// Resolves the model name of token k: its family and model number. False with the
// error raised (or, for an unknown name, after the model list).
bool ResolveName(Real* A, int32_t* IA, int k, bool dll, Family& fam, int32_t& model) {
  int32_t kk = k, result = 0, flag = 0;
  std::string name(12, ' ');
  model = 0;
  fam = Family::kMech;
  if (dll) UDMPROP(A, IA, 4, model, kk, result, name, flag, 1);
  else PROPDICT(A, IA, 4, model, kk, result, name, flag);
  bool found = flag == 0 && model != 0;
  if (!found && !dll) {
    GWNAMES(A, IA, 4, model, kk, result, name, flag);
    if (flag == 0 && model != 0) {
      if (!cfg.igwflo) {
        RAISE(err::kNoFlowConfig);
        return false;
      }
      fam = Family::kFluid;
      found = true;
    }
  }
  if (!found && !dll) {
    THNAMES(A, IA, 4, model, kk, result, name, flag);
    if (flag == 0 && model != 0) {
      if (!cfg.itherm) {
        RAISE(err::kNoThermalConfig);
        return false;
      }
      fam = Family::kThermal;
      found = true;
    }
  }
  tok.nomore = 0;
  tok.badtok = 0;
  if (!found) {
    PrintModelCatalogue(A, IA, 0);
    RAISE(err::kNoModelGiven);
    return false;
  }
  if (fam != Family::kMech || model < 1) return true;  // TALO-written and plug-in: no checks
  const ModelTraits& row = ModelRow(model);
  if (!cfg.icreep && row.Has(mt::CREEP)) {
    RAISE(err::kNoCreepConfig);
    return false;
  }
  if (cfg.ipstrs && !row.Has(mt::PLANE_STRESS)) {
    RAISE(err::kPlaneStressModel);
    return false;
  }
  if (cfg.iaxsym && row.Has(mt::ANISOTROPY)) {
    PAGEBLNK();
    PAGELINE(" Warning: Axisymmetric mode should only be used for ");
    PAGELINE("          angle of anistropy = 0");
    PAGECLR();
  }
  return true;
}

void Assign(Real* A, int32_t* IA, bool dll) {
  int32_t i1 = 0, i2 = 0, j1 = 0, j2 = 0, firsttok = 0;
  RNGPARSE(A, IA, i1, i2, j1, j2, firsttok, 1);
  if (ERRFLG()) return;
  const int32_t nx = grd.izones, ny = grd.jzones;
  const FluidPresets presets = cfg.igwflo ? FindPresets(A, IA) : FluidPresets{};
  const int first = dll ? 3 : 2;
  if (firsttok <= first) {  // no model name before the range
    PrintModelCatalogue(A, IA, 0);
    RAISE(err::kNoModelGiven);
    return;
  }
  for (int k = first; k < firsttok; ++k) {
    if (TOKEN(k).empty() && k != first) break;
    Family fam = Family::kMech;
    int32_t model = 0;
    if (!ResolveName(A, IA, k, dll, fam, model)) return;

    int32_t skipped = 0;
    bool failed = false;
    for (int32_t i = 1; i <= nx && !failed; ++i)
      for (int32_t j = 1; j <= ny; ++j) {
        if (!(IA[GPREC(i, j) + gw::FLAGS] & gf::SELECTED)) {
          ++skipped;
          continue;
        }
        if (!AssignZone(A, IA, i, j, fam, model, presets)) {
          failed = true;
          break;
        }
      }
    if (!failed && skipped == nx * ny) PAGELINE(" Warning: All zones are null zones ");
    // The zones done before a failure keep their new model: their flags follow it.
    const int32_t code = errs.iercod, flag = errs.ierflg;
    errs.ierflg = 0;
    NULLPASS(A, IA);
    errs.iercod = code;
    errs.ierflg = flag;
    if (failed) return;
  }
}

}  // namespace

// MODEL load file | MODEL [dll] name [name ...] [range]
void MODEL(Real* A, int32_t* IA) {
  int word = 0;
  KWGET("load dll %", 2, word);
  const bool keyword = tok.badtok == 0 && tok.nomore == 0;
  CLRERR();
  if (keyword && word == 1) {
    if (!cfg.icppud) {
      // Its own message only: the load is refused like a library that fails to load.
      TERROR(terr::kNoCppUdm, 0);
      CLRERR();
      return;
    }
    STRARG(A, IA, 3);
    LoadDllModels(tok.strarg, 80);
    FillDllModelTable(IA, idllpt, ndllmx);
    BuildModelCatalogue(A, IA);
    return;
  }
  BUSYMSG(A, IA, 1);
  Assign(A, IA, keyword && word == 2);
  BUSYMSG(A, IA, 2);
}
