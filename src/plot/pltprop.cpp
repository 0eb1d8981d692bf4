// Property items: a zone property of the mechanical, fluid or thermal models (plug-in
// properties included) as plot values in the zone plot scratch.
#include <string>

#include "models/fluidnames.h"
#include "frame/errors.h"
#include "frame/keywords.h"
#include "frame/tokens.h"
#include "grid/prop.h"
#include "grid/recaddr.h"
#include "models/modelif.h"
#include "models/plugin.h"
#include "models/propdict.h"
#include "plot/plotcmd.h"
#include "records/gridrec.h"
#include "records/gpb.h"

namespace {

// Turns one command token into plot values, one for each zone, held in the zone's scratch words.
// The word is looked up among the mechanical properties first, then the fluid and thermal ones if
// those options are on, and the kind found selects which model number and property block are read
// in each zone. The position of the property is worked out again zone by zone, because it depends
// on the zone's model.
enum class Kind { kMech, kFluid, kThermal };

constexpr double kNullValue = -999;

}  // namespace

void PLTPROP(Real* A, int32_t* IA, int32_t k, std::string& name) {
  // Noted before the lookups because a plug-in zone keeps its state outside the numbered
  // properties; the token flags are then cleared so the miss does not look like a failed property
  // lookup.
  int n = 0;
  KWMATCH("state %", k, n);
  const bool stateFlag = tok.badtok == 0;
  tok.badtok = 0;
  tok.nomore = 0;

  // The first dictionary that knows the word decides the kind.
  std::string full(12, ' ');
  int32_t model = 0, kk = k, result = 0, flag = 0;
  Kind kind = Kind::kMech;
  PROPDICT(A, IA, 3, model, kk, result, full, flag);
  if (tok.badtok != 0 && cfg.igwflo != 0) {
    tok.badtok = 0;
    // PROPDICT was given kk to work with, so the search restarts from the caller's token.
    kk = k;
    kind = Kind::kFluid;
    GWNAMES(A, IA, 3, model, kk, result, full, flag);
  }
  if (tok.badtok != 0 && cfg.itherm != 0) {
    tok.badtok = 0;
    kk = k;
    kind = Kind::kThermal;
    THNAMES(A, IA, 3, model, kk, result, full, flag);
  }
  if (tok.badtok != 0) return;
  if (ERRFLG()) return;
  tok.nomore = 0;

  int32_t modelWord = gw::MODEL, blockWord = gw::PROPS;
  if (kind == Kind::kFluid) {
    modelWord = OPTW(cfg.ofgwmod);
    blockWord = OPTW(cfg.ofgwblk);
  } else if (kind == Kind::kThermal) {
    modelWord = OPTW(cfg.ofthmod);
    blockWord = OPTW(cfg.ofthblk);
  }

  // Head of the cache PROPIDX works with during the loop; both the error exit and the normal end
  // must release it.
  int32_t head = 0;
  for (int32_t i = 1; i <= grd.izones; ++i)
    for (int32_t j = 1; j <= grd.jzones; ++j) {
      const int32_t zs = GPREC(i, j);
      Real& value = A[zs + gw::SCRATCH];
      Real& mark = A[zs + gw::SCRATCH + 1];
      int32_t m = IA[zs + modelWord];
      if (m == gm::NULLMODEL) {
        value = Real(kNullValue);
        continue;
      }
      int32_t p = 0;
      std::string field(12, ' ');
      kk = k;
      switch (kind) {
        case Kind::kMech:
          PROPIDX(A, IA, head, m, k, p);
          if (ERRFLG()) {
            FreePropCache(A, IA, head);
            return;
          }
          break;
        case Kind::kFluid: GWNAMES(A, IA, 2, m, kk, p, field, flag); break;
        case Kind::kThermal: THNAMES(A, IA, 2, m, kk, p, field, flag); break;
      }
      tok.badtok = 0;
      tok.nomore = 0;
      const bool dll = kind == Kind::kMech && ISDLLMOD(m);
      // A fluid setting word (negative position) is no zone property.
      if (p <= 0 && !(dll && stateFlag)) {
        value = 0;
        mark = -1;
        continue;
      }
      const int32_t b = IA[zs + blockWord];
      // A plug-in block holds its handle at b and its state at b + 1. Other models keep values in
      // A from b on, with positions counted from 1: position 3 is A[b + 2].
      if (dll) value = static_cast<Real>(stateFlag ? double(IA[b + 1]) : GetDllModelProperty(IA[b], p));
      else value = A[b + p - 1];
      mark = 0;
    }
  FreePropCache(A, IA, head);
  name = full;
  tok.badtok = 0;
}
