// APPLY and INTERIOR: condition keywords with their values, variations and multipliers
// over a boundary stretch or a range of inner grid points and zones; APPLY REMOVE.
#include <string>
#include <string_view>

#include "boundary/applied.h"
#include "boundary/boundary.h"
#include "boundary/ffield.h"
#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/keywords.h"
#include "frame/pager.h"
#include "frame/tokens.h"
#include "grid/bpath.h"
#include "grid/range.h"
#include "grid/table.h"
#include "records/gpb.h"
#include "state/history.h"
#include "talo/talo.h"

static void INTAPPLY(Real* A, int32_t* IA, int32_t i1, int32_t j1, int32_t i2, int32_t j2);
static void APPHIST(Real* A, int32_t* IA, int& k, int32_t& kind, int32_t& id);

namespace {

constexpr const char* kMechWords =
    "xforce yforce pressure sxx sxy syy xtraction ytraction sstress nstress xvelocity "
    "yvelocity svelocity nvelocity xaccel yaccel saccel naccel xquiet yquiet squiet nquiet "
    "ffield %";
constexpr const char* kThermWords = "convection radiation flux source temperature %";
constexpr const char* kGwWords = "well discharge pp leakage %";
constexpr const char* kTpWords = "nwwell nwdischarge nwpp %";
constexpr const char* kRemoveWords = "remove %";
constexpr const char* kListWords = "mech thermal gw %";
constexpr const char* kWayWords = "long both short %";

enum Mech {
  kXforce = 1, kYforce, kPressure, kSxx, kSxy, kSyy, kXtraction, kYtraction, kSstress,
  kNstress, kXvel, kYvel, kSvel, kNvel, kXacc, kYacc, kSacc, kNacc, kXquiet, kYquiet,
  kSquiet, kNquiet, kFfield
};

// Component, axes and kind of each mechanical keyword.
struct Template {
  int32_t comp, axes, kind;
};
constexpr Template kMechTemplate[24] = {
    {0, 0, 0},
    {1, 0, apk::FORCE},  {2, 0, apk::FORCE},  {2, 1, apk::TRACT},  {1, 0, apk::STRESS},
    {2, 0, apk::STRESS}, {3, 0, apk::STRESS}, {1, 0, apk::TRACT},  {2, 0, apk::TRACT},
    {1, 1, apk::TRACT},  {2, 1, apk::TRACT},  {1, 0, apk::VEL},    {2, 0, apk::VEL},
    {1, 1, apk::VEL},    {2, 1, apk::VEL},    {1, 0, apk::ACC},    {2, 0, apk::ACC},
    {1, 1, apk::ACC},    {2, 1, apk::ACC},    {1, 0, apk::QUIET},  {2, 0, apk::QUIET},
    {1, 1, apk::QUIET},  {2, 1, apk::QUIET},  {0, 0, 0},
};

// Token k matches a word of the dictionary: its number, else 0 (flags cleared).
int Match(std::string_view dict, int k) {
  int n = 0;
  KWMATCH(dict, k, n);
  const bool hit = tok.badtok == 0 && tok.nomore == 0;
  tok.badtok = 0;
  tok.nomore = 0;
  return hit ? n : 0;
}

// Position of the first token from 2 on that abbreviates the word, 0 when none.
int FindWord(const char* dict) {
  int pos = 0;
  KWFIND(dict, pos);
  tok.nomore = 0;
  tok.badtok = 0;
  return pos;
}

// Error 4 naming token k.
void BadKeyword(int k) {
  tok.lstarg = k - 1;
  RAISE(err::kBadKeyword);
}

// Token k is a number (or a TALO value): its value, the error state left as it was.
bool OptionalReal(Real* A, int32_t* IA, int k, double& v) {
  if (TOKEN(k).empty()) return false;
  const ErrorState kept = errs;
  const int32_t lst = tok.lstarg;
  double r = 0;
  const bool ok = GETREAL(A, IA, k, r) == 0;
  errs = kept;
  tok.lstarg = lst;
  tok.nomore = 0;
  tok.badtok = 0;
  if (ok) v = r;
  return ok;
}

struct Line {
  int mode = 1;              // 1 APPLY, 2 INTERIOR
  int32_t range[4] = {};     // i1 j1 i2 j2
  bool hasRange = false;
  int bound = 0;             // first token of the range (end of the keyword list)
  bool longWay = false, both = false;
};

// Frees what a failed keyword left in the pending list and the path chain.
void DropPending(Real* A, int32_t* IA) {
  const ErrorState kept = errs;
  errs.ierflg = 0;
  while (aps.iapnew != 0) {
    const int32_t it = aps.iapnew;
    APPDEL(A, IA, it, aps.iapnew, 0);
    if (ERRFLG()) break;
  }
  if (aps.iappth != 0) FREELIST(A, IA, aps.iappth, bpn::SIZE, bpn::LINK);
  aps.iappth = 0;
  aps.iapnew = 0;
  errs = kept;
}

// Makes the items of the current keyword along the boundary path(s) and merges them.
void AlongBoundary(Real* A, int32_t* IA, const Line& ln, const int32_t r[4]) {
  const int passes = ln.both ? 2 : 1;
  const int firstShort = ln.longWay ? 0 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    int32_t head = 0;
    int sense = 0;
    BNDPATH(A, IA, r[0], r[1], r[2], r[3], pass == 0 ? firstShort : 1 - firstShort, head, sense);
    if (ERRFLG()) return;
    // The chain runs from the end back to the start; walked with the material on the
    // right, it is turned round, so that every chain keeps the material on its right.
    if (sense == 1) APLREV(A, IA, head, bpn::SIZE, bpn::LINK);
    aps.iappth = head;
    if (head == 0) {
      PAGELINE(std::string(10, ' ') + " no grid-points within range");
      return;
    }
    if (aps.iapmec != 0 && aps.iaprem == 0 &&
        ((aps.iapkw >= kSxx && aps.iapkw <= kNstress) ||
         (aps.iapkw >= kXquiet && aps.iapkw <= kNquiet)) &&
        IA[head + bpn::LINK] == 0) {
      RAISE(err::kRangeTwoPoints);
      return;
    }
    int32_t item = 0;
    APPNEW(A, IA, 2, item, r[0], r[1], r[2], r[3], aps.iapnew);
    if (ERRFLG()) return;
    APPSET(A, IA, 1, item);
    FREELIST(A, IA, aps.iappth, bpn::SIZE, bpn::LINK);
    aps.iappth = 0;
    if (ERRFLG()) return;
    APPMERGE(A, IA);
    if (ERRFLG()) return;
  }
}

