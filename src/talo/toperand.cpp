// TALO operand load and store: every value a p-code node reads or writes, the grid (i,j)
// check of the intrinsics, and the lookups of the local properties of TALO-written models.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/mainarray.h"
#include "frame/pager.h"
#include "frame/tokens.h"
#include "grid/recaddr.h"
#include "models/modelif.h"
#include "records/gridrec.h"
#include "records/gpb.h"
#include "talo/intrinsic.h"
#include "talo/talo.h"
#include "talo/talostate.h"
#include "talo/talostr.h"
#include "talo/tcompact.h"
#include "talo/texec.h"

namespace {

// TableMem numbers served here; the others go to the dispatcher.
constexpr int32_t kFmem = 4;
constexpr int32_t kImem = 5;
constexpr int32_t kTcArg = 6;

// Intrinsic modes by operand kind: read, write (0: not writable).
struct IntrinsicModes {
  int32_t read;
  int32_t write;
};
constexpr IntrinsicModes ModesOf(int32_t kind) {
  switch (kind) {
    case tkind::SCALAR: return {2, 3};
    case tkind::TABLEMEM: return {14, 15};
    case tkind::GRIDVAR: return {4, 5};
    case tkind::FUNCTION: return {6, 0};
    case tkind::ZONEPROP: return {7, 8};
    case tkind::EXTRAVAR: return {9, 10};
    case tkind::GWPROP: return {11, 12};
    case tkind::THERMPROP: return {16, 17};
    default: return {0, 0};
  }
}

// The words of the zone-model exchange record in the order of the zone-state names.
using ZoneWord = Real ZoneModelRecord::*;
constexpr std::array<ZoneWord, kZoneStateNames> kZoneWords = {
    &ZoneModelRecord::zs11,  &ZoneModelRecord::zs22,   &ZoneModelRecord::zs33,
    &ZoneModelRecord::zs12,  &ZoneModelRecord::zde11,  &ZoneModelRecord::zde22,
    &ZoneModelRecord::zde33, &ZoneModelRecord::zde12,  &ZoneModelRecord::zdrot,
    &ZoneModelRecord::zsubno, &ZoneModelRecord::zvisc, &ZoneModelRecord::zdpp,
    &ZoneModelRecord::zsub,  &ZoneModelRecord::ztsa,   &ZoneModelRecord::ztsb,
    &ZoneModelRecord::ztsc,  &ZoneModelRecord::ztsd,   &ZoneModelRecord::ztea,
    &ZoneModelRecord::zteb,  &ZoneModelRecord::ztec,   &ZoneModelRecord::zted,
    &ZoneModelRecord::zart,  &ZoneModelRecord::zxbar,  &ZoneModelRecord::zporos};

Real* ZoneWordOf(int32_t n) {
  if (n < 1 || n > kZoneStateNames) return nullptr;
  return &(zms.*kZoneWords[static_cast<size_t>(n - 1)]);
}

bool InArray(int64_t entry) { return entry >= 1 && entry <= marr.mainsz; }

// The operand a chain of indirections leads to (0 when it leaves the array or loops).
int32_t Resolve(const int32_t* IA, int32_t e) {
  for (int hops = 0; InArray(e) && InArray(static_cast<int64_t>(e) + 1); ++hops) {
    if (IA[e] != tkind::VALUEREF) return e;
    if (hops > 64) break;
    e = IA[e + 1];
  }
  return 0;
}

// A value as a real to store: an integer converted, a string 0.0.
double AsReal(const TaloValue& v) {
  if (v.type == tvt::REAL) return v.rval;
  if (v.type == tvt::INTEGER) return v.ival;
  return 0.0;
}

// Executor messages end the run.
void RunError(Real* A, int32_t* IA, std::string_view message) {
  PAGELINE(message);
  TABORT(A, IA);
}

// The entry of the element pair that the subscripts in slots 1..nd name in the array of
// header h; 0 after the error of a subscript outside its dimension.
int32_t ElementEntry(Real* A, int32_t* IA, int32_t h) {
  const int32_t nd = IA[h + tarr::NDIM];
  int64_t t = 0, stride = 1;
  for (int32_t m = 0; m < nd; ++m) {
    const int32_t s = TARGINT(m + 1);
    const int32_t d = IA[h + tarr::DIM + m];
    if (m >= kTaloSlots || s < 1 || s > d) {
      RunError(A, IA, " *** array subscript out of range");
      return 0;
    }
    t += (s - 1) * stride;
    stride *= d;
  }
  return IA[h + tarr::ELEMENTS] + static_cast<int32_t>(t * tarr::ELWORDS);
}

// The main-array entry that fmem(i) or imem(i) names; 0 after the error.
int32_t MemoryEntry(Real* A, int32_t* IA) {
  const int32_t i = TARGINT(1);
  if (InArray(i)) return i;
  RunError(A, IA, " *** memory index out of range");
  return 0;
}

// The tc_arg entry from slot 1; 0 after the error.
int32_t TcArgEntry(Real* A, int32_t* IA) {
  const int32_t i = TARGINT(1);
  if (i >= 1 && i <= kTcArgs) return i;
  RunError(A, IA, " *** memory index out of range");
  return 0;
}

TaloValue Intrinsic(Real* A, int32_t* IA, int32_t mode, int32_t number, bool& fresh) {
  int32_t kind = 0, n = number, iv = 0;
  double rv = 0.0;
  TINTRIN(A, IA, mode, {}, kind, n, iv, rv);
  TaloValue v;
  v.type = kind == tvt::REAL || kind == tvt::STRING ? kind : tvt::INTEGER;
  v.ival = iv;
  v.rval = rv;
  fresh = v.type == tvt::STRING && v.ival > 0;
  return v;
}

void IntrinsicStore(Real* A, int32_t* IA, int32_t mode, int32_t number, const TaloValue& v) {
  int32_t kind = v.type, n = number, iv = v.ival;
  double rv = v.rval;
  TINTRIN(A, IA, mode, {}, kind, n, iv, rv);
}

TaloValue ElementValue(Real* A, int32_t* IA, int32_t p, bool& fresh) {
  TaloValue v;
  switch (IA[p + tarr::ELTYPE]) {
    case tvt::REAL:
      v.type = tvt::REAL;
      v.rval = A[p + tarr::ELVALUE];
      break;
    case tvt::STRING:
      v.type = tvt::STRING;
      v.ival = TSTRCOPY(A, IA, IA[p + tarr::ELVALUE]);
      fresh = v.ival > 0;
      break;
    default: v.ival = IA[p + tarr::ELVALUE]; break;
  }
  return v;
}

TaloValue SymbolValue(Real* A, int32_t* IA, int32_t s, bool& fresh) {
  TaloValue v;
  switch (IA[s + tsym::TYPE]) {
    case tvt::REAL:
      v.type = tvt::REAL;
      v.rval = A[s + tsym::VALUE];
      break;
    case tvt::STRING:
      v.type = tvt::STRING;
      v.ival = IA[s + tsym::VALUE];
      break;
    case tvt::ARRAY: {
      const int32_t h = IA[s + tsym::VALUE];
      if (tls.run.iwharr == 1) {
        v.type = tvt::ARRAY;
        v.ival = h;
        break;
      }
      const int32_t p = ElementEntry(A, IA, h);
      if (p != 0) v = ElementValue(A, IA, p, fresh);
      break;
    }
    default: v.ival = IA[s + tsym::VALUE]; break;
  }
  return v;
}

// The string a symbol or element keeps: the one handed over, else a copy; 0 when the copy
// failed (error 9 raised).
int32_t OwnString(Real* A, int32_t* IA, const TaloValue& v, bool fresh) {
  return fresh ? v.ival : TSTRCOPY(A, IA, v.ival);
}

// Stores v into a (type word, value word) pair of a symbol or an element; true when a
// string handed over was kept.
bool StoreTyped(Real* A, int32_t* IA, int32_t typeWord, int32_t valueWord, const TaloValue& v,
                bool fresh) {
  int32_t str = 0;
  if (v.type == tvt::STRING) {
    str = OwnString(A, IA, v, fresh);
    if (str == 0) return false;
  } else if (v.type != tvt::INTEGER && v.type != tvt::REAL) {
    return false;  // a whole array has no single value to store
  }
  if (IA[typeWord] == tvt::STRING) TSTRFREE(A, IA, IA[valueWord]);
  IA[typeWord] = v.type;
  if (v.type == tvt::REAL)
    A[valueWord] = static_cast<Real>(v.rval);
  else
    IA[valueWord] = v.type == tvt::STRING ? str : v.ival;
  return v.type == tvt::STRING;
}

bool StoreSymbol(Real* A, int32_t* IA, int32_t s, const TaloValue& v, bool fresh) {
  const int32_t type = IA[s + tsym::TYPE];
  if (type != tvt::ARRAY) {
    // A number becoming a string leaves the compact code that holds its cell.
    if (v.type == tvt::STRING && (type == tvt::INTEGER || type == tvt::REAL) &&
        !DropCodeUsingVariable(A, IA, s))
      return false;
    return StoreTyped(A, IA, s + tsym::TYPE, s + tsym::VALUE, v, fresh);
  }
  const int32_t p = ElementEntry(A, IA, IA[s + tsym::VALUE]);
  if (p == 0) return false;
  return StoreTyped(A, IA, p + tarr::ELTYPE, p + tarr::ELVALUE, v, fresh);
}

// A temporary holds exactly the value written, with a string of its own.
bool StoreTemporary(Real* A, int32_t* IA, int32_t e, const TaloValue& v, bool fresh) {
  int32_t str = 0;
  if (v.type == tvt::STRING) {
    str = OwnString(A, IA, v, fresh);
    if (str == 0) return false;
  }
  if (IA[e] == tkind::STRCONST) TSTRFREE(A, IA, IA[e + 1]);
  if (v.type == tvt::REAL) {
    IA[e] = tkind::REALCONST;
    A[e + 1] = static_cast<Real>(v.rval);
  } else if (v.type == tvt::STRING) {
    IA[e] = tkind::STRCONST;
    IA[e + 1] = str;
  } else {
    IA[e] = tkind::INTCONST;
    IA[e + 1] = v.ival;
  }
  return v.type == tvt::STRING;
}

// The real word of a local property inside the running model's block, 0 when none runs.
int32_t LocalPropEntry(int32_t offset) {
  const int32_t b = tls.run.icpblk;
  if (b <= 0 || offset < 0) return 0;
  const int64_t p = static_cast<int64_t>(b) + offset / static_cast<int32_t>(sizeof(Real));
  return InArray(p) ? static_cast<int32_t>(p) : 0;
}

// The block entry of a local property (record p) in zone record z; 0 when the zone
// carries another model.
int32_t OutsidePropEntry(const int32_t* IA, int32_t p, int32_t z) {
  const int32_t model = IA[p + tlprop::MODEL];
  if (model <= 0 || IA[z + gw::MODEL] != -IA[model + tmodel::HEADER]) return 0;
  const int32_t block = IA[z + gw::PROPS];
  return block > 0 ? block + IA[p + tlprop::SLOT] - 1 : 0;
}

}  // namespace

