// The structure plot item: element lines, numbers, node vectors, yielded coupling springs,
// locations, and the dispatch of the diagrams and of the element and material plots.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "frame/console.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/hooks.h"
#include "frame/text.h"
#include "graphics/device.h"
#include "graphics/graphics.h"
#include "graphics/kernel.h"
#include "plot/plot.h"
#include "records/structrec.h"
#include "records/gpb.h"
#include "structure/splot.h"
#include "structure/structure.h"

static bool StructureSelected(int32_t s, int32_t idlo, int32_t idhi);
static void SOUTLINE(Real* A, int32_t* IA, int32_t idlo, int32_t& idhi);

namespace {

// Character size in world units for a window of width w.
constexpr double kCharW = 0.01434;
constexpr double kCharH = 0.017686;

double NX(const Real* A, int32_t n) { return A[n + sn::X]; }
double NY(const Real* A, int32_t n) { return A[n + sn::Y]; }

bool InWindow(double x, double y) { return x >= pwl.xmin && x <= pwl.xmax && y >= pwl.ymin && y <= pwl.ymax; }

int32_t Elements(const int32_t* IA) { return mp.istpnt != 0 ? IA[mp.istpnt + stb::ELEMS] : 0; }

bool Matches(const int32_t* IA, int32_t e) {
  return plmod.istsel == 0 || ElementFamilyCode(IA, e) == SelectorFamilyCode(plmod.istsel);
}

// The option's title in pen (ipncol, 1), or the alias.
void Title(Real* A, int32_t* IA, const char* text, int32_t style = 1) {
  if (plmod.ialias != 0) LEGLINE(A, IA, plmod.aliastx, gks.ipncol, style, 80);
  else LEGLINE(A, IA, txt::Pad(text, 27), gks.ipncol, style, 27);
}

void Cross(Real* A, int32_t* IA, int32_t node) { MKCROSS(A, IA, NX(A, node), NY(A, node), gks.ipncol, 1); }

void Line(Real* A, int32_t* IA, double x1, double y1, double x2, double y2) {
  PENPLOT(A, IA, x1, y1, kPenUp);
  PENPLOT(A, IA, x2, y2, kPenDown);
}

// A number written at a reference point inside the window.
void Label(Real* A, int32_t* IA, double x, double y, int32_t number) {
  if (!InWindow(x, y)) return;
  const std::string text = std::to_string(number);
  TEXTCOL(A, IA, x, y, int32_t(text.size()), text, gks.ipncol);
}

// Counts decimal digits as the whole part of log10 plus one: 250 gives 2.39, so 3. Zero and
// negative numbers have no usable logarithm and count as one digit.
int32_t Digits(int32_t number) { return number > 0 ? int32_t(std::log10(double(number))) + 1 : 1; }

// Element or structure number at the element's midpoint, beside it along its normal.
void ElementLabel(Real* A, int32_t* IA, int32_t e, int32_t number) {
  const int32_t na = IA[e + se::END1], nb = IA[e + se::END2];
  const double x1 = NX(A, na), y1 = NY(A, na), x2 = NX(A, nb), y2 = NY(A, nb);
  double mx = 0.5 * (x1 + x2), my = 0.5 * (y1 + y2);
  if (cdev.ipldev != kDevFrontEnd) {
    const double w = pwl.xmax - pwl.xmin, cw = kCharW * w, ch = kCharH * w;
    const double l = std::hypot(x2 - x1, y2 - y1);
    // The element's direction turned a quarter counterclockwise: from (0, 0) to (2, 0) it gives
    // (0, 2), above the line.
    double nx = y1 - y2, ny = x2 - x1;
    // If both ends coincide the normal stays (0, 0), which avoids a division by zero and leaves
    // the label at the point itself.
    if (l != 0) {
      nx /= l;
      ny /= l;
    }
    // Sloping elements get an upward normal whatever their end order. Horizontal ones (nx 0) and
    // vertical ones (ny 0) keep the side that their end order gives.
    if (ny < 0 && nx != 0) {
      nx = -nx;
      ny = -ny;
    }
    // Moves half the text's width left and half its height down, then 4/3 of a character width
    // along the normal. For number 12 in a window 100 wide, cw is 1.434, so 1.434 left and 1.912
    // outward.
    mx += -Digits(number) * cw / 2 + 4.0 / 3.0 * cw * nx;
    my += -ch / 2 + 4.0 / 3.0 * cw * ny;
  }
  Label(A, IA, mx, my, number);
}

void NodeLabel(Real* A, int32_t* IA, int32_t n) {
  const int32_t number = IA[n + sn::NUMBER];
  double x = NX(A, n), y = NY(A, n);
  if (cdev.ipldev != kDevFrontEnd) {
    const double w = pwl.xmax - pwl.xmin, cw = kCharW * w, ch = kCharH * w;
    x += -Digits(number) * cw / 2 + ch;
    y += -ch / 2 + ch;
  }
  Label(A, IA, x, y, number);
}

// Element lines with crosses at the ends and a number beside each (element or structure).
void Numbers(Real* A, int32_t* IA, bool structureNumbers) {
  Title(A, IA, structureNumbers ? "Structural ID Numbers" : "Structural Element Numbers");
  for (int32_t e = Elements(IA); e != 0 && !ERRFLG(); e = IA[e + se::LINK]) {
    if (!Matches(IA, e)) continue;
    const int32_t na = IA[e + se::END1], nb = IA[e + se::END2];
    Line(A, IA, NX(A, na), NY(A, na), NX(A, nb), NY(A, nb));
    Cross(A, IA, na);
    Cross(A, IA, nb);
    const int32_t number = structureNumbers ? STRUCNUM(IA[e + se::NUMBER]) : IA[e + se::NUMBER];
    ElementLabel(A, IA, e, number);
  }
}

// The nodes an option takes: every node, or both ends of each matching element.
std::vector<int32_t> NodesTaken(const int32_t* IA) {
  std::vector<int32_t> out;
  // The header is read without a test here because SPLOT has already returned when there is no
  // structure.
  if (plmod.istsel == 0) {
    for (int32_t n = IA[mp.istpnt + stb::NODES]; n != 0; n = IA[n + sn::LINK]) out.push_back(n);
    return out;
  }
  // A node shared by matching elements is listed once for each, so a chain of three elements gives
  // six entries for four nodes. Repeats are drawn again but do not alter a maximum.
  for (int32_t e = Elements(IA); e != 0; e = IA[e + se::LINK])
    if (Matches(IA, e)) {
      out.push_back(IA[e + se::END1]);
      out.push_back(IA[e + se::END2]);
    }
  return out;
}

void NodeNumbers(Real* A, int32_t* IA) {
  Title(A, IA, "Structural Node Numbers");
  for (int32_t n : NodesTaken(IA)) {
    if (ERRFLG()) return;
    Cross(A, IA, n);
    NodeLabel(A, IA, n);
  }
}

// An arrow, or on the front end's device the front end's vector while it is attached.
void Vector(Real* A, int32_t* IA, double x, double y, double dx, double dy) {
  if (cdev.ipldev == kDevFrontEnd && hooks.frontEnd.attached() != 0) {
    hooks.frontEnd.drawVector(x, y, dx, dy);
  } else {
    DRARROW(A, IA, x, y, dx, dy);
  }
}

void NodeVectors(Real* A, int32_t* IA, bool velocity) {
  Title(A, IA, velocity ? "Structural Velocity" : "Structural Displacement");
  const int wx = velocity ? sn::XVEL : sn::XDISP, wy = velocity ? sn::YVEL : sn::YDISP;
  const std::vector<int32_t> nodes = NodesTaken(IA);
  const bool frontEnd = cdev.ipldev == kDevFrontEnd;
  // Off the front end, nodes outside the window do not count towards the maximum, yet their arrows
  // are still drawn and may be longer than unit.
  double vmax = 0;
  for (int32_t n : nodes)
    if (frontEnd || InWindow(NX(A, n), NY(A, n))) vmax = std::max(vmax, std::hypot(double(A[n + wx]), double(A[n + wy])));
  const double unit = frontEnd ? 1.0 : (pwl.xmax - pwl.xmin) / 14.0;
  // A maximum already set is kept and fixes the arrow scale; -1e20 marks one not set, and 0 would
  // become a zero divisor below. If vmax is 0 as well, the return comes before the division.
  if (plmod.pltmax == -1e20 || plmod.pltmax == 0) plmod.pltmax = vmax;
  if (vmax == 0) {
    LEGLINE(A, IA, "** Vectors of Zero Length", gks.ipncol, 1, 26);
    return;
  }
  LEGLINE(A, IA, txt::Pad("Max Value =  " + ff::E(vmax, 11, 3, 1) + "  ", 27), gks.ipncol, 1, 27);
  // In a window 28 wide unit is 2, so with pltmax 4 a vector of size 4 becomes an arrow of length
  // 2.
  const double f = unit / plmod.pltmax;
  for (int32_t n : nodes) {
    if (ERRFLG()) return;
    Vector(A, IA, NX(A, n), NY(A, n), f * A[n + wx], f * A[n + wy]);
  }
}

// Lines from the yielded end nodes to the element's midpoint, crosses at the nodes.
void BondYields(Real* A, int32_t* IA, bool normal) {
  Title(A, IA, normal ? "Normal Spring Bond Yields" : "Shear Spring Bond Yields");
  for (int32_t e = Elements(IA); e != 0 && !ERRFLG(); e = IA[e + se::LINK]) {
    if (!Matches(IA, e)) continue;
    // Codes 3 and 7 are pile and rockbolt in SelectorFamilyCode's table, so the normal option
    // passes over the other types. The shear option goes by family and leaves out liners.
    if (normal) {
      const int32_t code = ElementFamilyCode(IA, e);
      if (code != 3 && code != 7) continue;
    } else if (IA[e + se::FAMILY] < 2 || IA[e + se::SUBTYPE] == est::LINER) {
      continue;
    }
    const int32_t na = IA[e + se::END1], nb = IA[e + se::END2];
    const double mx = 0.5 * (NX(A, na) + NX(A, nb)), my = 0.5 * (NY(A, na) + NY(A, nb));
    for (int32_t n : {na, nb}) {
      // One yielded end draws half of the element, two draw all of it.
      if (IA[n + (normal ? sn::NSTATE : sn::SSTATE)] != 2) continue;
      Line(A, IA, NX(A, n), NY(A, n), mx, my);
      Cross(A, IA, n);
    }
  }
}

void Locations(Real* A, int32_t* IA, int32_t idlo, int32_t& idhi) {
  static const char* const kTitles[8] = {"Structural Locations", "Beam Locations",  "Cable Locations",
                                         "Pile Locations",       "Rockbolt Locations", "Liner Locations",
                                         "",                     "Strip Locations"};
  const int32_t t = plmod.istsel;
  if (plmod.ialias != 0) {
    LEGLINE(A, IA, plmod.aliastx, gks.ipncol, gks.ipnsty, 80);
  } else if (t >= 0 && t <= 7 && t != 6) {
    const int32_t len = t == 7 ? 25 : 26;
    LEGLINE(A, IA, txt::Pad(kTitles[t], size_t(len)), gks.ipncol, gks.ipnsty, len);
  }
  SOUTLINE(A, IA, idlo, idhi);
}

// The diagrams of quantity q: one structure, or every selected one with a common maximum.
void Diagrams(Real* A, int32_t* IA, int32_t q, int32_t idlo, int32_t idhi) {
  // A lone negative number excludes that one structure: -3 becomes the excluded range 3..3.
  if (idlo < 0 && idhi == 0) idhi = std::abs(idlo);
  if (idlo >= 1 && idhi == 0) {
    int32_t s = idlo, mode = 0;
    SDIAGRAM(A, IA, q, s, mode);
    return;
  }
  // With no maximum set, the largest magnitude is sought over the selected elements, counting just
  // the ends inside the window, so that all diagrams share one scale.
  if (plmod.pltmax == -1e20) {
    double best = 0;
    for (int32_t e = Elements(IA); e != 0; e = IA[e + se::LINK]) {
      if (!Matches(IA, e) || !StructureSelected(STRUCNUM(IA[e + se::NUMBER]), idlo, idhi)) continue;
      double v[2] = {0, 0};
      SVALUE(A, IA, e, q, v[0], v[1]);
      const int32_t ends[2] = {IA[e + se::END1], IA[e + se::END2]};
      for (int k = 0; k < 2; ++k)
        if (InWindow(NX(A, ends[k]), NY(A, ends[k])) && std::fabs(v[k]) > std::fabs(best)) best = v[k];
    }
    plmod.pltmax = std::fabs(best);
  }
  const double common = plmod.pltmax;
  // The first diagram is asked for with mode 2 and later ones with 1, except that a mode of 3
  // after a call makes the next one 2 again.
  int32_t mode = 2;
  for (int32_t s = 1;; ++s) {
    if (ERRFLG()) return;
    // Set again on each pass, so a change to pltmax during one diagram cannot carry over to the
    // next.
    plmod.pltmax = common;
    const bool selected = StructureSelected(s, idlo, idhi);
    // A range 2..4 skips 1, plots 2 to 4 and stops at 5. With everything picked, or with an
    // excluded range, high numbers stay selected, and the loop then ends when SDIAGRAM sets n to 0
    // or an error is raised.
    if (!selected && s > idhi) return;
    if (!selected) continue;
    int32_t n = s;
    SDIAGRAM(A, IA, q, n, mode);
    if (n == 0) return;
    mode = mode == 3 ? 2 : 1;
  }
}

}  // namespace