// One keyword (or one family of a removal) over the range: items, bits, clean-up.
void Keyword(Real* A, int32_t* IA, const Line& ln, const int32_t r[4]) {
  for (int k = 0; k < 4; ++k) aps.iaprng[k] = r[k];
  if (aps.iapint != 0) INTAPPLY(A, IA, r[0], r[1], r[2], r[3]);
  else AlongBoundary(A, IA, ln, r);
  if (ERRFLG()) return;
  APPBITS(A, IA);
  if (ERRFLG()) return;
  APPDROP(A, IA);
  APLHEAD(aps.iapfam) = aps.iapcur;
}

// The free-field sides the mechanical list holds: 1 left, 2 right, 3 both.
int FreeFieldSides(Real* A, int32_t* IA) {
  const int32_t kept = aps.iapcur;
  aps.iapcur = mp.iappnt;
  const int sides = (APPHASFF(A, IA, 1) != 0 ? 1 : 0) | (APPHASFF(A, IA, 2) != 0 ? 2 : 0);
  aps.iapcur = kept;
  return sides;
}

// APPLY REMOVE over the range, family by family (0: all four).
void RemoveCycle(Real* A, int32_t* IA, const Line& ln, int only) {
  aps.iaprmn = 0;
  const bool columnsInUse = mp.ifflpt > 0 && FreeFieldSides(A, IA) != 0;
  for (int f = apf::MECH; f <= apf::TWOPH; ++f) {
    if (only != 0 && f != only) continue;
    if (APLHEAD(f) == 0) continue;
    APLFAMILY(f);
    aps.iaprem = 1;
    aps.iaprmc = f;
    aps.iapnin = aps.iapint;
    aps.iapaxs = -1;
    aps.iapcmp = aps.iaptyp = 0;
    aps.iapkw = 0;
    Keyword(A, IA, ln, ln.range);
    if (ERRFLG()) return;
  }
  aps.iaprem = 0;
  aps.iaprmc = 0;
  // A condition goes only where a whole stretch of it lies in the range (or its one grid
  // point does); a removal that finds none says so.
  if (aps.iapffc == 0 && aps.iaprmn == 0)
    PAGELINE("  nothing removed: no condition lies wholly within the range");
  // The columns go when the mechanical list no longer has both free-field sides.
  if (aps.iapffc == 0 && (only == 0 || only == apf::MECH) && mp.ifflpt > 0 &&
      FreeFieldSides(A, IA) != 3) {
    if (columnsInUse) GiveBackColumnForces(A, IA);
    FFRELEASE(A, IA);
  }
}

