// Element creation: STRUCTURE kind BEGIN ref END ref [SEGMENT s], and the path forms
// FROM i j TO i j, FROM XY x y TO XY x y and FROM NODE a [k] TO NODE b.
#include <type_traits>

#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/keywords.h"
#include "frame/tokens.h"
#include "grid/bpath.h"
#include "grid/range.h"
#include "grid/recaddr.h"
#include "interface/interface.h"
#include "records/gridrec.h"
#include "records/gpb.h"
#include "structure/strcmd.h"
#include "structure/structure.h"

namespace {

// The options found anywhere on the line, each followed by its value.
struct Options {
  int32_t segments = 1;
  int32_t prop = 1;
  double tension = 0;
  int32_t iface = 0;
};

// The value after the first token from the second on that abbreviates the dictionary's
// first word; false with the getter's error raised. Absent: v is left as it is.
template <class T>
bool Option(Real* A, int32_t* IA, const char* dict, T& v) {
  int pos = 0;
  KWFIND(dict, pos);
  tok.nomore = 0;
  tok.badtok = 0;
  if (pos == 0) return true;
  if constexpr (std::is_same_v<T, double>) return StrReal(A, IA, pos + 1, v);
  else return StrInt(A, IA, pos + 1, v);
}

bool ReadOptions(Real* A, int32_t* IA, bool begin, Options& o) {
  if (!Option(A, IA, "property node support chprop hinge %", o.prop)) return false;
  if (!Option(A, IA, "tension %", o.tension)) return false;
  if (begin) {
    if (!Option(A, IA, "segment %", o.segments)) return false;
    if (o.segments < 1) {
      RAISE(err::kBadInteger);  // lstarg still names the count
      return false;
    }
  } else if (!Option(A, IA, "interface %", o.iface)) {
    return false;
  }
  return true;
}

// The number given to the next node of a segmented element: the running number when it is
// free, else the highest number plus one.
int32_t NextNumber(Real* A, int32_t* IA, int32_t& r) {
  const int32_t b = mp.istpnt;
  r += 1;
  if (SNFIND(A, IA, r) != 0) r = IA[b + stb::MAXNODE] + 1;
  if (r > IA[b + stb::MAXNODE]) IA[b + stb::MAXNODE] = r;
  return r;
}

void Push(int32_t* IA, int32_t node, int32_t number) {
  const int32_t b = mp.istpnt;
  IA[node + sn::LINK] = IA[b + stb::NODES];
  IA[b + stb::NODES] = node;
  IA[node + sn::NUMBER] = number;
}

// Fills and pushes an element record taken from the array.
void Element(Real* A, int32_t* IA, int32_t e, int32_t kind, int32_t n1, int32_t n2, int32_t prop,
             double tension) {
  const int32_t b = mp.istpnt;
  const ElementKind& k = KindRow(kind);
  IA[b + stb::MAXELEM] += 1;
  IA[e + se::NUMBER] = IA[b + stb::MAXELEM];
  IA[e + se::LINK] = IA[b + stb::ELEMS];
  IA[b + stb::ELEMS] = e;
  IA[e + se::END1] = n1;
  IA[e + se::END2] = n2;
  IA[e + se::FAMILY] = k.family;
  IA[e + se::SUBTYPE] = k.subtype;
  IA[e + se::PROPNO] = prop;
  A[e + se::AXIAL] = static_cast<Real>(-tension);
}

void Raise(const Real* A, int32_t n1, int32_t n2) {
  SntolRaise(A[n1 + sn::X], A[n1 + sn::Y], A[n2 + sn::X], A[n2 + sn::Y]);
}

}  // namespace

// A new element of the kind between two nodes: numbered and pushed. 0 on error 9.
static int32_t SELNEW(Real* A, int32_t* IA, int32_t kind, int32_t n1, int32_t n2, int32_t prop,
                      double tension) {
  int32_t e = 0;
  GETMEM(A, IA, se::SIZE, e);
  if (ERRFLG()) return 0;
  Element(A, IA, e, kind, n1, n2, prop, tension);
  return e;
}

