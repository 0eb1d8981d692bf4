// Short PRINT listings: x-y tables, interfaces, attached grid points, fluid constants and
// labels. Each walks one list of the main array and changes no model data.
#include <cmath>
#include <numbers>
#include <string>

#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/pager.h"
#include "frame/tokens.h"
#include "grid/table.h"
#include "interface/attach.h"
#include "interface/interface.h"
#include "listing/listing.h"
#include "plot/label.h"
#include "records/gpb.h"

namespace {

// Prints one-line-per-record listings by following links through the main array: a link is an
// offset used with both the real view A and the integer view IA, and 0 ends the list. PRTABLE and
// PRINTFC try to read a number after their keyword; when that read fails they clear the error and
// list everything, otherwise they advance k over what they used. The other entry points take no
// arguments and go straight to their list or to global settings. Text goes out line by line
// through PAGELINE, and a completed listing ends with PAGECLR.
std::string E(double v, int w, int d) { return ff::E(v, w, d, 1); }
// Both answers are three characters wide, so the columns after them stay aligned.
std::string YesNo(bool b) { return b ? "yes" : " no"; }

// The single-precision 1E20 that starts the table extents.
constexpr double kBig = static_cast<double>(1e20f);

// Finds a table's size and extents by walking its points, since neither is read from the header. A
// table without points prints size 0 with minima of 1E20 and maxima of -1E20.
void ListAllTables(Real* A, int32_t* IA) {
  PAGELINE("   Table      Size     Min X       Max X        Min Y       Max Y", 1, 1);
  PAGELINE("   -----      ----  ----------- -----------  ----------- -----------", 1, 2);
  for (int32_t h = mp.itbpnt; h != 0; h = IA[h + tbh::LINK]) {
    // Minima start high and maxima low so that the first point replaces both: points (0,5) and
    // (2,3) give x from 0 to 2 and y from 3 to 5.
    double xmin = kBig, xmax = -kBig, ymin = kBig, ymax = -kBig;
    int32_t n = 0;
    for (int32_t p = IA[h + tbh::FIRST]; p != 0; p = IA[p + tbp::LINK]) {
      const double x = A[p + tbp::X], y = A[p + tbp::Y];
      xmin = std::min(xmin, x);
      xmax = std::max(xmax, x);
      ymin = std::min(ymin, y);
      ymax = std::max(ymax, y);
      ++n;
    }
    PAGELINE("   " + ff::I(IA[h + tbh::NUMBER], 5) + "    " + ff::I(n, 6) + "  " + E(xmin, 11, 3) +
             " " + E(xmax, 11, 3) + "  " + E(ymin, 11, 3) + " " + E(ymax, 11, 3));
  }
}

// Prints the properties of the interface at offset r, then the node list of side A and of side B.
void ListInterface(Real* A, int32_t* IA, int32_t r) {
  PAGELINE(" Interface" + ff::I(IA[r + irw::ID], 3));
  PAGELINE(" ------------");
  PAGELINE("  Friction  dilation  cohesion        ks        kn    t-bond s-b ratio glu bslp");
  const int32_t flags = IA[r + irw::FLAGS];
  // The record holds the tangent of the dilation angle, so it is turned back into degrees: a
  // stored 1 prints as 45.
  const double dil = std::atan(double(A[r + irw::TANDIL])) / (std::numbers::pi / 180.0);
  PAGELINE(E(A[r + irw::FRIC], 10, 3) + E(dil, 10, 3) + E(A[r + irw::COH], 10, 3) +
           E(A[r + irw::KS], 10, 3) + E(A[r + irw::KN], 10, 3) + E(A[r + irw::TBOND], 10, 3) +
           E(A[r + irw::SBRATIO], 10, 3) + " " + YesNo(flags & irw::GLUED) + "  " +
           YesNo(flags & irw::BSLIP));
  for (int side = 0; side < 2; ++side) {
    PAGELINE(" " + ff::X(18) + "Side-" + (side == 0 ? "A" : "B"));
    PAGELINE(" " + ff::X(18) + "------");
    // A side with no node list is reported as fixed, and the loop still goes on to the other side.
    const int32_t head = IA[r + (side == 0 ? irw::HEADA : irw::HEADB)];
    if (head == 0) {
      PAGELINE(" " + ff::X(3) + "--- fixed ---");
      continue;
    }
    const bool beam = IA[r + (side == 0 ? irw::BEAMA : irw::BEAMB)] != 0;
    PAGELINE(" " + std::string(beam ? "  node" : "  i  j") +
                 "  normal str   shear str slip bond       unit normal          length",
             1, 1);
    for (int32_t n = head; n != 0; n = IA[n + inw::NEXT]) {
      // Beam nodes have one number and grid nodes an i, j pair; 6 against 3 + 3 columns keeps the
      // stresses lined up.
      const std::string at = beam ? ff::I(IA[n + inw::I], 6)
                                  : ff::I(IA[n + inw::I], 3) + ff::I(IA[n + inw::J], 3);
      const double len = A[n + inw::LEN];
      // Stress is the nodal force over the node's length with the sign turned: a force of -20 on
      // length 4 prints 5. A zero length gives 0 instead of a division by zero.
      const double sn = len != 0.0 ? -double(A[n + inw::FN]) / len : 0.0;
      const double ss = len != 0.0 ? -double(A[n + inw::FS]) / len : 0.0;
      PAGELINE(" " + at + E(sn, 12, 3) + E(ss, 12, 3) + "  " + YesNo(IA[n + inw::SLIP] != 0) +
               "  " + YesNo(IA[n + inw::BOND] != 0) + E(A[n + inw::NX], 12, 3) +
               E(A[n + inw::NY], 12, 3) + E(len, 12, 3));
    }
  }
}

std::string GpText(int32_t offset) {
  int32_t i = 0, j = 0;
  GPIJ(offset, i, j);
  return "(" + ff::I(i, 4) + "," + ff::I(j, 4) + ")";
}

}  // namespace

