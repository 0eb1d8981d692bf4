// Range parser.
#include "grid/range.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "flow/flow.h"
#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/geometry.h"
#include "frame/keywords.h"
#include "frame/pager.h"
#include "frame/tokens.h"
#include "grid/bpath.h"
#include "grid/zonegeom.h"
#include "records/gridrec.h"
#include "grid/group.h"
#include "grid/recaddr.h"
#include "grid/table.h"
#include "records/gpb.h"
#include "talo/talo.h"

static void FSTKPOP(Real* A, int32_t* IA, int32_t& i, int32_t& j);
static void RNGCLAMP(int32_t& value, int32_t limit, int32_t& warn);

namespace {

inline int32_t& Flags(int32_t* IA, int32_t rs) { return IA[rs + gw::FLAGS]; }
inline bool IsNull(const int32_t* IA, int32_t rs) {
  return IA[rs + gw::MODEL] == gm::NULLMODEL;
}

// True when token k abbreviates the dictionary's word; the parser flags are left clear.
bool IsWord(const char* dict, int k) {
  int n = 0;
  KWMATCH(dict, k, n);
  const bool hit = tok.badtok == 0;
  tok.nomore = 0;
  tok.badtok = 0;
  return hit;
}

// Position of the dictionary's word on the line by the finder (KWFIND, or KWFINDX for the
// whole word); the parser flags are left clear.
int FindBy(void (*finder)(std::string_view, int&), const char* dict) {
  int pos = 0;
  finder(dict, pos);
  tok.nomore = 0;
  tok.badtok = 0;
  return pos;
}

int Find(const char* dict) { return FindBy(KWFIND, dict); }
int FindFull(const char* dict) { return FindBy(KWFINDX, dict); }

// Reads token k by the getter (GETINT or GETREAL); raises the getter's stored code.
template <class T>
bool Get(int (*getter)(Real*, int32_t*, int, T&), Real* A, int32_t* IA, int k, T& v) {
  tok.nomore = 0;
  tok.badtok = 0;
  if (getter(A, IA, k, v)) {
    errs.ierflg = 1;
    return false;
  }
  return true;
}

bool GetInt(Real* A, int32_t* IA, int k, int32_t& v) { return Get(GETINT, A, IA, k, v); }
bool GetReal(Real* A, int32_t* IA, int k, double& v) { return Get<double>(GETREAL, A, IA, k, v); }

// Reads "a [b]" after the keyword at p; b = a when the other keyword, a stop word or nothing
// follows.
bool ReadIndexPair(Real* A, int32_t* IA, int p, const char* other, const char* stop,
                   int32_t limit, int32_t& a, int32_t& b, int32_t& warn) {
  if (!GetInt(A, IA, p + 1, a)) return false;
  if (IsWord(other, p + 2) || TOKEN(p + 2).empty() || (stop != nullptr && IsWord(stop, p + 2))) {
    b = a;
  } else if (!GetInt(A, IA, p + 2, b)) {
    return false;
  }
  RNGCLAMP(a, limit, warn);
  RNGCLAMP(b, limit, warn);
  return true;
}

void EmptyStack(Real* A, int32_t* IA) {
  const int32_t pending = errs.ierflg, code = errs.iercod;
  errs.ierflg = 0;
  while (rng.ifstk != 0) {
    int32_t i = 0, j = 0;
    FSTKPOP(A, IA, i, j);
    if (ERRFLG()) {
      rng.ifstk = 0;  // what is left stays allocated rather than chained
      break;
    }
  }
  if (pending) {
    errs.ierflg = pending;
    errs.iercod = code;
  }
}

// Reads one point of a from-to range at k: "xy x y" or "i j"; k moves past it.
bool ReadPoint(Real* A, int32_t* IA, int& k, int32_t& i, int32_t& j, bool& isXY, double& x,
               double& y) {
  isXY = IsWord("xy %", k);
  if (isXY) {
    if (!GetReal(A, IA, k + 1, x) || !GetReal(A, IA, k + 2, y)) return false;
    k += 3;
    return true;
  }
  if (!GetInt(A, IA, k, i) || !GetInt(A, IA, k + 1, j)) return false;
  k += 2;
  return true;
}

}  // namespace

