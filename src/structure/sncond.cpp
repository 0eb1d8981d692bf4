// Node conditions: FIX, FREE, LOAD, PIN, INITIAL, SLAVE and UNSLAVE of one node or of a
// range of node numbers.
#include <utility>

#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/tokens.h"
#include "records/gridrec.h"
#include "records/gpb.h"
#include "structure/strcmd.h"
#include "structure/structure.h"

static void SNSLAVE(Real* A, int32_t* IA, int32_t node, int32_t m, bool x, bool y);

namespace {

constexpr const char* kConditions = "fix free load pin slave unslave initial %";
constexpr const char* kDirections = "x y r %";
constexpr const char* kInitial = "xvel yvel rvel xdis ydis %";
enum { kFix = 1, kFree, kLoad, kPin, kSlave, kUnslave, kInitialKw };

// The nodes a condition applies to: one node, or every node numbered first to last.
struct Targets {
  int32_t node = 0;
  int32_t first = 0, last = -1;
  bool range = false;

  template <class F>
  void ForEach(Real* A, int32_t* IA, F f) const {
    if (!range) {
      f(node);
      return;
    }
    for (int32_t p = SNFIRST(A, IA); p != 0; p = IA[p + sn::LINK]) {
      const int32_t n = IA[p + sn::NUMBER];
      if (n >= first && n <= last) f(p);
    }
  }
};

void SetFixity(int32_t* IA, int32_t node, int dir, bool fix) {
  static constexpr int kWord[3] = {sn::FIXX, sn::FIXY, sn::FIXR};
  IA[node + kWord[dir - 1]] = fix ? 1 : 0;
  if (dir == 3 || IA[node + sn::KIND] != nt::TIED) return;
  int32_t& flags = IA[IA[node + sn::HOST] + 1 + gw::FLAGS];
  const int32_t bit = dir == 1 ? gf::FIXX : gf::FIXY;
  if (fix) flags |= bit;
  else flags &= ~bit;
}

void Pin(Real* A, int32_t* IA, int32_t node) {
  IA[node + sn::PIN] = 1;
  if (mp.istpnt == 0) return;
  for (int32_t e = IA[mp.istpnt + stb::ELEMS]; e != 0; e = IA[e + se::LINK]) {
    if (IA[e + se::END1] == node) A[e + se::MOM1] = 0;
    if (IA[e + se::END2] == node) A[e + se::MOM2] = 0;
  }
}

// INITIAL: keyword and value pairs to the end of the line.
int Initial(Real* A, int32_t* IA, int k, const Targets& t) {
  static constexpr int kWord[5] = {sn::XVEL, sn::YVEL, sn::RVEL, sn::XDISP, sn::YDISP};
  while (!TOKEN(k).empty()) {
    const int w = StrWord(kInitial, k);
    if (w == 0) {
      tok.lstarg = k - 1;
      RAISE(err::kBadKeyword);
      return k;
    }
    double v = 0;
    if (!StrReal(A, IA, k + 1, v)) return k;
    t.ForEach(A, IA, [&](int32_t p) { A[p + kWord[w - 1]] = static_cast<Real>(v); });
    k += 2;
  }
  return k;
}

// SLAVE / UNSLAVE of one node: directions X, Y and a master number in any order.
int Slaving(Real* A, int32_t* IA, int k, int32_t node, bool slave) {
  bool x = false, y = false, haveMaster = false;
  int32_t master = 0;
  int n = k + 1;
  for (; !TOKEN(n).empty(); ++n) {
    const int d = StrWord(kDirections, n);
    int32_t v = 0;
    if (d == 3) {
      tok.lstarg = n - 1;
      RAISE(err::kSlaveRotation);
      return n;
    }
    if (d == 1) {
      x = true;
    } else if (d == 2) {
      y = true;
    } else if (StrTryInt(A, IA, n, v)) {
      master = v;
      haveMaster = true;
    } else {
      break;
    }
  }
  if (slave && n == k + 1) {
    tok.lstarg = n - 1;
    RAISE(err::kBadKeyword);
    return n;
  }
  if (!x && !y) x = y = true;
  if (!slave) {
    SNUNSLV(A, IA, node, x, y);
    return n;
  }
  if (!haveMaster) {
    RAISE(err::kNoMasterNode);
    return n;
  }
  SNSLAVE(A, IA, node, master, x, y);
  return n;
}

int Conditions(Real* A, int32_t* IA, int k, const Targets& t) {
  for (;;) {
    const int c = StrWord(kConditions, k);
    switch (c) {
      case kFix:
      case kFree: {
        int n = k + 1;
        for (int d; (d = StrWord(kDirections, n)) != 0; ++n)
          t.ForEach(A, IA, [&](int32_t p) { SetFixity(IA, p, d, c == kFix); });
        if (n == k + 1) {
          tok.lstarg = k;
          RAISE(err::kFixNeedsAxis);
          return k;
        }
        k = n;
        break;
      }
      case kLoad: {
        double fx = 0, fy = 0, m = 0;
        if (!StrReal(A, IA, k + 1, fx) || !StrReal(A, IA, k + 2, fy)) return k;
        const bool moment = StrTryReal(A, IA, k + 3, m);
        t.ForEach(A, IA, [&](int32_t p) {
          A[p + sn::XLOAD] = A[p + sn::XULOAD] = static_cast<Real>(fx);
          A[p + sn::YLOAD] = A[p + sn::YULOAD] = static_cast<Real>(fy);
          if (moment) A[p + sn::MLOAD] = static_cast<Real>(m);
        });
        k += moment ? 4 : 3;
        break;
      }
      case kPin:
        t.ForEach(A, IA, [&](int32_t p) { Pin(A, IA, p); });
        ++k;
        break;
      case kSlave:
      case kUnslave:
        if (t.range) {
          tok.lstarg = k - 1;
          RAISE(err::kNodeAssigned);
          return k;
        }
        return Slaving(A, IA, k, t.node, c == kSlave);
      case kInitialKw: return Initial(A, IA, k + 1, t);
      default: return k;
    }
  }
}

// Pushes an entry for the slave on the master's list, or adds the direction to its entry.
void AddSlave(Real* A, int32_t* IA, int32_t master, int32_t slave, int32_t dir) {
  const bool isMaster = (IA[master + sn::SLAVE] & sf::MASTER) != 0;
  if (isMaster) {
    for (int32_t e = IA[master + sn::SLAVES]; e != 0; e = IA[e + sle::LINK]) {
      if (IA[e + sle::NODE] == slave) {
        IA[e + sle::DIRS] |= dir;
        return;
      }
    }
  }
  int32_t e = 0;
  GETMEM(A, IA, sle::SIZE, e);
  if (ERRFLG()) return;
  // Word 45 of a node that is no master may still hold an old x master: not a list.
  IA[e + sle::LINK] = isMaster ? IA[master + sn::SLAVES] : 0;
  IA[e + sle::DIRS] = dir;
  IA[e + sle::NODE] = slave;
  IA[master + sn::SLAVES] = e;
  IA[master + sn::SLAVE] |= sf::MASTER;
}

}  // namespace