void SELBEGIN(Real* A, int32_t* IA, int32_t kind) {
  Options o;
  if (!ReadOptions(A, IA, true, o)) return;
  int k = 4, bs = 0, es = 0;
  const int32_t begin = NODELOC(A, IA, k, bs);
  if (ERRFLG()) return;
  if (StrWord("end %", k) == 0) {
    if (bs == 2) SNDROP(A, IA, begin);
    tok.lstarg = k - 1;
    RAISE(err::kMissingEnd);
    return;
  }
  ++k;
  int32_t end = NODELOC(A, IA, k, es);
  if (ERRFLG()) {
    if (bs == 2) SNDROP(A, IA, begin);
    return;
  }
  // Both ends on one grid point: a grid point carries one node.
  if (bs == 2 && es == 2 && IA[begin + sn::KIND] == nt::TIED && IA[end + sn::KIND] == nt::TIED &&
      IA[begin + sn::HOST] == IA[end + sn::HOST]) {
    FREEMEM(A, IA, sn::SIZE, end);
    end = begin;
    es = 1;
  }
  int32_t r = SNTYPE(A, IA, begin, kind, bs, IA[begin + sn::NUMBER]);
  const double x0 = A[begin + sn::X], y0 = A[begin + sn::Y];
  const double x1 = A[end + sn::X], y1 = A[end + sn::Y];
  SntolRaise(x0, y0, x1, y1);
  int32_t start = begin;
  for (int32_t seg = 1; seg <= o.segments; ++seg) {
    // Both records first, so that a full array leaves no element without an end.
    int32_t e = 0, node = 0;
    GETMEM(A, IA, se::SIZE, e);
    if (!ERRFLG() && seg < o.segments) GETMEM(A, IA, sn::SIZE, node);
    if (ERRFLG()) {
      const ErrorState kept = errs;
      errs.ierflg = 0;
      if (e != 0) FREEMEM(A, IA, se::SIZE, e);
      if (es == 2) SNDROP(A, IA, end);
      errs = kept;
      return;
    }
    Element(A, IA, e, kind, start, 0, o.prop, o.tension);
    if (seg == o.segments) {
      node = end;
      SNTYPE(A, IA, node, kind, 1, 0);
      if (es == 2) Push(IA, node, NextNumber(A, IA, r));
    } else {
      const double f = double(seg) / o.segments;
      A[node + sn::X] = static_cast<Real>(x0 + f * (x1 - x0));
      A[node + sn::Y] = static_cast<Real>(y0 + f * (y1 - y0));
      IA[node + sn::SSTATE] = 3;
      IA[node + sn::NSTATE] = 3;
      SNTYPE(A, IA, node, kind, 1, 0);
      Push(IA, node, NextNumber(A, IA, r));
    }
    IA[e + se::END2] = node;
    start = node;
  }
}

namespace {

// The path form with INTERFACE v: a new free node over every point of the chain (the first
// one again where the chain comes back to its first point), elements between them, and a
// new interface v with the chain's points on side A and the new nodes on side B.
void PathWithInterface(Real* A, int32_t* IA, int32_t kind, const Options& o, int32_t head,
                       bool beams, int orient) {
  for (int32_t r = mp.intpnt; r != 0; r = IA[r + irw::NEXT])
    if (IA[r + irw::ID] == o.iface) {
      RAISE(err::kInterfaceExists);
      return;
    }
  int32_t ir = 0;
  GETMEM(A, IA, irw::SIZE, ir);
  if (ERRFLG()) return;
  IA[ir + irw::NEXT] = mp.intpnt;
  mp.intpnt = ir;
  IA[ir + irw::ID] = o.iface;
  IA[ir + irw::BEAMA] = beams ? 1 : 0;
  IA[ir + irw::BEAMB] = 1;
  A[ir + irw::SBRATIO] = 100;  // as INTERFACE gives a new interface
  auto same = [&](int32_t p) {
    return beams ? IA[p + ipw::REC] == IA[head + ipw::REC]
                 : IA[p + bpn::I] == IA[head + bpn::I] && IA[p + bpn::J] == IA[head + bpn::J];
  };
  int32_t lastA = 0, lastB = 0, prev = 0, firstNew = 0;
  for (int32_t p = head; p != 0; p = IA[p + bpn::LINK]) {
    int32_t node = firstNew;
    if (p == head || !same(p)) {
      GETMEM(A, IA, sn::SIZE, node);
      if (ERRFLG()) return;
      if (beams) {
        const int32_t s = IA[p + ipw::REC];
        for (const int w : {sn::X, sn::Y, sn::XREST, sn::YREST}) A[node + w] = A[s + w];
      } else {
        const int32_t rs = GPREC(IA[p + bpn::I], IA[p + bpn::J]);
        SetStructPosition(A, node, double(A[rs + gw::X]) + A[rs + gw::XLS],
                          double(A[rs + gw::Y]) + A[rs + gw::YLS]);
      }
      SNTYPE(A, IA, node, kind, 2, 0);
      if (firstNew == 0) firstNew = node;
    }
    if (beams) INTNDADD(A, IA, ir, 0, orient == 1, lastA, true, IA[p + ipw::REC], 0);
    else INTNDADD(A, IA, ir, 0, orient == 1, lastA, false, IA[p + bpn::I], IA[p + bpn::J]);
    if (ERRFLG()) return;
    INTNDADD(A, IA, ir, 1, orient != 1, lastB, true, node, 0);
    if (ERRFLG()) return;
    if (prev != 0) {
      Raise(A, prev, node);
      SELNEW(A, IA, kind, prev, node, o.prop, o.tension);
      if (ERRFLG()) return;
    }
    prev = node;
  }
}

}  // namespace