// Clamps the value to 1..limit; sets warn when it had to.
static void RNGCLAMP(int32_t& value, int32_t limit, int32_t& warn) {
  if (value <= 0) {
    value = 1;
    warn = 1;
  } else if (value > limit) {
    value = limit;
    warn = 1;
  }
}

// The out-of-grid warning.
static void RNGWARN() {
  PAGELINE(" Warning! i or j should not be outside grid limits");
  PAGEBLNK();
}

void RNGIJ(Real* A, int32_t* IA, int32_t& i1, int32_t& i2, int32_t& j1, int32_t& j2,
           int32_t& firsttok, const char* stop) {
  i1 = i2 = j1 = j2 = 0;
  firsttok = 0;
  const int32_t nx = grd.izones, ny = grd.jzones;
  if (nx <= 0 || ny <= 0) {
    RAISE(err::kNoGrid);
    return;
  }
  const int pi = Find("i %");
  const int pj = Find("j %");
  int32_t first = 40, warn = 0;
  int32_t a1 = 1, a2 = nx + 1, b1 = 1, b2 = ny + 1;
  // With free-field columns a range may name them as columns nx+2 and nx+3.
  const int32_t ilimit = nx + 1 + (mp.ifflpt != 0 ? 2 : 0);
  if (pi != 0) {
    first = pi;
    if (!ReadIndexPair(A, IA, pi, "j %", stop, ilimit, a1, a2, warn)) return;
  }
  if (pj != 0) {
    first = std::min<int32_t>(first, pj);
    if (!ReadIndexPair(A, IA, pj, "i %", stop, ny + 1, b1, b2, warn)) return;
  }
  if (warn) RNGWARN();
  i1 = a1;
  i2 = a2;
  j1 = b1;
  j2 = b2;
  firsttok = first;
}

static void FSTKPUSH(Real* A, int32_t* IA, int32_t i, int32_t j) {
  int32_t node = 0;
  GETMEM(A, IA, fsn::SIZE, node);
  if (ERRFLG()) return;
  IA[node + fsn::LINK] = rng.ifstk;
  IA[node + fsn::I] = i;
  IA[node + fsn::J] = j;
  rng.ifstk = node;
}

// Pops (i,j); (0,0) when the stack is empty.
static void FSTKPOP(Real* A, int32_t* IA, int32_t& i, int32_t& j) {
  const int32_t node = rng.ifstk;
  if (node == 0) {
    i = j = 0;
    return;
  }
  i = IA[node + fsn::I];
  j = IA[node + fsn::J];
  rng.ifstk = IA[node + fsn::LINK];
  FREEMEM(A, IA, fsn::SIZE, node);
}

// False when all four corners of the zone (record start) carry the mark bit 0x80.
static bool ZNOTMRKD(Real*, int32_t* IA, int32_t zone) {
  const int32_t corner[4] = {zone, zone + grd.ioffi, zone + grd.ioffij, zone + grd.ioffj};
  for (int32_t c : corner)
    if (!(Flags(IA, c) & gf::MARKED)) return true;
  return false;
}

