// Structural set-up before stepping: property records of the elements, sections, strip
// equivalents, self-weight, host zones and hinge joints.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "flow/flow.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/pager.h"
#include "grid/prop.h"
#include "grid/recaddr.h"
#include "records/gridrec.h"
#include "records/structrec.h"
#include "records/gpb.h"
#include "structure/selforce.h"
#include "structure/structure.h"

namespace {

// Prepares the structural records so that SELSTEP can use them. SELSETUP first deals with the host
// zones of the nodes, then the sections and strip equivalents, then resets the node sums, and
// finally walks the elements to check their properties and add their weight and area. This order
// matters: strip stiffness reads host indices, and the element checks read areas that the strip
// conversion writes. Supports and, in hinge mode, joints come last. A bad property raises an error
// and returns at once, leaving the later elements unprocessed.
int32_t Head(const int32_t* IA, int w) { return IA[mp.istpnt + w]; }

// Stiffness (K + 4G/3)/h of the host zone of a strip node, h its shortest side.
double StripZoneStiffness(Real* A, int32_t* IA, int32_t i, int32_t j) {
  const int32_t zs = GPREC(i, j);
  const int32_t model = IA[zs + gw::MODEL];
  double g = 0, k = 0;
  if (model >= 0) {
    const int32_t b = IA[zs + gw::PROPS];
    // A null model or a zone without properties keeps g and k at zero, so it adds no stiffness.
    // Otherwise the first property word is taken as G and the second as K.
    if (b > 0 && model != gm::NULLMODEL) {
      g = A[b];
      k = A[b + 1];
    }
  } else {
    // Plug-in and TALO-written models give their own first two properties.
    g = ZPROPVAL(A, IA, i, j, 1);
    k = ZPROPVAL(A, IA, i, j, 2);
  }
  // ZCORNERS fills the shared zcd that the loop below reads.
  ZCORNERS(A, IA, zs);
  double h = 1.0e20;
  for (int c = 0; c < 4; ++c) {
    const int d = (c + 1) % 4;
    const double dx = zcd.x[d] - zcd.x[c], dy = zcd.y[d] - zcd.y[c];
    const double l2 = dx * dx + dy * dy;
    // Sides of length 0.001 or less are skipped, so two coinciding corners do not give h = 0 and a
    // division by zero. With K = 200, G = 150 and h = 0.5 the result is (200 + 200) / 0.5 = 800.
    if (l2 > 1.0e-6) h = std::min(h, std::sqrt(l2));
  }
  return (k + 4.0 * g / 3.0) / h;
}

}  // namespace

void SELERRLN(const int32_t* IA, int32_t elem) {
  PAGELINE(" Structural element" + ff::I(IA[elem + se::NUMBER], 5) + " ...");
}

double SELEI(const Real* A, const int32_t* IA, int32_t elem, int32_t prop) {
  if (IA[elem + se::FAMILY] == ef::CABLE || prop == 0) return 0.0;
  return double(A[prop + spw::E]) * A[prop + spw::I];
}

// Set-up pieces: strip equivalents, half the self-weight of an element to each end node,
// hinge joints.
static void SELGLINK(Real* A, int32_t* IA) {
  // One maximum over all hosted strip nodes serves every strip property, whichever property the
  // node itself uses.
  double smax = 0;
  for (int32_t n = Head(IA, stb::NODES); n != 0; n = IA[n + sn::LINK]) {
    if (IA[n + sn::KIND] != nt::PILE || IA[n + sn::OVERRIDE] != nov::STRIP) continue;
    const int32_t i = IA[n + sn::GPI], j = IA[n + sn::GPJ];
    if (i == 0 && j == 0) continue;
    smax = std::max(smax, StripZoneStiffness(A, IA, i, j));
  }
  for (int32_t p = Head(IA, stb::PROPS); p != 0; p = IA[p + spw::LINK]) {
    const double c = A[p + spw::CALWIDTH];
    // A zero CALWIDTH marks a property that has no strip data to convert, and it is left as it is.
    if (c == 0) continue;
    const double n = A[p + spw::NSTRIPS];
    auto put = [&](int w, double v) { A[p + w] = static_cast<Real>(v); };
    // Spreads NSTRIPS strips over the width c: 4 strips of 0.05 by 0.004 over c = 1 give an area
    // of 0.0008 and, below, a perimeter of 0.4. The inputs are separate words, so repeating the
    // set-up gives the same values.
    put(spw::AREA, A[p + spw::STRWIDTH] * double(A[p + spw::STRTHICK]) * n / c);
    put(spw::PERIMETER, 2.0 * n * A[p + spw::STRWIDTH] / c);
    put(spw::YIELD, n * A[p + spw::STRYIELD] / c);
    put(spw::YCOMP, n * A[p + spw::STRYCOMP] / c);
    put(spw::KBOND, n * A[p + spw::STRKBOND] / c);
    put(spw::SBOND, n * A[p + spw::STRSBOND] / c);
    put(spw::NCOHESION, 1.0e20);
    put(spw::I, 0.0);
    // The normal stiffness is ten times the stiffest host zone, and zero when no strip node has a
    // host.
    put(spw::KN, 10.0 * smax);
  }
}