// APPLY ffield: the columns, then per side a removal of the mechanical conditions over
// the boundary column and its x and y quiet items; then the equilibrium forces. True
// when "ilimits" ended the keyword list.
bool FreeField(Real* A, int32_t* IA, bool& ilimits) {
  int32_t flag = 0;
  FFCREATE(A, IA, flag);
  ilimits = flag != 0;
  if (ERRFLG()) return false;
  for (int step = 1; step <= 8; ++step) {
    aps.iapffc = step;
    const int side = step <= 4 ? 1 : 2;
    const int32_t i = side == 1 ? 1 : ffg.iffir + 1;
    Line col;
    col.range[0] = i;
    col.range[1] = 1;
    col.range[2] = i;
    col.range[3] = side == 1 ? ffg.nffl : ffg.nffr;
    col.hasRange = true;
    const int sub = (step - 1) % 4 + 1;
    if (sub == 2) continue;
    if (sub == 1) {
      RemoveCycle(A, IA, col, apf::MECH);
    } else {
      const int kw = sub == 3 ? kXquiet : kYquiet;
      APLFAMILY(apf::MECH);
      aps.iapkw = kw;
      aps.iapnin = 0;
      aps.iaprem = 0;
      aps.iapcmp = kMechTemplate[kw].comp;
      aps.iapaxs = kMechTemplate[kw].axes;
      aps.iaptyp = kMechTemplate[kw].kind;
      aps.apval = aps.apdvx = aps.apdvy = aps.apval2 = 0;
      aps.iapmul = aps.iapmkd = aps.iapmid = 0;
      Keyword(A, IA, col, col.range);
    }
    if (ERRFLG()) return false;
  }
  aps.iapffc = 0;
  aps.iapcur = mp.iappnt;
  // The reactions the removals left waiting go to their nodes before the balance reads them.
  APREACTPLACE(A, IA);
  FFEQUIL(A, IA);
  return !ERRFLG();
}

// The parsed values of a keyword and its multiplier, from token k on.
bool Values(Real* A, int32_t* IA, const Line& ln, int& k, bool second) {
  double v = 0;
  if (!ArgReal(A, IA, k, v)) return false;
  aps.apval = v;
  ++k;
  if (second && k < ln.bound && OptionalReal(A, IA, k, v)) {
    aps.apval2 = v;
    ++k;
  }
  if (k < ln.bound) {
    int32_t pos = k;
    double dvx = 0, dvy = 0;
    if (RNGVAR(A, IA, pos, dvx, dvy) == 0) {
      if (ERRFLG()) return false;
      aps.apdvx = dvx;
      aps.apdvy = dvy;
      k = pos;
    } else {
      if (ERRFLG()) return false;
      tok.nomore = 0;
      tok.badtok = 0;
    }
  }
  if (aps.iapmec != 0 && aps.iapkw == kPressure) {
    aps.apval = -aps.apval;
    aps.apdvx = -aps.apdvx;
    aps.apdvy = -aps.apdvy;
  }
  if (k < ln.bound) {
    int32_t kind = 0, id = 0;
    APPHIST(A, IA, k, kind, id);
    if (ERRFLG()) return false;
    aps.iapmkd = kind;
    aps.iapmid = id;
    aps.iapmul = kind != 0 ? 1 : 0;
  }
  return true;
}

