// PRINT STRUCTURE: the summary, the node tables, the support table and the property
// tables. Lists are walked from their heads, newest record first.
#include <cmath>
#include <string>
#include <vector>

#include "frame/constants.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/pager.h"
#include "records/gpb.h"
#include "structure/strcmd.h"
#include "structure/structure.h"

namespace {

using ff::E;
using ff::I;

// Carries out PRINT STRUCTURE: PRSTRUC reads the keywords after the command and sends control to
// the summary, a node table, the support table, the property tables or the PREL element tables.
// The index k is shared with the caller and steps past each word recognised. The printers walk
// linked lists in A and IA by offset, with 0 as the end, and send finished lines to PAGELINE.
// Property tables pair fixed headings with a row function, after SELSECT has refreshed the derived
// section values. Printing is not purely reading: zero spacings and section values are written
// back to the records.
std::string E1(double v, int w, int d) { return E(v, w, d, 1); }

// Gives 0 when there is no structure block, so a list loop started from it simply does not run.
int32_t Head(const int32_t* IA, int word) { return mp.istpnt != 0 ? IA[mp.istpnt + word] : 0; }

// Turns a node offset into its user number; offset 0 prints as number 0.
int32_t Number(const int32_t* IA, int32_t node) { return node != 0 ? IA[node + sn::NUMBER] : 0; }

// ---- Summary ------------------------------------------------------------------------

void Summary(Real*, int32_t* IA) {
  if (mp.istpnt == 0) return;
  int32_t nodes = 0, beams = 0, liners = 0, cables = 0, bolts = 0, strips = 0, piles = 0,
          supports = 0;
  for (int32_t n = Head(IA, stb::NODES); n != 0; n = IA[n + sn::LINK]) ++nodes;
  for (int32_t e = Head(IA, stb::ELEMS); e != 0; e = IA[e + se::LINK]) {
    const int32_t f = IA[e + se::FAMILY], st = IA[e + se::SUBTYPE];
    // A liner has a nonzero subtype and is therefore not counted as a beam as well. Cables are
    // counted whatever their subtype, and piles need subtype 0 so that rockbolts and strips stay
    // apart.
    if (f == ef::BEAM && st == 0) ++beams;
    if (st == est::LINER) ++liners;
    if (f == ef::CABLE) ++cables;
    if (st == est::ROCKBOLT) ++bolts;
    if (st == est::STRIP) ++strips;
    if (f == ef::PILE && st == 0) ++piles;
  }
  // The outer loop follows the supports and the inner one the sub-elements chained from each,
  // beginning with the support itself. A support with two further sub-elements adds 3 to the
  // count.
  for (int32_t s = Head(IA, stb::SUPPORTS); s != 0; s = IA[s + sup::LINK])
    for (int32_t g = s; g != 0; g = IA[g + sup::NEXTSUB]) ++supports;
  PAGELINE("Structural Information Summary:");
  PAGELINE("  Nodes Present            : " + I(nodes, 3));
  PAGELINE("  Beam Elements Present    : " + I(beams, 3));
  PAGELINE("  Liner Elements Present   : " + I(liners, 3));
  PAGELINE("  Cable Elements Present   : " + I(cables, 3));
  PAGELINE("  Rockbolt Elements Present: " + I(bolts, 3));
  PAGELINE("  Strip Elements Present   : " + I(strips, 3));
  PAGELINE("  Pile Elements Present    : " + I(piles, 3));
  PAGELINE("  Support Elements Present : " + I(supports, 3));
  PAGELINE("  Available Keywords for PRINT STRUCT are :");
  PAGELINE("    NODE, BEAM, LINER, CABLE, ROCKBOLT, PILE, ");
  PAGELINE("    STRIP, SUPPORT and PROPERTY");
}

// ---- Nodes --------------------------------------------------------------------------

void NodeSummary(int32_t* IA) {
  static const char* const kTypes[7] = {
      "  Type 1 (Free)       :", "  Type 2 (Beam)       :", "  Type 3 (Cable)      :",
      "  Type 4 (Pile)       :", "  Type 5 (Rockbolt)   :", "  Type 6 (Liner)      :",
      "  Type 7 (Strip)      :"};
  // Eight slots let the type number index directly; slot 0 stays unused.
  int32_t count[8] = {};
  for (int32_t n = Head(IA, stb::NODES); n != 0; n = IA[n + sn::LINK]) {
    // A nonzero override replaces the node's own kind. A node of kind 2 with override 6 is counted
    // as type 6.
    const int32_t t = IA[n + sn::OVERRIDE] != 0 ? IA[n + sn::OVERRIDE] : IA[n + sn::KIND];
    // A type outside 1 to 7 is left out, so the counts can add up to less than the number of
    // nodes. The test also protects the array index.
    if (t >= 1 && t <= 7) ++count[t];
  }
  PAGELINE("Structural Nodes Summary...");
  for (int t = 1; t <= 7; ++t) PAGELINE(std::string(kTypes[t - 1]) + I(count[t], 4));
  PAGELINE(" Available Keywords: POSITION, INFORMATION, SPRING,");
  PAGELINE("                     HINGE, and SLAVE");
}

void NodePositions(Real* A, int32_t* IA) {
  PAGELINE("Node      X           Y         X-Dis       Y-Dis       X-Vel       Y-Vel");
  PAGELINE("---- ----------- ----------- ----------- ----------- ----------- -----------");
  for (int32_t n = Head(IA, stb::NODES); n != 0; n = IA[n + sn::LINK]) {
    std::string s = I(IA[n + sn::NUMBER], 4);
    // Six columns of 12 follow the four-wide node number, in the order of the heading.
    for (int w : {sn::X, sn::Y, sn::XDISP, sn::YDISP, sn::XVEL, sn::YVEL}) s += E1(A[n + w], 12, 3);
    PAGELINE(s);
  }
}

void NodeInformation(Real* A, int32_t* IA) {
  PAGELINE("Node Prop  i   j  FIX-XYR Pin   X-Load      Y-Load       Angle");
  PAGELINE("---- ---- --- ---     --- --- ----------- ----------- -----------");
  for (int32_t n = Head(IA, stb::NODES); n != 0; n = IA[n + sn::LINK]) {
    const int32_t pr = IA[n + sn::NPROP];
    const int32_t i = IA[n + sn::GPI], j = IA[n + sn::GPJ];
    std::string s = I(IA[n + sn::NUMBER], 4) + " " + I(pr != 0 ? IA[pr + spw::NUMBER] : 0, 4) + " ";
    // Grid indices are shown when both are nonzero; otherwise seven blanks, the width of two
    // three-digit numbers and a gap, hold the column.
    s += i != 0 && j != 0 ? I(i, 3) + " " + I(j, 3) : ff::X(7);
    s += ff::X(5);
    // One character is written per restraint, so the position tells which of x, y and rotation is
    // fixed: fixed in x and rotation gives an X, a blank and an X.
    for (int w : {sn::FIXX, sn::FIXY, sn::FIXR}) s += IA[n + w] == 1 ? "X" : " ";
    s += IA[n + sn::PIN] == 1 ? " yes" : "  no";
    s += E1(A[n + sn::XLOAD], 12, 3) + E1(A[n + sn::YLOAD], 12, 3);
    const double c = A[n + sn::AXCOS], sn_ = A[n + sn::AXSIN];
    // The angle needs a kind from cable upward and an axis vector that is not zero. Cosine 0 with
    // sine 1 gives 90 degrees; atan2 keeps the quadrant, so the result runs from -180 to 180.
    if (IA[n + sn::KIND] >= nt::CABLE && (c != 0 || sn_ != 0))
      s += E1(std::atan2(sn_, c) * double(rdtodg), 12, 3);
    else
      s += ff::X(12);
    PAGELINE(s);
  }
}

// Each text is six characters wide, padded with blanks, because NodeSprings relies on that width
// to line up its columns. An unknown state gives six blanks.
const char* StateText(int32_t state) {
  switch (state) {
    case 1: return "intact";
    case 2: return "yield ";
    case 3: return "none  ";
    default: return "      ";
  }
}

// Spacing of the first element (list order) that has the node at an end; 1 while that
// element has no property record.
double NodeSpacing(Real* A, int32_t* IA, int32_t n) {
  // The search runs over the element list once per node, and the first element touching the node
  // settles the result, even if others there have a different spacing.
  for (int32_t e = Head(IA, stb::ELEMS); e != 0; e = IA[e + se::LINK]) {
    if (IA[e + se::END1] != n && IA[e + se::END2] != n) continue;
    const int32_t r = IA[e + se::PROPREC];
    if (r == 0) return 1;
    // A zero spacing is replaced by 1 in the record itself, so this print changes stored data and
    // later readers see 1.
    if (A[r + spw::SPACING] == 0) A[r + spw::SPACING] = 1;
    return A[r + spw::SPACING];
  }
  return 1;
}

// Shear columns are filled for cable and pile nodes, normal columns for pile nodes alone. Forces
// are multiplied by the spacing from NodeSpacing; displacements are printed as stored.
void NodeSprings(Real* A, int32_t* IA) {
  PAGELINE("Node Shear Force Shear Disp. S Bond  Normal Fce. Normal Dsp. N Bond");
  PAGELINE("---- ----------- ----------- ------  ----------- ----------- ------");
  for (int32_t n = Head(IA, stb::NODES); n != 0; n = IA[n + sn::LINK]) {
    const int32_t t = IA[n + sn::KIND];
    const double s = NodeSpacing(A, IA, n);
    // The 31 blanks match a filled half: two numbers of 12, one blank and a six-character state.
    std::string first = ff::X(31), second = ff::X(31);
    if (t == nt::CABLE || t == nt::PILE)
      first = E1(A[n + sn::SFORCE] * s, 12, 3) + E1(A[n + sn::SDISP], 12, 3) + " " +
              StateText(IA[n + sn::SSTATE]);
    if (t == nt::PILE)
      second = E1(A[n + sn::NFORCE] * s, 12, 3) + E1(A[n + sn::NDISP], 12, 3) + " " +
               StateText(IA[n + sn::NSTATE]);
    PAGELINE(I(IA[n + sn::NUMBER], 4) + first + " " + second);
  }
}

void NodeHinges(Real* A, int32_t* IA) {
  PAGELINE("Node  Ang Disp   Ang Disp 2    Ang Vel    Ang Vel 2   Hinge   Hinge Mom");
  PAGELINE("---- ----------- ----------- ----------- ----------- ------- -----------");
  for (int32_t n = Head(IA, stb::NODES); n != 0; n = IA[n + sn::LINK]) {
    const int32_t joint = IA[n + sn::JOINT];
    // A positive joint value marks a hinge. The second rotation, second velocity, hinge state and
    // hinge moment are left blank for other nodes, since they belong to the hinge.
    const bool j = joint > 0;
    std::string s = I(IA[n + sn::NUMBER], 4) + E1(A[n + sn::ROT], 12, 3);
    s += j ? E1(A[n + sn::ROT2], 12, 3) : ff::X(12);
    s += E1(A[n + sn::RVEL], 12, 3);
    s += j ? E1(A[n + sn::RVEL2], 12, 3) : ff::X(12);
    s += " ";
    // Joint 1 prints as elastic and any greater value as plastic; both words have seven letters,
    // the same as the blank filler.
    s += j ? (joint == 1 ? "elastic" : "plastic") : ff::X(7);
    s += j ? E1(A[n + sn::JMOMENT], 12, 3) : ff::X(12);
    PAGELINE(s);
  }
}

// Nodes with neither slave bit set print nothing.
void NodeSlaves(Real*, int32_t* IA) {
  const auto line = [&](int32_t n, int32_t m, const char* dir) {
    // The master is stored as a record offset, so it goes through Number to give the number the
    // user knows.
    std::string s = "    Node" + I(IA[n + sn::NUMBER], 3) + " Slaved to Node" + I(Number(IA, m), 3);
    if (dir != nullptr) s += std::string(" in ") + dir;
    PAGELINE(s);
  };
  for (int32_t n = Head(IA, stb::NODES); n != 0; n = IA[n + sn::LINK]) {
    const int32_t f = IA[n + sn::SLAVE];
    const bool x = (f & sf::SLAVEX) != 0, y = (f & sf::SLAVEY) != 0;
    const int32_t mx = IA[n + sn::SLAVES], my = IA[n + sn::YMASTER];
    // One line without a direction covers both axes when they follow the same master. With x and y
    // both tied to node 4 there is one line; with x tied to 4 and y to 7 there are two, ending in
    // "in X" and "in Y".
    if (x && y && mx == my) {
      line(n, mx, nullptr);
      continue;
    }
    if (x) line(n, mx, "X");
    if (y) line(n, my, "Y");
  }
}

// ---- Supports -----------------------------------------------------------------------

void Supports(Real* A, int32_t* IA) {
  if (mp.istpnt == 0 || Head(IA, stb::SUPPORTS) == 0) return;
  PAGELINE(" ");
  PAGELINE("  Support element data ...");
  PAGELINE(ff::X(11) + "X" + ff::X(10) + "Y" + ff::X(3) + "Angle" + ff::X(5) + "Length" +
           ff::X(3) + "N. force" + ff::X(2) + "Sh. force" + ff::X(1) + "Prop");
  for (int32_t s = Head(IA, stb::SUPPORTS); s != 0; s = IA[s + sup::LINK]) {
    double x1, y1, x2, y2;
    // SUPPENDS supplies both end points, from which position, angle and length are worked out
    // below.
    SUPPENDS(A, IA, s, x1, y1, x2, y2);
    double fn = 0, fs = 0;
    // The forces of a support are spread over its chain of sub-elements, so the row shows their
    // sums.
    for (int32_t g = s; g != 0; g = IA[g + sup::NEXTSUB]) {
      fn += A[g + sup::NFORCE];
      fs += A[g + sup::SFORCE];
    }
    // The direction runs from the second end to the first. Ends (4, 3) and (0, 0) print the
    // midpoint (2, 1.5), an angle of 36.870 degrees and a length of 5.
    const double dx = x1 - x2, dy = y1 - y2;
    PAGELINE(" " + E1(0.5 * (x1 + x2), 11, 3) + E1(0.5 * (y1 + y2), 11, 3) +
             ff::F(std::atan2(dy, dx) * double(rdtodg), 8, 3) + E1(std::hypot(dx, dy), 11, 3) +
             E1(fn, 11, 3) + E1(fs, 11, 3) + I(IA[s + sup::PROPNO], 5));
  }
}

// ---- Property tables ----------------------------------------------------------------

enum Kind { kBeam = 1, kCable, kPile, kSupport, kRockbolt, kShotcrete, kLiner, kStrip };

// Whether the kind uses the property set numbered p.
bool Uses(int32_t* IA, int kind, int32_t p) {
  // Supports live in their own list and carry their own property number, so the element search
  // below does not apply to them.
  if (kind == kSupport) {
    for (int32_t s = Head(IA, stb::SUPPORTS); s != 0; s = IA[s + sup::LINK])
      if (IA[s + sup::PROPNO] == p) return true;
    return false;
  }
  // Family beam with subtype 0 is the starting choice and serves kBeam unchanged; the cases below
  // replace what differs. Subtype -1 means that any subtype will do.
  int32_t family = ef::BEAM, subtype = 0;
  switch (kind) {
    case kCable: family = ef::CABLE; subtype = -1; break;
    case kPile: family = ef::PILE; break;
    case kRockbolt: family = ef::PILE; subtype = est::ROCKBOLT; break;
    case kShotcrete:
    case kLiner: subtype = est::LINER; break;
    case kStrip: family = ef::PILE; subtype = est::STRIP; break;
    default: break;
  }
  // The first element with the wanted family and property number gives the answer through its
  // subtype; the search does not go on past it.
  for (int32_t e = Head(IA, stb::ELEMS); e != 0; e = IA[e + se::LINK])
    if (IA[e + se::FAMILY] == family && IA[e + se::PROPNO] == p)
      return subtype < 0 || IA[e + se::SUBTYPE] == subtype;
  return false;
}

using Row = std::string (*)(Real* A, int32_t* IA, int32_t r);

// One printed table: three heading lines and the function that formats what follows the four-wide
// property number. The row widths must fit the heading text, as nothing checks them against each
// other.
struct Table {
  const char* head1;
  const char* head2;
  const char* dashes;
  Row row;
};

// Friction is stored as a tangent and shown as an angle in degrees: a stored 1.0 prints as 45, and
// 0 as 0.
double Ang(const Real* A, int32_t r, int w) { return std::atan(double(A[r + w])) * double(rdtodg); }

// The words are offsets within the record and are printed in the order given, so the caller's list
// has to follow the column order of its heading.
std::string Reals(const Real* A, int32_t r, std::initializer_list<int> words, int w, int d) {
  std::string s;
  for (int k : words) s += E1(A[r + k], w, d);
  return s;
}

std::string Beam1(Real* A, int32_t*, int32_t r) {
  return Reals(A, r, {spw::AREA, spw::E, spw::I, spw::DENSITY, spw::PMOMENT, spw::THEXP,
                      spw::SPACING}, 10, 3);
}
std::string Beam2(Real* A, int32_t*, int32_t r) {
  return Reals(A, r, {spw::SYIELD, spw::SYRESID, spw::SYCOMP}, 12, 5);
}
std::string Cable1(Real* A, int32_t*, int32_t r) {
  return Reals(A, r, {spw::AREA, spw::E, spw::DENSITY, spw::YIELD, spw::YCOMP, spw::THEXP,
                      spw::SPACING}, 10, 3);
}
// The last column is text, not a number: flag value 1 prints "off", anything else "on" with a
// trailing blank to keep the width.
std::string Cable2(Real* A, int32_t* IA, int32_t r) {
  return Reals(A, r, {spw::PERIMETER, spw::KBOND, spw::SBOND}, 12, 5) +
         E1(Ang(A, r, spw::SFRICTION), 12, 5) + ff::X(5) + (IA[r + spw::SZZOFF] == 1 ? "off" : "on ");
}
std::string Pile1(Real* A, int32_t*, int32_t r) {
  return Reals(A, r, {spw::AREA, spw::E, spw::I, spw::DENSITY, spw::PMOMENT, spw::SPACING}, 12, 4);
}
// A normal tension of -1.0e30 marks a value that was not given, and the normal cohesion is shown
// in its place. The constant is cast to Real first, so that it is rounded as the stored value was
// and the equality can hold.
std::string Pile2(Real* A, int32_t*, int32_t r) {
  const double tension = A[r + spw::NTENSION];
  return Reals(A, r, {spw::PERIMETER, spw::KN, spw::NCOHESION}, 13, 5) +
         E1(Ang(A, r, spw::NFRICTION), 13, 5) +
         E1(tension == static_cast<Real>(-1.0e30) ? A[r + spw::NCOHESION] : tension, 13, 5);
}
std::string Pile3(Real* A, int32_t*, int32_t r) {
  return Reals(A, r, {spw::NGAP, spw::KBOND, spw::SBOND}, 13, 5) + E1(Ang(A, r, spw::SFRICTION), 13, 5);
}
std::string Support1(Real* A, int32_t*, int32_t r) {
  return Reals(A, r, {spw::KN, spw::YIELD, spw::SPACING}, 13, 5);
}
std::string Bolt2(Real* A, int32_t*, int32_t r) {
  return Reals(A, r, {spw::PERIMETER, spw::KN, spw::NCOHESION}, 13, 5) +
         E1(Ang(A, r, spw::NFRICTION), 13, 5);
}
// The three table references are integers. Eight digits and five blanks make up the same width of
// 13 as the real columns after them.
std::string Bolt4(Real* A, int32_t* IA, int32_t r) {
  std::string s;
  for (int w : {spw::SCTABLE, spw::SFTABLE, spw::CFTABLE}) s += I(IA[r + w], 8) + ff::X(5);
  return s + Reals(A, r, {spw::TFSTRAIN, spw::YIELD, spw::YCOMP}, 13, 5);
}
std::string Liner1(Real* A, int32_t*, int32_t r) {
  return Reals(A, r, {spw::AREA, spw::E, spw::I, spw::DENSITY, spw::THICKNESS, spw::THEXP,
                      spw::SPACING}, 10, 3);
}
std::string Liner2(Real* A, int32_t*, int32_t r) {
  return Reals(A, r, {spw::PRATIO, spw::SHAPE, spw::SYIELD, spw::SYRESID, spw::SYCOMP}, 13, 5);
}
// Width and strip count use fixed notation, each with two blanks behind it, before the two
// exponent columns.
std::string Strip1(Real* A, int32_t*, int32_t r) {
  return ff::F(A[r + spw::CALWIDTH], 8, 2) + ff::X(2) + ff::F(A[r + spw::NSTRIPS], 8, 2) +
         ff::X(2) + Reals(A, r, {spw::E, spw::DENSITY}, 10, 3);
}
std::string Strip2(Real* A, int32_t*, int32_t r) {
  return Reals(A, r, {spw::STRWIDTH, spw::STRTHICK, spw::STRYIELD, spw::STRYCOMP}, 13, 5);
}
// Both friction values are stored as tangents and go through Ang; the stiffness, cohesion and
// pressure are printed as stored.
std::string Strip3(Real* A, int32_t*, int32_t r) {
  return Reals(A, r, {spw::STRKBOND, spw::STRSBOND}, 13, 5) + E1(Ang(A, r, spw::FSTAR0), 13, 5) +
         E1(Ang(A, r, spw::FSTAR1), 13, 5) + E1(A[r + spw::SIGC0], 13, 5);
}
std::string Strip4(Real* A, int32_t* IA, int32_t r) {
  std::string s;
  for (int w : {spw::SCTABLE, spw::SFTABLE}) s += I(IA[r + w], 8) + ff::X(5);
  return s + E1(A[r + spw::TFSTRAIN], 13, 5);
}

const Table kBeam1 = {
    "Prop                                          Plastic",
    "Numb   Area        E         I      Density   Moment     ThExp   Spacing",
    "---- --------- --------- --------- --------- --------- --------- ---------", Beam1};
const Table kBeam2 = {"Prop    Tensile    Tens. Resid. Compressive",
                      "Numb   Yield Str.   Yield Str.   Yield Str.",
                      "----  -----------  -----------  ----------- ", Beam2};
const Table kCable1 = {
    "Prop                               Tensile       Compressive",
    "Numb  Area        E      Density    Yield     Yield     ThExp   Spacing",
    "---- --------- --------- --------- --------- --------- --------- ---------", Cable1};
const Table kCable2 = {"Prop                Grout       Grout       Grout",
                       "Numb  Perimeter   Stiffness   Cohesion    Friction       Szz",
                       "---- ----------- ----------- ----------- ----------- -----------", Cable2};
const Table kPile1 = {
    "Prop                                                   Plastic",
    "Numb    Area          E           I        Density     Moment     Spacing",
    "----  ----------  ----------  ----------  ----------  ---------- ----------", Pile1};
const Table kPile2 = {
    "Prop               Coup. Spr.   Coup. Spr.   Coup. Spr.   Coup. Spr.",
    "Numb   Perimeter   Norm. Stiff  Norm. Coh.   Norm. Fric.  Norm. Tens.",
    "----  -----------  -----------  -----------  -----------  -----------", Pile2};
const Table kPile3 = {"Prop  Coup. Spr.    Coup. Spr.   Coup. Spr.   Coup. Spr.",
                      "Numb   Norm. Gap   Shear Stiff  Shear Coh.   Shear Fric.",
                      "----  -----------  -----------  -----------  -----------", Pile3};
const Table kSupport1 = {"Prop    Normal     Compressive    Spacing", "Numb   Stiffness      Yield",
                         "----  -----------  ----------- -----------", Support1};
// Rockbolts share the beam headings and row function. The headings are copied from kBeam1, so that
// table has to be defined above this one.
const Table kBolt1 = {kBeam1.head1, kBeam1.head2, kBeam1.dashes, Beam1};
const Table kBolt2 = {"Prop               Coup. Spr.   Coup. Spr.   Coup. Spr.  ",
                      "Numb   Perimeter   Norm. Stiff  Norm. Coh.   Norm. Fric. ",
                      "----  -----------  -----------  -----------  ----------- ", Bolt2};
// The row function is the one for piles, because the columns are the same; a change to Pile3
// alters both tables.
const Table kBolt3 = {"Prop  Coup. Spr.   Coup. Spr.   Coup. Spr.   Coup. Spr.",
                      "Numb   Norm. Gap   Shear Stiff  Shear Coh.   Shear Fric.",
                      "----  -----------  -----------  -----------  -----------", Pile3};
const Table kBolt4 = {
    "Prop  Coup. Spr.   Coup. Spr.   Coup. Spr.     Tensile    Tensile   Compress.",
    "Numb  SCoh  Table  SFric Table  CFac Table   Fail.Strain   Yield     Yield",
    "----  -----------  -----------  -----------  ----------- -----------  -----------", Bolt4};
const Table kLiner1 = {
    "Prop                                                 ",
    "Numb   Area        E         I      Density  Thickness   ThExp   Spacing",
    "---- --------- --------- --------- --------- --------- --------- ---------", Liner1};
const Table kLiner2 = {
    "Prop   Poisson's     Shape      Tensile      Tens.Resid.  Compressive",
    "Numb   Ratio         Factor     Yield Str.   Yield Str.   Yield Str.",
    "----  -----------  -----------  -----------  -----------  -----------", Liner2};
const Table kStrip1 = {"Prop  Calcul.   No.Strips                       ",
                       "Numb   Width     /Width      E      Density  ",
                       "---- --------- --------- --------- --------- ", Strip1};
const Table kStrip2 = {"Prop   Strip       Strip         Tensile     Compress. ",
                       "Numb   Width       Thickness      Yield       Yield    ",
                       "----  ----------   ----------   ----------   ----------", Strip2};
const Table kStrip3 = {
    "Prop   Strip/Int.   Strip/Int.   Strip/Int.  Strip/Int.   Transition  ",
    "Prop   Shear Stiff  Shear Coh.   Init. Fric  Resid. Fric  Conf. Press ",
    "----  -----------  -----------  -----------  -----------  ------------", Strip3};
const Table kStrip4 = {"Prop  Strip/Int.   Strip/Int.    Tensile   ",
                       "Numb  SCoh  Table  SFric Table  Fail.Strain",
                       "----  -----------  -----------  -----------", Strip4};

void PropertyTables(Real* A, int32_t* IA, int& k) {
  // The word after k selects the kind, and k moves on when it is recognised, even if nothing is
  // printed afterwards, so the caller does not meet the same word again.
  const int kind = StrWord("beam cable pile support rockbolt shotcrete liner strip %", k + 1);
  if (kind != 0) ++k;
  if (mp.istpnt == 0 || Head(IA, stb::PROPS) == 0) return;
  // Area and moment of inertia may come from a radius or from height and width, so they are
  // refreshed before any row prints them.
  SELSECT(A, IA);
  if (kind == 0) {
    PAGELINE(" Possible Keywords are: BEAM, CABLE, PILE, SUPPORT,");
    PAGELINE(" ROCKBOLT , STRIP and LINER");
    return;
  }
  std::vector<const Table*> tables;
  switch (kind) {
    case kBeam: tables = {&kBeam1, &kBeam2}; break;
    case kCable: tables = {&kCable1, &kCable2}; break;
    case kPile: tables = {&kPile1, &kPile2, &kPile3}; break;
    case kSupport: tables = {&kSupport1}; break;
    case kRockbolt: tables = {&kBolt1, &kBolt2, &kBolt3, &kBolt4}; break;
    case kShotcrete:
    case kLiner: tables = {&kLiner1, &kLiner2}; break;
    default: tables = {&kStrip1, &kStrip2, &kStrip3, &kStrip4}; break;
  }
  const bool elements = Head(IA, stb::ELEMS) != 0;
  for (size_t t = 0; t < tables.size(); ++t) {
    // Without elements the loop ends after the first table. Supports have a single table and lose
    // nothing by this.
    if (t > 0 && !elements) break;
    PAGELINE(tables[t]->head1);
    PAGELINE(tables[t]->head2);
    PAGELINE(tables[t]->dashes);
    for (int32_t r = Head(IA, stb::PROPS); r != 0; r = IA[r + spw::LINK]) {
      // Sets not used by the chosen kind are skipped, so a heading can stand without rows.
      if (!Uses(IA, kind, IA[r + spw::NUMBER])) continue;
      // As in NodeSpacing, a zero spacing becomes 1 in the record before the row shows it.
      if (A[r + spw::SPACING] == 0) A[r + spw::SPACING] = 1;
      PAGELINE(I(IA[r + spw::NUMBER], 4) + tables[t]->row(A, IA, r));
    }
  }
}

}  // namespace