void PRTABLE(Real* A, int32_t* IA, int& k) {
  int32_t n = 0;
  // Failure to read an integer is the normal way to ask for all tables, so the error is cleared
  // and k stays where it was.
  if (GETINT(A, IA, k + 1, n) != 0) {
    CLRERR();
    ListAllTables(A, IA);
    PAGECLR();
    return;
  }
  // Advanced before the search, so the number counts as consumed even if no such table exists.
  ++k;
  int32_t h = mp.itbpnt;
  while (h != 0 && IA[h + tbh::NUMBER] != n) h = IA[h + tbh::LINK];
  if (h == 0) {
    RAISE(err::kNoTable);
    return;
  }
  PAGELINE(" Table " + ff::I(n, 5), 1, 1);
  PAGELINE(" -----------", 1, 2);
  PAGELINE("        Segment       X           Y", 1, 1);
  PAGELINE("        -------  ----------- -----------", 1, 2);
  int32_t count = 0;
  for (int32_t p = IA[h + tbh::FIRST]; p != 0; p = IA[p + tbp::LINK])
    PAGELINE("      " + ff::I(++count, 6) + "     " + E(A[p + tbp::X], 11, 3) + " " +
             E(A[p + tbp::Y], 11, 3));
  PAGECLR();
}

// Takes any number of interface IDs in a row. An ID that matches nothing prints nothing and raises
// no error.
void PRINTFC(Real* A, int32_t* IA, int& k) {
  int32_t n = 0;
  if (GETINT(A, IA, k + 1, n) != 0) {
    CLRERR();
    for (int32_t r = mp.intpnt; r != 0; r = IA[r + irw::NEXT]) ListInterface(A, IA, r);
    PAGECLR();
    return;
  }
  // The first ID was already read above, hence the test at the bottom. With IDs 2 and 5 following,
  // k moves by two and ends on the 5.
  do {
    ++k;
    for (int32_t r = mp.intpnt; r != 0; r = IA[r + irw::NEXT])
      if (IA[r + irw::ID] == n) ListInterface(A, IA, r);
  } while (GETINT(A, IA, k + 1, n) == 0);
  // The loop ends on a failed read, so an error is pending here that must not reach the next
  // keyword.
  CLRERR();
  PAGECLR();
}

void PRATTACH(Real* A, int32_t* IA) {
  (void)A;
  if (mp.iatpnt != 0) PAGELINE(" The following grid-points are attached together ...");
  for (int32_t r = mp.iatpnt; r != 0; r = IA[r + atw::LINK]) {
    // A record with a member list is a group of joined points; one without describes a point
    // slaved to two others.
    if (IA[r + atw::MEMBERS] != 0) {
      std::string line = " ";
      int inLine = 0;
      for (int32_t m = IA[r + atw::MEMBERS]; m != 0; m = IA[m + amw::LINK]) {
        // Testing before the append means a full line goes out only when another member follows.
        // Seven members give a line of six and a line of one, and the final PAGELINE has at least
        // one point to show.
        if (inLine == 6) {
          PAGELINE(line);
          line = " ";
          inLine = 0;
        }
        if (inLine > 0) line += " to ";
        line += GpText(IA[m + amw::GP]);
        ++inLine;
      }
      PAGELINE(line);
    } else {
      PAGELINE(" " + GpText(IA[r + atw::SLAVE]) + " slaved to " + GpText(IA[r + atw::M1]) +
               " and " + GpText(IA[r + atw::M2]));
    }
  }
  PAGECLR();
}

void PRFLUID(Real*, int32_t*) {
  PAGELINE(" water properties:");
  PAGELINE("   bulk modulus of water = " + E(wat.wbulk, 12, 4));
  PAGELINE("   groundwater density   = " + E(mset.rhow, 12, 4));
  PAGELINE("   fluid tension limit   = " + E(wat.wtens, 12, 4));
  PAGELINE("   Biot coefficient      = " + E(wat.biotc, 12, 4));
  PAGECLR();
}

void PRLABEL(Real* A, int32_t* IA) {
  PAGELINE("item     label", 1, 1);
  PAGELINE(std::string(78, '-'), 1, 2);
  // Indexed by kind - 1. Each name is padded to five characters, as is "line " below, so the IDs
  // share a column.
  static constexpr const char* kKinds[] = {"table", "hist ", "plot ", "larr ", "rarr ", "carr "};
  for (int32_t r = mp.ilbpnt; r != 0; r = IA[r + lbw::LINK]) {
    const int32_t kind = IA[r + lbw::KIND];
    const std::string id = ff::I(IA[r + lbw::ID], 3) + " ";
    // Kinds 1 to 6 carry text, cut to 70 characters; kind 7 carries two end points. Other kinds
    // are passed over without a row.
    if (kind >= 1 && kind <= 6) {
      PAGELINE(std::string(kKinds[kind - 1]) + id + LBLTEXT(A, IA, r + lbw::TEXT).substr(0, 70));
    } else if (kind == 7) {
      PAGELINE("line " + id + E(A[r + lbw::X1], 12, 4) + E(A[r + lbw::Y1], 12, 4) +
               E(A[r + lbw::X2], 12, 4) + E(A[r + lbw::Y2], 12, 4) + ff::X(22));
    }
  }
  PAGECLR();
}