// The range of the line; false with the error raised.
bool ReadRange(Real* A, int32_t* IA, Line& ln) {
  int32_t i1 = 0, i2 = 0, j1 = 0, j2 = 0;
  if (ln.mode == 1) {
    int32_t pos = 0, count = 0;
    RNGFROM(A, IA, i1, i2, j1, j2, pos, count);
    if (ERRFLG()) return false;
    tok.nomore = 0;
    tok.badtok = 0;
    if (pos != 0) {
      if (count < 6) {  // "from" without "to": the one grid point
        i2 = i1;
        j2 = j1;
      }
      ln.range[0] = i1;
      ln.range[1] = j1;
      ln.range[2] = i2;
      ln.range[3] = j2;
      ln.hasRange = true;
      ln.bound = pos;
      return true;
    }
  }
  // "long", "both" and "short" may follow a single i or j value.
  int32_t first = 0;
  RNGIJ(A, IA, i1, i2, j1, j2, first, kWayWords);
  if (ERRFLG()) return false;
  tok.nomore = 0;
  tok.badtok = 0;
  ln.range[0] = i1;
  ln.range[1] = j1;
  ln.range[2] = i2;
  ln.range[3] = j2;
  ln.hasRange = first != 40;
  ln.bound = ln.hasRange ? first : NTOKENS() + 1;
  return true;
}

// Whether the keyword is taken here; raises the refusal.
bool Accepted(int family, int kw) {
  const bool interior = aps.iapint != 0;
  switch (family) {
    case apf::MECH:
      if (kw >= kXacc && cfg.idynam == 0) {
        RAISE(err::kNoDynamicConfig);
        return false;
      }
      if (interior && ((kw >= kPressure && kw <= kNstress) || kw >= kXquiet)) {
        RAISE(err::kUseApply);
        return false;
      }
      return true;
    case apf::THERM:
      if (!interior && kw == 4) RAISE(err::kUseInterior);
      if (interior && kw <= 3) RAISE(err::kUseApply);
      break;
    case apf::GW:
      if (!interior && kw == 1) RAISE(err::kUseInterior);
      if (interior && (kw == 2 || kw == 4)) RAISE(err::kUseApply);
      break;
    default:
      if (!interior && kw == 1) RAISE(err::kUseInterior);
      if (interior && kw == 2) RAISE(err::kUseApply);
      break;
  }
  return !ERRFLG();
}

