// PRINT APPLY: every applied condition of the four lists, family by family, boundary items
// before INTERIOR items, with ranges, values, multipliers, marks and boundary points.
#include <string>

#include "boundary/applied.h"
#include "frame/fieldfmt.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "platform/terminal.h"
#include "records/gpb.h"
#include "talo/symtab.h"

namespace {

std::string E3(double v) { return ff::E(v, 11, 3, 1); }
std::string I4(int32_t v) { return ff::I(v, 4); }

// The multiplier source text of a component: " hist " and 10 characters.
std::string Source(const int32_t* IA, int32_t kind, int32_t id) {
  // A table number fills the ten characters exactly, seven for the word and sign and three for the
  // id; a longer TALO name is cut to ten.
  std::string s;
  if (kind == aph::TABLE) s = "table #" + ff::I(id, 3);
  else if (kind == aph::TALO) s = TaloName(IA, id).substr(0, 10);
  else s = "#" + ff::I(id, 3);
  return " hist " + ff::L(s, 10);
}

// The rows of one component c (1-3) of an item: a multiplied and a constant row for
// forces, tractions and stresses, one row otherwise.
void ComponentRows(Real* A, int32_t* IA, int32_t item, int family, int c, int ncomp) {
  const bool mech = family == apf::MECH;
  // Component 3, which only stresses have, shares the kind and multiplier words of component 1. A
  // zero kind means the component was not applied, so it gets no row.
  const int32_t kind = c == 2 ? IA[item + ai::IY] : IA[item + ai::IX];
  if (kind == 0) return;
  const int32_t mk = c == 2 ? IA[item + ai::HYK] : IA[item + ai::HXK];
  const int32_t mid = c == 2 ? IA[item + ai::HYID] : IA[item + ai::HXID];
  // LOC 1 moves to the second pair of names: a velocity with c = 2 is row 12, or row 14 with LOC
  // 1. Forces and stresses have one set of names and ignore it.
  const int loc = IA[item + ai::LOC] == 1 ? 2 : 0;
  int row = 0;
  bool twoRows = false;
  if (mech) {
    switch (kind) {
      case apk::VEL: row = 11 + (c - 1) + loc; break;
      case apk::ACC: row = 15 + (c - 1) + loc; break;
      case apk::FORCE: row = 1 + (c - 1); break;
      case apk::TRACT: row = 7 + (c - 1) + loc; break;
      case apk::STRESS: row = 3 + c; break;
      default: return;
    }
    twoRows = kind == apk::FORCE || kind == apk::TRACT || kind == apk::STRESS;
  } else {
    row = APLTROW(family, kind);
  }
  const std::string name = "  " + LOADTYPENAME(row);
  const bool interior = IA[item + ai::INT] == 1;
  const std::string src = mk != 0 ? Source(IA, mk, mid) : std::string();
  for (int r = 1; r <= (twoRows ? 2 : 1); ++r) {
    if (twoRows && r == 1 && mk == 0) continue;  // no multiplied part to show
    // Multiplied values take slots 1..ncomp and constant ones the next ncomp: for c = 2 a force
    // (ncomp 2) reads slots 2 and 4, a stress (ncomp 3) slots 2 and 5. A mechanical kind with one
    // row reads slot c, multiplied or not.
    int slot = c + (r - 1) * ncomp;
    if (family == apf::TWOPH) {
      // A two-phase pressure keeps its constant value where a force keeps its own.
      getapoff(1, kind, mk != 0 ? 1 : 0);
      // Taking VAL0 off the record offset gives a slot number that serves VAL, DVX and DVY alike.
      slot = aps.iapoff[0] - ai::VAL0;
    }
    const double v = A[item + ai::VAL(slot)];
    // DVX and DVY are changes over the whole range, so 100 with -20 and 5 ends at 85.
    const double end = v + A[item + ai::DVX(slot)] + A[item + ai::DVY(slot)];
    std::string line = name;
    if (interior) {
      line += I4(IA[item + ai::I1]) + I4(IA[item + ai::J1]) + E3(v);
      // The 21 blanks stand for the end columns an interior item lacks (2 + 4 + 4 + 11), which
      // keeps the multiplier text in line with that of boundary items.
      if (mk != 0) line += std::string(21, ' ') + src;
    } else {
      line += I4(IA[item + ai::I1]) + I4(IA[item + ai::J1]) + E3(v) + "  " +
              I4(IA[item + ai::I2]) + I4(IA[item + ai::J2]) + E3(end);
      if (mk != 0) line += src;
    }
    PAGELINE(line);
  }
  if (family == apf::THERM && (kind == 1 || kind == 2))
    PAGELINE("             h=" + ff::E(A[item + ai::VAL2], 11, 4, 1));
}

// Prints a mark, which has a range but no value: the 13 blanks cover the value column (11) and the
// gap (2), so the end point falls under its heading.
void MarkRow(int32_t* IA, int32_t item, int row) {
  PAGELINE("  " + LOADTYPENAME(row) + I4(IA[item + ai::I1]) + I4(IA[item + ai::J1]) +
           std::string(13, ' ') + I4(IA[item + ai::I2]) + I4(IA[item + ai::J2]));
}

void ItemLines(Real* A, int32_t* IA, int32_t item, int family) {
  // IX alone decides on three components. With IX zero and IY set, ncomp is 2 and ComponentRows
  // skips component 1.
  const int ncomp = family != apf::MECH ? 1 : IA[item + ai::IX] == apk::STRESS ? 3 : 2;
  for (int c = 1; c <= ncomp; ++c) ComponentRows(A, IA, item, family, c, ncomp);
  const int loc = IA[item + ai::LOC] == 1 ? 2 : 0;
  if (IA[item + ai::QX] != 0) MarkRow(IA, item, 19 + loc);
  if (IA[item + ai::QY] != 0) MarkRow(IA, item, 20 + loc);
  if (IA[item + ai::FFSIDE] != 0) MarkRow(IA, item, 23);
  if (IA[item + ai::INT] == 1) return;
  if (IA[item + ai::HEAD] != 0) {
    PAGELINE("      boundary points (i,j)");
    std::string line;
    int n = 0;
    for (int32_t p = IA[item + ai::HEAD]; p != 0; p = IA[p + an::LINK]) {
      line += " (" + I4(IA[p + an::I]) + "," + I4(IA[p + an::J]) + ")";
      if (++n == 5) {
        PAGELINE("      " + line);
        line.clear();
        n = 0;
      }
    }
    // Twelve points give lines of 5, 5 and 2; a multiple of five leaves nothing over and adds no
    // empty line.
    if (n != 0) PAGELINE("      " + line);
  }
  // Reactions come from the same point nodes as the list above; an item with FFSIDE set shows
  // none.
  if ((IA[item + ai::QX] != 0 || IA[item + ai::QY] != 0) && IA[item + ai::FFSIDE] == 0) {
    PAGELINE("      static reactions at quiet boundaries:");
    PAGELINE("        i   j         rx         ry");
    for (int32_t p = IA[item + ai::HEAD]; p != 0; p = IA[p + an::LINK])
      PAGELINE("     " + I4(IA[p + an::I]) + I4(IA[p + an::J]) + E3(A[p + an::RX]) +
               E3(A[p + an::RY]));
  }
}

// Writes a two-phase title line straight to the console and the log; false when ESC at
// the page pause ends the listing.
bool DirectLine(const std::string& text) {
  ConWrite(text + "\n");
  if (prg.ilogon != 0 && LogIsOpen()) LogWriteLine(text);
  int count = pg.npglin;
  // The page count is worked on in a local copy, so the negative value that signals the end is
  // never stored in pg.npglin.
  PAGEBRK(count);
  if (count >= 0) PAGEBRK(count);
  if (count < 0) return false;
  pg.npglin = count;
  return true;
}

// One family's listing; false when the listing is to end.
bool Family(Real* A, int32_t* IA, int family) {
  // This call must come first, because the list head is then read from aps.iapcur, where zero
  // means an empty list.
  APLFAMILY(family);
  const char* names[] = {"", "mechanical", "thermal", "groundwater", "groundwater"};
  const bool direct = family == apf::TWOPH;
  if (aps.iapcur == 0) {
    const std::string line = std::string(10, ' ') + " no items on " + names[family] + " apply-list";
    if (direct) return DirectLine(line);
    PAGELINE(line);
    PAGEBLNK();
    return pg.ipgabt == 0;
  }
  if (family == apf::MECH) {
    PAGELINE(" type of load   from ..              to ..");
    PAGELINE("                i   j    value       i   j    value");
  } else if (family == apf::THERM) {
    PAGELINE(" thermal load   from ..              to ..");
    PAGELINE("                i   j                i   j         ");
  } else if (family == apf::GW) {
    PAGELINE(" groundwater    from ..              to ..");
    PAGELINE("                i   j    value       i   j    value");
  } else if (!DirectLine(" groundwater    from ..              to ..")) {
    return false;
  }
  // The list is walked twice, for INT 0 and then INT 1, so both groups keep their list order
  // without a sort.
  for (int pass = 0; pass < 2; ++pass) {
    for (int32_t it = aps.iapcur; it != 0; it = IA[it + ai::LINK]) {
      if (IA[it + ai::INT] != pass) continue;
      aps.iapnin = IA[it + ai::INT];
      aps.iapaxs = IA[it + ai::LOC];
      aps.iapkw = IA[it + ai::IX];
      ItemLines(A, IA, it, family);
      if (pg.ipgabt != 0) return false;
    }
  }
  return true;
}

}  // namespace

// A family runs only if the one before it returned true, so an ended listing skips the rest but
// still reaches PAGECLR. Two-phase flow prints the groundwater list as well as its own, even with
// igwflo zero.
void PRAPPLY(Real* A, int32_t* IA, int) {
  bool go = Family(A, IA, apf::MECH);
  if (go && cfg.itherm != 0) go = Family(A, IA, apf::THERM);
  if (go && (cfg.igwflo != 0 || cfg.itpflo != 0)) go = Family(A, IA, apf::GW);
  if (go && cfg.itpflo != 0) Family(A, IA, apf::TWOPH);
  PAGECLR();
}
