// Applied items and their lists: load-type names, list selection, making and finding items,
// the fixity bits of the flow and heat families, the velocity-control bits of the
// mechanical list, and the hand-over of a node to the law of motion.
#include <array>
#include <unordered_map>

#include "boundary/applied.h"
#include "boundary/boundary.h"
#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/pager.h"
#include "grid/bpath.h"
#include "grid/recaddr.h"
#include "records/gridrec.h"
#include "records/mechstate.h"
#include "records/gpb.h"

namespace {

constexpr std::array<const char*, 36> kLoadTypeNames = {
    "",            "x-force",     "y-force",     "pressure",    "xx-stress",   "xy-stress",
    "yy-stress",   "x-traction",  "y-traction",  "s-stress",    "n-stress",    "x-velocity",
    "y-velocity",  "s-velocity",  "n-velocity",  "x-accel.",    "y-accel.",    "s-accel.",
    "n-accel.",    "x-quiet",     "y-quiet",     "s-quiet",     "n-quiet",     "free field",
    "convection",  "radiation",   "flux",        "source",      "well",        "spec. disch",
    "pp",          "nw well",     "nw spec.dis", "nw pp",       "temperature", "leakage"};

// Gives back a block while an error is pending (the allocator stops on a raised flag).
void FreeKeepingError(Real* A, int32_t* IA, int32_t n, int32_t index) {
  const ErrorState saved = errs;
  errs.ierflg = 0;
  FREEMEM(A, IA, n, index);
  errs = saved;
}

// Appends a node at (i,j) to the item's chain.
bool AddNode(Real* A, int32_t* IA, int32_t item, int32_t i, int32_t j) {
  int32_t n = 0;
  GETMEM(A, IA, an::SIZE, n);
  if (ERRFLG()) return false;
  IA[n + an::I] = i;
  IA[n + an::J] = j;
  IA[n + an::GP] = GPINDEX(i, j);
  if (IA[item + ai::HEAD] == 0) IA[item + ai::HEAD] = n;
  else IA[IA[item + ai::TAIL] + an::LINK] = n;
  IA[item + ai::TAIL] = n;
  return true;
}

bool IsMotion(int32_t kind) { return kind == apk::VEL || kind == apk::ACC; }

// The FIX bits kept beside an applied velocity, per controlled grid record, with the node
// that controlled it when they were noted. Scratch of the applied-list routines: APFIXSCAN
// rebuilds it from the main array; never saved, forgotten by each pass.
struct KeptFix {
  int32_t node = 0;
  int32_t bits = 0;
};
std::unordered_map<int32_t, KeptFix> keptFix;

constexpr int32_t kFixXY = gf::FIXX | gf::FIXY;

// The set FIX bits of controlled grid point r that its live node p does not move.
int32_t NotMoved(const int32_t* IA, int32_t r, int32_t p) {
  const int32_t flags = IA[r + gw::FLAGS];
  if (flags & gf::LOCALAX) return 0;
  int32_t bits = flags & kFixXY;
  if (IA[p + an::KX] != 0) bits &= ~gf::FIXX;
  if (IA[p + an::KY] != 0) bits &= ~gf::FIXY;
  return bits;
}

// The FIX bits kept at controlled grid point r: as noted while its node lived.
int32_t Kept(const int32_t* IA, int32_t r) {
  const int32_t p = IA[r + gw::APPREC];
  const auto it = keptFix.find(r);
  if (it != keptFix.end() && it->second.node == p) return it->second.bits;
  return NotMoved(IA, r, p);
}

// The static reaction of a quiet component that released a fixed grid point.
void Reaction(Real* A, int32_t* IA, int32_t node, int component) {
  const int32_t r = GPRECOF(IA[node + an::GP]);
  const int32_t i = IA[node + an::I], j = IA[node + an::J];
  const double rv = -double(A[r + (component == 1 ? gw::XUNBAL : gw::YUNBAL)]) + 0.0;  // no -0
  A[node + (component == 1 ? an::RX : an::RY)] = static_cast<Real>(rv);
  PAGELINE(std::string(component == 1 ? "   applied x-reaction =" : "   applied y-reaction =") +
           ff::E(rv, 11, 3) + " at" + ff::I(i, 8) + ff::I(j, 8));
  // The free-field column of the side takes it over (it keeps the grid point's force).
  if ((i == 1 && APPHASFF(A, IA, 1) != 0) || (i != 1 && APPHASFF(A, IA, 2) != 0)) {
    double v = rv;
    FFREACT(A, IA, i, j, component, v);
  }
}

// The fixity bit of the flow or heat list worked on.
int32_t FixityBit() {
  return aps.iapthm != 0 ? gf::FIXTEMP : aps.iapgw != 0 ? gf::FIXPP : gf::FIXNWPP;
}

// What an item of kind k of the flow or heat list worked on does to the fixity bit of its
// grid points: 1 fixes (temperature, pp, nwpp), -1 frees (discharge, leakage, nwdischarge),
// 0 leaves it.
int FixityEffect(int32_t kind) {
  if (aps.iapthm != 0) return kind == 5 ? 1 : 0;
  if (kind == 3) return 1;
  return kind == 2 || (kind == 4 && aps.iapgw != 0) ? -1 : 0;
}

// Whether the items of the list worked on, other than `item`, fix (or free) grid point gp
// (a GPINDEX offset).
void ConditionsLeftAt(const int32_t* IA, int32_t item, int32_t gp, bool& fixes, bool& frees) {
  fixes = frees = false;
  for (int32_t it = aps.iapcur; it != 0 && !(fixes && frees); it = IA[it + ai::LINK]) {
    if (it == item) continue;
    const int e = FixityEffect(IA[it + ai::IX]);
    if (e == 0 || (e > 0 ? fixes : frees)) continue;
    for (int32_t q = IA[it + ai::HEAD]; q != 0; q = IA[q + an::LINK]) {
      if (IA[q + an::GP] != gp) continue;
      (e > 0 ? fixes : frees) = true;
      break;
    }
  }
}

}  // namespace