void RNGFLOOD(Real* A, int32_t* IA, int32_t si, int32_t sj, int32_t& i1, int32_t& i2, int32_t& j1,
              int32_t& j2, int nmregion) {
  const int32_t nx = grd.izones, ny = grd.jzones;
  EmptyStack(A, IA);
  i1 = i2 = si;
  j1 = j2 = sj;
  const int32_t seed = GPREC(si, sj);
  Flags(IA, seed) |= gf::SELECTED;
  const bool seedNull = IsNull(IA, seed);
  FSTKPUSH(A, IA, si, sj);
  auto marked = [&](int32_t i, int32_t j) { return (Flags(IA, GPREC(i, j)) & gf::MARKED) != 0; };
  while (!ERRFLG()) {
    int32_t i = 0, j = 0;
    FSTKPOP(A, IA, i, j);
    if (ERRFLG() || i == 0) break;
    // Neighbours left, right, below, above, each with the end points of the shared edge.
    struct Step {
      bool ok;
      int32_t ni, nj, ei1, ej1, ei2, ej2;
    } steps[4] = {
        {i > 1, i - 1, j, i, j, i, j + 1},
        {i < nx, i + 1, j, i + 1, j, i + 1, j + 1},
        {j > 1, i, j - 1, i, j, i + 1, j},
        {j < ny, i, j + 1, i, j + 1, i + 1, j + 1},
    };
    for (const Step& s : steps) {
      if (!s.ok) continue;
      const int32_t n = GPREC(s.ni, s.nj);
      if (IsNull(IA, n) != seedNull) continue;
      if (Flags(IA, n) & gf::SELECTED) continue;
      if (!nmregion && marked(s.ei1, s.ej1) && marked(s.ei2, s.ej2) && ZNOTMRKD(A, IA, n)) continue;
      Flags(IA, n) |= gf::SELECTED;
      i1 = std::min(i1, s.ni);
      i2 = std::max(i2, s.ni);
      j1 = std::min(j1, s.nj);
      j2 = std::max(j2, s.nj);
      FSTKPUSH(A, IA, s.ni, s.nj);
      if (ERRFLG()) break;
    }
  }
  if (ERRFLG()) EmptyStack(A, IA);
}

// Signed angle from u to v.
static double SEGANGLE(double ux, double uy, double vx, double vy) {
  return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
}

// Marks the zones whose centroid lies inside the polygon of table n (from its first point).
static void RNGPOLY(Real* A, int32_t* IA, int32_t, int32_t first) {
  std::vector<double> px, py;
  for (int32_t p = first; p != 0; p = IA[p + tbp::LINK]) {
    px.push_back(A[p + tbp::X]);
    py.push_back(A[p + tbp::Y]);
  }
  const size_t m = px.size();
  if (m < 3) return;
  CORNOFF(A, IA);
  for (int32_t i = 1; i <= grd.izones; ++i) {
    for (int32_t j = 1; j <= grd.jzones; ++j) {
      double cx = 0.0, cy = 0.0;
      ZONECG(A, IA, GPINDEX(i, j), cx, cy);
      double sum = 0.0;
      bool onEdge = false;
      for (size_t k = 0; k < m && !onEdge; ++k) {
        const size_t k1 = (k + 1) % m;
        const double ux = px[k] - cx, uy = py[k] - cy, vx = px[k1] - cx, vy = py[k1] - cy;
        // On a side (or a corner) the angle is +pi or -pi by the sign of a zero: such a
        // centroid is never selected, whatever the side.
        onEdge = ux * vy - uy * vx == 0.0 && ux * vx + uy * vy <= 0.0;
        sum += SEGANGLE(ux, uy, vx, vy);
      }
      if (!onEdge && std::fabs(sum) > std::numbers::pi) Flags(IA, GPREC(i, j)) |= gf::SELECTED;
    }
  }
}

