// An interface quantity as a graph against the distance along side A.
#include <algorithm>
#include <string>

#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/text.h"
#include "graphics/graph.h"
#include "graphics/kernel.h"
#include "interface/intplot.h"
#include "plot/plot.h"

void INTGRAPH(Real* A, int32_t* IA, int32_t number, int32_t code) {
  static const char* const kTitle[8] = {"",
                                        "normal stress",
                                        "shear stress",
                                        "normal displacement",
                                        "shear displacement",
                                        "closure",
                                        "rel. shear disp.",
                                        "slip"};
  if (number < 1 || code < 1 || code > 7 || ERRFLG()) return;
  IfaceDistList list;
  int32_t F = 0, E = 0;
  INTDIST(A, IA, number, code, list, F, E);
  if (ERRFLG()) return;
  for (int32_t k = 0; k < E; ++k) {
    IfaceDistEntry& e = list[size_t(k)];
    e.value = INTNVAL(A, IA, e.node, code, k < F ? 1 : 2);
  }
  // Displacements keep side A followed by side B; the rest run along side A.
  if (code != 3 && code != 4)
    std::stable_sort(list.begin(), list.end(),
                     [](const IfaceDistEntry& a, const IfaceDistEntry& b) { return a.dist < b.dist; });

  if (plmod.ialias != 0) LEGLINE(A, IA, plmod.aliastx, 2, 1, 80);
  else LEGLINE(A, IA, txt::Pad(kTitle[code], 27), 2, 1, 27);
  LEGLINE(A, IA, txt::Pad("    vs distance", 27), 2, 1, 27);
  LEGLINE(A, IA, txt::Pad("  on interface " + ff::I(number, 3), 27), 2, 1, 27);
  // An interface without entries has no limits to frame.
  if (E == 0 || ERRFLG()) return;

  glim = {1e20, -1e20, 1e20, -1e20};
  for (const IfaceDistEntry& e : list) {
    glim.xmin = std::min(glim.xmin, e.dist);
    glim.xmax = std::max(glim.xmax, e.dist);
    glim.ymin = std::min(glim.ymin, e.value);
    glim.ymax = std::max(glim.ymax, e.value);
  }
  // The screen's graphics mode needs no switch for a graph here.
  GRAXES(A, IA);
  GRPLOT(A, IA, 0, 0, -1);
  for (const IfaceDistEntry& e : list) {
    if (ERRFLG()) return;
    // A value of exactly 0 (out of contact) breaks the curve.
    if (e.value == 0) GRPLOT(A, IA, 0, 0, -1);
    else GRPLOT(A, IA, e.dist, e.value, 3);
  }
  GRPLOT(A, IA, 0, 0, 4);
}