// The subtype is added to the family number, so one value tells a rockbolt (7) from a plain pile
// (3), though both belong to the pile family.
int32_t ElementFamilyCode(const int32_t* IA, int32_t element) {
  return IA[element + se::FAMILY] + IA[element + se::SUBTYPE];
}

// Turns the plot selector into the sum that ElementFamilyCode gives. Selectors 5 and 6 both mean
// liner and share code 6; a selector outside 0..7 gives -1.
int32_t SelectorFamilyCode(int32_t istsel) {
  static constexpr int32_t kCode[8] = {0, 1, 2, 3, 7, 6, 6, 10};
  return istsel >= 0 && istsel <= 7 ? kCode[istsel] : -1;
}

// True when structure number s is picked by the range (idlo, idhi): idlo 0 picks all,
// a negative idlo excludes |idlo|..idhi.
static bool StructureSelected(int32_t s, int32_t idlo, int32_t idhi) {
  if (idlo == 0) return true;
  // The upper bound must be filled in beforehand: with idlo 3 and idhi still 0 no structure would
  // be in range. With -2 and 4, structures 2, 3 and 4 are left out.
  const bool in = std::abs(idlo) <= s && s <= idhi;
  return idlo < 0 ? !in : in;
}

// The element lines of the selected type and structures; sets idhi to |idlo| when idlo is
// given alone.
static void SOUTLINE(Real* A, int32_t* IA, int32_t idlo, int32_t& idhi) {
  STRUCID(A, IA);
  if (mp.istpnt == 0) return;
  if (idlo != 0 && idhi == 0) idhi = std::abs(idlo);
  for (int32_t e = Elements(IA); e != 0 && !ERRFLG(); e = IA[e + se::LINK]) {
    if (!Matches(IA, e) || !StructureSelected(STRUCNUM(IA[e + se::NUMBER]), idlo, idhi)) continue;
    const int32_t na = IA[e + se::END1], nb = IA[e + se::END2];
    Line(A, IA, NX(A, na), NY(A, na), NX(A, nb), NY(A, nb));
  }
}