// "region" / "nmregion" forms: non-zero when one was on the line (done, or failed with the
// error flag raised).
static int RNGREGN(Real* A, int32_t* IA, int32_t& i1, int32_t& i2, int32_t& j1, int32_t& j2,
                   int32_t& firsttok) {
  const int32_t nx = grd.izones, ny = grd.jzones;
  int p = Find("region %");
  int nmregion = 0;
  if (p == 0) {
    p = FindFull("nmregion %");
    nmregion = p != 0 ? 1 : 0;
  }
  if (p == 0) return 0;
  firsttok = p;

  if (IsWord("table %", p + 1)) {
    int32_t n = 0;
    if (!GetInt(A, IA, p + 2, n)) return 1;
    int32_t header = 0;
    const int32_t first = TABFIND(A, IA, n, header);
    if (header == 0) {
      RAISE(err::kTableRange);
      return 1;
    }
    i1 = 1;
    i2 = nx;
    j1 = 1;
    j2 = ny;
    RNGPOLY(A, IA, n, first);
    rng.izonsel = 1;
    return 1;
  }

  int32_t si = 0, sj = 0;
  tok.nomore = 0;
  tok.badtok = 0;
  if (GETINT(A, IA, p + 1, si) == 0) {
    if (!GetInt(A, IA, p + 2, sj)) return 1;
  } else {
    // Not "region a b": the index form must follow the keyword directly.
    const int32_t code = errs.iercod;
    const int32_t lst = tok.lstarg;
    CLRERR();
    int32_t ri1 = 0, ri2 = 0, rj1 = 0, rj2 = 0, rfirst = 0;
    RNGIJ(A, IA, ri1, ri2, rj1, rj2, rfirst);
    if (ERRFLG()) return 1;
    if (rfirst != p + 1) {
      tok.lstarg = lst;
      RAISECODE(code);
      return 1;
    }
    si = ri1;
    sj = rj1;
  }
  // The seed must be a zone (the index form may name column nx+1 or row ny+1).
  if (si < 1 || si > nx || sj < 1 || sj > ny) {
    RAISE(err::kNotAZone);
    return 1;
  }
  RNGFLOOD(A, IA, si, sj, i1, i2, j1, j2, nmregion);
  if (!ERRFLG()) rng.izonsel = 1;
  return 1;
}

int GPNEAR(Real* A, int32_t* IA, double x, double y, int32_t& i, int32_t& j) {
  const int32_t nx = grd.izones, ny = grd.jzones;
  for (int32_t zj = 1; zj <= ny; ++zj) {
    for (int32_t zi = 1; zi <= nx; ++zi) {
      if (!PTINZONE(A, IA, zi, zj, x, y)) continue;
      // Corners in the order (i+1,j+1), (i,j+1), (i,j), (i+1,j); a tie keeps the earlier.
      const int32_t ci[4] = {zi + 1, zi, zi, zi + 1};
      const int32_t cj[4] = {zj + 1, zj + 1, zj, zj};
      int best = 0;
      for (int k = 1; k < 4; ++k)
        if (zcd.d[k] < zcd.d[best]) best = k;
      i = ci[best];
      j = cj[best];
      return 0;
    }
  }
  bool found = false;
  double dmin = 0.0;
  for (int32_t gj = 1; gj <= ny + 1; ++gj) {
    for (int32_t gi = 1; gi <= nx + 1; ++gi) {
      const int32_t rs = GPREC(gi, gj);
      if (Flags(IA, rs) & gf::NULLGP) continue;
      const double d = DIST2D(x, y, double(A[rs + gw::X]) + A[rs + gw::XLS],
                              double(A[rs + gw::Y]) + A[rs + gw::YLS]);
      if (!found || d < dmin) {
        found = true;
        dmin = d;
        i = gi;
        j = gj;
      }
    }
  }
  return found ? 0 : 1;
}

void RNGFROM(Real* A, int32_t* IA, int32_t& i1, int32_t& i2, int32_t& j1, int32_t& j2,
             int32_t& pos, int32_t& count) {
  count = 0;
  if (pos > 0) {
    if (!IsWord("from %", pos)) {
      pos = 0;
      return;
    }
  } else {
    pos = FindFull("from %");
    if (pos == 0) return;
  }
  int k = pos + 1;
  bool xy1 = false, xy2 = false;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (!ReadPoint(A, IA, k, i1, j1, xy1, x1, y1)) return;
  count = k - pos;
  if (TOKEN(k).empty()) return;
  if (!IsWord("to %", k)) {
    tok.lstarg = k - 1;
    RAISE(err::kBadKeyword);
    return;
  }
  ++k;
  if (!ReadPoint(A, IA, k, i2, j2, xy2, x2, y2)) return;
  count = k - pos;
  if ((xy1 && GPNEAR(A, IA, x1, y1, i1, j1)) || (xy2 && GPNEAR(A, IA, x2, y2, i2, j2))) {
    RAISE(err::kNoGrid);
    return;
  }
  int32_t warn = 0;
  RNGCLAMP(i1, grd.izones + 1, warn);
  RNGCLAMP(i2, grd.izones + 1, warn);
  RNGCLAMP(j1, grd.jzones + 1, warn);
  RNGCLAMP(j2, grd.jzones + 1, warn);
  if (warn) {
    RNGWARN();
    RAISE(err::kBadRange);
  }
}

