// PROPERTY: values of zone properties over a range, with linear variation ("var") and
// Gaussian random deviation ("rdev").
#include <algorithm>
#include <string>

#include "models/fluidnames.h"
#include "frame/alloc.h"
#include "frame/console.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/keywords.h"
#include "frame/pager.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "grid/zonegeom.h"
#include "records/gridrec.h"
#include "grid/prop.h"
#include "grid/random.h"
#include "grid/range.h"
#include "grid/recaddr.h"
#include "grid/rangebox.h"
#include "models/modelif.h"
#include "models/plugin.h"
#include "models/propdict.h"
#include "records/gpb.h"

namespace {

// Writes property values named on a command line into the zones of a range. The range is parsed
// first and leaves its zones marked SELECTED; the name and value groups before it are then taken
// left to right. A name is resolved to a family, which decides where the value goes: the zone
// record itself, a mechanical, fluid or thermal block, or a plug-in instance. Positions inside
// blocks differ by model, so they are looked up per model: fluid and thermal ones in small arrays,
// mechanical ones through a linked cache that PROP owns and frees.
enum class Family { kDensity, kPermeability, kMech, kFluid, kThermal };

using NameService = void (*)(Real*, int32_t*, int32_t, int32_t&, int32_t&, int32_t&, std::string&,
                             int32_t&);

// These counts size the position arrays and bound ModelPos, so a zone whose model number lies
// above them is refused rather than written.
constexpr int32_t kFluidModels = 2;
constexpr int32_t kThermalModels = 5;

// Position of a named property in a fluid model (0 when it has none).
int32_t FluidPos(Real* A, int32_t* IA, int32_t model, const char* name) {
  int32_t m = model, k = 0, result = 0, flag = 0;
  std::string field = txt::Pad(name, 12);
  GWNAMES(A, IA, 6, m, k, result, field, flag);
  // A failed probe must not look like a bad token to the caller, so the parser flag is cleared
  // here.
  tok.badtok = 0;
  return flag == 0 ? result : 0;
}

// Position of a property in a zone's fluid or thermal model, from the positions per model
// (0 for the null model and for a model without the property).
int32_t ModelPos(int32_t model, const int32_t* pos, int32_t count) {
  // Positions count from 1, which leaves 0 free to mean "no such property"; the bound also keeps
  // pos[model] inside the array.
  if (model == gm::NULLMODEL || model < 1 || model > count) return 0;
  return pos[model];
}

// What the zone loop needs to know about one name: where to write, which checks apply and which
// table words to reset.
struct NameGroup {
  Family fam = Family::kMech;
  std::string name = std::string(12, ' ');
  bool porosity = false;     // fluid "porosity": clears por_table
  bool permeability = false; // "k11", "k22", "k12": clear per_table
  bool principal = false;    // "k11", "k22": a principal value only when k12 is 0
};

// The family and full name of the property of token k. False with the error raised.
bool ResolveProperty(Real* A, int32_t* IA, int k, NameGroup& g) {
  int n = 0;
  KWMATCH("density permeability %", k, n);
  if (tok.badtok == 0) {
    if (n == 2 && !cfg.igwflo) {
      RAISE(err::kNoFlowConfig);
      return false;
    }
    g.fam = n == 1 ? Family::kDensity : Family::kPermeability;
    g.name = txt::Pad(n == 1 ? "density" : "permeability", 12);
    return true;
  }
  // The model dictionaries in turn; a fluid or thermal name needs its option.
  struct Dictionary {
    NameService lookup;
    Family fam;
    int32_t configured;
    err::Code code;
  };
  const Dictionary dictionaries[] = {
      {PROPDICT, Family::kMech, 1, err::kUnreported},
      {GWNAMES, Family::kFluid, cfg.igwflo, err::kNoFlowConfig},
      {THNAMES, Family::kThermal, cfg.itherm, err::kNoThermalConfig},
  };
  // The first dictionary that knows the name wins, so the array order settles a name found in
  // several. The option is tested only after a match, so the error names the missing option
  // instead of an unknown keyword.
  int32_t model = 0, kk = k, result = 0, flag = 0;
  for (const Dictionary& d : dictionaries) {
    d.lookup(A, IA, 3, model, kk, result, g.name, flag);
    if (tok.badtok != 0) continue;
    if (!d.configured) {
      RAISE(d.code);
      return false;
    }
    g.fam = d.fam;
    if (d.fam == Family::kFluid) {
      // The tests use the name the dictionary gave back, not the typed token, so an abbreviation
      // sets the same flags.
      const std::string t = txt::TrimRight(g.name);
      g.porosity = t == "porosity";
      g.permeability = t == "k11" || t == "k22" || t == "k12";
      g.principal = t == "k11" || t == "k22";
    }
    return true;
  }
  tok.badtok = 0;
  tok.lstarg = k - 1;
  RAISE(err::kBadKeyword);
  return false;
}

void PropBody(Real* A, int32_t* IA, int32_t& head) {
  int32_t i1 = 0, i2 = 0, j1 = 0, j2 = 0, firsttok = 0;
  RNGPARSE(A, IA, i1, i2, j1, j2, firsttok, 1);
  if (ERRFLG()) return;
  const int32_t nx = grd.izones, ny = grd.jzones;
  // Neither position depends on the names typed, so both are taken once. They are asked of fluid
  // model 2, and a 0 turns off the resetting of that table word.
  const int32_t perTable = FluidPos(A, IA, 2, "per_table");
  const int32_t porTable = FluidPos(A, IA, 2, "por_table");

  int k = 2;
  while (k < firsttok) {
    // Cache records are keyed by model alone, so positions found for the previous name would be
    // wrong for this one.
    FreePropCache(A, IA, head);
    if (ERRFLG()) return;
    if (!TOKEN(k).empty() && ISHELP(k)) {
      BUSYMSG(A, IA, 2);
      PrintModelCatalogue(A, IA, 1);
      BUSYMSG(A, IA, 1);
      ++k;
      continue;
    }
    int n = 0;
    KWMATCH("density permeability %", k, n);
    // Without a range firsttok is 40, beyond the typed tokens, so running out of tokens is then
    // the normal end of the loop.
    if (tok.nomore) {
      tok.nomore = tok.badtok = 0;
      return;
    }
    NameGroup g;
    if (!ResolveProperty(A, IA, k, g)) return;

    double value = 0.0, dev = 0.0, dx = 0.0, dy = 0.0;
    // GETREAL reports failure by its return value with the code already stored; only the flag has
    // to be raised here.
    if (GETREAL(A, IA, k + 1, value)) {
      errs.ierflg = 1;
      return;
    }
    // The two readers move pos only when their keyword is present, and "rdev" must come before
    // "var". With the name at token 2, "rdev d" fills 4 and 5, "var dx dy" fills 6 to 8, and the
    // next name is at 9.
    int32_t pos = k + 2;
    RNGRDEV(A, IA, pos, dev);
    if (ERRFLG()) return;
    RNGVAR(A, IA, pos, dx, dy);
    if (ERRFLG()) return;

    // A range may name grid points up to nx+1 and ny+1, but the box is measured over zones.
    i2 = std::min(i2, nx);
    j2 = std::min(j2, ny);
    double xmin = 0.0, ymin = 0.0, sx = 0.0, sy = 0.0;
    if (dx != 0.0 || dy != 0.0) {
      double xext = 0.0, yext = 0.0;
      RANGEBOX(A, IA, i1, j1, i2, j2, xext, yext, xmin, ymin, 1);
      // The variation becomes a slope per unit length: dx = 100 over an extent of 50 gives 2, so a
      // centroid 10 from xmin gets 20 more. A zero extent gives slope 0 instead of a division by
      // zero.
      sx = xext != 0.0 ? dx / xext : 0.0;
      sy = yext != 0.0 ? dy / yext : 0.0;
    }

    // Positions of the fluid and thermal properties per model, taken once per name.
    int32_t fluidPos[kFluidModels + 1] = {};
    int32_t thermPos[kThermalModels + 1] = {};
    // "permeability" is looked up as k11, the first of the three words written for it. Mechanical
    // names are left to PROPIDX, which asks only about models met in the range.
    for (int32_t m = 1; m <= kFluidModels; ++m) {
      int32_t mm = m, kk = k, flag = 0;
      std::string field(12, ' ');
      if (g.fam == Family::kPermeability) fluidPos[m] = FluidPos(A, IA, m, "k11");
      else if (g.fam == Family::kFluid) GWNAMES(A, IA, 2, mm, kk, fluidPos[m], field, flag);
    }
    for (int32_t m = 1; m <= kThermalModels && g.fam == Family::kThermal; ++m) {
      int32_t mm = m, kk = k, flag = 0;
      std::string field(12, ' ');
      THNAMES(A, IA, 2, mm, kk, thermPos[m], field, flag);
    }
    // A model without the property may leave the parser flags set, which must not affect the next
    // name.
    tok.nomore = tok.badtok = 0;

    int32_t refused = 0;
    // All zones are scanned and the SELECTED bit decides, because a region or path need not fill
    // its box.
    for (int32_t i = 1; i <= nx; ++i)
      for (int32_t j = 1; j <= ny; ++j) {
        const int32_t z = GPREC(i, j);
        if (!(IA[z + gw::FLAGS] & gf::SELECTED)) continue;
        double v = value;
        if (sx != 0.0 || sy != 0.0) {
          double xc = 0.0, yc = 0.0;
          ZONECG(A, IA, GPINDEX(i, j), xc, yc);
          v = v + (xc - xmin) * sx + (yc - ymin) * sy;
        }
        // The random deviation is added after the gradient, so each zone scatters about its own
        // local mean.
        if (dev != 0.0) v = RANDDEV(v, dev, 2);
        const Real rv = static_cast<Real>(v);

        switch (g.fam) {
          case Family::kDensity:
            A[z + gw::DENS] = rv;
            break;
          case Family::kPermeability: {
            if (v < 0.0) {
              RAISEIJ(err::kNegativePermeability, i, j);
              return;
            }
            const int32_t p = ModelPos(IA[z + OPTW(cfg.ofgwmod)], fluidPos, kFluidModels);
            if (p <= 0) {
              ++refused;
              break;
            }
            const int32_t b = IA[z + OPTW(cfg.ofgwblk)];
            // Isotropic permeability: equal principal values and a zero cross term, in three
            // successive words. With p = 3 these are b+2, b+3 and b+4.
            A[b + p - 1] = rv;
            A[b + p] = rv;
            A[b + p + 1] = 0;
            // Zeroing the table word drops the table reference, so the value just written is not
            // left beside an older table.
            if (perTable > 0) A[b + perTable - 1] = 0;
            break;
          }
          case Family::kMech: {
            const int32_t m = IA[z + gw::MODEL];
            if (m == gm::NULLMODEL) {
              ++refused;
              break;
            }
            int32_t p = 0;
            PROPIDX(A, IA, head, m, k, p);
            if (ERRFLG()) return;  // no room for the cache record
            if (p <= 0) {
              ++refused;
              break;
            }
            const int32_t b = IA[z + gw::PROPS];
            // For a plug-in model the block's first word identifies the instance, and p is a
            // property number rather than a word offset. The plug-in receives the unrounded
            // double.
            if (ISDLLMOD(m)) SetDllModelProperty(IA[b], p, v);
            else A[b + p - 1] = rv;
            break;
          }
          case Family::kFluid: {
            // Written as a negation so that NaN is rejected along with zero and negative values.
            if (g.porosity && !(v > 0.0)) {
              RAISE(err::kBadPorosity);
              return;
            }
            if (g.porosity && v > 1.0 + 1e-6) {  // the margin: a gradient's rounding
              RAISE(err::kPorosityAboveOne);
              return;
            }
            // A negative k11 or k22 leaves a negative principal value whatever k12 is; a
            // k12 is judged with the others when the flow step is set up.
            if (g.principal && v < 0.0) {
              RAISEIJ(err::kNegativePermeability, i, j);
              return;
            }
            const int32_t p = ModelPos(IA[z + OPTW(cfg.ofgwmod)], fluidPos, kFluidModels);
            if (p <= 0) {
              ++refused;
              break;
            }
            const int32_t b = IA[z + OPTW(cfg.ofgwblk)];
            A[b + p - 1] = rv;
            if (g.porosity && porTable > 0) A[b + porTable - 1] = 0;
            if (g.permeability && perTable > 0) A[b + perTable - 1] = 0;
            break;
          }
          case Family::kThermal: {
            const int32_t p = ModelPos(IA[z + OPTW(cfg.ofthmod)], thermPos, kThermalModels);
            if (p <= 0) {
              ++refused;
              break;
            }
            A[IA[z + OPTW(cfg.ofthblk)] + p - 1] = rv;
            break;
          }
        }
      }

    // Refusals are only a warning: zones that have the property keep their new value, and the next
    // name is still processed.
    if (refused > 0) {
      PAGEBLNK();
      PAGELINE(" Warning ! " + g.name + " not accepted by " + ff::I(refused, 5) + " zone(s)");
      PAGELINE(std::string(11, ' ') + "that contain inappropriate or null models");
      PAGEBLNK();
    }
    k = pos;
  }
}

}  // namespace

