// Zone model call, zone copy and grid-point copy of the TALO intrinsics inimodel, z_copy
// and gp_copy.
#include <string>

#include "models/fluidnames.h"
#include "frame/alloc.h"
#include "frame/errors.h"
#include "grid/modelblock.h"
#include "grid/recaddr.h"
#include "grid/zonegeom.h"
#include "models/modelif.h"
#include "models/plugin.h"
#include "models/propdict.h"
#include "records/gridrec.h"
#include "records/gpb.h"
#include "talo/intrinsic.h"

namespace {

using Family = ModelFamily;

// The target's block of the family is given back and replaced by a copy of the source's
// (model number with it); false with error 29 when the array is full.
bool CopyBlock(Real* A, int32_t* IA, Family fam, int32_t s, int32_t d, int32_t modelWord,
               int32_t blockWord) {
  const int32_t old = IA[d + blockWord];
  if (old > 0) {
    // A plug-in zone's block is two words whose first is the instance, which has to be deleted
    // while the block still holds its number.
    if (fam == Family::kMech && ISDLLMOD(IA[d + modelWord])) {
      DeleteDllModelInstance(IA[old]);
      FREEMEM(A, IA, 2, old);
    } else {
      // The length is looked up by the target's old model number, so this must come before that
      // number is overwritten below.
      FREEMEM(A, IA, ModelBlockLength(A, IA, fam, IA[d + modelWord]), old);
    }
  }
  // Cleared before anything below can fail, so an early return leaves no pointer to the block just
  // freed.
  IA[d + blockWord] = 0;
  const int32_t model = IA[s + modelWord];
  IA[d + modelWord] = model;
  const int32_t src = IA[s + blockWord];
  if (src <= 0) return true;
  if (fam == Family::kMech && ISDLLMOD(model)) {
    // A new instance of the source's model takes the source's state and state bits.
    int32_t instance = CreateDllModelInstance(model);
    int32_t blk = 0;
    GETMEM(A, IA, 2, blk);
    if (ERRFLG()) {
      // No block holds the new instance yet, so it would be lost if it were not deleted here.
      DeleteDllModelInstance(instance);
      errs.iercod = err::kMemory;
      return false;
    }
    CopyDllModelInstance(IA[src], instance);
    IA[blk] = instance;
    IA[blk + 1] = IA[src + 1];
    IA[d + blockWord] = blk;
    return true;
  }
  const int32_t len = ModelBlockLength(A, IA, fam, model);
  if (len <= 0) return true;
  int32_t blk = 0;
  GETMEM(A, IA, len, blk);
  if (ERRFLG()) {
    errs.iercod = err::kMemory;
    return false;
  }
  for (int32_t k = 0; k < len; ++k) {
    // Where the integer and real views share storage this copy carries the reals too; in the
    // double build they need the second copy.
    IA[blk + k] = IA[src + k];
    if constexpr (kDoubleBuild) A[blk + k] = A[src + k];  // mura: the views are apart
  }
  IA[d + blockWord] = blk;
  return true;
}

// Real and integer words are copied through their own view, because in the double build a word
// written through one does not show in the other.
void CopyReal(Real* A, int32_t s, int32_t d, int32_t word) { A[d + word] = A[s + word]; }
void CopyInt(int32_t* IA, int32_t s, int32_t d, int32_t word) { IA[d + word] = IA[s + word]; }

// Loads the zone's pair bits into the shared zpf. It has to run for the zone in question before
// Mean is called, and SubZoneFactor of the optimized models reads the same flags.
void SetPairFlags(const int32_t* IA, int32_t rs) {
  const int32_t f = IA[rs + gw::FLAGS];
  zpf.ioffab = (f & gf::OFFAB) != 0 ? 1 : 0;
  zpf.ioffcd = (f & gf::OFFCD) != 0 ? 1 : 0;
}

// Area-weighted mean of the four words w0, w0+step, ... of the zone.
double Mean(Real* A, int32_t* IA, int32_t rs, int32_t w0, int32_t step) {
  // Each word is passed one higher than its offset: w0 = 5 with step 3 gives 6, 9, 12 and 15. Step
  // 3 fits the interleaved xx, yy and xy of the triangles, step 1 the adjoining zz words.
  return ZONEAVG(A, IA, rs, w0 + 1, w0 + step + 1, w0 + 2 * step + 1, w0 + 3 * step + 1);
}

}  // namespace

// Runs the zone model's initialise service; returns 1 if an error is set afterwards, and 0
// otherwise or for a null zone.
int TZMODEL(Real* A, int32_t* IA, int32_t rs) {
  const int32_t m = IA[rs + gw::MODEL];
  if (m == gm::NULLMODEL) return 0;
  ZoneModelState st;
  SetPairFlags(IA, rs);
  // Only model 11 is handed the zone's mean stresses; the others get the record as constructed.
  if (m == 11) {
    st.zs11 = Mean(A, IA, rs, gw::TRI_SXX(0), 3);
    st.zs22 = Mean(A, IA, rs, gw::TRI_SYY(0), 3);
    st.zs33 = Mean(A, IA, rs, gw::SZZ, 1);
    if (cfg.effpp != 0) {
      const double pp = A[rs + gw::PP];
      // A normal stress of -100 with a pore pressure of 30 goes in as -70.
      st.zs11 += pp;
      st.zs22 += pp;
      st.zs33 += pp;
    }
  }
  ZMODCALL(A, IA, rs, ModelService::kInitialise, st);
  return ERRFLG() ? 1 : 0;
}

