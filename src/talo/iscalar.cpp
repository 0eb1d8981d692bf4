// Scalar intrinsics: the global quantities of the model, read, written and located by
// number (the position in the scalar name table).
#include <cmath>

#include "frame/alloc.h"
#include "frame/constants.h"
#include "frame/datetime.h"
#include "frame/errors.h"
#include "frame/mainarray.h"
#include "frame/program.h"
#include "grid/random.h"
#include "models/modelif.h"
#include "plot/plot.h"
#include "records/fossearch.h"
#include "records/settings.h"
#include "records/gpb.h"
#include "talo/intrinsic.h"
#include "talo/intrinsic_run.h"
#include "talo/talorec.h"
#include "talo/talostate.h"
#include "talo/texec.h"

namespace {

// Serves the scalar intrinsics by number. TSCALRD reads a value, mostly straight from the global
// records, and TSCALWR changes the few that may be written. TSCALPTR and TSCALCELL give the
// address of the variable behind a number. StorageOf maps numbers to addresses and IsRealScalar to
// types, and the services share both, so a new scalar must be entered consistently in each switch
// that concerns it.
int32_t Flag(int32_t word) { return word != 0 ? 1 : 0; }

// The variable of an integer or a real scalar; nullptr for the scalars computed on read.
struct Storage {
  // At most one of the three pointers is set, and it tells the type of the variable.
  int32_t* i = nullptr;
  // Real follows the build, so it is kept apart from d, which is a double in every build.
  Real* r = nullptr;
  double* d = nullptr;
};

// Variables that give numbers 9 and 10 an address; TSCALRD answers from the constants themselves.
Real piValue = pi;
Real degradValue = dgtord;

}  // namespace

// TSCALWR ignores numbers 9 and 10, so these copies can change only through a pointer obtained
// from TSCALPTR or TSCALCELL.
void ResetTaloConstants() {
  piValue = static_cast<Real>(pi);
  degradValue = static_cast<Real>(dgtord);
}

namespace {

// A number without a case has no address, even where TSCALRD reads it from a plain field, as it
// does for 3, 4, 20 and 75.
Storage StorageOf(int32_t n) {
  switch (n) {
    case 1: return {&sc.ncycle};
    case 2: return {nullptr, &sc.unbmax};
    case 7: return {nullptr, &mset.gravx};
    case 8: return {nullptr, &mset.gravy};
    case 9: return {nullptr, &piValue};
    case 10: return {nullptr, &degradValue};
    case 11: return {&grd.izones};
    case 12: return {&grd.jzones};
    case 13: return {&grd.igpts};
    case 14: return {&grd.jgpts};
    case 15: return {nullptr, &mset.rhow};
    case 16: return {nullptr, &wat.wbulk};
    case 19: return {nullptr, &sc.thtime};
    case 21: return {reinterpret_cast<int32_t*>(&udmmode)};
    case 22: return {nullptr, nullptr, &mmod.cmod};
    case 23: return {nullptr, nullptr, &mmod.gmod};
    case 25: return {&sc.ilarge};
    case 26: return {&errs.ierflg};
    case 27: return {&errs.iercod};
    case 28: return {&errs.ierri};
    case 29: return {&errs.ierrj};
    case 30: return {&mp.iappnt};
    case 31: return {&mp.istpnt};
    case 32: return {&mp.intpnt};
    case 33: return {&mp.iatpnt};
    case 34: return {&mp.itbpnt};
    case 35: return {&mp.ifflpt};
    case 36: return {&mp.iffrpt};
    case 38: return {&mp.itrpnt};
    case 39: return {&mp.iebpnt};
    case 40: return {&mp.iumpnt};
    case 41: return {nullptr, &sc.crdt};
    case 42: return {nullptr, &sc.flowdt};
    case 43: return {nullptr, &sc.thermdt};
    case 44: return {nullptr, &sc.dyndt};
    case 45: return {&fset.i3ddmp};
    case 46: return {&cfg.idynon};
    case 47: return {&prg.iecho};
    case 48: return {&cfg.iflowon};
    case 49: return {&sc.implic};
    case 50: return {&prg.ilogon};
    case 51: return {&sc.imechon};
    case 52: return {&job.imsgon};
    case 53: return {&plst.movieOn};
    case 55: return {&cfg.ithermon};
    case 56: return {&sc.ngw};
    case 57: return {&sc.nmech};
    case 58: return {&sc.ntherm};
    case 59: return {&cfg.iaxsym};
    case 60: return {&cfg.icreep};
    case 61: return {&cfg.idynam};
    case 63: return {&cfg.igwflo};
    case 64: return {&cfg.ipstrs};
    case 65: return {&cfg.itherm};
    case 66: return {&mp.igwpnt};
    case 69: return {&tls.run.itaerr};
    case 70: return {&mp.ithpnt};
    case 72: return {nullptr, &sc.ratmax};
    case 73: return {nullptr, nullptr, &fos.fostrial};
    case 74: return {nullptr, &wat.biotc};
    default: return {};
  }
}

// Scalar types: 2 for the reals, 1 for the others.
bool IsRealScalar(int32_t n) {
  switch (n) {
    case 2: case 3: case 4: case 7: case 8: case 9: case 10: case 15: case 16: case 17:
    case 18: case 19: case 20: case 22: case 23: case 41: case 42: case 43: case 44:
    case 72: case 73: case 74: case 75:
      return true;
    default: return false;
  }
}

}  // namespace