// Draws the type's title and, unless iline is set, the element lines first, then lays the chosen
// option over them. Option numbers outside 1..27 go to SELPLOT when a type is selected and are an
// error otherwise.
void SPLOT(Real* A, int32_t* IA, int32_t opt, int32_t idlo, int32_t idhi) {
  if (ERRFLG() || mp.istpnt == 0) return;
  if (opt < 1 || opt > 27) {
    if (plmod.istsel != 0) SELPLOT(A, IA, plmod.istsel, idlo, idhi);
    else RAISE(err::kBadKeyword);
    return;
  }
  // SOUTLINE makes this call too, but it is skipped when iline is nonzero, while Numbers and
  // Diagrams still use STRUCNUM.
  STRUCID(A, IA);
  static const char* const kTypeTitles[8] = {"", "Beam Plot", "Cable Plot", "Pile Plot", "Rockbolt Plot",
                                             "Liner Plot", "", "Strip Plot"};
  const int32_t t = plmod.istsel;
  if (t >= 1 && t <= 7 && t != 6) {
    if (plmod.ialias != 0) LEGLINE(A, IA, plmod.aliastx, gks.ipncol, gks.ipnsty, 80);
    else LEGLINE(A, IA, txt::Pad(kTypeTitles[t], 22), gks.ipncol, gks.ipnsty, 22);
  }
  // SOUTLINE may change idhi in place, so a lone idlo of 3 reaches Diagrams as the range 3..3.
  // When the outline is skipped, idhi is still 0 and Diagrams takes its single-structure branch.
  if (plps.iline == 0) SOUTLINE(A, IA, idlo, idhi);
  if (ERRFLG()) return;
  switch (opt) {
    case 1: Numbers(A, IA, false); break;
    case 2: NodeNumbers(A, IA); break;
    case 3: NodeVectors(A, IA, true); break;
    case 4: NodeVectors(A, IA, false); break;
    case 5: Numbers(A, IA, true); break;
    case 6: BondYields(A, IA, false); break;
    case 22: BondYields(A, IA, true); break;
    case 25: SMATPLOT(A, IA, t); break;
    case 26: Locations(A, IA, idlo, idhi); break;
    default:
      // For these options the option number itself is passed on as the quantity q.
      if (opt >= 7 && opt <= 21) Diagrams(A, IA, opt, idlo, idhi);
      break;
  }
}