std::string LOADTYPENAME(int row) {
  if (row < 0 || row >= static_cast<int>(kLoadTypeNames.size())) row = 0;
  return ff::L(kLoadTypeNames[static_cast<size_t>(row)], 11);
}

int APLTROW(int family, int32_t kind) {
  switch (family) {
    case apf::THERM:
      if (kind == 5) return 34;
      return kind >= 1 && kind <= 4 ? 23 + kind : 0;
    case apf::GW:
      if (kind == 4) return 35;
      return kind >= 1 && kind <= 3 ? 27 + kind : 0;
    case apf::TWOPH: return kind >= 1 && kind <= 3 ? 30 + kind : 0;
    default: return 0;
  }
}

int32_t& APLHEAD(int family) {
  switch (family) {
    case apf::THERM: return mp.ithpnt;
    case apf::GW: return mp.igwpnt;
    case apf::TWOPH: return mp.inwpnt;
    default: return mp.iappnt;
  }
}

void APLFAMILY(int family) {
  aps.iapfam = family;
  aps.iapmec = family == apf::MECH;
  aps.iapthm = family == apf::THERM;
  aps.iapgw = family == apf::GW;
  aps.iaptp = family == apf::TWOPH;
  aps.iapcur = APLHEAD(family);
}

void APPNEW(Real* A, int32_t* IA, int kind, int32_t& item, int32_t i1, int32_t j1, int32_t i2,
            int32_t j2, int32_t& head) {
  item = 0;
  int32_t it = 0;
  GETMEM(A, IA, ai::SIZE, it);
  if (ERRFLG()) return;
  IA[it + ai::LINK] = head;
  head = it;
  IA[it + ai::I1] = i1;
  IA[it + ai::J1] = j1;
  IA[it + ai::I2] = i2;
  IA[it + ai::J2] = j2;
  bool ok = true;
  if (kind == 2) {
    for (int32_t p = aps.iappth; p != 0 && ok; p = IA[p + bpn::LINK])
      ok = AddNode(A, IA, it, IA[p + bpn::I], IA[p + bpn::J]);
    const int32_t f = IA[it + ai::HEAD], l = IA[it + ai::TAIL];
    if (ok && f != 0 && (IA[f + an::I] != i1 || IA[f + an::J] != j1)) {
      // The path came from its other end: the range follows the chain.
      IA[it + ai::I1] = IA[f + an::I];
      IA[it + ai::J1] = IA[f + an::J];
      IA[it + ai::I2] = IA[l + an::I];
      IA[it + ai::J2] = IA[l + an::J];
    }
  } else {
    ok = AddNode(A, IA, it, i1, j1);
  }
  if (!ok) {
    // No partly made item stays in the list.
    head = IA[it + ai::LINK];
    for (int32_t p = IA[it + ai::HEAD]; p != 0;) {
      const int32_t next = IA[p + an::LINK];
      FreeKeepingError(A, IA, an::SIZE, p);
      p = next;
    }
    FreeKeepingError(A, IA, ai::SIZE, it);
    return;
  }
  IA[it + ai::RESV] = 0;
  item = it;
}

