// Element-data tables of PRINT STRUCTURE and the pile and hinge listings of PRINT.
#include <cstdint>
#include <string>

#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/pager.h"
#include "records/structrec.h"
#include "records/gpb.h"
#include "structure/strcmd.h"
#include "structure/structure.h"

namespace {

using ff::I;

// Prints the element-data tables of PRINT STRUCTURE and the pile and hinge listings, reading
// records straight out of the shared A and IA arrays, where list links are array offsets and 0
// ends a list. The PREL entry points pick a kind and hand it to Table, which walks the element
// list, filters with Listed and builds rows from RowHead plus formatted values. PRPILE and PRHINGE
// walk the element and node lists themselves. Head reads the block at mp.istpnt without testing
// it, so callers must return first when that offset is 0.
int32_t Head(const int32_t* IA, int w) { return IA[mp.istpnt + w]; }
int32_t Number(const int32_t* IA, int32_t node) { return node != 0 ? IA[node + sn::NUMBER] : 0; }

std::string E1(double v) { return ff::E(v, 11, 3, 1); }
std::string E0(double v, int d = 3) { return ff::E(v, 11, d); }

// The record offset kept on the element is used when it is set; otherwise the property number is
// looked up with SELPFIND.
int32_t PropRec(Real* A, int32_t* IA, int32_t e) {
  const int32_t p = IA[e + se::PROPREC];
  return p != 0 ? p : SELPFIND(A, IA, IA[e + se::PROPNO]);
}

// A missing record or a zero spacing counts as 1, so multiplying by the result leaves a force
// unchanged.
double Spacing(const Real* A, int32_t p) {
  return p != 0 && A[p + spw::SPACING] != 0 ? double(A[p + spw::SPACING]) : 1.0;
}

const std::string kLead = "   Elem ID Nod1 Nod2  Prop";

// Number, structure ID, end nodes, property and kind label of an element row.
std::string RowHead(const int32_t* IA, int32_t e, int32_t id, const char* label) {
  // The property number is six wide and has no separating blank; the widths must stay in step with
  // kLead.
  return "   " + I(IA[e + se::NUMBER], 4) + " " + I(id, 2) + " " + I(Number(IA, IA[e + se::END1]), 4) +
         " " + I(Number(IA, IA[e + se::END2]), 4) + I(IA[e + se::PROPNO], 6) + " " + label;
}

enum class Kind { kBeam, kCable, kPile, kBolt, kLiner, kStrip };

// Beam and cable rows are chosen by family alone, so liners, which are beams with a subtype, also
// appear in the beam table. Plain piles need subtype 0, which keeps rockbolts and strips out.
bool Listed(const int32_t* IA, int32_t e, Kind k) {
  const int32_t f = IA[e + se::FAMILY], s = IA[e + se::SUBTYPE];
  switch (k) {
    case Kind::kBeam: return f == ef::BEAM;
    case Kind::kCable: return f == ef::CABLE;
    case Kind::kPile: return f == ef::PILE && s == 0;
    case Kind::kBolt: return f == ef::PILE && s == est::ROCKBOLT;
    case Kind::kLiner: return f == ef::BEAM && s == est::LINER;
    default: return f == ef::PILE && s == est::STRIP;
  }
}

void Table(Real* A, int32_t* IA, Kind k, int unit) {
  if (mp.istpnt == 0) return;
  // STRUCID runs before the rows ask STRUCNUM for structure numbers.
  STRUCID(A, IA);
  if (Head(IA, stb::ELEMS) == 0) return;
  static const char* kLabel[] = {" beam", "cable", " pile", "rbolt", "liner", "strip"};
  // The labels are indexed by the enum value, so their order must follow Kind.
  const char* label = kLabel[static_cast<int>(k)];
  std::string mid = "          F-shear";
  if (k == Kind::kBolt || k == Kind::kStrip) mid = " Type    F-shear";
  if (k == Kind::kLiner) mid = " Type     F-shear";
  PAGELINE(" ");
  PAGELINE("  Structural element data ...");
  PAGELINE(kLead + mid + "    F-axial      Mom-1      Mom-2     strain");
  // Stored forces and moments are multiplied by the spacing unless unit is set. With spacing 2, a
  // stored shear of 1500 prints as 3000, or as 1500 with unit. Strips are left as stored, and
  // strain is not scaled for any kind.
  const bool scaled = unit == 0 && k != Kind::kStrip;
  for (int32_t e = Head(IA, stb::ELEMS); e != 0; e = IA[e + se::LINK]) {
    if (!Listed(IA, e, k)) continue;
    const double f = scaled ? Spacing(A, PropRec(A, IA, e)) : 1.0;
    PAGELINE(RowHead(IA, e, STRUCNUM(IA[e + se::NUMBER]), label) + E1(A[e + se::SHEAR] * f) +
             E1(A[e + se::AXIAL] * f) + E1(A[e + se::MOM1] * f) + E1(A[e + se::MOM2] * f) +
             E1(A[e + se::STRAIN]));
  }
  // Liners get a second table over the same elements with the two yield flags as integers.
  if (k != Kind::kLiner) return;
  PAGELINE(" ");
  PAGELINE(kLead + " Type      Fail-1     Fail-2");
  for (int32_t e = Head(IA, stb::ELEMS); e != 0; e = IA[e + se::LINK]) {
    if (!Listed(IA, e, k)) continue;
    PAGELINE(RowHead(IA, e, STRUCNUM(IA[e + se::NUMBER]), label) + I(IA[e + se::YIELD1], 11) +
             I(IA[e + se::YIELD2], 11));
  }
}

}  // namespace