int32_t TTRUNC(double v) {
  if (std::isnan(v)) return 0;
  constexpr double lo = std::numeric_limits<int32_t>::min();
  constexpr double hi = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::clamp(std::trunc(v), lo, hi));
}

int32_t TARGINT(int32_t n) {
  if (n < 1 || n > kTaloSlots) return 0;
  return tls.run.iargt[n] == tvt::REAL ? TTRUNC(tls.run.iargr[n]) : tls.run.iargi[n];
}

TaloValue TOPLOAD(Real* A, int32_t* IA, int32_t e, bool& fresh) {
  fresh = false;
  TaloValue v;
  e = Resolve(IA, e);
  if (e == 0) return v;
  const int32_t kind = IA[e];
  const int32_t n = IA[e + 1];
  switch (kind) {
    case tkind::INTCONST: v.ival = n; break;
    case tkind::REALCONST:
      v.type = tvt::REAL;
      v.rval = A[e + 1];
      break;
    case tkind::STRCONST:
      v.type = tvt::STRING;
      v.ival = n;
      break;
    case tkind::SYMBOL:
      if (n > 0) v = SymbolValue(A, IA, n, fresh);
      break;
    case tkind::ARGSLOT:
      if (n >= 1 && n <= kTaloSlots) {
        v.type = tls.run.iargt[n] != 0 ? tls.run.iargt[n] : tvt::INTEGER;
        if (v.type == tvt::REAL)
          v.rval = tls.run.iargr[n];
        else
          v.ival = tls.run.iargi[n];
      }
      break;
    case tkind::TABLEMEM:
      if (n == kFmem || n == kImem) {
        const int32_t i = MemoryEntry(A, IA);
        if (i == 0) break;
        if (n == kFmem) {
          v.type = tvt::REAL;
          v.rval = A[i];
        } else {
          v.ival = IA[i];
        }
        break;
      }
      if (n == kTcArg) {
        const int32_t i = TcArgEntry(A, IA);
        if (i == 0) break;
        v.type = tls.run.tcargt[i] == tvt::REAL ? tvt::REAL : tvt::INTEGER;
        v.ival = tls.run.tcargi[i];
        v.rval = tls.run.tcargr[i];
        break;
      }
      v = Intrinsic(A, IA, ModesOf(kind).read, n, fresh);
      break;
    case tkind::SCALAR:
    case tkind::GRIDVAR:
    case tkind::FUNCTION:
    case tkind::ZONEPROP:
    case tkind::EXTRAVAR:
    case tkind::GWPROP:
    case tkind::THERMPROP: v = Intrinsic(A, IA, ModesOf(kind).read, n, fresh); break;
    case tkind::ZMSTATE:
      v.type = tvt::REAL;
      if (const Real* w = ZoneWordOf(n)) v.rval = *w;
      break;
    case tkind::LOCALPROP:
      v.type = tvt::REAL;
      if (const int32_t p = LocalPropEntry(n)) v.rval = A[p];
      break;
    case tkind::LPROPNAME: {
      v.type = tvt::REAL;
      const int32_t z = TGPCHK(A, IA, grd.izones, grd.jzones);
      if (z == 0) break;
      if (const int32_t p = OutsidePropEntry(IA, n, z)) v.rval = A[p];
      break;
    }
    default: break;
  }
  return v;
}