void APPFIND(Real*, int32_t* IA, int32_t item, int32_t node, int32_t& found) {
  found = 0;
  const int32_t i = IA[node + an::I], j = IA[node + an::J];
  for (int32_t p = IA[item + ai::HEAD]; p != 0; p = IA[p + an::LINK]) {
    if (IA[p + an::I] == i && IA[p + an::J] == j) {
      found = p;
      return;
    }
  }
}

void APPFLAGS(Real*, int32_t* IA, FixityMode mode, int32_t item) {
  if (aps.iapthm == 0 && aps.iapgw == 0 && aps.iaptp == 0) return;
  const int effect = FixityEffect(IA[item + ai::IX]);
  if (effect == 0) return;
  const int32_t bit = FixityBit();
  for (int32_t p = IA[item + ai::HEAD]; p != 0; p = IA[p + an::LINK]) {
    int32_t& flags = IA[GPRECOF(IA[p + an::GP]) + gw::FLAGS];
    switch (mode) {
      case FixityMode::kSet:
        if (effect > 0) flags |= bit;
        else flags &= ~bit;
        break;
      case FixityMode::kClear:
        if (effect > 0) flags &= ~bit;
        break;
      case FixityMode::kLeave: {
        // With both kinds left at the grid point, the bit stays as it is.
        bool fixes = false, frees = false;
        ConditionsLeftAt(IA, item, IA[p + an::GP], fixes, frees);
        if (effect > 0 && !fixes) flags &= ~bit;
        if (effect < 0 && fixes && !frees) flags |= bit;
        break;
      }
    }
  }
}

void APFIXSCAN(int32_t* IA) {
  keptFix.clear();
  for (int32_t j = 1; j <= grd.jgpts; ++j) {
    for (int32_t i = 1; i <= grd.igpts; ++i) {
      const int32_t r = GPREC(i, j), p = IA[r + gw::APPREC];
      if (p != 0) keptFix[r] = {p, NotMoved(IA, r, p)};
    }
  }
}

void APFIXBACK(int32_t* IA, int32_t r) {
  int32_t& flags = IA[r + gw::FLAGS];
  flags = (flags & ~(kFixXY | gf::LOCALAX)) | Kept(IA, r);
}