int SNCOND(Real* A, int32_t* IA, int k, int32_t node) {
  Targets t;
  t.node = node;
  return Conditions(A, IA, k, t);
}

void SNRANGE(Real* A, int32_t* IA, int k, int32_t first, int32_t last) {
  Targets t;
  t.range = true;
  t.first = first;
  t.last = last;
  Conditions(A, IA, k, t);
}

// Clears the direction flags of the slave's entry in the master's list.
static void SLVCLR(Real*, int32_t* IA, int32_t master, int32_t slave, bool x, bool y) {
  if (master == 0 || !(IA[master + sn::SLAVE] & sf::MASTER)) return;
  const int32_t clear = (x ? 1 : 0) | (y ? 2 : 0);
  for (int32_t e = IA[master + sn::SLAVES]; e != 0; e = IA[e + sle::LINK])
    if (IA[e + sle::NODE] == slave) IA[e + sle::DIRS] &= ~clear;
}

// Frees the master's entries with no direction left; an empty list ends its mastership.
static void SLVPRUNE(Real* A, int32_t* IA, int32_t master) {
  if (master == 0 || !(IA[master + sn::SLAVE] & sf::MASTER)) return;
  int32_t prev = 0;
  for (int32_t e = IA[master + sn::SLAVES]; e != 0;) {
    const int32_t next = IA[e + sle::LINK];
    if (IA[e + sle::DIRS] == 0) {
      if (prev == 0) IA[master + sn::SLAVES] = next;
      else IA[prev + sle::LINK] = next;
      FREEMEM(A, IA, sle::SIZE, e);
    } else {
      prev = e;
    }
    e = next;
  }
  if (IA[master + sn::SLAVES] == 0) IA[master + sn::SLAVE] &= ~sf::MASTER;
}

