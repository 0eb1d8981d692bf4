// ATTACH aside [long] from i j to i j bside [long] from i j to i j: joins the grid points of
// two boundary paths into attach groups, and ties the in-between points of a finer path.
#include <cmath>
#include <string>

#include "boundary/applied.h"
#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/keywords.h"
#include "frame/pager.h"
#include "frame/tokens.h"
#include "grid/bpath.h"
#include "grid/range.h"
#include "grid/recaddr.h"
#include "interface/attach.h"
#include "records/gridrec.h"
#include "records/gpb.h"

static int ATTPAIR(Real* A, int32_t* IA, int32_t a, int32_t b, double refLength);
static int ATTSIDES(Real* A, int32_t* IA, int32_t sF, int32_t sC, int32_t fine, int32_t coarse,
                    double refLength);
static double ATTDIST(Real* A, int32_t* IA, int32_t ga, int32_t gb);

namespace {

constexpr const char* kAside = "aside %";
constexpr const char* kBside = "bside %";
constexpr const char* kLong = "long %";

// The grid point of a BoundaryPathNode (GPINDEX offset).
int32_t NodeGp(const int32_t* IA, int32_t node) {
  return GPINDEX(IA[node + bpn::I], IA[node + bpn::J]);
}

bool Matches(const char* dict, int k) {
  int n = 0;
  KWMATCH(dict, k, n);
  const bool hit = tok.badtok == 0;
  tok.nomore = 0;
  tok.badtok = 0;
  return hit;
}

// "[long] from i j to i j" from token k: the boundary path (head = the "to" point) and the
// token after the range; false with the error raised.
bool ReadSide(Real* A, int32_t* IA, int& k, int32_t& path) {
  int shortWay = 1;
  if (Matches(kLong, k)) {
    shortWay = 0;
    ++k;
  }
  int32_t i1 = 0, i2 = 0, j1 = 0, j2 = 0, pos = k, count = 0;
  RNGFROM(A, IA, i1, i2, j1, j2, pos, count);
  if (ERRFLG()) {
    if (errs.iercod == err::kBadKeyword) RAISE(err::kMissingFromTo);  // a word other than "to" after the first point
    return false;
  }
  tok.nomore = 0;
  tok.badtok = 0;
  if (pos == 0 || count < 6) {
    RAISE(err::kMissingFromTo);
    return false;
  }
  k = pos + count;
  if (i1 == i2 && j1 == j2) {
    RAISE(err::kSinglePair);
    return false;
  }
  int sense = 0;
  BNDPATH(A, IA, i1, j1, i2, j2, shortWay, path, sense);
  return !ERRFLG();
}

// Nodes of a path and the summed length of its segments.
int32_t PathNodes(Real* A, int32_t* IA, int32_t head, double& length) {
  int32_t n = 0;
  for (int32_t p = head; p != 0; p = IA[p + bpn::LINK]) {
    ++n;
    const int32_t q = IA[p + bpn::LINK];
    if (q != 0) length += ATTDIST(A, IA, NodeGp(IA, p), NodeGp(IA, q));
  }
  return n;
}

// Both paths are built: pairs or groups and ties their grid points.
void Attach(Real* A, int32_t* IA, int32_t pathA, int32_t pathB) {
  double length = 0.0;
  const int32_t nA = PathNodes(A, IA, pathA, length);
  const int32_t nB = PathNodes(A, IA, pathB, length);
  const double ref = nA + nB > 0 ? length / (nA + nB) : 0.0;
  if (nA == nB) {
    for (int32_t a = pathA, b = pathB; a != 0 && b != 0;
         a = IA[a + bpn::LINK], b = IA[b + bpn::LINK]) {
      if (ATTPAIR(A, IA, a, b, ref) != 0) return;
    }
  } else {
    const int32_t sA = nA - 1, sB = nB - 1;
    const int32_t fine = sA > sB ? sA : sB, coarse = sA > sB ? sB : sA;
    if (coarse <= 0 || fine % coarse != 0) {
      RAISE(err::kSegmentRatio);
      return;
    }
    const int failed = sA > sB ? ATTSIDES(A, IA, sA, sB, pathA, pathB, ref)
                               : ATTSIDES(A, IA, sB, sA, pathB, pathA, ref);
    if (failed != 0) return;
  }
  // Tied points name the groups that hold their masters now (merges free groups).
  for (int32_t r = mp.iatpnt; r != 0; r = IA[r + atw::LINK]) {
    if (IA[r + atw::SLAVE] == 0) continue;
    IA[r + atw::G1] = ATTFIND(A, IA, IA[r + atw::M1]);
    IA[r + atw::G2] = ATTFIND(A, IA, IA[r + atw::M2]);
  }
}

// A new AttachMember in front of the list at `head`; false when memory ran out.
bool AddMember(Real* A, int32_t* IA, int32_t& head, int32_t gp) {
  int32_t m = 0;
  GETMEM(A, IA, amw::SIZE, m);
  if (ERRFLG()) return false;
  IA[m + amw::LINK] = head;
  IA[m + amw::GP] = gp;
  head = m;
  return true;
}

}  // namespace