static void SELGRAV(Real* A, int32_t* IA, int32_t n1, int32_t n2, int32_t prop) {
  (void)IA;
  auto pos = [&](int32_t n, double& x, double& y) {
    x = A[n + sn::X];
    y = A[n + sn::Y];
    // Weight follows the initial length: in large strain the displacements are taken off, so
    // stretching an element does not add mass.
    if (sc.ilarge != 0) {
      x -= A[n + sn::XDISP];
      y -= A[n + sn::YDISP];
    }
  };
  double x1, y1, x2, y2;
  pos(n1, x1, y1);
  pos(n2, x2, y2);
  const double l0 = std::hypot(x2 - x1, y2 - y1);
  const double s = A[prop + spw::SPACING] != 0 ? double(A[prop + spw::SPACING]) : 1.0;
  // Length 2, density 2000, spacing 2 and area 0.01 give w = 0.5 * 2 * 1000 * 0.01 = 10, which
  // each end node receives times gravity.
  const double w = 0.5 * l0 * (A[prop + spw::DENSITY] / s) * A[prop + spw::AREA];
  for (const int32_t n : {n1, n2}) {
    A[n + sn::XLOAD] = static_cast<Real>(A[n + sn::XLOAD] + w * mset.gravx);
    A[n + sn::YLOAD] = static_cast<Real>(A[n + sn::YLOAD] + w * mset.gravy);
  }
}

static void SELJOINT(Real* A, int32_t* IA) {
  const int32_t elems = Head(IA, stb::ELEMS), nodes = Head(IA, stb::NODES);
  auto hinged = [&](int32_t e) {
    return IA[e + se::FAMILY] != ef::CABLE && IA[e + se::HINGE] == 1;
  };
  for (int32_t e = elems; e != 0; e = IA[e + se::LINK]) {
    IA[e + se::JSIDE1] = IA[e + se::JSIDE2] = 0;
    if (IA[e + se::FAMILY] == ef::CABLE) continue;
    for (const int32_t n : {IA[e + se::END1], IA[e + se::END2]}) {
      // JTEMP1 counts the non-cable element ends at the node and JTEMP2 the hinged ones. Both must
      // start at zero, which the last loop of this function ensures for the next call.
      A[n + sn::JTEMP1] = static_cast<Real>(A[n + sn::JTEMP1] + 1);
      if (IA[e + se::HINGE] == 1) A[n + sn::JTEMP2] = static_cast<Real>(A[n + sn::JTEMP2] + 1);
    }
  }
  // Joints are rebuilt: a node is one when exactly two non-cable elements meet there, both
  // hinged, and it is neither pinned nor fixed in rotation; a yielded joint stays yielded
  // only while the node qualifies.
  for (int32_t n = nodes; n != 0; n = IA[n + sn::LINK]) {
    const bool joint = A[n + sn::JTEMP1] == 2 && A[n + sn::JTEMP2] == 2 &&
                       IA[n + sn::FIXR] < 1 && IA[n + sn::PIN] < 1;
    IA[n + sn::JOINT] = joint ? (IA[n + sn::JOINT] == 2 ? 2 : 1) : 0;
    // Words 19 and 53 mark the sides taken below (cleared again at the end).
    A[n + sn::MOMENT] = A[n + sn::MOMENT2] = 0;
  }
  for (int32_t e = elems; e != 0; e = IA[e + se::LINK]) {
    if (!hinged(e)) continue;
    for (int end = 1; end <= 2; ++end) {
      const int32_t n = IA[e + (end == 1 ? se::END1 : se::END2)];
      if (IA[n + sn::JOINT] < 1) continue;
      // End 1 prefers MOMENT and end 2 prefers MOMENT2, falling back to the other when taken. In a
      // chain, end 2 of one element gets MOMENT2 and end 1 of the next gets MOMENT; if two ends 1
      // meet, the second gets MOMENT2.
      const int first = end == 1 ? sn::MOMENT : sn::MOMENT2;
      const int second = end == 1 ? sn::MOMENT2 : sn::MOMENT;
      int side = 0;
      if (A[n + first] == 0)
        side = first;
      else if (A[n + second] == 0)
        side = second;
      if (side == 0) {
        IA[n + sn::JOINT] = 0;
        continue;
      }
      A[n + side] = 1;
      // The word offset itself is stored as the side; the step compares it with sn::MOMENT2 to
      // choose the rotation and moment words.
      IA[e + (end == 1 ? se::JSIDE1 : se::JSIDE2)] = side;
    }
  }
  for (int32_t n = nodes; n != 0; n = IA[n + sn::LINK]) {
    A[n + sn::JTEMP1] = A[n + sn::JTEMP2] = 0;
    // The marks must not survive, since the step adds real moments to these same words.
    A[n + sn::MOMENT] = A[n + sn::MOMENT2] = 0;
  }
}