void Command(Real* A, int32_t* IA, int mode) {
  Line ln;
  ln.mode = mode;
  aps.iapmec = aps.iapthm = aps.iapgw = aps.iaptp = 0;
  aps.iapfam = 0;
  aps.iapint = mode == 2 ? 1 : 0;
  if (ISHELP(2)) {
    for (const char* d : {kMechWords, kThermWords, kGwWords, kTpWords, kRemoveWords, kListWords,
                          kWayWords}) {
      int n = 0;
      KWGET(d, 2, n);
    }
    CLRERR();
  }
  int k = 2;
  if (mode == 1 && Match("interior %", 2) == 1) {
    aps.iapint = 1;
    ln.mode = 2;
    k = 3;
  }
  APPPRUNE(A, IA);
  if (ERRFLG()) return;
  if (!ReadRange(A, IA, ln)) return;
  ln.longWay = FindWord("long %") != 0;
  ln.both = FindWord("both %") != 0;
  const int firstKeyword = k;
  for (;;) {
    aps.iapmec = aps.iapthm = aps.iapgw = aps.iaptp = 0;
    aps.iapfam = aps.iaprem = aps.iaprmc = aps.iapffc = 0;
    aps.apval = aps.apdvx = aps.apdvy = aps.apval2 = 0;
    aps.iapmul = aps.iapmkd = aps.iapmid = 0;
    if (k >= ln.bound) {
      if (k == firstKeyword) {
        tok.lstarg = k - 1;
        RAISE(err::kMissingParameter);
      }
      return;
    }
    int kw = 0;
    KWGET(kMechWords, k, kw);
    if (tok.nomore) {
      if (k == firstKeyword) RAISE(err::kMissingParameter);
      return;
    }
    int family = 0;
    if (tok.badtok == 0) {
      family = apf::MECH;
      if (kw == kFfield && cfg.idynam != 0 && FreeFieldSides(A, IA) != 0) {
        RAISE(err::kFreeFieldSet);
        return;
      }
    } else if ((kw = Match(kThermWords, k)) != 0) {
      if (cfg.itherm == 0) {
        RAISE(err::kNoThermalConfig);
        return;
      }
      family = apf::THERM;
    } else if ((kw = Match(kGwWords, k)) != 0) {
      if (cfg.igwflo == 0 && cfg.itpflo == 0) {
        RAISE(err::kNoFlowConfig);
        return;
      }
      family = apf::GW;
    } else if ((kw = Match(kTpWords, k)) != 0) {
      if (cfg.itpflo == 0) {
        RAISE(err::kNoFlowConfig);
        return;
      }
      family = apf::TWOPH;
    } else if (Match(kRemoveWords, k) != 0) {
      if (!ln.hasRange) {
        RAISE(err::kRemoveNeedsRange);
        return;
      }
      int only = 0;
      if (k + 1 < ln.bound) {
        const int w = Match(kListWords, k + 1);
        if (w == 0) {
          BadKeyword(k + 1);
          return;
        }
        only = w == 1 ? apf::MECH : w == 2 ? apf::THERM : apf::GW;
        ++k;
      }
      RemoveCycle(A, IA, ln, only);
      if (ERRFLG()) return;
      ++k;
      continue;
    } else if (Match(kWayWords, k) != 0) {
      return;
    } else {
      BadKeyword(k);
      return;
    }
    APLFAMILY(family);
    aps.iapkw = kw;
    // Wells and heat sources sit in zones.
    int32_t r[4] = {ln.range[0], ln.range[1], ln.range[2], ln.range[3]};
    if ((family == apf::GW && kw == 1) || (family == apf::THERM && kw == 4) ||
        (family == apf::TWOPH && kw == 1)) {
      if (r[2] == grd.izones + 1) r[2] = grd.izones;
      if (r[3] == grd.jzones + 1) r[3] = grd.jzones;
    }
    if (!Accepted(family, kw)) return;
    aps.iapnin = aps.iapint;
    if (family == apf::MECH) {
      aps.iapcmp = kMechTemplate[kw].comp;
      aps.iapaxs = kMechTemplate[kw].axes;
      aps.iaptyp = kMechTemplate[kw].kind;
    } else {
      aps.iapcmp = 1;
      aps.iapaxs = 0;
      aps.iaptyp = kw;
    }
    ++k;
    const bool second = family == apf::THERM ? kw != 3 : (family == apf::GW && kw == 4);
    // Quiet keywords take no value.
    const bool quiet = family == apf::MECH && aps.iaptyp == apk::QUIET;
    if (family == apf::MECH && kw == kFfield) {
      bool ilimits = false;
      if (!FreeField(A, IA, ilimits)) return;
      if (ilimits) return;
      continue;
    }
    if (!quiet && !Values(A, IA, ln, k, second)) return;
    Keyword(A, IA, ln, r);
    if (ERRFLG()) return;
  }
}

}  // namespace