// Distance between the current positions of two grid points (GPINDEX offsets).
static double ATTDIST(Real* A, int32_t*, int32_t ga, int32_t gb) {
  const int32_t a = GPRECOF(ga), b = GPRECOF(gb);
  const double dx = (double(A[b + gw::X]) + A[b + gw::XLS]) - (double(A[a + gw::X]) + A[a + gw::XLS]);
  const double dy = (double(A[b + gw::Y]) + A[b + gw::YLS]) - (double(A[a + gw::Y]) + A[a + gw::YLS]);
  return std::sqrt(dx * dx + dy * dy);
}

// The last record of a chain linked through word `link`.
static int32_t ATTLAST(Real*, int32_t* IA, int32_t rec, int32_t link) {
  if (rec == 0) return 0;
  while (IA[rec + link] != 0) rec = IA[rec + link];
  return rec;
}

int32_t ATTFIND(Real*, int32_t* IA, int32_t gp) {
  for (int32_t r = mp.iatpnt; r != 0; r = IA[r + atw::LINK]) {
    for (int32_t m = IA[r + atw::MEMBERS]; m != 0; m = IA[m + amw::LINK])
      if (IA[m + amw::GP] == gp) return r;
  }
  return 0;
}

// Moves the members of group f in front of those of g and frees f.
static void ATTMERGE(Real* A, int32_t* IA, int32_t f, int32_t g) {
  int32_t prev = 0, r = mp.iatpnt;
  while (r != 0 && r != f) {
    prev = r;
    r = IA[r + atw::LINK];
  }
  if (r == 0) return;
  if (prev == 0)
    mp.iatpnt = IA[f + atw::LINK];
  else
    IA[prev + atw::LINK] = IA[f + atw::LINK];
  const int32_t last = ATTLAST(A, IA, IA[f + atw::MEMBERS], amw::LINK);
  if (last != 0) {
    IA[last + amw::LINK] = IA[g + atw::MEMBERS];
    IA[g + atw::MEMBERS] = IA[f + atw::MEMBERS];
  }
  FREEMEM(A, IA, atw::SIZE, f);
}