void TZCOPY(Real* A, int32_t* IA, int32_t i1, int32_t j1, int32_t i2, int32_t j2) {
  const int32_t s = GPREC(i1, j1);
  const int32_t d = GPREC(i2, j2);
  // Going on would also free the very block that is to be copied.
  if (s == d) return;  // a zone is already a copy of itself
  // On failure the target already has the source's model number but no block, and none of its
  // other words have been touched.
  if (!CopyBlock(A, IA, Family::kMech, s, d, gw::MODEL, gw::PROPS)) return;
  CopyReal(A, s, d, gw::DENS);
  CopyReal(A, s, d, gw::PP);
  const int32_t pairs = gf::OFFAB | gf::OFFCD;
  if ((IA[s + gw::FLAGS] & pairs) == (IA[d + gw::FLAGS] & pairs)) {
    // With the same pairs active the triangles correspond one to one, so the words are copied as
    // they are; the loop relies on the stresses lying together from SIG to the fourth zz word.
    for (int32_t w = gw::SIG; w <= gw::SZZ + 3; ++w) CopyReal(A, s, d, w);
  } else {
    // The active pairs differ, so the source's means, taken with the source's own flags, go into
    // all four target triangles, active or not.
    SetPairFlags(IA, s);
    const double sxx = Mean(A, IA, s, gw::TRI_SXX(0), 3);
    const double syy = Mean(A, IA, s, gw::TRI_SYY(0), 3);
    const double sxy = Mean(A, IA, s, gw::TRI_SXY(0), 3);
    const double szz = Mean(A, IA, s, gw::SZZ, 1);
    for (int t = 0; t < 4; ++t) {
      A[d + gw::TRI_SXX(t)] = static_cast<Real>(sxx);
      A[d + gw::TRI_SYY(t)] = static_cast<Real>(syy);
      A[d + gw::TRI_SXY(t)] = static_cast<Real>(sxy);
      A[d + gw::TRI_SZZ(t)] = static_cast<Real>(szz);
    }
  }
  // The optional words are addressed only when their option is configured, here and in the blocks
  // below.
  if (cfg.igwflo != 0 &&
      !CopyBlock(A, IA, Family::kFluid, s, d, OPTW(cfg.ofgwmod), OPTW(cfg.ofgwblk)))
    return;
  if (cfg.itherm != 0 &&
      !CopyBlock(A, IA, Family::kThermal, s, d, OPTW(cfg.ofthmod), OPTW(cfg.ofthblk)))
    return;
  if (cfg.idynam != 0) {
    for (int32_t of : {cfg.oftmass[0], cfg.oftmass[1], cfg.oftmass[2], cfg.oftmass[3],
                       cfg.ofdsxx, cfg.ofdsyy, cfg.ofdsxy, cfg.ofdszz, cfg.ofrayk})
      CopyReal(A, s, d, OPTW(of));
    CopyInt(IA, s, d, OPTW(cfg.ofzmstep));
  }
}

void TGPCOPY(Real* A, int32_t* IA, int32_t i1, int32_t j1, int32_t i2, int32_t j2) {
  const int32_t s = GPREC(i1, j1);
  const int32_t d = GPREC(i2, j2);
  if (s == d) return;
  // Coordinates and fixity flags are not copied, so the target stays where it is and keeps its own
  // fixities.
  for (int32_t w : {gw::XVEL, gw::YVEL, gw::XDISP, gw::YDISP}) CopyReal(A, s, d, w);
  if (cfg.iextra != 0)
    for (int32_t k = 0; k < cfg.nextra; ++k) CopyReal(A, s, d, OPTW(cfg.ofextra + k));
  if (cfg.igwflo != 0) {
    for (int32_t of : {cfg.ofgpp, cfg.offlow, cfg.ofsat, cfg.ofgw8, cfg.offmod, cfg.ofgw10,
                       cfg.ofgwwt})
      CopyReal(A, s, d, OPTW(of));
    CopyInt(IA, s, d, OPTW(cfg.ofgw6));  // the interface node of the grid point
  }
  if (cfg.itherm != 0) {
    for (int32_t of : {cfg.oftemp, cfg.ofth2, cfg.ofdtemp, cfg.ofth4, cfg.ofth8})
      CopyReal(A, s, d, OPTW(of));
    CopyInt(IA, s, d, OPTW(cfg.ofth7));  // the interface node of the grid point
  }
  if (cfg.idynam != 0) {
    for (int32_t of : {cfg.ofaccx, cfg.ofaccy, cfg.ofrayv1, cfg.ofrayv2})
      CopyReal(A, s, d, OPTW(of));
    CopyInt(IA, s, d, OPTW(cfg.ofgmstep));
  }
}