// Marks the grid points of the boundary path(s) from (i1,j1) to (i2,j2) ("long", "both");
// on return the box holds every marked grid point.
static void RNGBPATH(Real* A, int32_t* IA, int32_t& i1, int32_t& i2, int32_t& j1, int32_t& j2) {
  const int firstShort = Find("long %") != 0 ? 0 : 1;
  const int passes = Find("both %") != 0 ? 2 : 1;
  const int32_t is = i1, js = j1, ie = i2, je = j2;
  // The box grows to hold every marked grid point, so that a path running backwards in
  // i or j, or round the far side, lies inside it.
  int32_t bi1 = is, bi2 = is, bj1 = js, bj2 = js;
  for (int pass = 0; pass < passes; ++pass) {
    int32_t head = 0;
    int sense = 0;
    BNDPATH(A, IA, is, js, ie, je, pass == 0 ? firstShort : 1 - firstShort, head, sense);
    if (ERRFLG()) return;
    for (int32_t n = head; n != 0; n = IA[n + bpn::LINK]) {
      const int32_t i = IA[n + bpn::I], j = IA[n + bpn::J];
      Flags(IA, GPREC(i, j)) |= gf::SELECTED;
      bi1 = std::min(bi1, i);
      bi2 = std::max(bi2, i);
      bj1 = std::min(bj1, j);
      bj2 = std::max(bj2, j);
    }
    FREELIST(A, IA, head, bpn::SIZE, bpn::LINK);
    if (ERRFLG()) return;
  }
  i1 = bi1;
  i2 = bi2;
  j1 = bj1;
  j2 = bj2;
}

int RNGNODE(Real* A, int32_t* IA, int32_t& first, int32_t& last, int32_t& next, int32_t pos) {
  first = last = next = 0;
  if (!IsWord("from %", pos) || !IsWord("node %", pos + 1)) return 1;
  int k = pos + 2;
  if (!GetInt(A, IA, k, first)) return 0;
  ++k;
  int32_t v = 0;
  tok.nomore = 0;
  tok.badtok = 0;
  if (!TOKEN(k).empty() && GETINT(A, IA, k, v) == 0) {
    next = v;
    ++k;
  }
  CLRERR();
  if (TOKEN(k).empty()) {
    tok.lstarg = k - 1;
    RAISE(err::kMissingParameter);
    return 0;
  }
  if (!IsWord("to %", k)) {
    tok.lstarg = k - 1;
    RAISE(err::kBadKeyword);
    return 0;
  }
  ++k;
  if (!IsWord("node %", k)) {
    tok.lstarg = k - 1;
    RAISE(err::kMissingParameter);
    return 0;
  }
  ++k;
  GetInt(A, IA, k, last);
  return 0;
}

int RNGVAR(Real* A, int32_t* IA, int32_t& pos, double& a, double& b) {
  a = b = 0.0;
  if (!IsWord("var %", pos)) return 1;
  if (!GetReal(A, IA, pos + 1, a) || !GetReal(A, IA, pos + 2, b)) return 0;
  pos += 3;
  return 0;
}

int RNGRDEV(Real* A, int32_t* IA, int32_t& pos, double& d) {
  d = 0.0;
  if (!IsWord("rdev %", pos)) return 1;
  if (!GetReal(A, IA, pos + 1, d)) return 0;
  pos += 2;
  return 0;
}