void SELSETUP(Real* A, int32_t* IA) {
  if (mp.istpnt == 0) return;
  const int32_t nodes = Head(IA, stb::NODES);
  for (int32_t n = nodes; n != 0; n = IA[n + sn::LINK]) {
    const int32_t kind = IA[n + sn::KIND];
    if (kind == nt::TIED)
      IA[GPRECOF(IA[n + sn::HOST]) + gw::FLAGS] |= gf::STRUCT;
    else if (kind == nt::CABLE || kind == nt::PILE)
      SNHOST(A, IA, n);
    else if (kind == nt::FREE && cfg.itherm != 0)
      SNHOST2(A, IA, n);
  }
  SELSECT(A, IA);
  SELGLINK(A, IA);
  for (int32_t n = nodes; n != 0; n = IA[n + sn::LINK]) {
    // Sums restart from zero and loads from the user loads, so a repeated set-up does not add
    // self-weight twice.
    A[n + sn::AREA] = A[n + sn::FMEAS] = 0;
    A[n + sn::XFORCE] = A[n + sn::YFORCE] = 0;
    A[n + sn::XLOAD] = A[n + sn::XULOAD];
    A[n + sn::YLOAD] = A[n + sn::YULOAD];
  }
  for (int32_t e = Head(IA, stb::ELEMS); e != 0; e = IA[e + se::LINK]) {
    const int32_t p = SELPFIND(A, IA, IA[e + se::PROPNO]);
    const int32_t n1 = IA[e + se::END1], n2 = IA[e + se::END2];
    const int32_t fam = IA[e + se::FAMILY], sub = IA[e + se::SUBTYPE];
    if (p == 0) {
      SELERRLN(IA, e);
      RAISE(err::kNoStructProps);
      return;
    }
    // A dynamic run needs density from every property in use; otherwise zero density just means no
    // self-weight.
    if (A[p + spw::DENSITY] == 0 && cfg.idynon != 0) {
      RAISE(err::kStructZeroDensity);
      return;
    }
    if (A[p + spw::SPACING] == 0) A[p + spw::SPACING] = 1;
    // A node keeps the first property it is given; SELSTEP takes thermal expansion from it.
    for (const int32_t n : {n1, n2})
      if (IA[n + sn::NPROP] == 0) IA[n + sn::NPROP] = p;
    IA[e + se::PROPREC] = p;
    // Written as a negated comparison so that a NaN is rejected along with zero and negative
    // values.
    if (!(A[p + spw::E] > 0)) {
      SELERRLN(IA, e);
      RAISE(err::kNoStructProps);
      return;
    }
    // The property's bending stiffness; a cable takes none of it (SELEI).
    A[p + spw::EI] = static_cast<Real>(double(A[p + spw::E]) * A[p + spw::I]);
    // A liner without a thickness takes its section height, and fails if that is not positive
    // either.
    if (fam == ef::BEAM && sub == est::LINER && !(A[p + spw::THICKNESS] > 0)) {
      if (A[p + spw::HEIGHT] > 0) {
        A[p + spw::THICKNESS] = A[p + spw::HEIGHT];
      } else {
        SELERRLN(IA, e);
        RAISE(err::kShotcreteThickness);
        return;
      }
    }
    // A zero perimeter is an error just where a friction value is set, and which friction counts
    // depends on the element type: strips and cables test SFRICTION alone.
    const bool noPerimeter = A[p + spw::PERIMETER] == 0;
    const bool sfric = A[p + spw::SFRICTION] != 0, nfric = A[p + spw::NFRICTION] != 0;
    if (fam == ef::PILE && noPerimeter) {
      if (sub == est::ROCKBOLT && (sfric || nfric)) {
        RAISE(err::kBoltZeroPerimeter);
        return;
      }
      if (sub == est::STRIP && sfric) {
        RAISE(err::kStripZeroPerimeter);
        return;
      }
      if (sub != est::ROCKBOLT && sub != est::STRIP && (sfric || nfric)) {
        RAISE(err::kPileZeroPerimeter);
        return;
      }
    }
    if (fam == ef::CABLE && noPerimeter && sfric) {
      RAISE(err::kCableZeroPerimeter);
      return;
    }
    if (!(A[p + spw::AREA] > 0)) {
      SELERRLN(IA, e);
      RAISE(err::kNoStructProps);
      return;
    }
    // Comes after the spacing default and the area check, both of which feed the weight.
    if (A[p + spw::DENSITY] != 0) SELGRAV(A, IA, n1, n2, p);
    for (const int32_t n : {n1, n2})
      A[n + sn::AREA] = static_cast<Real>(A[n + sn::AREA] + A[p + spw::AREA]);
  }
  SUPPROP(A, IA);
  if (ERRFLG()) return;
  if (strset.ihinge != 0) SELJOINT(A, IA);
}