void SNUNSLV(Real* A, int32_t* IA, int32_t node, bool x, bool y) {
  int32_t& flags = IA[node + sn::SLAVE];
  x = x && (flags & sf::SLAVEX);
  y = y && (flags & sf::SLAVEY);
  const int32_t xm = IA[node + sn::SLAVES], ym = IA[node + sn::YMASTER];
  if (x) {
    flags &= ~sf::SLAVEX;
    SLVCLR(A, IA, xm, node, true, false);
  }
  if (y) {
    flags &= ~sf::SLAVEY;
    SLVCLR(A, IA, ym, node, false, true);
  }
  if (x) SLVPRUNE(A, IA, xm);
  if (y) SLVPRUNE(A, IA, ym);
}

// Slaves the node in x and/or y to node m (errors 46, 145, 177, 178, 9).
static void SNSLAVE(Real* A, int32_t* IA, int32_t node, int32_t m, bool x, bool y) {
  const int32_t master = SNFIND(A, IA, m);
  if (master == 0) {
    tok.lstarg = m;
    RAISE(err::kNoNode);
    return;
  }
  if (IA[node + sn::KIND] == nt::CABLE || IA[master + sn::KIND] == nt::CABLE) {
    RAISE(err::kSlaveCable);
    return;
  }
  // One level is followed: a master slaved in a direction hands over its own master.
  const int32_t mflags = IA[master + sn::SLAVE];
  const int32_t xm = !x ? 0 : (mflags & sf::SLAVEX) ? IA[master + sn::SLAVES] : master;
  const int32_t ym = !y ? 0 : (mflags & sf::SLAVEY) ? IA[master + sn::YMASTER] : master;
  if (xm == node || ym == node) {
    RAISE(err::kSlaveToSelf);
    return;
  }
  // Word 45 is a master's slave list or a slave's x master, never both: a node is a
  // master or a slave, not both at once.
  const int32_t slaved = sf::SLAVEX | sf::SLAVEY;
  if ((IA[node + sn::SLAVE] & sf::MASTER) || (xm != 0 && (IA[xm + sn::SLAVE] & slaved)) ||
      (ym != 0 && (IA[ym + sn::SLAVE] & slaved))) {
    RAISE(err::kMasterSlave);
    return;
  }
  SNUNSLV(A, IA, node, x, y);
  if (x) {
    AddSlave(A, IA, xm, node, 1);
    if (ERRFLG()) return;
    IA[node + sn::SLAVE] |= sf::SLAVEX;
    IA[node + sn::SLAVES] = xm;
  }
  if (y) {
    AddSlave(A, IA, ym, node, 2);
    if (ERRFLG()) return;
    IA[node + sn::SLAVE] |= sf::SLAVEY;
    IA[node + sn::YMASTER] = ym;
  }
}

void SHINGE(Real* A, int32_t* IA) {
  int32_t first = 0, last = 0;
  if (!StrInt(A, IA, 3, first) || !StrInt(A, IA, 4, last)) return;
  const int32_t top = IA[mp.istpnt + stb::MAXELEM];
  if (first < 1 || first > top || last < 1 || last > top) {
    RAISE(err::kElementInterval);
    return;
  }
  if (last < first) std::swap(first, last);
  strset.ihinge = 1;
  for (int32_t e = IA[mp.istpnt + stb::ELEMS]; e != 0; e = IA[e + se::LINK]) {
    const int32_t n = IA[e + se::NUMBER], f = IA[e + se::FAMILY];
    if (n >= first && n <= last && (f == ef::BEAM || f == ef::PILE)) IA[e + se::HINGE] = 1;
  }
}