// The flag is lowered while the list is freed and put back afterwards. With nothing pending on
// entry, an error from FREELIST itself stays raised.
void FreePropCache(Real* A, int32_t* IA, int32_t& head) {
  const int32_t flag = errs.ierflg, code = errs.iercod;
  errs.ierflg = 0;
  FREELIST(A, IA, head, pcr::SIZE, pcr::LINK);
  if (flag != 0) {
    errs.ierflg = flag;
    errs.iercod = code;
  }
}

// The search compares models only, so the list must hold answers for a single token k; PropBody
// empties it between names.
void PROPIDX(Real* A, int32_t* IA, int32_t& head, int32_t model, int k, int32_t& pos) {
  for (int32_t r = head; r != 0; r = IA[r + pcr::LINK]) {
    if (IA[r + pcr::MODEL] == model) {
      pos = IA[r + pcr::POS];
      return;
    }
  }
  int32_t m = model, kk = k, result = 0, flag = 0;
  std::string name(12, ' ');
  PROPDICT(A, IA, 2, m, kk, result, name, flag);
  pos = result;
  // A 0 is not cached, so each further zone of such a model repeats the dictionary lookup.
  if (result == 0) return;
  int32_t r = 0;
  GETMEM(A, IA, pcr::SIZE, r);
  if (ERRFLG()) return;
  IA[r + pcr::LINK] = head;
  IA[r + pcr::MODEL] = model;
  IA[r + pcr::POS] = result;
  head = r;
}

// n counts from 1 and is not checked against the block length, so the caller must keep it within
// the model's properties.
double ZPROPVAL(Real* A, int32_t* IA, int32_t i, int32_t j, int32_t n) {
  const int32_t z = GPREC(i, j);
  const int32_t m = IA[z + gw::MODEL];
  if (m == gm::NULLMODEL) return 0.0;
  const int32_t b = IA[z + gw::PROPS];
  if (ISDLLMOD(m)) return GetDllModelProperty(IA[b], n);
  return A[b + n - 1];
}

// PROPERTY name value [rdev d] [var dx dy] [name value ...] [range]
void PROP(Real* A, int32_t* IA) {
  BUSYMSG(A, IA, 1);
  // The list head lives here because PropBody returns early from many places; the cache is freed
  // below on each of those paths, with any error still pending.
  int32_t head = 0;
  PropBody(A, IA, head);
  BUSYMSG(A, IA, 2);
  FreePropCache(A, IA, head);
}