void SELPATH(Real* A, int32_t* IA, int32_t kind) {
  if (TOKEN(3).empty()) {
    tok.lstarg = 2;
    RAISE(err::kMissingBegin);
    return;
  }
  const bool longWay = StrWord("long %", 3) != 0;
  const int k0 = longWay ? 4 : 3;
  Options o;
  if (!ReadOptions(A, IA, false, o)) return;
  // The range: grid points first, else beam nodes.
  int32_t i1 = 0, i2 = 0, j1 = 0, j2 = 0, pos = k0, count = 0;
  RNGFROM(A, IA, i1, i2, j1, j2, pos, count);
  const bool gridRange = !ERRFLG() && pos != 0 && count >= 6;
  int32_t head = 0;
  bool beams = false;
  int sense = 1;
  if (gridRange) {
    BNDPATH(A, IA, i1, j1, i2, j2, longWay ? 0 : 1, head, sense);
    if (ERRFLG()) return;
  } else {
    const ErrorState gridError = errs;
    const int32_t gridLst = tok.lstarg;
    CLRERR();
    int32_t first = 0, last = 0, next = 0;
    if (RNGNODE(A, IA, first, last, next, k0) != 0) {
      // Neither range form: the grid-point reader's error, else a missing keyword.
      if (gridError.ierflg != 0) {
        errs = gridError;
        tok.lstarg = gridLst;
      } else {
        tok.lstarg = k0 - 1;
        RAISE(err::kMissingBegin);
      }
      return;
    }
    if (ERRFLG()) return;
    head = INTBEAM(A, IA, first, last, next);
    if (ERRFLG()) return;
    beams = true;
  }
  static_assert(bpn::LINK == ipw::LINK && bpn::SIZE == ipw::SIZE);
  int32_t prev = 0;
  if (o.iface != 0) PathWithInterface(A, IA, kind, o, head, beams, beams ? 1 : sense);
  for (int32_t p = o.iface != 0 ? 0 : head; p != 0; p = IA[p + bpn::LINK]) {
    int32_t node = 0;
    if (beams) {
      node = IA[p + ipw::REC];
    } else {
      int status = 0;
      node = SNGRIDN(A, IA, IA[p + bpn::I], IA[p + bpn::J], status);
      if (ERRFLG()) break;
      SNTYPE(A, IA, node, kind, status, IA[node + sn::NUMBER]);
    }
    if (prev != 0) {
      Raise(A, prev, node);
      SELNEW(A, IA, kind, prev, node, o.prop, o.tension);
      if (ERRFLG()) break;
    }
    prev = node;
  }
  const ErrorState kept = errs;
  errs.ierflg = 0;
  FREELIST(A, IA, head, bpn::SIZE, bpn::LINK);
  errs = kept;
}