void TSCALRD(Real*, int32_t*, int32_t n, int32_t& type, int32_t& iv, double& rv) {
  // Both words are cleared first, so a case that returns early gives zero, and the word that does
  // not belong to the type is zero as well.
  iv = 0;
  rv = 0.0;
  type = IsRealScalar(n) ? tvt::REAL : tvt::INTEGER;
  switch (n) {
    case 1: iv = sc.ncycle; return;
    case 2: rv = sc.unbmax; return;
    case 3: rv = sc.gwtime; return;
    case 4: rv = sc.crtime; return;
    case 5: iv = marr.mainsz - mp.mfree; return;
    case 6: {
      int h = 0, m = 0, s = 0, flag = 0;
      GETTIME(h, m, s, flag);
      // 01:02:03 is 3723 seconds and gives 372300. The last second of a day gives 8639900, well
      // within 32 bits.
      iv = ((h * 60 + m) * 60 + s) * 100;  // the clock service has whole seconds
      return;
    }
    case 7: rv = mset.gravx; return;
    case 8: rv = mset.gravy; return;
    case 9: rv = pi; return;
    case 10: rv = dgtord; return;
    case 11: iv = grd.izones; return;
    case 12: iv = grd.jzones; return;
    // A grid has one more grid point than zones in each direction: 20 zones give 21.
    case 13: iv = grd.izones + 1; return;
    case 14: iv = grd.jzones + 1; return;
    case 15: rv = mset.rhow; return;
    case 16: rv = wat.wbulk; return;
    // Numbers 17 and 18 come from a call made at each read, so StorageOf has no entry for them.
    case 17: rv = URAND(); return;
    case 18: rv = GRAND(); return;
    case 19: rv = sc.thtime; return;
    case 20: rv = sc.dytime; return;
    case 21: iv = static_cast<int32_t>(udmmode); return;
    case 25: iv = Flag(sc.ilarge); return;
    // Reads ierlst, while TSCALWR and StorageOf use iercod for this number, so a read need not
    // give the value just written.
    case 27: iv = errs.ierlst; return;
    case 28: iv = errs.ierri; return;
    case 29: iv = errs.ierrj; return;
    case 41: rv = sc.crdt; return;
    case 42: rv = sc.flowdt; return;
    case 43: rv = sc.thermdt; return;
    case 44: rv = sc.dyndt; return;
    case 45: case 46: case 47: case 48: case 49: case 50: case 51: case 52: case 53: case 55:
    case 59: case 60: case 61: case 63: case 64: case 65:
      // The pointer is used without a test, so each number in this list must have an integer entry
      // in StorageOf. Flag turns any nonzero word into 1, whereas the address leads to the raw
      // word.
      iv = Flag(*StorageOf(n).i);
      return;
    // With the option off the count is 0, whatever nextra holds.
    case 62: iv = cfg.iextra != 0 ? cfg.nextra : 0; return;
    case 71: iv = kDoubleBuild ? 1 : 0; return;
    case 72: rv = sc.ratmax; return;
    case 73: rv = fos.fostrial; return;
    case 74: rv = wat.biotc; return;
    case 75: rv = sc.fosval; return;
    // The grid point that set the dynamic step (0: none).
    case 67: case 68: {
      // Zero stands for no grid point and must not reach GPIJ; iv then keeps its 0.
      if (fset.icritgp == 0) return;
      int32_t i = 0, j = 0;
      GPIJ(fset.icritgp, i, j);
      iv = n == 67 ? i : j;
      return;
    }
    // cm_max, sm_max and error read 0; the placeholders and s_tens too.
    case 22: case 23: case 24: case 26: case 37: case 54: return;
    default: break;
  }
  // What is left are integers given as they stand, such as 30 to 36 and the counters 56 to 58.
  // Only s.i is looked at, so a real scalar needs a case of its own above or it reads 0.0. An
  // unknown number gives integer 0.
  const Storage s = StorageOf(n);
  if (s.i != nullptr) iv = *s.i;
}