void APPBITS(Real* A, int32_t* IA) {
  if (aps.iapmec == 0) return;
  // 1. A quiet condition just applied releases the fixity of its grid points and keeps the
  //    force that held them as a static reaction (no reaction in the free-field sequence).
  for (int32_t it = aps.iapcur; it != 0; it = IA[it + ai::LINK]) {
    const bool qx = IA[it + ai::QX] == 2, qy = IA[it + ai::QY] == 2;
    if (!qx && !qy) continue;
    if (qx) IA[it + ai::QX] = 1;
    if (qy) IA[it + ai::QY] = 1;
    for (int32_t p = IA[it + ai::HEAD]; p != 0; p = IA[p + an::LINK]) {
      const int32_t r = GPRECOF(IA[p + an::GP]);
      int32_t& flags = IA[r + gw::FLAGS];
      int32_t release = 0;
      if (aps.iapffc != 0) {
        release = gf::FIXX | (IA[p + an::J] != 1 ? gf::FIXY : 0);
      } else {
        if (qx && (flags & gf::FIXX) != 0) release |= gf::FIXX;
        if (qy && (flags & gf::FIXY) != 0) release |= gf::FIXY;
      }
      // The release holds also for a FIX kept beside an applied velocity.
      flags &= ~release;
      if (IA[r + gw::APPREC] != 0) keptFix[r] = {IA[r + gw::APPREC], Kept(IA, r) & ~release};
      if (aps.iapffc != 0) continue;
      if (release & gf::FIXX) {
        Reaction(A, IA, p, 1);
        if (ERRFLG()) return;
      }
      if (release & gf::FIXY) {
        Reaction(A, IA, p, 2);
        if (ERRFLG()) return;
      }
    }
  }
  // 2. Grid points controlled by a node give the control up: the velocity bits go, a FIX
  //    kept beside them stays.
  for (int32_t j = 1; j <= grd.jgpts; ++j) {
    for (int32_t i = 1; i <= grd.igpts; ++i) {
      const int32_t r = GPREC(i, j);
      if (IA[r + gw::APPREC] == 0) continue;
      APFIXBACK(IA, r);
      IA[r + gw::APPREC] = 0;
    }
  }
  // 3. In list order, the nodes of velocity and acceleration items take control; where
  //    items share a grid point, the one later in the list keeps it. A component without an
  //    applied motion keeps a FIX the user gave it (x-y items), else it is free.
  keptFix.clear();
  for (int32_t it = aps.iapcur; it != 0; it = IA[it + ai::LINK]) {
    const int32_t k1 = IA[it + ai::IX], k2 = IA[it + ai::IY];
    const bool m1 = IsMotion(k1), m2 = IsMotion(k2);
    const bool local = IA[it + ai::LOC] == 1;
    for (int32_t p = IA[it + ai::HEAD]; p != 0; p = IA[p + an::LINK]) {
      if (!m1 && !m2) {
        IA[p + an::KX] = 0;
        IA[p + an::KY] = 0;
        continue;
      }
      const int32_t r = GPRECOF(IA[p + an::GP]);
      int32_t& flags = IA[r + gw::FLAGS];
      // The first node to take the grid point notes the FIX it has.
      if (IA[r + gw::APPREC] == 0) keptFix[r] = {0, flags & kFixXY};
      const int32_t fixed = keptFix[r].bits;
      IA[r + gw::APPREC] = p;
      if (local) flags |= gf::LOCALAX;
      else flags &= ~gf::LOCALAX;
      // A fixed component without a motion holds its velocity: its node value is cleared.
      auto control = [&](bool motion, int32_t kind, int kw, int vw, int32_t bit) {
        if (motion) {
          IA[p + kw] = kind;
          flags |= bit;
          return;
        }
        IA[p + kw] = 0;
        A[p + vw] = 0;
        if (!local && (fixed & bit) != 0) flags |= bit;
        else flags &= ~bit;
      };
      control(m1, k1, an::KX, an::VX, gf::FIXX);
      control(m2, k2, an::KY, an::VY, gf::FIXY);
    }
  }
  APFIXSCAN(IA);
}

void APFIXFORGET(Real*, int32_t*) { keptFix.clear(); }

void GETAPND(Real* A, int32_t* IA) { GETAPND(A, IA, cgp); }

void GETAPND(Real* A, int32_t* IA, CurGridPoint& g) {
  const int32_t n = g.iapnd;
  if (n == 0) {
    g.kindx = g.kindy = 0;
    g.cosa = 1;
    g.sina = 0;
    g.appx = g.appy = 0;
    return;
  }
  g.kindx = IA[n + an::KX];
  g.kindy = IA[n + an::KY];
  g.cosa = A[n + an::COS];
  g.sina = A[n + an::SIN];
  g.appx = A[n + an::VX];
  g.appy = A[n + an::VY];
}

int APPHASFF(Real*, int32_t* IA, int side) {
  for (int32_t it = aps.iapcur; it != 0; it = IA[it + ai::LINK])
    if (IA[it + ai::FFSIDE] == side) return 1;
  return 0;
}