bool TOPSTORE(Real* A, int32_t* IA, int32_t e, const TaloValue& v, bool fresh) {
  e = Resolve(IA, e);
  if (e == 0) return false;
  const int32_t kind = IA[e];
  const int32_t n = IA[e + 1];
  switch (kind) {
    case tkind::INTCONST:
    case tkind::REALCONST:
    case tkind::STRCONST: return StoreTemporary(A, IA, e, v, fresh);
    case tkind::SYMBOL: return n > 0 && StoreSymbol(A, IA, n, v, fresh);
    case tkind::ARGSLOT:
      if (n < 1 || n > kTaloSlots) return false;
      tls.run.iargt[n] = v.type;
      if (v.type == tvt::REAL)
        tls.run.iargr[n] = v.rval;
      else
        tls.run.iargi[n] = v.ival;
      // A slot only passes a string on; one handed over stays with the slot.
      return v.type == tvt::STRING;
    case tkind::TABLEMEM:
      if (n == kFmem || n == kImem) {
        const int32_t i = MemoryEntry(A, IA);
        if (i == 0) return false;
        if (n == kFmem)
          A[i] = static_cast<Real>(AsReal(v));
        else
          IA[i] = v.type == tvt::REAL ? TTRUNC(v.rval) : (v.type == tvt::INTEGER ? v.ival : 0);
        return false;
      }
      if (n == kTcArg) {
        const int32_t i = TcArgEntry(A, IA);
        if (i == 0) return false;
        tls.run.tcargt[i] = v.type;
        if (v.type == tvt::REAL)
          tls.run.tcargr[i] = v.rval;
        else
          tls.run.tcargi[i] = v.ival;
        return false;
      }
      IntrinsicStore(A, IA, ModesOf(kind).write, n, v);
      return false;
    case tkind::SCALAR:
    case tkind::GRIDVAR:
    case tkind::ZONEPROP:
    case tkind::EXTRAVAR:
    case tkind::GWPROP:
    case tkind::THERMPROP: IntrinsicStore(A, IA, ModesOf(kind).write, n, v); return false;
    case tkind::ZMSTATE:
      if (Real* w = ZoneWordOf(n)) *w = static_cast<Real>(AsReal(v));
      return false;
    case tkind::LOCALPROP:
      if (const int32_t p = LocalPropEntry(n)) A[p] = static_cast<Real>(AsReal(v));
      return false;
    case tkind::LPROPNAME: {
      const int32_t z = TGPCHK(A, IA, grd.izones, grd.jzones);
      if (z == 0) return false;
      if (const int32_t p = OutsidePropEntry(IA, n, z)) A[p] = static_cast<Real>(AsReal(v));
      return false;
    }
    default: return false;
  }
}