// Attaches the grid points of two BoundaryPathNodes; 1 when an allocation failed.
static int ATTPAIR(Real* A, int32_t* IA, int32_t a, int32_t b, double refLength) {
  const int32_t ga = NodeGp(IA, a), gb = NodeGp(IA, b);
  if (refLength > 0.0 && ATTDIST(A, IA, ga, gb) / refLength > 0.0001) {
    PAGELINE(" Warning! grid-points (" + ff::I(IA[a + bpn::I], 3) + "," + ff::I(IA[a + bpn::J], 3) +
             ") and (" + ff::I(IA[b + bpn::I], 3) + "," + ff::I(IA[b + bpn::J], 3) +
             ") are not touching");
    PAGEBLNK();
  }
  const int32_t fa = ATTFIND(A, IA, ga), fb = ATTFIND(A, IA, gb);
  if (fa != 0 && fb != 0) {
    if (fa != fb) ATTMERGE(A, IA, fa, fb);
  } else if (fa != 0 || fb != 0) {
    const int32_t g = fa != 0 ? fa : fb;
    if (!AddMember(A, IA, IA[g + atw::MEMBERS], fa != 0 ? gb : ga)) return 1;
  } else {
    int32_t g = 0;
    GETMEM(A, IA, atw::SIZE, g);
    if (ERRFLG()) return 1;
    int32_t head = 0;
    // A grid point attached to itself is one member, not two.
    if ((gb != ga && !AddMember(A, IA, head, gb)) || !AddMember(A, IA, head, ga)) {
      const ErrorState kept = errs;
      errs.ierflg = 0;
      FREELIST(A, IA, head, amw::SIZE, amw::LINK);
      FREEMEM(A, IA, atw::SIZE, g);
      errs = kept;
      return 1;
    }
    IA[g + atw::MEMBERS] = head;
    IA[g + atw::LINK] = mp.iatpnt;
    mp.iatpnt = g;
  }
  PAGECLR();
  return 0;
}

// Groups every k-th node of the fine path (k = sF / sC) with the coarse path's nodes and
// ties the nodes between; 1 when an allocation failed.
static int ATTSIDES(Real* A, int32_t* IA, int32_t sF, int32_t sC, int32_t fine, int32_t coarse,
                    double refLength) {
  const int32_t k = sF / sC;
  int32_t f = fine, c = coarse;
  while (f != 0 && c != 0) {
    if (ATTPAIR(A, IA, f, c, refLength) != 0) return 1;
    if (IA[f + bpn::LINK] == 0) break;
    const int32_t grouped = f;
    f = IA[f + bpn::LINK];
    for (int32_t n = 1; n < k && f != 0; ++n, f = IA[f + bpn::LINK]) {
      PUSHINT(A, IA, f);
      if (ERRFLG()) return 1;
    }
    c = IA[c + bpn::LINK];
    while (aps.istkpt != 0) {
      const int32_t node = POPINT(A, IA);
      int32_t r = 0;
      GETMEM(A, IA, atw::SIZE, r);
      if (ERRFLG()) {
        while (aps.istkpt != 0) POPINT(A, IA);
        return 1;
      }
      IA[r + atw::SLAVE] = NodeGp(IA, node);
      IA[r + atw::M1] = NodeGp(IA, grouped);
      IA[r + atw::M2] = f != 0 ? NodeGp(IA, f) : 0;
      IA[r + atw::LINK] = mp.iatpnt;
      mp.iatpnt = r;
    }
  }
  return 0;
}

void ATTCMD(Real* A, int32_t* IA) {
  if (TOKEN(2).empty()) return;
  if (ISHELP(2)) {
    tok.lstarg = 2;
    DICTHELP(kAside, 2, 1);
    DICTHELP(kBside, 2, 0);
    DICTHELP(kLong, 2, 0);
    tok.nomore = 0;
    tok.badtok = 0;
    return;
  }
  CLRERR();
  if (!Matches(kAside, 2)) {
    tok.lstarg = 1;
    RAISE(err::kBadKeyword);
    return;
  }
  int k = 3;
  int32_t pathA = 0, pathB = 0;
  if (ReadSide(A, IA, k, pathA)) {
    int n = 0;
    KWMATCH(kBside, k, n);
    if (tok.nomore) {
      RAISE(err::kMissingParameter);
    } else if (tok.badtok) {
      RAISE(err::kBadKeyword);
    } else {
      ++k;
      if (ReadSide(A, IA, k, pathB)) Attach(A, IA, pathA, pathB);
    }
    tok.nomore = 0;
    tok.badtok = 0;
  }
  // The paths go back to the free store whatever happened; the pending error is kept.
  const ErrorState kept = errs;
  errs.ierflg = 0;
  if (pathA != 0) FREELIST(A, IA, pathA, bpn::SIZE, bpn::LINK);
  if (pathB != 0) FREELIST(A, IA, pathB, bpn::SIZE, bpn::LINK);
  errs = kept;
}