// Multiplier after a value at token k: "history" n | "table" n | TALO name; kind 0 and
// the token left in place when it is not "history". Advances k past what it read.
static void APPHIST(Real* A, int32_t* IA, int& k, int32_t& kind, int32_t& id) {
  kind = 0;
  id = 0;
  if (Match("history %", k) == 0) return;
  const int at = k + 1;
  if (Match("table %", at) != 0) {
    int32_t n = 0;
    if (!ArgInt(A, IA, at + 1, n)) return;
    int32_t header = 0;
    TABFIND(A, IA, n, header);
    if (header == 0) {
      RAISE(err::kNoTable);
      return;
    }
    kind = aph::TABLE;
    id = n;
    k = at + 2;
    return;
  }
  int32_t sym = 0;
  TSYMTOK(A, IA, at, sym);
  const bool isSymbol = tok.badtok == 0 && sym != 0;
  tok.badtok = 0;
  tok.nomore = 0;
  if (isSymbol) {
    kind = aph::TALO;
    id = sym;
    k = at + 1;
    return;
  }
  int32_t n = 0;
  if (!ArgInt(A, IA, at, n)) return;
  int32_t hkind = 0, found = 0;
  HISFIND(A, IA, n, hkind, found);
  if (found == 0) {
    RAISE(err::kNoHistoryTrace);
    return;
  }
  if (hkind != 1) {
    RAISE(err::kApplyOutputHistory);
    return;
  }
  kind = aph::HISTORY;
  id = n;
  k = at + 1;
}

// INTERIOR items of the current keyword over the range (zones or inner grid points).
static void INTAPPLY(Real* A, int32_t* IA, int32_t i1, int32_t j1, int32_t i2, int32_t j2) {
  if (aps.iapint == 0) return;
  const bool zones = aps.iapthm != 0 || (aps.iapgw != 0 && aps.iapkw == 1) ||
                     (aps.iaptp != 0 && aps.iapkw == 1);
  int32_t chain = 0;
  APNCOLL(A, IA, zones ? 2 : 1, i1, j1, i2, j2, chain);
  if (ERRFLG()) {
    const ErrorState kept = errs;
    errs.ierflg = 0;
    FREELIST(A, IA, chain, bpn::SIZE, bpn::LINK);
    errs = kept;
    return;
  }
  if (chain == 0) {
    PAGELINE(std::string(10, ' ') + " no grid-points within range");
    return;
  }
  // The chain's nodes have the boundary-path layout.
  for (int32_t p = chain; p != 0 && !ERRFLG(); p = IA[p + bpn::LINK]) {
    const int32_t i = IA[p + bpn::I], j = IA[p + bpn::J];
    int32_t found = 0;
    for (int32_t it = aps.iapcur; it != 0; it = IA[it + ai::LINK]) {
      if (IA[it + ai::I1] == i && IA[it + ai::J1] == j && IA[it + ai::INT] == aps.iapnin) {
        found = it;
        break;
      }
    }
    if (found != 0) {
      if (aps.iaprem != 0) {
        APPDEL(A, IA, found, aps.iapcur, 1);
      } else {
        APPSET(A, IA, 2, found);
        APPFLAGS(A, IA, FixityMode::kSet, found);
      }
    } else if (aps.iaprem == 0) {
      int32_t item = 0;
      APPNEW(A, IA, 1, item, i, j, 0, 0, aps.iapcur);
      if (ERRFLG()) break;
      APPSET(A, IA, 1, item);
      APPFLAGS(A, IA, FixityMode::kSet, item);
    }
  }
  const ErrorState kept = errs;
  errs.ierflg = 0;
  FREELIST(A, IA, chain, bpn::SIZE, bpn::LINK);
  errs = kept;
}

void APPLYCMD(Real* A, int32_t* IA, int mode) {
  Command(A, IA, mode);
  if (ERRFLG()) {
    DropPending(A, IA);
    // A keyword that failed half-way keeps the list as far as it got.
    if (aps.iapfam != 0) APLHEAD(aps.iapfam) = aps.iapcur;
  }
  // Reactions left without a quiet node go where the command left one at their grid point.
  APREACTPLACE(A, IA);
  aps.iaprem = aps.iaprmc = aps.iapffc = 0;
  PAGECLR();
}