// Filters over the box: keep the zones of the named group / the non-null zones.
static void RNGGROUP(Real* A, int32_t* IA, int32_t& i1, int32_t& i2, int32_t& j1, int32_t& j2,
                     int32_t& firsttok) {
  const int p = Find("group %");
  if (p == 0) return;
  const std::string name(TOKEN(p + 1));
  if (name.empty()) {
    tok.lstarg = p;
    RAISE(err::kMissingParameter);
    return;
  }
  int32_t group = 0;
  bool looked = false;
  if (name.front() == '\'' && name.back() == '\'') {
    const std::string inner = name.size() >= 2 ? name.substr(1, name.size() - 2) : std::string();
    if (inner.empty() || inner.find('\'') != std::string::npos) {
      RAISE(err::kBadGroupName);
      return;
    }
    // A name with a blank is stored between its quotes.
    group = GRPSEEK(A, IA, inner.find(' ') != std::string::npos ? name : inner);
    looked = true;
  } else if (name.front() == '@') {
    TSTRSUBS(A, IA, tok.itokst[p + 1] + 1, tok.itokst[p + 2] - 1, 1);
    if (tok.badtok == 0) {
      group = GRPFIND(A, IA, tok.strarg, tok.lenarg, 1);
      looked = true;
    }
    tok.badtok = 0;
  }
  if (!looked) group = GRPSEEK(A, IA, name);
  if (group == 0) {
    RAISE(err::kNoGroup);
    return;
  }
  for (int32_t j = j1; j <= j2; ++j)
    for (int32_t i = i1; i <= i2; ++i) {
      const int32_t rs = GPREC(i, j);
      if (IA[rs + gw::GROUP] != group) Flags(IA, rs) &= ~gf::SELECTED;
    }
  firsttok = firsttok == 0 ? p : std::min<int32_t>(firsttok, p);
}

static void RNGNNULL(Real*, int32_t* IA, int32_t& i1, int32_t& i2, int32_t& j1, int32_t& j2,
                     int32_t& firsttok) {
  const int p = FindFull("notnull %");
  if (p == 0) return;
  for (int32_t j = j1; j <= j2; ++j)
    for (int32_t i = i1; i <= i2; ++i) {
      const int32_t rs = GPREC(i, j);
      if (IsNull(IA, rs)) Flags(IA, rs) &= ~gf::SELECTED;
    }
  firsttok = firsttok == 0 ? p : std::min<int32_t>(firsttok, p);
}

void RNGPARSE(Real* A, int32_t* IA, int32_t& i1, int32_t& i2, int32_t& j1, int32_t& j2,
              int32_t& firsttok, int32_t filters) {
  rng.izonsel = 0;
  i1 = i2 = j1 = j2 = 0;
  firsttok = 40;
  const int32_t nx = grd.izones, ny = grd.jzones;
  if (nx <= 0 || ny <= 0) {
    RAISE(err::kNoGrid);
    return;
  }
  const int32_t w = cfg.igrwid;
  const int32_t records = (nx + 1) * (ny + 1);
  for (int32_t r = 0, rs = GPREC(1, 1); r < records; ++r, rs += w) Flags(IA, rs) &= ~gf::SELECTED;

  if (RNGREGN(A, IA, i1, i2, j1, j2, firsttok)) {
    if (ERRFLG()) return;
  } else {
    int32_t pos = 0, count = 0;
    RNGFROM(A, IA, i1, i2, j1, j2, pos, count);
    if (ERRFLG()) return;
    if (count >= 6) {
      firsttok = pos;
      RNGBPATH(A, IA, i1, i2, j1, j2);
      if (ERRFLG()) return;
    } else {
      RNGIJ(A, IA, i1, i2, j1, j2, firsttok);
      if (ERRFLG()) return;
      for (int32_t j = j1; j <= j2; ++j)
        for (int32_t i = i1; i <= i2; ++i) Flags(IA, GPREC(i, j)) |= gf::SELECTED;
    }
  }
  if (filters) {
    RNGGROUP(A, IA, i1, i2, j1, j2, firsttok);
    if (ERRFLG()) return;
    RNGNNULL(A, IA, i1, i2, j1, j2, firsttok);
  }
}

SelectionGridPoints GridPointBounds(int32_t i2, int32_t j2) {
  if (rng.izonsel == 0) return {false, i2, j2};
  return {true, std::min(i2 + 1, grd.igpts), std::min(j2 + 1, grd.jgpts)};
}