void PRELBEAM(Real* A, int32_t* IA, int unit) { Table(A, IA, Kind::kBeam, unit); }
void PRELCAB(Real* A, int32_t* IA, int unit) { Table(A, IA, Kind::kCable, unit); }
void PRELPILE(Real* A, int32_t* IA, int unit) { Table(A, IA, Kind::kPile, unit); }
void PRELBOLT(Real* A, int32_t* IA, int unit) { Table(A, IA, Kind::kBolt, unit); }
void PRELLIN(Real* A, int32_t* IA, int unit) { Table(A, IA, Kind::kLiner, unit); }
// The 0 has no effect, since Table does not scale strips.
void PRELSTR(Real* A, int32_t* IA) { Table(A, IA, Kind::kStrip, 0); }

// No family filter is applied: every element is listed, with its family as the label and structure
// ID 0, because STRUCID is not run here.
void PRPILE(Real* A, int32_t* IA) {
  if (mp.istpnt == 0) return;
  PAGELINE(" ");
  PAGELINE("  Pile element data ...");
  PAGELINE(kLead + "          F-shear    F-axial      Mom-1      Mom-2");
  static const char* kFamily[] = {"     ", " beam", "cable", " pile"};
  for (int32_t e = Head(IA, stb::ELEMS); e != 0; e = IA[e + se::LINK]) {
    const int32_t f = IA[e + se::FAMILY];
    // A family outside 1 to 3 falls back to the blank label at index 0, which keeps the lookup
    // inside the array.
    PAGELINE(RowHead(IA, e, 0, kFamily[f >= 1 && f <= 3 ? f : 0]) + E1(A[e + se::SHEAR]) +
             E1(A[e + se::AXIAL]) + E1(A[e + se::MOM1]) + E1(A[e + se::MOM2]));
  }
  PAGELINE(" ");
  PAGELINE("  Pile node data ...");
  PAGELINE("   Node Code S-s N-s          X          Y    Shear F    Norm. F");
  for (int32_t n = Head(IA, stb::NODES); n != 0; n = IA[n + sn::LINK]) {
    const int32_t p = IA[n + sn::NPROP];
    // Spring forces are multiplied by the spacing of the node's own property record, or by 1 when
    // the node has none. The element forces above are printed as stored.
    const double s = p != 0 ? double(A[p + spw::SPACING]) : 1.0;
    PAGELINE("  " + I(IA[n + sn::NUMBER], 5) + I(IA[n + sn::KIND], 5) + " " +
             I(IA[n + sn::SSTATE], 3) + " " + I(IA[n + sn::NSTATE], 3) + E0(A[n + sn::X]) +
             E0(A[n + sn::Y]) + E0(A[n + sn::SFORCE] * s) + E0(A[n + sn::NFORCE] * s));
  }
}

void PRHINGE(Real* A, int32_t* IA) {
  if (mp.istpnt == 0) return;
  PAGELINE(" ");
  PAGELINE("  Hinge element data ...");
  PAGELINE("   Elem Nod1 Nod2 Pnt1 Pnt2       Mom-1       Mom-2");
  for (int32_t e = Head(IA, stb::ELEMS); e != 0; e = IA[e + se::LINK]) {
    if (IA[e + se::HINGE] != 1) continue;
    PAGELINE("   " + I(IA[e + se::NUMBER], 4) + " " + I(Number(IA, IA[e + se::END1]), 4) + " " +
             I(Number(IA, IA[e + se::END2]), 4) + " " + I(IA[e + se::JSIDE1], 4) + " " +
             I(IA[e + se::JSIDE2], 4) + " " + E0(A[e + se::MOM1], 4) + " " +
             E0(A[e + se::MOM2], 4));
  }
  PAGELINE(" ");
  PAGELINE("  Hinge node data ...");
  PAGELINE("   Node   prop   hind        Momi   srv");
  for (int32_t n = Head(IA, stb::NODES); n != 0; n = IA[n + sn::LINK]) {
    if (IA[n + sn::JOINT] <= 0) continue;
    const int32_t p = IA[n + sn::NPROP];
    PAGELINE("  " + I(IA[n + sn::NUMBER], 5) + "  " + I(p != 0 ? IA[p + spw::NUMBER] : 0, 5) +
             "  " + I(IA[n + sn::JOINT], 5) + " " + E0(A[n + sn::JMOMENT]) + " " +
             ff::F(A[n + sn::JDIR], 5, 0));
  }
  PAGELINE(" ");
  PAGELINE("       Avela       Avelb       Adisa       Adisb");
  // This pass uses the same filter and order as the one above. Its rows carry no node number, so
  // they are matched to the hinge nodes by position.
  for (int32_t n = Head(IA, stb::NODES); n != 0; n = IA[n + sn::LINK]) {
    if (IA[n + sn::JOINT] <= 0) continue;
    PAGELINE(" " + E0(A[n + sn::RVEL], 4) + " " + E0(A[n + sn::RVEL2], 4) + " " +
             E0(A[n + sn::ROT], 4) + " " + E0(A[n + sn::ROT2], 4));
  }
  PAGECLR();
}