void SELSECT(Real* A, int32_t* IA) {
  for (int32_t r = Head(IA, stb::PROPS); r != 0; r = IA[r + spw::LINK]) {
    const double rad = A[r + spw::RADIUS], h = A[r + spw::HEIGHT], w = A[r + spw::WIDTH];
    // A radius takes precedence over height and width. When neither shape is complete, the stored
    // area and moment of inertia stay as they are.
    if (rad != 0) {
      // For radius 0.1 the area is about 0.0314 and the moment of inertia about 7.85e-5.
      A[r + spw::AREA] = static_cast<Real>(double(pi) * rad * rad);
      A[r + spw::I] = static_cast<Real>(double(pi) * rad * rad * rad * rad / 4);
    } else if (h != 0 && w != 0) {
      // For height 0.3 and width 0.2 the area is 0.06 and the moment of inertia 0.3 cubed times
      // 0.2 over 12, or 0.00045. The height is the cubed side, so swapping the two changes the
      // bending stiffness.
      A[r + spw::AREA] = static_cast<Real>(h * w);
      A[r + spw::I] = static_cast<Real>(h * h * h * w / 12);
    }
  }
}

void PRSTRUC(Real* A, int32_t* IA, int& k) {
  // The result is the position in this list, and the case labels below are those positions: node
  // is 1, support 5, property 6. A word added in the middle would shift the labels after it. The
  // order differs from the Kind enum, so the two numberings cannot be exchanged.
  const int word =
      StrWord("node beam cable pile support property rockbolt shotcrete liner strip %", k + 1);
  // With no known word the summary is printed and k stays where it is.
  if (word == 0) {
    Summary(A, IA);
    return;
  }
  ++k;
  switch (word) {
    case 1: {
      const int sub = StrWord("position information spring hinge slave %", k + 1);
      // The second word is consumed before the test for a structure, so k ends at the same place
      // whether or not there is anything to print.
      if (sub != 0) ++k;
      if (mp.istpnt == 0) return;
      switch (sub) {
        case 1: NodePositions(A, IA); break;
        case 2: NodeInformation(A, IA); break;
        case 3: NodeSprings(A, IA); break;
        case 4: NodeHinges(A, IA); break;
        case 5: NodeSlaves(A, IA); break;
        default: NodeSummary(IA); break;
      }
      return;
    }
    case 5: Supports(A, IA); return;
    case 6: PropertyTables(A, IA, k); return;
    default: {
      int unit = 0;
      // An optional "unit" is read for every element kind, strips included, so that it is consumed
      // in each case.
      if (StrWord("unit %", k + 1) != 0) {
        ++k;
        unit = 1;
      }
      switch (word) {
        case 2: PRELBEAM(A, IA, unit); break;
        case 3: PRELCAB(A, IA, unit); break;
        case 4: PRELPILE(A, IA, unit); break;
        case 7: PRELBOLT(A, IA, unit); break;
        case 10: PRELSTR(A, IA); break;  // strips are listed as stored, "unit" or not
        // Words 8 and 9, shotcrete and liner, both end here.
        default: PRELLIN(A, IA, unit); break;
      }
      return;
    }
  }
}
