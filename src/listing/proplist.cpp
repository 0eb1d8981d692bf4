// Zone property listing: one property by name (mechanical, fluid or thermal model, the
// pseudo-property "permeability", a groundwater switch or "state") as an i-j table.
#include <algorithm>
#include <string>

#include "models/fluidnames.h"
#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/keywords.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "grid/prop.h"
#include "grid/recaddr.h"
#include "listing/listing.h"
#include "models/modelif.h"
#include "models/plugin.h"
#include "models/propdict.h"
#include "records/gridrec.h"
#include "records/gpb.h"

namespace {

// Resolves a property name once to find which model family owns it, then looks it up again in
// every zone of the range, because its position depends on that zone's model. Results go into two
// scratch words per zone, a value and a code, which IJTABLE then prints. Name lookups report
// failure through the parser flags, so the code resets those flags between attempts. The property
// cache behind head is built up during the zone loop and has to be freed on each way out after it
// starts.
enum class Family { kMech, kFluid, kThermal };

constexpr int kVal = gw::SCRATCH;       // value slot, real word 30
constexpr int kCode = gw::SCRATCH + 1;  // code slot, integer word 31

// Current integer setting of groundwater switch s (1 funsat .. 4 fastflow).
int32_t SwitchSetting(int32_t s) {
  // PROPLST gets here with a negative property position turned positive, so position -2 reads
  // ifastw.
  switch (s) {
    case 1: return fset.ifunst;
    case 2: return fset.ifastw;
    case 3: return fset.nfunst;
    default: return sc.ifastfl;
  }
}

}  // namespace

void PROPLST(Real* A, int32_t* IA, int& k, int32_t i1, int32_t i2, int32_t j1, int32_t j2) {
  int n = 0;
  KWMATCH("state %", k, n);
  const bool stateFlag = tok.badtok == 0;
  tok.badtok = 0;

  Family fam = Family::kMech;
  bool permeability = false;
  std::string name(12, ' ');
  int32_t model = 0, kk = k, result = 0, flag = 0;
  // Families are tried in the order mechanical, fluid, thermal, then "permeability". Each retry
  // clears badtok and puts kk back to k, so that it starts from the same token.
  PROPDICT(A, IA, 3, model, kk, result, name, flag);
  if (tok.badtok != 0) {
    tok.badtok = 0;
    kk = k;
    GWNAMES(A, IA, 3, model, kk, result, name, flag);
    if (tok.badtok == 0) {
      // A valid fluid name without groundwater configured is an error of its own, not a reason to
      // try the next family.
      if (!cfg.igwflo) {
        RAISE(err::kNoFlowConfig);
        return;
      }
      fam = Family::kFluid;
    } else {
      tok.badtok = 0;
      kk = k;
      THNAMES(A, IA, 3, model, kk, result, name, flag);
      if (tok.badtok == 0) {
        if (!cfg.itherm) {
          RAISE(err::kNoThermalConfig);
          return;
        }
        fam = Family::kThermal;
      } else {
        // Set again so that the return below reports the name as unknown to the caller.
        tok.badtok = 1;
        if (!cfg.igwflo) return;
        KWMATCH("permeability %", k, n);
        if (tok.badtok != 0) return;
        fam = Family::kFluid;
        permeability = true;
        name = txt::Pad("permeability", 12);
      }
    }
  }

  const int32_t nx = grd.izones, ny = grd.jzones;
  // The requested range is clipped to the grid, with three more columns allowed when ifflpt is
  // set.
  const int32_t il = std::min(i2, mp.ifflpt != 0 ? nx + 3 : nx);
  const int32_t jl = std::min(j2, ny);
  // The mechanical words are fixed, while those of the other two families come through OPTW, after
  // the configuration checks above.
  int32_t modelWord = gw::MODEL, blockWord = gw::PROPS;
  if (fam == Family::kFluid) {
    modelWord = OPTW(cfg.ofgwmod);
    blockWord = OPTW(cfg.ofgwblk);
  } else if (fam == Family::kThermal) {
    modelWord = OPTW(cfg.ofthmod);
    blockWord = OPTW(cfg.ofthblk);
  }

  int32_t head = 0;
  for (int32_t j = j1; j <= jl; ++j)
    for (int32_t i = i1; i <= il; ++i) {
      const int32_t zs = GPREC(i, j);
      int32_t& code = IA[zs + kCode];
      // Code 0 means a value is present, 1 a null model and 2 a model without this property. It is
      // cleared first because the scratch word may hold an earlier result.
      code = 0;
      int32_t m = IA[zs + modelWord];
      if (m == gm::NULLMODEL) {
        code = 1;
        continue;
      }
      int32_t p = 0;
      std::string field(12, ' ');
      kk = k;
      switch (fam) {
        case Family::kMech:
          PROPIDX(A, IA, head, m, k, p);
          // An error here abandons the table, but the cache must still be released.
          if (ERRFLG()) {
            FreePropCache(A, IA, head);
            return;
          }
          break;
        case Family::kFluid:
          if (permeability) {
            field = txt::Pad("k11", 12);
            GWNAMES(A, IA, 6, m, kk, p, field, flag);
          } else {
            GWNAMES(A, IA, 2, m, kk, p, field, flag);
          }
          break;
        case Family::kThermal:
          THNAMES(A, IA, 2, m, kk, p, field, flag);
          break;
      }
      // A zone whose model lacks the name is no parsing error, so the lookup's flags are dropped.
      tok.badtok = tok.nomore = 0;
      const bool dll = fam == Family::kMech && ISDLLMOD(m);
      // The state of a DLL model is read from its block directly and needs no property position,
      // so p = 0 is accepted there.
      if (p == 0 && !(dll && stateFlag)) {
        code = 2;
        continue;
      }
      Real& val = A[zs + kVal];
      if (p < 0) {
        val = static_cast<Real>(SwitchSetting(-p));
        continue;
      }
      const int32_t b = IA[zs + blockWord];
      if (dll) {
        val = static_cast<Real>(stateFlag ? double(IA[b + 1]) : GetDllModelProperty(IA[b], p));
      } else if (permeability) {
        // Averages the k11 entry and the one after it: 2E-9 and 4E-9 list as 3E-9. With p = 3
        // these are words b + 2 and b + 3.
        val = static_cast<Real>(0.5 * (double(A[b + p - 1]) + A[b + p]));
      } else {
        val = A[b + p - 1];
      }
    }

  // IJTABLE is handed word numbers plus one, the same convention as the sampler's w.
  IJTABLE(A, IA, name, kVal + 1, kCode + 1, i1, il, j1, jl);
  FreePropCache(A, IA, head);
  tok.badtok = 0;
}