int32_t TGPCHK(Real* A, int32_t* IA, int32_t imax, int32_t jmax) {
  const int32_t i = TARGINT(1);
  const int32_t j = TARGINT(2);
  if (i < 1 || i > imax || j < 1 || j > jmax) {
    TERROR(terr::kGridIndexOutOfRange, 0);
    TABORT(A, IA);
    return 0;
  }
  return GPREC(i, j);
}

int32_t TMODFIND(const int32_t* IA, int32_t m) {
  int32_t steps = mp.mfree;
  for (int32_t u = mp.iumpnt; u > 0 && steps-- > 0; u = IA[u + tmodel::LINK])
    if (IA[u + tmodel::HEADER] == -m) return u;
  return 0;
}

void TMPROPFD(Real*, int32_t* IA, int k, int32_t model, int32_t& slot, int32_t& record) {
  slot = 0;
  record = 0;
  if (model <= 0) return;
  const std::string_view t = TOKEN(k);
  int32_t steps = mp.mfree;
  for (int32_t p = IA[model + tmodel::PROPS]; p > 0 && steps-- > 0; p = IA[p + tlprop::LINK]) {
    if (IA[p + tlprop::NLEN] != static_cast<int32_t>(t.size())) continue;
    bool same = true;
    for (size_t c = 0; same && c < t.size(); ++c) {
      const int32_t stored = IA[p + tlprop::NAME + static_cast<int32_t>(c)];
      const auto typed = static_cast<unsigned char>(t[c]);
      same = stored == typed || stored == typed + 32;
    }
    if (!same) continue;
    slot = IA[p + tlprop::SLOT];
    record = p;
    return;
  }
}

double TMPROPV(Real* A, int32_t* IA, int32_t record, int32_t zone) {
  if (record <= 0 || zone <= 0) return 0.0;
  const int32_t p = OutsidePropEntry(IA, record, zone);
  return p != 0 ? A[p] : 0.0;
}

Real* TZSWORD(int32_t n) { return ZoneWordOf(n); }