void TSCALWR(Real*, int32_t*, int32_t n, int32_t type, int32_t iv, double rv) {
  if (type != tvt::INTEGER && type != tvt::REAL) return;  // a string changes nothing
  // Both forms are prepared so that each case takes the one its variable needs: integer 3 written
  // to number 7 is stored as 3.0.
  const int32_t ival = type == tvt::INTEGER ? iv : TTRUNC(rv);
  const double rval = type == tvt::REAL ? rv : static_cast<double>(iv);
  switch (n) {
    case 7: mset.gravx = static_cast<Real>(rval); return;
    case 8: mset.gravy = static_cast<Real>(rval); return;
    case 15: mset.rhow = static_cast<Real>(rval); return;
    case 16: wat.wbulk = static_cast<Real>(rval); return;
    case 22: mmod.cmod = rval; return;
    case 23: mmod.gmod = rval; return;
    // Stored as 0 or 1 only, so writing 5 stores 1.
    case 26: errs.ierflg = ival != 0 ? 1 : 0; return;
    case 27: errs.iercod = ival; return;
    case 28: errs.ierri = ival; return;
    case 29: errs.ierrj = ival; return;
    case 74: wat.biotc = static_cast<Real>(rval); return;
    default: return;  // read-only: accepted and ignored
  }
}

// The type alone does not fix the width of a real, since Real depends on the build; a caller that
// needs the size must use TSCALCELL.
void* TSCALPTR(int32_t n, int32_t& type) {
  type = IsRealScalar(n) ? tvt::REAL : tvt::INTEGER;
  if (n == 5 || n == 6) {
    type = 0;
    return nullptr;
  }
  const Storage s = StorageOf(n);
  if (s.i != nullptr) return s.i;
  if (s.r != nullptr) return s.r;
  // This is also the way out for scalars without a variable: all three pointers are then null, but
  // type is still set.
  return s.d;
}

// Unlike TSCALPTR, it leaves the type of numbers 5 and 6 as integer. Test the pointer before using
// width, which is set even when the result is null: 4 for number 5, 8 for number 3.
void* TSCALCELL(int32_t n, int32_t& type, int& width) {
  type = IsRealScalar(n) ? tvt::REAL : tvt::INTEGER;
  width = 4;
  if (n == 5 || n == 6) return nullptr;
  const Storage s = StorageOf(n);
  if (s.i != nullptr) return s.i;
  if (s.r != nullptr) {
    width = static_cast<int>(sizeof(Real));
    return s.r;
  }
  // Reached by the doubles 22, 23 and 73, whose width does not change with the build.
  width = 8;
  return s.d;
}
