// Element plots by kind (optionally with magnified displacements), supports, cable forces
// and the material plot.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/hooks.h"
#include "frame/text.h"
#include "graphics/device.h"
#include "graphics/graphics.h"
#include "graphics/kernel.h"
#include "graphics/legend.h"
#include "graphics/plotlife.h"
#include "plot/plot.h"
#include "records/solvecontrol.h"
#include "records/structrec.h"
#include "records/gpb.h"
#include "structure/splot.h"
#include "structure/structure.h"

namespace {

// Draws structural members and a legend: elements of one kind, supports, arrows for cable axial
// forces, or members coloured by property number. SELPLOT picks a helper from its kind argument,
// while SMATPLOT does its own walk. Both write the title first and then follow linked lists whose
// heads sit in the block at mp.istpnt, so that offset must be nonzero before a list is read.
// plmod.pltmax is shared state: it can come in as a scale or limit and can be overwritten with the
// maximum found. The drawing loops stop once ERRFLG is set.
constexpr int32_t kMaterials = 39;

int32_t Elements(const int32_t* IA) { return IA[mp.istpnt + stb::ELEMS]; }

bool InWindow(double x, double y) { return x >= pwl.xmin && x <= pwl.xmax && y >= pwl.ymin && y <= pwl.ymax; }

void Title(Real* A, int32_t* IA, const char* text) {
  // With plmod.ialias set, aliastx replaces the given text and is passed at width 80 instead of
  // 27.
  if (plmod.ialias != 0) LEGLINE(A, IA, plmod.aliastx, gks.ipncol, gks.ipnsty, 80);
  else LEGLINE(A, IA, txt::Pad(text, 27), gks.ipncol, gks.ipnsty, 27);
}

void Line(Real* A, int32_t* IA, double x1, double y1, double x2, double y2) {
  PENPLOT(A, IA, x1, y1, kPenUp);
  PENPLOT(A, IA, x2, y2, kPenDown);
}

// Elements of one family code, each end at its initial position plus m times its
// displacement (m 0 and small strain: the current position).
void KindPlot(Real* A, int32_t* IA, int32_t code, int32_t magnify, int32_t factor) {
  double m = sc.ilarge != 0 ? 1.0 : 0.0;
  if (magnify == 1) {
    LEGLINE(A, IA, txt::Pad("  Exaggerated Disp.", 27), gks.ipncol, 1, 27);
    double dmax = 0;
    // The maximum covers end nodes whose stored coordinates lie in the window, so a large
    // displacement outside the view does not shrink the scale. A node shared by two elements is
    // visited twice, which does not change a maximum.
    for (int32_t e = Elements(IA); e != 0; e = IA[e + se::LINK]) {
      if (ElementFamilyCode(IA, e) != code) continue;
      for (int32_t n : {IA[e + se::END1], IA[e + se::END2]})
        if (InWindow(A[n + sn::X], A[n + sn::Y]))
          dmax = std::max(dmax, std::hypot(double(A[n + sn::XDISP]), double(A[n + sn::YDISP])));
    }
    // With factor 1, pltmax is read as the magnification itself; otherwise it receives the largest
    // displacement and m is derived from it.
    if (factor == 1) {
      m = plmod.pltmax;
    } else {
      plmod.pltmax = dmax;
      // The largest displacement is drawn as one fourteenth of the window width: a width of 28 and
      // dmax 0.01 give 2 / 0.01 = 200. A dmax near zero gives m = 0, which avoids the division and
      // draws the initial shape.
      m = dmax > 1e-25 ? ((pwl.xmax - pwl.xmin) / 14.0) / dmax : 0.0;
    }
    LEGLINE(A, IA, "Magnification = " + ff::E(m, 11, 3, 1), gks.ipncol, 1, 27);
    LEGLINE(A, IA, "Max Disp =  " + ff::E(dmax, 11, 3, 1) + "    ", gks.ipncol, 1, 27);
  }
  auto at = [&](int32_t n, double& x, double& y) {
    const double u = A[n + sn::XDISP], v = A[n + sn::YDISP];
    x = A[n + sn::X];
    y = A[n + sn::Y];
    // In large strain the stored coordinates already include the displacement, so it is taken off
    // first; m = 1 then restores the current position and a larger m exaggerates from the initial
    // one.
    if (sc.ilarge != 0) {
      x -= u;
      y -= v;
    }
    x += m * u;
    y += m * v;
  };
  for (int32_t e = Elements(IA); e != 0 && !ERRFLG(); e = IA[e + se::LINK]) {
    if (ElementFamilyCode(IA, e) != code) continue;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    at(IA[e + se::END1], x1, y1);
    at(IA[e + se::END2], x2, y2);
    Line(A, IA, x1, y1, x2, y2);
  }
}

void Supports(Real* A, int32_t* IA) {
  // LINK leads from support to support and NEXTSUB through the members of one support, the first
  // member being s itself.
  for (int32_t s = IA[mp.istpnt + stb::SUPPORTS]; s != 0 && !ERRFLG(); s = IA[s + sup::LINK])
    for (int32_t g = s; g != 0 && !ERRFLG(); g = IA[g + sup::NEXTSUB]) {
      double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
      SUPPENDS(A, IA, g, x1, y1, x2, y2);
      Line(A, IA, x2, y2, x1, y1);
    }
}

void CableForces(Real* A, int32_t* IA) {
  // A positive pltmax is kept as the reference force and skips the search; otherwise the largest
  // absolute cable force is stored there.
  if (plmod.pltmax <= 0)
    for (int32_t e = Elements(IA); e != 0; e = IA[e + se::LINK])
      if (IA[e + se::FAMILY] == ef::CABLE) plmod.pltmax = std::max(plmod.pltmax, std::fabs(double(A[e + se::AXIAL])));
  if (plmod.pltmax <= 1e-10) {
    LEGLINE(A, IA, txt::Pad("No Axial Forces Found", 27), gks.ipncol, 1, 27);
    return;
  }
  LEGLINE(A, IA, "Max Vector = " + ff::E(plmod.pltmax, 14, 3, 1), gks.ipncol, 1, 27);
  const bool frontEnd = cdev.ipldev == kDevFrontEnd;
  const double unit = frontEnd ? 1.0 : (pwl.xmax - pwl.xmin) / 14.0;
  // The reference force maps to one fourteenth of the window width, or to length 1 on the front
  // end. With width 28 and pltmax 1000, f is 0.002.
  const double f = unit / plmod.pltmax;
  PLTSCBAR(A, IA, f);
  for (int32_t e = Elements(IA); e != 0 && !ERRFLG(); e = IA[e + se::LINK]) {
    if (IA[e + se::FAMILY] != ef::CABLE) continue;
    const int32_t na = IA[e + se::END1], nb = IA[e + se::END2];
    const double x1 = A[na + sn::X], y1 = A[na + sn::Y], x2 = A[nb + sn::X], y2 = A[nb + sn::Y];
    const double l = std::hypot(x2 - x1, y2 - y1);
    // A cable of zero length has no direction, and the divisions by l below would fail.
    if (l == 0) continue;
    // Half the scaled force goes to each of two opposite arrows from the midpoint: force 500 with
    // f = 0.002 gives two arrows of 0.5. The absolute value means the arrows do not tell tension
    // from compression.
    const double h = std::fabs(double(A[e + se::AXIAL])) * f / 2.0;
    const double dx = h * (x2 - x1) / l, dy = h * (y2 - y1) / l;
    const double mx = 0.5 * (x1 + x2), my = 0.5 * (y1 + y2);
    for (double sgn : {1.0, -1.0}) {
      if (frontEnd && hooks.frontEnd.attached() != 0) {
        hooks.frontEnd.drawVector(mx, my, sgn * dx, sgn * dy);
      } else {
        DRARROW(A, IA, mx, my, sgn * dx, sgn * dy);
      }
    }
  }
}

}  // namespace

