// Zone properties of the mechanical, fluid and thermal models by property number, and the
// x-y table names of the intrinsics.
#include <string>

#include "models/fluidnames.h"
#include "frame/errors.h"
#include "grid/recaddr.h"
#include "grid/table.h"
#include "models/modeltraits.h"
#include "models/propdict.h"
#include "records/gridrec.h"
#include "records/gpb.h"
#include "talo/intrinsic_run.h"
#include "talo/talo.h"
#include "talo/talorec.h"
#include "talo/talostate.h"
#include "talo/texec.h"

namespace {

// The block entry of property n in zone (i,j) of slots 1 and 2; 0 when the zone's model
// of the family has no such property (or after error 14).
int32_t PropertyEntry(Real* A, int32_t* IA, int family, int32_t n) {
  // TGPCHK turns the (i,j) arguments into the zone's record index; 0 ends the lookup here, before
  // any zone word is read.
  const int32_t rs = TGPCHK(A, IA, grd.izones, grd.jzones);
  if (rs == 0) return 0;
  // Fluid and thermal fields exist only under their CONFIG options.
  if ((family == 2 && cfg.igwflo == 0) || (family == 3 && cfg.itherm == 0)) return 0;
  // The defaults serve the mechanical family. The other two replace the word offsets of the model
  // number and property block, which come from option offsets, and the highest model number
  // accepted: 2 for family 2, 5 for family 3.
  int32_t modelWord = gw::MODEL, blockWord = gw::PROPS, models = kBuiltinModels;
  if (family == 2) {
    modelWord = OPTW(cfg.ofgwmod);
    blockWord = OPTW(cfg.ofgwblk);
    models = 2;
  } else if (family == 3) {
    modelWord = OPTW(cfg.ofthmod);
    blockWord = OPTW(cfg.ofthblk);
    models = 5;
  }
  int32_t model = IA[rs + modelWord];
  const int32_t block = IA[rs + blockWord];
  // Plug-in and TALO-written models (negative numbers) have no properties here.
  if (model < 1 || model > models || block <= 0) return 0;
  // The dictionary routines get k, name and flag as variables, but only position is used
  // afterwards, so it starts at 0 to mean that the model has no such property.
  int32_t k = n, position = 0, flag = 0;
  std::string name(12, ' ');
  switch (family) {
    case 2: GWNAMES(A, IA, 8, model, k, position, name, flag); break;
    case 3: THNAMES(A, IA, 8, model, k, position, name, flag); break;
    default: PROPDICT(A, IA, 8, model, k, position, name, flag); break;
  }
  // Positions count from 1: with a block at 500, position 3 is entry 502.
  return position > 0 ? block + position - 1 : 0;
}

// Numbers 4 to 6 are not handled in this group: a read of them gives real 0 and a write does
// nothing.
constexpr int32_t kTable = 1, kXtable = 2, kYtable = 3, kTableSize = 7;

}  // namespace

// Strings and arrays return false and leave out untouched, so callers must set it beforehand or
// test the result.
bool TINREAL(int32_t type, int32_t iv, double rv, double& out) {
  if (type == tvt::INTEGER) {
    out = iv;
    return true;
  }
  if (type == tvt::REAL) {
    out = rv;
    return true;
  }
  return false;
}

bool TININT(int32_t type, int32_t iv, double rv, int32_t& out) {
  if (type == tvt::INTEGER) {
    out = iv;
    return true;
  }
  if (type == tvt::REAL) {
    // A real goes through TTRUNC rather than a plain cast, which would be undefined for values
    // outside the integer range.
    out = TTRUNC(rv);
    return true;
  }
  return false;
}

void TZPROPRD(Real* A, int32_t* IA, int family, int32_t n, double& rv) {
  rv = 0.0;
  // Entry 0 stands for "no property", so the preset 0.0 is what the caller sees in that case.
  if (const int32_t e = PropertyEntry(A, IA, family, n)) rv = A[e];
}

void TZPROPWR(Real* A, int32_t* IA, int family, int32_t n, int32_t type, int32_t iv, double rv) {
  const int32_t e = PropertyEntry(A, IA, family, n);
  double v = 0.0;
  // The entry is looked up before the value's type is tested, so a bad zone is reported even when
  // the value is a string. A string or array value leaves the property unchanged.
  if (e != 0 && TINREAL(type, iv, rv, v)) A[e] = static_cast<Real>(v);
}

void TTABRD(Real* A, int32_t* IA, int32_t n, int32_t& type, int32_t& iv, double& rv) {
  // These presets are the result on every path that fails or does not know n, so the caller gets a
  // defined real 0.
  type = tvt::REAL;
  iv = 0;
  rv = 0.0;
  const int32_t table = TARGINT(1);
  switch (n) {
    case kTable: {
      int32_t header = 0;
      TABFIND(A, IA, table, header);
      if (table == 0 || header == 0) {
        TERROR(terr::kNoSuchTableOrItem, 0);
        return;
      }
      // The x argument may be of either numeric type, and its type word tells which of the two
      // slot arrays holds it.
      const double x = tls.run.iargt[2] == tvt::INTEGER ? static_cast<double>(tls.run.iargi[2])
                                                        : tls.run.iargr[2];
      TABLOOK(A, IA, x, table, rv);
      return;
    }
    case kXtable:
    case kYtable: {
      int fail = 0;
      // Operations 1 and 2 read the x or y of a point, while TTABWR passes 3 and 4 to the same
      // routine to store them. The second argument is the point.
      TABPOINT(A, IA, n == kXtable ? 1 : 2, table, TARGINT(2), rv, fail);
      if (fail != 0) {
        rv = 0.0;
        TERROR(terr::kNoSuchTableOrItem, 0);
      }
      return;
    }
    case kTableSize: {
      type = tvt::INTEGER;
      int32_t header = 0;
      int32_t count = 0;
      // The walk is limited to as many steps as the array has words in use, so a chain linked back
      // on itself still ends.
      int32_t steps = mp.mfree;
      for (int32_t p = TABFIND(A, IA, table, header); p > 0 && steps-- > 0;
           p = IA[p + tbp::LINK])
        ++count;
      iv = count;
      return;
    }
    default: return;
  }
}

void TTABWR(Real* A, int32_t* IA, int32_t n, int32_t type, int32_t iv, double rv) {
  double v = 0.0;
  // A value that is not a number ends the call before any table is touched.
  if (!TINREAL(type, iv, rv, v)) return;
  const int32_t table = TARGINT(1);
  switch (n) {
    case kTable: {
      const double x = tls.run.iargt[2] == tvt::INTEGER ? static_cast<double>(tls.run.iargi[2])
                                                        : tls.run.iargr[2];
      TABADDPT(A, IA, table, x, v, 1);  // table 0: error 48
      return;
    }
    case kXtable:
    case kYtable: {
      int fail = 0;
      TABPOINT(A, IA, n == kXtable ? 3 : 4, table, TARGINT(2), v, fail);
      // A second error is raised only when TABPOINT has not already raised its own, so the first
      // one is the one reported.
      if (fail != 0 && !ERRFLG()) TERROR(terr::kNoSuchTableOrItem, 0);
      return;
    }
    default: return;  // table_size: no effect
  }
}