void SELPLOT(Real* A, int32_t* IA, int32_t kind, int32_t magnify, int32_t factor) {
  static const char* const kTitles[9] = {"",           "Beam plot",    "Cable plot", "Pile plot",   "Rockbolt plot",
                                         "Liner plot", "Support plot", "Strip Plot", "Cable Forces"};
  if (ERRFLG() || kind < 1 || kind > 8) return;
  Title(A, IA, kTitles[kind]);
  // The title is already out, so a model without structure still gets a titled plot; the helpers
  // would read list heads through istpnt.
  if (mp.istpnt == 0) return;
  switch (kind) {
    case 6: Supports(A, IA); return;
    case 8: CableForces(A, IA); return;
    default: KindPlot(A, IA, SelectorFamilyCode(kind), magnify, factor); return;
  }
}

void SMATPLOT(Real* A, int32_t* IA, int32_t t) {
  static const char* const kTitles[8] = {"Structure Materials", "Beam materials",    "Cable materials",
                                         "Pile materials",      "Rockbolt materials", "Liner materials",
                                         "Support materials",   "Strip materials"};
  if (ERRFLG() || t < 0 || t > 7) return;
  Title(A, IA, kTitles[t]);
  std::vector<int32_t> table;  // property numbers in order of first appearance
  // Returns the 1-based place of a property number, adding it when new. Once the table holds 39
  // entries, a further new number is not stored and shares place 39.
  auto pen = [&](int32_t prop) {
    auto it = std::find(table.begin(), table.end(), prop);
    int32_t j = int32_t(it - table.begin()) + 1;
    if (it == table.end()) {
      if (int32_t(table.size()) < kMaterials) table.push_back(prop);
      j = int32_t(table.size());
    }
    return j;
  };
  auto setPen = [&](int32_t j) {
    // Places 1, 2, 3 give 2, 3, 1 in the cycle of three; in the cycle of 13, place 13 gives 1 and
    // place 14 repeats 2.
    const int32_t k = gdev.icolsc != 0 ? j % 13 + 1 : j % 3 + 1;
    SETPEN(A, IA, ContourColour(k), ContourColour(j % 13 + 1));
  };
  if (mp.istpnt != 0) {
    // Selector 0 draws both elements and supports, 6 supports alone. Both loops fill the same
    // table, so a property number used in both has one colour and one legend entry.
    if (t != 6) {
      const int32_t code = SelectorFamilyCode(t);
      for (int32_t e = Elements(IA); e != 0 && !ERRFLG(); e = IA[e + se::LINK]) {
        if (t != 0 && ElementFamilyCode(IA, e) != code) continue;
        setPen(pen(IA[e + se::PROPNO]));
        const int32_t na = IA[e + se::END1], nb = IA[e + se::END2];
        Line(A, IA, A[na + sn::X], A[na + sn::Y], A[nb + sn::X], A[nb + sn::Y]);
      }
    }
    if (t == 0 || t == 6)
      for (int32_t s = IA[mp.istpnt + stb::SUPPORTS]; s != 0 && !ERRFLG(); s = IA[s + sup::LINK])
        for (int32_t g = s; g != 0 && !ERRFLG(); g = IA[g + sup::NEXTSUB]) {
          setPen(pen(IA[g + sup::PROPNO]));
          double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
          SUPPENDS(A, IA, g, x1, y1, x2, y2);
          Line(A, IA, x2, y2, x1, y1);
        }
  }
  // The legend comes last because drawing fills the table. Its colour formulas must match those in
  // setPen, or the legend would no longer identify the lines.
  for (size_t j = 1; j <= table.size(); ++j) {
    const int32_t jj = int32_t(j);
    const int32_t k = gdev.icolsc != 0 ? jj % 13 + 1 : jj % 3 + 1;
    LEGLINE(A, IA, " Material " + ff::I(table[j - 1], 4) + std::string(13, ' '), ContourColour(k),
            ContourColour(jj % 13 + 1), 27);
  }
}
